// State and value name tables of the effect format. The numbers are the device's own (they
// match the classic Direct3D 9 values the engine compares with).
#include "gfx/effect/EffectStates.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gfx {
namespace {

enum class Values { Number, Bool, Blend, BlendOp, Cmp, Cull, Shade, Fill, ZBuffer, TextureOp,
                    TextureArg, Address, Filter, ColorMask, TexCoordIndex, TransformFlags,
                    MaterialSource, StencilOp, Float };

struct StateEntry {
  const char* name;
  EffectState::Kind kind;
  uint32_t state;
  Values values;
};

using K = EffectState::Kind;

constexpr StateEntry kStates[] = {
    {"ZEnable", K::Render, 7, Values::ZBuffer},
    {"FillMode", K::Render, 8, Values::Fill},
    {"ShadeMode", K::Render, 9, Values::Shade},
    {"ZWriteEnable", K::Render, 14, Values::Bool},
    {"AlphaTestEnable", K::Render, 15, Values::Bool},
    {"SrcBlend", K::Render, 19, Values::Blend},
    {"DestBlend", K::Render, 20, Values::Blend},
    {"CullMode", K::Render, 22, Values::Cull},
    {"ZFunc", K::Render, 23, Values::Cmp},
    {"AlphaRef", K::Render, 24, Values::Number},
    {"AlphaFunc", K::Render, 25, Values::Cmp},
    {"DitherEnable", K::Render, 26, Values::Bool},
    {"AlphaBlendEnable", K::Render, 27, Values::Bool},
    {"FogEnable", K::Render, 28, Values::Bool},
    {"SpecularEnable", K::Render, 29, Values::Bool},
    {"StencilEnable", K::Render, 52, Values::Bool},
    {"StencilFail", K::Render, 53, Values::StencilOp},
    {"StencilZFail", K::Render, 54, Values::StencilOp},
    {"StencilPass", K::Render, 55, Values::StencilOp},
    {"StencilFunc", K::Render, 56, Values::Cmp},
    {"StencilRef", K::Render, 57, Values::Number},
    {"StencilMask", K::Render, 58, Values::Number},
    {"StencilWriteMask", K::Render, 59, Values::Number},
    {"TextureFactor", K::Render, 60, Values::Number},
    {"Lighting", K::Render, 137, Values::Bool},
    {"Ambient", K::Render, 139, Values::Number},
    {"ColorVertex", K::Render, 141, Values::Bool},
    {"LocalViewer", K::Render, 142, Values::Bool},
    {"NormalizeNormals", K::Render, 143, Values::Bool},
    {"DiffuseMaterialSource", K::Render, 145, Values::MaterialSource},
    {"SpecularMaterialSource", K::Render, 146, Values::MaterialSource},
    {"AmbientMaterialSource", K::Render, 147, Values::MaterialSource},
    {"EmissiveMaterialSource", K::Render, 148, Values::MaterialSource},
    {"ClipPlaneEnable", K::Render, 152, Values::Number},
    {"ColorWriteEnable", K::Render, 168, Values::ColorMask},
    {"BlendOp", K::Render, 171, Values::BlendOp},
    {"ScissorTestEnable", K::Render, 174, Values::Bool},
    {"SeparateAlphaBlendEnable", K::Render, 206, Values::Bool},
    {"SrcBlendAlpha", K::Render, 207, Values::Blend},
    {"DestBlendAlpha", K::Render, 208, Values::Blend},
    {"BlendOpAlpha", K::Render, 209, Values::BlendOp},
    {"ColorOp", K::TextureStage, 1, Values::TextureOp},
    {"ColorArg1", K::TextureStage, 2, Values::TextureArg},
    {"ColorArg2", K::TextureStage, 3, Values::TextureArg},
    {"AlphaOp", K::TextureStage, 4, Values::TextureOp},
    {"AlphaArg1", K::TextureStage, 5, Values::TextureArg},
    {"AlphaArg2", K::TextureStage, 6, Values::TextureArg},
    {"BumpEnvMat00", K::TextureStage, 7, Values::Float},
    {"BumpEnvMat01", K::TextureStage, 8, Values::Float},
    {"BumpEnvMat10", K::TextureStage, 9, Values::Float},
    {"BumpEnvMat11", K::TextureStage, 10, Values::Float},
    {"TexCoordIndex", K::TextureStage, 11, Values::TexCoordIndex},
    {"BumpEnvLScale", K::TextureStage, 22, Values::Float},
    {"BumpEnvLOffset", K::TextureStage, 23, Values::Float},
    {"TextureTransformFlags", K::TextureStage, 24, Values::TransformFlags},
    {"ColorArg0", K::TextureStage, 26, Values::TextureArg},
    {"AlphaArg0", K::TextureStage, 27, Values::TextureArg},
    {"ResultArg", K::TextureStage, 28, Values::TextureArg},
};

constexpr StateEntry kSamplerStates[] = {
    {"AddressU", K::Sampler, 1, Values::Address},
    {"AddressV", K::Sampler, 2, Values::Address},
    {"AddressW", K::Sampler, 3, Values::Address},
    {"BorderColor", K::Sampler, 4, Values::Number},
    {"MagFilter", K::Sampler, 5, Values::Filter},
    {"MinFilter", K::Sampler, 6, Values::Filter},
    {"MipFilter", K::Sampler, 7, Values::Filter},
    {"MaxMipLevel", K::Sampler, 9, Values::Number},
    {"MaxAnisotropy", K::Sampler, 10, Values::Number},
};

struct ValueName {
  const char* name;
  uint32_t value;
};

constexpr ValueName kBool[] = {{"True", 1}, {"False", 0}};
constexpr ValueName kBlend[] = {
    {"Zero", 1}, {"One", 2}, {"SrcColor", 3}, {"InvSrcColor", 4}, {"SrcAlpha", 5},
    {"InvSrcAlpha", 6}, {"DestAlpha", 7}, {"InvDestAlpha", 8}, {"DestColor", 9},
    {"InvDestColor", 10}, {"SrcAlphaSat", 11}, {"BothSrcAlpha", 12}, {"BothInvSrcAlpha", 13},
    {"BlendFactor", 14}, {"InvBlendFactor", 15}};
constexpr ValueName kBlendOp[] = {
    {"Add", 1}, {"Subtract", 2}, {"RevSubtract", 3}, {"Min", 4}, {"Max", 5}};
constexpr ValueName kCmp[] = {
    {"Never", 1}, {"Less", 2}, {"Equal", 3}, {"LessEqual", 4}, {"Greater", 5},
    {"NotEqual", 6}, {"GreaterEqual", 7}, {"Always", 8}};
constexpr ValueName kCull[] = {{"None", 1}, {"CW", 2}, {"CCW", 3}};
constexpr ValueName kShade[] = {{"Flat", 1}, {"Gouraud", 2}, {"Phong", 3}};
constexpr ValueName kFill[] = {{"Point", 1}, {"Wireframe", 2}, {"Solid", 3}};
constexpr ValueName kZBuffer[] = {{"True", 1}, {"False", 0}, {"UseW", 2}};
constexpr ValueName kTextureOp[] = {
    {"Disable", 1}, {"SelectArg1", 2}, {"SelectArg2", 3}, {"Modulate", 4}, {"Modulate2x", 5},
    {"Modulate4x", 6}, {"Add", 7}, {"AddSigned", 8}, {"AddSigned2x", 9}, {"Subtract", 10},
    {"AddSmooth", 11}, {"BlendDiffuseAlpha", 12}, {"BlendTextureAlpha", 13},
    {"BlendFactorAlpha", 14}, {"BlendTextureAlphaPm", 15}, {"BlendCurrentAlpha", 16},
    {"PreModulate", 17}, {"ModulateAlpha_AddColor", 18}, {"ModulateColor_AddAlpha", 19},
    {"ModulateInvAlpha_AddColor", 20}, {"ModulateInvColor_AddAlpha", 21}, {"BumpEnvMap", 22},
    {"BumpEnvMapLuminance", 23}, {"DotProduct3", 24}, {"MultiplyAdd", 25}, {"Lerp", 26}};
constexpr ValueName kTextureArg[] = {
    {"Diffuse", 0}, {"Current", 1}, {"Texture", 2}, {"TFactor", 3}, {"Specular", 4},
    {"Temp", 5}, {"Constant", 6}, {"Complement", 0x10}, {"AlphaReplicate", 0x20}};
constexpr ValueName kAddress[] = {
    {"Wrap", 1}, {"Mirror", 2}, {"Clamp", 3}, {"Border", 4}, {"MirrorOnce", 5}};
constexpr ValueName kFilter[] = {{"None", 0}, {"Point", 1}, {"Linear", 2}, {"Anisotropic", 3}};
constexpr ValueName kColorMask[] = {{"Red", 1}, {"Green", 2}, {"Blue", 4}, {"Alpha", 8}};
constexpr ValueName kTexCoordIndex[] = {
    {"PassThru", 0}, {"CameraSpaceNormal", 0x10000}, {"CameraSpacePosition", 0x20000},
    {"CameraSpaceReflectionVector", 0x30000}};
constexpr ValueName kTransformFlags[] = {
    {"Disable", 0}, {"Count1", 1}, {"Count2", 2}, {"Count3", 3}, {"Count4", 4},
    {"Projected", 256}};
constexpr ValueName kMaterialSource[] = {{"Material", 0}, {"Color1", 1}, {"Color2", 2}};
constexpr ValueName kStencilOp[] = {
    {"Keep", 1}, {"Zero", 2}, {"Replace", 3}, {"IncrSat", 4}, {"DecrSat", 5}, {"Invert", 6},
    {"Incr", 7}, {"Decr", 8}};

bool SameName(std::string_view a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

template <size_t N>
std::optional<uint32_t> Lookup(const ValueName (&table)[N], std::string_view name) {
  for (const ValueName& v : table)
    if (SameName(name, v.name)) return v.value;
  return std::nullopt;
}

std::optional<uint32_t> Number(std::string_view text) {
  const std::string s(text);
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (end != s.c_str() + s.size() || s[0] == '-' || v > 0xFFFFFFFFull) return std::nullopt;
  return uint32_t(v);
}

std::optional<uint32_t> OneValue(Values set, std::string_view t) {
  if (auto n = Number(t)) return n;
  switch (set) {
    case Values::Number: return std::nullopt;
    case Values::Float: {
      const std::string s(t);
      char* end = nullptr;
      const float f = std::strtof(s.c_str(), &end);
      if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      return bits;
    }
    case Values::Bool: return Lookup(kBool, t);
    case Values::Blend: return Lookup(kBlend, t);
    case Values::BlendOp: return Lookup(kBlendOp, t);
    case Values::Cmp: return Lookup(kCmp, t);
    case Values::Cull: return Lookup(kCull, t);
    case Values::Shade: return Lookup(kShade, t);
    case Values::Fill: return Lookup(kFill, t);
    case Values::ZBuffer: return Lookup(kZBuffer, t);
    case Values::TextureOp: return Lookup(kTextureOp, t);
    case Values::TextureArg: return Lookup(kTextureArg, t);
    case Values::Address: return Lookup(kAddress, t);
    case Values::Filter: return Lookup(kFilter, t);
    case Values::ColorMask: return Lookup(kColorMask, t);
    case Values::TexCoordIndex: return Lookup(kTexCoordIndex, t);
    case Values::TransformFlags: return Lookup(kTransformFlags, t);
    case Values::MaterialSource: return Lookup(kMaterialSource, t);
    case Values::StencilOp: return Lookup(kStencilOp, t);
  }
  return std::nullopt;
}

const StateEntry* Entry(const EffectStateName& s) {
  for (const StateEntry& e : kStates)
    if (e.kind == s.kind && e.state == s.state) return &e;
  for (const StateEntry& e : kSamplerStates)
    if (e.kind == s.kind && e.state == s.state) return &e;
  return nullptr;
}

}  // namespace

std::optional<EffectStateName> FindEffectState(std::string_view name, bool in_texture) {
  if (in_texture) {
    for (const StateEntry& e : kSamplerStates)
      if (SameName(name, e.name)) return EffectStateName{e.kind, e.state};
    return std::nullopt;
  }
  for (const StateEntry& e : kStates)
    if (SameName(name, e.name)) return EffectStateName{e.kind, e.state};
  return std::nullopt;
}

std::optional<uint32_t> ParseEffectStateValue(const EffectStateName& state, std::string_view text) {
  const StateEntry* e = Entry(state);
  if (e == nullptr) return std::nullopt;
  uint32_t value = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t bar = text.find('|', start);
    if (bar == std::string_view::npos) bar = text.size();
    std::string_view part = text.substr(start, bar - start);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
    const std::optional<uint32_t> v = OneValue(e->values, part);
    if (!v) return std::nullopt;
    value |= *v;
    start = bar + 1;
  }
  return value;
}

}  // namespace gfx
