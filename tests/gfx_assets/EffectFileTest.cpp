// The effect file format: a complete file read back field by field, the check that tells our
// effects from HLSL and compiled effects, state values, and a table of broken files with the
// line and reason each one reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/effect/EffectFile.h"

namespace gfx {
namespace {

constexpr const char* kSample = R"(effect glsl 1;
// A glow effect with two techniques.
float GlowBrightness = 1.5;
float3 GlowColor = {1, 0.5, 0.25};
float4 Scale;                      /* zeros */
float4x4 WorldViewProj = {1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1};
float Weights[3] = {0.25, 0.5};
texture Texture0 { MinFilter = Linear; MagFilter = Point; AddressU = Mirror; AddressV = clamp; };
texture Mask { Absent = {1, 1, 1, 0.5}; }
texture Background;

code = """
vec4 Tint(vec4 c) { return c * vec4(GlowColor, 1.0); }
""";

technique BlendNormal {
  pass P0 {
    AlphaBlendEnable = True;
    SrcBlend = SrcAlpha;
    destblend = invsrcalpha;
    ColorWriteEnable = Red | Green | Blue;
    PixelShader = """
void main() { gv_FragColor = Tint(texture(Texture0, gv_Tex[0].xy)); }
""";
  }
  pass {
    ZEnable = False;
    VertexShader = """void main() { gl_Position = WorldViewProj * gv_Position; }""";
    PixelShader = """void main() { gv_FragColor = vec4(1.0); }""";
  }
}

technique CommonVretexColor {
  pass P0 { ColorOp[0] = SelectArg1; ColorArg1[0] = Diffuse; BumpEnvMat00[1] = 0.25; AlphaRef = 0x80; }
}
)";

TEST(EffectFile, ReadsEveryPart) {
  std::string error;
  std::optional<EffectFile> f = ParseEffectFile(kSample, &error);
  ASSERT_TRUE(f) << error;
  ASSERT_EQ(f->params.size(), 8u);
  const EffectParam* glow = f->FindParam("GlowColor");
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->cols, 3u);
  EXPECT_EQ(glow->values, (std::vector<float>{1, 0.5f, 0.25f}));
  EXPECT_EQ(f->FindParam("Scale")->values, std::vector<float>(4, 0.0f));
  EXPECT_EQ(f->FindParam("WorldViewProj")->Floats(), 16u);
  EXPECT_EQ(f->FindParam("WorldViewProj")->values[15], 1.0f);
  EXPECT_EQ(f->FindParam("Weights")->array, 3u);
  EXPECT_EQ(f->FindParam("Weights")->values, (std::vector<float>{0.25f, 0.5f, 0}));
  const EffectParam* tex = f->FindParam("Texture0");
  ASSERT_EQ(tex->kind, EffectParam::Kind::Texture);
  EXPECT_EQ(tex->sampler_states,
            (std::vector<std::pair<uint32_t, uint32_t>>{{6, 2}, {5, 1}, {1, 2}, {2, 3}}));
  EXPECT_EQ(tex->absent, 0xFF000000u);
  EXPECT_EQ(f->FindParam("Mask")->absent, 0x80FFFFFFu);
  EXPECT_EQ(f->FindParam("glowcolor"), nullptr) << "names are case-sensitive";
  EXPECT_THAT(f->code, ::testing::HasSubstr("vec4 Tint(vec4 c)"));

  ASSERT_EQ(f->techniques.size(), 2u);
  const EffectTechnique& blend = f->techniques[0];
  EXPECT_EQ(blend.name, "BlendNormal");
  ASSERT_EQ(blend.passes.size(), 2u);
  EXPECT_EQ(blend.passes[0].states,
            (std::vector<EffectState>{{EffectState::Kind::Render, 0, 27, 1},
                                      {EffectState::Kind::Render, 0, 19, 5},
                                      {EffectState::Kind::Render, 0, 20, 6},
                                      {EffectState::Kind::Render, 0, 168, 7}}));
  EXPECT_TRUE(blend.passes[0].vertex.empty()) << "fixed-function vertex stage";
  EXPECT_THAT(blend.passes[0].fragment, ::testing::HasSubstr("Tint(texture(Texture0"));
  EXPECT_EQ(blend.passes[1].name, "");
  EXPECT_THAT(blend.passes[1].vertex, ::testing::HasSubstr("WorldViewProj * gv_Position"));
  const EffectTechnique& states = f->techniques[1];
  EXPECT_EQ(states.name, "CommonVretexColor");
  EXPECT_TRUE(states.passes[0].vertex.empty() && states.passes[0].fragment.empty());
  const float quarter = 0.25f;
  uint32_t bits;
  std::memcpy(&bits, &quarter, 4);
  EXPECT_EQ(states.passes[0].states,
            (std::vector<EffectState>{{EffectState::Kind::TextureStage, 0, 1, 2},
                                      {EffectState::Kind::TextureStage, 0, 2, 0},
                                      {EffectState::Kind::TextureStage, 1, 7, bits},
                                      {EffectState::Kind::Render, 0, 24, 0x80}}));
}

