// The particle-tree records from hand-written bytes: a version-2 root holding every tree class,
// read field by field and written back byte for byte; a version-1 root (restart flag 1); the
// preset at versions 1 to 3; hostile records (an unknown class, a leaf where a geometry stands,
// nesting past the limit, a huge count, a cut record) failing with the class and offset.
#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include "particles/ParticleClasses.h"
#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "particles/tree/ZQK_PSTree_Leaf.h"
#include "particles/tree/ZQK_PSTree_Root.h"
#include "tests/particles/ParticleFixture.h"
#include "tests/particles/TreeRecordBytes.h"

using namespace tree_test;
using ::testing::HasSubstr;

namespace {

// Records are assembled as bytes, loaded through the by-name entry point, inspected through typed
// lookups of children and geometries, and written again for comparison with the input. Classes
// must be registered before a load, because a record names its class as text and the reader looks
// it up. This helper also demands that the load consumes every byte, so a skipped field shows even
// when no value is checked, and it hands ownership to the caller. The hostile cases enter by the
// same by-name call but catch the error text instead of an object.
std::unique_ptr<VQ_ABObj_Constructor> ReadObject(const Bytes& bytes, fixture::Source source) {
  RegisterParticleClasses();
  fixture::Reader r(source, bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(r.ar()));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  return object;
}

// Uses a fresh writer per call, so the result holds this one object's record and can be compared
// directly with hand-built bytes.
Bytes Written(VQ_ABObj_Constructor& object) {
  particle_test::Writer w;
  object.Write(w.ar());
  return w.Bytes();
}

// Fetches child i as a T. An index past the end throws from at(), and a child of another class
// fails the expectation with its index in the message.
template <class T>
T& Child(const ZQK_NodeVector& children, size_t i) {
  T* typed = dynamic_cast<T*>(children.value.at(i).Get());
  EXPECT_NE(typed, nullptr) << "child " << i;
  return *typed;
}

// The same lookup for a node's geometry. Some tests call it without using the result, just to
// check which class was read.
template <class T>
T& GeometryOf(const ZQK_PSTree_Node& node) {
  T* typed = dynamic_cast<T*>(node.geometry.Get());
  EXPECT_NE(typed, nullptr) << base::ToUtf8(node.name);
  return *typed;
}

class TreeRecord : public ::testing::TestWithParam<fixture::Source> {};

// The checks on result fields verify that derived values are recomputed on reading, since the
// record stores only the raw integers. The restart flag is 0 here because a version-1 root ends up
// with 1, so a flag that was not read would show.
TEST_P(TreeRecord, RootWithEveryClassReadsItsFieldsAndWritesBack) {
  const Bytes bytes = Root(2, 0, 4, EveryClassChildren());
  auto object = ReadObject(bytes, GetParam());
  auto* root = dynamic_cast<ZQK_PSTree_Root*>(object.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetObjectKind(), 8);
  EXPECT_EQ(root->effectLink.value.path, u"Ulbrame.dll");
  EXPECT_EQ(root->position.value, (base::Vec3{320, 240, 0}));
  EXPECT_EQ(root->spare, 77);
  EXPECT_EQ(root->restart.value, 0);
  EXPECT_EQ(root->name, u"fields");
  ASSERT_EQ(root->children.value.size(), 4u);

  auto& point = Child<ZQK_PSTree_Stem>(root->children, 0);
  EXPECT_EQ(point.parent, root);
  auto& emitter = GeometryOf<ZQK_PSGeomEmit_Point>(point);
  EXPECT_EQ(emitter.heading.value, 270u);
  EXPECT_EQ(emitter.heading.spread.value, 40u);
  // The sine of 270 degrees is -1, so this stored vector has y pointing up, unlike a particle's
  // direction, where up is negative y.
  EXPECT_NEAR(emitter.heading.direction.y, -1.0f, 1e-6f);  // vectors refreshed when read
  EXPECT_EQ(emitter.startDistance.value, 15u);
  EXPECT_EQ(emitter.cone.value, 1);
  EXPECT_EQ(emitter.forces.gravityMode.value, 3);
  // Raw 4 becomes 20 and raw air resistance 25 becomes -0.25, negative because it works against
  // the motion.
  EXPECT_FLOAT_EQ(emitter.forces.gravity.result, 20.0f);
  EXPECT_FLOAT_EQ(emitter.forces.airResistance.result, -0.25f);
  EXPECT_FLOAT_EQ(emitter.lifetime.value, 1.5f);
  EXPECT_EQ(emitter.count.value, 8u);
  EXPECT_FLOAT_EQ(emitter.duration.value, 0.5f);
  EXPECT_FLOAT_EQ(emitter.pause.value, 0.25f);
  EXPECT_FLOAT_EQ(emitter.delay.value, 0.1f);
  EXPECT_FLOAT_EQ(emitter.speed.result, 120.0f);
  // The speed's jitter is a percentage kept as the lowest factor: 20 gives 1 - 0.2 = 0.8. The
  // start angle's jitter further down stays a plain 5, so the two kinds must not be mixed up.
  EXPECT_FLOAT_EQ(emitter.speed.jitter.result, 0.8f);
  EXPECT_EQ(emitter.followParent.value, 1);
  // The geometry base, through the emitter.
  EXPECT_EQ(emitter.name, u"ep");
  EXPECT_EQ(emitter.position.value, (base::Vec3{6, 2, 3}));
  EXPECT_EQ(emitter.sizeOscillation.mode.value, 1);
  EXPECT_FLOAT_EQ(emitter.sizeOscillation.amplitude.result, 0.5f);
  EXPECT_FLOAT_EQ(emitter.opacityOscillation.frequency.result, 2.0f);
  EXPECT_FLOAT_EQ(emitter.size.result, 1.5f);
  EXPECT_FLOAT_EQ(emitter.size.jitter.result, 0.7f);
  // The stored number is how transparent the particle is, the result how opaque: 25 gives 1 - 0.25
  // = 0.75.
  EXPECT_FLOAT_EQ(emitter.transparency.result, 0.75f);
  EXPECT_FLOAT_EQ(emitter.sizeEnvelope.p1.result, 0.2f);
  EXPECT_FLOAT_EQ(emitter.opacityEnvelope.p2.result, 0.9f);
  EXPECT_FLOAT_EQ(emitter.vibrationAlong.amplitude.result, 7.0f);
  EXPECT_EQ(emitter.vibrationAcross.mode.value, 0);
  EXPECT_EQ(emitter.spin.spinDirection.value, 2);
  EXPECT_FLOAT_EQ(emitter.spin.spinSpeed.result, 3.0f);
  EXPECT_EQ(emitter.spin.orientation.value, 2);
  EXPECT_FLOAT_EQ(emitter.spin.startAngle.result, 30.0f);
  EXPECT_FLOAT_EQ(emitter.spin.startAngle.jitter.result, 5.0f);

  auto& dots = Child<ZQK_PSTree_Leaf>(point.children, 0);
  EXPECT_EQ(dots.parent, &point);
  EXPECT_EQ(dots.textureLink.value.columns, 4);
  EXPECT_EQ(dots.textureLink.value.rows, 2);
  EXPECT_FLOAT_EQ(dots.textureClock.result, 0.5f);
  EXPECT_EQ(dots.reverseAnimation.value, 1);
  EXPECT_EQ(dots.flipV.value, 1);
  EXPECT_EQ(dots.flipH.value, 0);
  EXPECT_EQ(dots.size.value, 24u);
  EXPECT_EQ(dots.colors.colors.value.size(), 2u);
  EXPECT_EQ(dots.blend.value, 1);
  EXPECT_EQ(dots.glowSurface.reduction.value, 60u);
  EXPECT_EQ(dots.glowColor.value, 0x00FFFFu);
  EXPECT_FLOAT_EQ(dots.glowBrightness.result, 1.5f);
  EXPECT_EQ(dots.glowPasses.value, 3);
  GeometryOf<ZQK_PSGeometry_Point>(dots);
  auto& trail = Child<ZQK_PSTree_Trace>(point.children, 1);
  EXPECT_FLOAT_EQ(trail.pointLifetime.value, 0.75f);
  EXPECT_FLOAT_EQ(trail.trailSize.p1.result, 0.3f);
  EXPECT_FLOAT_EQ(trail.trailOpacity.p2.result, 0.5f);

  auto& sector = Child<ZQK_PSTree_Stem>(root->children, 1);
  auto& birth = GeometryOf<ZQK_PSGeomEmit_Sector>(sector);
  EXPECT_EQ(birth.birth.value, 10u);
  EXPECT_EQ(birth.startDistance.value, 30u);
  EXPECT_EQ(birth.heading.spread.value, 60u);
  auto& balloon = Child<ZQK_PartyBalloon>(sector.children, 0);
  EXPECT_FLOAT_EQ(balloon.lightMap1Opacity.result, 0.4f);
  EXPECT_FLOAT_EQ(balloon.lightMap2Opacity.result, 0.7f);
  // The balloon's leaf has glow mode 1, which does not draw to the light map. Mode 2, on the leaf
  // under the traced stem, does.
  EXPECT_EQ(balloon.DrawsToLightMap(), 0);

  auto& rect = Child<ZQK_PSTree_Stem>(root->children, 2);
  EXPECT_EQ(GeometryOf<ZQK_PSGeomEmit_Rect>(rect).height.value, 32u);
  auto& swarm = GeometryOf<ZQK_PSGeometry_Swarm>(Child<ZQK_PSTree_Leaf>(rect.children, 0));
  EXPECT_EQ(swarm.count.value, 12u);
  EXPECT_FLOAT_EQ(swarm.speed.result, 1.0f);
  EXPECT_FLOAT_EQ(swarm.changeFrequency.result, 1.0f);
  EXPECT_FLOAT_EQ(swarm.inertia.result, 0.12f);
  EXPECT_EQ(swarm.width.value, 80u);

  auto& stream = Child<ZQK_PSTree_Stem>(root->children, 3);
  auto& flow = GeometryOf<ZQK_PSGeomEmit_Stream>(stream);
  EXPECT_EQ(flow.pointB.value, (base::Vec3{50, 10, 0}));
  EXPECT_EQ(flow.secondEdge.value, 100u);
  EXPECT_EQ(flow.perspective.value, 1);
  auto& traced = Child<ZQK_PSTree_Stem>(stream.children, 0);
  GeometryOf<ZQK_PSGeometry_Trace>(traced);
  EXPECT_EQ(Child<ZQK_PSTree_Leaf>(traced.children, 0).DrawsToLightMap(), 1);
  // The stem has no glow of its own and answers 1 because a leaf below it does.
  EXPECT_EQ(traced.DrawsToLightMap(), 1);

  // Comparing the whole record also covers values that no line above checks, such as the sector's
  // second number, 90.
  EXPECT_EQ(Written(*root), bytes);
}

// The builder leaves the flag out below version 2, so the 0 passed here never reaches the bytes.
// Writing upgrades the record: it comes back as version 2 with the flag spelled out as 1.
TEST_P(TreeRecord, VersionOneRootHasRestartFlagOne) {
  auto object = ReadObject(Root(1, 0, 1, Leaf("one", PointGeometry("op"))), GetParam());
  auto* root = dynamic_cast<ZQK_PSTree_Root*>(object.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->restart.value, 1);
  EXPECT_EQ(Written(*root), Root(2, 1, 1, Leaf("one", PointGeometry("op"))));
}

// Version 2 adds a counted list of floats and version 3 a counted list of integers; for older
// records these lists stay empty. The tree follows as an embedded root record, whose children end
// up in the preset's own list.
TEST_P(TreeRecord, PresetVersionsKeepTheirValues) {
  for (int v : {1, 2, 3}) {
    SCOPED_TRACE("version " + std::to_string(v));
    auto object = ReadObject(Preset(v), GetParam());
    auto* preset = dynamic_cast<ZQK_PtclSysPreset*>(object.get());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetObjectKind(), 3);
    EXPECT_EQ(preset->value, 9u);
    EXPECT_EQ(preset->floats.size(), v >= 2 ? 2u : 0u);
    // An assertion, because values[2] is read below and must exist.
    ASSERT_EQ(preset->values.size(), v >= 3 ? 3u : 0u);
    if (v >= 3) {
      EXPECT_EQ(preset->values[2].value, 3u);
      EXPECT_EQ(Written(*preset), Preset(3));
    }
    EXPECT_EQ(preset->children.value.size(), 1u);
  }
}

