// Defaults, names and vertex-format decoding of the device state (see State.h).
#include "gfx/State.h"

namespace gfx {
namespace {

// Supplies the initial values and printable names of the device state, and decodes vertex-format
// words into byte offsets. One table of render states feeds a lookup structure built on first use,
// and the name, default and validity queries for render states all read that structure.
// SetDefaults fills a whole context by asking the per-kind default functions for every index, gaps
// in the numbering included, so those functions must accept numbers that name no state. The
// remaining functions are pure switches or small computations that share no mutable data.
constexpr uint32_t kTrue = 1, kFalse = 0;

// One row of the table below. The value is the raw 32-bit word stored in the context, so a float
// default is written as its bit pattern and an enum default as its number.
struct RsInfo {
  RenderState state;
  const char* name;
  uint32_t value;
};

// Every render state with its classic default. ZEnable depends on the device (see below).
const RsInfo kRenderStates[] = {
    {RenderState::ZEnable, "ZEnable", kTrue},
    {RenderState::FillMode, "FillMode", static_cast<uint32_t>(FillMode::Solid)},
    {RenderState::ShadeMode, "ShadeMode", static_cast<uint32_t>(ShadeMode::Gouraud)},
    {RenderState::ZWriteEnable, "ZWriteEnable", kTrue},
    {RenderState::AlphaTestEnable, "AlphaTestEnable", kFalse},
    {RenderState::LastPixel, "LastPixel", kTrue},
    {RenderState::SrcBlend, "SrcBlend", static_cast<uint32_t>(Blend::One)},
    {RenderState::DestBlend, "DestBlend", static_cast<uint32_t>(Blend::Zero)},
    {RenderState::CullMode, "CullMode", static_cast<uint32_t>(Cull::CCW)},
    {RenderState::ZFunc, "ZFunc", static_cast<uint32_t>(Cmp::LessEqual)},
    {RenderState::AlphaRef, "AlphaRef", 0},
    {RenderState::AlphaFunc, "AlphaFunc", static_cast<uint32_t>(Cmp::Always)},
    {RenderState::DitherEnable, "DitherEnable", kFalse},
    {RenderState::AlphaBlendEnable, "AlphaBlendEnable", kFalse},
    {RenderState::FogEnable, "FogEnable", kFalse},
    {RenderState::SpecularEnable, "SpecularEnable", kFalse},
    {RenderState::FogColor, "FogColor", 0},
    {RenderState::FogTableMode, "FogTableMode", 0},
    {RenderState::FogStart, "FogStart", 0x00000000},  // 0.0f
    {RenderState::FogEnd, "FogEnd", 0x3F800000},      // 1.0f
    {RenderState::FogDensity, "FogDensity", 0x3F800000},
    {RenderState::RangeFogEnable, "RangeFogEnable", kFalse},
    {RenderState::StencilEnable, "StencilEnable", kFalse},
    {RenderState::StencilFail, "StencilFail", static_cast<uint32_t>(StencilOp::Keep)},
    {RenderState::StencilZFail, "StencilZFail", static_cast<uint32_t>(StencilOp::Keep)},
    {RenderState::StencilPass, "StencilPass", static_cast<uint32_t>(StencilOp::Keep)},
    {RenderState::StencilFunc, "StencilFunc", static_cast<uint32_t>(Cmp::Always)},
    {RenderState::StencilRef, "StencilRef", 0},
    {RenderState::StencilMask, "StencilMask", 0xFFFFFFFF},
    {RenderState::StencilWriteMask, "StencilWriteMask", 0xFFFFFFFF},
    {RenderState::TextureFactor, "TextureFactor", 0xFFFFFFFF},
    {RenderState::Clipping, "Clipping", kTrue},
    {RenderState::Lighting, "Lighting", kTrue},
    {RenderState::Ambient, "Ambient", 0},
    {RenderState::FogVertexMode, "FogVertexMode", 0},
    {RenderState::ColorVertex, "ColorVertex", kTrue},
    {RenderState::LocalViewer, "LocalViewer", kTrue},
    {RenderState::NormalizeNormals, "NormalizeNormals", kFalse},
    {RenderState::DiffuseMaterialSource, "DiffuseMaterialSource",
     static_cast<uint32_t>(MaterialSource::Color1)},
    {RenderState::SpecularMaterialSource, "SpecularMaterialSource",
     static_cast<uint32_t>(MaterialSource::Color2)},
    {RenderState::AmbientMaterialSource, "AmbientMaterialSource",
     static_cast<uint32_t>(MaterialSource::Material)},
    {RenderState::EmissiveMaterialSource, "EmissiveMaterialSource",
     static_cast<uint32_t>(MaterialSource::Material)},
    {RenderState::VertexBlend, "VertexBlend", 0},
    {RenderState::ClipPlaneEnable, "ClipPlaneEnable", 0},
    {RenderState::PointSize, "PointSize", 0x3F800000},
    {RenderState::PointSizeMin, "PointSizeMin", 0x3F800000},
    {RenderState::PointSpriteEnable, "PointSpriteEnable", kFalse},
    {RenderState::PointScaleEnable, "PointScaleEnable", kFalse},
    {RenderState::PointScaleA, "PointScaleA", 0x3F800000},
    {RenderState::PointScaleB, "PointScaleB", 0},
    {RenderState::PointScaleC, "PointScaleC", 0},
    {RenderState::MultisampleAntialias, "MultisampleAntialias", kTrue},
    {RenderState::MultisampleMask, "MultisampleMask", 0xFFFFFFFF},
    {RenderState::PatchEdgeStyle, "PatchEdgeStyle", 0},
    {RenderState::DebugMonitorToken, "DebugMonitorToken", 0},
    {RenderState::PointSizeMax, "PointSizeMax", 0x42800000},  // 64.0f
    {RenderState::IndexedVertexBlendEnable, "IndexedVertexBlendEnable", kFalse},
    {RenderState::ColorWriteEnable, "ColorWriteEnable", 0xF},
    {RenderState::TweenFactor, "TweenFactor", 0},
    {RenderState::BlendOp, "BlendOp", static_cast<uint32_t>(BlendOp::Add)},
    {RenderState::PositionDegree, "PositionDegree", 3},
    {RenderState::NormalDegree, "NormalDegree", 1},
    {RenderState::ScissorTestEnable, "ScissorTestEnable", kFalse},
    {RenderState::SlopeScaleDepthBias, "SlopeScaleDepthBias", 0},
    {RenderState::AntialiasedLineEnable, "AntialiasedLineEnable", kFalse},
    {RenderState::MinTessellationLevel, "MinTessellationLevel", 0x3F800000},
    {RenderState::MaxTessellationLevel, "MaxTessellationLevel", 0x3F800000},
    {RenderState::AdaptiveTessX, "AdaptiveTessX", 0},
    {RenderState::AdaptiveTessY, "AdaptiveTessY", 0},
    {RenderState::AdaptiveTessZ, "AdaptiveTessZ", 0x3F800000},
    {RenderState::AdaptiveTessW, "AdaptiveTessW", 0},
    {RenderState::EnableAdaptiveTessellation, "EnableAdaptiveTessellation", kFalse},
    {RenderState::TwoSidedStencilMode, "TwoSidedStencilMode", kFalse},
    {RenderState::CcwStencilFail, "CcwStencilFail", static_cast<uint32_t>(StencilOp::Keep)},
    {RenderState::CcwStencilZFail, "CcwStencilZFail", static_cast<uint32_t>(StencilOp::Keep)},
    {RenderState::CcwStencilPass, "CcwStencilPass", static_cast<uint32_t>(StencilOp::Keep)},
    {RenderState::CcwStencilFunc, "CcwStencilFunc", static_cast<uint32_t>(Cmp::Always)},
    {RenderState::ColorWriteEnable1, "ColorWriteEnable1", 0xF},
    {RenderState::ColorWriteEnable2, "ColorWriteEnable2", 0xF},
    {RenderState::ColorWriteEnable3, "ColorWriteEnable3", 0xF},
    {RenderState::BlendFactor, "BlendFactor", 0xFFFFFFFF},
    {RenderState::SrgbWriteEnable, "SrgbWriteEnable", 0},
    {RenderState::DepthBias, "DepthBias", 0},
    {RenderState::SeparateAlphaBlendEnable, "SeparateAlphaBlendEnable", kFalse},
    {RenderState::SrcBlendAlpha, "SrcBlendAlpha", static_cast<uint32_t>(Blend::One)},
    {RenderState::DestBlendAlpha, "DestBlendAlpha", static_cast<uint32_t>(Blend::Zero)},
    {RenderState::BlendOpAlpha, "BlendOpAlpha", static_cast<uint32_t>(BlendOp::Add)},
};

// Re-indexes the rows by state number, so lookups are direct instead of searches. Both arrays
// start zeroed, which gives numbers without a row a null name and a default of 0. Every state
// number must stay below kRenderStateCount, since the constructor does not check the index; the
// highest one now is BlendOpAlpha, 209, with a count of 210.
struct NameTable {
  std::array<const char*, kRenderStateCount> rs{};
  std::array<uint32_t, kRenderStateCount> rsDefault{};
  NameTable() {
    for (const RsInfo& i : kRenderStates) {
      // Row order does not matter because the state number picks the slot. If two rows named the
      // same state, the later one would win.
      rs[static_cast<uint32_t>(i.state)] = i.name;
      rsDefault[static_cast<uint32_t>(i.state)] = i.value;
    }
    // Only Wrap0 and Wrap8 have enumerators, so the sixteen wrap states are named here rather than
    // in the table. They get no default entry and keep the zero from the initializer.
    static const char* kWrapNames[16] = {"Wrap0", "Wrap1", "Wrap2",  "Wrap3",  "Wrap4",  "Wrap5",
                                         "Wrap6", "Wrap7", "Wrap8",  "Wrap9",  "Wrap10", "Wrap11",
                                         "Wrap12", "Wrap13", "Wrap14", "Wrap15"};
    // The wrap states lie in two separate runs: 128 to 135 for Wrap0 to Wrap7, then 198 to 205 for
    // Wrap8 to Wrap15. Wrap10, for instance, is i = 2 in the second loop and lands at 200. The
    // runs end just before Clipping (136) and SeparateAlphaBlendEnable (206), so no table name is
    // overwritten.
    for (uint32_t i = 0; i < 8; ++i) rs[128 + i] = kWrapNames[i];
    for (uint32_t i = 0; i < 8; ++i) rs[198 + i] = kWrapNames[8 + i];
  }
};

// The function-local static is built on the first call, and C++ guarantees that happens once even
// when several threads call together. After that the table is const, so reads need no lock.
const NameTable& Names() {
  static const NameTable table;
  return table;
}

}  // namespace

// A null name marks a gap in the numbering: 7 (ZEnable) passes, 10 has no row and fails. The range
// test must come first because it guards the array index. A state added to the enum but not to the
// table would be rejected here.
bool IsRenderState(uint32_t value) {
  return value < kRenderStateCount && Names().rs[value] != nullptr;
}

uint32_t DefaultRenderState(RenderState s, bool autoDepth) {
  // Answered before the table is consulted, so the kTrue in the ZEnable row never reaches a caller
  // of this function.
  if (s == RenderState::ZEnable) return autoDepth ? kTrue : kFalse;
  const auto i = static_cast<uint32_t>(s);
  // Gaps inside the range yield 0 from the zeroed array, and numbers beyond it yield 0 here, so
  // any value may be passed.
  return i < kRenderStateCount ? Names().rsDefault[i] : 0;
}

// Only the two operations and the coordinate index depend on the stage. Stage 0 modulates texture
// with current colour and takes its alpha from the texture, while later stages start disabled.
uint32_t DefaultStageState(uint32_t stage, TextureStageState s) {
  switch (s) {
    case TextureStageState::ColorOp:
      return static_cast<uint32_t>(stage == 0 ? TextureOp::Modulate : TextureOp::Disable);
    case TextureStageState::AlphaOp:
      return static_cast<uint32_t>(stage == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
    case TextureStageState::ColorArg1:
    case TextureStageState::AlphaArg1:
      return kTaTexture;
    case TextureStageState::ColorArg2:
    case TextureStageState::AlphaArg2:
    case TextureStageState::ColorArg0:
    case TextureStageState::AlphaArg0:
    case TextureStageState::ResultArg:
      return kTaCurrent;
    case TextureStageState::TexCoordIndex:
      // Each stage reads the coordinate set of its own number: stage 3 gets 3. The high bits stay
      // zero, which is kTciPassThru, so no coordinates are generated.
      return stage;
    default:
      return 0;  // bump matrix, luminance scale and offset, transform flags, constant
  }
}

// The defaults do not depend on the sampler index. Index 0, which names no sampler state, takes
// the default branch like the states not listed.
uint32_t DefaultSamplerState(SamplerState s) {
  switch (s) {
    case SamplerState::AddressU:
    case SamplerState::AddressV:
    case SamplerState::AddressW:
      return static_cast<uint32_t>(TextureAddress::Wrap);
    case SamplerState::MagFilter:
    case SamplerState::MinFilter:
      return static_cast<uint32_t>(TextureFilter::Point);
    case SamplerState::MipFilter:
      return static_cast<uint32_t>(TextureFilter::None);
    case SamplerState::MaxAnisotropy:
      return 1;
    default:
      return 0;
  }
}

// Overwrites values in place and leaves renderTargets, depthStencil, viewport and scissor as they
// were. A field added to ContextState must be reset here too, or it will survive a device reset.
void ContextState::SetDefaults(bool autoDepth) {
  // Walks every number, not just the named states, so the gaps are rewritten to 0 as well and
  // nothing stale remains in the array.
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    renderStates[i] = DefaultRenderState(static_cast<RenderState>(i), autoDepth);
  // The stage number is passed along because the defaults differ between stage 0 and the others.
  for (uint32_t st = 0; st < kMaxStages; ++st)
    for (uint32_t i = 0; i < kStageStateCount; ++i)
      stageStates[st][i] = DefaultStageState(st, static_cast<TextureStageState>(i));
  for (auto& sampler : samplerStates)
    for (uint32_t i = 0; i < kSamplerStateCount; ++i)
      sampler[i] = DefaultSamplerState(static_cast<SamplerState>(i));
  world = world1 = world2 = world3 = view = projection = base::Matrix::Identity();
  for (auto& m : textureTransforms) m = base::Matrix::Identity();
  for (auto& p : clipPlanes) p = {0, 0, 0, 0};
  material = Material{};
  // Removes the slots altogether instead of disabling them, so afterwards no light index has an
  // entry.
  lights.clear();
  for (auto& t : textures) t.Reset();
  fvf = 0;
  stream = StreamSource{};
  indices.Reset();
  shader.Reset();
  shaderConstants.clear();
  shaderSamplers.clear();
  inScene = false;
}

// Shares the lookup with the overload below. Casting away const is harmless here because that
// overload only takes addresses, and the result is const again on return.
const base::Matrix* ContextState::Transform(TransformState t) const {
  return const_cast<ContextState*>(this)->Transform(t);
}

// Returns a pointer into this context, so it stays valid only as long as the context does, and
// writing through it changes the state directly. A number that names no stored matrix gives null,
// which callers must handle.
base::Matrix* ContextState::Transform(TransformState t) {
  const auto v = static_cast<uint32_t>(t);
  switch (t) {
    case TransformState::View: return &view;
    case TransformState::Projection: return &projection;
    case TransformState::World: return &world;
    case TransformState::World1: return &world1;
    case TransformState::World2: return &world2;
    case TransformState::World3: return &world3;
    default:
      // Texture transforms are numbered from 16, so Texture3 (19) selects element 3. The upper
      // bound follows kMaxStages and keeps the index inside the array.
      if (v >= 16 && v < 16 + kMaxStages) return &textureTransforms[v - 16];
      return nullptr;
  }
}

const char* RenderStateName(RenderState s) {
  const auto i = static_cast<uint32_t>(s);
  // Out-of-range numbers and gaps both become null here and then "?", so the result can always be
  // printed.
  const char* n = i < kRenderStateCount ? Names().rs[i] : nullptr;
  return n ? n : "?";
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// out a missing name. Numbers in the gaps, such as 12, fall through to the final return.
const char* StageStateName(TextureStageState s) {
  switch (s) {
    case TextureStageState::ColorOp: return "ColorOp";
    case TextureStageState::ColorArg1: return "ColorArg1";
    case TextureStageState::ColorArg2: return "ColorArg2";
    case TextureStageState::AlphaOp: return "AlphaOp";
    case TextureStageState::AlphaArg1: return "AlphaArg1";
    case TextureStageState::AlphaArg2: return "AlphaArg2";
    case TextureStageState::BumpEnvMat00: return "BumpEnvMat00";
    case TextureStageState::BumpEnvMat01: return "BumpEnvMat01";
    case TextureStageState::BumpEnvMat10: return "BumpEnvMat10";
    case TextureStageState::BumpEnvMat11: return "BumpEnvMat11";
    case TextureStageState::TexCoordIndex: return "TexCoordIndex";
    case TextureStageState::BumpEnvLScale: return "BumpEnvLScale";
    case TextureStageState::BumpEnvLOffset: return "BumpEnvLOffset";
    case TextureStageState::TextureTransformFlags: return "TextureTransformFlags";
    case TextureStageState::ColorArg0: return "ColorArg0";
    case TextureStageState::AlphaArg0: return "AlphaArg0";
    case TextureStageState::ResultArg: return "ResultArg";
    case TextureStageState::Constant: return "Constant";
  }
  return "?";
}

const char* SamplerStateName(SamplerState s) {
  // Indexed directly by state number. Numbering starts at 1, so slot 0 holds a placeholder, and
  // the list must keep exactly kSamplerStateCount entries in enum order for the bounds check below
  // to be right.
  static const char* kNames[] = {"?",           "AddressU",      "AddressV",     "AddressW",
                                 "BorderColor", "MagFilter",     "MinFilter",    "MipFilter",
                                 "MipMapLodBias", "MaxMipLevel", "MaxAnisotropy", "SrgbTexture",
                                 "ElementIndex", "DmapOffset"};
  const auto i = static_cast<uint32_t>(s);
  return i < kSamplerStateCount ? kNames[i] : "?";
}

const char* TransformName(TransformState t) {
  static const char* kTex[] = {"Texture0", "Texture1", "Texture2", "Texture3",
                               "Texture4", "Texture5", "Texture6", "Texture7"};
  const auto v = static_cast<uint32_t>(t);
  switch (t) {
    case TransformState::View: return "View";
    case TransformState::Projection: return "Projection";
    case TransformState::World: return "World";
    case TransformState::World1: return "World1";
    case TransformState::World2: return "World2";
    case TransformState::World3: return "World3";
    // The literal 24 is 16 plus the eight names in kTex. If kMaxStages grows, this bound and the
    // list must grow with it.
    default: return v >= 16 && v < 24 ? kTex[v - 16] : "?";
  }
}

const char* PrimitiveName(PrimitiveType t) {
  switch (t) {
    case PrimitiveType::PointList: return "PointList";
    case PrimitiveType::LineList: return "LineList";
    case PrimitiveType::LineStrip: return "LineStrip";
    case PrimitiveType::TriangleList: return "TriangleList";
    case PrimitiveType::TriangleStrip: return "TriangleStrip";
    case PrimitiveType::TriangleFan: return "TriangleFan";
  }
  return "?";
}

// Walks the components in their fixed memory order, with off as the running byte offset. For
// 0x142: position takes bytes 0 to 11, diffuse sits at 12, and one set of two floats starts at 16,
// giving a stride of 24. An early return leaves valid false and stride 0 but may already have
// filled other fields, so callers must test valid first.
FvfLayout DecodeFvf(uint32_t fvf) {
  FvfLayout l;
  // The mask also covers the blend-weight bits, so the comparisons below match only a plain
  // position; any weight bit sends the format to the rejecting branch.
  const uint32_t pos = fvf & kFvfPositionMask;
  uint32_t off = 0;
  if (pos == kFvfXyz) {
    l.position = 0;
    off = 12;
  } else if (pos == kFvfXyzRhw) {
    l.position = 0;
    l.rhw = true;
    off = 16;
  } else {
    return l;  // no position (or blend weights): not drawable by this layer
  }
  if (fvf & kFvfNormal) {
    if (l.rhw) return l;  // transformed vertices carry no normal
    l.normal = static_cast<int>(off);
    off += 12;
  }
  // Each of these three components takes four bytes: a float point size, then two packed colours.
  // Their order fixes the offsets and must not change.
  if (fvf & kFvfPSize) { l.psize = static_cast<int>(off); off += 4; }
  if (fvf & kFvfDiffuse) { l.diffuse = static_cast<int>(off); off += 4; }
  if (fvf & kFvfSpecular) { l.specular = static_cast<int>(off); off += 4; }
  l.texCount = static_cast<int>((fvf & kFvfTexCountMask) >> kFvfTexCountShift);
  // The count field is four bits wide and can hold up to 15, while tex and texSize have eight
  // elements. This check keeps the loop inside them.
  if (l.texCount > 8) return l;
  for (int i = 0; i < l.texCount; ++i) {
    // The two-bit size code is not in numeric order: 0 means two floats, so formats that set no
    // size bits get ordinary 2D coordinates. Set 1 with code 1 reads bits 18 and 19 and gets three
    // floats, 12 bytes.
    static const int kSizes[4] = {2, 3, 4, 1};
    l.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
    l.tex[i] = static_cast<int>(off);
    off += 4 * static_cast<uint32_t>(l.texSize[i]);
  }
  l.stride = off;
  l.valid = true;
  return l;
}

uint32_t VertexCountFor(PrimitiveType type, uint32_t n) {
  // Without this test the strips and the fan would report one or two vertices for a draw of
  // nothing.
  if (n == 0) return 0;
  switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return n * 2;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return n * 3;
    // The first triangle needs three vertices and each further one adds a single vertex, so 4
    // triangles take 6, against 12 in a list.
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return n + 2;
  }
  return 0;
}

}  // namespace gfx
