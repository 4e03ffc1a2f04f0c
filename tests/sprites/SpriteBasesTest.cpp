// The view-object and sprite-property bases: view fractions against the scene size, their
// records in every version from hand-written bytes, the clocks and the sprite colour.
#include <gtest/gtest.h>

#include "base/VQ_Error.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// A default object's "VQ_ABObj_Constructor" record: the tail of every hand-written record.
Bytes ConstructorTail() {
  // The tail comes from the project's own writer, not from hand-written bytes, so these tests pin
  // only the layout of what precedes it.
  TestSprites object;
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  WriteABObjConstructor(ar, object);
  return writer->Bytes();
}

// The order is left, right, top, bottom, not the usual left, top, right, bottom; two zero words
// pad the record to 24 bytes.
Bytes Rect(int l, int r, int t, int b) {
  return Cat({I32(l), I32(r), I32(t), I32(b), I32(0), I32(0)});
}

// The view record at version 1 (no speed) or 2.
Bytes ViewRecord(int version, uint32_t speed = 75) {
  // The pixel rectangle and the fractions are stored independently and do not agree here, so a
  // reader that derived one from the other would fail the checks.
  Bytes b = Cat({Head("VQ_ViewObjCtrl", version), Rect(10, 20, 30, 40), F32(0.25f), F32(0.75f),
                 F32(0.125f), F32(0.5f), {1}});
  if (version >= 2) b = Cat({b, U32(speed)});
  return Cat({b, ConstructorTail()});
}

Bytes Link(const std::string& path, int64_t key) { return Cat({W(path), U64(static_cast<uint64_t>(key))}); }

// The byte count precedes the payload and the name follows it, so a wrong count also displaces the
// name.
Bytes ItemBytes(const std::string& name, const std::string& bytes) {
  return Cat({I32(0), W(""), I32(static_cast<int32_t>(bytes.size())),
              Bytes(bytes.begin(), bytes.end()), W(name)});
}

// The sprite-property fields after its base record, at `version`.
Bytes SpriteFields(int version) {
  // Values differ between most neighbouring fields so that a swapped read shows up. Fields are
  // appended in stream order, and each version test below adds or drops bytes at exactly that
  // point.
  Bytes b = U32(12);  // sprite count
  if (version <= 2) b = Cat({b, U32(100)});  // view speed
  b = Cat({b, U32(40), U32(50), I32(1), I32(0x00336699), F32(0.5f), F32(0.2f), F32(0.9f),
           F32(0.5f), F32(1.5f)});
  // Version 1 embeds its pictures: the count of 2 covers a.png and b.png only, and the overlay
  // follows as a third item outside the count. Later versions store two links instead, the
  // overlay's being empty here.
  if (version == 1)
    b = Cat({b, I32(2), ItemBytes("a.png", "xx"), ItemBytes("b.png", "yy"),
             ItemBytes("over.png", "zz")});
  else
    b = Cat({b, Link("C:\\p\\snow.png", 7), Link("", 0)});
  b = Cat({b, U32(3), F32(2.0f), U32(4), F32(10.0f), {1}});
  // Version 1 ends with its own counted list of frame delays and has none of the later fields.
  if (version == 1) return Cat({b, I32(2), U32(100), U32(200)});
  if (version <= 3) return b;
  b = Cat({b, I32(2)});
  // From here the additions are cumulative: a version 7 record also carries what versions 4, 5 and
  // 6 added.
  if (version >= 5) b = Cat({b, I32(1), I32(0)});
  if (version >= 6) b = Cat({b, I32(1)});
  if (version >= 7) b = Cat({b, U32(150)});
  return b;
}

// The sprite record and the view record nested in it have separate version numbers, so old and new
// levels can be combined.
Bytes SpriteRecord(int version, int viewVersion = 2) {
  return Cat({Head("VQ_BaseSpriteProp", version), ViewRecord(viewVersion), SpriteFields(version)});
}

