// A sound object that plays a WAV file from the scene: the file's bytes are held by the
// document resource manager under the object's link; they are read by our own WAV reader into
// a sound buffer when the object's clone is started. The buffer is shared by copies.
//
// While the timeline is on and the sound does not play, it starts from its beginning: looping
// with the always-on timeline, once with any other. A looping sound stops when the timeline
// turns off; a sound played once runs to its end.
//
// Record "VQ_WAV_Constructor", version 1: the link (path, 64-bit key), then the
// "VQ_Sound_Ctrl" record.
#pragma once

#include <memory>

#include "host/sound/VQ_Sound_Ctrl.h"
#include "platform/audio/SoundBuffer.h"
#include "scene/resources/VQ_FileLink3.h"

class VQ_WAV_Constructor : public VQ_Sound_Ctrl {
 public:
  static constexpr char16_t kName[] = u"VQ_WAV_Constructor";
  static constexpr int32_t kVersion = 1;

  VQ_WAV_Constructor() = default;
  // Takes the link and shares the buffer.
  VQ_WAV_Constructor(const VQ_WAV_Constructor& other);
  ~VQ_WAV_Constructor() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // Loads the buffer when there is none, then sets its level and pan from volume and pan.
  void Start() override;
  void Stop() override;
  void Update(double localTime) override;
  VQ_Sound_Ctrl* Clone() const override { return new VQ_WAV_Constructor(*this); }
  // With the flag set, plays the sound once from its start (loading it first when needed).
  VQ_PreviewImage GetPreviewImage(VQ_PreviewImage& out, bool flag) override;

  // Reads the link's bytes from the thread's document resource manager into a new buffer;
  // sets soundLength and the holder's durations when the bytes are a WAV file. False when no
  // buffer was made (no bytes, not a usable WAV file, no audio device); the reason is logged.
  bool LoadWavBuffer();

  VQ_FileLink3 link;
  std::shared_ptr<platform::audio::SoundBuffer> buffer;  // null until loaded
};
