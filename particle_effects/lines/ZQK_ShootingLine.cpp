// The shooting line: shots started by the timer, moved with their head, drawn from tail to
// tracker every frame.
#include "particle_effects/lines/ZQK_ShootingLine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>

#include "base/Random.h"
#include "gfx/Log.h"
#include "particles/system/ParticleRoutines.h"
#include "particles/system/RecordFields.h"
#include "scene/params/ParamRecords.h"
#include "scene/paths/DX_SmartPnt.h"

using particle_records::ReadI32;
using particle_records::ReadU32;

namespace {

// Fires shots along a path: a timer decides how many start in a step, and each shot pairs a head
// in the base's particle list with a tracker and a tail that mark the ends of its ribbon. Update
// moves them, erases finished shots, counts the quads needed, locks the strip layer once and lets
// WriteShot fill it shot by shot. AttachMech must come first, since it makes the cursor that
// CreateShot hands to the particles and fills the samples the ribbons are read from.
constexpr int kLateralFactor = 6;

float Unit() { return static_cast<float>(base::Rand()) / 32767.0f; }

// The cap can be hit on every step, so the atomic flag lets the message through once per process,
// whichever line or thread comes first.
void LogShotsCapped() {
  static std::atomic<bool> logged{false};
  if (logged.exchange(true)) return;
  gfx::Log("shooting line: no shot starts while heads and shots number " +
           std::to_string(ZQK_ParticlePool::kMaxParticles));
}

}  // namespace

ZQK_ShootingLine::ZQK_ShootingLine()
    : shots(ZQK_PoolAllocator<ZQK_Shot>(pool.Get())) {
  shotSpeed.SetScale(1.0f, 0.0f);
  // A stored value of 50 becomes 0.01 radians per path unit, so one full wave takes about 628
  // units.
  waveFrequency.SetScale(0.0002f, 0.0f);
}

// The cursor is left out because it holds the address of the other object's samples. The shots
// list is built on this object's own pool.
ZQK_ShootingLine::ZQK_ShootingLine(const ZQK_ShootingLine& o)
    : ZQK_ParticleSystemCtrl(o),
      path(o.path),
      lineAppearance(o.lineAppearance),
      surface(o.surface),
      shotTimer(o.shotTimer),
      shotSpeed(o.shotSpeed),
      waveAmplitude(o.waveAmplitude),
      trailLength(o.trailLength),
      width(o.width),
      waveFrequency(o.waveFrequency),
      showParticles(o.showParticles),
      spare1(o.spare1),
      spare2(o.spare2),
      samples(o.samples),
      shots(ZQK_PoolAllocator<ZQK_Shot>(pool.Get())) {}

ZQK_ShootingLine::~ZQK_ShootingLine() {
  shots.clear();
  particles.clear();
}

// ---- frame ----

int ZQK_ShootingLine::DrawsToLightMap() const {
  return LineLightMapCount(lineAppearance, showParticles.value, appearance);
}

void ZQK_ShootingLine::AttachMech(ZQK_ParticleSystemMech* render) {
  ZQK_ParticleSystemCtrl::AttachMech(render);
  render->SetLayerCount(2);
  lineAppearance.LoadTextures();
  PrepareLineLayer(lineAppearance, surface);
  path.RebuildSamples();
  // The cursor keeps the address of the vector, not of its elements, so the samples may be filled
  // afterwards and resampled later.
  cursor = ZQK_ParticlePool::Make<ZQK_PathCursor>(pool.Get(), &samples);
  path.Sample(samples, kStepsPerSegment, false);
}

// The time one shot needs to cross the whole path: 1000 units at 250 per second give 4 seconds,
// enough to populate it from end to end.
float ZQK_ShootingLine::GetPrewarmTime() const { return path.totalLength / shotSpeed.result; }

void ZQK_ShootingLine::Reset() {
  if (timing.TypeIndex() != 0) {
    particles.clear();
    return;
  }
  RunPrewarm(GetPrewarmTime(), [this] {
    Simulate(kPrewarmStep);
    // Simulate moves only the heads, so the trackers take the same step here. The tails can wait,
    // because Update derives their distance from the tracker.
    for (ZQK_Shot& shot : shots) shot.tracker->Step(kPrewarmStep);
  });
}

