// The records of the bursts, fountains, splashes, sprays and their effects from hand-written
// bytes: every burst version to its values, the old fountain, splash and spray layouts with the
// fade conversion (zero and wrapping sums included), the effects' own fields ahead of any
// fountain or spray layout, the current records written back byte for byte, and records cut
// anywhere failing with the record and offset.
#include <gtest/gtest.h>

#include <memory>

#include "host/classes/SceneClasses.h"
#include "particle_effects/FountainEffects.h"
#include "particle_effects/SprayEffects.h"
#include "tests/particle_effects/bursts/BurstBytes.h"
#include "tests/particles/ParticleFixture.h"

using namespace burst_test;

namespace {

// Reads one object through a file source and returns it as T, or null after a recorded failure if
// the class does not match. Callers therefore assert on the result before using it.
template <class T>
std::unique_ptr<T> ReadAs(const Bytes& bytes) {
  RegisterAllSceneClasses();
  fixture::Reader r(fixture::Source::File, bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  auto* typed = dynamic_cast<T*>(object.get());
  EXPECT_NE(typed, nullptr);
  if (typed == nullptr) return nullptr;
  // Ownership moves from the base pointer to the typed one. Without the release both would delete
  // the same object. On the null path above, the base pointer still owns the object and frees it.
  object.release();
  return std::unique_ptr<T>(typed);
}

TEST(BurstRecord, EveryVersionReadsToItsValues) {
  // Version 5 is one above what the current records carry and has the layout of 4, so it must give
  // the same values. Version 1 alone is written with gravity direction 0, to reach the other
  // gravity mode.
  for (int v : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE("version " + std::to_string(v));
    const auto burst = ReadAs<ZQK_BurstPtclSys>(BurstRecord(v, OldTail(), v == 1 ? 0 : 1));
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->emitter.position.value, (base::Vec3{10, 20, 30}));
    EXPECT_EQ(burst->count.value, 7u);
    EXPECT_FLOAT_EQ(burst->speed.result, 100.0f);  // 25 x 4
    EXPECT_EQ(burst->range.value, 400u);
    EXPECT_EQ(burst->direction.value, 90u);
    // An angle of 90 points up, which is negative y on the screen.
    EXPECT_NEAR(burst->ScreenDirection().y, -1.0f, 1e-6f);  // the vectors follow the angle
    EXPECT_EQ(burst->direction.spread.value, 30u);
    const ZQK_ParticleAppearance& a = burst->appearance;
    // Gravity in 0 to 3 only: direction 0 gives mode 1, any other 2, and the forces go on.
    EXPECT_EQ(a.gravity.value, v <= 3 ? 4u : 0u);
    // Version 1 stores direction 0 and gets mode 1. Versions 0, 2 and 3 store 1 and get mode 2.
    // From version 4 there is no gravity field and the mode stays 0.
    EXPECT_EQ(a.gravityMode.value, v <= 3 ? (v == 1 ? 1 : 2) : 0);
    EXPECT_EQ(a.flags & ZQK_ParticleAppearance::kForces, v <= 3 ? 1 : 0);
    EXPECT_EQ(burst->aimMode.value, v >= 2 ? 1 : 0);
    EXPECT_EQ(burst->radius.value, v >= 2 ? 50u : 0u);
    // Fixed envelopes in 0 to 2.
    EXPECT_FLOAT_EQ(a.sizeEnvelope.riseEnd.result, 0.0f);
    EXPECT_FLOAT_EQ(a.sizeEnvelope.fallStart.result, 1.0f);
    EXPECT_FLOAT_EQ(a.opacityEnvelope.riseEnd.result, v <= 2 ? 0.1f : 0.0f);
    EXPECT_FLOAT_EQ(a.opacityEnvelope.fallStart.result, v <= 2 ? 0.6f : 1.0f);
    // The size sits in the system record after the burst's fields. Reading 40 shows that the
    // fields of this version were consumed to the exact byte.
    EXPECT_EQ(a.size.value, 40u);  // the system record follows
  }
}

TEST(BurstRecord, AnAppearanceRecordOverridesTheConvertedValues) {
  // Version 0 alone would leave the opacity envelope at 0.1 and 0.6. The tail is read after that
  // conversion, so its 20 and 80 must replace them.
  const auto burst = ReadAs<ZQK_BurstPtclSys>(BurstRecord(0, CurrentTail()));
  ASSERT_NE(burst, nullptr);
  const ZQK_ParticleAppearance& a = burst->appearance;
  EXPECT_FLOAT_EQ(a.opacityEnvelope.riseEnd.result, 0.2f);  // AppearanceBytes: 20 and 80
  EXPECT_FLOAT_EQ(a.opacityEnvelope.fallStart.result, 0.8f);
  EXPECT_EQ(a.gravity.value, 4u);  // the appearance's gravity value is 4 too
  EXPECT_EQ(a.flags, 0x11);
}

TEST(FountainRecord, OldLayoutAndEmbeddedBurst) {
  // The version 1 fountain has no nested burst record, yet it must go through the same
  // conversions: gravity direction 0 gives mode 1, and the opacity starts to fall at 0.6.
  const auto old = ReadAs<ZQK_FontainPtclSys>(FountainRecord(1, OldTail()));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->rate.rate.value, 60u);
  EXPECT_EQ(old->emitter.position.value, (base::Vec3{10, 20, 30}));
  EXPECT_FLOAT_EQ(old->speed.result, 100.0f);
  EXPECT_EQ(old->range.value, 400u);
  EXPECT_NEAR(old->ScreenDirection().y, -1.0f, 1e-6f);
  EXPECT_EQ(old->count.value, 0u);  // count, aim and radius keep their defaults
  EXPECT_EQ(old->aimMode.value, 0);
  EXPECT_EQ(old->appearance.gravityMode.value, 1);
  EXPECT_FLOAT_EQ(old->appearance.opacityEnvelope.fallStart.result, 0.6f);

