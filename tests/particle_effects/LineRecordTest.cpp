// The lines' records from hand-written bytes: each read and written back byte for byte, the
// old forms read (growing v1 without retract, the line base v1 whose appearances exchange),
// and hostile counts or cut records failing with the record and offset.
#include <gtest/gtest.h>

#include <memory>

#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/lines/PathLines.h"
#include "particle_effects/lines/ZQK_ShootingLine.h"
#include "particle_effects/lines/ZQK_WavingLine.h"
#include "tests/particle_effects/LineBytes.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/scene/ArchiveFixture.h"

using namespace line_test;

namespace {

// Reads one record through the class registry and hands it over as T. The unique_ptr keeps the
// object until the cast has succeeded, so a record of another class is freed and the caller gets
// null beside the failed expectation.
template <class T>
std::unique_ptr<T> ReadLine(const Bytes& bytes) {
  RegisterParticleEffectClasses();
  fixture::Reader r(fixture::Source::File, bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  // Leftover bytes mean that the reader and the hand-written grammar disagree on the record's
  // length, for example over an int that only old versions carry.
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  auto* line = dynamic_cast<T*>(object.get());
  EXPECT_NE(line, nullptr);
  if (line != nullptr) object.release();
  return std::unique_ptr<T>(line);
}

Bytes Written(VQ_ABObj_Constructor& object) {
  Writer w;
  object.Write(w.ar());
  return w.Bytes();
}

TEST(LineRecords, GrowingVersion2ReadsAndWritesBack) {
  const Bytes bytes = GrowingLine(2);
  auto line = ReadLine<ZQK_GrovingLine>(bytes);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->retract.value, 1);
  // Envelope entries are stored as percent in the order rise, fall, start, end, so the start
  // width's 20 reads as 0.2 and the start opacity's 30 as 0.3. The width itself isn't scaled: 12
  // stays 12.
  EXPECT_FLOAT_EQ(line->startWidthEnvelope.riseEnd.result, 0.2f);
  EXPECT_FLOAT_EQ(line->startOpacityEnvelope.startLevel.result, 0.3f);
  EXPECT_FLOAT_EQ(line->width.width.result, 12.0f);
  EXPECT_FLOAT_EQ(line->width.envelope.fallStart.result, 0.9f);
  EXPECT_FLOAT_EQ(line->opacityEnvelope.endLevel.result, 0.5f);
  EXPECT_EQ(line->path.GetCount(), 2);
  EXPECT_EQ(line->showParticles.value, 1);
  // The two stored appearances differ only in their shape name, Strip in the line's place and
  // Sphere in the system record, so the names show which one landed where.
  EXPECT_EQ(line->lineAppearance.shapeName.value, u"Strip");
  EXPECT_EQ(line->appearance.shapeName.value, u"Sphere");
  EXPECT_FLOAT_EQ(line->headSide.value, 3.0f);
  EXPECT_FLOAT_EQ(line->headForward.value, -4.0f);
  // The stored 80 is a percentage here, unlike the shooting line's shotSpeed, where 100 reads as
  // 100.
  EXPECT_FLOAT_EQ(line->speed.result, 0.8f);
  EXPECT_EQ(line->name, u"line");
  EXPECT_EQ(line->GetObjectKind(), 9);
  // Equal bytes also cover the fields not checked one by one above.
  EXPECT_EQ(Written(*line), bytes);
}

TEST(LineRecords, SlidingVersion1ReadsAndWritesBack) {
  const Bytes bytes = SlidingLine();
  auto line = ReadLine<ZQK_SlidingLine>(bytes);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->segmentLength.value, 100u);
  EXPECT_EQ(line->mode.value, 1);
  EXPECT_EQ(Written(*line), bytes);
}

TEST(LineRecords, GrowingVersion1HasNoRetract) {
  auto line = ReadLine<ZQK_GrovingLine>(GrowingLine(1));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->retract.value, 0);
  // An old record isn't written back in its old form: the result is version 2 with an explicit
  // retract of 0, so it is compared with that record and not with the input.
  EXPECT_EQ(Written(*line), GrowingLine(2, LineBase(2), 0));
}

TEST(LineRecords, LineBaseVersion1ExchangesTheAppearances) {
  // The look stored in the line's place becomes the system's, the base record's the line's.
  for (int version : {0, 1}) {
    // These versions also carry an extra int (77) after the head offsets. ReadLine's check for
    // leftover bytes fails if it isn't consumed.
    auto line = ReadLine<ZQK_GrovingLine>(GrowingLine(2, LineBase(version)));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->appearance.shapeName.value, u"Strip") << version;
    EXPECT_EQ(line->lineAppearance.shapeName.value, u"Sphere") << version;
    // Both appearances are built from the same bytes, so 33 shows that the contents were read,
    // while the shape names above prove the exchange.
    EXPECT_EQ(line->lineAppearance.size.value, 33u);
    EXPECT_FLOAT_EQ(line->headForward.value, -4.0f);
  }
}