class SpriteBases : public SpriteScene {};

}  // namespace

TEST_F(SpriteBases, CloneTruncatesTheViewToWholePixels) {
  TestSprites effect;
  effect.left = 0.3f;
  std::unique_ptr<VQ_ParticleSystemCtrl> clone(effect.Clone());
  // 0.3 of 1366 is 409.8, cut to pixel 409. The fraction is then recomputed from that pixel, so
  // the clone's left is about 0.2994 and no longer 0.3.
  EXPECT_EQ(clone->pixelRect.left.value, 409);
  EXPECT_FLOAT_EQ(clone->left, 409.0f / 1366.0f);
  EXPECT_EQ(clone->pixelRect.right.value, 1366);
  EXPECT_EQ(clone->pixelRect.bottom.value, 768);
  // A scene of size 0 keeps the fractions instead of dividing by zero.
  SetSceneSize(0, 0);
  std::unique_ptr<VQ_ParticleSystemCtrl> flat(effect.Clone());
  EXPECT_FLOAT_EQ(flat->left, 0.3f);
  EXPECT_FLOAT_EQ(flat->right, 1.0f);
}

TEST_F(SpriteBases, ViewRecordVersionsReadAndVersionTwoWritesBack) {
  SetSceneSize(0, 0);  // reading keeps the stored values whatever the scene
  const Bytes v2 = ViewRecord(2);
  // The view level alone (TestSprites::Read is the sprite-prop reader).
  fixture::Reader in(fixture::Source::Memory, v2);
  zqk_string name;
  int32_t version = 0;
  in.ar()->ReadRecordHead(name, version);
  TestSprites view;
  view.VQ_ViewObjCtrl::Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  EXPECT_EQ(view.pixelRect.left.value, 10);
  EXPECT_EQ(view.pixelRect.bottom.value, 40);
  EXPECT_FLOAT_EQ(view.right, 0.75f);
  EXPECT_EQ(view.flag, 1);
  EXPECT_EQ(view.speed.value, 75u);
  auto* writer = new VQ_IOF_W();
  VQ_Archive ar(writer);
  // The qualified call avoids virtual dispatch, which would write the whole sprite record instead
  // of the view level.
  view.VQ_ViewObjCtrl::Write(ar);
  EXPECT_EQ(writer->Bytes(), v2);

  fixture::Reader in1(fixture::Source::Memory, ViewRecord(1));
  in1.ar()->ReadRecordHead(name, version);
  TestSprites old;
  // Preset to a value that is neither the default nor in the record, so the 50 below proves that
  // the reader assigns the speed when version 1 has none.
  old.speed.value = 7;
  old.VQ_ViewObjCtrl::Read(in1.ar(), version);
  EXPECT_EQ(in1.ar()->BytesLeft(), 0u);
  EXPECT_EQ(old.speed.value, 50u);
}

TEST_F(SpriteBases, SpritePropVersionSevenRoundTrips) {
  SetSceneSize(0, 0);
  const Bytes v7 = SpriteRecord(7);
  auto fx = ReadRecord<TestSprites>(v7);
  EXPECT_EQ(fx->spriteCount.value, 12u);
  EXPECT_EQ(fx->speed.value, 75u);  // the view record's
  EXPECT_EQ(fx->size.value, 40u);
  // The stored 0.5 scaled to 255 gives 127.5, kept as 127.
  EXPECT_EQ(fx->transparency.result, 127);
  EXPECT_EQ(fx->blendMode.value, 1);
  EXPECT_EQ(fx->colour.value, 0x00336699u);
  EXPECT_FLOAT_EQ(fx->phaseMax, 0.9f);
  EXPECT_FLOAT_EQ(fx->scaleMax, 1.5f);
  EXPECT_EQ(fx->imageLink.GetPath(), u"C:\\p\\snow.png");
  EXPECT_EQ(fx->stripFrameCount, 4u);
  EXPECT_EQ(fx->imageKind, 2);
  EXPECT_EQ(fx->flipV.value, 1);
  EXPECT_EQ(fx->staticGeometry.value, 1);
  // The record holds a percentage: 150 becomes a factor of 1.5.
  EXPECT_FLOAT_EQ(fx->spriteSpeed.result, 1.5f);
  // The byte comparison also covers the fields that have no check of their own above.
  EXPECT_EQ(Written(*fx), v7);
}

