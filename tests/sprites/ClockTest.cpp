// The clock: its record from hand-written bytes and back, the hands at given times of day
// (and where a failing wall clock leaves them), the dial placed and sized by its square, the
// hit test on the square's edges, instance lists after count changes and the dial picture
// reloaded when it changes.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <set>
#include <vector>

#include "base/VQ_Error.h"
#include "sprites/mesh/VQ_ClockConstructor.h"
#include "sprites/mesh/WallClock.h"
#include "tests/sprites/SpriteFixture.h"

using namespace scenebytes;

namespace {

// A clock constructor is turned into a render object by Make, stepped with Update, and judged by
// where its frames' world matrices put points of the quad mesh on the scene. The record tests skip
// the render object and compare bytes instead. The render object works on its own copy of the
// clock, so a change made after Make has to go through Clock(). The source of the time of day is
// shared by the whole program: a test installs a fixed time, or the failing function here, before
// the Update that should read it, and TearDown takes it out again.
bool FailingClock(std::tm&) { return false; }

class Clocks : public SpriteScene {
 protected:
  void TearDown() override {
    // The time source outlives the fixture object, so without this reset a fixed time or the
    // failing function would still be in force when the next test starts.
    SetLocalTimeSource(nullptr);
    SpriteScene::TearDown();
  }
  // A clock's render object made from `clock` (a copy of it is the render object's own).
  static std::unique_ptr<VQ_3DObjArray> Make(VQ_ClockConstructor& clock) {
    // The cast is unchecked and relies on a clock creating a VQ_3DObjArray. The unique_ptr owns
    // the result from here on.
    return std::unique_ptr<VQ_3DObjArray>(static_cast<VQ_3DObjArray*>(clock.CreateRenderObject()));
  }
  // Gives the copy inside the render object, not the clock handed to Make. Setting values on that
  // original after Make would leave the render object unchanged.
  static VQ_ClockConstructor& Clock(VQ_3DObjArray& a) {
    return *static_cast<VQ_ClockConstructor*>(a.SceneObject());
  }
  // Where a point of the quad mesh lands on the scene under a frame's world matrix.
  static base::Vec3 At(const VQ_Frame& frame, float x, float z) {
    // The mesh lies in the plane y = 0 and spans -50 to 50 in x and z, with z pointing up on the
    // screen. The world matrix is current only after an Update.
    return base::Vec3TransformCoord({x, 0.0f, z}, frame.world);
  }
  // The clock record, its 3D object record and the view record after it.
  static Bytes Record(const Bytes& viewRecord) {
    // The six leading integers are left, right, top, bottom and then the centre. They agree with
    // the size of 400 further on: 680 - 200 = 480, 680 + 200 = 880, 300 - 200 = 100 and 300 + 200
    // = 500. Each link is a path followed by a 64-bit number, and the count of 2 comes before the
    // size.
    return Cat({Head("VQ_ClockConstructor", 1), I32(480), I32(880), I32(100), I32(500), I32(680),
                I32(300), W("C:\\clock\\hands.png"), U64(11), Head("VQ_3D_Obj_Ctrl", 1), U32(2),
                U32(400), W("C:\\clock\\dial.png"), U64(12), W("Ulbrame.dll"), U64(70),
                viewRecord});
  }
  // The qualified call writes only the VQ_ViewObjCtrl part, which is what follows the 3D object
  // record. The speed of 60 gives the read test a value to recognise in that part.
  static Bytes ViewRecord() {
    VQ_ClockConstructor view;
    view.speed.value = 60;
    auto* writer = new VQ_IOF_W();
    VQ_Archive ar(writer);
    view.VQ_ViewObjCtrl::Write(ar);
    return writer->Bytes();
  }
};

}  // namespace

