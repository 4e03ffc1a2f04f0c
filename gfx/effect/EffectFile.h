// Our text effect format, parsed into plain data (docs/assets.md describes the format). An
// effect file starts with the line "effect glsl 1;" and holds parameters (floats, vectors,
// 4x4 matrices, arrays of them, textures with sampler states), shared GLSL code, and techniques
// made of passes; a pass holds state assignments and GLSL vertex and fragment code, either of
// which may be left out. Names are case-sensitive; state names and their values are not.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

struct EffectParam {
  enum class Kind { Float, Texture };
  std::string name;
  Kind kind = Kind::Float;
  uint32_t rows = 1, cols = 1;  // float: 1x1, float3: 1x3, float4x4: 4x4
  uint32_t array = 0;           // element count of an array, 0 when not an array
  std::vector<float> values;    // initial values, Floats() of them (zeros unless given)
  // Textures: sampler states (state number, value) applied with the texture, and the colour
  // (A8R8G8B8) the sampler reads while the texture is set to null. Black with alpha 1 unless
  // the file says otherwise.
  std::vector<std::pair<uint32_t, uint32_t>> sampler_states;
  uint32_t absent = 0xFF000000;

  uint32_t Floats() const { return rows * cols * (array == 0 ? 1 : array); }
  std::string GlslDeclaration() const;  // "uniform vec4 Color;", "uniform sampler2D Mask;"
};

// One state a pass sets. Render states by their number; texture-stage states with the stage.
struct EffectState {
  enum class Kind { Render, TextureStage, Sampler };
  Kind kind = Kind::Render;
  uint32_t stage = 0;
  uint32_t state = 0;
  uint32_t value = 0;
  bool operator==(const EffectState&) const = default;
};

struct EffectPass {
  std::string name;
  std::string vertex;    // GLSL with its own main(); empty: the fixed-function vertex stage
  std::string fragment;  // GLSL with its own main(); empty: the fixed-function stages
  std::vector<EffectState> states;
  uint32_t line = 0;     // where the pass starts, for logs
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
};

struct EffectFile {
  std::vector<EffectParam> params;
  std::string code;  // GLSL shared by every shader of the file
  std::vector<EffectTechnique> techniques;

  const EffectParam* FindParam(std::string_view name) const;
};

// Whether the bytes are one of our effect files (false for HLSL source, compiled effects and
// anything else): the first statement, after blank lines and comments, is "effect glsl 1;".
bool IsGlslEffect(std::span<const uint8_t> bytes);

// Parses an effect file. On failure returns nothing and says where and why in *error
// ("line 12: unknown render state 'SrcBlnd'").
std::optional<EffectFile> ParseEffectFile(std::string_view text, std::string* error = nullptr);

}  // namespace gfx
