// The effects of our resource library, as built, compiled and drawn on the GL backend.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/effect/Effect.h"
#include "platform/resources/ResourceModule.h"
#include "tests/gfx/DrawHelpers.h"
#include "tests/support/GlTest.h"

namespace {

using gfx::Ptr;

class LibraryEffects : public test::GlTest {
 protected:
  Ptr<gfx::Effect> Load(uint16_t id) {
    library_ = platform::ResourceModule::Load(GLIMVANE_LIBRARY_FILE);
    const auto bytes = library_->Find(platform::kTypeRcData, id);
    EXPECT_TRUE(bytes) << id;
    if (!bytes) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data());
    return gfx::Effect::Create(Dev(), std::span<const uint8_t>(p, bytes->size()),
                               "library " + std::to_string(id));
  }
  // Draws the current technique over the whole 32 x 32 back buffer.
  void DrawFullScreen(gfx::Effect& effect) {
    uint32_t passes = 0;
    ASSERT_EQ(effect.Begin(&passes, 0), gfx::Result::Ok);
    for (uint32_t p = 0; p < passes; ++p) {
      effect.BeginPass(p);
      const gfx::TexVertex v[4] = {{-1, 1, 0.5f, 0, 0}, {1, 1, 0.5f, 1, 0},
                                   {-1, -1, 0.5f, 0, 1}, {1, -1, 0.5f, 1, 1}};
      Dev().SetFVF(0x102);
      EXPECT_EQ(Dev().DrawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, v, sizeof v[0]),
                gfx::Result::Ok);
      effect.EndPass();
    }
    effect.End();
  }
  std::unique_ptr<platform::ResourceModule> library_;
};

// A vertical white line on black, blurred across and along itself.
TEST_F(LibraryEffects, BlurSpreadsAcrossTheLineOnly) {
  Ptr<gfx::Effect> blur = Load(202);
  ASSERT_TRUE(blur);
  Ptr<gfx::Texture> line = Dev().CreateTexture(32, 32, 1, 0, gfx::Format::A8R8G8B8,
                                               gfx::Pool::Managed);
  ASSERT_TRUE(line);
  gfx::LockedRect locked;
  ASSERT_EQ(line->LockRect(0, &locked, nullptr, 0), gfx::Result::Ok);
  for (int y = 0; y < 32; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
    for (int x = 0; x < 32; ++x) row[x] = x == 16 ? 0xFFFFFFFF : 0xFF000000;
  }
  line->UnlockRect(0);
  Dev().SetRenderState(gfx::RenderState::Lighting, 0);
  blur->SetTexture("Texture", line.Get());
  blur->SetFloat("TexW", 32);
  blur->SetFloat("TexH", 32);

  ASSERT_EQ(blur->SetTechnique("GaussianBlurH"), gfx::Result::Ok);
  DrawFullScreen(*blur);
  test::Image across = ReadBackBuffer();
  // Nine taps: 0.227 at the line, 0.195, 0.122, 0.054, 0.016 beside it, nothing further out.
  const struct {
    int x, value;
  } profile[] = {{16, 58}, {17, 50}, {15, 50}, {18, 31}, {19, 14}, {20, 4}, {21, 0}, {11, 0}};
  for (const auto& p : profile) {
    EXPECT_NEAR(across.At(p.x, 10).r, p.value, 2) << "x " << p.x;
    EXPECT_EQ(across.At(p.x, 10).r, across.At(p.x, 25).r) << "x " << p.x;
  }

  for (const char* vertical : {"GaussianBlurV", "GaussianBlurVFirst"}) {
    ASSERT_EQ(blur->SetTechnique(vertical), gfx::Result::Ok);
    DrawFullScreen(*blur);
    test::Image along = ReadBackBuffer();
    EXPECT_NEAR(along.At(16, 10).r, 255, 2) << vertical;
    EXPECT_EQ(along.At(17, 10).r, 0) << vertical;
  }
}