TEST_F(Clocks, DefaultsComeFromOurLibraryAndTheSceneCentre) {
  // The size has to be set before the clock is constructed, because the constructor takes the
  // centre from it: 1366 / 2 = 683 and 768 / 2 = 384.
  SetSceneSize(1366, 768);
  VQ_ClockConstructor clock;
  EXPECT_EQ(clock.meshLink.value, (VQ_LinkKey{u"Ulbrame.dll", 70}));
  EXPECT_EQ(clock.pictureLink.value, (VQ_LinkKey{u"Ulbrame.dll", 71}));
  EXPECT_EQ(clock.handsLink.value, (VQ_LinkKey{u"Ulbrame.dll", 72}));
  EXPECT_EQ(clock.size.value, 400u);
  EXPECT_EQ(clock.instanceCount.value, 1u);
  EXPECT_EQ(clock.rectangle.extra1.value, 683);
  EXPECT_EQ(clock.rectangle.extra2.value, 384);
  EXPECT_EQ(clock.EditorFlag(), 1);
}

TEST_F(Clocks, RecordReadsAndWritesBack) {
  SetSceneSize(0, 0);
  const Bytes record = Record(ViewRecord());
  auto clock = ReadRecord<VQ_ClockConstructor>(record);
  EXPECT_EQ(clock->rectangle.left.value, 480);
  EXPECT_EQ(clock->rectangle.bottom.value, 500);
  EXPECT_EQ(clock->rectangle.extra1.value, 680);
  EXPECT_EQ(clock->rectangle.extra2.value, 300);
  EXPECT_EQ(clock->handsLink.value, (VQ_LinkKey{u"C:\\clock\\hands.png", 11}));
  EXPECT_EQ(clock->pictureLink.value, (VQ_LinkKey{u"C:\\clock\\dial.png", 12}));
  EXPECT_EQ(clock->meshLink.value, (VQ_LinkKey{u"Ulbrame.dll", 70}));
  EXPECT_EQ(clock->instanceCount.value, 2u);
  EXPECT_EQ(clock->speed.value, 60u);
  // Comparing the whole written record also covers the fields that have no expectation of their
  // own above, such as the size and the right and top edges.
  EXPECT_EQ(Written(*clock), record);
  // Clone hands over ownership. Writing the same bytes through the base class pointer shows that
  // the copy is still a full clock and kept its stored fields.
  std::unique_ptr<VQ_3D_Obj_Ctrl> clone(clock->Clone());
  EXPECT_EQ(Written(*clone), record);
}

TEST_F(Clocks, CutRecordsNameTheClassAndOffset) {
  SetSceneSize(0, 0);
  const Bytes whole = Record(ViewRecord());
  const size_t head = Head("VQ_ClockConstructor", 1).size();
  struct Case {
    // Bytes kept from the start of the record, head included. The rectangle takes 6 * 4 = 24 bytes
    // after the head, so head + 10 ends inside its third integer and head + 24 + 8 ends in the
    // hands path.
    size_t keep;
    const char* error;
  } cases[] = {
      {head + 10, "VQ_ClockConstructor record at offset"},                // inside the rectangle
      {head + 24 + 8, "VQ_ClockConstructor record at offset"},             // inside the hands path
      {Record({}).size() - 20, "VQ_3D_Obj_Ctrl record at offset"},         // inside the mesh link
      {whole.size() - 3, "at offset"},                                     // inside the base records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(c.keep));
    fixture::Reader in(fixture::Source::Memory, cut);
    zqk_string name;
    int32_t version = 0;
    // Read expects the head to be consumed already and takes the version from it. Each cut lies
    // beyond the head, so this call succeeds and the error has to come from Read.
    in.ar()->ReadRecordHead(name, version);
    VQ_ClockConstructor clock;
    try {
      clock.Read(in.ar(), version);
      // A non-fatal failure, so the remaining cuts are still tried.
      ADD_FAILURE() << "accepted a cut record";
    } catch (const VQ_Error& e) {
      EXPECT_NE(e.Describe().find(c.error), std::string::npos) << e.Describe();
    }
  }
}

