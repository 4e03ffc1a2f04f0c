// The particle-system scene object: frame, births, pre-warm and record.
#include "particles/system/ZQK_ParticleSystemCtrl.h"

#include <atomic>
#include <string>

#include "gfx/Log.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/resources/VQ_FileLink3.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;

constexpr const char16_t* kShapeNames[] = {u"Particle shape 1", u"Particle shape 2",
                                           u"Particle shape 3", u"Sphere",
                                           u"Bubble",           u"Rain dreop"};


}  // namespace

void LogPrewarmCapped(float time) {
  // The exchange lets one call per process through, even when several threads arrive together.
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  gfx::Log("particle system: a pre-warm of " + std::to_string(time) + " s stops after " +
           std::to_string(kMaxPrewarmSteps) + " steps");
}

const char16_t* ShapeNameForIndex(int index) {
  return index >= 0 && index < 6 ? kShapeNames[index] : nullptr;
}

// The list's allocator keeps the bare pool pointer, so the pool member has to be constructed
// before `particles`.
ZQK_ParticleSystemCtrl::ZQK_ParticleSystemCtrl()
    : particles(ZQK_PoolAllocator<ZQK_ParticleHandle>(pool.Get())), controls(this, false) {
  speed.SetScale(0.01f, 0.0f);
  speed.SetValue(100, nullptr);
}

// The copied list allocates from the same pool as the original's. `controls` starts without the
// source's bindings but still names its owner until AttachMech puts that right, and the newborns
// are not taken over.
ZQK_ParticleSystemCtrl::ZQK_ParticleSystemCtrl(const ZQK_ParticleSystemCtrl& other)
    : VQ_ABObj_Constructor(other),
      pool(other.pool),
      appearance(other.appearance),
      speed(other.speed),
      particles(other.particles),
      mech(other.mech),
      controls(other.controls.owner, other.controls.deleteOwner),
      quadsWithSteps(other.quadsWithSteps) {}

// Callbacks go first, since OnTexturesChanged walks the particles; the lists are then emptied
// while this object still owns a share of the pool.
ZQK_ParticleSystemCtrl::~ZQK_ParticleSystemCtrl() {
  controls.Clear();
  newborns.clear();
  particles.clear();
}

ZQK_RenderObj* ZQK_ParticleSystemCtrl::CreateRenderObject() {
  return new ZQK_ParticleSystemMech(Clone());
}

void ZQK_ParticleSystemCtrl::Reset() {
  if (timing.TypeIndex() != 0) {
    particles.clear();
    return;
  }
  // Pre-warming steps the list alone and writes no quads; particles already present are kept and
  // stepped along.
  RunPrewarm(GetPrewarmTime(), [this] { Simulate(kPrewarmStep); });
}

void ZQK_ParticleSystemCtrl::AttachMech(ZQK_ParticleSystemMech* render) {
  mech = render;
  // A copied appearance comes without textures or effect, so they are loaded here, before anything
  // is drawn.
  appearance.LoadTextures();
  appearance.LoadEffects();
  controls.Clear();
  controls.owner = this;
  controls.deleteOwner = false;
  controls.BindCallback(&ZQK_ParticleSystemCtrl::OnTexturesChanged, &appearance.textureLink);
}

void ZQK_ParticleSystemCtrl::OnTexturesChanged(ZQK_ParticleSystemCtrl* self) {
  self->appearance.LoadTextures();
  // The new texture link may have other atlas columns and rows, so living particles draw a new
  // cell instead of keeping one from the old grid.
  for (ZQK_ParticleHandle& p : self->particles)
    if (p) self->appearance.PickCell(*p);
}

void ZQK_ParticleSystemCtrl::Update(double time) {
  // Both clocks move before any particle does: `speed.step` is read below, and the quads use the
  // spin and texture frame of this time.
  speed.AdvanceClock(time);
  appearance.Tick(time);
  if (quadsWithSteps && mech != nullptr) {
    SimulateWritingQuads(speed.step);
    return;
  }
  Simulate(speed.step);
  if (mech != nullptr) appearance.WriteVertices(particles, *mech, appearance.size.value, 0);
}

void ZQK_ParticleSystemCtrl::Simulate(float step) {
  // Survivors step before the births are added, so a newborn gets only its own share of the step
  // from AddBirths and not a full one as well.
  StepParticles(particles, step);
  AddBirths(step);
}

