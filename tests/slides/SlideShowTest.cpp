// Slide switching and the fade overlay at chosen scene times, on shows built in code (no
// device: the layers draw nothing, the show's timetable is what is checked).
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

struct SlideSpec {
  int mode;
  float fadeIn, showTime, fadeOut;
};

std::unique_ptr<VQ_SlideShow_Light> MakeShow(std::initializer_list<SlideSpec> specs) {
  auto show = std::make_unique<VQ_SlideShow_Light>();
  for (const SlideSpec& s : specs) {
    auto* slide = new VQ_SlideContainer();
    slide->mode = s.mode;
    slide->fadeIn = s.fadeIn;
    slide->showTime = s.showTime;
    slide->fadeOut = s.fadeOut;
    slide->content = VQ_SafePtr<VQ_2D_Light>(new VQ_2D_Light());
    show->slides.push_back(VQ_SafePtr<VQ_SlideContainer>(slide));
  }
  return show;
}

int CurrentIndex(const VQ_SlideShow_Light& show) {
  for (size_t i = 0; i < show.slides.size(); ++i)
    if (show.slides[i].Get() == show.Current()) return static_cast<int>(i);
  return -1;
}

struct Step {
  float now;
  int slide;
  float alpha;
};

void Play(VQ_SlideShow_Light& show, std::initializer_list<Step> steps) {
  for (const Step& s : steps) {
    show.Update(s.now);
    EXPECT_EQ(CurrentIndex(show), s.slide) << "at " << s.now;
    EXPECT_NEAR(show.OverlayAlpha(), s.alpha, 1e-4f) << "at " << s.now;
  }
}

constexpr SlideSpec kTimed{0, 1.0f, 10.0f, 1.0f};

TEST(SlideShow, FirstSlideStartsWithItsFadeInDoneAndSwitchesAfter11Seconds) {
  auto show = MakeShow({kTimed, kTimed});
  Play(*show, {{0.0f, 0, 0.0f},   {5.0f, 0, 0.0f},    {10.5f, 0, 0.5f}, {11.0f, 0, 1.0f},
               {11.01f, 1, 1.0f},  // the switch: the new slide starts black
               {11.51f, 1, 0.5f}, {12.01f, 1, 0.0f}, {22.51f, 1, 0.5f},
               {23.02f, 0, 1.0f}});  // second slide left after more than 12 s
  EXPECT_FLOAT_EQ(show->slideStart, 23.02f);
}

TEST(SlideShow, ThreeSlidesPlayInOrderAndWrap) {
  auto show = MakeShow({{0, 0.0f, 1.0f, 0.0f}, {0, 0.0f, 1.0f, 0.0f}, {0, 0.0f, 1.0f, 0.0f}});
  std::vector<int> order, next;
  for (float t = 0.0f; t < 10.0f; t += 0.25f) {
    show->Update(t);
    if (order.empty() || order.back() != CurrentIndex(*show)) {
      order.push_back(CurrentIndex(*show));
      next.push_back(show->nextIndex);
    }
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
  EXPECT_EQ(next, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2}));
}

TEST(SlideShow, StayingSlideIsNeverLeftAndNeverFadesOut) {
  auto show = MakeShow({{1, 2.0f, 1.0f, 1.0f}, kTimed});
  Play(*show, {{0.0f, 0, 0.0f}, {50.0f, 0, 0.0f}, {1000.0f, 0, 0.0f}});
}

TEST(SlideShow, SingleSlideKeepsATransparentOverlayForEver) {
  auto show = MakeShow({kTimed});
  Play(*show, {{0.0f, 0, 0.0f}, {11.5f, 0, 0.0f}, {500.0f, 0, 0.0f}});
}

TEST(SlideShow, AdoptedLateTheFirstUpdateLeavesTheFirstSlideAtOnce) {
  auto show = MakeShow({kTimed, kTimed});
  show->Update(0.0f);
  Play(*show, {{100.0f, 1, 1.0f}});
  EXPECT_FLOAT_EQ(show->slideStart, 100.0f);

  auto early = MakeShow({kTimed, kTimed});
  early->Update(0.0f);
  Play(*early, {{5.0f, 0, 0.0f}});  // elapsed 6 on the first slide
  EXPECT_FLOAT_EQ(5.0f - early->slideStart, 6.0f);
}

TEST(SlideShow, TimeGoingBackShowsTheSlideBlackNotBeyond) {
  auto show = MakeShow({kTimed, kTimed});
  Play(*show, {{0.0f, 0, 0.0f}, {-5.0f, 0, 1.0f}});  // elapsed -4: clamped, not 5
}

TEST(SlideShow, EmptyShowDoesNothing) {
  VQ_SlideShow_Light show;
  show.Update(1.0f);
  EXPECT_EQ(show.Current(), nullptr);
  show.Render(false);
}

}  // namespace