TEST_F(Clocks, HandsShowTheTimeOfDay) {
  struct Case {
    int h, m, s;
    // The hour hand moves with the minutes but not the seconds: 9:15 gives 9 * 30 + 15 / 2 =
    // 277.5, and 23:59:59 gives 359.5 after the full turn is taken off. The minute hand does count
    // seconds: 59 * 6 + 59 / 10 = 359.9.
    float hour, minute;  // degrees clockwise from 12
  } cases[] = {
      {3, 30, 0, 105.0f, 180.0f},
      {12, 0, 30, 0.0f, 3.0f},
      {0, 0, 0, 0.0f, 0.0f},
      {23, 59, 59, 359.5f, 359.9f},
      {9, 15, 0, 277.5f, 90.0f},
  };
  VQ_ClockConstructor clock;
  clock.rectangle.extra1.value = 600;
  clock.rectangle.extra2.value = 300;
  auto a = Make(clock);
  for (const Case& c : cases) {
    // Packs the time into one number for the failure message, so 3:30:00 shows as 33000.
    SCOPED_TRACE(c.h * 10000 + c.m * 100 + c.s);
    ASSERT_TRUE(SetFixedLocalTime(c.h, c.m, c.s));
    a->Update(0.02);
    const VQ_Frame& root = *a->Roots().front();
    // Fatal, because the loop below indexes both children. The hour hand is child 0 and the minute
    // hand child 1.
    ASSERT_EQ(root.children.size(), 2u);
    const float want[2] = {c.hour, c.minute};
    const float reach[2] = {100.0f, 128.0f};  // the tips: z 25 and 32 of 100 on a 400 dial
    for (int i = 0; i < 2; ++i) {
      const VQ_Frame& hand = *root.children[i];
      const auto* arrow = static_cast<const AC_ClockArrow*>(hand.controller.get());
      EXPECT_EQ(arrow->IsHourHand(), i == 0);
      EXPECT_NEAR(arrow->Angle(), want[i], 1e-3f);
      // The tip (v = 0 of the hand picture) points that way on the screen (y grows down).
      const float rad = want[i] * 3.14159265f / 180.0f;
      // z = 50 is the top edge of the hand's quad. The hour hand is scaled by 0.3 and shifted by
      // 10, so its tip lands at 50 * 0.3 + 10 = 25 dial units, or 100 pixels on a 400 dial. The
      // pivot below is the point the same mapping sends to 0.
      const base::Vec3 tip = At(hand, 0.0f, 50.0f);
      EXPECT_NEAR(tip.x, 600.0f + reach[i] * std::sin(rad), 0.05f);
      EXPECT_NEAR(tip.y, 300.0f - reach[i] * std::cos(rad), 0.05f);
      // The pivot sits at the dial's centre.
      const float pivot = i == 0 ? -10.0f / 0.3f : -13.0f / 0.38f;
      const base::Vec3 p = At(hand, 0.0f, pivot);
      EXPECT_NEAR(p.x, 600.0f, 0.05f);
      EXPECT_NEAR(p.y, 300.0f, 0.05f);
    }
  }
  // The first values past the range are refused: hour 24 is not taken as midnight, nor minute 60
  // as the next hour.
  EXPECT_FALSE(SetFixedLocalTime(24, 0, 0));
  EXPECT_FALSE(SetFixedLocalTime(0, 60, 0));
}

TEST_F(Clocks, AFailingWallClockKeepsTheHandsWhereTheyStood) {
  VQ_ClockConstructor clock;
  auto a = Make(clock);
  ASSERT_TRUE(SetFixedLocalTime(3, 30, 0));
  a->Update(0.02);
  const VQ_Frame& root = *a->Roots().front();
  // Copies, not references: the later updates write to the same frames, and a reference would
  // compare each matrix with itself.
  const base::Matrix hour = root.children[0]->world;
  const base::Matrix minute = root.children[1]->world;
  SetLocalTimeSource(&FailingClock);
  for (int frame = 1; frame <= 5; ++frame) {
    SCOPED_TRACE(frame);
    // Times go on rising from the 0.02 already used, so each call is a new frame. The comparison
    // is exact, since a hand that merely drifted would also be wrong.
    a->Update(0.02 * (frame + 1));
    EXPECT_EQ(root.children[0]->world, hour);
    EXPECT_EQ(root.children[1]->world, minute);
  }
  // A clock that never read the time shows 12 o'clock.
  VQ_ClockConstructor other;
  // The failing source is still installed, so this second clock never gets a time at all.
  auto b = Make(other);
  b->Update(0.02);
  b->Update(0.04);
  const VQ_Frame& hand = *b->Roots().front()->children[1];
  const base::Vec3 tip = At(hand, 0.0f, 50.0f);
  EXPECT_NEAR(tip.x, static_cast<float>(other.rectangle.extra1.value), 0.05f);
  // At 12 o'clock the minute hand's tip is 32 dial units above the centre, which is 32 * 4 = 128
  // pixels at the default size of 400.
  EXPECT_NEAR(tip.y, static_cast<float>(other.rectangle.extra2.value) - 128.0f, 0.05f);
}