// Builds from the inside out, since a record contains its children's bytes. The innermost stem
// counts as one level and the loop adds depth - 1 around it, so Nested(65) holds exactly 65 stems.
Bytes Nested(int depth) {
  Bytes inner = Stem("deep", PointGeometry("d"), 0, {});
  for (int i = 1; i < depth; ++i) inner = Stem("s", PointGeometry("d"), 1, inner);
  return inner;
}

// The error is a fragment that must occur in the message, and the name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct HostileCase {
  const char* name;
  Bytes bytes;
  const char* error;
};

class HostileTree : public ::testing::TestWithParam<HostileCase> {};

// Registration comes first so that the known classes in the record resolve and the load gets as
// far as the damaged part. The object lives inside the lambda, so a load that wrongly succeeds
// still frees it.
TEST_P(HostileTree, EndsTheLoadNamingClassAndOffset) {
  RegisterParticleClasses();
  const HostileCase& c = GetParam();
  fixture::Reader r(fixture::Source::Memory, c.bytes);
  const std::string error = fixture::ErrorOf([&] {
    std::unique_ptr<VQ_ABObj_Constructor> o(VQ_ABObj_Constructor::ReadByName(r.ar()));
  });
  EXPECT_THAT(error, HasSubstr(c.error));
  EXPECT_THAT(error, HasSubstr("offset"));
}

