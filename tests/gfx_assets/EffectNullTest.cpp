// The effect runtime on the recording backend: techniques, values, samplers, state saving and
// restoring, foreign effects, loss. Every check reads the device state the calls left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/Device.h"
#include "gfx/Log.h"
#include "gfx/effect/Effect.h"
#include "tests/particles/AllocationCounter.h"

namespace gfx {
namespace {

// Compiles one small effect text on a null device and compares what the effect calls leave in the
// device's ContextState. SetUp gives every test a fresh device and effect, so a test starts from
// the defaults in this text and from its first technique. Most tests go through Begin, BeginPass,
// EndPass and End: they read state inside the pass to see what was applied, and after End to see
// what was put back. Logged lines land in a vector and are compared whole. Many expected numbers,
// stages and names below come straight from this text, so a change here can break distant tests.
constexpr const char* kGlow = R"(effect glsl 1;
float4 Scale = {1, 2, 3, 4};
float GlowBrightness = 0.5;
float4x4 WorldViewProj;
texture Texture0 { AddressU = Mirror; MinFilter = Point; };
texture Mask { Absent = {0, 0, 0, 1}; };
texture Background;

technique BlendNormal {
  pass P0 {
    AlphaBlendEnable = True; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZEnable = False;
    PixelShader = """void main() {
  gv_FragColor = texture(Texture0, gv_Tex[0].xy) * texture(Mask, gv_Tex[0].xy).a * Scale;
}""";
  }
}
technique DrawGlowNormal {
  pass P0 { SrcBlend = One; DestBlend = One;
    PixelShader = """void main() { gv_FragColor = texture(Background, gv_Tex[0].xy) * GlowBrightness; }"""; }
  pass P1 { CullMode = None;
    VertexShader = """void main() { gl_Position = WorldViewProj * gv_Position; }""";
    PixelShader = """void main() { gv_FragColor = vec4(GlowBrightness); }"""; }
}
technique CommonVretexColor {
  pass P0 { ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; AlphaOp[0] = SelectArg1; }
}
)";

// Members are destroyed in reverse order of declaration, so effect_ goes before device_, the
// device it was created on. Keep that order when adding members that hold device objects.
class EffectNull : public ::testing::Test {
 protected:
  // The sink is replaced before Make, so anything logged while kGlow compiles is caught too; tests
  // that compare the whole of log_ therefore also require a silent compile. A fatal failure here
  // keeps the test body from running, so tests may use effect_ unchecked.
  void SetUp() override {
    PresentParams p;
    p.backBufferWidth = 32;
    p.backBufferHeight = 32;
    device_ = Device::CreateNull(p);
    previous_ = SetLogSink([this](const std::string& line) { log_.push_back(line); });
    effect_ = Make(kGlow);
    ASSERT_TRUE(effect_);
  }
  // The installed sink captures this fixture, so it must be taken out before the fixture is
  // destroyed. GoogleTest calls TearDown even after SetUp failed, and previous_ is already set by
  // then.
  void TearDown() override { SetLogSink(previous_); }

  // The name glow.fx given here is the one that appears in each expected log line, as in "effect
  // glow.fx: ...".
  Ptr<Effect> Make(const std::string& text, std::string* error = nullptr) {
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    return Effect::Create(*device_, bytes, "glow.fx", error);
  }
  const ContextState& S() const { return device_->State(); }
  // A constant that was not uploaded gives an empty vector, so a comparison fails with a readable
  // mismatch where at() would throw.
  std::vector<float> Constant(const std::string& name) {
    auto it = S().shaderConstants.find(name);
    return it == S().shaderConstants.end() ? std::vector<float>{} : it->second;
  }
  // Managed textures may stay alive across a device reset. The loss test relies on that for its
  // mask and creates its Default pool render target itself.
  Ptr<Texture> NewTexture() {
    return device_->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  }

