// Fixed-function GLSL generation (see ShaderGen.h).
#include "gfx/gl/ShaderGen.h"

#include <cstring>
#include <string>

namespace gfx::gl {
namespace {

bool ReadsTexture(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t op) {
  auto tex = [](uint32_t a) { return (a & kTaSelectMask) == kTaTexture; };
  switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1: return tex(a1);
    case TextureOp::SelectArg2: return tex(a2);
    case TextureOp::BlendTextureAlpha:
    case TextureOp::BlendTextureAlphaPm: return true;
    case TextureOp::MultiplyAdd:
    case TextureOp::Lerp: return tex(a0) || tex(a1) || tex(a2);
    default: return tex(a1) || tex(a2);
  }
}

const char* kPreludeVertex = R"(#version 330 core
layout(location = 0) in vec4 gv_Position;
layout(location = 1) in vec3 gv_Normal;
layout(location = 2) in vec4 gv_Color0;
layout(location = 3) in vec4 gv_Color1;
layout(location = 4) in vec4 gv_TexCoord0;
layout(location = 5) in vec4 gv_TexCoord1;
layout(location = 6) in vec4 gv_TexCoord2;
layout(location = 7) in vec4 gv_TexCoord3;
layout(location = 8) in vec4 gv_TexCoord4;
layout(location = 9) in vec4 gv_TexCoord5;
layout(location = 10) in vec4 gv_TexCoord6;
layout(location = 11) in vec4 gv_TexCoord7;
uniform mat4 gv_World;
uniform mat4 gv_View;
uniform mat4 gv_Projection;
uniform mat4 gv_WorldView;
uniform mat4 gv_ViewProj;
uniform mat4 gv_WorldViewProj;
uniform vec4 gv_ClipPlanes[6];
uniform vec4 gv_RhwViewport;  // x, y, 2 / width, 2 / height
out float gl_ClipDistance[6];
// clip: a position in the engine's clip space (row-vector matrices, z from 0 to w).
void gv_Epilogue(vec4 clip) {
  for (int i = 0; i < 6; ++i) gl_ClipDistance[i] = dot(clip, gv_ClipPlanes[i]);
  gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
}
// A pre-transformed vertex (x, y in target pixels, z depth, rhw) in the engine's clip space.
vec4 gv_RhwToClip(vec4 p) {
  float w = p.w > 0.0 ? 1.0 / p.w : 1.0;
  vec2 ndc = vec2((p.x - gv_RhwViewport.x) * gv_RhwViewport.z - 1.0,
                  1.0 - (p.y - gv_RhwViewport.y) * gv_RhwViewport.w);
  return vec4(ndc * w, p.z * w, w);
}
)";

const char* kTexCoordNames[8] = {"gv_TexCoord0", "gv_TexCoord1", "gv_TexCoord2", "gv_TexCoord3",
                                 "gv_TexCoord4", "gv_TexCoord5", "gv_TexCoord6", "gv_TexCoord7"};

std::string MaterialTerm(const ProgramKey& k, uint8_t src, const char* material) {
  if (k.colorVertex) {
    if (src == 1 && k.diffuse) return "gv_Color0";
    if (src == 2 && k.specular) return "gv_Color1";
  }
  return material;
}

