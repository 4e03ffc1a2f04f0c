// The particle appearance: births, quads, drawing and its record.
#include "particles/system/ZQK_ParticleAppearance.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Random.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "particles/system/ZQK_ParticleSystemMech.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/util/GeometryUtils.h"
#include "screenfx/VQ_2D_Light.h"

using particle_quads::FractionOf;
using particle_quads::LifeFraction;
using particle_quads::QuadLook;

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;
using particle_records::Store;

constexpr float kPi = 3.14159265f;
constexpr double kTwoPi = 6.283185307179586;
// The texture frames see times below this; their origin moves on past it.
constexpr double kFrameRebase = 4096.0;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }


void ReadOscillation(VQ_Archive& ar, ZQK_OscilationPrm& o) {
  Store(o.amplitude, ReadU32(ar));
  Store(o.frequency, ReadU32(ar));
  o.mode.Assign(ReadI32(ar));
}
void WriteOscillation(VQ_Archive& ar, const ZQK_OscilationPrm& o) {
  ar->Write(static_cast<uint32_t>(o.amplitude.value));
  ar->Write(static_cast<uint32_t>(o.frequency.value));
  ar->Write(static_cast<int32_t>(o.mode.value));
}

void AddOscillation(const ZQK_OscilationPrm& o, int index, ZQK_Particle& p, bool scale) {
  const float f = o.frequency.result;
  const float a = o.amplitude.result;
  const float b = scale ? 1.0f - a : 0.0f;
  if (o.mode.value == 1) {
    const float phase = Unit() * 2.0f * kPi;
    p.factors[index] *= std::cos(p.values[0] * f + phase) * a + b;
    p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_Harmonic>(p.Pool(), index, phase,
                                                                              b, f, a),
                 false);
  } else if (o.mode.value == 2) {
    p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_Perlin>(p.Pool(), f, p, index,
                                                                            4.0f * a, b),
                 false);
  }
}

// Row vector (a, 0, 0) (row 0) or (0, a, 0) (row 1) through m as a point. The particles'
// matrices are rotations, so w is 1 and the division (by 1, exact) is skipped.
base::Vec3 AlongRow(int row, float a, const base::Matrix& m) {
  const float x = a * m.m[row][0] + m.m[3][0];
  const float y = a * m.m[row][1] + m.m[3][1];
  const float z = a * m.m[row][2] + m.m[3][2];
  const float w = a * m.m[row][3] + m.m[3][3];
  if (w == 1.0f) return {x, y, z};
  const float k = w != 0.0f ? 1.0f / w : 1.0f;
  return {x * k, y * k, z * k};
}

}  // namespace

void AddScaleRoutine(const ZQK_OscilationPrm& o, int index, ZQK_Particle& p) {
  AddOscillation(o, index, p, true);
}

void AddWaveRoutine(const ZQK_OscilationPrm& o, int index, ZQK_Particle& p) {
  AddOscillation(o, index, p, false);
}

// ---- construction ----

ZQK_ParticleAppearance::ZQK_ParticleAppearance() {
  ScaleDefaults();
  textureClock.SetValue(1, nullptr);
  spinClock.SetValue(0, nullptr);
  glowSurface.reduction.value = 50;
  glowBrightness.SetValue(100, nullptr);
  waveAlong.amplitude.SetValue(50, nullptr);
  waveAcross.amplitude.SetValue(50, nullptr);
}

void ZQK_ParticleAppearance::ScaleDefaults() {
  textureClock.SetScale(0.01f, 0.0f);
  sizeVariation.SetScale(0.01f, 0.0f);
  opacityVariation.SetScale(0.01f, 0.0f);
  spinClock.SetScale(0.05f, 0.0f);
  glowBrightness.SetScale(0.02f, 0.0f);
  gravity.SetScale(5.0f, 0.0f);
  airResistance.SetScale(0.01f, 0.0f);
  waveAlong.amplitude.SetScale(1.0f, 0.0f);
  waveAcross.amplitude.SetScale(1.0f, 0.0f);
}