  // The nested burst's version decides its conversion, not the fountain's. A version 3 burst
  // inside a version 2 fountain gets no fixed opacity envelope, so the fall starts at 1.0, while
  // the count and radius are present.
  const auto current = ReadAs<ZQK_FontainPtclSys>(FountainRecord(2, OldTail(), 3));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->rate.rate.value, 60u);
  EXPECT_FLOAT_EQ(current->rate.rate.result, 12.0f);
  EXPECT_EQ(current->count.value, 7u);
  EXPECT_EQ(current->radius.value, 50u);
  EXPECT_FLOAT_EQ(current->appearance.opacityEnvelope.fallStart.result, 1.0f);  // version 3
}

TEST(SplashRecord, CurrentAndOldLayouts) {
  const auto current = ReadAs<ZQK_SplashPtclSys>(SplashRecord(2, OldTail()));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->area.area.c3.value, (base::Vec3{100, 50, 0}));
  EXPECT_EQ(current->sector.position.value, (base::Vec3{5, 6, 7}));
  EXPECT_EQ(current->sector.radius.value, 40u);
  EXPECT_EQ(current->sector.sector.value, 45u);
  EXPECT_NEAR(current->sector.sector.direction.x, 0.7071068f, 1e-6f);
  EXPECT_EQ(current->sector.sector.spread.value, 20u);
  EXPECT_EQ(current->emitterChoice.value, 1);
  EXPECT_EQ(current->count.value, 9u);
  EXPECT_FLOAT_EQ(current->lifetime.result, 1.5f);
  EXPECT_EQ(current->direction.value, 90u);
  // This is the plain vector of the angle, with y = +1 at 90 degrees. The burst's
  // ScreenDirection() gives -1 for the same angle.
  EXPECT_NEAR(current->direction.direction.y, 1.0f, 1e-6f);
  EXPECT_EQ(current->direction.spread.value, 10u);
  EXPECT_FLOAT_EQ(current->speed.result, 60.0f);

  // Old layouts: fades 100, 200, 100 make a 4 s life; the target picks the faded envelope;
  // spread 360 and speed 0 leave the particles where they are born.
  const struct {
    // Each row names the envelope its target should shape: 0 the opacity, 3 the size. The spray
    // flag marks the layout without sector, choice and count.
    const char* name;
    Bytes record;
    bool spray;
    int32_t target;
  } cases[] = {{"splash_v1_opacity", SplashRecord(1, OldTail()), false, 0},
               {"splash_v0_size", SplashRecord(0, OldTail(), OldFades(100, 200, 100, 3)), false, 3},
               {"spray_v1_opacity", SprayRecord(1, OldTail()), true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto splash = ReadAs<ZQK_SplashPtclSys>(c.record);
    ASSERT_NE(splash, nullptr);
    // The lifetime is the sum of the fade times, 100 + 200 + 100 = 400, in hundredths of a second.
    EXPECT_EQ(splash->lifetime.value, 400u);
    EXPECT_FLOAT_EQ(splash->lifetime.result, 4.0f);
    const ZQK_TaperParams& faded =
        c.target == 0 ? splash->appearance.opacityEnvelope : splash->appearance.sizeEnvelope;
    const ZQK_TaperParams& whole =
        c.target == 0 ? splash->appearance.sizeEnvelope : splash->appearance.opacityEnvelope;
    // The fade times become percentages of the sum: the rise ends at 100 / 400 = 25 and the fall
    // starts at (100 + 200) / 400 = 75.
    EXPECT_EQ(faded.riseEnd.value, 25u);
    EXPECT_EQ(faded.fallStart.value, 75u);
    // The envelope that was not the target keeps the full span of 0 to 100, which means no fade.
    EXPECT_EQ(whole.riseEnd.value, 0u);
    EXPECT_EQ(whole.fallStart.value, 100u);
    EXPECT_FLOAT_EQ(splash->appearance.sizeVariation.result, 0.3f);
    EXPECT_EQ(splash->direction.value, 0u);
    EXPECT_EQ(splash->direction.spread.value, 360u);
    EXPECT_EQ(splash->speed.value, 0u);
    EXPECT_EQ(splash->area.area.c3.value, (base::Vec3{100, 50, 0}));
    // A v1 spray has no sector, choice or count; a splash keeps its fields 3 to 11.
    EXPECT_EQ(splash->emitterChoice.value, c.spray ? 0 : 1);
    EXPECT_EQ(splash->count.value, c.spray ? 0u : 9u);
    if (c.spray) {
      // The flag in the table has to match the record, because this cast is unchecked.
      EXPECT_EQ(static_cast<ZQK_SprayPtclSys&>(*splash).rate.rate.value, 70u);
    }
  }
}