std::string FixedVertexMain(const ProgramKey& k) {
  std::string s;
  s += "uniform mat3 gv_NormalMatrix;\n";
  s += "uniform mat4 gv_TexMatrix[8];\n";
  s += "uniform vec4 gv_MatDiffuse, gv_MatAmbient, gv_MatSpecular, gv_MatEmissive;\n";
  s += "uniform float gv_MatPower;\n";
  s += "uniform vec4 gv_GlobalAmbient;\n";
  s += "uniform vec3 gv_LightDir[8];\n";  // camera space, towards the light
  s += "uniform vec4 gv_LightDiffuse[8], gv_LightSpecular[8], gv_LightAmbient[8];\n";
  const char* q = k.flat ? "flat " : "";
  s += std::string(q) + "out vec4 gv_Diffuse;\n" + q + "out vec4 gv_Specular;\n";
  // Only the coordinates the stages read travel to the fragment stage.
  const int texOut = k.stageCount > 0 ? k.stageCount : 1;
  s += "out vec4 gv_Tex[" + std::to_string(texOut) + "];\n";
  s += "void main() {\n";
  if (k.rhw) {
    s += "  vec4 clip = gv_RhwToClip(gv_Position);\n";
    s += "  vec3 cam = vec3(0.0);\n  vec3 n = vec3(0.0, 0.0, -1.0);\n";
  } else {
    s += "  vec4 p = vec4(gv_Position.xyz, 1.0);\n";
    s += "  vec4 clip = gv_WorldViewProj * p;\n";
    s += "  vec3 cam = (gv_WorldView * p).xyz;\n";
    if (k.normal) {
      s += "  vec3 n = gv_NormalMatrix * gv_Normal;\n";
      if (k.normalize) s += "  n = normalize(n);\n";
    } else {
      s += "  vec3 n = vec3(0.0);\n";
    }
  }
  if (k.lighting && !k.rhw) {
    s += "  vec4 md = " + MaterialTerm(k, k.diffuseSrc, "gv_MatDiffuse") + ";\n";
    s += "  vec4 ma = " + MaterialTerm(k, k.ambientSrc, "gv_MatAmbient") + ";\n";
    s += "  vec4 ms = " + MaterialTerm(k, k.specularSrc, "gv_MatSpecular") + ";\n";
    s += "  vec4 me = " + MaterialTerm(k, k.emissiveSrc, "gv_MatEmissive") + ";\n";
    s += "  vec3 amb = gv_GlobalAmbient.rgb, dif = vec3(0.0), spe = vec3(0.0);\n";
    s += "  vec3 toEye = " + std::string(k.localViewer ? "normalize(-cam)" : "vec3(0.0, 0.0, -1.0)") +
         ";\n";
    s += "  for (int i = 0; i < " + std::to_string(k.lightCount) + "; ++i) {\n";
    s += "    vec3 l = gv_LightDir[i];\n";
    s += "    float nl = max(dot(n, l), 0.0);\n";
    s += "    amb += gv_LightAmbient[i].rgb;\n";
    s += "    dif += gv_LightDiffuse[i].rgb * nl;\n";
    if (k.specularEnable) {
      s += "    vec3 h = normalize(toEye + l);\n";
      s += "    float nh = max(dot(n, h), 0.0);\n";
      s += "    spe += gv_LightSpecular[i].rgb * (gv_MatPower > 0.0 ? pow(nh, gv_MatPower) : 1.0);\n";
    }
    s += "  }\n";
    s += "  gv_Diffuse = vec4(clamp(me.rgb + ma.rgb * amb + md.rgb * dif, 0.0, 1.0), md.a);\n";
    s += "  gv_Specular = vec4(clamp(ms.rgb * spe, 0.0, 1.0), ms.a);\n";
  } else {
    s += std::string("  gv_Diffuse = ") + (k.diffuse ? "gv_Color0" : "vec4(1.0)") + ";\n";
    s += std::string("  gv_Specular = ") + (k.specular ? "gv_Color1" : "vec4(0.0)") + ";\n";
  }
  for (int i = 0; i < k.stageCount; ++i) {
    const StageKey& st = k.stages[i];
    const std::string out = "gv_Tex[" + std::to_string(i) + "]";
    std::string in;
    switch (st.texGen) {
      case 1: in = "vec4(n, 1.0)"; break;
      case 2: in = "vec4(cam, 1.0)"; break;
      case 3: in = "vec4(reflect(normalize(cam), n), 1.0)"; break;
      default:
        if (st.texSet < k.texCount) {
          const std::string c = kTexCoordNames[st.texSet];
          switch (k.texSize[st.texSet]) {
            case 1: in = "vec4(" + c + ".x, 1.0, 0.0, 0.0)"; break;
            case 2: in = "vec4(" + c + ".xy, 1.0, 0.0)"; break;
            case 3: in = "vec4(" + c + ".xyz, 1.0)"; break;
            default: in = c; break;
          }
        } else {
          in = "vec4(0.0)";
        }
    }
    if (st.ttfCount == 0) {
      s += "  " + out + " = " + in + ";\n";
    } else {
      s += "  " + out + " = gv_TexMatrix[" + std::to_string(i) + "] * " + in + ";\n";
      if (st.projected) {
        static const char* kComp[] = {"x", "x", "y", "z", "w"};
        s += "  " + out + ".xy /= " + out + "." + kComp[st.ttfCount] + ";\n";
      }
    }
  }
  for (int i = k.stageCount; i < texOut; ++i) s += "  gv_Tex[" + std::to_string(i) + "] = vec4(0.0);\n";
  s += "  gv_Epilogue(clip);\n}\n";
  return s;
}

