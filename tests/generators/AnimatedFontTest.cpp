// The animated font: the record written back (the map in key order, the first entry of a
// character kept), a hostile map count refused, the scale about the centre, frames on one
// clock, glyphs paired with positions, and the draw per glyph.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/VQ_Error.h"
#include "generators/VQ_AnimatedFont.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

using namespace scenebytes;
using fixture::Reader;
using fixture::Source;

Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }

Bytes Entry(char16_t c, const std::string& path, int64_t key) {
  return Cat({U16(static_cast<uint16_t>(c)), W(path), U64(static_cast<uint64_t>(key))});
}

// A font record with the given map entries and no glyph images.
Bytes Font(const std::vector<Bytes>& entries) {
  Bytes b = Cat({Head("VQ_AnimatedFont", 1), W("12"), U32(100), U32(50), U32(1), U32(2), U32(3),
                 I32(-4), I32(static_cast<int32_t>(entries.size()))});
  for (const Bytes& e : entries) b = Cat({b, e});
  return Cat({b, I32(0), StaticTail()});
}

std::unique_ptr<VQ_AnimatedFont> ReadFont(const Bytes& bytes) {
  Reader in(Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  auto g = std::make_unique<VQ_AnimatedFont>();
  g->Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  return g;
}

TEST(AnimatedFontRecord, WrittenBackInKeyOrderKeepingTheFirstEntry) {
  const Bytes a = Entry(u'1', "one.dds", 7), b = Entry(u'2', "two.dds", 8);
  auto g = ReadFont(Font({b, a}));
  EXPECT_EQ(g->text.value, u"12");
  EXPECT_FLOAT_EQ(g->frameClock.result, 1.0f);
  EXPECT_FLOAT_EQ(g->scale.result, 0.5f);
  EXPECT_EQ(g->layout4.value, -4);
  EXPECT_EQ(Written(*g), Font({a, b}));
  // A second entry for a character is dropped.
  auto dup = ReadFont(Font({a, Entry(u'1', "other.dds", 9)}));
  ASSERT_EQ(dup->characterMap.size(), 1u);
  EXPECT_EQ(dup->characterMap.at(u'1').key, 7);
}

TEST(AnimatedFontRecord, HostileMapCountIsRefused) {
  Bytes bytes = Cat({Head("VQ_AnimatedFont", 1), W(""), U32(0), U32(0), U32(0), U32(0), U32(0),
                     I32(0), I32(100000000)});
  Reader in(Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  VQ_AnimatedFont g;
  try {
    g.Read(in.ar(), version);
    FAIL() << "read";
  } catch (const VQ_Error& e) {
    EXPECT_NE(e.Describe().find("character map"), std::string::npos) << e.Describe();
    EXPECT_NE(e.Describe().find("offset"), std::string::npos) << e.Describe();
  }
}

class FontNull : public NullScene {
 protected:
  // A font of `positions` glyph positions 10 apart from (0, 0); its centre (20, 0).
  static VQ_AnimatedFont Line(int positions, uint32_t scaleValue = 100) {
    VQ_AnimatedFont g;
    for (int i = 0; i < positions; ++i)
      g.stored.push_back(VQ_GenParticle(10.0f * static_cast<float>(i), 0, 0));
    g.centre.value = {20, 0, 0};
    g.keepId = true;
    g.scale.SetValue(scaleValue, nullptr);
    g.frameClock.SetValue(100, nullptr);
    return g;
  }
  // Gives the attached font `sets` glyph sets of 8 x 4 (two frames of 0.1 s), laid out again.
  void Glyphs(VQ_AnimatedFont& g, int sets) {
    g.glyphSets.clear();
    for (int i = 0; i < sets; ++i) {
      VQ_TextureSet set = TextureSet(8, 4);
      set.frames.push_back(TextureSet(8, 4).frames.front());
      set.delays = {0.1f, 0.1f};
      g.glyphSets.push_back(set);
    }
    g.LayOutGlyphs();
    g.ApplyScale();
  }
};

TEST_F(FontNull, ScaleShrinksTheLineTowardsItsCentre) {
  for (const uint32_t value : {100u, 50u}) {
    Attached<VQ_AnimatedFont> a(Line(3, value));
    Glyphs(a.gen(), 3);
    const float s = static_cast<float>(value) / 100.0f;
    const std::vector<DX_V::PCT> v = Vertices(*a.object, 0);
    ASSERT_EQ(v.size(), 12u);
    const base::Matrix& world = a.object->GetLayer(0).world;
    // Glyph 0's (0, 0) corner sits at its position (0, 0); its far corner at (8, 4).
    const base::Vec3 corner = base::Vec3TransformCoord({v[1].x, v[1].y, v[1].z}, world);
    const base::Vec3 far = base::Vec3TransformCoord({v[2].x, v[2].y, v[2].z}, world);
    EXPECT_NEAR(corner.x, 20.0f - 20.0f * s, 1e-4f) << value;
    EXPECT_NEAR(far.x - corner.x, 8.0f * s, 1e-4f) << value;
    EXPECT_NEAR(far.y - corner.y, 4.0f * s, 1e-4f) << value;
    EXPECT_EQ(world.m[0][0], a.object->GetLayer(0).local.m[0][0]);
  }
}

TEST_F(FontNull, GlyphsChangeFrameEveryTenthOfASecond) {
  Attached<VQ_AnimatedFont> a(Line(2));
  Glyphs(a.gen(), 2);
  std::vector<int> first, second;
  for (int i = 0; i <= 4; ++i) {
    a.object->Update(0.11 * i);
    first.push_back(a.gen().glyphSets[0].frameIndex);
    second.push_back(a.gen().glyphSets[1].frameIndex);
  }
  EXPECT_EQ(first, (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_EQ(second, first);
}

TEST_F(FontNull, GlyphsPairWithPositionsAndEmptyOnesAreSkipped) {
  {  // no glyphs: nothing laid out or drawn
    Attached<VQ_AnimatedFont> a(Line(3));
    EXPECT_EQ(a.object->QuadCount(0), 0u);
    Dev().GetTrace().Clear();
    a.gen().Render(light_.get(), a.object.get());
    EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 0);
  }
  Attached<VQ_AnimatedFont> a(Line(3));
  Glyphs(a.gen(), 5);
  EXPECT_EQ(a.object->QuadCount(0), 3u);
  a.gen().glyphSets[1].frames.clear();  // a glyph whose picture did not load
  Dev().GetTrace().Clear();
  a.gen().Render(light_.get(), a.object.get());
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 2);
  Attached<VQ_AnimatedFont> b(Line(5));
  Glyphs(b.gen(), 3);
  EXPECT_EQ(b.object->QuadCount(0), 3u);
  EXPECT_EQ(b.gen().DrawsToLightMap(), 0);
}

}  // namespace