TEST(SplashRecord, DegenerateFadeSumsLoad) {
  // A sum of 0 once divided by zero; three large times once wrapped in 32 bits.
  const struct {
    // The sums need more than 32 bits and the lifetime is capped at 0xFFFFFFFF. In wraps_to_zero
    // the true sum is 2^32, so the rise is 99.99 cut to 99, and the fall starts at 100. Three
    // equal times give 33 and 66, again cut and not rounded. With only a hold, the rise ends at 0
    // and the fall starts at 7 / 7 = 100.
    const char* name;
    uint32_t in, hold, out;
    unsigned lifetime, rise, fall;
  } cases[] = {{"zero", 0, 0, 0, 0, 0, 100},  // envelope unchanged
               {"wraps_to_zero", 0xFFFFFFFFu, 1, 0, 0xFFFFFFFFu, 99, 100},
               {"three_large", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 33, 66},
               {"hold_only", 0, 7, 0, 7, 0, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The version 1 splash and the version 1 spray both store these fades, so both readers must
    // give the same result.
    for (bool spray : {false, true}) {
      const Bytes fades = OldFades(c.in, c.hold, c.out, 0);
      const auto splash = ReadAs<ZQK_SplashPtclSys>(spray ? SprayRecord(1, OldTail(), fades)
                                                          : SplashRecord(1, OldTail(), fades));
      ASSERT_NE(splash, nullptr);
      EXPECT_EQ(splash->lifetime.value, c.lifetime);
      EXPECT_EQ(splash->appearance.opacityEnvelope.riseEnd.value, c.rise);
      EXPECT_EQ(splash->appearance.opacityEnvelope.fallStart.value, c.fall);
      // The full spread is set even when the sum is zero and the envelope is left alone.
      EXPECT_EQ(splash->direction.spread.value, 360u);
    }
  }
}

// Each effect's own bytes after its head.
struct EffectCase {
  const char* name;
  // The version the class itself writes, needed for the byte-for-byte comparison. When reading,
  // the effects take any version.
  int32_t writtenVersion;
  Bytes own;
  // True when a spray record follows the own fields, false for a fountain record. It also picks
  // the cast in the tests, so a wrong flag would cast to an unrelated class.
  bool spray;
};

// An empty entry means that the parent's record follows directly after the head. The order
// matters: CurrentRecords() appends these in sequence, and one test picks the fire by its index.
std::vector<EffectCase> EffectCases() {
  return {{"VQ_PtclFire", 1, Cat({I32(-3), U32(1), U32(2), U32(3)}), false},
          {"VQ_PtclSmoke", 1, Cat({U32(5), U32(100)}), false},
          {"VQ_WaterJet", 0, {}, false},
          {"VQ_LightBeams", 1, {}, false},
          {"VQ_PtclFireStream", 1, U32(8), false},
          {"VQ_PtclFog", 1, U32(4), true},
          {"VQ_BokehLights", 1, I32(-2), true},
          {"VQ_PtclSmoke3", 1, U32(6), true},
          {"VQ_Shimmer", 1, {}, true}};
}

// Every class's current record.
std::vector<std::pair<std::string, Bytes>> CurrentRecords() {
  // The four base classes take indexes 0 to 3, so the first effect lands at 4. An entry added here
  // shifts the effects.
  std::vector<std::pair<std::string, Bytes>> out = {
      {"ZQK_BurstPtclSys", BurstRecord(4, CurrentTail())},
      {"ZQK_FontainPtclSys", FountainRecord(2, CurrentTail())},
      {"ZQK_SplashPtclSys", SplashRecord(2, CurrentTail())},
      {"ZQK_SprayPtclSys", SprayRecord(2, CurrentTail())}};
  for (const EffectCase& c : EffectCases())
    out.push_back({c.name, Cat({Head(c.name, c.writtenVersion), c.own,
                                c.spray ? SprayRecord(2, CurrentTail())
                                        : FountainRecord(2, CurrentTail())})});
  return out;
}

TEST(BurstFamilyRecords, CurrentRecordsAreWrittenBackByteForByte) {
  for (const auto& [name, bytes] : CurrentRecords()) {
    SCOPED_TRACE(name);
    // Reading as the common base lets one loop cover all classes. The virtual Write and Clone must
    // then reach the most derived class, or the head would carry a parent's name.
    const auto object = ReadAs<ZQK_ParticleSystemCtrl>(bytes);
    ASSERT_NE(object, nullptr);
    Writer w;
    ASSERT_TRUE(object->Write(w.ar()));
    EXPECT_EQ(w.Bytes(), bytes);
    // The run-time copy writes the same record.
    std::unique_ptr<ZQK_ParticleSystemCtrl> copy(object->Clone());
    // A fresh writer keeps the copy's bytes apart from the original's, so both can be compared
    // with the same input.
    Writer again;
    copy->Write(again.ar());
    EXPECT_EQ(again.Bytes(), bytes);
  }
}

TEST(BurstFamilyRecords, EffectsReadTheirFieldsAheadOfAnyParentLayout) {
  // The effects ignore their own version; an old parent layout may follow.
  for (const EffectCase& c : EffectCases()) {
    SCOPED_TRACE(c.name);
    const Bytes parent = c.spray ? SprayRecord(1, OldTail()) : FountainRecord(1, OldTail());
    // Version 7 is one that none of the effects writes. If a reader took it into account, or
    // handed it on to the parent, the parent's version 1 layout would be misread.
    const auto object = ReadAs<ZQK_ParticleSystemCtrl>(Cat({Head(c.name, 7), c.own, parent}));
    ASSERT_NE(object, nullptr);
    if (c.spray) {
      const auto& spray = static_cast<ZQK_SprayPtclSys&>(*object);
      EXPECT_EQ(spray.rate.rate.value, 70u);
      // The 400 comes from the old fade sum, so the conversion also runs when the spray is only
      // the parent part.
      EXPECT_EQ(spray.lifetime.value, 400u);
    } else {
      const auto& fountain = static_cast<ZQK_FontainPtclSys&>(*object);
      EXPECT_EQ(fountain.rate.rate.value, 60u);
      EXPECT_EQ(fountain.range.value, 400u);
    }
  }
  // Index 4 is the fire, the first entry after the four base classes. Its first own field is
  // signed, hence the -3.
  const auto fire = ReadAs<VQ_PtclFire>(CurrentRecords()[4].second);
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->spare0.value, -3);
  EXPECT_EQ(fire->spare3.value, 3u);
}

