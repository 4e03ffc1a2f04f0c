// The slide show (see VQ_SlideShow_Light.h).
#include "scene/slides/VQ_SlideShow_Light.h"

#include "base/VQ_Error.h"
#include "gfx/Device.h"
#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "screenfx/VQ_2D_Light.h"

VQ_SlideShow_Light::VQ_SlideShow_Light() = default;

VQ_SlideShow_Light::~VQ_SlideShow_Light() {
  overlay.reset();
  current.Release();
  slides.clear();
  audioFiles.clear();
  context.Release();
}

bool VQ_SlideShow_Light::Read(VQ_Archive& ar, int32_t /*version*/) {
  const uint32_t slideCount = ar->ReadCount(8, "slide count");
  for (uint32_t i = 0; i < slideCount; ++i) {
    slides.push_back(
        VQ_SafePtr<VQ_SlideContainer>(ReadKnownByName(SlideRegistry(), ar, "slide")));
  }
  const uint32_t audioCount = ar->ReadCount(8, "audio file count");
  for (uint32_t i = 0; i < audioCount; ++i) {
    const int32_t version = ar->ReadRecordVersion();
    auto file = std::make_unique<VQ_AudioFile>();
    file->Read(ar, version);
    audioFiles.push_back(VQ_SafePtr<VQ_AudioFile>(file.release()));
  }
  return true;
}

bool WriteSlideShow(VQ_Archive& ar, VQ_SlideShow_Light& show) {
  ar->WriteRecordHead(u"VQ_SlideShow_Light", VQ_SlideShow_Light::kRecordVersion);
  ar->Write(static_cast<int32_t>(show.slides.size()));
  for (auto& slide : show.slides) WriteSlideContainer(ar, *slide);
  ar->Write(static_cast<int32_t>(show.audioFiles.size()));
  for (auto& file : show.audioFiles) file->Write(ar);
  return true;
}

bool VQ_SlideShow_Light::Write(VQ_Archive& ar) { return WriteSlideShow(ar, *this); }

VQ_TexQuad& VQ_SlideShow_Light::GetScreenQuad(VQ_TexQuad& out) { return out.FromBackBuffer(); }

void VQ_SlideShow_Light::Update(double now) {
  if (slides.empty()) return;
  if (!current || !overlay) {
    current = slides.front();
    if (!current) return;
    slideStart = now - current->fadeIn.value;
    Start();
    overlay = std::make_unique<VQ_ColorQuad>();
    VQ_TexQuad screen;
    overlay->Set(GetScreenQuad(screen), 0x00000000u);
    overlayAlpha_ = 0.0f;
  } else if (slides.size() >= 2) {
    const SlideTimes times = current->Times();
    if (SlideTimeIsUp(times, now - slideStart)) {
      current->EnableSounds(0);
      const size_t index = static_cast<size_t>(nextIndex) < slides.size()
                               ? static_cast<size_t>(nextIndex)
                               : 0;
      current = slides[index];
      slideStart = now;
      nextIndex = index + 1 < slides.size() ? static_cast<int>(index + 1) : 0;
      Start();
    }
    // The fade uses the times of the slide current before a switch.
    overlayAlpha_ = SlideFadeAlpha(times, now - slideStart);
    overlay->SetCornerAlphas(overlayAlpha_, overlayAlpha_, overlayAlpha_, overlayAlpha_);
  }
  if (current) current->Update(now - slideStart);
}

void VQ_SlideShow_Light::Start() {
  if (!current) return;
  const VQ_SafePtr<VQ_2D_Light> layer = current->GetContent();
  if (layer) {
    const gfx::SurfaceDesc back = GetBackBufferDesc();
    if (back.width != 0) {
      VQ_TexQuad quad;
      layer->ApplyView(quad.FromBackBuffer());
    }
    layer->SetCameraOn(true);
  }
  current->Restart();
  for (auto& sound : current->runSounds)
    if (sound) sound->SetVisible(true);
}

void VQ_SlideShow_Light::Render(bool severalTargets) {
  if (!current) return;
  current->Render(severalTargets);
  if (!overlay) return;
  const VQ_SafePtr<VQ_2D_Light> layer = current->GetContent();
  if (!layer) return;
  if (overlayAlpha_ > 0.0f) {
    layer->DrawOverlay(overlay.get());
  } else if (gfx::Device* device = GetResourceDevice()) {
    // A fade quad of alpha 0 changes no pixel: the full-screen pass is left out and only the
    // blending state its draw leaves behind is set, so the next frame draws as before.
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, 1);
  }
}

void VQ_SlideShow_Light::OnLostDevice() {
  for (auto& slide : slides)
    if (slide) slide->OnLostDevice();
}

void VQ_SlideShow_Light::OnResetDevice() {
  if (!current) return;
  const VQ_SafePtr<VQ_2D_Light> layer = current->GetContent();
  if (layer) layer->OnResetDevice();
}

void VQ_SlideShow_Light::SetPicturePosition(int mode) {
  for (auto& slide : slides)
    if (slide) slide->SetPicturePosition(mode);
}

void VQ_SlideShow_Light::SetRenderContext(ZQK_RenderContext* newContext) {
  if (newContext != nullptr) context = VQ_SafePtr<ZQK_RenderContext>(newContext);
  if (context) CurrentRenderContextSlot() = context.Get();
}

void VQ_SlideShow_Light::DrawAlphaQuad(VQ_ScreenQuad* quad) {
  if (!current) return;
  const VQ_SafePtr<VQ_2D_Light> layer = current->GetContent();
  if (layer) layer->DrawAlphaQuad(quad);
}

void VQ_SlideShow_Light::ApplyView(const VQ_TexQuad& quad) {
  if (!current) return;
  const VQ_SafePtr<VQ_2D_Light> layer = current->GetContent();
  if (layer) layer->ApplyView(quad);
}

void VQ_SlideShow_Light::PrepareSlides() {
  for (auto& slide : slides)
    if (slide) slide->Prepare();
}
