// The records of the stream, smoke 2, vortex, ray and rain systems from hand-written bytes:
// every field lands where it belongs, the own fields are written back byte for byte (the
// stream's speed pair twice, the second kept), copies keep values and scales, and a record cut
// anywhere fails naming its record and offset.
#include <gtest/gtest.h>

#include <memory>

#include "particle_effects/ParticleEffectClasses.h"
#include "particle_effects/streams/VQ_RainOnGlass.h"
#include "particle_effects/streams/VQ_RayOfLight.h"
#include "particle_effects/streams/VQ_StreamPtclSys.h"
#include "particle_effects/streams/ZQK_VortexPtclSys.h"
#include "tests/particles/LatestBaseBytes.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"
#include "tests/scene/ArchiveFixture.h"

using namespace particle_test;

namespace {

// The system record every class ends with: version 5, a sphere of the full appearance, speed 80,
// the base record as it is written today.
Bytes SystemRecord() {
  return Cat({Head("ZQK_ParticleSystemCtrl", 5), I32(11), W("Sphere"), AppearanceBytes(11),
              U32(80), LatestBaseRecord()});
}

// 100 x 50 from (10, 20).
Bytes Area() {
  // The corners go c0 (10, 20), c1 (10, 70), c2 (110, 20), c3 (110, 70), so y changes before x.
  // The tests read single corners back by index and would fail if the order here changed.
  return Cat({F32(10), F32(20), F32(0), F32(10), F32(70), F32(0), F32(110), F32(20), F32(0),
              F32(110), F32(70), F32(0)});
}

// In stored order: rate, area, lifetime, the speed and jitter pair twice, spread. The tests expect
// 50 to scale to a rate of 10, 150 to 1.5 s and the last 100 to a spread of 0.2.
Bytes StreamFields(uint32_t speed1, uint32_t jitter1, uint32_t speed2, uint32_t jitter2) {
  return Cat({U32(50), Area(), U32(150), U32(speed1), U32(jitter1), U32(speed2), U32(jitter2),
              U32(100)});
}

// The two pairs differ on purpose, 40 and 10 against 60 and 25, so a reader that kept the first
// pair could not pass.
Bytes StreamOwn() { return Cat({Head("VQ_StreamPtclSys", 1), StreamFields(40, 10, 60, 25)}); }
Bytes SmokeOwn() {
  // The stream record is nested whole, with its own head, after the three extra values. The
  // negative third value shows that its sign survives the read.
  return Cat({Head("VQ_PtclSmoke2", 1), U32(7), U32(8), I32(-9), StreamOwn()});
}
Bytes VortexOwn() {
  // After the first value and the position come speed 30, rotation 50 and its reverse flag, arm
  // direction 45 with spread 20, 3 arms, arm turn 10 and its reverse flag, and distance 200.
  return Cat({Head("ZQK_VortexPtclSys", 1), U32(50), F32(100), F32(50), F32(0), U32(30), U32(50),
              I32(1), U32(45), U32(20), U32(3), U32(10), I32(1), U32(200)});
}
Bytes RayOwn() {
  // After the area: count 5, lifetime 100 and jitter 20, width 30 and jitter 10, drift 50 and
  // jitter 40, bottom width 20, head 20, tail 30, edge fade 10, mode 2.
  return Cat({Head("VQ_RayOfLight", 1), Area(), U32(5), U32(100), U32(20), U32(30), U32(10),
              U32(50), U32(40), U32(20), U32(20), U32(30), U32(10), I32(2)});
}
Bytes RainOwn() { return Cat({Head("VQ_RainOnGlass", 1), U32(100), Area(), U32(200), U32(270)}); }

// The class is chosen by the name at the front of the bytes, so each test registers the classes
// before calling this. The check for zero bytes left catches a reader that stops short of the end.
// It is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
std::unique_ptr<VQ_ABObj_Constructor> ReadObject(const Bytes& bytes) {
  fixture::Reader r(fixture::Source::Memory, bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  return object;
}

Bytes Written(VQ_ABObj_Constructor& object) {
  Writer w;
  object.Write(w.ar());
  return w.Bytes();
}

// The object is written back as its own fields `own` and the system record, byte for byte.
void ExpectWrittenBack(VQ_ABObj_Constructor& object, const Bytes& own) {
  // The object was read from this same system record, so the comparison covers the inherited part
  // as well as the class's own fields.
  EXPECT_EQ(Written(object), Cat({own, SystemRecord()}));
}

// The input holds 40 and 10, then 60 and 25. The second pair must win: speed 60 scales by 2 to
// 120, and jitter 25 becomes the factor 1 - 0.25 = 0.75.
TEST(StreamRecord, TheSecondSpeedPairIsKeptAndWrittenTwice) {
  RegisterParticleEffectClasses();
  auto object = ReadObject(Cat({StreamOwn(), SystemRecord()}));
  auto* stream = dynamic_cast<VQ_StreamPtclSys*>(object.get());
  ASSERT_NE(stream, nullptr);
  EXPECT_FLOAT_EQ(stream->rate.rate.result, 10.0f);
  EXPECT_EQ(stream->area.c3.value, (base::Vec3{110, 70, 0}));
  EXPECT_FLOAT_EQ(stream->lifetime.result, 1.5f);
  EXPECT_EQ(stream->speed.value, 60u);
  EXPECT_FLOAT_EQ(stream->speed.result, 120.0f);
  EXPECT_FLOAT_EQ(stream->speed.jitter.result, 0.75f);
  EXPECT_FLOAT_EQ(stream->spread.result, 0.2f);
  EXPECT_EQ(stream->appearance.shapeName.value, u"Sphere");
  EXPECT_FLOAT_EQ(stream->speed.result, 120.0f);
  // StreamOwn() cannot serve as the expected bytes here, because the first pair changes from 40
  // and 10 to 60 and 25 on writing.
  ExpectWrittenBack(*stream, Cat({Head("VQ_StreamPtclSys", 1), StreamFields(60, 25, 60, 25)}));
  // A copy keeps values and scales.
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(stream->Clone());
  // The copy is never read from bytes, so its results are right only if Clone carries over each
  // value together with its scale.
  auto& c = static_cast<VQ_StreamPtclSys&>(*copy);
  EXPECT_FLOAT_EQ(c.speed.result, 120.0f);
  EXPECT_FLOAT_EQ(c.speed.jitter.result, 0.75f);
  EXPECT_FLOAT_EQ(c.spread.result, 0.2f);
  EXPECT_FLOAT_EQ(c.lifetime.result, 1.5f);
}

TEST(StreamRecord, SmokeTwoKeepsItsValuesAndTheStreamRecord) {
  RegisterParticleEffectClasses();
  auto object = ReadObject(Cat({SmokeOwn(), SystemRecord()}));
  auto* smoke = dynamic_cast<VQ_PtclSmoke2*>(object.get());
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->extra1.value, 7u);
  EXPECT_EQ(smoke->extra2.value, 8u);
  EXPECT_EQ(smoke->extra3, -9);
  EXPECT_EQ(smoke->speed.value, 60u);
  // Read from a file, the corners stay as stored.
  EXPECT_EQ(smoke->area.c0.value, (base::Vec3{10, 20, 0}));
  // The rewritten speed pair shows up in the nested record too, so smoke 2 has to write its parent
  // through the same stream code.
  ExpectWrittenBack(*smoke, Cat({Head("VQ_PtclSmoke2", 1), U32(7), U32(8), I32(-9),
                                 Head("VQ_StreamPtclSys", 1), StreamFields(60, 25, 60, 25)}));
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(smoke->Clone());
  EXPECT_EQ(static_cast<VQ_PtclSmoke2&>(*copy).extra3, -9);
}

TEST(VortexRecord, FieldsAndTheCloneTurnsAtTwiceTheValue) {
  RegisterParticleEffectClasses();
  auto object = ReadObject(Cat({VortexOwn(), SystemRecord()}));
  auto* vortex = dynamic_cast<ZQK_VortexPtclSys*>(object.get());
  ASSERT_NE(vortex, nullptr);
  EXPECT_EQ(vortex->emitter.position.value, (base::Vec3{100, 50, 0}));
  EXPECT_FLOAT_EQ(vortex->speed.result, 60.0f);
  EXPECT_FLOAT_EQ(vortex->rotation.result, 0.5f);
  EXPECT_EQ(vortex->rotationReversed.value, 1);
  EXPECT_EQ(vortex->armDirection.value, 45u);
  // The unit vector is derived from the stored angle: the cosine of 45 degrees is 0.7071.
  EXPECT_NEAR(vortex->armDirection.direction.x, 0.70710678f, 1e-6f);
  EXPECT_EQ(vortex->armDirection.spread.value, 20u);
  EXPECT_EQ(vortex->arms.value, 3u);
  EXPECT_EQ(vortex->armTurnReversed.value, 1);
  EXPECT_EQ(vortex->distance.value, 200u);
  ExpectWrittenBack(*vortex, VortexOwn());
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(vortex->Clone());
  auto& c = static_cast<ZQK_VortexPtclSys&>(*copy);
  // The stored arm turn is 10, so the running copy must report 20. The check is made on the copy,
  // not on the object that was read.
  EXPECT_FLOAT_EQ(c.armTurn.result, 20.0f);  // degrees per second
  EXPECT_FLOAT_EQ(c.rotation.result, 0.5f);
}

TEST(RayRecord, EveryFactor) {
  RegisterParticleEffectClasses();
  auto object = ReadObject(Cat({RayOwn(), SystemRecord()}));
  auto* rays = dynamic_cast<VQ_RayOfLight*>(object.get());
  ASSERT_NE(rays, nullptr);
  EXPECT_EQ(rays->area.c1.value, (base::Vec3{10, 70, 0}));
  EXPECT_EQ(rays->rayCount.value, 5u);
  // Each row pairs a scaled result with the value RayOwn() should give. A jitter of 20 percent
  // becomes the factor 1 - 0.2 = 0.8. The other scales differ per field: lifetime 100 gives 10,
  // drift 50 gives 0.01, bottom width 20 gives 2 and edge fade 10 gives 0.05.
  const struct {
    const char* name;
    float got, want;
  } factors[] = {{"lifetime", rays->lifetime.result, 10.0f},
                 {"lifetime jitter", rays->lifetime.jitter.result, 0.8f},
                 {"width", rays->width.result, 30.0f},
                 {"width jitter", rays->width.jitter.result, 0.9f},
                 {"drift", rays->drift.result, 0.01f},
                 {"drift jitter", rays->drift.jitter.result, 0.6f},
                 {"bottom width", rays->bottomWidth.result, 2.0f},
                 {"head", rays->head.result, 0.2f},
                 {"tail", rays->tail.result, 0.3f},
                 {"edge fade", rays->edgeFade.result, 0.05f}};
  for (const auto& f : factors) EXPECT_FLOAT_EQ(f.got, f.want) << f.name;
  EXPECT_EQ(rays->mode.value, 2);
  ExpectWrittenBack(*rays, RayOwn());
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(rays->Clone());
  auto& c = static_cast<VQ_RayOfLight&>(*copy);
  // These three have scales other than one or a plain percentage, so a copy that fell back to a
  // default scale would show here.
  EXPECT_FLOAT_EQ(c.drift.result, 0.01f);
  EXPECT_FLOAT_EQ(c.bottomWidth.result, 2.0f);
  EXPECT_FLOAT_EQ(c.edgeFade.result, 0.05f);
}

TEST(RainRecord, FieldsAndDirection) {
  RegisterParticleEffectClasses();
  auto object = ReadObject(Cat({RainOwn(), SystemRecord()}));
  auto* rain = dynamic_cast<VQ_RainOnGlass*>(object.get());
  ASSERT_NE(rain, nullptr);
  // The stored 100 is divided by 5, the same rate scale as the stream's 50 giving 10.
  EXPECT_FLOAT_EQ(rain->emitter.counter.rate.result, 20.0f);
  EXPECT_EQ(rain->emitter.geometry.area.c2.value, (base::Vec3{110, 20, 0}));
  EXPECT_FLOAT_EQ(rain->fall.result, 200.0f);
  // Screen y grows downwards, so the sine of 270 degrees, -1, has to appear as y = +1.
  const base::Vec3 d = rain->RunDirection();  // 270 degrees runs down the screen
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_NEAR(d.y, 1.0f, 1e-6f);
  ExpectWrittenBack(*rain, RainOwn());
  std::unique_ptr<ZQK_ParticleSystemCtrl> copy(rain->Clone());
  EXPECT_NEAR(static_cast<VQ_RainOnGlass&>(*copy).RunDirection().y, 1.0f, 1e-6f);
}

TEST(StreamsRecords, ACutAnywhereNamesTheRecordAndOffset) {
  RegisterParticleEffectClasses();
  // A cut in the smoke's stream record names the stream record.
  const struct {
    const char* name;
    Bytes own;
    const char* inner;
  } records[] = {{"VQ_StreamPtclSys", StreamOwn(), "VQ_StreamPtclSys"},
                 {"VQ_PtclSmoke2", SmokeOwn(), "VQ_StreamPtclSys"},
                 {"ZQK_VortexPtclSys", VortexOwn(), "ZQK_VortexPtclSys"},
                 {"VQ_RayOfLight", RayOwn(), "VQ_RayOfLight"},
                 {"VQ_RainOnGlass", RainOwn(), "VQ_RainOnGlass"}};
  for (const auto& r : records) {
    SCOPED_TRACE(r.name);
    const Bytes whole = Cat({r.own, SystemRecord()});
    // The name's own head is the first read: cuts start past it.
    const size_t head = W(r.name).size() + 4;
    // Every byte position is tried, including those inside a field and those in the system and
    // base records that follow.
    for (size_t cut = head; cut < whole.size(); ++cut) {
      const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
      const std::string error = fixture::ErrorOf([&] { ReadObject(part); });
      ASSERT_NE(error.find("offset"), std::string::npos) << "cut " << cut << ": " << error;
      // Past the class's own bytes it is the system or base record that runs out, so there the
      // offset alone is required. Within them either name will do, since a cut in smoke 2's nested
      // part is reported under the stream record.
      if (cut < r.own.size()) {
        ASSERT_TRUE(error.find(r.name) != std::string::npos ||
                    error.find(r.inner) != std::string::npos)
            << "cut " << cut << ": " << error;
      }
    }
  }
}

}  // namespace