ZQK_ParticleAppearance::ZQK_ParticleAppearance(const ZQK_ParticleAppearance& o)
    : shapeName(o.shapeName),
      textureLink(o.textureLink),
      effectLink(o.effectLink),
      textureClock(o.textureClock),
      reverseAnimation(o.reverseAnimation),
      flipV(o.flipV),
      flipU(o.flipU),
      colors(o.colors),
      size(o.size),
      sizeEnvelope(o.sizeEnvelope),
      sizeVariation(o.sizeVariation),
      opacityEnvelope(o.opacityEnvelope),
      opacityVariation(o.opacityVariation),
      spinDirection(o.spinDirection),
      spinClock(o.spinClock),
      spinJitter(o.spinJitter),
      blendMode(o.blendMode),
      orientation(o.orientation),
      baseAngle(o.baseAngle),
      angleSpread(o.angleSpread),
      glowMode(o.glowMode),
      glowColor(o.glowColor),
      glowBrightness(o.glowBrightness),
      glowPasses(o.glowPasses),
      opacityOscillation(o.opacityOscillation),
      sizeOscillation(o.sizeOscillation),
      flags(o.flags),
      gravityMode(o.gravityMode),
      gravity(o.gravity),
      airResistance(o.airResistance),
      waveAlong(o.waveAlong),
      waveAcross(o.waveAcross),
      frameOrigin_(o.frameOrigin_) {
  glowSurface.reduction.value = o.glowSurface.reduction.value;
}

void ZQK_ParticleAppearance::Assign(const ZQK_ParticleAppearance& o) {
  if (this == &o) return;
  shapeName.SetValue(o.shapeName.value);
  textureLink.SetValue(o.textureLink.value);
  effectLink = o.effectLink;
  textureClock.SetValue(o.textureClock.value);
  reverseAnimation.SetValue(o.reverseAnimation.value);
  flipV.SetValue(o.flipV.value);
  flipU.SetValue(o.flipU.value);
  colors.Assign(o.colors);
  size.SetValue(o.size.value);
  sizeEnvelope.Assign(o.sizeEnvelope);
  sizeVariation.SetValue(o.sizeVariation.value);
  opacityEnvelope.Assign(o.opacityEnvelope);
  opacityVariation.SetValue(o.opacityVariation.value);
  spinDirection.SetValue(o.spinDirection.value);
  spinClock.SetValue(o.spinClock.value);
  spinJitter.SetValue(o.spinJitter.value);
  blendMode.SetValue(o.blendMode.value);
  orientation.SetValue(o.orientation.value);
  baseAngle.SetValue(o.baseAngle.value);
  angleSpread.SetValue(o.angleSpread.value);
  glowMode.SetValue(o.glowMode.value);
  glowColor.SetValue(o.glowColor.value);
  glowBrightness.SetValue(o.glowBrightness.value);
  glowPasses.SetValue(o.glowPasses.value);
  for (auto [to, from] : {std::pair{&opacityOscillation, &o.opacityOscillation},
                          std::pair{&sizeOscillation, &o.sizeOscillation},
                          std::pair{&waveAlong, &o.waveAlong},
                          std::pair{&waveAcross, &o.waveAcross}}) {
    to->mode.SetValue(from->mode.value);
    to->frequency.SetValue(from->frequency.value);
    to->amplitude.SetValue(from->amplitude.value);
  }
  flags = o.flags;
  gravityMode.SetValue(o.gravityMode.value);
  gravity.SetValue(o.gravity.value);
  airResistance.SetValue(o.airResistance.value);
  glowSurface.reduction.SetValue(o.glowSurface.reduction.value);
}

ZQK_ParticleAppearance::~ZQK_ParticleAppearance() {
  textures.clear();
  effect.Reset();
}

// ---- resources ----

void ZQK_ParticleAppearance::LoadTextures() {
  textures.clear();
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  const uint32_t filter = (flags & kScaledTextures) != 0 ? kTexDefault : kFilterNone;
  for (const VQ_ImageFileLink& link : textureLink.value.links)
    textures.push_back(manager->GetImageTextures(link, filter));
}

