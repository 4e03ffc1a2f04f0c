// Sound buffers on mixer channels, and their loading from WAV and MP3 bytes.
#include "platform/audio/SoundBuffer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/VolumeScale.h"
#include "platform/audio/WavFile.h"

namespace platform::audio {
namespace {

// A converted sound may not grow past this many bytes of mix (about 25 minutes of 44.1 kHz
// stereo): a tiny sample rate in a hostile header would otherwise ask for gigabytes.
constexpr uint64_t kMaxMixBytes = 256ull << 20;

int16_t Clamp16(float v) {
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return static_cast<int16_t>(std::lrint(v));
}

// The channel effect: the buffer's own gains times the program-wide gain, on the mixing thread.
void SDLCALL ApplyGains(int, void* stream, int len, void* udata) {
  const auto* gains = static_cast<const SoundBuffer::Gains*>(udata);
  const float master = detail::g_primaryGain.load(std::memory_order_relaxed);
  const float left = gains->left.load(std::memory_order_relaxed) * master;
  const float right = gains->right.load(std::memory_order_relaxed) * master;
  // The mix format is kept in the gains: this runs under the mixer's lock and must not wait for
  // the device lock, which a caller may hold while it waits for the mixer.
  // Left and right take their own gains; a mono mix and any further channels take the louder.
  const int channels = std::clamp(gains->channels, 1, 8);
  float perChannel[8];
  for (int c = 0; c < channels; ++c) {
    perChannel[c] = channels == 1 || c > 1 ? std::max(left, right) : c == 0 ? left : right;
  }
  if (gains->format == AUDIO_S16SYS) {
    auto* s = static_cast<int16_t*>(stream);
    const size_t count = static_cast<size_t>(len) / sizeof(int16_t);
    for (size_t i = 0; i < count; ++i) s[i] = Clamp16(s[i] * perChannel[i % channels]);
  } else if (gains->format == AUDIO_F32SYS) {
    auto* s = static_cast<float*>(stream);
    const size_t count = static_cast<size_t>(len) / sizeof(float);
    for (size_t i = 0; i < count; ++i) s[i] *= perChannel[i % channels];
  }
}

SoundLoad Silent(SoundLoad load, std::string why) {
  load.error = std::move(why);
  return load;
}

size_t FrameBytes(const MixFormat& mix) {
  return static_cast<size_t>(SDL_AUDIO_BITSIZE(mix.format) / 8) *
         static_cast<size_t>(mix.channels);
}

std::shared_ptr<SoundBuffer> MakeBuffer(Mix_Chunk* chunk) {
  const detail::ChannelLease lease = detail::AcquireChannel();
  if (lease.channel < 0) {
    Mix_FreeChunk(chunk);
    return nullptr;
  }
  return std::make_shared<SoundBuffer>(chunk, lease);
}

// The parsed samples in a format SDL converts from (24-bit samples widened to 32).
SDL_AudioFormat SourceFormat(SampleType t) {
  switch (t) {
    case SampleType::U8: return AUDIO_U8;
    case SampleType::S16: return AUDIO_S16LSB;
    case SampleType::S24:
    case SampleType::S32: return AUDIO_S32LSB;
    case SampleType::F32: return AUDIO_F32LSB;
  }
  return AUDIO_S16LSB;
}

}  // namespace

SoundBuffer::SoundBuffer(Mix_Chunk* chunk, detail::ChannelLease lease)
    : chunk_(chunk), lease_(lease), gains_(std::make_unique<Gains>()) {
  const MixFormat mix = AudioMixFormat();
  gains_->channels = mix.channels > 0 ? mix.channels : 2;
  gains_->format = mix.format;
  const size_t frameBytes = FrameBytes(mix);
  frames_ = frameBytes ? chunk_->alen / frameBytes : 0;
}

SoundBuffer::~SoundBuffer() {
  detail::WithChannel(lease_, [](int channel) {
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
  });
  Mix_FreeChunk(chunk_);
  detail::ReleaseChannel(lease_);
}

void SoundBuffer::SetLevel(int hundredthsDb) {
  level_ = hundredthsDb;
  UpdateGains();
}

void SoundBuffer::SetPan(int hundredthsDb) {
  pan_ = hundredthsDb;
  UpdateGains();
}

void SoundBuffer::UpdateGains() {
  const float level = GainOfLevel(level_);
  const StereoGain pan = GainOfPan(pan_);
  gains_->left.store(level * pan.left, std::memory_order_relaxed);
  gains_->right.store(level * pan.right, std::memory_order_relaxed);
}

void SoundBuffer::Play(bool looping) {
  looping_ = looping;
  Gains* gains = gains_.get();
  Mix_Chunk* chunk = chunk_;
  detail::WithChannel(lease_, [&](int channel) {
    // The mixer drops a channel's effects when it stops playing, so the gains go on again at
    // every play, after the halt and before the first samples are mixed.
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    Mix_RegisterEffect(channel, ApplyGains, nullptr, gains);
    if (Mix_PlayChannel(channel, chunk, looping ? -1 : 0) < 0) {
      AudioLog(std::string("cannot play a sound: ") + Mix_GetError());
    }
  });
}

void SoundBuffer::Stop() {
  detail::WithChannel(lease_, [](int channel) { Mix_HaltChannel(channel); });
}

bool SoundBuffer::IsPlaying() const {
  bool playing = false;
  detail::WithChannel(lease_, [&](int channel) { playing = Mix_Playing(channel) != 0; });
  return playing;
}

SoundLoad LoadWavBuffer(std::span<const std::byte> bytes) {
  SoundLoad load;
  const WavParse parse = ParseWav(bytes);
  if (!parse.wav) return Silent(load, "WAV: " + parse.error);
  const WavData& wav = *parse.wav;
  load.parsed = true;
  load.soundLength = wav.soundLength;

  const MixFormat mix = AudioMixFormat();
  if (mix.rate == 0) return Silent(load, "no audio device");

  // The samples as SDL can take them: 24-bit ones widened to 32 bits.
  std::vector<uint8_t> widened;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(wav.samples.data());
  size_t srcBytes = wav.samples.size();
  if (wav.format.sample == SampleType::S24) {
    const size_t samples = srcBytes / 3;
    widened.resize(samples * 4);
    for (size_t i = 0; i < samples; ++i) {
      widened[i * 4] = 0;
      std::memcpy(&widened[i * 4 + 1], src + i * 3, 3);
    }
    src = widened.data();
    srcBytes = widened.size();
  }
  const uint64_t frames = wav.samples.size() / wav.format.blockAlign;
  const uint64_t mixBytes = (frames * static_cast<uint64_t>(mix.rate) / wav.format.samplesPerSec + 1) *
                            FrameBytes(mix);
  if (mixBytes > kMaxMixBytes || srcBytes > INT_MAX) {
    return Silent(load, "WAV: " + std::to_string(frames) + " frames at " +
                            std::to_string(wav.format.samplesPerSec) + " Hz is too long");
  }

  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, SourceFormat(wav.format.sample), static_cast<Uint8>(wav.format.channels),
                        static_cast<int>(wav.format.samplesPerSec), mix.format,
                        static_cast<Uint8>(mix.channels), mix.rate) < 0) {
    return Silent(load, std::string("WAV: no conversion to the mix format: ") + SDL_GetError());
  }
  cvt.len = static_cast<int>(srcBytes);
  const uint64_t workBytes = static_cast<uint64_t>(srcBytes) * static_cast<uint64_t>(cvt.len_mult);
  if (workBytes > 4 * kMaxMixBytes || workBytes > INT_MAX) {
    return Silent(load, "WAV: conversion needs too much memory");
  }
  cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(workBytes)));
  if (cvt.buf == nullptr) return Silent(load, "WAV: out of memory");
  std::memcpy(cvt.buf, src, srcBytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    SDL_free(cvt.buf);
    return Silent(load, std::string("WAV: conversion failed: ") + SDL_GetError());
  }
  const size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : srcBytes;
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (chunk == nullptr) {
    SDL_free(cvt.buf);
    return Silent(load, "WAV: out of memory");
  }
  chunk->allocated = 1;
  chunk->abuf = cvt.buf;
  chunk->alen = static_cast<Uint32>(outBytes - outBytes % FrameBytes(mix));
  chunk->volume = MIX_MAX_VOLUME;
  load.buffer = MakeBuffer(chunk);
  if (!load.buffer) load.error = "no audio device";
  return load;
}

