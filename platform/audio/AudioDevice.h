// The process's audio output. Opened once at start-up; when there is no audio driver or no
// device the program plays silently: every sound call still works and simply makes no sound,
// and the reason is logged once. SDL is told to leave the process's signal handlers alone, so
// SIGINT and SIGTERM keep ending the program.
//
// Levels: the program-wide level attenuates every sound buffer (WAV and decoded sounds alike,
// so mute and the volume setting reach all of them); the music stream has a level of its own.
// Both are in hundredths of a decibel (VolumeScale.h).
#pragma once

#include <cstdint>

namespace platform::audio {

struct MixFormat {
  int rate = 0;         // frames per second
  int channels = 0;     // interleaved output channels
  uint16_t format = 0;  // SDL audio format of the mix
};

// Opens the default device (44100 Hz, 16-bit, stereo requested). True at once when already
// open. False when it cannot: the layer is then silent until CloseAudioDevice and a new open.
// Main thread.
bool OpenAudioDevice();

// Halts everything and closes the device. Sound buffers that outlive it stay valid and silent.
void CloseAudioDevice();

bool IsAudioDeviceOpen();

// Frees what the sound libraries keep per thread (their error text). A thread that made or
// destroyed sounds (a scene loader) calls it as its last step; without it every such thread
// leaves a little memory behind when it ends.
void ReleaseAudioThreadState();

// The mix format in use; zeros while the device is closed.
MixFormat AudioMixFormat();

// The program-wide level of sound buffers, in hundredths of a decibel.
void SetPrimaryLevel(int hundredthsDb);
int PrimaryLevel();

// The music stream's level, in hundredths of a decibel.
void SetMusicLevel(int hundredthsDb);
int MusicLevel();

// The volume setting (0..100) and mute applied to both levels at once: muted, both are silent;
// otherwise the buffers get (v - 100) * 50 and the music ((v - 100) * 100) * 0.4.
void SetVolume(int volume, bool mute);

}  // namespace platform::audio