TEST_F(SpriteBases, OlderSpritePropVersionsKeepTheirDefaults) {
  SetSceneSize(0, 0);
  auto v3 = ReadRecord<TestSprites>(SpriteRecord(3));
  EXPECT_EQ(v3->imageKind, 0);
  EXPECT_EQ(v3->flipV.value, 0);
  EXPECT_EQ(v3->flipU.value, 0);
  EXPECT_EQ(v3->staticGeometry.value, 0);
  EXPECT_FLOAT_EQ(v3->spriteSpeed.result, 1.0f);
  EXPECT_EQ(v3->speed.value, 75u);
  // Versions 1 and 2 carry the view speed themselves; it overrides the view record's.
  auto v2 = ReadRecord<TestSprites>(SpriteRecord(2, 1));
  // The nested view record is version 1, which alone would leave 50, so 100 can only come from the
  // sprite record's own field.
  EXPECT_EQ(v2->speed.value, 100u);
}

TEST_F(SpriteBases, VersionOneLegacyPicturesBecomeLinks) {
  SetSceneSize(0, 0);
  auto fx = ReadRecord<TestSprites>(SpriteRecord(1));
  ASSERT_EQ(fx->legacyFrames.size(), 2u);
  EXPECT_EQ(fx->legacyDelays, (std::vector<uint32_t>{100, 200}));
  EXPECT_TRUE(fx->legacyOverlay.HasBytes());
  EXPECT_TRUE(fx->imageLink.GetPath().empty());
  // Reading only collects the embedded pictures; this separate step registers them with the
  // document's manager, fills the links and empties the legacy lists.
  fx->ResolveLegacyImages();
  EXPECT_EQ(fx->imageLink.GetPath(), u"a.png");
  EXPECT_EQ(fx->overlayLink.GetPath(), u"over.png");
  EXPECT_TRUE(fx->legacyFrames.empty());
  EXPECT_TRUE(fx->legacyDelays.empty());
  // Both frames end up behind one link, named after the first, and their integer delays move to
  // its texture set as floats.
  EXPECT_EQ(manager_.GetTables().textures[fx->imageLink.value].delays,
            (std::vector<float>{100.0f, 200.0f}));
  // Written as the current version, it reads back to the same links.
  auto again = ReadRecord<TestSprites>(Written(*fx));
  EXPECT_EQ(again->imageLink.value, fx->imageLink.value);
  EXPECT_EQ(again->overlayLink.value, fx->overlayLink.value);
}

TEST_F(SpriteBases, HostileRecordsNameTheFieldAndOffset) {
  SetSceneSize(0, 0);
  // A legacy item count past the end, and a record cut inside its strip settings.
  Bytes counted = SpriteRecord(1);
  const Bytes head = Cat({Head("VQ_BaseSpriteProp", 1), ViewRecord(2)});
  // Eleven 4-byte fields, 44 bytes, precede the item count in version 1, the view speed among
  // them. The offset holds only while the view record in head has the same version as the one
  // SpriteRecord uses by default.
  const size_t countAt = head.size() + 4 * 11;  // after sprite count .. scale max
  const Bytes big = I32(1000000);
  std::copy(big.begin(), big.end(), counted.begin() + static_cast<long>(countAt));
  const Bytes whole = SpriteRecord(7);
  // Dropping 10 bytes removes the 4-byte fields added by versions 7 and 6 and half of the second
  // one added by version 5.
  const Bytes cut(whole.begin(), whole.end() - 10);
  for (const Bytes& bytes : {counted, cut}) {
    fixture::Reader in(fixture::Source::Memory, bytes);
    const int32_t version = in.ar()->ReadRecordVersion();
    TestSprites fx;
    try {
      fx.Read(in.ar(), version);
      ADD_FAILURE() << "accepted a bad record";
    } catch (const VQ_Error& e) {
      // The loop's list holds copies, so the case is recognised by content, not by address. Only
      // the oversized count must name its field; the cut record need only report an offset.
      EXPECT_NE(e.Describe().find(bytes == counted ? "resource item count at offset"
                                                   : "at offset"),
                std::string::npos)
          << e.Describe();
    }
  }
}