void ZQK_ParticleSystemCtrl::SimulateWritingQuads(float step) {
  // The survivors' quads go into the layer as they step, under a lock of the quads the layer
  // held last frame (there are no more survivors than that); the births' quads follow under a
  // lock of their own. Without room for them, or when the births do not simply follow the
  // survivors, the layer is written whole afterwards.
  VQ_IndexedMesh<DX_V::PCT>* layer = mech->Layer(0);
  const VQ_TextureFrames* texture = appearance.CurrentTexture();
  const int before = static_cast<int>(particles.size());
  DX_V::PCT* v = layer != nullptr && before > 0 && before <= layer->QuadCapacity()
                     ? layer->LockQuads(0, before)
                     : nullptr;
  // An empty list needs no survivor lock and can still go in place through the births' lock;
  // particles without a lock mean a whole rewrite.
  bool inPlace = layer != nullptr && (v != nullptr || before == 0);
  ZQK_QuadWriter writer(appearance, texture, BaseTexCoords(texture, appearance),
                        appearance.size.value);
  int written = 0;
  auto last = particles.end();
  // Whole particles are asked for kParticlesAhead places ahead of the one stepped, their
  // routines kRoutinesAhead places ahead (by then the particle's own lines have come).
  auto near = SkipAhead(particles.begin(), particles.end(), kRoutinesAhead);
  auto far = SkipAhead(near, particles.end(), kParticlesAhead - kRoutinesAhead);
  for (auto it = particles.begin(); it != particles.end();) {
    // Both cursors run ahead of `it`, so the erase below never removes a node they stand on, and
    // erasing from a list leaves other iterators valid.
    if (far != particles.end()) {
      PrefetchParticle(*far);
      ++far;
    }
    if (near != particles.end()) {
      if (*near) PrefetchRoutines(**near);
      ++near;
    }
    if (!*it) {
      inPlace = false;  // no quad for it here: the whole layer below
      ++it;
      continue;
    }
    if (!(*it)->Step(step)) {
      it = particles.erase(it);
      continue;
    }
    // Quads are packed by survivors, not by list position: if the second of five particles dies,
    // the third takes quad 1, vertices 4 to 7. `written` never passes `before`, so this stays
    // inside the lock.
    if (v != nullptr) writer.Write(**it, v + 4 * written);
    ++written;
    last = it++;
  }
  if (v != nullptr) mech->UnlockLayer(0);
  // Remembered so that births put ahead of the survivors show up as a changed list head.
  const auto first = particles.begin();
  AddBirths(step);
  // The births must be what follows the last survivor, the survivors still leading the list.
  auto born = written > 0 ? std::next(last) : particles.begin();
  const int total = static_cast<int>(particles.size());
  const int births = static_cast<int>(std::distance(born, particles.end()));
  // With 4 survivors and 3 births at the end, 4 + 3 equals the total of 7 and the births take
  // quads 4 to 6. Were one birth placed between survivors, only 2 would follow the last one, and 6
  // against 7 forces the rewrite.
  inPlace = inPlace && written + births == total &&
            (written == 0 || particles.begin() == first) && total <= layer->QuadCapacity();
  if (inPlace && births > 0) {
    v = layer->LockQuads(written, births);
    if (v != nullptr) {
      for (; born != particles.end(); ++born, v += 4) writer.Write(**born, v);
      mech->UnlockLayer(0);
    }
    inPlace = v != nullptr;
  }
  if (inPlace) {
    mech->SetQuadCount(0, total);
  } else {
    appearance.WriteVertices(particles, *mech, appearance.size.value, 0);
  }
}

void ZQK_ParticleSystemCtrl::AddBirths(float step) {
  newborns.clear();
  EmitParticles(step, newborns);
  const auto n = static_cast<float>(newborns.size());
  // Spreads the births over the frame: 4 newborns in a step of 0.04 advance by 0, 0.01, 0.02 and
  // 0.03. Without newborns the loop does not run, so `n` is never a zero divisor. The result of
  // Step is ignored here; removal is left to the next frame's pass.
  for (size_t i = 0; i < newborns.size(); ++i)
    if (newborns[i]) newborns[i]->Step(static_cast<float>(i) * step / n);
  newborns.clear();
}

void ZQK_ParticleSystemCtrl::Render(VQ_2D_Light* target, int* lightMapCounter) {
  if (target == nullptr || mech == nullptr) return;
  if (appearance.glowMode.value == 2 && lightMapCounter != nullptr)
    target->SwitchLightMap(*lightMapCounter, false);
  appearance.Render(*mech, 0, *target);
}