// The smaller of two limits, never below 0. A running shot counts twice while its head lives, once
// in each list. Pool room for 10 particles allows 3 shots, as the division rounds down.
int ZQK_ShootingLine::ShotRoom() const {
  const auto live = static_cast<long>(particles.size() + shots.size());
  const long byCount = ZQK_ParticlePool::kMaxParticles - live;
  const long byPool = pool->Room() / 3;
  return static_cast<int>(std::max(0L, std::min(byCount, byPool)));
}

void ZQK_ShootingLine::EmitParticles(float step, ZQK_Newborns&) {
  if (path.GetCount() < 2) return;
  const ZQK_Timing* timeline = timing.Current();
  // Without a timeline the timer runs at the full rate.
  const float value = timeline != nullptr ? timeline->GetValue() : 1.0f;
  const int room = ShotRoom();
  if (room == 0) LogShotsCapped();
  const int n = shotTimer.Count(value * step, room);
  const base::Vec3 first = path.GetPoint(0)->Position();
  for (int i = 0; i < n; ++i) {
    ZQK_ParticleHandle head = NewParticle(*pool, first);
    if (!head) return;
    const float phase = Unit() * 6.2831855f;
    // On failure the head has not been listed yet, so nothing half-built stays behind, and the
    // rest of this step's shots are dropped.
    if (!CreateShot(head, phase)) return;
    // The new tracker gets its matching first step in Update, or in the pre-warm loop, right after
    // Simulate. Leaving this step out would put the head one step behind its ribbon.
    head->Step(step);
    particles.push_back(head);
  }
}

bool ZQK_ShootingLine::CreateShot(ZQK_ParticleHandle& head, float phase) {
  ZQK_Particle& h = *head;
  // Slot 6, the index kLateralFactor names, holds a random sideways factor from -1 to 1 when
  // base::Rand covers 0 to 32767. CreateShot copies it to the tracker and the tail, which must
  // share it to lie on the same wave.
  h.values[6] = Unit() * 2.0f - 1.0f;
  appearance.InitParticle(h, ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstPath>(
                                 pool.Get(), path.totalLength, &shotSpeed, &path));
  AddShotWave(h, phase);
  h.Attach<IPR_PathPoint>(false, cursor, &waveAmplitude);
  ZQK_Shot shot;
  shot.phase = phase;
  shot.tracker = NewParticle(*pool, {});
  shot.tail = NewParticle(*pool, {});
  if (!shot.tracker || !shot.tail) return false;
  for (ZQK_Particle* p : {shot.tracker.Get(), shot.tail.Get()}) {
    p->values[6] = h.values[6];
    AddShotWave(*p, phase);
    p->Attach<IPR_PathPoint>(false, cursor, &waveAmplitude);
  }
  // An infinite lifetime keeps the tracker going past the path's end, where the head's own routine
  // is bounded by the path length. The ribbon can then run out behind it. The tail gets no such
  // routine, as Update sets its distance directly.
  shot.tracker->SetPrimaryRoutine(ZQK_ParticlePool::MakeAs<InnerParticleRoutine, IPR_ConstDistance>(
      pool.Get(), std::numeric_limits<float>::infinity(), &shotSpeed));
  shots.push_back(std::move(shot));
  return true;
}

void ZQK_ShootingLine::AddShotWave(ZQK_Particle& p, float phase) {
  p.Attach<IPR_Harmonic>(true, kLateralFactor, phase, 0.0f, waveFrequency.result, 1.0f);
}