SoundLoad LoadMp3Buffer(std::span<const std::byte> bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return LoadWavBuffer(bytes);
  SoundLoad load;
  if (bytes.empty()) return Silent(load, "MP3: no data");
  const MixFormat mix = AudioMixFormat();
  if (mix.rate == 0) return Silent(load, "no audio device");
  if (bytes.size() > INT_MAX) return Silent(load, "MP3: too large");
  // The decoded length is checked before decoding: a long sound at a low bit rate would
  // otherwise decode into gigabytes.
  SDL_RWops* probe = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Music* music = probe ? Mix_LoadMUS_RW(probe, 1) : nullptr;
  if (music == nullptr) return Silent(load, std::string("MP3: cannot decode: ") + Mix_GetError());
  const double seconds = Mix_MusicDuration(music);
  Mix_FreeMusic(music);
  const double limit = static_cast<double>(kMaxMixBytes) / (static_cast<double>(mix.rate) * FrameBytes(mix));
  if (seconds > limit) {
    return Silent(load, "MP3: " + std::to_string(static_cast<long>(seconds)) + " s is too long");
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (chunk == nullptr) return Silent(load, std::string("MP3: cannot decode: ") + Mix_GetError());
  const uint64_t frames = chunk->alen / FrameBytes(mix);
  load.parsed = true;
  load.soundLength = static_cast<unsigned>(frames / static_cast<uint64_t>(mix.rate)) * 100;
  load.buffer = MakeBuffer(chunk);
  if (!load.buffer) load.error = "no audio device";
  return load;
}

}  // namespace platform::audio