// Every effect of our library that the shader-effect classes name: each technique builds and
// draws, and every name a class binds is declared with the float count it sets.
TEST_F(LibraryEffects, ScreenEffectsOfferWhatTheirClassesBind) {
  struct Param {
    const char* name;
    uint32_t floats;  // 0: a texture
  };
  const struct {
    uint16_t id;
    std::vector<const char*> techniques;
    std::vector<Param> params;
  } effects[] = {
      {75, {"Main", "MainFX"}, {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"offset", 2}}},
      {76, {"Main", "MainFX"}, {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"multiplier", 1}}},
      {77, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"direction", 2}, {"direction_n", 2},
        {"frequency", 1}, {"amplitude", 1}, {"time", 1}}},
      {78, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"mix_color", 4}, {"Pattern", 0},
        {"scale", 2}, {"offset", 2}, {"coord_transf", 4}}},
      {88, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"frequency", 2}, {"amplitude", 1},
        {"time", 1}}},
      {90, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"BumpMap", 0}, {"BampTrans", 4},
        {"P1", 3}, {"P2", 3}, {"Time", 1}, {"Direction1", 2}, {"Direction2", 2}, {"Shadows", 1},
        {"Vhalf", 3}, {"Color", 3}}},
      {190, {"Blend_Normal", "Blend_Screen", "Blend_ColorDodge", "Linear_Dodge", "Blend_Sum"},
       {{"Mask", 0}, {"Background", 0}, {"BlendColor", 4}}},
      {97, {"Blend_Max", "Blend_Screen", "Blend_Normal", "Common"},
       {{"Texture1", 0}, {"Texture2", 0}, {"BlendColor", 4}}},
      {63, {"BumpmapDistortLow2"},
       {{"Background", 0}, {"Bumpmap", 0}, {"stenght", 1}, {"Offset", 2}, {"bump_scale", 2}}},
      {91, {"Main", "MainFX"}, {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Direction", 2}}},
      {92, {"Main", "AsEffect"},
       {{"WorldViewProj", 16}, {"ViewProj", 16}, {"Noise", 0}, {"Pattern", 0}, {"c11", 2},
        {"c12", 2}, {"c13", 2}, {"ColorK1", 3}, {"ColorK2", 3}, {"bg_scale_factor", 2},
        {"Mask", 0}, {"Background", 0}, {"Brightness", 1}, {"Density", 1}}},
      {1361, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"mul_color", 4}, {"soft_light_color", 4},
        {"Fade", 1}, {"Disaturate", 1}}},
      {1362, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"stenght", 1}, {"Offset", 2},
        {"bump_scale", 2}, {"Bumpmap", 0}}},
      {1511, {"Noise", "ColorWaves"},
       {{"Mask", 0}, {"Background", 0}, {"NoiseMap", 0}, {"noise_shift", 2}, {"bump_scale", 2},
        {"noise_amplitude", 1}, {"base_color", 3}, {"treshold", 1}, {"shift", 2},
        {"transluency", 1}}},
      {102, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Center", 2}, {"amplitude", 2}}},
      {103, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"bg_scale_factor", 2}, {"center", 2},
        {"frequency", 1}, {"amplitude", 1}, {"time", 1}}},
      {1521, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Threshold", 1}, {"Density", 1},
        {"ColorK1", 3}, {"ColorK2", 3}, {"Velocity", 2}, {"mask_tex_shift", 4},
        {"PX_Transform", 1}, {"PY_TransformH", 1}, {"PY_TransformZ", 1}, {"tex_shift", 4}}},
      {1531, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"coord_transf", 4}, {"offset", 2},
        {"mix_color", 4}}},
      {1532, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Center", 2}, {"Angle", 1}, {"Bend", 1}}},
      {1541, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Direction", 2}, {"Shift", 1}}},
      {1542, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Center", 2}, {"Amplitude", 2},
        {"Shift", 1}}},
      {1543, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Center", 2}, {"r_matrix2", 16},
        {"r_matrix3", 16}, {"ElipsDeform", 1}, {"Amplitude", 1}, {"Shift", 1}}},
      {1551, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Center", 2}, {"Ln", 3}, {"Lt", 3},
        {"t", 2}, {"n", 2}, {"amplitude", 1}, {"p_amplitude", 1}}},
      {1552, {"Main", "MainFX"},
       {{"Scale", 4}, {"Mask", 0}, {"Background", 0}, {"Center", 2}, {"Ln", 3}, {"Lt", 3},
        {"t", 2}, {"n", 2}, {"amplitude", 1}}},
      {198, {"Main", "Shadow"}, {{"Texture", 0}, {"Shift", 2}, {"Color", 4}}},
      {5121, {"CommonVretexColor", "ScrollText"}, {{"Texture1", 0}, {"Shift", 2}}},
      {5101, {"Main"},
       {{"GradientTex", 0}, {"NoiseTex", 0}, {"color1", 3}, {"color2", 3}, {"noise_shift", 4},
        {"noise_params", 3}, {"time", 2}, {"phase_3rd", 2}, {"phase_1st", 1}}},
  };
  Ptr<gfx::Texture> picture = Dev().CreateTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8,
                                                  gfx::Pool::Managed);
  for (const auto& e : effects) {
    Ptr<gfx::Effect> effect = Load(e.id);
    ASSERT_TRUE(effect) << e.id;
    std::vector<std::string> declared;
    for (const gfx::EffectTechnique& t : effect->File().techniques) declared.push_back(t.name);
    EXPECT_EQ(declared, std::vector<std::string>(e.techniques.begin(), e.techniques.end())) << e.id;
    for (const Param& p : e.params) {
      const gfx::EffectParam* found = effect->File().FindParam(p.name);
      ASSERT_NE(found, nullptr) << e.id << " " << p.name;
      if (p.floats == 0) {
        EXPECT_EQ(found->kind, gfx::EffectParam::Kind::Texture) << e.id << " " << p.name;
        EXPECT_EQ(effect->SetTexture(p.name, picture.Get()), gfx::Result::Ok);
      } else {
        EXPECT_EQ(found->kind, gfx::EffectParam::Kind::Float) << e.id << " " << p.name;
        EXPECT_EQ(found->Floats(), p.floats) << e.id << " " << p.name;
      }
    }
    for (const char* technique : e.techniques) {
      ASSERT_EQ(effect->SetTechnique(technique), gfx::Result::Ok) << e.id << " " << technique;
      DrawFullScreen(*effect);
    }
  }
}

}  // namespace
