// Volume scales. Every level in the sound layer is an attenuation in hundredths of a decibel:
// 0 is full level, -10000 and below is silence. Settings and scene objects give volumes and
// pans as percentages; these functions turn them into such levels, and levels into gains.
#pragma once

namespace platform::audio {

constexpr int kSilent = -10000;

// Linear gain of an attenuation: 10^(level / 2000), exactly 0 at kSilent or below, 1 at 0 or
// above.
float GainOfLevel(int hundredthsDb);

// Left and right gains of a pan in hundredths of a decibel (-10000 full left .. +10000 full
// right): the side away from the pan is attenuated by its magnitude, the other stays at 1.
struct StereoGain {
  float left = 1, right = 1;
};
StereoGain GainOfPan(int hundredthsDb);

// The program-wide level of sound buffers from the volume setting (0..100): (v - 100) * 50.
int PrimaryLevel(int volume, bool mute);
// The music stream's level from the volume setting: integer part of ((v - 100) * 100) * 0.4.
int MusicLevel(int volume, bool mute);

// A WAV sound object's level and pan from its percentages: (v - 100) * 50, (p - 50) * 100.
int WavObjectLevel(unsigned volume);
int WavObjectPan(unsigned pan);
// An MP3 sound object's level and balance: the integer parts of ((v - 100) * 100) * 0.4 and
// ((p - 50) * 200) * 0.4.
int Mp3ObjectLevel(unsigned volume);
int Mp3ObjectPan(unsigned pan);

}  // namespace platform::audio
