// The glass ball layer (see VQ_GlassBallLight.h).
#include "screenfx/VQ_GlassBallLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "host/render/ZQK_ScreenMapping.h"
#include "scene/registry/Registries.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/TextureUtilities.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

constexpr int kSlopeSize = 256;
constexpr int kMaskSize = 1024;
constexpr int kGradientSize = 256;
constexpr float kSlopeFactor = 16297.466f;  // 25600 / (pi / 2)
// A picture of size 0 counts as this size (what a missing picture reports elsewhere).
constexpr uint32_t kMissingWidth = 800, kMissingHeight = 600;

uint32_t U(gfx::Blend b) { return static_cast<uint32_t>(b); }
uint32_t U(gfx::TextureOp op) { return static_cast<uint32_t>(op); }
uint32_t U(gfx::TextureAddress a) { return static_cast<uint32_t>(a); }
uint32_t U(gfx::TextureFilter f) { return static_cast<uint32_t>(f); }
uint32_t U(float f) {
  uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The divisors of the ball's transforms: an empty view or picture gives a zoom or fraction of 0
// (or not finite); it counts as 1 so that every matrix stays finite.
float Divisor(float v) { return std::isfinite(v) && v > 0.0f ? v : 1.0f; }

float Width(const VQ_TexQuad& q) { return q.corners[3].x - q.corners[0].x; }
float Height(const VQ_TexQuad& q) { return q.corners[2].y - q.corners[1].y; }

// A picture size, 800 x 600 for a missing picture (a size of 0 or less).
struct Size {
  int w, h;
};
Size PictureSize(int w, int h) {
  if (w <= 0 || h <= 0) return {static_cast<int>(kMissingWidth), static_cast<int>(kMissingHeight)};
  return {w, h};
}

// Corners (x0, y0) to (x1, y1) in strip order: (left, bottom), (left, top), (right, bottom),
// (right, top).
VQ_TexQuad RectQuad(float x0, float y0, float x1, float y1) {
  VQ_TexQuad q;
  q.corners[0].x = x0;
  q.corners[0].y = y1;
  q.corners[1].x = x0;
  q.corners[1].y = y0;
  q.corners[2].x = x1;
  q.corners[2].y = y1;
  q.corners[3].x = x1;
  q.corners[3].y = y0;
  return q;
}

float SlopeHeight(int r, int c) {
  const int d = (r - 128) * (r - 128) + (c - 128) * (c - 128);
  return d <= 16384 ? std::sqrt(static_cast<float>(16384 - d)) : 0.0f;
}

int16_t SlopeValue(float dz) {
  return static_cast<int16_t>(std::trunc(std::atan(dz) * kSlopeFactor));
}

uint8_t GradientChannel(uint32_t top, uint32_t bottom, int shift, int i, int last) {
  const float a = static_cast<float>((top >> shift) & 0xFF);
  const float b = static_cast<float>((bottom >> shift) & 0xFF);
  if (last <= 0) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(
      std::trunc(a + (b - a) * static_cast<float>(i) / static_cast<float>(last)));
}

// A managed texture of `levels` levels (0: a full chain) filled level by level by
// fill(level, width, height, bits, pitch); null when it cannot be made.
template <class Fill>
VQ_Texture MakeTexture(int size, uint32_t levels, gfx::Format format, Fill&& fill) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return VQ_Texture();
  VQ_Texture texture = device->CreateTexture(static_cast<uint32_t>(size),
                                             static_cast<uint32_t>(size), levels, 0, format,
                                             gfx::Pool::Managed);
  if (!texture) return texture;
  for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
    gfx::SurfaceDesc desc;
    gfx::LockedRect rect;
    if (texture->GetLevelDesc(level, &desc) != gfx::Result::Ok ||
        texture->LockRect(level, &rect, nullptr, 0) != gfx::Result::Ok)
      continue;
    fill(static_cast<int>(desc.width), static_cast<int>(desc.height),
         static_cast<uint8_t*>(rect.bits), rect.pitch);
    texture->UnlockRect(level);
  }
  return texture;
}