std::string Arg(uint32_t a) {
  std::string v;
  switch (a & kTaSelectMask) {
    case kTaDiffuse: v = "gv_Diffuse"; break;
    case kTaCurrent: v = "cur"; break;
    case kTaTexture: v = "tex"; break;
    case kTaTFactor: v = "gv_TFactor"; break;
    case kTaSpecular: v = "gv_Specular"; break;
    case kTaTemp: v = "tmp"; break;
    case kTaConstant: v = "cst"; break;
    default: v = "vec4(0.0)"; break;
  }
  if (a & kTaAlphaReplicate) v = "vec4(" + v + ".a)";
  if (a & kTaComplement) v = "(vec4(1.0) - " + v + ")";
  return v;
}

// The stage formula for one op; a0..a2 are vec4 expressions.
std::string Op(uint32_t op, const std::string& a0, const std::string& a1, const std::string& a2) {
  switch (static_cast<TextureOp>(op)) {
    case TextureOp::SelectArg1: return a1;
    case TextureOp::SelectArg2: return a2;
    case TextureOp::Modulate:
    case TextureOp::PreModulate: return a1 + " * " + a2;
    case TextureOp::Modulate2x: return a1 + " * " + a2 + " * 2.0";
    case TextureOp::Modulate4x: return a1 + " * " + a2 + " * 4.0";
    case TextureOp::Add: return a1 + " + " + a2;
    case TextureOp::AddSigned: return a1 + " + " + a2 + " - vec4(0.5)";
    case TextureOp::AddSigned2x: return "(" + a1 + " + " + a2 + " - vec4(0.5)) * 2.0";
    case TextureOp::Subtract: return a1 + " - " + a2;
    case TextureOp::AddSmooth: return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case TextureOp::BlendDiffuseAlpha: return "mix(" + a2 + ", " + a1 + ", gv_Diffuse.a)";
    case TextureOp::BlendTextureAlpha: return "mix(" + a2 + ", " + a1 + ", tex.a)";
    case TextureOp::BlendFactorAlpha: return "mix(" + a2 + ", " + a1 + ", gv_TFactor.a)";
    case TextureOp::BlendTextureAlphaPm: return a1 + " + " + a2 + " * (1.0 - tex.a)";
    case TextureOp::BlendCurrentAlpha: return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case TextureOp::ModulateAlphaAddColor: return a1 + " + vec4(" + a1 + ".a) * " + a2;
    case TextureOp::ModulateColorAddAlpha: return a1 + " * " + a2 + " + vec4(" + a1 + ".a)";
    case TextureOp::ModulateInvAlphaAddColor:
      return "vec4(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
    case TextureOp::ModulateInvColorAddAlpha:
      return "(vec4(1.0) - " + a1 + ") * " + a2 + " + vec4(" + a1 + ".a)";
    case TextureOp::DotProduct3:
      return "vec4(dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0))";
    case TextureOp::MultiplyAdd: return a0 + " + " + a1 + " * " + a2;
    case TextureOp::Lerp: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: return "cur";
  }
}