void ZQK_ShootingLine::Update(double time) {
  speed.AdvanceClock(time);
  appearance.Tick(time);
  const float step = speed.step;
  Simulate(step);
  if (mech == nullptr) return;
  appearance.WriteVertices(particles, *mech, appearance.size.value, 0);

  const float L = path.totalLength;
  const auto TL = static_cast<float>(trailLength.value);
  long needed = 0;
  for (auto it = shots.begin(); it != shots.end();) {
    ZQK_Particle& tracker = *it->tracker;
    ZQK_Particle& tail = *it->tail;
    tracker.Step(step);
    // The tail waits at the path's start until the trail has reached its full length: with TL =
    // 200, a tracker at 120 gives 0 and one at 450 gives 250.
    const float h = std::max(tracker.values[0] - TL, 0.0f);
    tail.values[0] = h;
    // With L = 1000 and TL = 200 the shot is erased once its tracker is beyond 1200. The iterator
    // comes from erase, so the loop must not advance it again.
    if (h > L) {
      it = shots.erase(it);
      continue;
    }
    // A zero step refreshes the tail's position and pathPoint for the distance just written,
    // without moving it further.
    tail.Step(0.0f);
    // One quad for each sample between tail and tracker plus the closing one: samples 10 and 14
    // need 5. This must match what WriteShot produces.
    if (TL > 0.0f) needed += std::max(tracker.pathPoint - tail.pathPoint, 0) + 1;
    ++it;
  }
  // Capped so that four vertices per quad still fit in an int.
  const int q = static_cast<int>(std::min<long>(needed, std::numeric_limits<int>::max() / 4));
  DX_V::PCT* quads = LockStrip(*mech, 1, q, lineAppearance);
  if (quads == nullptr) return;
  const float T = StripTextureLength(lineAppearance, width.width);
  int written = 0;
  for (const ZQK_Shot& shot : shots) {
    // WriteShot always writes its closing quad, so it may be called only while at least one quad
    // is free.
    if (written >= q) break;
    if (TL > 0.0f) written += WriteShot(shot, quads + 4 * written, q - written, T);
  }
  mech->UnlockLayer(1);
  mech->SetQuadCount(1, written);
}

void ZQK_ShootingLine::Render(VQ_2D_Light* target, int* lightMapCounter) {
  RenderLine(lineAppearance, surface, showParticles.value, appearance, mech, 1, 0, target,
             lightMapCounter);
}

// ---- trails ----

float ZQK_ShootingLine::SampleDistance(int k) const {
  // Sample k begins where sample k - 1 ends, hence the index one lower. With four samples reaching
  // 3, 6, 9 and 12, k = 2 gives 6 and a k of 3 or more gives 9.
  const int n = static_cast<int>(samples.size());
  if (k <= 0 || n < 2) return 0.0f;
  return samples[static_cast<size_t>(std::min(k, n - 1) - 1)].reach;
}

// Runs from 0 one trail length behind the tracker to 1 at the tracker: tracker 450, TL 200 and age
// 300 give 0.25. A young trail starts higher, at 0.4 for tracker 120 and age 0. TL must be above
// 0, which Update checks before drawing.
float ZQK_ShootingLine::ShotFraction(const ZQK_Shot& shot, float age) const {
  const auto TL = static_cast<float>(trailLength.value);
  return 1.0f - (shot.tracker->values[0] - age) / TL;
}

ZQK_StripPoint ZQK_ShootingLine::ShotPoint(const ZQK_Shot& shot, const base::Vec3& position,
                                           const base::Vec3& velocity, float age,
                                           float textureLength) const {
  ZQK_StripPoint p;
  p.position = position;
  p.direction = base::Vec3Normalize(velocity);
  const float opacity = TaperEnvelope(lineAppearance.opacityEnvelope, ShotFraction(shot, age)) *
                        static_cast<float>(lineAppearance.colors.opacity.result);
  StripColor(lineAppearance, opacity, p.color);
  // Taken from the distance along the path, not along the trail, so the texture stays put while
  // the ribbon slides over it.
  p.v = StripFraction(age, textureLength);
  return p;
}

