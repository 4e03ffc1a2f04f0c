// The discharge (see VQ_DischargeFXConstructor.h).
#include "sprites/fx/VQ_DischargeFXConstructor.h"

#include <cmath>
#include <utility>

#include "base/Random.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

// Draws a jagged bolt between two points as a chain of sprites, one per segment, that morphs from
// one random path to the next. InitSprite builds both paths, UpdateGlow replaces them at intervals
// and rewinds segmentIndex, and each UpdateSprite call takes the next segment. UpdateGlow
// therefore has to run before the sprites of a frame, and these must be updated in chain order.
float Unit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

// The unit vector of v; `zero` when v has no length (or no finite one).
base::Vec3 UnitOr(base::Vec3 v, base::Vec3 zero) {
  const float length = base::Vec3Length(v);
  // The negated test also catches a NaN length.
  if (!(length > 0.0f) || !std::isfinite(length)) return zero;
  return v * (1.0f / length);
}

void SetPercent(UINTSclaleTo<float>& param, float scale, float offset, unsigned value) {
  // Scale first, so that the value is converted with it.
  param.SetScale(scale, offset);
  param.SetValue(value, nullptr);
}

}  // namespace

VQ_DischargeFXConstructor::VQ_DischargeFXConstructor() {
  SetPercent(jitter, 0.01f, 0.0f, 50);
  // The negative scale makes larger values flicker faster: 0 gives a period of 0.1 s, 100 gives 0.
  SetPercent(flickerPeriod, -0.001f, 0.1f, 100);
  SetPercent(morphRate, 0.1f, 0.0f, 50);
  effectLink = VQ_HLSLEffectFile(kGlowEffectId, kLibraryFileName);
  size.value = 50;
  blendMode.value = 1;
  colour.value = 0x00FFFFCCu;
  glowColour.value = 0x00FF9900u;
}

bool VQ_DischargeFXConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_DischargeFXConstructor", kVersion);
  for (const base::Vec3& p : {startPoint.value, endPoint.value}) {
    ar->Write(p.x);
    ar->Write(p.y);
    ar->Write(p.z);
  }
  ar->Write(static_cast<uint32_t>(jitter.value));
  ar->Write(static_cast<int32_t>(pictureChoice.value));
  ar->Write(static_cast<uint32_t>(flickerPeriod.value));
  ar->Write(static_cast<uint32_t>(morphRate.value));
  return VQ_GlowEffectCtrl::Write(ar);
}

bool VQ_DischargeFXConstructor::Read(VQ_Archive& ar, int32_t) {
  for (base::Vec3* p : {&startPoint.value, &endPoint.value}) {
    ar->Read(p->x);
    ar->Read(p->y);
    ar->Read(p->z);
  }
  uint32_t u = 0;
  int32_t choice = 0;
  ar->Read(u);
  // SetValue is used so the scaled result follows, with the scales set by the constructor.
  jitter.SetValue(u, nullptr);
  ar->Read(choice);
  pictureChoice.value = choice;
  ar->Read(u);
  flickerPeriod.SetValue(u, nullptr);
  ar->Read(u);
  morphRate.SetValue(u, nullptr);
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  return VQ_GlowEffectCtrl::Read(ar, base_version);
}

void VQ_DischargeFXConstructor::Reset() {
  // View time restarts the comparison in UpdateGlow from zero.
  regenerationTime = 0.0;
  VQ_GlowEffectCtrl::Reset();
}

// Fills as many segments as the caller has sized the path for, walking from the start and aiming
// each one at the end point anew, so earlier deviations are corrected on the way.
void VQ_DischargeFXConstructor::BuildBoltPath(std::vector<VQ_BoltSegment>& path) const {
  const base::Vec3 s = startPoint.value, e = endPoint.value;
  const size_t n = path.size();
  const float j = jitter.result;
  const base::Vec3 whole = e - s;
  // One side vector, square to the whole bolt, serves all segments. Points with the same x and y
  // fall back to (0, -1, 0).
  const base::Vec3 side = UnitOr({whole.y, -whole.x, 0.0f}, {0.0f, -1.0f, 0.0f});
  base::Vec3 c = s;
  for (size_t i = 0; i < n; ++i) {
    const base::Vec3 d = e - c;
    // An equal share of the distance left: 100 pixels and 4 segments give 25 for the first. The
    // last one takes all that remains.
    const float length = base::Vec3Length(d) / static_cast<float>(n - i);
    base::Vec3 v = d;
    // The last segment gets no jitter, so the bolt ends on the end point.
    if (i + 1 != n) {
      // Both factors lie between -j and j. For d = (100, 0) and r2 = 0.3 the step heads along
      // (100, 30); only its direction is used.
      const float r1 = Unit() * 2.0f * j - j;
      const float r2 = Unit() * 2.0f * j - j;
      v = {d.x + r1 * d.y, d.y + r2 * d.x, 2.0f * d.z};
    }
    VQ_BoltSegment& segment = path[i];
    segment.direction = UnitOr(v, {1.0f, 0.0f, 0.0f});
    segment.side = side;
    const base::Vec3 q = c + segment.direction * length;
    segment.midpoint = (c + q) * 0.5f;
    segment.length = length;
    c = q;
  }
}

