#include "host/player/SlideShowSource.h"

#include <memory>

#include "host/classes/SceneClasses.h"
#include "host/render/VQ_Quads.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/registry/StartupObjects.h"
#include "scene/slides/SceneLoader.h"
#include "scene/slides/VQ_SlideShow_Light.h"

namespace player {

namespace {

VQ_TexQuad ToTexQuad(const ViewQuad& q) {
  VQ_TexQuad out;
  for (int i = 0; i < 4; ++i) {
    out.corners[i].x = q.x[i];
    out.corners[i].y = q.y[i];
  }
  return out;
}

class SlideShowScene : public PlayerScene {
 public:
  explicit SlideShowScene(VQ_SlideShow_Light* show) : show_(show) {}
  ~SlideShowScene() override {
    overlay_.reset();
    show_.reset();
    CurrentRenderContextSlot() = nullptr;  // the show's context went with it
  }

  void Prepare() override { show_->PrepareSlides(); }
  void Update(double time) override { show_->Update(time); }
  void ApplyView(const ViewQuad& quad) override { show_->ApplyView(ToTexQuad(quad)); }
  float ClipX() const override {
    const ZQK_RenderContext* c = CurrentRenderContextSlot();
    return c != nullptr ? c->clipX : 0.0f;
  }
  void ResetZoom() override {
    ZQK_RenderContext* c = CurrentRenderContextSlot();
    if (c == nullptr) return;
    c->SetWorldZoom(1.0f, 0.0f, 0.0f);
    if (c->screenMapping) c->screenMapping->SetFrameZoom(1.0f, 0.0f, 0.0f);
  }
  void Render(bool severalTargets) override { show_->Render(severalTargets); }
  void DrawAlphaQuad(const OverlayQuad& quad) override {
    if (!quad.texture) return;
    if (!overlay_ || overlayTexture_ != quad.texture.Get()) {
      overlay_ = std::make_unique<VQ_ScreenQuad>();
      overlay_->SetFullTarget(quad.texture, static_cast<int>(quad.width),
                              static_cast<int>(quad.height));
      overlayTexture_ = quad.texture.Get();
    }
    show_->DrawAlphaQuad(overlay_.get());
  }
  void SetRenderContext(ZQK_RenderContext* context) override { show_->SetRenderContext(context); }
  void SetPicturePosition(int mode) override { show_->SetPicturePosition(mode); }
  void OnLostDevice() override {
    overlay_.reset();  // it holds the released overlay texture
    overlayTexture_ = nullptr;
    show_->OnLostDevice();
  }
  void OnResetDevice() override { show_->OnResetDevice(); }
  size_t AudioFileCount() const override { return show_->audioFiles.size(); }
  VQ_ResourceBlob* AudioFile(size_t index) override {
    if (index >= show_->audioFiles.size() || !show_->audioFiles[index]) return nullptr;
    return &show_->audioFiles[index]->data;
  }

 private:
  std::unique_ptr<VQ_SlideShow_Light> show_;
  std::unique_ptr<VQ_ScreenQuad> overlay_;
  const gfx::Texture* overlayTexture_ = nullptr;
};

// Each scene gets a new render context, current on the reading thread while it is read.
template <typename Read>
std::unique_ptr<PlayerScene> ReadWithContext(Read read) {
  auto context = std::make_unique<ZQK_RenderContext>();
  ZQK_RenderContext*& slot = CurrentRenderContextSlot();
  slot = context.get();
  VQ_SlideShow_Light* show = nullptr;
  try {
    show = read();
  } catch (...) {
    slot = nullptr;
    throw;
  }
  auto scene = std::make_unique<SlideShowScene>(show);
  scene->SetRenderContext(context.release());
  return scene;
}

class SlideShowSource : public SceneSource {
 public:
  std::unique_ptr<PlayerScene> LoadSceneFile(const std::string& path) override {
    return ReadWithContext([&] { return ::LoadSceneFile(std::filesystem::path(path)); });
  }
  std::unique_ptr<PlayerScene> LoadSceneResource(int id) override {
    return ReadWithContext([&] { return ::LoadSceneResource(static_cast<unsigned>(id)); });
  }
};

}  // namespace

SceneSource* DefaultSceneSource() {
  static SlideShowSource source;
  RegisterAllSceneClasses();
  return &source;
}

}  // namespace player
