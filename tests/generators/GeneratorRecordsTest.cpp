// The records of the generator bases, from hand-written bytes of every version: each is read
// through a test subclass and written back as the current version (older versions against the
// current bytes with their defaults), and truncated or hostile records end in VQ_Error naming
// what was read and where.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "generators/base/VQ_ParticleOriginGenerator.h"
#include "generators/base/VQ_ParticleRctRgnGenerator.h"
#include "generators/base/VQ_PathGenerator.h"
#include "generators/base/VQ_SingleRectGN.h"
#include "generators/base/VQ_StaticGenerator.h"
#include "tests/generators/GeneratorFixture.h"
#include "tests/slides/SceneBytes.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

// The scene-object base record, as our writer makes it for a default object.
Bytes BaseTail() {
  Concrete<VQ_ParticleGenerator> plain;
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  WriteABObjConstructor(ar, plain);
  return writer->Bytes();
}

Bytes Quad12(float base) {
  Bytes b;
  for (int i = 0; i < 12; ++i) b = Cat({b, F32(base + static_cast<float>(i))});
  return b;
}

// "VQ_ParticleGenerator" at a version, with one stored particle and settings 7, 8, 9, 10, on.
Bytes Generator(int v) {
  Bytes b = Head("VQ_ParticleGenerator", v);
  if (v >= 2) b = Cat({b, I32(1), F32(1), F32(2), F32(3)});
  if (v >= 3) b = Cat({b, U32(7), U32(8), U32(9), U32(10), I32(1)});
  return Cat({b, BaseTail()});
}
// What an old "VQ_ParticleGenerator" record becomes when written again.
Bytes GeneratorFromOld(int v) {
  return Cat({Head("VQ_ParticleGenerator", 3), v >= 2 ? Cat({I32(1), F32(1), F32(2), F32(3)})
                                                      : I32(0),
              U32(20), U32(30), U32(0), U32(0), I32(0), BaseTail()});
}

Bytes TexFields(int v) {
  Bytes b = Cat({I32(1), W("pic.png"), U64(5), W("fx.fx"), U64(6), I32(0x112233), U32(10),
                 I32(0x445566), U32(20), I32(2)});
  if (v >= 2) b = Cat({b, I32(1), I32(0)});
  if (v >= 3) b = Cat({b, I32(1)});
  return b;
}
Bytes Tex(int v) { return Cat({Head("VQ_TexParticleGenerator", v), TexFields(v), Generator(3)}); }
Bytes TexFromOld(int v) {
  return Cat({Head("VQ_TexParticleGenerator", 3), TexFields(v),
              v < 2 ? Cat({I32(0), I32(0)}) : Bytes{}, v < 3 ? I32(0) : Bytes{}, Generator(3)});
}
Bytes Static() { return Cat({Head("VQ_StaticGenerator", 1), F32(10), F32(20), F32(30), Tex(3)}); }
Bytes SingleRect(int v) {
  return Cat({Head("VQ_SingleRectGN", v), Quad12(1), v < 2 ? Cat({F32(8), F32(9)}) : Bytes{},
              Static()});
}
Bytes Origin(int v, uint32_t spread = 15) {
  return Cat({Head("VQ_ParticleOriginGenerator", v), U32(50), U32(10), U32(3), U32(90),
              v >= 2 ? U32(spread) : Bytes{}, U32(1), Static()});
}

struct RecordCase {
  const char* name;
  Bytes bytes;
  Bytes rewritten;  // what the writer makes of it
  // Reads the body (the head was read) into a new object and checks its fields.
  std::function<std::unique_ptr<VQ_IOF_Item>(VQ_Archive&, int32_t)> read;
};

template <class T>
std::function<std::unique_ptr<VQ_IOF_Item>(VQ_Archive&, int32_t)> ReaderOf(
    std::function<void(const T&)> check = nullptr) {
  return [check](VQ_Archive& ar, int32_t version) {
    auto object = std::make_unique<T>();
    object->Read(ar, version);
    if (check) check(*object);
    return std::unique_ptr<VQ_IOF_Item>(std::move(object));
  };
}

class GeneratorRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(GeneratorRecords, ReadsEveryFieldAndWritesTheCurrentVersion) {
  const RecordCase& c = GetParam();
  for (const Source source : {Source::Memory, Source::File}) {
    Reader in(source, c.bytes);
    const int32_t version = in.ar()->ReadRecordVersion();
    std::unique_ptr<VQ_IOF_Item> object = c.read(in.ar(), version);
    EXPECT_EQ(in.ar()->BytesLeft(), 0u) << SourceName(source);
    EXPECT_EQ(Written(*object), c.rewritten) << SourceName(source);
  }
}