std::string FixedFragmentMain(const ProgramKey& k) {
  std::string s;
  const char* q = k.flat ? "flat " : "";
  s += std::string(q) + "in vec4 gv_Diffuse;\n" + q + "in vec4 gv_Specular;\n";
  s += "in vec4 gv_Tex[" + std::to_string(k.stageCount > 0 ? k.stageCount : 1) + "];\n";
  for (int i = 0; i < k.stageCount; ++i)
    s += "uniform sampler2D gv_Sampler" + std::to_string(i) + ";\n";
  s += "uniform vec4 gv_TFactor;\n";
  s += "uniform vec4 gv_StageConstant[8];\n";
  s += "uniform vec4 gv_BumpMat[8];\n";  // m00, m01, m10, m11
  s += "uniform vec2 gv_BumpLum[8];\n";  // scale, offset
  s += "void gv_Fixed() {\n";
  s += "  vec4 cur = gv_Diffuse, tmp = vec4(0.0), tex = vec4(1.0), cst = vec4(0.0);\n";
  s += "  vec2 bump = vec2(0.0);\n  float lum = 1.0;\n";
  bool bumpPending = false, lumPending = false;
  for (int i = 0; i < k.stageCount; ++i) {
    const StageKey& st = k.stages[i];
    const std::string n = std::to_string(i);
    const std::string uv = "gv_Tex[" + n + "].xy" + (bumpPending ? " + bump" : "");
    const auto op = static_cast<TextureOp>(st.colorOp);
    s += "  cst = gv_StageConstant[" + n + "];\n";
    if (op == TextureOp::BumpEnvMap || op == TextureOp::BumpEnvMapLuminance) {
      // The offsets move the next stage's coordinates; the colour passes through.
      if (st.hasTexture) {
        s += "  tex = texture(gv_Sampler" + n + ", " + uv + ");\n";
        s += "  bump = vec2(dot(tex.rg, gv_BumpMat[" + n + "].xz), dot(tex.rg, gv_BumpMat[" + n +
             "].yw));\n";
        if (op == TextureOp::BumpEnvMapLuminance)
          s += "  lum = clamp(tex.b * gv_BumpLum[" + n + "].x + gv_BumpLum[" + n +
               "].y, 0.0, 1.0);\n";
      } else {
        s += "  bump = vec2(0.0);\n  lum = 1.0;\n";
      }
      bumpPending = true;
      lumPending = op == TextureOp::BumpEnvMapLuminance;
      continue;
    }
    if (st.hasTexture)
      s += "  tex = texture(gv_Sampler" + n + ", " + uv + ");\n";
    else
      s += "  tex = vec4(1.0);\n";
    // A stage whose texture is missing passes the current colour through where it reads it.
    std::string color = "cur.rgb", alpha = "cur.a";
    if (st.hasTexture || !ReadsTexture(st.colorArg0, st.colorArg1, st.colorArg2, st.colorOp))
      color = "clamp((" + Op(st.colorOp, Arg(st.colorArg0), Arg(st.colorArg1), Arg(st.colorArg2)) +
              ").rgb, 0.0, 1.0)";
    if (st.alphaOp != static_cast<uint8_t>(TextureOp::Disable) &&
        (st.hasTexture || !ReadsTexture(st.alphaArg0, st.alphaArg1, st.alphaArg2, st.alphaOp)))
      alpha = "clamp((" + Op(st.alphaOp, Arg(st.alphaArg0), Arg(st.alphaArg1), Arg(st.alphaArg2)) +
              ").a, 0.0, 1.0)";
    // DOTPRODUCT3 writes its result to all four channels: the stage's alpha op is ignored.
    if (op == TextureOp::DotProduct3 && color != "cur.rgb") alpha = "(" + color + ").r";
    if (lumPending) color = "(" + color + ") * lum";
    s += std::string("  ") + (st.resultTemp ? "tmp" : "cur") + " = vec4(" + color + ", " + alpha +
         ");\n";
    bumpPending = lumPending = false;
  }
  if (k.specularEnable) s += "  cur.rgb = clamp(cur.rgb + gv_Specular.rgb, 0.0, 1.0);\n";
  s += "  gv_FragColor = cur;\n}\n";
  s += "void main() { gv_Fixed(); gv_AlphaTest(); }\n";
  return s;
}