void ZQK_ParticleAppearance::LoadEffects(int fallbackId) {
  effect.Reset();
  VQ_DocResManager* manager = CurrentDocResManagerSlot();
  if (manager == nullptr) return;
  effect = manager->GetEffect(effectLink, fallbackId);
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const auto truncate = [](float v) {
    return (v >= 0.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
  };
  glowSurface.fullWidth = context != nullptr ? truncate(context->sceneWidth) : 0;
  glowSurface.fullHeight = context != nullptr ? truncate(context->sceneHeight) : 0;
  if (glowSurface.fullWidth != 0 && glowSurface.fullHeight != 0) glowSurface.CreateTextures();
  glowSurface.effect = manager->GetEffect(VQ_HLSLEffectFile(kBlurEffectId, kLibraryFileName));
}

void ZQK_ParticleAppearance::Tick(double time) {
  textureClock.AdvanceClock(time);
  spinClock.AdvanceClock(time);
  if (textureClock.total - frameOrigin_ > kFrameRebase) {
    const double shift = std::floor(textureClock.total - frameOrigin_);
    frameOrigin_ += shift;
    for (VQ_TextureFrames& t : textures) t.lastChange -= static_cast<float>(shift);
  }
  const auto frameTime = static_cast<float>(textureClock.total - frameOrigin_);
  for (VQ_TextureFrames& t : textures) {
    if (reverseAnimation.value != 0) {
      t.StepBackward(frameTime);
    } else {
      t.StepForward(frameTime);
    }
  }
}

const VQ_TextureFrames* ZQK_ParticleAppearance::CurrentTexture() const {
  return textures.empty() ? nullptr : &textures.front();
}

gfx::Texture* ZQK_ParticleAppearance::CurrentFrame() const {
  const VQ_TextureFrames* t = CurrentTexture();
  return t != nullptr ? t->CurrentFrame() : nullptr;
}

const char* ZQK_ParticleAppearance::BlendTechnique() const {
  return blendMode.value == 1 ? "BlendSum" : "BlendNormal";
}

int ZQK_ParticleAppearance::Columns() const { return std::max(textureLink.value.columns, 1); }
int ZQK_ParticleAppearance::Rows() const { return std::max(textureLink.value.rows, 1); }

void ZQK_ParticleAppearance::PickCell(ZQK_Particle& p) const {
  const int columns = Columns(), rows = Rows();
  p.cellSize = {1.0f / static_cast<float>(columns), 1.0f / static_cast<float>(rows)};
  const int column = base::Rand() % columns;
  const int row = base::Rand() % rows;
  p.cellOffset = {static_cast<float>(column) / static_cast<float>(columns),
                  static_cast<float>(row) / static_cast<float>(rows)};
}

float ZQK_ParticleAppearance::SpinAngle(float spin) const {
  return static_cast<float>(std::fmod(static_cast<double>(spin) * spinClock.total, kTwoPi));
}

// ---- births ----

void ZQK_ParticleAppearance::InitParticle(ZQK_Particle& p,
                                          VQ_SafePtr<InnerParticleRoutine> lifetime) {
  PickCell(p);
  if (lifetime) p.SetPrimaryRoutine(std::move(lifetime));
  const float phase = Unit();
  p.AddRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_Color>(p.Pool(), &colors, phase),
               true);
  const float j = spinJitter.result;
  const float s = Unit() * (1.0f - j) + j;
  p.values[1] = Unit();
  p.values[2] = Unit();
  switch (spinDirection.value) {
    case 0:
      p.values[3] = s;
      break;
    case 1:
      p.values[3] = -s;
      break;
    case 2:
      p.values[3] = (base::Rand() & 1) != 0 ? -s : s;
      break;
    default:
      break;
  }
  const float w = static_cast<float>(angleSpread.value);
  const float a = static_cast<float>(baseAngle.value) + Unit() * 2.0f * w - w;
  p.matrix = base::MatrixRotationZ(-a * kPi / 180.0f);
  AddScaleRoutine(opacityOscillation, 2, p);
  AddScaleRoutine(sizeOscillation, 1, p);
  if ((flags & kWaves) != 0) {
    AddWaveRoutine(waveAlong, 4, p);
    AddWaveRoutine(waveAcross, 5, p);
  }
  if ((flags & kForces) != 0) {
    if (gravityMode.value == 1) p.constantForce = {0.0f, gravity.result, 0.0f};
    if (gravityMode.value == 2) p.constantForce = {0.0f, -gravity.result, 0.0f};
    if (airResistance.result > 0.0f) p.Attach<IPR_AirResist>(false, airResistance.result);
  }
}