// The first child record of a version-2 root starts after the class header (a wide string of 4
// + 30 bytes, the version), the link (4 + 22 bytes, the key), the position (12), the spare
// value, the flag and the count (12).
constexpr size_t kFirstChild = 4 + 2 * 15 + 4 + 4 + 2 * 11 + 8 + 12 + 12;

INSTANTIATE_TEST_SUITE_P(
    Tree, HostileTree,
    ::testing::Values(
        HostileCase{"unknown_child", Root(2, 1, 1, Cat({Head("ZQK_Nope", 1), U32(0)})),
                    "unknown class name \"ZQK_Nope\" (version 1) where a ZQK_PSTree_Node stands"},
        HostileCase{"leaf_as_geometry",
                    Root(2, 1, 1, Leaf("x", Leaf("inner", PointGeometry("p")))),
                    "class \"ZQK_PSTree_Leaf\" (version 1) is not a ZQK_PtclSys_Geometry"},
        HostileCase{"geometry_as_child", Root(2, 1, 1, PointGeometry("p")),
                    "is not a ZQK_PSTree_Node"},
        HostileCase{"nested_65", Root(2, 1, 1, Nested(65)), "nested deeper than 64"},
        HostileCase{"preset_float_count",
                    Cat({Head("ZQK_PtclSysPreset", 2), U32(1), I32(0x7FFFFFFF)}),
                    "preset float count"},
        HostileCase{"cut_record",
                    [] {
                      // Half of a good record begins correctly and breaks off somewhere among the
                      // nested children. Which read fails depends on the layout, so the case
                      // expects only that an offset is named.
                      Bytes b = Root(2, 1, 4, EveryClassChildren());
                      b.resize(b.size() / 2);
                      return b;
                    }(),
                    "offset"}),
    [](const auto& info) { return std::string(info.param.name); });