TEST_F(SpriteBases, TransparencyAndColour) {
  // Alpha is the opacity times the factor, cut to a whole number: 50 percent gives 127, or 0x7F. A
  // factor of 2 gives 510, or 0x1FE, and the expected 0xFE is its low byte, so the result wraps
  // and is not clamped to 0xFF.
  struct Case {
    unsigned transparency;
    float factor;
    uint32_t colour;
  } cases[] = {{0, 1.0f, 0xFF000000u}, {50, 1.0f, 0x7F000000u}, {100, 1.0f, 0x00000000u},
               {0, 0.5f, 0x7F000000u}, {0, 2.0f, 0xFE000000u}};
  for (const Case& c : cases) {
    TestSprites fx;
    fx.colour.value = 0x00000000u;
    fx.transparency.SetValue(c.transparency, nullptr);
    EXPECT_EQ(MakeSpriteColour(fx, c.factor), c.colour) << c.transparency << " " << c.factor;
  }
  TestSprites fx;
  fx.colour.value = 0x00332211u;  // COLORREF: red 0x11
  EXPECT_EQ(MakeSpriteColour(fx, 1.0f), 0xFF112233u);
  // A factor that is not a number must give alpha 0 and leave the colour channels intact.
  EXPECT_EQ(MakeSpriteColour(fx, std::nanf("")), 0x00112233u);
  // The timeline at 0.5 scales alpha alone, from 0xFF to 0x7F.
  GiveTimeline(fx, 0.5f);
  EXPECT_EQ(fx.FadeColour(0xFF112233u), 0x7F112233u);
}

TEST_F(SpriteBases, ClocksRunBackwardsAsTheyShould) {
  TestSprites fx;
  fx.speed.value = 100;  // factor 2
  fx.StepClocks(1.0);
  EXPECT_FLOAT_EQ(fx.viewStep, 0.4f);  // |1 - 0| capped at 0.2, times 2
  fx.StepClocks(1.1);
  EXPECT_NEAR(fx.viewStep, 0.2f, 1e-5f);
  // The sprite clock has the same 0.2 cap but runs at factor 1 here: 0.2 for the first step plus
  // 0.1 for the second.
  EXPECT_NEAR(fx.spriteSpeed.total, 0.3, 1e-6);
  fx.StepClocks(1.05);  // backwards: the view clock takes the absolute step
  EXPECT_NEAR(fx.viewStep, 0.1f, 1e-5f);
  // The three view steps add up, the backward one included: 0.4 + 0.2 + 0.1.
  EXPECT_NEAR(fx.viewTotal, 0.7, 1e-5);
  EXPECT_NEAR(fx.spriteSpeed.total, 0.3, 1e-6);  // the sprite clock restarts from t
  EXPECT_DOUBLE_EQ(fx.spriteSpeed.last, 1.05);
  fx.Reset();
  EXPECT_EQ(fx.viewTotal, 0.0);
  EXPECT_NEAR(fx.spriteSpeed.total, 0.3, 1e-6);  // kept
  // A copy restarts the view clock and keeps the sprite clock.
  fx.StepClocks(0.1);
  std::unique_ptr<VQ_ParticleSystemCtrl> copy(fx.Clone());
  EXPECT_EQ(copy->viewTotal, 0.0);
  EXPECT_EQ(copy->lastTime, 0.0);
  EXPECT_DOUBLE_EQ(copy->spriteSpeed.total, fx.spriteSpeed.total);
}

