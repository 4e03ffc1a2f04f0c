// A wallpaper runs for weeks: a slide whose clocks have run for 30 days must move exactly as it
// does at start. Two copies of one slide (a camera flying a path, an object on a random
// timeline) are driven by the device kit with its clock injected, one from 0 and one whose kit
// clock jumps to 30 days and whose capped clocks (camera, timeline) are put 30 days on as if
// they had run that long. From then on every frame must advance both copies alike.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/devicekit/DeviceKit.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "scene/timing/TimeLines.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "tests/objects/TestSceneObject.h"

namespace {

constexpr double kThirtyDays = 30.0 * 24 * 3600;
// About 30 frames a second. A step of 0.0337 s meets a duration of whole hundredths only after
// 100 frames, so no segment or phase ends exactly on a frame and a rounding of the clocks
// cannot move a transition by a frame.
constexpr double kFrame = 0.0337;

void AddStop(VQM_Camera& camera, float x, float y, float seconds) {
  auto* point = new DX_CamPathPnt(DX_SmartPnt(base::Vec3{x, y, 0.0f}));
  point->duration.value = seconds;
  point->zoom.value = 100;
  camera.path.points.push_back(VQ_SafePtr<DX_CamPathPnt>(point));
}

// What one frame moved.
struct Motion {
  double cameraTime, centreX, centreY, timelineTotal, timelineValue, localTime;
};

// One slide that stays (mode 1): a path camera over four stops and one object whose random
// timeline fades in and out every few seconds (fixed ranges: no random draws).
class Slide {
 public:
  Slide() {
    auto* slide = new VQ_SlideContainer();
    slide->mode = 1;
    auto* light = new VQ_2D_Light();
    VQM_Camera& camera = light->camera;
    camera.mode = VQM_Camera::kPath;
    camera.speed.value = 50;  // factor 1
    camera.speed.NotifyAll(nullptr);
    AddStop(camera, 0, 0, 3.01f);
    AddStop(camera, 400, 0, 2.03f);
    AddStop(camera, 400, 300, 1.57f);
    AddStop(camera, 0, 300, 2.89f);
    slide->content = VQ_SafePtr<VQ_2D_Light>(light);
    auto* object = new TestObj();
    object->timing.SetValue(1);  // random
    auto* random = static_cast<ZQK_RandomTimeLine*>(object->timing.Current());
    random->times.waitRange = MediaParamPair(71, 71);
    random->times.onRange = MediaParamPair(133, 133);
    random->times.fadeIn.SetValue(47);
    random->times.fadeOut.SetValue(47);
    slide->objects.push_back(object);
    show_.slides.push_back(VQ_SafePtr<VQ_SlideContainer>(slide));
    show_.SetRenderContext(new ZQK_RenderContext());
    show_.PrepareSlides();
  }
  ~Slide() { CurrentRenderContextSlot() = nullptr; }

  VQ_SlideShow_Light& Show() { return show_; }
  VQM_Camera& Camera() { return show_.slides[0]->content->camera; }
  TestRenderObj& Object() { return *static_cast<TestRenderObj*>(show_.slides[0]->runObjects[0].Get()); }
  ZQK_RandomTimeLine& Timeline() {
    return *static_cast<ZQK_RandomTimeLine*>(Object().owner->timing.Current());
  }
  // Puts the capped clocks `seconds` on, as if they had run that long.
  void AgeClocks(double seconds) {
    VQM_Camera& camera = Camera();
    camera.speed.total += seconds;
    camera.segmentStart += seconds;
    camera.segmentEnd += seconds;
    ZQK_RandomTimeLine& timeline = Timeline();
    timeline.speed.total += seconds;
    timeline.nextSwitch += seconds;
  }
  Motion State() {
    const VQM_Camera& camera = Camera();
    return Motion{camera.Time(),          camera.Centre().x,
                  camera.Centre().y,      Timeline().speed.total,
                  Timeline().GetValue(), Object().updates.back()};
  }

 private:
  VQ_SlideShow_Light show_;
};

// Runs `frames` frames of the slide through a kit whose clock first reads 0, then `jump`,
// then steps by one frame; the slide's capped clocks are aged by `age` after the jump. Gives
// the motion of each frame after the jump.
std::vector<Motion> RunSlide(double jump, double age, int frames, double* slideTime) {
  devicekit::DeviceKit kit;
  double now = 0.0;
  kit.SetClock([&] { return now; });
  SetOffscreenSizeHint({64, 48, 1});
  EXPECT_TRUE(kit.Init());
  EXPECT_TRUE(kit.CreateDevice(devicekit::Backend::kNull, 64, 48));
  VQ_DocResManager manager;
  CurrentDocResManagerSlot() = &manager;
  std::vector<Motion> motion;
  {
    Slide slide;
    kit.SetCallbackFrameMove([&](double time, float, void*) {
      slide.Show().Update(time);
      *slideTime = time;
    });
    kit.Render3DEnvironment();  // time 0: the slide starts
    now = jump;
    kit.Render3DEnvironment();
    slide.AgeClocks(age);
    Motion last = slide.State();
    for (int i = 0; i < frames; ++i) {
      now += kFrame;
      kit.Render3DEnvironment();
      const Motion m = slide.State();
      motion.push_back(Motion{m.cameraTime - last.cameraTime, m.centreX - last.centreX,
                              m.centreY - last.centreY, m.timelineTotal - last.timelineTotal,
                              m.timelineValue - last.timelineValue, m.localTime - last.localTime});
      last = m;
    }
    kit.SetCallbackFrameMove(nullptr);
  }
  CurrentDocResManagerSlot() = nullptr;
  kit.Shutdown();
  SetOffscreenSizeHint({});
  return motion;
}

TEST(LongUptime, AfterThirtyDaysASlideMovesAsAtStart) {
  RegisterSlideClasses();
  RegisterTestObj();
  // 20 s of frames: several camera legs, both turns of the path and two timeline cycles.
  constexpr int kFrames = 600;
  double freshTime = 0, agedTime = 0;
  // The fresh run's jump is one capped step (0.2 s), as the aged run's 30-day jump counts.
  const std::vector<Motion> fresh = RunSlide(0.2, 0.0, kFrames, &freshTime);
  const std::vector<Motion> aged = RunSlide(kThirtyDays, kThirtyDays - 0.2, kFrames, &agedTime);
  ASSERT_GT(agedTime, kThirtyDays);
  ASSERT_EQ(fresh.size(), aged.size());
  double cameraTravel = 0;
  for (size_t i = 0; i < fresh.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(fresh[i].cameraTime, kFrame, 1e-3);
    EXPECT_NEAR(aged[i].cameraTime, fresh[i].cameraTime, 1e-3);
    EXPECT_NEAR(aged[i].centreX, fresh[i].centreX, 1e-3);
    EXPECT_NEAR(aged[i].centreY, fresh[i].centreY, 1e-3);
    EXPECT_NEAR(aged[i].timelineTotal, fresh[i].timelineTotal, 1e-3);
    EXPECT_NEAR(aged[i].timelineValue, fresh[i].timelineValue, 1e-3);
    EXPECT_NEAR(fresh[i].localTime, kFrame, 1e-3);
    EXPECT_NEAR(aged[i].localTime, fresh[i].localTime, 1e-3);
    cameraTravel += std::abs(fresh[i].centreX) + std::abs(fresh[i].centreY);
  }
  EXPECT_GT(cameraTravel, 1000.0);  // the camera really flew
}

}  // namespace