template <class T>
void CopyRows(const std::vector<T>& texels, int w, int h, uint8_t* bits, int pitch) {
  for (int y = 0; y < h; ++y)
    std::memcpy(bits + static_cast<ptrdiff_t>(y) * pitch, texels.data() + static_cast<size_t>(y) * w,
                sizeof(T) * static_cast<size_t>(w));
}

void DrawScreenQuad(gfx::Device& device, const VQ_ScreenQuad& quad) {
  if (!quad.vertices.buffer) return;
  quad.Bind(device);
  device.DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

}  // namespace

GlassBallPhase& GetGlassBallPhase() {
  static GlassBallPhase phase;
  return phase;
}

void ResetGlassBallPhase() { GetGlassBallPhase() = GlassBallPhase(); }

std::vector<uint32_t> GlassSlopeTexels() {
  std::vector<uint32_t> texels(static_cast<size_t>(kSlopeSize) * kSlopeSize);
  for (int i = 0; i < kSlopeSize; ++i) {
    for (int j = 0; j < kSlopeSize; ++j) {
      const float z = SlopeHeight(i, j);
      // In the last column both neighbours are the texel itself.
      const float right = j == kSlopeSize - 1 ? z : SlopeHeight(i, j + 1);
      const float lower = j == kSlopeSize - 1 ? z : SlopeHeight(i + 1, j);
      const auto u = static_cast<uint16_t>(SlopeValue(z - right));
      const auto v = static_cast<uint16_t>(SlopeValue(z - lower));
      texels[static_cast<size_t>(i) * kSlopeSize + j] = u | (static_cast<uint32_t>(v) << 16);
    }
  }
  return texels;
}

std::vector<uint8_t> GlassMaskBytes() {
  std::vector<uint8_t> bytes(static_cast<size_t>(kMaskSize) * kMaskSize);
  size_t k = 0;
  for (int a = -512; a < 512; ++a)
    for (int c = -512; c < 512; ++c) bytes[k++] = a * a + c * c <= 258064 ? 0 : 255;
  return bytes;
}

std::vector<uint32_t> GlassGradientTexels(uint32_t top, uint32_t bottom, int size) {
  std::vector<uint32_t> texels(static_cast<size_t>(size) * size);
  for (int i = 0; i < size; ++i) {
    const uint32_t r = GradientChannel(top, bottom, 0, i, size - 1);
    const uint32_t g = GradientChannel(top, bottom, 8, i, size - 1);
    const uint32_t b = GradientChannel(top, bottom, 16, i, size - 1);
    std::fill_n(texels.begin() + static_cast<ptrdiff_t>(i) * size, size, (r << 16) | (g << 8) | b);
  }
  return texels;
}

GlassBallDerived ComputeGlassBallDerived(unsigned size, unsigned lens, float fy, float kx) {
  const auto s = static_cast<float>(size);
  const float e = static_cast<float>(lens) * 0.5f;
  GlassBallDerived d;
  d.zp = -600.0f / (s * 0.75f / 100.0f + 0.25f) / (fy * kx);
  d.lk = (fy * s * kx / 100.0f * 1.105f + 0.385f) * 1.05f * (e / 100.0f + 1.0f);
  d.aw = e * 0.125f / 100.0f + 0.125f;
  return d;
}

// ---- the layer ----

VQ_GlassBallLight::VQ_GlassBallLight()
    : overlay1Link(58, kLibraryFileName),
      overlay2Link(59, kLibraryFileName),
      bandLink(184, kLibraryFileName),
      backdropLink(kDefaultPictureId, kLibraryFileName) {
  speed.SetScale(0.03f, 0.0f);
  speed.SetValue(33u);
}

VQ_GlassBallLight::~VQ_GlassBallLight() = default;