TEST(BurstFamilyRecords, SmokeWindValues) {
  // The stored 0 to 100 maps to value x 10 - 500, so 50 is calm and the ends blow equally hard in
  // opposite directions.
  const struct {
    uint32_t value;
    float wind;
  } cases[] = {{0, -500.0f}, {50, 0.0f}, {100, 500.0f}};
  for (const auto& c : cases) {
    const auto smoke = ReadAs<VQ_PtclSmoke>(
        Cat({Head("VQ_PtclSmoke", 1), U32(5), U32(c.value), FountainRecord(2, OldTail())}));
    ASSERT_NE(smoke, nullptr);
    EXPECT_FLOAT_EQ(smoke->wind.result, c.wind) << c.value;
    EXPECT_EQ(smoke->spare.value, 5u);
    // The copy keeps the wind's scale and offset.
    std::unique_ptr<ZQK_ParticleSystemCtrl> copy(smoke->Clone());
    // A copy that kept the scale but lost the offset would give 0 instead of -500 for the first
    // case.
    EXPECT_FLOAT_EQ(static_cast<VQ_PtclSmoke&>(*copy).wind.result, c.wind);
  }
}

TEST(BurstFamilyRecords, FogScalesHoldForTheSameStoredValues) {
  // The plain spray and the fog share these exact bytes, so any difference in the results comes
  // from the fog's own scales and not from the stored values.
  const Bytes spray = SprayRecord(2, OldTail());
  const auto plain = ReadAs<ZQK_SprayPtclSys>(spray);
  const auto fog = ReadAs<VQ_PtclFog>(Cat({Head("VQ_PtclFog", 1), U32(4), spray}));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(fog, nullptr);
  EXPECT_FLOAT_EQ(plain->speed.result, 60.0f);
  EXPECT_FLOAT_EQ(fog->speed.result, 0.6f);  // 1/100
  EXPECT_FLOAT_EQ(plain->rate.rate.result, 14.0f);
  // The factor is relative to the plain spray: the stored 70 gives 70 / 5 = 14 there, and 14 / 20
  // = 0.7 here.
  EXPECT_FLOAT_EQ(fog->rate.rate.result, 0.7f);  // 1/20
  EXPECT_FLOAT_EQ(fog->appearance.spinClock.scale, 0.0005f);
  EXPECT_FLOAT_EQ(fog->GetPrewarmTime(), 8.0f);
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(fog->Clone());
  // The fog's scales must survive cloning, since a copy with the plain spray's scales would run
  // 100 times too fast and emit 20 times too much.
  const auto& running = static_cast<VQ_PtclFog&>(*copy);
  EXPECT_FLOAT_EQ(running.speed.result, 0.6f);
  EXPECT_FLOAT_EQ(running.rate.rate.result, 0.7f);
  EXPECT_FLOAT_EQ(running.appearance.spinClock.scale, 0.0005f);
}

TEST(BurstFamilyRecords, ARecordCutAnywhereNamesTheRecordAndOffset) {
  RegisterAllSceneClasses();
  for (const auto& [name, bytes] : CurrentRecords()) {
    SCOPED_TRACE(name);
    // Past the head (name and version: before it no record has begun) and short of the end.
    const size_t head = W(name).size() + 4;
    // Steps of 3 against four-byte values make the cuts fall at shifting positions within the
    // fields, not just on their boundaries.
    for (size_t cut = head; cut < bytes.size(); cut += 3) {
      const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
      fixture::Reader r(fixture::Source::Memory, part);
      const std::string error = fixture::ErrorOf([&] {
        // The pointer takes ownership in case a cut record is read without an error. The error
        // text is then left for the check below to reject.
        std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
      });
      ASSERT_NE(error.find("record at offset"), std::string::npos) << cut << ": " << error;
      // Inside its own fields the error names the class itself.
      if (cut < head + 8) {
        EXPECT_NE(error.find(name), std::string::npos) << cut << ": " << error;
      }
    }
  }
}

}  // namespace