TEST_F(Clocks, TheDialFillsTheSquareAroundTheCentreUpright) {
  struct Case {
    unsigned size;
    // The square's side is twice the whole half of the size, so an odd size loses a pixel: 401
    // gives 2 * 200 = 400, and 1 gives 0.
    int side;
  } cases[] = {{400, 400}, {401, 400}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    VQ_ClockConstructor clock;
    clock.size.value = c.size;
    clock.rectangle.extra1.value = 500;
    clock.rectangle.extra2.value = 300;
    auto a = Make(clock);
    const MediaRectangle& r = Clock(*a).rectangle;
    EXPECT_EQ(r.right.value - r.left.value, c.side);
    EXPECT_EQ(r.bottom.value - r.top.value, c.side);
    // The two edges add up to twice the centre only if they lie equally far from it, which holds
    // for the empty squares too.
    EXPECT_EQ(r.left.value + r.right.value, 1000);
    EXPECT_EQ(r.top.value + r.bottom.value, 600);
    a->Update(0.02);
    // The dial's corner u = 1, v = 0 is the square's top right: the picture shows upright and
    // `size` pixels across.
    const base::Vec3 corner = At(*a->Roots().front(), 50.0f, 50.0f);
    // The drawn dial uses the unrounded half, 200.5 for a size of 401, while the rectangle above
    // uses 200.
    const float half = static_cast<float>(c.size) / 2.0f;
    EXPECT_NEAR(corner.x, 500.0f + half, 0.01f);
    EXPECT_NEAR(corner.y, 300.0f - half, 0.01f);
  }
}

TEST_F(Clocks, SizeAndRectangleChangesRebuildTheSquare) {
  VQ_ClockConstructor clock;
  clock.rectangle.extra1.value = 500;
  clock.rectangle.extra2.value = 300;
  auto a = Make(clock);
  VQ_ClockConstructor& c = Clock(*a);
  // The square follows within SetValue, without an Update: 201 / 2 = 100 to each side of (500,
  // 300).
  c.size.SetValue(201, nullptr);
  EXPECT_EQ(c.rectangle.left.value, 400);
  EXPECT_EQ(c.rectangle.right.value, 600);
  EXPECT_EQ(c.rectangle.top.value, 200);
  EXPECT_EQ(c.rectangle.bottom.value, 400);
  // The editor moves the centre and tells the rectangle: edges and the dial follow.
  c.rectangle.extra1.value = 100;
  c.rectangle.extra2.value = 150;
  // A stray edge value, to show that the edges are worked out anew from the centre and not shifted
  // or kept: 100 - 100 = 0.
  c.rectangle.left.value = 7;
  c.rectangle.NotifyAll(nullptr);
  EXPECT_EQ(c.rectangle.left.value, 0);
  EXPECT_EQ(c.rectangle.right.value, 200);
  EXPECT_EQ(c.rectangle.top.value, 50);
  EXPECT_EQ(c.rectangle.bottom.value, 250);
  a->Update(0.02);
  const base::Vec3 centre = At(*a->Roots().front(), 0.0f, 0.0f);
  EXPECT_NEAR(centre.x, 100.0f, 0.01f);
  EXPECT_NEAR(centre.y, 150.0f, 0.01f);
  // Corner 0 is the bottom left and corner 3 the top right, in scene units with y growing down.
  const VQ_TexQuad quad = c.GetViewQuad();
  EXPECT_EQ(quad.corners[0].x, 0.0f);
  EXPECT_EQ(quad.corners[0].y, 250.0f);
  EXPECT_EQ(quad.corners[3].x, 200.0f);
  EXPECT_EQ(quad.corners[3].y, 50.0f);
}