bool VQ_GlassBallLight::Read(VQ_Archive& ar, int32_t version) {
  ReadFileLink(ar, overlay1Link);
  ReadFileLink(ar, overlay2Link);
  ReadFileLink(ar, bandLink);
  ReadFileLink(ar, backdropLink);
  uint32_t v = 0;
  ar->Read(v);
  speed.SetValue(v);
  VQ_DWordPair p;
  ar->Read(p);
  position.value = {static_cast<int32_t>(p.first), static_cast<int32_t>(p.second)};
  uint32_t u = 0;
  ar->Read(u);
  size.value = u;
  ar->Read(u);
  lensDepth.value = u;
  MediaParamT<int>* switches[] = {&overlay1On, &overlay2On, &bandOn, &pictureSwitch,
                                  &rotationMode};
  for (MediaParamT<int>* s : switches) {
    int32_t i = 0;
    ar->Read(i);
    s->value = i;
  }
  int32_t c = 0;
  ar->Read(c);
  topColor.value = static_cast<uint32_t>(c);
  ar->Read(c);
  bottomColor.value = static_cast<uint32_t>(c);
  if (version < 2) speed.SetValue(speed.value * 2u / 3u + 33u);
  zqk_string name;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(name, baseVersion);
  return VQ_2D_Light::Read(ar, baseVersion);
}

bool VQ_GlassBallLight::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_GlassBallLight", kVersion);
  WriteImageLink(ar, overlay1Link);
  WriteImageLink(ar, overlay2Link);
  WriteImageLink(ar, bandLink);
  WriteImageLink(ar, backdropLink);
  ar->Write(speed.value);
  ar->Write(VQ_DWordPair{static_cast<uint32_t>(position.value.x),
                         static_cast<uint32_t>(position.value.y)});
  ar->Write(size.value);
  ar->Write(lensDepth.value);
  for (int s : {overlay1On.value, overlay2On.value, bandOn.value, pictureSwitch.value,
                rotationMode.value})
    ar->Write(static_cast<int32_t>(s));
  ar->Write(static_cast<int32_t>(topColor.value));
  ar->Write(static_cast<int32_t>(bottomColor.value));
  return VQ_2D_Light::Write(ar);
}

VQ_TextureInfo VQ_GlassBallLight::BackdropInfo() const {
  VQ_TextureInfo info = backdropPicture;
  if (info.width == 0 || info.height == 0) info.Set(info.texture, kMissingWidth, kMissingHeight);
  return info;
}

// ---- render-target passes ----

void VQ_GlassBallLight::BeginTarget(int w, int h, int mode) {
  ballInsideTarget = true;
  savedBallMode = ballMode;
  savedViewQuad = viewQuad;
  if (mode != 3) {
    ballMode = pictureSwitch.value == 1 ? mode : 2;
    ApplyView(viewQuad);
    ApplyView(RectQuad(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)));
  }
  VQ_2D_Light::BeginTarget(w, h, mode);
}

void VQ_GlassBallLight::EndTarget() {
  ballInsideTarget = false;
  ApplyView(savedViewQuad);
  ballMode = pictureSwitch.value == 1 ? savedBallMode : 2;
  ApplyView(viewQuad);
  VQ_2D_Light::EndTarget();
}

// ---- device objects ----

