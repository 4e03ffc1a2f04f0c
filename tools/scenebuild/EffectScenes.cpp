// Scenes of shader effects (see EffectScenes.h).
#include "tools/scenebuild/EffectScenes.h"

#include <cstring>

#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_LightFX.h"
#include "screenfx/VQ_PatternBrush.h"
#include "screenfx/VQ_WaterFX.h"
#include "screenfx/VQ_WavesFX.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The header of an uncompressed w x h DDS picture of `bits` bits a pixel, with its pixel-format
// flags and channel masks (red, green, blue, alpha).
std::vector<uint8_t> DdsHeader(int w, int h, uint32_t bits, uint32_t flags,
                               const uint32_t (&masks)[4]) {
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  Put32(out, 124);
  Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);  // caps, height, width, pitch, pixel format
  Put32(out, static_cast<uint32_t>(h));
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(w) * bits / 8);
  for (int i = 0; i < 13; ++i) Put32(out, 0);  // depth, mip count, reserved
  Put32(out, 32);
  Put32(out, flags);
  Put32(out, 0);
  Put32(out, bits);
  for (uint32_t m : masks) Put32(out, m);
  Put32(out, 0x1000);  // a texture
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  return out;
}

// An uncompressed A8R8G8B8 DDS picture of the given pixels (A8R8G8B8 values, row by row).
std::vector<uint8_t> Dds(int w, int h, const std::vector<uint32_t>& pixels) {
  std::vector<uint8_t> out =
      DdsHeader(w, h, 32, 0x41, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000});  // RGB, alpha
  for (uint32_t p : pixels) Put32(out, p);
  return out;
}

VQ_ResourceItem Item(const std::u16string& name, const std::vector<uint8_t>& bytes) {
  VQ_ResourceItem item(name);
  item.SetBytes(bytes.data(), bytes.size());
  return item;
}

int g_patternCount = 0;

}  // namespace

std::vector<uint8_t> PixelPicture(int w, int h, const std::function<uint32_t(int x, int y)>& pixel) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y * w + x)] = pixel(x, y);
  return Dds(w, h, pixels);
}

std::vector<uint8_t> MaskPicture(int w, int h, const std::function<bool(int x, int y)>& inside) {
  return PixelPicture(w, h, [&](int x, int y) { return inside(x, y) ? 0xFFFFFFFFu : 0u; });
}

std::vector<uint8_t> BumpPicture(int w, int h,
                                 const std::function<std::pair<int8_t, int8_t>(int x, int y)>& dudv) {
  std::vector<uint8_t> out = DdsHeader(w, h, 16, 0x80000, {0x00FF, 0xFF00, 0, 0});  // du, dv
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto [du, dv] = dudv(x, y);
      out.push_back(static_cast<uint8_t>(du));
      out.push_back(static_cast<uint8_t>(dv));
    }
  return out;
}

std::vector<uint8_t> CheckPicture(int w, int h, int cell, uint32_t a, uint32_t b) {
  return PixelPicture(w, h, [=](int x, int y) { return (x / cell + y / cell) % 2 == 0 ? a : b; });
}

void AddEffect(VQ_SlideContainer& slide, VQ_FX_Constructor* effect, float width, float height,
               const std::vector<uint8_t>& mask) {
  effect->quad.SetFromSize(width, height, base::Vec3{width / 2, height / 2, 0});
  if (!mask.empty()) {
    VQ_ResourceBlob blob;
    blob.SetBytes(mask.data(), mask.size());
    CurrentDocResManagerSlot()->GetTables().savedTargetTextures[effect->maskKey] = blob;
  }
  slide.objects.push_back(effect);
}

void SetPattern(VQ_FX_Constructor& brush, const std::vector<uint8_t>& first,
                const std::vector<uint8_t>& second) {
  auto& pattern = static_cast<VQ_PatternBrush&>(brush);
  const std::u16string name = u"pattern" + std::u16string(1, static_cast<char16_t>(u'a' + g_patternCount++));
  std::vector<VQ_ResourceItem> frames = {Item(name + u"0.dds", first)};
  std::vector<float> delays;
  if (!second.empty()) {
    frames.push_back(Item(name + u"1.dds", second));
    delays = {0.5f, 0.5f};
  }
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  pattern.pattern = frames.size() == 1 ? manager->MakeImageLink(frames[0])
                                       : manager->MakeMultiFrameImageLink(frames, delays);
}

std::vector<uint8_t> BuildEffectScene(
    const std::filesystem::path& picture, int width, int height,
    const std::function<std::vector<VQ_FX_Constructor*>()>& make, bool masked) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Slide 0", picture);
    slide->mode = 1;  // stays
    const std::vector<VQ_FX_Constructor*> effects = make();
    const int n = static_cast<int>(effects.size());
    for (int i = 0; i < n; ++i) {
      const auto mask = masked ? MaskPicture(width, height, [&](int x, int y) {
        return 2 * x >= width && y * n / height == i;
      }) : std::vector<uint8_t>();
      AddEffect(*slide, effects[static_cast<size_t>(i)], static_cast<float>(width),
                static_cast<float>(height), mask);
    }
  });
}

std::vector<uint8_t> BuildShaderScene(const std::filesystem::path& picture) {
  constexpr int kWidth = 2560, kHeight = 1600;  // the demo pictures' size
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Slide 0", picture);
    slide->mode = 1;
    std::vector<VQ_FX_Constructor*> effects;
    for (int mode = 0; mode <= 2; ++mode) {
      std::vector<VQ_FX_Constructor*> row = {new VQ_PatternBrush(), new VQ_PatternBrushC(),
                                             new VQ_BackgroundCopy(), new VQ_WavesFX(),
                                             new VQ_WaterFX(), new VQ_LightFX()};
      for (VQ_FX_Constructor* fx : row) fx->mode.value = mode;
      effects.insert(effects.end(), row.begin(), row.end());
    }
    for (int blend = 0; blend <= 4; ++blend) {
      auto* fx = new VQ_LightFX_II();
      fx->effectLink = VQ_HLSLEffectFile(VQ_LightFX_II::kEffectId, kLibraryFileName);
      fx->blendMode.value = blend;
      fx->mode.value = 1;
      fx->intensity.SetValue(80u);
      fx->color.value = 0x0040A0FFu;
      effects.push_back(fx);
    }
    const int n = static_cast<int>(effects.size());
    for (int i = 0; i < n; ++i) {
      VQ_FX_Constructor* fx = effects[static_cast<size_t>(i)];
      if (dynamic_cast<VQ_PatternBrush*>(fx) != nullptr) {
        const bool animated = i == 0;
        SetPattern(*fx, CheckPicture(32, 32, 8, 0xC0FFD040u, 0x00000000u),
                   animated ? CheckPicture(32, 32, 8, 0x00000000u, 0xC040D0FFu)
                            : std::vector<uint8_t>());
      }
      if (auto* copy = dynamic_cast<VQ_BackgroundCopy*>(fx)) copy->area.extra1.value = 96;
      // Masks are read by uv: 64 columns and two rows per stripe are enough.
      const auto mask = MaskPicture(64, 2 * n, [&](int, int y) { return y / 2 == i; });
      AddEffect(*slide, fx, static_cast<float>(kWidth), static_cast<float>(kHeight), mask);
    }
  });
}

}  // namespace scenebuild