  std::unique_ptr<Device> device_;
  LogSink previous_;
  std::vector<std::string> log_;
  Ptr<Effect> effect_;
};

TEST_F(EffectNull, FirstTechniqueIsCurrentAndNamesAreCaseSensitive) {
  EXPECT_EQ(effect_->GetCurrentTechnique(), "BlendNormal");
  EXPECT_EQ(effect_->SetTechnique("DrawGlowNormal"), Result::Ok);
  EXPECT_EQ(effect_->GetCurrentTechnique(), "DrawGlowNormal");
  EXPECT_EQ(effect_->SetTechnique("drawglownormal"), Result::InvalidCall);
  EXPECT_EQ(effect_->SetTechnique("Missing"), Result::InvalidCall);
  // The repeated name is refused again but adds no line, so three failed calls leave the two lines
  // expected below.
  EXPECT_EQ(effect_->SetTechnique("Missing"), Result::InvalidCall);
  EXPECT_EQ(effect_->GetCurrentTechnique(), "DrawGlowNormal") << "an unknown name changes nothing";
  EXPECT_THAT(log_, ::testing::ElementsAre(
                        "effect glow.fx: SetTechnique: unknown technique 'drawglownormal'",
                        "effect glow.fx: SetTechnique: unknown technique 'Missing'"))
      << "logged once per name";
}

TEST_F(EffectNull, TechniqueAndValuesPersistBetweenUsers) {
  Ptr<Effect> other_user = effect_;  // a second holder of the same shared effect
  effect_->SetTechnique("DrawGlowNormal");
  effect_->SetFloat("GlowBrightness", 3);
  uint32_t passes = 0;
  ASSERT_EQ(other_user->Begin(&passes, 0), Result::Ok);
  // DrawGlowNormal has two passes and BlendNormal has one, so 2 shows that Begin used the
  // technique chosen through the other pointer.
  EXPECT_EQ(passes, 2u);
  other_user->BeginPass(0);
  // The text's default is 0.5, so 3 can only be the value set through effect_.
  EXPECT_EQ(Constant("GlowBrightness"), std::vector<float>{3});
  other_user->EndPass();
  other_user->End();
  EXPECT_EQ(effect_->GetCurrentTechnique(), "DrawGlowNormal") << "End keeps the technique";
  float v = 0;
  effect_->GetFloatArray("GlowBrightness", &v, 1);
  EXPECT_EQ(v, 3);
}

TEST_F(EffectNull, ShortFloatArraySetsOnlyItsFloats) {
  const float two[2] = {9, 8};
  // Two floats for a float4 replace the first two of the default {1, 2, 3, 4} and leave 3 and 4 in
  // place.
  EXPECT_EQ(effect_->SetFloatArray("Scale", two, 2), Result::Ok);
  float got[4] = {};
  effect_->GetFloatArray("Scale", got, 4);
  EXPECT_THAT(got, ::testing::ElementsAre(9, 8, 3, 4));
  const float six[6] = {1, 1, 1, 1, 7, 7};  // a long one stops at the parameter's size
  effect_->SetFloatArray("Scale", six, 6);
  effect_->GetFloatArray("Scale", got, 4);
  EXPECT_THAT(got, ::testing::ElementsAre(1, 1, 1, 1));
  effect_->SetVector("Scale", {5, 6, 7, 8});
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  EXPECT_EQ(Constant("Scale"), (std::vector<float>{5, 6, 7, 8}));
  // Values set inside a pass reach the shader at once.
  effect_->SetFloatArray("Scale", two, 2);
  // The constant still has four floats: the two new ones are merged into {5, 6, 7, 8}, giving {9,
  // 8, 7, 8}, and the whole parameter is there for the shader.
  EXPECT_EQ(Constant("Scale"), (std::vector<float>{9, 8, 7, 8}));
  effect_->EndPass();
  effect_->End();
}

TEST_F(EffectNull, UnknownOrMistypedParametersAreLoggedNoOps) {
  // SetFloat reports its failures under the name SetFloatArray, which is why the expected lines
  // name a call that this test does not make.
  EXPECT_EQ(effect_->SetFloat("Brightness", 1), Result::InvalidCall);
  EXPECT_EQ(effect_->SetFloat("Brightness", 2), Result::InvalidCall);
  EXPECT_EQ(effect_->SetFloat("scale", 2), Result::InvalidCall);
  // Here the name exists but its type does not fit. The message differs from that for an unknown
  // name, so a caller can tell a typing slip from the wrong setter.
  EXPECT_EQ(effect_->SetTexture("Scale", nullptr), Result::InvalidCall);
  EXPECT_EQ(effect_->SetFloat("Mask", 1), Result::InvalidCall);
  float got[4] = {};
  effect_->GetFloatArray("Scale", got, 4);
  EXPECT_THAT(got, ::testing::ElementsAre(1, 2, 3, 4));
  // Five refused calls leave four lines, because the second 'Brightness' is not logged again.
  EXPECT_THAT(log_, ::testing::ElementsAre(
                        "effect glow.fx: SetFloatArray: unknown parameter 'Brightness'",
                        "effect glow.fx: SetFloatArray: unknown parameter 'scale'",
                        "effect glow.fx: SetTexture: 'Scale' has another type",
                        "effect glow.fx: SetFloatArray: 'Mask' has another type"));
}

TEST_F(EffectNull, MatricesAreUploadedRowByRow) {
  base::Matrix m = base::Matrix::Identity();
  // Row 3 of the matrix lands at floats 3 * 4 + 0, 1 and 2 of the upload, so 10, 20 and 30 are
  // expected at indices 12, 13 and 14. A transposed upload would put the 10 at index 3, which is
  // checked to be 0.
  m.m[3][0] = 10, m.m[3][1] = 20, m.m[3][2] = 30;  // a row-vector translation
  effect_->SetMatrix("WorldViewProj", m);
  effect_->SetTechnique("DrawGlowNormal");
  effect_->Begin(nullptr, 0);
  // Pass 1 holds the vertex shader that reads the matrix. It can be begun without running pass 0
  // first.
  effect_->BeginPass(1);
  const std::vector<float> c = Constant("WorldViewProj");
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(c[12], 10);
  EXPECT_EQ(c[13], 20);
  EXPECT_EQ(c[14], 30);
  EXPECT_EQ(c[3], 0);
  effect_->EndPass();
  effect_->End();
}

TEST_F(EffectNull, SamplersReadStageZeroSetOrAbsentTextures) {
  Ptr<Texture> picture = NewTexture(), mask = NewTexture();
  device_->SetTexture(0, picture.Get());
  // Texture0 never set: stage 0 keeps the device's texture. Mask set: its own stage.
  effect_->SetTexture("Mask", mask.Get());
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  // The sampled textures take consecutive stages: Texture0 gets 0 and Mask gets 1.
  EXPECT_EQ(S().shaderSamplers.at("Texture0"), 0u);
  EXPECT_EQ(S().textures[0], picture);
  EXPECT_EQ(S().shaderSamplers.at("Mask"), 1u);
  EXPECT_EQ(S().textures[1], mask);
  // The sampler states written in Texture0's braces apply to its stage even though the texture
  // there is the device's own.
  EXPECT_EQ(S().Ss(0, SamplerState::AddressU), uint32_t(TextureAddress::Mirror));
  EXPECT_EQ(S().Ss(0, SamplerState::MinFilter), uint32_t(TextureFilter::Point));
  EXPECT_EQ(S().shaderSamplers.count("Background"), 0u) << "not sampled by this pass";
  effect_->EndPass();
  effect_->End();
  EXPECT_EQ(S().textures[1], nullptr) << "End restores the stage";
  EXPECT_EQ(S().Ss(0, SamplerState::AddressU), uint32_t(TextureAddress::Wrap));

  // Set to null: the sampler reads a texture of its Absent colour (alpha 1: "everywhere").
  effect_->SetTexture("Mask", nullptr);
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  Ptr<Texture> absent = S().textures[1];
  ASSERT_TRUE(absent);
  // Null is not the same as never set: a texture that was never set falls back to the one on stage
  // 0, while one set to null gets a texture made from its Absent colour.
  EXPECT_NE(absent, mask);
  LockedRect r;
  ASSERT_EQ(absent->LockRect(0, &r, nullptr, kLockReadOnly), Result::Ok);
  uint32_t pixel;
  std::memcpy(&pixel, r.bits, 4);
  absent->UnlockRect(0);
  // Absent = {0, 0, 0, 1} is red, green, blue, alpha. In an A8R8G8B8 pixel alpha is the top byte,
  // so 1 becomes FF there and the colour bytes stay 0.
  EXPECT_EQ(pixel, 0xFF000000u);
  effect_->EndPass();
  effect_->End();
}

TEST_F(EffectNull, AnUnsetSamplerOnALaterStageReadsTheStageZeroTexture) {
  Ptr<Texture> picture = NewTexture(), first = NewTexture();
  effect_->SetTexture("Texture0", first.Get());
  device_->SetTexture(0, picture.Get());
  effect_->SetTexture("Mask", nullptr);
  // Make Background the second sampled texture by sampling it from a technique of its own.
  const std::string text = std::string(kGlow).replace(
      std::string(kGlow).find("texture(Mask"), 12, "texture(Background");
  // The 12 replaced characters are "texture(Mask". The first match lies in BlendNormal, which is
  // current by default, so no SetTechnique is needed.
  Ptr<Effect> e = Make(text);
  ASSERT_TRUE(e);
  e->SetTexture("Texture0", first.Get());
  e->Begin(nullptr, 0);
  e->BeginPass(0);
  EXPECT_EQ(S().textures[0], first);
  EXPECT_EQ(S().shaderSamplers.at("Background"), 1u);
  // BeginPass itself puts first on stage 0. The fallback must therefore use the texture found
  // there beforehand, or Background would read first instead of picture.
  EXPECT_EQ(S().textures[1], picture) << "the stage-0 texture as it was before BeginPass";
  e->EndPass();
  e->End();
  EXPECT_EQ(S().textures[0], picture);
}

TEST_F(EffectNull, EndRestoresWhatThePassesChangedAndCallerStatesWin) {
  const uint32_t src = S().Rs(RenderState::SrcBlend), dest = S().Rs(RenderState::DestBlend);
  const uint32_t cull = S().Rs(RenderState::CullMode);
  effect_->SetTechnique("DrawGlowNormal");
  uint32_t passes = 0;
  effect_->Begin(&passes, 0);
  effect_->BeginPass(0);
  EXPECT_EQ(S().Rs(RenderState::SrcBlend), uint32_t(Blend::One));
  EXPECT_TRUE(S().shader);
  device_->SetRenderState(RenderState::DestBlend, uint32_t(Blend::Zero));  // the caller's
  EXPECT_EQ(S().Rs(RenderState::DestBlend), uint32_t(Blend::Zero)) << "the caller wins";
  effect_->EndPass();
  effect_->BeginPass(1);
  EXPECT_EQ(S().Rs(RenderState::CullMode), uint32_t(Cull::None));
  EXPECT_EQ(S().Rs(RenderState::DestBlend), uint32_t(Blend::Zero)) << "pass 1 leaves it alone";
  effect_->EndPass();
  effect_->End();
  EXPECT_EQ(S().Rs(RenderState::SrcBlend), src);
  // Pass 0 had changed DestBlend, so End returns it to its value from before Begin, even over the
  // Zero that the caller set in between.
  EXPECT_EQ(S().Rs(RenderState::DestBlend), dest);
  // CullMode was first changed in pass 1, so the restore has to cover states that only a later
  // pass touches.
  EXPECT_EQ(S().Rs(RenderState::CullMode), cull);
  EXPECT_FALSE(S().shader) << "back to fixed function";

  // Without saving, the pass states stay.
  effect_->Begin(&passes, kEffectDontSaveState);
  effect_->BeginPass(1);
  effect_->EndPass();
  effect_->End();
  EXPECT_EQ(S().Rs(RenderState::CullMode), uint32_t(Cull::None));
}

TEST_F(EffectNull, ASteadyFrameSavesAndRestoresWithoutAllocating) {
  // A device that keeps no trace, so that only the effect's own work is counted.
  PresentParams p;
  p.backBufferWidth = 32;
  p.backBufferHeight = 32;
  NullOptions quiet;
  quiet.trace = false;
  std::unique_ptr<Device> device = Device::CreateNull(p, quiet);
  const std::string text(kGlow);
  Ptr<Effect> effect =
      Effect::Create(*device, std::vector<uint8_t>(text.begin(), text.end()), "glow.fx", nullptr);
  ASSERT_TRUE(effect);
  auto texture = [&] { return device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed); };
  Ptr<Texture> first = texture(), mask = texture(), before = texture();
  // Mask goes to stage 1, so every frame has to save and put back a real texture there, and an
  // empty stage 0 beside it.
  device->SetTexture(1, before.Get());
  effect->SetTexture("Texture0", first.Get());
  effect->SetTexture("Mask", mask.Get());
  auto frame = [&] {
    effect->Begin(nullptr, 0);
    effect->BeginPass(0);
    effect->EndPass();
    effect->End();
  };
  frame();  // the first frames may size what later frames reuse
  frame();
  // Counted after the warm-up frames. The difference over ten frames must be exactly 0, so a
  // single allocation per frame would show up as 10.
  const long allocations = AllocationCount();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(AllocationCount() - allocations, 0);
  EXPECT_EQ(device->State().textures[0], nullptr) << "each frame puts the stages back";
  EXPECT_EQ(device->State().textures[1], before);
}

