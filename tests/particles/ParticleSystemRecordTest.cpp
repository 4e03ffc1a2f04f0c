// The records of the framework from hand-written bytes: the appearance at versions 1 to 11, the
// system record of versions 1, 2, 4 and 5 (shape indices, speed), the tracer of versions 1 and
// 4; the latest appearance written back byte for byte; a system and its rig round trip through
// the writer; hostile counts fail with the record and offset.
#include <gtest/gtest.h>

#include "particles/system/ZQK_ParticleAppearance.h"
#include "particles/system/ZQK_ParticleTracer.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/ParticleRecordBytes.h"
#include "tests/particles/ParticleRig.h"

using namespace particle_test;

namespace {

void ReadAppearance(const Bytes& bytes, int version, ZQK_ParticleAppearance& a) {
  fixture::Reader r(fixture::Source::File, bytes);
  a.Read(r.ar(), version);
  EXPECT_EQ(r.ar()->BytesLeft(), 0u) << "version " << version;
}

TEST(AppearanceRecord, EveryVersionReadsItsFields) {
  for (int v : {1, 4, 5, 7, 8, 9, 11}) {
    SCOPED_TRACE("version " + std::to_string(v));
    ZQK_ParticleAppearance a;
    ReadAppearance(AppearanceBytes(v), v, a);
    ASSERT_EQ(a.textureLink.value.links.size(), 1u);
    EXPECT_EQ(a.textureLink.value.link.path, u"p.png");  // copied from the first link below 7
    EXPECT_EQ(a.Columns(), v >= 7 ? 2 : 1);
    EXPECT_EQ(a.Rows(), 1);  // 0 in the version-7 record counts as 1
    EXPECT_EQ(a.effectLink.value.path, u"fx.fx");
    EXPECT_FLOAT_EQ(a.textureClock.result, 0.07f);
    EXPECT_EQ(a.flipV.value, 1);
    EXPECT_EQ(a.size.value, 33u);
    EXPECT_EQ(a.colors.colors.value[0], 0x0000FFu);
    EXPECT_EQ(a.colors.colorMode.value, v >= 11 ? 1 : 0);
    EXPECT_EQ(a.colors.opacity.result, 204);  // 255 - 2.55 x 20
    // Field 9's order: size rise, size fall, opacity rise, opacity fall, the two variations.
    EXPECT_FLOAT_EQ(a.sizeEnvelope.riseEnd.result, v >= 2 ? 0.1f : 0.0f);
    EXPECT_FLOAT_EQ(a.sizeEnvelope.fallStart.result, v >= 2 ? 0.9f : 1.0f);
    EXPECT_FLOAT_EQ(a.opacityEnvelope.riseEnd.result, v >= 2 ? 0.2f : 0.0f);
    EXPECT_FLOAT_EQ(a.opacityVariation.result, v >= 2 ? 0.4f : 0.0f);
    EXPECT_EQ(a.blendMode.value, v >= 2 ? 1 : 0);
    EXPECT_FLOAT_EQ(a.spinJitter.result, v >= 2 ? 0.5f : 1.0f);
    // The opacity start level is stored twice; the end level is not stored.
    EXPECT_FLOAT_EQ(a.opacityEnvelope.startLevel.result, v >= 3 ? 0.13f : 0.0f);
    EXPECT_FLOAT_EQ(a.opacityEnvelope.endLevel.result, 0.0f);
    // Below 4 the orientation follows the spin clock.
    EXPECT_EQ(a.orientation.value, v >= 4 ? 1 : (v >= 2 ? 2 : 0));
    EXPECT_EQ(a.baseAngle.value, v >= 4 ? 45u : 0u);
    EXPECT_EQ(a.glowMode.value, v >= 5 ? 2 : 0);
    EXPECT_EQ(a.glowSurface.reduction.value, v >= 5 ? 60u : 50u);
    EXPECT_EQ(a.glowColor.value, v >= 5 ? 0x00FF00u : 0x00FFFFu);
    EXPECT_EQ(a.glowPasses.value, v >= 5 ? 3 : 2);
    // Oscillations as amplitude, frequency, mode.
    EXPECT_EQ(a.opacityOscillation.mode.value, v >= 8 ? 1 : 0);
    EXPECT_FLOAT_EQ(a.opacityOscillation.amplitude.result, v >= 8 ? 0.5f : 0.5f);
    EXPECT_FLOAT_EQ(a.sizeOscillation.frequency.result, v >= 8 ? 4.0f : 5.0f);
    EXPECT_EQ(a.flags, v >= 9 ? 0x11 : 0);
    EXPECT_EQ(a.gravityMode.value, v >= 9 ? 2 : 0);
    EXPECT_FLOAT_EQ(a.gravity.result, v >= 9 ? 20.0f : 0.0f);
    EXPECT_FLOAT_EQ(a.airResistance.result, v >= 9 ? 0.25f : 0.0f);
    // Waves from 10 (the version-9 record has flags and gravity without them).
    EXPECT_EQ(a.waveAcross.mode.value, v >= 10 ? 2 : 0);
    EXPECT_FLOAT_EQ(a.waveAlong.amplitude.result, v >= 10 ? 20.0f : 50.0f);
  }
}

TEST(AppearanceRecord, LatestIsWrittenBackByteForByte) {
  ZQK_ParticleAppearance a;
  ReadAppearance(AppearanceBytes(11), 11, a);
  Writer w;
  a.Write(w.ar());
  EXPECT_EQ(w.Bytes(), AppearanceBytes(11));
  // A copy takes every value.
  ZQK_ParticleAppearance copy(a);
  Writer w2;
  copy.Write(w2.ar());
  EXPECT_EQ(w2.Bytes(), AppearanceBytes(11));
  EXPECT_EQ(copy.glowSurface.reduction.value, 60u);
}

// A version-4 system body: links, shape index list, effect, texture speed, size, colour,
// opacity, reverse, flip V, flip U, speed.
Bytes SystemBody(int v, int shapeIndex) {
  Bytes b = Cat({I32(1), Link("s.png", 3)});
  b = Cat({b, v <= 2 ? I32(shapeIndex) : Cat({I32(1), I32(shapeIndex)})});
  b = Cat({b, Link("e.fx", 4), U32(12), U32(40), I32(0x00AABBCC), U32(10)});
  if (v >= 2) b = Cat({b, I32(1), I32(0), I32(1)});
  if (v >= 4) b = Cat({b, U32(250)});
  return b;
}

TEST(SystemRecord, OldVersionsMapShapeIndicesAndSpeed) {
  RegisterParticleRig();
  const struct {
    const char* name;
    int version, shape;
    const char16_t* shapeName;
    unsigned speed;
  } cases[] = {{"v1", 1, 0, u"Particle shape 1", 100},
               {"v2_no_speed", 2, 5, u"Rain dreop", 100},
               {"v4_sphere", 4, 3, u"Sphere", 250},
               {"v4_unknown_index_keeps_name", 4, 9, u"", 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::Reader r(fixture::Source::File, RigRecord(c.version, SystemBody(c.version, c.shape)));
    std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(r.ar()->BytesLeft(), 0u);
    auto& rig = static_cast<ParticleRig&>(*object);
    const ZQK_ParticleAppearance& a = rig.appearance;
    EXPECT_EQ(a.shapeName.value, c.shapeName);
    EXPECT_EQ(rig.speed.value, c.speed);
    EXPECT_EQ(a.textureLink.value.link.path, u"s.png");
    EXPECT_EQ(a.effectLink.value.key, 4);
    EXPECT_EQ(a.size.value, 40u);
    EXPECT_EQ(a.colors.colors.value[0], 0x00AABBCCu);
    EXPECT_EQ(a.colors.opacity.result, 229);
    EXPECT_EQ(a.flipU.value, c.version >= 2 ? 1 : 0);
    EXPECT_EQ(rig.emitter.counter.rate.value, 50u);
    EXPECT_FLOAT_EQ(rig.lifetime, 1.5f);
    EXPECT_EQ(rig.name, u"rig");
  }
}

TEST(SystemRecord, Version5RoundTripsThroughTheWriter) {
  RegisterParticleRig();
  const Bytes body = Cat({I32(11), W("Sphere"), AppearanceBytes(11), U32(80)});
  fixture::Reader r(fixture::Source::File, RigRecord(5, body));
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  auto& rig = static_cast<ParticleRig&>(*object);
  EXPECT_EQ(rig.appearance.shapeName.value, u"Sphere");
  EXPECT_FLOAT_EQ(rig.speed.result, 0.8f);
  Writer first;
  rig.Write(first.ar());
  fixture::Reader again(fixture::Source::Memory, first.Bytes());
  std::unique_ptr<VQ_ABObj_Constructor> copy(VQ_ABObj_Constructor::ReadByName(again.ar()));
  ASSERT_NE(copy, nullptr);
  Writer second;
  copy->Write(second.ar());
  EXPECT_EQ(second.Bytes(), first.Bytes());
}

TEST(SystemRecord, HostileCountsNameTheRecordAndOffset) {
  RegisterParticleRig();
  const struct {
    const char* name;
    Bytes record;
    const char* error;
  } cases[] = {
      {"v4_link_count", RigRecord(4, Cat({I32(0x7FFFFFFF), Link("s.png", 3)})),
       "in the ZQK_ParticleSystemCtrl record at offset"},
      {"v4_shape_list", RigRecord(4, Cat({I32(0), I32(100000)})), "ZQK_ParticleSystemCtrl"},
      {"v5_appearance_links", RigRecord(5, Cat({I32(11), W("x"), W("n"), I32(-1)})),
       "negative count"},
      {"truncated", Cat({Head("TestParticleRig", 1), F32(1)}), "TestParticleRig"},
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

TEST(TracerRecord, Versions1And4) {
  {
    ZQK_ParticleTracer t(nullptr);
    fixture::Reader r(fixture::Source::File,
                      Cat({I32(1), U32(40), U32(150), U32(25), U32(60), U32(70), I32(1)}));
    t.Read(r.ar());
    EXPECT_EQ(r.ar()->BytesLeft(), 0u);
    EXPECT_FLOAT_EQ(t.emitter.counter.rate.result, 8.0f);
    EXPECT_FLOAT_EQ(t.lifetime.result, 1.5f);
    EXPECT_EQ(t.appearance.size.value, 25u);
    EXPECT_FLOAT_EQ(t.circleFactor.result, 0.6f);
    EXPECT_FLOAT_EQ(t.velocityFactor.result, 0.4f);
    EXPECT_EQ(t.appearance.flags & ZQK_ParticleAppearance::kForces, 1);
    EXPECT_FLOAT_EQ(t.appearance.opacityEnvelope.riseEnd.result, 0.1f);
    EXPECT_FLOAT_EQ(t.appearance.sizeEnvelope.fallStart.result, 0.0f);
  }
  const Bytes v4 = Cat({I32(4), I32(11), W("Bubble"), AppearanceBytes(11), U32(40), U32(150),
                        U32(60), U32(70)});
  ZQK_ParticleTracer t(nullptr);
  fixture::Reader r(fixture::Source::File, v4);
  t.Read(r.ar());
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  EXPECT_EQ(t.appearance.shapeName.value, u"Bubble");
  EXPECT_EQ(t.appearance.flags, 0x11);
  EXPECT_FLOAT_EQ(t.appearance.sizeEnvelope.fallStart.result, 0.9f);
  Writer w;
  t.Write(w.ar());
  EXPECT_EQ(w.Bytes(), v4);
}

}  // namespace
