// The device's state machine: everything a draw depends on. Each context (the UI thread's,
// each loader thread's) has its own copy, starting from the classic defaults; a reset returns
// it to them. Backends read it at every draw; tests read it from the null backend's trace.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Math.h"
#include "gfx/Resource.h"
#include "gfx/Types.h"

namespace gfx {

struct StreamSource {
  Ptr<VertexBuffer> buffer;
  uint32_t offset = 0, stride = 0;
  bool operator==(const StreamSource&) const = default;
};

struct LightSlot {
  Light light;
  bool enabled = false;
};

struct ContextState {
  std::array<uint32_t, kRenderStateCount> renderStates{};
  std::array<std::array<uint32_t, kStageStateCount>, kMaxStages> stageStates{};
  std::array<std::array<uint32_t, kSamplerStateCount>, kMaxSamplers> samplerStates{};
  base::Matrix world, world1, world2, world3, view, projection;
  std::array<base::Matrix, kMaxStages> textureTransforms;
  std::array<std::array<float, 4>, kMaxClipPlanes> clipPlanes{};
  Material material;
  std::map<uint32_t, LightSlot> lights;
  Viewport viewport;
  std::array<Ptr<Texture>, kMaxSamplers> textures;
  std::array<Ptr<Surface>, kMaxRenderTargets> renderTargets;
  Ptr<Surface> depthStencil;
  uint32_t fvf = 0;
  StreamSource stream;
  Ptr<IndexBuffer> indices;
  Ptr<Shader> shader;
  std::map<std::string, std::vector<float>> shaderConstants;
  std::map<std::string, uint32_t> shaderSamplers;  // sampler uniform name -> stage
  Rect scissor;
  bool inScene = false;

  uint32_t Rs(RenderState s) const { return renderStates[static_cast<uint32_t>(s)]; }
  uint32_t Tss(uint32_t stage, TextureStageState s) const {
    return stageStates[stage][static_cast<uint32_t>(s)];
  }
  uint32_t Ss(uint32_t sampler, SamplerState s) const {
    return samplerStates[sampler][static_cast<uint32_t>(s)];
  }
  const base::Matrix* Transform(TransformState t) const;
  base::Matrix* Transform(TransformState t);

  // Every value back to its default. autoDepth: whether the device has a depth surface (the
  // z test then starts enabled). The targets and the viewport are set by the device.
  void SetDefaults(bool autoDepth);
};

// The default value of a render state, stage state or sampler state.
uint32_t DefaultRenderState(RenderState s, bool autoDepth);
uint32_t DefaultStageState(uint32_t stage, TextureStageState s);
uint32_t DefaultSamplerState(SamplerState s);
// Whether a number names a render state (for validating values from files and tests).
bool IsRenderState(uint32_t value);

const char* RenderStateName(RenderState s);
const char* StageStateName(TextureStageState s);
const char* SamplerStateName(SamplerState s);
const char* TransformName(TransformState t);
const char* PrimitiveName(PrimitiveType t);

// Vertex layout of a flexible vertex format: byte offsets, -1 when absent.
struct FvfLayout {
  bool valid = false;
  bool rhw = false;
  int position = -1, normal = -1, psize = -1, diffuse = -1, specular = -1;
  int texCount = 0;
  std::array<int, 8> tex{};       // offsets
  std::array<int, 8> texSize{};   // floats per set
  uint32_t stride = 0;
};
FvfLayout DecodeFvf(uint32_t fvf);

// Vertices a primitive count needs, for each primitive type.
uint32_t VertexCountFor(PrimitiveType type, uint32_t primitiveCount);

}  // namespace gfx
