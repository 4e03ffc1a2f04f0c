// The slide timetable: when a slide is left and the fade overlay's alpha at chosen times.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene/slides/SlideTiming.h"

namespace {

struct AlphaCase {
  const char* name;
  SlideTimes times;
  float elapsed;
  float alpha;
  bool up;
};

class SlideFadeTest : public ::testing::TestWithParam<AlphaCase> {};

TEST_P(SlideFadeTest, AlphaAndSwitch) {
  const AlphaCase& c = GetParam();
  EXPECT_FLOAT_EQ(SlideFadeAlpha(c.times, c.elapsed), c.alpha);
  EXPECT_EQ(SlideTimeIsUp(c.times, c.elapsed), c.up);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr SlideTimes kTimed{0, 1.0f, 1.0f, 10.0f};
constexpr SlideTimes kStays{1, 2.0f, 1.0f, 10.0f};
constexpr SlideTimes kNoFades{0, 0.0f, 0.0f, 5.0f};

INSTANTIATE_TEST_SUITE_P(
    Times, SlideFadeTest,
    ::testing::Values(AlphaCase{"start_black", kTimed, 0.0f, 1.0f, false},
                      AlphaCase{"half_way_in", kTimed, 0.5f, 0.5f, false},
                      AlphaCase{"shown", kTimed, 6.0f, 0.0f, false},
                      AlphaCase{"end_of_show", kTimed, 11.0f, 0.0f, false},
                      AlphaCase{"half_way_out", kTimed, 11.5f, 0.5f, false},
                      AlphaCase{"end_exactly_not_up", kTimed, 12.0f, 1.0f, false},
                      AlphaCase{"past_end", kTimed, 12.5f, 1.0f, true},
                      AlphaCase{"negative_time_clamped", kTimed, -3.0f, 1.0f, false},
                      AlphaCase{"nan_time_transparent", kTimed, kNaN, 0.0f, false},
                      AlphaCase{"mode1_fades_in", kStays, 1.0f, 0.5f, false},
                      AlphaCase{"mode1_never_fades_out", kStays, 100.0f, 0.0f, false},
                      AlphaCase{"no_fade_in_shows_at_once", kNoFades, 0.0f, 0.0f, false},
                      AlphaCase{"no_fade_out_jumps_black", kNoFades, 5.5f, 1.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