TEST(LineRecords, ShootingVersion2ReadsAndWritesBack) {
  const Bytes bytes = ShootingLine(2);
  auto line = ReadLine<ZQK_ShootingLine>(bytes);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->path.GetCount(), 2);
  // The interval bounds are plain floats in seconds, stored without scaling.
  EXPECT_FLOAT_EQ(line->shotTimer.minimum.value, 0.25f);
  EXPECT_FLOAT_EQ(line->shotTimer.maximum.value, 0.75f);
  EXPECT_FLOAT_EQ(line->shotSpeed.result, 100.0f);
  EXPECT_EQ(line->waveAmplitude.value, 8u);
  EXPECT_EQ(line->trailLength.value, 50u);
  EXPECT_FLOAT_EQ(line->width.width.result, 6.0f);
  EXPECT_FLOAT_EQ(line->width.envelope.startLevel.result, 0.1f);
  // The stored 500 becomes 0.1 radians per unit, whereas amplitude and trail length are compared
  // as the raw stored numbers.
  EXPECT_FLOAT_EQ(line->waveFrequency.result, 0.1f);
  EXPECT_EQ(line->showParticles.value, 1);
  // The last of the line's own values before the system record, so a field of the wrong size
  // earlier on would shift it.
  EXPECT_FLOAT_EQ(line->spare2.value, 2.5f);
  EXPECT_EQ(line->lineAppearance.shapeName.value, u"Strip");
  EXPECT_EQ(line->appearance.shapeName.value, u"Sphere");
  EXPECT_EQ(line->GetObjectKind(), 8);
  EXPECT_EQ(Written(*line), bytes);
  // Below version 2 the appearance stored in the line's place is the system's.
  for (int version : {0, 1}) {
    // ShootingLine changes only the version number in the head and keeps the same layout, so the
    // exchange seen here depends on the version alone.
    auto old = ReadLine<ZQK_ShootingLine>(ShootingLine(version));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->appearance.shapeName.value, u"Strip") << version;
    EXPECT_EQ(old->lineAppearance.shapeName.value, u"Sphere") << version;
  }
}

TEST(LineRecords, WavingVersion1ReadsAndWritesBack) {
  const Bytes bytes = WavingLine();
  auto line = ReadLine<ZQK_WavingLine>(bytes);
  ASSERT_NE(line, nullptr);
  EXPECT_FLOAT_EQ(line->width.width.result, 9.0f);
  EXPECT_FLOAT_EQ(line->width.envelope.endLevel.result, 0.2f);
  EXPECT_EQ(line->amplitude.value, 20u);
  // The second wave is a percentage, 50 reading as 0.5, while the amplitude of 20 is checked as
  // stored.
  EXPECT_FLOAT_EQ(line->secondWave.result, 0.5f);
  EXPECT_EQ(line->showParticles.value, 1);
  EXPECT_FLOAT_EQ(line->headSide.value, 3.0f);
  // The end points come from a nested VQ_StraightLine record between the head offsets and the
  // system record.
  EXPECT_EQ(line->start.value, (base::Vec3{10, 20, 0}));
  EXPECT_EQ(line->end.value, (base::Vec3{110, 20, 0}));
  EXPECT_EQ(line->lineAppearance.shapeName.value, u"Strip");
  EXPECT_EQ(line->GetObjectKind(), 8);
  EXPECT_EQ(Written(*line), bytes);
}

TEST(LineRecords, HostileCountsAndCutRecordsNameTheRecordAndOffset) {
  // The loop below reads without ReadLine, so the classes have to be registered here.
  RegisterParticleEffectClasses();
  const Bytes whole = GrowingLine(2);
  // A growing line up to and including the head of its innermost line record, so that the next int
  // read is the path's point count.
  const Bytes lineHead = Cat({Head("ZQK_GrovingLine", 2), Taper(20, 100, 0, 0),
                              Taper(0, 100, 30, 0), I32(1), Head("ZQK_StaticLineCtrl", 1),
                              U32(12), Taper(10, 90, 0, 0), Taper(0, 80, 0, 50),
                              Head("ZQK_LineCtrl", 2)});
  // Two cases announce 0x7FFFFFFF points with one or none following. The third stops 40 bytes into
  // the line appearance, after the path and the 4-byte show flag. In the nested cases the error
  // must name ZQK_LineCtrl, the record being read at that moment, and not just the outer
  // ZQK_GrovingLine.
  const struct {
    const char* name;
    Bytes record;
    const char* error;
  } cases[] = {
      {"point_count", Cat({lineHead, I32(0x7FFFFFFF), BezierPoint(0, 0)}), "ZQK_LineCtrl"},
      {"shooting_point_count", Cat({Head("ZQK_ShootingLine", 2), I32(0x7FFFFFFF)}),
       "ZQK_ShootingLine"},
      {"cut_in_line_appearance",
       Bytes(whole.begin(), whole.begin() + static_cast<long>(lineHead.size() +
                                                              TwoPoints().size() + 4 + 40)),
       "ZQK_LineCtrl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Reader r(fixture::Source::File, c.record);
    const std::string error = fixture::ErrorOf([&] {
      std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
    });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_NE(error.find("offset"), std::string::npos) << error;
  }
}

}  // namespace