float ZQK_ParticleAppearance::ParticleSize(const ZQK_Particle& p) const {
  return QuadLook(*this).SizeOf(p, FractionOf(p, p.Lifetime()));
}

float ZQK_ParticleAppearance::ParticleOpacity(const ZQK_Particle& p) const {
  return QuadLook(*this).OpacityOf(p, FractionOf(p, p.Lifetime()));
}

// ---- quads ----

ZQK_QuadWriter::ZQK_QuadWriter(const ZQK_ParticleAppearance& appearance,
                               const VQ_TextureFrames* texture, const ZQK_TexCoords& coords,
                               unsigned int sizeValue)
    : look_(appearance),
      uv_(coords),
      appearance_(appearance),
      w_(static_cast<float>(sizeValue)),
      h_((texture != nullptr ? texture->aspect : 1.0f) * w_),
      opacityByte_(static_cast<float>(appearance.colors.opacity.result)),
      mode_(appearance.orientation.value),
      spinning_(mode_ == 2 && appearance.spinClock.value != 0),
      fractionUsed_(!look_.rawSize || !look_.rawOpacity) {}

void ZQK_QuadWriter::Write(const ZQK_Particle& p, DX_V::PCT* v) {
  const LifeFraction life = fractionUsed_ ? FractionOf(p, p.Lifetime()) : LifeFraction{};
  const float s = look_.SizeOf(p, life);
  const base::Matrix* m = &p.matrix;
  if (spinning_) {
    const float angle = appearance_.SpinAngle(p.values[3]);
    if (angle != 0.0f) {
      turned_ = p.matrix * base::MatrixRotationZ(angle);
      m = &turned_;
    }
  } else if (mode_ == 1) {
    const base::Vec3 heading = base::Vec3Normalize(p.velocity);
    base::Matrix r;
    RotationBetweenVectors(r, heading.x, heading.y, heading.z, 1.0f, 0.0f, 0.0f);
    turned_ = p.matrix * r;
    m = &turned_;
  }
  const base::Vec3 X = AlongRow(0, w_ * s, *m) * 0.5f;
  const base::Vec3 Y = AlongRow(1, h_ * s, *m) * 0.5f;
  const base::Vec3 c = DisplacedCentre(p);
  const uint32_t color = FillQuadColor(p.color, look_.OpacityOf(p, life) * opacityByte_);
  // Everything the four vertices take is read before the first is stored.
  const base::Vec3 corners[4] = {c - X + Y, c - X - Y, c + X + Y, c + X - Y};
  const base::Vec2 cell = p.cellSize, offset = p.cellOffset;
  for (int i = 0; i < 4; ++i)
    v[i] = DX_V::PCT{corners[i].x, corners[i].y, corners[i].z, color,
                     uv_.u[i] * cell.x + offset.x, uv_.v[i] * cell.y + offset.y};
}

void ZQK_ParticleAppearance::WriteVertices(const ZQK_ParticleList& list,
                                           ZQK_ParticleSystemMech& mech, unsigned int sizeValue,
                                           int layer) {
  const VQ_TextureFrames* texture = CurrentTexture();
  const int count = static_cast<int>(list.size());
  const ZQK_TexCoords uv = mech.ReserveQuads(layer, count, texture, *this);
  DX_V::PCT* v = mech.LockQuads(layer, count);
  if (v == nullptr) return;
  ZQK_QuadWriter writer(*this, texture, uv, sizeValue);
  // The particles' quad lines are asked for kParticlesAhead places ahead of the one written,
  // their primary routines (the lifetime) kRoutinesAhead places ahead.
  auto near = SkipAhead(list.begin(), list.end(), kRoutinesAhead);
  auto far = SkipAhead(near, list.end(), kParticlesAhead - kRoutinesAhead);
  for (const ZQK_ParticleHandle& handle : list) {
    if (far != list.end()) {
      PrefetchForQuads(*far);
      ++far;
    }
    if (near != list.end()) {
      if (*near) PrefetchRoutine((*near)->primary);
      ++near;
    }
    writer.Write(*handle, v);
    v += 4;
  }
  mech.UnlockLayer(layer);
}

