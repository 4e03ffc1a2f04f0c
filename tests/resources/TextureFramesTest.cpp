// Frame animation of texture sets and per-object frame copies.
#include <gtest/gtest.h>

#include <vector>

#include "scene/resources/VQ_TextureRecords.h"

namespace {

// Runs the same clock times through a VQ_TextureFrames and a VQ_TextureSet and pins how the frame
// index follows the delays. FrameStepping gives both objects equal frame counts, delays and start
// index, then compares the index after each call. The index and lastChange carry over between
// calls, so the times of one case form a sequence and their order matters. The plain tests cover
// an empty frame list, SetSingle and frames built from a set.
struct StepCase {
  const char* name;
  size_t frames;
  std::vector<float> delays;
  int startIndex;
  bool forward;
  std::vector<float> times;
  std::vector<int> indices;  // after each call
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class FrameStepping : public ::testing::TestWithParam<StepCase> {};

TEST_P(FrameStepping, FollowsTheDelays) {
  const StepCase& c = GetParam();
  VQ_TextureFrames frames;
  frames.frames.resize(c.frames);
  frames.delays = c.delays;
  frames.frameIndex = c.startIndex;
  VQ_TextureSet set;
  set.frames.resize(c.frames);
  set.delays = c.delays;
  set.frameIndex = c.startIndex;
  for (size_t i = 0; i < c.times.size(); ++i) {
    c.forward ? frames.StepForward(c.times[i]) : frames.StepBackward(c.times[i]);
    EXPECT_EQ(frames.frameIndex, c.indices[i]) << "call " << i;
    // UpdateFrame has no backward counterpart here, so the set is compared in forward cases, where
    // it must agree with StepForward.
    if (c.forward) {
      set.UpdateFrame(c.times[i]);
      EXPECT_EQ(set.frameIndex, c.indices[i]) << "set, call " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameStepping,
    ::testing::Values(
        StepCase{"no_delays_never_change", 2, {}, 0, true, {1, 5, 100}, {0, 0, 0}},
        StepCase{"advances_when_delay_is_passed", 2, {0.1f, 0.1f}, 0, true, {0.05f, 0.15f},
                 {0, 1}},
        StepCase{"delay_equal_to_elapsed_waits", 2, {0.5f, 0.5f}, 0, true, {0.5f, 0.51f},
                 {0, 1}},
        StepCase{"one_frame_per_call", 3, {0.1f, 0.1f, 0.1f}, 0, true, {10, 20, 30, 40},
                 {1, 2, 0, 1}},
        StepCase{"time_backwards_moves_last_change_only", 2, {0.1f, 0.1f}, 1, true,
                 {-5.0f, -4.95f, -4.8f}, {1, 1, 0}},
        StepCase{"backward_from_zero_goes_to_last", 3, {0.1f, 0.1f, 0.1f}, 0, false,
                 {1, 2, 3}, {2, 1, 0}},
        // More delays than frames: the index stays among the frames.
        StepCase{"more_delays_than_frames", 2, {0.1f, 0.1f, 0.1f, 0.1f}, 0, true, {1, 2, 3},
                 {1, 0, 1}},
        StepCase{"more_delays_than_frames_backward", 2, {0.1f, 0.1f, 0.1f, 0.1f}, 0, false,
                 {1, 2}, {1, 0}},
        // More frames than delays: only the frames with a delay are shown.
        StepCase{"more_frames_than_delays", 4, {0.1f, 0.1f}, 0, true, {1, 2, 3}, {1, 0, 1}},
        StepCase{"index_past_the_frames_is_clamped", 2, {0.1f, 0.1f}, 7, true, {1}, {0}},
        StepCase{"no_frames_no_index", 0, {0.1f, 0.1f}, 0, true, {1, 2}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextureRecords, NoFramesDrawNothing) {
  VQ_TextureFrames frames;
  frames.delays = {0.1f};
  // The index points past an empty list, so CurrentFrame must answer null instead of indexing,
  // before and after a step whose delay has passed.
  frames.frameIndex = 3;
  EXPECT_EQ(frames.CurrentFrame(), nullptr);
  frames.StepForward(10);
  EXPECT_EQ(frames.CurrentFrame(), nullptr);
}

TEST(TextureRecords, SetSingleKeepsDelaysAndIndex) {
  VQ_TextureSet set;
  set.frames.resize(3);
  set.delays = {0.2f, 0.3f};
  set.frameIndex = 2;
  set.lastChange = 4;
  VQ_TextureInfo info;
  info.Set({}, 100, 50);
  EXPECT_FLOAT_EQ(info.aspect, 0.5f);
  set.SetSingle(info);
  EXPECT_EQ(set.frames.size(), 1u);
  EXPECT_EQ(set.width, 100u);
  EXPECT_FLOAT_EQ(set.aspect, 0.5f);
  EXPECT_EQ(set.lastChange, 0.0f);
  EXPECT_EQ(set.delays.size(), 2u);
  // Index 2 is now out of range for the single frame; a later step brings such an index back, as
  // index_past_the_frames_is_clamped shows.
  EXPECT_EQ(set.frameIndex, 2);
  EXPECT_EQ(set.GetFirstFrame().width, 100u);
}

TEST(TextureRecords, FramesFromASetStartAtTheFirstFrame) {
  VQ_TextureSet set;
  set.frames.resize(2);
  set.delays = {0.1f, 0.2f};
  set.width = 100;
  set.height = 40;
  set.aspect = 0.4f;
  set.frameIndex = 1;
  set.lastChange = 3;
  const VQ_TextureFrames frames(set);
  EXPECT_EQ(frames.shownWidth, 100u);
  EXPECT_EQ(frames.shownHeight, 40u);
  EXPECT_EQ(frames.factorX, 1.0f);
  EXPECT_EQ(frames.frameIndex, 0);
  EXPECT_EQ(frames.lastChange, 0.0f);
  EXPECT_EQ(frames.delays, set.delays);
  const VQ_FrameStep back = &VQ_TextureFrames::StepBackward;
  // The copy is needed because frames is const and stepping changes it. Going back from index 0
  // wraps to the last of two frames, 1.
  VQ_TextureFrames copy = frames;
  (copy.*back)(1.0f);
  EXPECT_EQ(copy.frameIndex, 1);
}

}  // namespace