TEST_F(SpriteBases, ViewPointsAndQuad) {
  TestSprites fx;
  fx.left = 0.25f;
  fx.right = 0.5f;
  fx.top = 0.5f;
  fx.bottom = 1.0f;
  const VQ_TexQuad q = fx.GetViewQuad();
  // A quarter of 1366 is 341.5: the quad keeps the half pixel, unlike a clone's rectangle. Corner
  // 0 is bottom left and corner 1 top left.
  EXPECT_FLOAT_EQ(q.corners[0].x, 341.5f);
  EXPECT_FLOAT_EQ(q.corners[0].y, 768.0f);
  EXPECT_FLOAT_EQ(q.corners[1].y, 384.0f);
  EXPECT_FLOAT_EQ(q.corners[3].x, 683.0f);
  // The point lies inside the view, yet the base class reports no hit.
  EXPECT_FALSE(fx.HitTest(400.0f, 500.0f));
  for (int i = 0; i < 50; ++i) {
    base::Vec3 p;
    fx.RandomPointInView(p);
    EXPECT_GE(p.x, 341.5f);
    EXPECT_LE(p.x, 683.0f);
    EXPECT_GE(p.y, 384.0f);
    EXPECT_LE(p.y, 768.0f);
    VQ_Sprite s;
    s.halfWidth = 100.0f;
    s.halfHeight = 50.0f;
    // The inset keeps the whole sprite inside the view by moving each edge in by its half size: x
    // from 341.5 + 100 to 683 - 100, y from 384 + 50 to 768 - 50.
    fx.RandomPointInViewInset(p, s);
    EXPECT_GE(p.x, 441.5f);
    EXPECT_LE(p.x, 583.0f);
    EXPECT_GE(p.y, 434.0f);
    EXPECT_LE(p.y, 718.0f);
  }
}

TEST_F(SpriteBases, StripFrameCountZeroIsPlayedAsOneAndKept) {
  TestSprites fx;
  fx.stripFrameCount = 0;
  EXPECT_EQ(fx.NextFrame(0), 0u);
  VQ_PreviewImage preview;
  fx.GetPreviewImage(preview, false);
  EXPECT_FLOAT_EQ(preview.scale, 1.0f);
  fx.stripOn = 1;
  auto read = ReadRecord<TestSprites>(Written(fx));
  // The zero survives writing and reading, so it is handled where the count is used and not
  // corrected in the record.
  EXPECT_EQ(read->stripFrameCount, 0u);
}

TEST_F(SpriteBases, ProjectToViewNeedsAQuadWithSize) {
  base::Vec3 out{-1.0f, -1.0f, -1.0f};
  EXPECT_FALSE(ProjectToView(out, 10.0f, 10.0f, 0.0f));  // the scene frame's quad is empty
  // On failure the output point stays untouched.
  EXPECT_EQ(out.x, -1.0f);
  VQ_TexQuad& quad = manager_.SceneFrame().quad;
  // Each corner is x, y, a constant 1, then the texture coordinates. The quad covers the scene
  // pixel for pixel, so the middle point (683, 384) maps to itself and the depth of 2 passes
  // through.
  quad.corners[0] = {0.0f, 768.0f, 1.0f, 0.0f, 1.0f};
  quad.corners[1] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  quad.corners[2] = {1366.0f, 768.0f, 1.0f, 1.0f, 1.0f};
  quad.corners[3] = {1366.0f, 0.0f, 1.0f, 1.0f, 0.0f};
  ASSERT_TRUE(ProjectToView(out, 683.0f, 384.0f, 2.0f));
  EXPECT_FLOAT_EQ(out.x, 683.0f);
  EXPECT_FLOAT_EQ(out.y, 384.0f);
  EXPECT_FLOAT_EQ(out.z, 2.0f);
}