using Plain = Concrete<VQ_ParticleGenerator>;
using Tex3 = Concrete<VQ_TexParticleGenerator>;

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GeneratorRecords,
    ::testing::Values(
        RecordCase{"generator_v1_defaults", Generator(1), GeneratorFromOld(1),
                   ReaderOf<Plain>([](const Plain& g) {
                     EXPECT_TRUE(g.stored.empty());
                     EXPECT_FLOAT_EQ(g.lifetime.result, 20.0f);
                     EXPECT_FLOAT_EQ(g.rate.result, 30.0f);
                     EXPECT_EQ(g.emit.value, 0);
                   })},
        RecordCase{"generator_v2_stored", Generator(2), GeneratorFromOld(2),
                   ReaderOf<Plain>([](const Plain& g) {
                     ASSERT_EQ(g.stored.size(), 1u);
                     EXPECT_EQ(g.stored[0].position, (base::Vec3{1, 2, 3}));
                     EXPECT_EQ(g.stored[0].previous, (base::Vec3{0, 0, 0}));
                     EXPECT_EQ(g.stored[0].ruleCount, 0);
                   })},
        RecordCase{"generator_v3", Generator(3), Generator(3),
                   ReaderOf<Plain>([](const Plain& g) {
                     EXPECT_FLOAT_EQ(g.lifetime.result, 7.0f);
                     EXPECT_FLOAT_EQ(g.rate.result, 8.0f);
                     EXPECT_FLOAT_EQ(g.size.result, 9.0f);
                     EXPECT_FLOAT_EQ(g.speed.result, 10.0f);
                     EXPECT_EQ(g.emit.value, 1);
                   })},
        RecordCase{"textured_v1", Tex(1), TexFromOld(1),
                   ReaderOf<Tex3>([](const Tex3& g) {
                     EXPECT_EQ(g.mirrorVertically.value, 0);
                     EXPECT_EQ(g.resourceImages, 0);
                     EXPECT_EQ(g.blendMode.value, 2);
                   })},
        RecordCase{"textured_v2", Tex(2), TexFromOld(2),
                   ReaderOf<Tex3>([](const Tex3& g) {
                     EXPECT_EQ(g.mirrorVertically.value, 1);
                     EXPECT_EQ(g.mirrorHorizontally.value, 0);
                     EXPECT_EQ(g.resourceImages, 0);
                   })},
        RecordCase{"textured_v3", Tex(3), Tex(3),
                   ReaderOf<Tex3>([](const Tex3& g) {
                     ASSERT_EQ(g.images.size(), 1u);
                     EXPECT_EQ(g.images[0].value.path, u"pic.png");
                     EXPECT_EQ(g.images[0].value.key, 5);
                     EXPECT_EQ(g.effectLink.value.path, u"fx.fx");
                     EXPECT_EQ(g.primary.color.value, 0x112233u);
                     EXPECT_EQ(g.primary.alpha.result, 229);  // 255 - 2.55 x 10, truncated
                     EXPECT_EQ(g.secondary.color.value, 0x445566u);
                     EXPECT_EQ(g.resourceImages, 1);
                   })},
        RecordCase{"static_v1", Static(), Static(),
                   ReaderOf<Concrete<VQ_StaticGenerator>>(
                       [](const Concrete<VQ_StaticGenerator>& g) {
                         EXPECT_EQ(g.centre.value, (base::Vec3{10, 20, 30}));
                       })},
        RecordCase{"region_v1",
                   Cat({Head("VQ_ParticleRctRgnGenerator", 1), Quad12(0), Tex(3)}),
                   Cat({Head("VQ_ParticleRctRgnGenerator", 1), Quad12(0), Tex(3)}),
                   ReaderOf<Concrete<VQ_ParticleRctRgnGenerator>>(
                       [](const Concrete<VQ_ParticleRctRgnGenerator>& g) {
                         EXPECT_EQ(g.region.c0.value, (base::Vec3{0, 1, 2}));
                         EXPECT_EQ(g.region.c3.value, (base::Vec3{9, 10, 11}));
                       })},
        RecordCase{"single_rect_v1_drops_two_floats", SingleRect(1), SingleRect(2),
                   ReaderOf<Concrete<VQ_SingleRectGN>>(
                       [](const Concrete<VQ_SingleRectGN>& g) {
                         EXPECT_EQ(g.rectangle.c1.value, (base::Vec3{4, 5, 6}));
                         EXPECT_EQ(g.centre.value, (base::Vec3{10, 20, 30}));
                       })},
        RecordCase{"single_rect_v2", SingleRect(2), SingleRect(2),
                   ReaderOf<Concrete<VQ_SingleRectGN>>()},
        RecordCase{"path_v1",
                   Cat({Head("VQ_PathGenerator", 1), I32(2), F32(1), F32(2), F32(3), F32(4),
                        F32(5), F32(6), Tex(3)}),
                   Cat({Head("VQ_PathGenerator", 1), I32(2), F32(1), F32(2), F32(3), F32(4),
                        F32(5), F32(6), Tex(3)}),
                   ReaderOf<Concrete<VQ_PathGenerator>>(
                       [](const Concrete<VQ_PathGenerator>& g) {
                         ASSERT_EQ(g.path.points.size(), 2u);
                         EXPECT_EQ(g.path.points[1]->value, (base::Vec3{4, 5, 6}));
                       })},
        RecordCase{"origin_v1_no_spread", Origin(1), Origin(2, 0),
                   ReaderOf<Concrete<VQ_ParticleOriginGenerator>>(
                       [](const Concrete<VQ_ParticleOriginGenerator>& g) {
                         EXPECT_EQ(g.direction.spread.value, 0u);
                       })},
        RecordCase{"origin_v2", Origin(2), Origin(2),
                   ReaderOf<Concrete<VQ_ParticleOriginGenerator>>(
                       [](const Concrete<VQ_ParticleOriginGenerator>& g) {
                         EXPECT_FLOAT_EQ(g.lifetime.result, 2.0f);  // 50 x 0.04
                         EXPECT_EQ(g.rate.value, 10u);
                         EXPECT_EQ(g.direction.value, 90u);
                         EXPECT_NEAR(g.direction.direction.y, 1.0f, 1e-6f);  // vectors updated
                         EXPECT_EQ(g.direction.spread.value, 15u);
                         EXPECT_FLOAT_EQ(g.emitterSpeed.result, 0.02f);
                       })}),
    [](const auto& info) { return std::string(info.param.name); });