VQ_BoltSegment VQ_DischargeFXConstructor::LerpBoltSegment(const VQ_BoltSegment& a,
                                                          const VQ_BoltSegment& b, float f) {
  VQ_BoltSegment out;
  out.midpoint = a.midpoint + (b.midpoint - a.midpoint) * f;
  out.direction = a.direction + (b.direction - a.direction) * f;
  out.side = a.side + (b.side - a.side) * f;
  out.length = a.length + (b.length - a.length) * f;
  return out;
}

// The sprite itself is not touched. Two separate paths are drawn so that the first morph already
// has different ends.
void VQ_DischargeFXConstructor::InitSprite(VQ_Sprite&) {
  const size_t n = UsedSpriteCount();
  previousPath.resize(n);
  currentPath.resize(n);
  BuildBoltPath(previousPath);
  BuildBoltPath(currentPath);
}

void VQ_DischargeFXConstructor::UpdateGlow() {
  segmentIndex = 0;
  if (viewTotal - regenerationTime > kRegenerationTime) {
    regenerationTime = viewTotal;
    // The old target becomes the start of the next morph, whose factor begins again at 0.
    previousPath = currentPath;
    BuildBoltPath(currentPath);
  }
}

void VQ_DischargeFXConstructor::UpdateSprite(VQ_Sprite& sprite) {
  const size_t index = static_cast<size_t>(segmentIndex);
  const unsigned n = UsedSpriteCount();
  // A sprite beyond the built paths, as when the count has grown since InitSprite, keeps its
  // earlier geometry.
  if (index < previousPath.size() && index < currentPath.size()) {
    // At the default morph value of 50 the rate is 5, so 0.1 s gives f = 0.5, halfway between the
    // paths. The factor is not clamped.
    const float f = static_cast<float>(viewTotal - regenerationTime) * morphRate.result;
    const VQ_BoltSegment segment = LerpBoltSegment(previousPath[index], currentPath[index], f);
    sprite.firstAxis = segment.direction;
    sprite.secondAxis = segment.side;
    sprite.halfWidth = segment.length * 0.5f;
    sprite.halfHeight = static_cast<float>(size.value) * 0.5f;
    sprite.directionFactors = {0.0f, 0.0f, 0.0f};
    sprite.velocity = {0.0f, 0.0f, 0.0f};
    sprite.position = segment.midpoint;
  }
  if (lastTime - sprite.timer > static_cast<double>(flickerPeriod.result)) {
    sprite.timer = lastTime;
    // Picks the lower or upper half of the picture, then mirrors it in half the cases, giving four
    // equally likely looks.
    if ((base::Rand() & 1) == 0) {
      sprite.v0 = 0.5f;
      sprite.v1 = 1.0f;
    } else {
      sprite.v0 = 0.0f;
      sprite.v1 = 0.5f;
    }
    if ((base::Rand() & 1) != 0) std::swap(sprite.v0, sprite.v1);
  }
  // Inner joints leave out the outer 0.195 of the picture, so only the bolt's two ends show it.
  // Three segments span 0 to 0.805, 0.195 to 0.805 and 0.195 to 1.
  sprite.u0 = segmentIndex == 0 ? 0.0f : 0.195f;
  sprite.u1 = n > 0 && index == n - 1 ? 1.0f : 0.805f;
  // Advanced even when no segment was found, to keep sprites and segments paired.
  ++segmentIndex;
  sprite.color = MakeSpriteColour(*this, sprite.phase);
}

void VQ_DischargeFXConstructor::CreateDeviceObjects() {
  // Calls the FX level directly, passing over the glow level's own step.
  VQ_FXParticleSystemCtrl::CreateDeviceObjects();
  imageLink.value = VQ_FileLink3(pictureChoice.value != 0 ? kThickPicture : kThinPicture,
                                 kLibraryFileName)
                        .value;
  LoadGlowTextures();
}