TEST_F(EffectNull, TechniqueOfStatesAloneUsesFixedFunction) {
  effect_->SetTechnique("CommonVretexColor");
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  EXPECT_FALSE(S().shader);
  EXPECT_EQ(S().Tss(0, TextureStageState::ColorOp), uint32_t(TextureOp::SelectArg1));
  EXPECT_EQ(S().Tss(0, TextureStageState::ColorArg1), kTaDiffuse);
  effect_->EndPass();
  effect_->End();
  // Modulate and the texture argument are what stage 0 held before Begin; both differ from what
  // the pass sets, so a missing restore cannot go unnoticed.
  EXPECT_EQ(S().Tss(0, TextureStageState::ColorOp), uint32_t(TextureOp::Modulate));
  EXPECT_EQ(S().Tss(0, TextureStageState::ColorArg1), kTaTexture);
}

TEST_F(EffectNull, PassesGetTheirCode) {
  effect_->SetTechnique("DrawGlowNormal");
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  ASSERT_TRUE(S().shader);
  const ShaderSource& a = S().shader->Source();
  EXPECT_TRUE(a.vertex.empty()) << "fixed-function vertex stage";
  EXPECT_THAT(a.fragment, ::testing::HasSubstr("uniform sampler2D Background;"));
  // The pass 0 shader never uses Scale, yet the uniform is declared: the generated text also
  // declares parameters that a shader does not mention, with float4 written as vec4.
  EXPECT_THAT(a.fragment, ::testing::HasSubstr("uniform vec4 Scale;"));
  effect_->EndPass();
  effect_->BeginPass(1);
  EXPECT_THAT(S().shader->Source().vertex, ::testing::HasSubstr("WorldViewProj * gv_Position"));
  effect_->EndPass();
  effect_->End();
}