void VQ_GlassBallLight::CreateDeviceObjects() {
  VQ_2D_Light::CreateDeviceObjects();
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  auto first = [&](const VQ_ImageFileLink& link) {
    return manager != nullptr ? manager->GetTextures(link).GetFirstFrame().texture : VQ_Texture();
  };
  overlay1Texture = first(overlay1Link);
  overlay2Texture = first(overlay2Link);
  bandTexture = first(bandLink);

  const std::vector<uint32_t> slope = GlassSlopeTexels();
  slopeTexture = MakeTexture(kSlopeSize, 1, gfx::Format::V16U16,
                             [&](int w, int h, uint8_t* bits, int pitch) {
                               CopyRows(slope, w, h, bits, pitch);
                             });
  // Every level of the gradient is written (the same gradient at each size): sampler 0 filters
  // between levels, and a small view would otherwise read black from the lower ones.
  gradientTexture = MakeTexture(kGradientSize, 0, gfx::Format::A8R8G8B8,
                                [&](int w, int h, uint8_t* bits, int pitch) {
                                  CopyRows(GlassGradientTexels(topColor.value, bottomColor.value,
                                                               w),
                                           w, h, bits, pitch);
                                });
  const std::vector<uint8_t> mask = GlassMaskBytes();
  maskTexture = MakeTexture(kMaskSize, 1, gfx::Format::A8,
                            [&](int w, int h, uint8_t* bits, int pitch) {
                              CopyRows(mask, w, h, bits, pitch);
                            });

  VQ_TexQuad back;
  back.FromBackBuffer();
  backdropQuad.SetTexture(gradientTexture, back);
  scrollA.SetResourceTexture(back);
  scrollB.SetResourceTexture(back);

  ballQuad.vertices.Create(4, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  if (!ballQuad.vertices.buffer) return;
  ballQuad.primitiveType = static_cast<int>(gfx::PrimitiveType::TriangleStrip);
  ballQuad.primitiveCount = 2;
  for (VQ_ColorQuad& quad : borderQuads) quad.Set(back, 0xFF000000u);
  if (VQ_BallVertex* v = ballQuad.vertices.Lock()) {
    const VQ_BallVertex corners[4] = {{-256, -256, 0, 0, 1, 0, 0},
                                      {-256, 256, 0, 0, 0, 0, 0},
                                      {256, -256, 0, 1, 1, 0, 0},
                                      {256, 256, 0, 1, 0, 0, 0}};
    std::copy(std::begin(corners), std::end(corners), v);
    ballQuad.vertices.Unlock();
  }
  bandQuad.vertices.Create(4, gfx::kUsageWriteOnly, gfx::Pool::Managed);
  if (!bandQuad.vertices.buffer) return;
  bandQuad.primitiveType = static_cast<int>(gfx::PrimitiveType::TriangleStrip);
  bandQuad.primitiveCount = 2;
  if (VQ_BallVertex* v = bandQuad.vertices.Lock()) {
    const VQ_BallVertex corners[4] = {{-230.4f, -372.19293f, 0, 0, 1, 0, 0},
                                      {-230.4f, -185.61412f, 0, 0, 0, 0, 0},
                                      {232.9f, -372.19293f, 0, 1, 1, 0, 0},
                                      {232.9f, -185.61412f, 0, 1, 0, 0, 0}};
    std::copy(std::begin(corners), std::end(corners), v);
    bandQuad.vertices.Unlock();
  }

  if (gfx::Device* device = GetResourceDevice()) {
    device->SetTransform(gfx::TransformState::World, base::MatrixScaling(0.5f, 0.5f, 0.5f));
    device->SetTransform(gfx::TransformState::View,
                         base::MatrixLookAtLH({0.0f, 0.0f, -2001.0f}, {0.0f, 0.0f, 0.0f},
                                              {0.0f, 1.0f, 0.0f}));
    device->SetTransform(
        gfx::TransformState::Projection,
        base::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, 1.0f, 1.0f, 3000.0f));
  }

  if (manager != nullptr) {
    const VQ_TextureSet& set = manager->GetTextures(backdropLink);
    backdropPicture = set.GetFirstFrame();
  }
  SelectBackdrop();
}

void VQ_GlassBallLight::SelectBackdrop() {
  if (pictureSwitch.value == 1) {
    backdropQuad.texture = backdropPicture.texture;
    ballMode = 1;
  } else {
    backdropQuad.texture = gradientTexture;
    ballMode = 2;
  }
  ApplyView(viewQuad);
}

void VQ_GlassBallLight::OnResetDevice() {
  VQ_2D_Light::OnResetDevice();
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  device->SetSamplerState(1, SamplerState::AddressU, U(gfx::TextureAddress::Wrap));
  device->SetSamplerState(1, SamplerState::AddressV, U(gfx::TextureAddress::Wrap));
  for (uint32_t s : {1u, 0u}) {
    device->SetSamplerState(s, SamplerState::MinFilter, U(gfx::TextureFilter::Linear));
    device->SetSamplerState(s, SamplerState::MagFilter, U(gfx::TextureFilter::Linear));
  }
  device->SetSamplerState(0, SamplerState::MipFilter, U(gfx::TextureFilter::Linear));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat00, U(0.2f));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat01, U(0.0f));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat10, U(0.0f));
  device->SetTextureStageState(0, TextureStageState::BumpEnvMat11, U(0.25f));
  device->SetTextureStageState(0, TextureStageState::BumpEnvLScale, U(1.0f));
  device->SetTextureStageState(0, TextureStageState::BumpEnvLOffset, U(0.0f));
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(1, TextureStageState::ColorOp, U(gfx::TextureOp::SelectArg1));
  device->SetTextureStageState(1, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(1, TextureStageState::ColorArg2, gfx::kTaCurrent);
  device->SetTextureStageState(1, TextureStageState::AlphaOp, U(gfx::TextureOp::Disable));
}

