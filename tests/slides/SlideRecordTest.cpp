// The slide record at every version: the times (floats from version 5, whole seconds before),
// the period given to the objects' timelines (versions below 6; times 100 at version 3), the
// sound list (from version 2), and what Prepare and Restart do with the objects.
#include <gtest/gtest.h>

#include "scene/objects/VQ_ABObj.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/registry/StartupObjects.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/timing/TimeLines.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/slides/SceneBytes.h"

using namespace scenebytes;

namespace {

// A scene object with a manual timeline, so the period a slide hands out can be seen; its
// render object counts resets.
class PeriodObject : public VQ_ABObj_Constructor {
 public:
  static inline int created = 0;
  static inline int resets = 0;
  PeriodObject() { timing.SetTiming(new ZQK_ManualTimeLine()); }
  PeriodObject(const PeriodObject& other) : VQ_ABObj_Constructor(other) {}
  bool Read(VQ_Archive&, int32_t) { return true; }
  void Reset() override { ++resets; }
  ZQK_RenderObj* CreateRenderObject() override;
  unsigned Period() const {
    return static_cast<const ZQK_ManualTimeLine*>(timing.Current())->period.value;
  }
};

class PeriodRender : public VQ_ABObj {
 public:
  explicit PeriodRender(VQ_ABObj_Constructor* clone) : VQ_ABObj(clone) { ++PeriodObject::created; }
  void Draw(VQ_2D_Light*) override {}
  void Update(double) override {}
};

ZQK_RenderObj* PeriodObject::CreateRenderObject() { return new PeriodRender(new PeriodObject(*this)); }

class SlideRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterSlideClasses();
    RegisterClass<PeriodObject>(SceneObjectRegistry(), u"TestPeriodObject");
  }
  static Bytes OneObject() { return Cat({I32(1), Head("TestPeriodObject", 1)}); }
  static Bytes Light() { return Head("VQ_2D_Light", 1); }
};

TEST_F(SlideRecord, Version4TimesAreWholeSeconds) {
  const Bytes body = Cat({U32(1), U32(2), U32(12), I32(3), W("Old"), U32(10), Light(),
                          OneObject(), I32(0)});
  fixture::Reader r(fixture::Source::File, body);
  VQ_SlideContainer slide;
  ASSERT_TRUE(slide.Read(r.ar(), 4));
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  EXPECT_FLOAT_EQ(slide.fadeIn.value, 1.0f);
  EXPECT_FLOAT_EQ(slide.fadeOut.value, 2.0f);
  EXPECT_FLOAT_EQ(slide.showTime.value, 12.0f);
  EXPECT_EQ(slide.mode.value, 0);
  EXPECT_EQ(slide.spare.value, 3);
  EXPECT_EQ(slide.name.value, u"Old");
  ASSERT_EQ(slide.objects.size(), 1u);
  EXPECT_EQ(static_cast<PeriodObject*>(slide.objects.front())->Period(), 10u);
}

TEST_F(SlideRecord, PeriodByVersion) {
  struct Case { int version; Bytes body; unsigned period; };
  const Bytes times = Cat({U32(1), U32(1), U32(10)});
  const Case cases[] = {
      {3, Cat({times, I32(0), W("s"), U32(10), Light(), OneObject(), I32(0)}), 1000},
      {1, Cat({times, I32(0), W("s"), Light(), OneObject()}), 1000},  // no sound list
      {0, Cat({times, I32(0), W("s"), Light(), OneObject()}), 1000},
      {5, Cat({I32(1), F32(1), F32(1), F32(10), I32(0), W("s"), U32(250), Light(), OneObject(),
               I32(0)}), 250},
      // Version 6 carries no period: the timeline keeps its own (10 s).
      {6, Cat({I32(1), F32(1), F32(1), F32(10), I32(0), W("s"), Light(), OneObject(), I32(0)}),
       1000},
  };
  for (const Case& c : cases) {
    fixture::Reader r(fixture::Source::File, c.body);
    VQ_SlideContainer slide;
    ASSERT_TRUE(slide.Read(r.ar(), c.version)) << c.version;
    EXPECT_EQ(r.ar()->BytesLeft(), 0u) << c.version;
    ASSERT_EQ(slide.objects.size(), 1u);
    EXPECT_EQ(static_cast<PeriodObject*>(slide.objects.front())->Period(), c.period) << c.version;
  }
}

TEST_F(SlideRecord, PrepareEmptiesTheListsAndRestartResetsSceneObjectsOnly) {
  const Bytes body = Cat({I32(0), F32(1), F32(1), F32(10), I32(0), W("s"), Light(),
                          Cat({I32(2), Head("TestPeriodObject", 1), Head("TestPeriodObject", 1)}),
                          OneObject()});
  fixture::Reader r(fixture::Source::File, body);
  VQ_SlideContainer slide;
  ASSERT_TRUE(slide.Read(r.ar(), 6));
  PeriodObject::created = 0;
  slide.Prepare();
  EXPECT_TRUE(slide.objects.empty());
  EXPECT_TRUE(slide.sounds.empty());
  EXPECT_EQ(slide.runObjects.size(), 2u);
  EXPECT_EQ(slide.runSounds.size(), 1u);
  EXPECT_EQ(PeriodObject::created, 3);
  PeriodObject::resets = 0;
  slide.Restart();
  EXPECT_EQ(PeriodObject::resets, 2);  // the sound's render object keeps its state
}

}  // namespace