TEST_F(EffectNull, CallsOutOfOrderAreRefused) {
  EXPECT_EQ(effect_->BeginPass(0), Result::InvalidCall);
  EXPECT_EQ(effect_->End(), Result::InvalidCall);
  effect_->Begin(nullptr, 0);
  EXPECT_EQ(effect_->Begin(nullptr, 0), Result::InvalidCall);
  // BlendNormal has one pass, so index 5 is out of range. The refusal opens no pass, which is why
  // BeginPass(0) succeeds right after it.
  EXPECT_EQ(effect_->BeginPass(5), Result::InvalidCall);
  EXPECT_EQ(effect_->BeginPass(0), Result::Ok);
  EXPECT_EQ(effect_->BeginPass(0), Result::InvalidCall);
  EXPECT_EQ(effect_->EndPass(), Result::Ok);
  EXPECT_EQ(effect_->End(), Result::Ok);
}

TEST_F(EffectNull, HlslAndBrokenEffectsGiveNullAndOneLogLine) {
  // Starts the count from nothing, so that the two lines expected below belong to the two failed
  // Make calls.
  log_.clear();
  std::string error;
  EXPECT_FALSE(Make("float4x4 WorldViewProj;\ntechnique Main { pass P0 { VertexShader = "
                    "compile vs_2_0 VS(); } }",
                    &error));
  EXPECT_THAT(error, ::testing::HasSubstr("HLSL source or a compiled effect cannot run here"));
  EXPECT_FALSE(Make("effect glsl 1;\ntechnique T { pass { Bogus = 1; } }", &error));
  EXPECT_EQ(error, "line 2: unknown state 'Bogus'");
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[1], "effect glow.fx: line 2: unknown state 'Bogus'");
}