void VQ_GlassBallLight::OnLostDevice() {
  VQ_2D_Light::OnLostDevice();
  scrollA.texture.Reset();
  scrollB.texture.Reset();
}

// ---- the view ----

void VQ_GlassBallLight::UpdateBallDerived() {
  derived = ComputeGlassBallDerived(size.value, lensDepth.value, fy, kx);
}

void VQ_GlassBallLight::ApplyView(const VQ_TexQuad& target) {
  VQ_2D_Light::ApplyView(target);
  const auto wq = static_cast<int>(Width(target));
  const auto hq = static_cast<int>(Height(target));
  const VQ_TextureInfo backdrop = BackdropInfo();
  camera.SetView(target, backdrop, ballMode, false);
  UpdateBallDerived();

  VQ_TexQuad fitted;
  fitted.AspectFit(backdrop, wq, hq);
  if (!ballInsideTarget) fitted.ScaleToBackBuffer(wq, hq);
  const float x0 = fitted.corners[0].x, x3 = fitted.corners[3].x;
  const float y1 = fitted.corners[1].y, y2 = fitted.corners[2].y;
  const auto pw = static_cast<float>(backdrop.width), ph = static_cast<float>(backdrop.height);

  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const ZQK_ScreenMapping* mapping = context != nullptr ? context->screenMapping.get() : nullptr;
  float ix = 1.0f, iy = 1.0f, zx = 0.0f, zy = 0.0f;
  if (mapping != nullptr) {
    const base::Matrix m = mapping->spareMatrix * mapping->pictureZoom;
    kx = Divisor(m.m[0][0]);
    ky = Divisor(m.m[1][1]);
    ox = m.m[3][0] * (x3 - x0) / pw;
    oy = m.m[3][1] * (y2 - y1) / ph;
    ix = mapping->inverseZoomX;
    iy = mapping->inverseZoomY;
    zx = mapping->zoomOffsetX;
    zy = mapping->zoomOffsetY;
  }

  VQ_TexQuad shown = fitted;
  for (VQ_TexQuadVertex& c : shown.corners) {
    c.x = kx * c.x + (1.0f - kx) * x0 + ox;
    c.y = ky * c.y + (1.0f - ky) * y1 + oy;
  }
  backdropQuad.WriteVertices(shown);

  const float w = kx * (x3 - x0), h = ky * (y2 - y1);
  fx = Divisor(w / (w + 2.0f * (std::trunc(kx * x0) + 1.0f)));
  fy = Divisor(h / (h + 2.0f * (std::trunc(ky * y1) + 1.0f)));

  const float a = zx * ix * w / pw, b = zy * iy * h / ph;
  const float xl = x0 + a, xr = x0 + ix * (x3 - x0) + a;
  const float yt = y1 + b, yb = y1 + iy * (y2 - y1) + b;
  const float l = std::trunc(xl) + 1.0f, t = std::trunc(yt) + 1.0f;
  const float tall = std::trunc(yb - yt), wide = std::trunc(xr - xl);
  borderQuads[0].WritePositions(RectQuad(0.0f, 0.0f, l, tall));
  borderQuads[1].WritePositions(RectQuad(xr, 0.0f, xr + l, tall));
  borderQuads[2].WritePositions(RectQuad(0.0f, 0.0f, wide, t));
  borderQuads[3].WritePositions(RectQuad(0.0f, yb, wide, yb + t));

  UpdateBallDerived();
  camera.SetView(viewQuad, backdrop, 1, false);
}

void VQ_GlassBallLight::SetPicturePosition(int mode) {
  ballMode = pictureSwitch.value == 1 ? mode : 2;
  ApplyView(viewQuad);
}

bool VQ_GlassBallLight::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  rects.push_back({0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight())});
  return true;
}