std::string AlphaTest(const ProgramKey& k) {
  std::string s = "uniform float gv_AlphaRef;\nvoid gv_AlphaTest() {\n";
  if (k.alphaFunc != 0 && k.alphaFunc != static_cast<uint8_t>(Cmp::Always)) {
    static const char* kCmp[] = {"", "false", "<", "==", "<=", ">", "!=", ">=", "true"};
    s += "  float a = floor(clamp(gv_FragColor.a, 0.0, 1.0) * 255.0 + 0.5);\n";
    if (k.alphaFunc == static_cast<uint8_t>(Cmp::Never))
      s += "  discard;\n";
    else if (k.alphaFunc < 9)
      s += std::string("  if (!(a ") + kCmp[k.alphaFunc] + " gv_AlphaRef)) discard;\n";
  }
  s += "}\n";
  return s;
}

}  // namespace

std::string ProgramKey::Bytes() const {
  std::string b(sizeof(ProgramKey), '\0');
  std::memcpy(b.data(), this, sizeof(ProgramKey));
  return b;
}

ProgramKey MakeProgramKey(const ContextState& s, const FvfLayout& l) {
  ProgramKey k;  // value-initialised, so the padding bytes compare equal too
  std::memset(static_cast<void*>(&k), 0, sizeof k);
  if (s.shader) {
    k.shader = s.shader->Serial();
    k.userVertex = !s.shader->Source().vertex.empty();
    k.userFragment = !s.shader->Source().fragment.empty();
  }
  k.rhw = l.rhw;
  k.normal = l.normal >= 0;
  k.diffuse = l.diffuse >= 0;
  k.specular = l.specular >= 0;
  k.texCount = static_cast<uint8_t>(l.texCount);
  for (int i = 0; i < 8; ++i) k.texSize[i] = static_cast<uint8_t>(l.texSize[i]);
  k.flat = s.Rs(RenderState::ShadeMode) == static_cast<uint32_t>(ShadeMode::Flat);
  const uint32_t af = s.Rs(RenderState::AlphaTestEnable) ? s.Rs(RenderState::AlphaFunc) : 0;
  k.alphaFunc = static_cast<uint8_t>(af <= 8 ? af : 8);
  k.specularEnable = s.Rs(RenderState::SpecularEnable) != 0;
  if (k.userVertex) return k;  // the rest feeds the generated vertex and fragment stages
  k.lighting = s.Rs(RenderState::Lighting) != 0 && !l.rhw;
  if (k.lighting) {
    k.localViewer = s.Rs(RenderState::LocalViewer) != 0;
    k.normalize = s.Rs(RenderState::NormalizeNormals) != 0;
    k.colorVertex = s.Rs(RenderState::ColorVertex) != 0;
    k.diffuseSrc = static_cast<uint8_t>(s.Rs(RenderState::DiffuseMaterialSource) & 3);
    k.ambientSrc = static_cast<uint8_t>(s.Rs(RenderState::AmbientMaterialSource) & 3);
    k.specularSrc = static_cast<uint8_t>(s.Rs(RenderState::SpecularMaterialSource) & 3);
    k.emissiveSrc = static_cast<uint8_t>(s.Rs(RenderState::EmissiveMaterialSource) & 3);
    int n = 0;
    for (const auto& [index, slot] : s.lights)
      if (slot.enabled && n < static_cast<int>(kMaxActiveLights)) ++n;
    k.lightCount = static_cast<uint8_t>(n);
  }
  if (k.userFragment) {
    // Effect fragment code reads the vertex coordinate sets as they are.
    for (uint32_t i = 0; i < kMaxStages; ++i) k.stages[i].texSet = static_cast<uint8_t>(i);
    k.stageCount = kMaxStages;
    return k;
  }
  int count = 0;
  for (uint32_t i = 0; i < kMaxStages; ++i) {
    if (s.Tss(i, TextureStageState::ColorOp) == static_cast<uint32_t>(TextureOp::Disable)) break;
    StageKey& st = k.stages[i];
    st.colorOp = static_cast<uint8_t>(s.Tss(i, TextureStageState::ColorOp));
    st.colorArg0 = static_cast<uint8_t>(s.Tss(i, TextureStageState::ColorArg0));
    st.colorArg1 = static_cast<uint8_t>(s.Tss(i, TextureStageState::ColorArg1));
    st.colorArg2 = static_cast<uint8_t>(s.Tss(i, TextureStageState::ColorArg2));
    st.alphaOp = static_cast<uint8_t>(s.Tss(i, TextureStageState::AlphaOp));
    st.alphaArg0 = static_cast<uint8_t>(s.Tss(i, TextureStageState::AlphaArg0));
    st.alphaArg1 = static_cast<uint8_t>(s.Tss(i, TextureStageState::AlphaArg1));
    st.alphaArg2 = static_cast<uint8_t>(s.Tss(i, TextureStageState::AlphaArg2));
    st.resultTemp = s.Tss(i, TextureStageState::ResultArg) == kTaTemp;
    const uint32_t tci = s.Tss(i, TextureStageState::TexCoordIndex);
    st.texSet = static_cast<uint8_t>((tci & 0xFFFF) < 8 ? (tci & 0xFFFF) : 7);
    st.texGen = static_cast<uint8_t>((tci >> 16) & 3);
    const uint32_t ttf = s.Tss(i, TextureStageState::TextureTransformFlags);
    // Pre-transformed vertices skip the vertex stage, the texture matrix included.
    st.ttfCount = static_cast<uint8_t>((ttf & 0xFF) <= 4 && !l.rhw ? (ttf & 0xFF) : 0);
    st.projected = st.ttfCount != 0 && (ttf & kTtfProjected) != 0;
    st.hasTexture = s.textures[i] != nullptr;
    ++count;
  }
  k.stageCount = static_cast<uint8_t>(count);
  return k;
}

std::string VertexSource(const ProgramKey& key, const std::string& userCode) {
  std::string s = kPreludeVertex;
  if (key.userVertex) {
    s += "#define main gv_UserMain\n#line 1\n" + userCode +
         "\n#undef main\nvoid main() { gv_UserMain(); gv_Epilogue(gl_Position); }\n";
  } else {
    s += FixedVertexMain(key);
  }
  return s;
}

std::string FragmentSource(const ProgramKey& key, const std::string& userCode) {
  std::string s = "#version 330 core\nlayout(location = 0) out vec4 gv_FragColor;\n";
  s += AlphaTest(key);
  if (key.userFragment) {
    if (!key.userVertex) {
      const char* q = key.flat ? "flat " : "";
      s += std::string(q) + "in vec4 gv_Diffuse;\n" + q + "in vec4 gv_Specular;\n";
      s += "in vec4 gv_Tex[8];\n";
    }
    s += "#define main gv_UserMain\n#line 1\n" + userCode +
         "\n#undef main\nvoid main() { gv_UserMain(); gv_AlphaTest(); }\n";
  } else {
    s += FixedFragmentMain(key);
  }
  return s;
}

}  // namespace gfx::gl
