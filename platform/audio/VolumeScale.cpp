// Volume scales.
#include "platform/audio/VolumeScale.h"

#include <cmath>

namespace platform::audio {
namespace {

// Percentages come from settings and scene records as unsigned numbers; a value past 100 would
// make a level above full, so it is clamped there.
int Percent(long long value) { return static_cast<int>(value < 0 ? 0 : value > 100 ? 100 : value); }

int Truncate(double value) { return static_cast<int>(value); }

}  // namespace

float GainOfLevel(int hundredthsDb) {
  if (hundredthsDb <= kSilent) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

StereoGain GainOfPan(int hundredthsDb) {
  StereoGain g;
  if (hundredthsDb > 0) g.left = GainOfLevel(-hundredthsDb);
  if (hundredthsDb < 0) g.right = GainOfLevel(hundredthsDb);
  return g;
}

int PrimaryLevel(int volume, bool mute) {
  return mute ? kSilent : (Percent(volume) - 100) * 50;
}

int MusicLevel(int volume, bool mute) {
  return mute ? kSilent : Truncate(((Percent(volume) - 100) * 100) * 0.4);
}

int WavObjectLevel(unsigned volume) { return (Percent(volume) - 100) * 50; }
int WavObjectPan(unsigned pan) { return (Percent(pan) - 50) * 100; }
int Mp3ObjectLevel(unsigned volume) { return Truncate(((Percent(volume) - 100) * 100) * 0.4); }
int Mp3ObjectPan(unsigned pan) { return Truncate(((Percent(pan) - 50) * 200) * 0.4); }

}  // namespace platform::audio
