// A sound object that plays an MP3 sound: the scene embeds the file's bytes (or only names the
// file it came from, which is then read as it stands). When the object's clone is started the
// sound is decoded whole into a sound buffer of its own, from memory: nothing is written to
// disk and nothing is deleted. Like every sound buffer it follows the program-wide volume and
// mute.
//
// While the timeline is on and the sound does not play, it starts again from its beginning, at
// the object's level and balance; it stops when the timeline is off. A fade neither starts nor
// stops it.
//
// Record "VQ_MP3_Constructor", version 1: the sound as a blob (int32 byte count, the bytes,
// the name as a wide string), then the "VQ_Sound_Ctrl" record.
#pragma once

#include <memory>

#include "host/sound/VQ_Sound_Ctrl.h"
#include "platform/audio/SoundBuffer.h"
#include "scene/io/ResourceData.h"

class VQ_MP3_Constructor : public VQ_Sound_Ctrl {
 public:
  static constexpr char16_t kName[] = u"VQ_MP3_Constructor";
  static constexpr int32_t kVersion = 1;
  // A named file larger than this is not read.
  static constexpr uint64_t kMaxFileBytes = uint64_t{256} << 20;

  VQ_MP3_Constructor() = default;
  // Takes the sound (name and its own copy of the bytes); no buffer.
  VQ_MP3_Constructor(const VQ_MP3_Constructor& other);
  ~VQ_MP3_Constructor() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // Decodes the sound (silent without bytes, without a readable named file, for data that does
  // not decode, or without an audio device; logged); soundLength = whole seconds * 100 of the
  // decoded sound (0 when there is none) and the holder's durations follow it.
  void Start() override;
  void Stop() override;
  void Update(double localTime) override;
  VQ_Sound_Ctrl* Clone() const override { return new VQ_MP3_Constructor(*this); }

  VQ_ResourceBlob audio;
  std::shared_ptr<platform::audio::SoundBuffer> buffer;  // null until started, or silent
};