// ---- drawing ----

void ZQK_ParticleAppearance::RenderGlow(ZQK_ParticleSystemMech& mech, int layer,
                                        VQ_2D_Light& target) {
  if (glowMode.value < 1) return;
  gfx::Texture* frame = CurrentFrame();
  if (!effect || frame == nullptr || !glowSurface.textureA || !glowSurface.textureB) return;
  effect->SetTexture("Texture0", frame);
  glowSurface.BeginRender(target);
  mech.DrawLayer(effect.Get(), "BlendNormal", layer);
  const VQ_Texture blurred = glowSurface.EndRender(target, glowPasses.value);
  effect->SetTexture("Texture0", blurred.Get());
  const COLORREF c = glowColor.value;
  const float rgb[3] = {static_cast<float>(c & 0xFF) / 255.0f,
                        static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((c >> 16) & 0xFF) / 255.0f};
  effect->SetFloatArray("GlowColor", rgb, 3);
  effect->SetFloat("GlowBrightness", glowBrightness.result);
  if (glowMode.value >= 2) {
    VQ_Texture* background = target.GetTargetTextureSlot();
    effect->SetTexture("Background", background != nullptr ? background->Get() : nullptr);
    effect->SetTechnique("DrawGlowScreen");
  } else {
    effect->SetTechnique("DrawGlowNormal");
  }
  target.DrawWithEffect(target.GetScreenQuad(), effect.Get());
}

void ZQK_ParticleAppearance::Render(ZQK_ParticleSystemMech& mech, int layer, VQ_2D_Light& target) {
  RenderGlow(mech, layer, target);
  gfx::Texture* frame = CurrentFrame();
  if (!effect || frame == nullptr) return;
  effect->SetTexture("Texture0", frame);
  const VQ_IndexedMesh<DX_V::PCT>* mesh = mech.Layer(layer);
  if (mesh == nullptr) return;
  target.DrawLayerWithTechnique(*mesh, effect.Get(), BlendTechnique(), 2 * mech.QuadCount(layer));
}

// ---- record ----

void ZQK_ParticleAppearance::Read(VQ_Archive& ar, int32_t version) {
  VQ_NamedFileLinkData link = textureLink.value;
  if (version >= 7) {
    ReadNamedFileLinkData(ar, link);
  } else {
    ReadImageLinks(ar, link.links);
    if (!link.links.empty()) link.link = link.links.front().value;
  }
  textureLink.Assign(link);
  ReadFileLink(ar, effectLink);
  Store(textureClock, ReadU32(ar));
  reverseAnimation.Assign(ReadI32(ar));
  flipV.Assign(ReadI32(ar));
  flipU.Assign(ReadI32(ar));
  size.Assign(ReadU32(ar));
  if (version >= 11) {
    ReadColorList(ar, colors);
  } else {
    const auto first = static_cast<COLORREF>(ReadI32(ar));
    if (colors.colors.value.empty()) {
      colors.colors.value.push_back(first);
    } else {
      colors.colors.value[0] = first;
    }
    Store(colors.opacity, ReadU32(ar));
  }
  if (version >= 2) {
    Store(sizeEnvelope.riseEnd, ReadU32(ar));
    Store(sizeEnvelope.fallStart, ReadU32(ar));
    Store(opacityEnvelope.riseEnd, ReadU32(ar));
    Store(opacityEnvelope.fallStart, ReadU32(ar));
    Store(sizeVariation, ReadU32(ar));
    Store(opacityVariation, ReadU32(ar));
    spinDirection.Assign(ReadI32(ar));
    Store(spinClock, ReadU32(ar));
    Store(spinJitter, ReadU32(ar));
    blendMode.Assign(ReadI32(ar));
  }
  if (version >= 3) {
    Store(sizeEnvelope.startLevel, ReadU32(ar));
    Store(sizeEnvelope.endLevel, ReadU32(ar));
    Store(opacityEnvelope.startLevel, ReadU32(ar));
    Store(opacityEnvelope.startLevel, ReadU32(ar));  // stored twice; the end level is not stored
  }
  if (version >= 4) {
    orientation.Assign(ReadI32(ar));
    baseAngle.Assign(ReadU32(ar));
    angleSpread.Assign(ReadU32(ar));
  } else {
    orientation.Assign(spinClock.value != 0 ? 2 : 0);
    baseAngle.Assign(0);
    angleSpread.Assign(0);
  }
  if (version >= 5) {
    glowMode.Assign(ReadI32(ar));
    glowSurface.reduction.Assign(ReadU32(ar));
    glowColor.Assign(static_cast<COLORREF>(ReadI32(ar)));
    Store(glowBrightness, ReadU32(ar));
    glowPasses.Assign(ReadI32(ar));
  }
  if (version >= 6) {
    VQ_HLSLEffectFile ignored;  // the blur effect's link: every glow uses ours
    ReadFileLink(ar, ignored);
  }
  if (version >= 8) {
    ReadOscillation(ar, opacityOscillation);
    ReadOscillation(ar, sizeOscillation);
  }
  if (version >= 9) {
    flags = ReadI32(ar);
    gravityMode.Assign(ReadI32(ar));
    Store(gravity, ReadU32(ar));
    Store(airResistance, ReadU32(ar));
  }
  if (version >= 10) {
    ReadOscillation(ar, waveAlong);
    ReadOscillation(ar, waveAcross);
  }
}