TEST_F(EffectNull, LossDropsAnOpenBeginAndKeepsValues) {
  effect_->SetFloat("GlowBrightness", 2);
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  effect_->OnLostDevice();
  EXPECT_EQ(S().Rs(RenderState::AlphaBlendEnable), 0u) << "the open pass was undone";
  device_->SimulateRestore();
  effect_->OnResetDevice();
  // A Begin inside an open one gives InvalidCall, so Ok shows that the loss closed the earlier
  // Begin, although neither EndPass nor End was called.
  EXPECT_EQ(effect_->Begin(nullptr, 0), Result::Ok);
  float v = 0;
  effect_->GetFloatArray("GlowBrightness", &v, 1);
  EXPECT_EQ(v, 2);
  effect_->End();
}

TEST_F(EffectNull, LossReleasesDefaultPoolTexturesAndKeepsManagedOnes) {
  // A render target bound as a value would outlive the loss and the reset would be refused.
  Ptr<Texture> target =
      device_->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default);
  Ptr<Texture> mask = NewTexture();
  effect_->SetTexture("Background", target.Get());
  effect_->SetTexture("Mask", mask.Get());
  effect_->OnLostDevice();
  // The test drops its own reference as well. A reset is refused while a Default pool texture is
  // alive, so Ok below shows that the effect released the one it held for Background.
  target.Reset();
  PresentParams p;
  p.backBufferWidth = 32;
  p.backBufferHeight = 32;
  EXPECT_EQ(device_->Reset(p), Result::Ok);
  effect_->OnResetDevice();
  effect_->Begin(nullptr, 0);
  effect_->BeginPass(0);
  EXPECT_EQ(S().textures[1], mask) << "the managed mask is kept";
  effect_->EndPass();
  effect_->End();
}

}  // namespace
}  // namespace gfx