// Sixty-four stems under the root are the deepest tree that loads; the root itself does not count
// towards the limit.
TEST(TreeRecordLimits, SixtyFourNestedStemsLoadAndTheOffsetIsTheChilds) {
  auto object = ReadObject(Root(2, 1, 1, Nested(64)), fixture::Source::Memory);
  EXPECT_NE(object, nullptr);
  RegisterParticleClasses();
  const Bytes bytes = Root(2, 1, 1, Cat({Head("ZQK_Nope", 3)}));
  fixture::Reader r(fixture::Source::Memory, bytes);
  const std::string error = fixture::ErrorOf([&] {
    std::unique_ptr<VQ_ABObj_Constructor> o(VQ_ABObj_Constructor::ReadByName(r.ar()));
  });
  // The offset is where the child's record begins, not where reading stopped after its name: 34 +
  // 4 for the root's header, 34 for the link, 12 and 12, so 96.
  EXPECT_THAT(error, HasSubstr("offset " + std::to_string(kFirstChild)));
}

// Runs each TreeRecord test once from memory and once from a file, so both kinds of archive must
// give the same fields and bytes.
INSTANTIATE_TEST_SUITE_P(Sources, TreeRecord,
                         ::testing::Values(fixture::Source::Memory, fixture::Source::File));

}  // namespace