void VQ_GlassBallLight::ViewSize(float& wv, float& hv) const {
  if (ballInsideTarget) {
    wv = Divisor(std::trunc(Width(viewQuad)));
    hv = Divisor(std::trunc(Height(viewQuad)));
  } else {
    const gfx::SurfaceDesc back = GetBackBufferDesc();
    wv = Divisor(static_cast<float>(back.width));
    hv = Divisor(static_cast<float>(back.height));
  }
}

void VQ_GlassBallLight::SetBallTransforms(bool ballPass) {
  gfx::Device* device = GetResourceDevice();
  if (device == nullptr) return;
  float wv = 1.0f, hv = 1.0f;
  ViewSize(wv, hv);
  const float vh = Height(viewQuad);
  const float aspect = vh != 0.0f ? Width(viewQuad) / vh : 1.0f;
  const auto px = static_cast<float>(position.value.x);
  const auto py = static_cast<float>(position.value.y);
  float x = ((px + 250.0f) * kx - 250.0f + ox * 500.0f / wv / fx) * (derived.zp / -600.0f);
  float y = ((py + 250.0f) * ky - 250.0f + oy * 500.0f / hv / fy) * (derived.zp / 600.0f);
  if (pictureSwitch.value == 1) {
    y *= fy;
    x *= aspect * fx;
  }
  float u = 0.0f, v = 0.0f;
  if (ballPass) {
    const float d = 1.5f - static_cast<float>(lensDepth.value / 2u) * 0.01f;
    // The integer quotient of the layer picture's sides, at least 1 (a portrait picture would
    // give 0).
    const Size layer = PictureSize(GetWidth(), GetHeight());
    const auto q = static_cast<float>(std::max(1, layer.w / layer.h));
    u = derived.aw * wobble - (x / wv) * d / q;
    v = (y / hv) * d;
  }
  const base::Matrix view =
      base::MatrixLookAtLH({0.0f, 0.0f, derived.zp}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  device->SetTransform(gfx::TransformState::World, base::MatrixTranslation(x, y, 0.0f));
  device->SetTransform(gfx::TransformState::View, view);
  device->SetTransform(
      gfx::TransformState::Projection,
      base::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, aspect, 1.0f, 3000.0f));

  float p2Aspect = 1.0f;
  if (ballPass || pictureSwitch.value == 0) {
    const Size layer = PictureSize(GetWidth(), GetHeight());
    p2Aspect = static_cast<float>(layer.w) / static_cast<float>(layer.h);
  } else {
    const VQ_TextureInfo backdrop = BackdropInfo();
    p2Aspect = static_cast<float>(backdrop.width) / static_cast<float>(backdrop.height);
  }
  const base::Matrix p2 =
      base::MatrixPerspectiveFovLH(std::numbers::pi_v<float> / 4.0f, p2Aspect, 1.0f, 3000.0f);
  const float row = std::sqrt(view.m[3][0] * view.m[3][0] + view.m[3][1] * view.m[3][1] +
                              view.m[3][2] * view.m[3][2]);
  const float depth = row * (ballPass ? derived.lk : fy);
  const float l = p2.m[2][2] * depth + p2.m[2][3];
  textureTransform.m[0][0] = 0.5f * p2.m[0][0] / l;
  textureTransform.m[1][1] = -0.5f * p2.m[1][1] / l;
  textureTransform.m[3][0] = u - std::floor(u) + 0.5f;
  textureTransform.m[3][1] = v + 0.5f;
  textureTransform.m[0][1] = textureTransform.m[1][0] = 0.0f;
  textureTransform.m[2][0] = textureTransform.m[2][1] = 0.0f;
  device->SetTransform(gfx::TransformState::Texture1, textureTransform);
  device->SetTextureStageState(1, TextureStageState::TextureTransformFlags, gfx::kTtfCount2);
  device->SetTextureStageState(1, TextureStageState::TexCoordIndex,
                               gfx::kTciCameraSpacePosition | 1u);
}

// ---- a frame ----