// The region of the falling stars is stored without this class's name and version.
TEST(GeneratorRecordsFix, RegionBodyWithoutHead) {
  Concrete<VQ_ParticleRctRgnGenerator> g;
  const Bytes body = Cat({Quad12(3), Tex(3)});
  Reader in(Source::Memory, body);
  g.ReadRegionBody(in.ar());
  EXPECT_EQ(g.region.c2.value, (base::Vec3{9, 10, 11}));
  auto* writer = new VQ_IOF_W();
  VQ_Archive out(writer);
  g.WriteRegionBody(out);
  EXPECT_EQ(writer->Bytes(), body);
}

Bytes Cut(Bytes b, size_t n) {
  b.erase(b.end() - static_cast<long>(n), b.end());
  return b;
}

struct BadCase {
  const char* name;
  Bytes bytes;
  const char* error;
};

class GeneratorBadRecords : public ::testing::TestWithParam<BadCase> {};

TEST_P(GeneratorBadRecords, EndInAnErrorNamingWhatAndWhere) {
  const BadCase& c = GetParam();
  Reader in(Source::Memory, c.bytes);
  const std::string error = fixture::ErrorOf([&] {
    const int32_t version = in.ar()->ReadRecordVersion();
    Tex3 g;
    g.Read(in.ar(), version);
  });
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GeneratorBadRecords,
    ::testing::Values(
        BadCase{"image_links_past_the_end",
                Cat({Head("VQ_TexParticleGenerator", 3), I32(0x7FFFFFFF)}), "image link count"},
        BadCase{"negative_image_links", Cat({Head("VQ_TexParticleGenerator", 3), I32(-1)}),
                "image link count"},
        BadCase{"stored_particles_past_the_end",
                Cat({Head("VQ_TexParticleGenerator", 3), TexFields(3),
                     Head("VQ_ParticleGenerator", 3), I32(1000000), F32(1)}),
                "stored particle count"},
        BadCase{"truncated_in_the_colours",
                Cat({Head("VQ_TexParticleGenerator", 3), I32(0), W("fx"), U64(1), I32(5)}),
                "VQ_TexParticleGenerator"},
        BadCase{"truncated_base", Cut(Tex(3), 3), "truncated"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