void ZQK_ParticleAppearance::Write(VQ_Archive& ar) {
  WriteNamedFileLinkData(ar, textureLink.value);
  WriteFileLink(ar, effectLink);
  ar->Write(static_cast<uint32_t>(textureClock.value));
  ar->Write(static_cast<int32_t>(reverseAnimation.value));
  ar->Write(static_cast<int32_t>(flipV.value));
  ar->Write(static_cast<int32_t>(flipU.value));
  ar->Write(static_cast<uint32_t>(size.value));
  WriteColorList(ar, colors);
  for (const UINTSclaleTo<float>* p :
       {&sizeEnvelope.riseEnd, &sizeEnvelope.fallStart, &opacityEnvelope.riseEnd,
        &opacityEnvelope.fallStart, &sizeVariation, &opacityVariation})
    ar->Write(static_cast<uint32_t>(p->value));
  ar->Write(static_cast<int32_t>(spinDirection.value));
  ar->Write(static_cast<uint32_t>(spinClock.value));
  ar->Write(static_cast<uint32_t>(spinJitter.value));
  ar->Write(static_cast<int32_t>(blendMode.value));
  ar->Write(static_cast<uint32_t>(sizeEnvelope.startLevel.value));
  ar->Write(static_cast<uint32_t>(sizeEnvelope.endLevel.value));
  ar->Write(static_cast<uint32_t>(opacityEnvelope.startLevel.value));
  ar->Write(static_cast<uint32_t>(opacityEnvelope.startLevel.value));
  ar->Write(static_cast<int32_t>(orientation.value));
  ar->Write(static_cast<uint32_t>(baseAngle.value));
  ar->Write(static_cast<uint32_t>(angleSpread.value));
  ar->Write(static_cast<int32_t>(glowMode.value));
  ar->Write(static_cast<uint32_t>(glowSurface.reduction.value));
  ar->Write(static_cast<int32_t>(glowColor.value));
  ar->Write(static_cast<uint32_t>(glowBrightness.value));
  ar->Write(static_cast<int32_t>(glowPasses.value));
  VQ_HLSLEffectFile blur(kBlurEffectId, kLibraryFileName);
  WriteFileLink(ar, blur);
  WriteOscillation(ar, opacityOscillation);
  WriteOscillation(ar, sizeOscillation);
  ar->Write(static_cast<int32_t>(flags));
  ar->Write(static_cast<int32_t>(gravityMode.value));
  ar->Write(static_cast<uint32_t>(gravity.value));
  ar->Write(static_cast<uint32_t>(airResistance.value));
  WriteOscillation(ar, waveAlong);
  WriteOscillation(ar, waveAcross);
}