// Uses size and opacity samples as they are, without envelopes, spin or orientation. Every handle
// in the list must be non-null.
void ZQK_ParticleSystemCtrl::WriteSimpleQuads(float scale, const ZQK_ParticleList& list) {
  if (mech == nullptr) return;
  const VQ_TextureFrames* texture = appearance.CurrentTexture();
  const int count = static_cast<int>(list.size());
  const ZQK_TexCoords uv = mech->ReserveQuads(0, count, texture, appearance);
  DX_V::PCT* v = mech->LockQuads(0, count);
  if (v == nullptr) return;
  const float tw = texture != nullptr ? static_cast<float>(texture->width) : 0.0f;
  const float th = texture != nullptr ? static_cast<float>(texture->height) : 0.0f;
  for (const ZQK_ParticleHandle& handle : list) {
    const ZQK_Particle& p = *handle;
    // Half extents around the position: a texture 64 wide at scale 1 and size sample 0.5 gives 16,
    // a quad 32 wide. Without a texture the quads collapse to a point.
    const float w = tw * scale * p.values[1] * 0.5f;
    const float h = th * scale * p.values[1] * 0.5f;
    const float x = p.position.x, y = p.position.y;
    // Corners run left before right, +h before -h; the order must match that of `uv`, which is
    // indexed alike.
    const float xy[4][2] = {{x - w, y + h}, {x - w, y - h}, {x + w, y + h}, {x + w, y - h}};
    for (int i = 0; i < 4; ++i) {
      v[i].x = xy[i][0];
      v[i].y = xy[i][1];
      v[i].z = p.position.z;
      v[i].u = uv.u[i];
      v[i].v = uv.v[i];
    }
    mech->SetQuadColor(p.values[2], v);
    v += 4;
  }
  mech->UnlockLayer(0);
}

// ---- record ----

bool ZQK_ParticleSystemCtrl::Read(VQ_Archive& ar, int32_t version) {
  ZQK_ParticleAppearance& a = appearance;
  // From version 5 the appearance is a nested record with its own version; older records hold its
  // fields one by one, in the order read below.
  if (version >= 5) {
    const int32_t appearanceVersion = ReadI32(ar);
    zqk_string shape;
    ar->Read(shape);
    a.shapeName.Assign(shape);
    a.Read(ar, appearanceVersion);
  } else {
    VQ_NamedFileLinkData link = a.textureLink.value;
    ReadImageLinks(ar, link.links);
    if (!link.links.empty()) link.link = link.links.front().value;
    a.textureLink.Assign(link);
    // Stays -1 when an index list is empty; ShapeNameForIndex then returns null and the shape name
    // is kept.
    int index = -1;
    if (version <= 2) {
      index = ReadI32(ar);
    } else {
      std::vector<MediaParamT<int>> indices;
      ReadIntParamVector(ar, indices);
      if (!indices.empty()) index = indices.front().value;
    }
    if (const char16_t* name = ShapeNameForIndex(index)) a.shapeName.SetValue(zqk_string(name));
    ReadFileLink(ar, a.effectLink);
    particle_records::Store(a.textureClock, ReadU32(ar));
    a.size.Assign(ReadU32(ar));
    const auto color = static_cast<COLORREF>(ReadI32(ar));
    // Old records carry a single colour: it replaces the first entry and leaves later ones alone.
    if (a.colors.colors.value.empty()) {
      a.colors.colors.value.push_back(color);
    } else {
      a.colors.colors.value[0] = color;
    }
    a.colors.opacity.SetValue(ReadU32(ar));
    if (version >= 2) {
      a.reverseAnimation.Assign(ReadI32(ar));
      a.flipV.Assign(ReadI32(ar));
      a.flipU.Assign(ReadI32(ar));
    }
  }
  // Records before version 4 have no speed, so the present value stays.
  if (version >= 4) {
    particle_records::Store(speed, ReadU32(ar));
  }
  zqk_string baseName;
  int32_t baseVersion = 0;
  // The base part has a record head of its own, and its version, not this record's, decides how it
  // is read.
  ar->ReadRecordHead(baseName, baseVersion);
  return VQ_ABObj_Constructor::Read(ar, baseVersion);
}

bool ReadParticleSystemCtrl(VQ_Archive& ar, ZQK_ParticleSystemCtrl& system) {
  zqk_string name;
  int32_t version = 0;
  // The name is read only to move past it and is not compared, so the caller must already know the
  // record's type.
  ar->ReadRecordHead(name, version);
  return system.Read(ar, version);
}

bool WriteParticleSystemCtrl(VQ_Archive& ar, ZQK_ParticleSystemCtrl& system) {
  ar->WriteRecordHead(u"ZQK_ParticleSystemCtrl", ZQK_ParticleSystemCtrl::kRecordVersion);
  // The order from here on must mirror Read's branch for version 5 and up: appearance version,
  // shape name, appearance, speed, base record. The shape name is written here because the
  // appearance's own version-dependent part starts after it.
  ar->Write(int32_t{ZQK_ParticleAppearance::kRecordVersion});
  ar->Write(system.appearance.shapeName.value);
  system.appearance.Write(ar);
  ar->Write(static_cast<uint32_t>(system.speed.value));
  return WriteABObjConstructor(ar, system);
}