TEST_F(Clocks, HitsInsideTheSquareEdgesIncluded) {
  SetSceneSize(1000, 600);
  // Both rectangles are equal, so the points tested below need no scaling between view and scene.
  context_.SetViewRect({0, 0, 1000, 600}, {0, 0, 1000, 600}, 0);
  VQ_ClockConstructor clock;
  clock.size.value = 200;
  auto a = Make(clock);  // centre (500, 300): the square is 400..600 by 200..400
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{500, 300, true},  {400, 300, true},  {600, 400, true}, {400, 200, true},
               {399, 300, false}, {500, 401, false}, {601, 250, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    EXPECT_EQ(a->HitTest({c.x, c.y}, 0), c.hit);
  }
}

TEST_F(Clocks, CountChangesLeaveOnlyTheLiveClocksInTheLists) {
  VQ_ClockConstructor clock;
  clock.instanceCount.value = 3;
  auto a = Make(clock);
  // Starting from 3, the count grows, shrinks, drops to none and comes back from none.
  for (unsigned n : {5u, 2u, 0u, 1u}) {
    SCOPED_TRACE(n);
    Clock(*a).instanceCount.SetValue(n, nullptr);
    std::set<const VQ_Frame*> dials, hands;
    for (const VQ_Frame* root : a->Roots()) {
      dials.insert(root);
      hands.insert(root->children.begin(), root->children.end());
    }
    const std::vector<VQ_Frame*>& d = a->Entries()[0].Instances();
    const std::vector<VQ_Frame*>& h = a->Entries()[1].Instances();
    EXPECT_EQ(d.size(), n);
    // Sizes and sets are both needed: the sets find frames of removed clocks or missing ones, the
    // sizes find a frame listed twice.
    EXPECT_EQ(h.size(), 2 * n);
    EXPECT_EQ(std::set<const VQ_Frame*>(d.begin(), d.end()), dials);
    EXPECT_EQ(std::set<const VQ_Frame*>(h.begin(), h.end()), hands);
    // The dials in list order; each later root's hands go in front of the earlier ones'.
    EXPECT_TRUE(std::equal(d.begin(), d.end(), a->Roots().begin()));
    // front() and back() need a non-empty list, and with a single clock the order would prove
    // nothing.
    if (n >= 2) {
      EXPECT_EQ(h.front(), a->Roots().back()->children[0]);
    }
  }
}

TEST_F(Clocks, EntriesAreBlendedAndANewDialReloadsTheFirst) {
  VQ_ClockConstructor clock;
  GivePicture(clock.pictureLink, TextureSet(), u"dial.png");
  GivePicture(clock.handsLink, TextureSet(), u"hands.png");
  clock.OnDialPictureChanged();  // nothing to reload yet
  auto a = Make(clock);
  VQ_ClockConstructor& c = Clock(*a);
  const std::vector<VQ_MeshEntry>& e = a->Entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_TRUE(e[0].IsTransparent());
  EXPECT_TRUE(e[1].IsTransparent());
  // Kept to show at the end that reloading the dial leaves the hands' texture alone.
  gfx::Texture* hands = e[1].MeshTexture();
  EXPECT_EQ(e[0].MeshTexture(), manager_.GetTables().textures[c.pictureLink.value].frames[0].Get());
  EXPECT_EQ(hands, manager_.GetTables().textures[c.handsLink.value].frames[0].Get());
  GivePicture(c.pictureLink, TextureSet(), u"night.png");
  // The notification is what makes the render object take up the new picture. The reference e
  // still sees the entries afterwards.
  c.pictureLink.NotifyAll(nullptr);
  EXPECT_EQ(e[0].MeshTexture(), manager_.GetTables().textures[c.pictureLink.value].frames[0].Get());
  EXPECT_EQ(e[1].MeshTexture(), hands);
}
