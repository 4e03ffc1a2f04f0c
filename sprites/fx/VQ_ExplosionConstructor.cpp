// The explosion (see VQ_ExplosionConstructor.h).
#include "sprites/fx/VQ_ExplosionConstructor.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "generators/GenCommon.h"
#include "gfx/effect/Effect.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/TimeLines.h"
#include "sprites/sprite/VQ_Sprite.h"

namespace {

// (r, g, b) / 255 of a colour value, red its low byte.
void ColourFloats(COLORREF c, float (&out)[3]) {
  out[0] = static_cast<float>(c & 0xFFu) / 255.0f;
  out[1] = static_cast<float>((c >> 8) & 0xFFu) / 255.0f;
  out[2] = static_cast<float>((c >> 16) & 0xFFu) / 255.0f;
}

// v - floor(v): in [0, 1) for every finite v.
double Wrapped(double v) {
  const double w = v - std::floor(v);
  return w < 1.0 ? w : 0.0;  // a tiny negative v rounds up to 1
}

// The first explosions stored fixed durations (milliseconds): a random timeline whose off and
// on ranges are those durations (hundredths of a second), made the current one.
void InstallLegacyTiming(ZQK_SmartTiming& timing, const uint32_t (&legacy)[5]) {
  // The factory returns a general timing, so the cast checks that a random timeline really came
  // back. On a mismatch the object is deleted (a null pointer is harmless there) and the timing
  // stays as the record left it.
  ZQK_Timing* made = ZQK_Timing::CreateByName(u"ZQK_RandomTimeLine");
  auto* random = dynamic_cast<ZQK_RandomTimeLine*>(made);
  if (random == nullptr) {
    delete made;
    return;
  }
  const uint32_t fadeIn = legacy[0], on = legacy[1], fadeOut = legacy[2];
  // Summed in 64 bits: two parts near 2^32 ms must not wrap to a short pause.
  const auto off = static_cast<uint32_t>((uint64_t{legacy[3]} + legacy[4]) / 10);
  ZQK_RandomTimes& times = random->times;
  times.waitRange.min.SetValue(off);
  times.waitRange.max.SetValue(off);
  // The division by 10 turns milliseconds into hundredths of a second: 1500 becomes 150, and
  // anything under 10 becomes 0. Equal ends leave the random range a single value, which keeps the
  // old fixed duration.
  times.onRange.min.SetValue(on / 10);
  times.onRange.max.SetValue(on / 10);
  times.fadeIn.SetValue(fadeIn / 10);
  times.fadeOut.SetValue(fadeOut / 10);
  timing.value = 1;
  timing.SetTiming(random);
}

}  // namespace

VQ_ExplosionConstructor::VQ_ExplosionConstructor() {
  noise1.SetScale(-0.01f, 1.0f);
  noise1.SetValue(21, nullptr);
  noise2.SetScale(0.01f, 0.0f);
  noise2.SetValue(15, nullptr);
  noise3.SetScale(0.01f, 0.0f);
  noise3.SetValue(42, nullptr);
  ownSpeed.SetScale(0.005f, 0.0f);
  ownSpeed.SetValue(50, nullptr);
  size.value = 250;
  speed.value = 100;
}

// The order here must match Read field for field. The legacy timing block is not written, because
// Read expects it only below version 2.
bool VQ_ExplosionConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(static_cast<uint32_t>(noise1.value));
  ar->Write(static_cast<uint32_t>(noise2.value));
  ar->Write(static_cast<uint32_t>(noise3.value));
  ar->Write(static_cast<uint32_t>(driftDirection.value));
  ar->Write(static_cast<uint32_t>(ownSpeed.value));
  ar->Write(static_cast<uint32_t>(seed.value));
  ar->Write(static_cast<int32_t>(randomShifts.value));
  ar->Write(static_cast<int32_t>(secondColour.value));
  return VQ_StatBaseFXCtrl::Write(ar);
}

bool VQ_ExplosionConstructor::Read(VQ_Archive& ar, int32_t version) {
  uint32_t u = 0;
  for (UINTSclaleTo<float>* noise : {&noise1, &noise2, &noise3}) {
    ar->Read(u);
    noise->SetValue(u, nullptr);
  }
  ar->Read(u);
  driftDirection.value = u;
  driftDirection.UpdateVectors();
  ar->Read(u);
  ownSpeed.SetValue(u, nullptr);
  uint32_t legacy[5] = {};  // fade-in, on, fade-out, off part 1, off part 2
  // In versions 0 and 1 these five words stand between the own speed and the seed. They must be
  // consumed here, or every later field would be read from the wrong place.
  if (version < 2)
    for (uint32_t& v : legacy) ar->Read(v);
  ar->Read(u);
  seed.value = u;
  int32_t i = 0;
  ar->Read(i);
  randomShifts.value = i;
  ar->Read(i);
  secondColour.value = static_cast<COLORREF>(i);
  zqk_string baseName;
  int32_t baseVersion = 0;
  ar->ReadRecordHead(baseName, baseVersion);
  const bool ok = VQ_StatBaseFXCtrl::Read(ar, baseVersion);
  // Done after the base record, so that this timeline is the last one set. It happens even when
  // the base read returned false.
  if (version < 2) InstallLegacyTiming(timing, legacy);
  return ok;
}

void VQ_ExplosionConstructor::Reset() {
  previousShift = {0.0f, 0.0f};
  currentShift = {0.0f, 0.0f};
  // A count of 1 makes the next seeded NextShift restart the sequence. As the last period is kept,
  // that call waits for the next whole view second: at view time 7.4 with last period 7, it comes
  // at 8.
  periodCount = 1;
  ownSpeed.total = 0.0;
  ownSpeed.last = 0.0;
}