TEST(EffectFile, GlslDeclarations) {
  std::optional<EffectFile> f = ParseEffectFile(kSample);
  ASSERT_TRUE(f);
  const struct {
    const char* name;
    const char* glsl;
  } cases[] = {
      {"GlowBrightness", "uniform float GlowBrightness;"},
      {"GlowColor", "uniform vec3 GlowColor;"},
      {"WorldViewProj", "uniform mat4 WorldViewProj;"},
      {"Weights", "uniform float Weights[3];"},
      {"Mask", "uniform sampler2D Mask;"},
  };
  for (const auto& c : cases) EXPECT_EQ(f->FindParam(c.name)->GlslDeclaration(), c.glsl);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(EffectFile, TellsOurEffectsFromOthers) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool ours;
  } cases[] = {
      {"ours", Bytes(kSample), true},
      {"after_comments", Bytes("// glow\n/* v1 */\n  effect glsl 1;\ntechnique T { pass {} }"), true},
      {"hlsl_source",
       Bytes("float4x4 WorldViewProj;\ntexture Texture0;\ntechnique Main { pass P0 {\n"
             "  VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }"),
       false},
      {"compiled_effect", {0x01, 0x09, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x00}, false},
      {"empty", {}, false},
      {"other_word", Bytes("effect hlsl 1;"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGlslEffect(c.bytes), c.ours) << c.name;
}

struct BadCase {
  const char* name;
  const char* text;
  const char* error;
};

class BrokenEffect : public ::testing::TestWithParam<BadCase> {};

TEST_P(BrokenEffect, ReportsLineAndReason) {
  std::string error;
  EXPECT_FALSE(ParseEffectFile(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenEffect,
    ::testing::Values(
        BadCase{"no_header", "float x;", "line 1: expected 'effect', got 'float'"},
        BadCase{"version", "effect glsl 2;", "line 1: unsupported effect format version '2'"},
        BadCase{"no_technique", "effect glsl 1;\nfloat x;\n", "line 3: no technique"},
        BadCase{"unknown_state", "effect glsl 1;\ntechnique T {\n pass { SrcBlnd = One; }\n}",
                "line 3: unknown state 'SrcBlnd'"},
        BadCase{"bad_value", "effect glsl 1;\ntechnique T { pass {\n CullMode = Sideways; } }",
                "line 3: bad value 'Sideways' for CullMode"},
        BadCase{"duplicate_param", "effect glsl 1;\nfloat a;\ntexture a;",
                "line 3: 'a' declared twice"},
        BadCase{"duplicate_technique",
                "effect glsl 1;\ntechnique T { pass {} }\ntechnique T { pass {} }",
                "line 3: technique 'T' declared twice"},
        BadCase{"technique_without_pass", "effect glsl 1;\ntechnique T { }",
                "line 2: technique 'T' has no pass"},
        BadCase{"unterminated_code",
                "effect glsl 1;\ntechnique T { pass {\n PixelShader = \"\"\"void main() {}",
                "line 3: unterminated \"\"\" block"},
        BadCase{"too_many_values", "effect glsl 1;\nfloat2 a = {1, 2, 3};",
                "line 2: more than 2 initial values"},
        BadCase{"array_size", "effect glsl 1;\nfloat a[0];", "line 2: array size must be 1 to 1024"},
        BadCase{"reserved_name", "effect glsl 1;\nfloat gv_World;", "line 2: name 'gv_World' is reserved"},
        BadCase{"unknown_declaration", "effect glsl 1;\nsampler2D s;",
                "line 2: unknown declaration 'sampler2D'"},
        BadCase{"stage_on_render_state", "effect glsl 1;\ntechnique T { pass { ZEnable[1] = False; } }",
                "line 2: ZEnable takes no stage"},
        BadCase{"absent_needs_four", "effect glsl 1;\ntexture m { Absent = {1, 1, 1}; };",
                "line 2: Absent needs four values (red, green, blue, alpha)"},
        BadCase{"unknown_sampler_state", "effect glsl 1;\ntexture m { Filter = Linear; };",
                "line 2: unknown sampler state 'Filter'"},
        BadCase{"shader_needs_code", "effect glsl 1;\ntechnique T { pass { PixelShader = PS; } }",
                "line 2: PixelShader needs a \"\"\" block of GLSL"},
        BadCase{"pass_not_closed", "effect glsl 1;\ntechnique T { pass { ZEnable = True;",
                "line 2: pass is not closed"},
        BadCase{"stray_character", "effect glsl 1;\n@", "line 2: unexpected character '@'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gfx
