// The volume scales: the percentages of settings and sound objects as levels, and levels as the
// gains the mixer applies.
#include "platform/audio/VolumeScale.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::audio;

TEST(VolumeScale, SettingsAndObjectsMapToLevels) {
  struct Case { int percent; int primary, music, wav, mp3; int wavPan, mp3Pan; };
  const Case cases[] = {
      {100, 0, 0, 0, 0, 5000, 4000},
      {50, -2500, -2000, -2500, -2000, 0, 0},
      {0, -5000, -4000, -5000, -4000, -5000, -4000},
      {33, -3350, -2680, -3350, -2680, -1700, -1360},
      {250, 0, 0, 0, 0, 5000, 4000},  // out of range: full, not above it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(PrimaryLevel(c.percent, false), c.primary);
    EXPECT_EQ(MusicLevel(c.percent, false), c.music);
    EXPECT_EQ(WavObjectLevel(static_cast<unsigned>(c.percent)), c.wav);
    EXPECT_EQ(Mp3ObjectLevel(static_cast<unsigned>(c.percent)), c.mp3);
    EXPECT_EQ(WavObjectPan(static_cast<unsigned>(c.percent)), c.wavPan);
    EXPECT_EQ(Mp3ObjectPan(static_cast<unsigned>(c.percent)), c.mp3Pan);
    EXPECT_EQ(PrimaryLevel(c.percent, true), kSilent);
    EXPECT_EQ(MusicLevel(c.percent, true), kSilent);
  }
}

TEST(VolumeScale, LevelsAndPansBecomeGains) {
  EXPECT_EQ(GainOfLevel(0), 1.0f);
  EXPECT_EQ(GainOfLevel(kSilent), 0.0f);
  EXPECT_EQ(GainOfLevel(-20000), 0.0f);
  EXPECT_EQ(GainOfLevel(300), 1.0f);
  EXPECT_NEAR(GainOfLevel(-600), 0.501187f, 1e-5);   // -6 dB
  EXPECT_NEAR(GainOfLevel(-2000), 0.1f, 1e-6);       // -20 dB
  EXPECT_NEAR(GainOfLevel(-9999), 1.0e-5f, 1e-7);    // just above silence, still audible in math

  const StereoGain centre = GainOfPan(0);
  EXPECT_EQ(centre.left, 1.0f);
  EXPECT_EQ(centre.right, 1.0f);
  const StereoGain left = GainOfPan(-2000);  // towards the left: the right side drops 20 dB
  EXPECT_EQ(left.left, 1.0f);
  EXPECT_NEAR(left.right, 0.1f, 1e-6);
  const StereoGain right = GainOfPan(10000);
  EXPECT_EQ(right.left, 0.0f);
  EXPECT_EQ(right.right, 1.0f);
}

}  // namespace