int ZQK_ShootingLine::WriteShot(const ZQK_Shot& shot, DX_V::PCT* quads, int room,
                                float textureLength) const {
  const ZQK_Particle& tracker = *shot.tracker;
  const ZQK_Particle& tail = *shot.tail;
  const float lateral = tail.values[6] * static_cast<float>(waveAmplitude.value);
  const float w = waveFrequency.result;
  // The walker's point at sample k: on the path, sideways by the shot's wave at its distance.
  const auto walker = [&](int k, float age, base::Vec3& position, base::Vec3& velocity) {
    // Each sample gets the wave offset for its own distance: a factor of -0.5 and an amplitude of
    // 40 swing it by at most 20 to either side.
    const float side = std::cos(age * w + shot.phase) * lateral;
    PathPointAt(samples, side, k, position, velocity);
  };
  const auto widthAt = [&](float age) { return width.At(ShotFraction(shot, age)); };
  // The tail point starts without edges, since its direction is taken from the chord to the next
  // point, which is known only once that point exists.
  const auto ready = [&](ZQK_StripPoint& previous, const ZQK_StripPoint& current) {
    if (previous.edgesReady != 0.0f) return;
    previous.direction = base::Vec3Normalize(current.position - previous.position);
    SetEdges(previous, widthAt(tail.values[0]) * 0.5f);
  };

  ZQK_StripPoint previous =
      ShotPoint(shot, tail.position, tail.velocity, tail.values[0], textureLength);
  int written = 0;
  // Stops one quad short of room, because the closing quad below is written in any case.
  for (int k = tail.pathPoint + 1; k <= tracker.pathPoint && written < room - 1; ++k) {
    const float age = SampleDistance(k);
    base::Vec3 position = tail.position, velocity = tail.velocity;
    walker(k, age, position, velocity);
    ZQK_StripPoint current = ShotPoint(shot, position, velocity, age, textureLength);
    ready(previous, current);
    WriteSegmentQuad(quads + 4 * written, previous, widthAt(age), current);
    previous = current;
    ++written;
  }
  const float L = path.totalLength;
  base::Vec3 position = tracker.position, velocity = tracker.velocity;
  float age = tracker.values[0];
  // Once the tracker has reached or passed the end, the ribbon stops at the last sample. With L =
  // 1000, tracker 1100 and TL 200 it spans 900 to 1000 and ends at fraction 0.5, so the taper
  // continues smoothly as it runs out.
  if (!(L > age)) {
    age = L;
    walker(static_cast<int>(samples.size()) - 1, age, position, velocity);
  }
  ZQK_StripPoint current = ShotPoint(shot, position, velocity, age, textureLength);
  ready(previous, current);
  // The end takes the direction of the previous point, which keeps the closing quad's two ends
  // parallel.
  current.direction = previous.direction;
  WriteSquareQuad(quads + 4 * written, previous, widthAt(age), current);
  return written + 1;
}

// ---- record ----

bool ZQK_ShootingLine::Read(VQ_Archive& ar, int32_t version) {
  ReadBSplinePntVector(ar, path.points);
  ReadLineAppearance(ar, lineAppearance);
  float shortest = 0.0f, longest = 0.0f;
  ar->Read(shortest);
  ar->Read(longest);
  shotTimer.minimum.Assign(shortest);
  shotTimer.maximum.Assign(longest);
  shotSpeed.SetValue(ReadU32(ar));
  waveAmplitude.Assign(ReadU32(ar));
  trailLength.Assign(ReadU32(ar));
  width.width.SetValue(ReadU32(ar));
  ReadTaperParams(ar, width.envelope);
  waveFrequency.SetValue(ReadU32(ar));
  showParticles.Assign(ReadI32(ar));
  float a = 0.0f, b = 0.0f;
  ar->Read(a);
  ar->Read(b);
  spare1.Assign(a);
  spare2.Assign(b);
  const bool ok = ReadParticleSystemCtrl(ar, *this);
  if (version < 2) ExchangeAppearances(lineAppearance, appearance);
  return ok;
}

bool ZQK_ShootingLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kRecordVersion);
  WriteBSplinePntVector(ar, path.points);
  WriteLineAppearance(ar, lineAppearance);
  ar->Write(shotTimer.minimum.value);
  ar->Write(shotTimer.maximum.value);
  // The raw value is stored here, and likewise for the wave frequency, not the scaled result:
  // SetValue applies the scale again on reading.
  ar->Write(static_cast<uint32_t>(shotSpeed.value));
  ar->Write(static_cast<uint32_t>(waveAmplitude.value));
  ar->Write(static_cast<uint32_t>(trailLength.value));
  ar->Write(static_cast<uint32_t>(width.width.value));
  WriteTaperParams(ar, width.envelope);
  ar->Write(static_cast<uint32_t>(waveFrequency.value));
  ar->Write(int32_t{showParticles.value});
  ar->Write(spare1.value);
  ar->Write(spare2.value);
  return WriteParticleSystemCtrl(ar, *this);
}