void VQ_GlassBallLight::Update(double time) {
  camera.Update(time);
  ApplyView(viewQuad);
  if (rotationMode.value == 0) {
    wobble = 0.0f;
    return;
  }
  GlassBallPhase& state = GetGlassBallPhase();
  const double t = time;
  if (!state.started) {
    state.lastTime = t;
    state.started = true;
  }
  state.phase += (t - state.lastTime) * static_cast<double>(speed.result) * 0.0625;
  if (rotationMode.value == 1 || rotationMode.value == 2) {
    wobble = 0.0f;
    const double e = state.phase * (rotationMode.value == 1 ? -0.5 : 0.5);
    const auto f = static_cast<float>(e - std::floor(e));
    const auto w = static_cast<float>(lightMap.width), h = static_cast<float>(lightMap.height);
    scrollA.WriteVertices(RectQuad(w * f, 0.0f, w * f + w, h));
    scrollB.WriteVertices(RectQuad(w * (f - 1.0f), 0.0f, w * f, h));
  } else if (rotationMode.value == 3) {
    const double e = state.phase * 0.5;
    wobble = static_cast<float>(std::fabs((e - std::floor(e)) * 2.0 - 1.0) * 2.0 - 1.0);
  }
  state.lastTime = t;
}

void VQ_GlassBallLight::DrawBall(gfx::Device& device, const VQ_Texture& texture) {
  // A missing texture would pass the vertex colour through: an opaque white square.
  if (!texture) return;
  device.SetTexture(0, texture.Get());
  ballQuad.Draw(device);
}

void VQ_GlassBallLight::ComposeFrame(bool severalTargets) {
  if (ballOff.value != 0) {
    VQ_2D_Light::ComposeFrame(severalTargets);
    return;
  }
  gfx::Device* device = GetResourceDevice();
  // No light map could be made: the frame was drawn straight to the target; leave it.
  if (device == nullptr || !InsideLightMap()) return;
  device->SetRenderState(RenderState::AlphaBlendEnable, 0);
  if (rotationMode.value == 1 || rotationMode.value == 2) {
    const VQ_Texture finished = SwapLightMap(true);
    scrollA.texture = finished;
    scrollB.texture = finished;
    DrawScreenQuad(*device, scrollA);
    DrawScreenQuad(*device, scrollB);
  }
  const VQ_Texture s = EndLightMap(false);

  device->SetTexture(1, nullptr);
  if (backdropQuad.texture) {
    DrawScreenQuad(*device, backdropQuad);
  } else {
    // A missing backdrop picture draws black.
    device->Clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
  }

  SetBallTransforms(true);
  device->SetTexture(0, slopeTexture.Get());
  device->SetTexture(1, s.Get());
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::BumpEnvMap));
  device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Disable));
  ballQuad.Draw(*device);

  SetBallTransforms(false);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
  device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::SelectArg1));
  device->SetTexture(1, nullptr);
  if (overlay1On.value != 0) DrawBall(*device, overlay1Texture);
  if (overlay2On.value != 0) DrawBall(*device, overlay2Texture);

  if (maskTexture && backdropQuad.texture) {
    float wv = 1.0f, hv = 1.0f;
    ViewSize(wv, hv);
    device->SetTexture(1, backdropQuad.texture.Get());
    base::Matrix& m = textureTransform;
    m.m[0][0] /= kx;
    m.m[1][1] /= ky;
    m.m[3][0] = (m.m[3][0] - ox / wv / fx) / kx;
    m.m[3][1] = (m.m[3][1] - oy / hv / fy) / ky;
    device->SetTransform(gfx::TransformState::Texture1, m);
    DrawBall(*device, maskTexture);
    device->SetTexture(1, nullptr);
  }

  if (bandOn.value != 0 && bandTexture && bandQuad.vertices.buffer) {
    device->SetTexture(0, bandTexture.Get());
    bandQuad.Draw(*device);
  }
  device->SetTexture(0, nullptr);

  if (pictureSwitch.value == 1 && ballMode == 1)
    for (VQ_ColorQuad& quad : borderQuads) DrawOverlay(&quad);
}

void RegisterGlassBallLight() {
  RegisterClass<VQ_GlassBallLight, VQ_2D_Light>(LightRegistry(), u"VQ_GlassBallLight");
}
