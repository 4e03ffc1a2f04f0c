// GLSL for the fixed-function pipeline, generated from a program key (the slice of the state
// that changes the code), and the prelude and epilogue wrapped around shader code from the
// effect layer. Every vertex stage ends in the same epilogue: user clip planes as
// gl_ClipDistance, the y flip of our top-down targets and the depth range z' = 2z - w.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gfx/State.h"

namespace gfx::gl {

struct StageKey {
  uint8_t colorOp = 1, colorArg0 = 1, colorArg1 = 2, colorArg2 = 1;
  uint8_t alphaOp = 1, alphaArg0 = 1, alphaArg1 = 2, alphaArg2 = 1;
  uint8_t resultTemp = 0;
  uint8_t texSet = 0;     // vertex coordinate set
  uint8_t texGen = 0;     // 0 pass-through, 1 camera normal, 2 camera position, 3 reflection
  uint8_t ttfCount = 0;   // texture transform: output components (0: none)
  uint8_t projected = 0;
  uint8_t hasTexture = 0;
};

struct ProgramKey {
  uint64_t shader = 0;        // serial of the effect shader, 0 for fixed function
  uint8_t userVertex = 0, userFragment = 0;
  uint8_t rhw = 0, normal = 0, diffuse = 0, specular = 0, texCount = 0;
  std::array<uint8_t, 8> texSize{};
  uint8_t lighting = 0, specularEnable = 0, localViewer = 0, normalize = 0, colorVertex = 0;
  uint8_t diffuseSrc = 0, ambientSrc = 0, specularSrc = 0, emissiveSrc = 0;
  uint8_t lightCount = 0;
  uint8_t flat = 0;
  uint8_t alphaFunc = 0;      // 0: no alpha test
  uint8_t stageCount = 0;
  std::array<StageKey, kMaxStages> stages{};

  std::string Bytes() const;  // for hashing and comparing
};

ProgramKey MakeProgramKey(const ContextState& s, const FvfLayout& layout);

std::string VertexSource(const ProgramKey& key, const std::string& userCode);
std::string FragmentSource(const ProgramKey& key, const std::string& userCode);

// Attribute locations shared by generated and effect code.
constexpr int kAttrPosition = 0, kAttrNormal = 1, kAttrColor0 = 2, kAttrColor1 = 3,
              kAttrTexCoord0 = 4;  // ..11

}  // namespace gfx::gl