void VQ_ExplosionConstructor::NextShift() {
  if (randomShifts.value != 0) {
    const float x = RandUnit();
    const float y = RandUnit();
    currentShift = {x, y};
    return;
  }
  // Only the first call of a run seeds the stream; the count is then 2, so later calls continue
  // the sequence.
  if (periodCount == 1) shiftStream.Seed(seed.value);
  // x takes the first number of each pair and y the second; swapping the draws would change the
  // pattern a seed gives.
  const float x = shiftStream.NextUnit();
  const float y = shiftStream.NextUnit();
  currentShift = {x, y};
  // The count stops at its maximum, since an overflow is undefined and a return to 1 would reseed
  // the stream.
  if (periodCount < INT32_MAX) ++periodCount;
}

base::Vec2 VQ_ExplosionConstructor::Drift() const {
  const double t = ownSpeed.total;
  // With direction x 1 and total 2.25 the product is -2.25, and wrapping gives -2.25 + 3 = 0.75.
  // The wrapping is done in double, before the cast, so a long-running clock loses little
  // precision.
  return {static_cast<float>(Wrapped(-static_cast<double>(driftDirection.direction.x) * t)),
          static_cast<float>(Wrapped(-static_cast<double>(driftDirection.direction.y) * t))};
}

void VQ_ExplosionConstructor::UpdateSprite(VQ_Sprite& sprite) {
  // The clock steps before the state is looked at, so the off branch also clears the step just
  // taken.
  ownSpeed.AdvanceClock(viewTotal);
  const int state = TimelineState(*this);
  if (state == ZQK_Timing::kOff) {
    previousShift = {0.0f, 0.0f};
    currentShift = {0.0f, 0.0f};
    periodCount = 1;
    ownSpeed.last = 0.0;
    ownSpeed.total = 0.0;
  }
  sprite.position = position.value;
  float f = 1.0f;
  // Colour and phase are set only during the fade-in; the on and fade-out states keep the last
  // ones. The phase reaches 1 at a timeline value of 0.2, while the size factor rises from 0.25 at
  // 0 to 1 at 1.
  if (state == ZQK_Timing::kFadingIn) {
    const float v = TimelineValue();
    sprite.phase = std::min(v * 5.0f, 1.0f);
    sprite.color = MakeSpriteColour(*this, sprite.phase);
    f = v * 3.0f * 0.25f + 0.25f;
  }
  // The shift halves in whole numbers, so sizes 250 and 251 both give 125. At the start of a
  // fade-in that becomes 31.25.
  const float half = state == ZQK_Timing::kOff ? 0.0f : static_cast<float>(size.value >> 1) * f;
  sprite.halfWidth = half;
  sprite.halfHeight = half;
}

void VQ_ExplosionConstructor::CreateDeviceObjects() {
  VQ_StatBaseFXCtrl::CreateDeviceObjects();
  // Released first, so that without a document manager the textures are empty rather than left
  // from an earlier call.
  gradientTexture.Reset();
  noiseTexture.Reset();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    gradientTexture = manager->GetTextures(imageLink).CurrentFrame();
    noiseTexture = manager->GetTextures(overlayLink).CurrentFrame();
  }
  NextShift();
}

bool VQ_ExplosionConstructor::PrepareDraw(VQ_2D_Light*, ParticleGeomArray&) {
  if (!effect) return false;
  float color1[3], color2[3];
  ColourFloats(colour.value, color1);
  ColourFloats(secondColour.value, color2);
  const float noiseParams[3] = {noise1.result, noise2.result, noise3.result};
  const double n = std::floor(viewTotal);
  const auto p = static_cast<float>(viewTotal - n);
  // At view time 7.4 the whole second is 7 and the cross-fade stands at 0.4. A jump over several
  // seconds still brings one new shift, because the last period is set straight to the current
  // second.
  if (n > lastPeriod) {
    previousShift = currentShift;
    NextShift();
    lastPeriod = n;
  }
  const base::Vec2 d = Drift();
  const int state = TimelineState(*this);
  const float v = TimelineValue();
  // Each phase is 0 outside its own fade. A timeline value of 0.25 gives a third phase of 0.75
  // when fading out, or a first phase of 1.5 when fading in.
  const float phase3 = state == ZQK_Timing::kFadingOut ? 1.0f - v : 0.0f;
  const float phase1 = state == ZQK_Timing::kFadingIn ? (1.0f - v) * 2.0f : 0.0f;
  const float noiseShift[4] = {previousShift.x + d.x, previousShift.y + d.y,
                               currentShift.x + d.x, currentShift.y + d.y};
  const float time[2] = {p, 1.0f - p};
  const float phase3rd[2] = {phase3, 1.0f - phase3};
  gfx::Effect& e = *effect;
  e.SetTechnique("Main");
  e.SetTexture("GradientTex", gradientTexture.Get());
  e.SetTexture("NoiseTex", noiseTexture.Get());
  e.SetFloatArray("color1", color1, 3);
  e.SetFloatArray("color2", color2, 3);
  e.SetFloatArray("noise_shift", noiseShift, 4);
  e.SetFloatArray("noise_params", noiseParams, 3);
  e.SetFloatArray("time", time, 2);
  e.SetFloatArray("phase_3rd", phase3rd, 2);
  e.SetFloat("phase_1st", phase1);
  return true;
}
