// The common base of the sound objects a slide may hold: scene objects that play one sound (WAV or
// MP3) while their timeline is on. It keeps the volume, the pan and the sound's length; its render
// object (VQ_Sound) owns a started clone and drives it every frame.
//
// Record "VQ_Sound_Ctrl", version 3: volume, pan (unsigned 32-bit each), then the scene-object
// base record. Versions 1 and 2 also carry the object's old visibility setting after the pan:
// a timeline type (0 always on, 1 random), then the random timeline's shortest and longest off
// time in seconds; it becomes the object's timeline once the base record is read.
#pragma once

#include <cstdint>

#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/MediaParam.h"

class VQ_Sound_Ctrl : public VQ_ABObj_Constructor {
 public:
  static constexpr int32_t kVersion = 3;
  // Picture id of the sound symbol in our resource library.
  static constexpr int kPreviewImageId = 2016;

  VQ_Sound_Ctrl();
  // Copies volume, pan (values only) and the sound length.
  VQ_Sound_Ctrl(const VQ_Sound_Ctrl& other);
  ~VQ_Sound_Ctrl() override = default;

  // Prepares playback, silent (on the thread that builds the slide).
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Plays or stops the sound by the state of the timeline (main thread, every frame). The local
  // time is not used.
  virtual void Update(double localTime) = 0;
  // A copy of the same class, without playback objects of its own unless the class shares them.
  virtual VQ_Sound_Ctrl* Clone() const = 0;

  // Writes this record (volume, pan, then the scene-object base).
  bool WriteSoundCtrl(VQ_Archive& ar);
  // The body of the "VQ_Sound_Ctrl" record at `version`, its base record included.
  bool Read(VQ_Archive& ar, int32_t version);

  // A random timeline gets the sound's length as its on time and no fades; false.
  bool AdjustTimeline(ZQK_Timing* timeline, int unused) override;
  // The sound symbol of our resource library.
  VQ_PreviewImage GetPreviewImage(VQ_PreviewImage& out, bool flag) override;
  // A VQ_Sound around a started clone.
  ZQK_RenderObj* CreateRenderObject() override;

  // The state of the current timeline (ZQK_Timing::State); off without one.
  int TimelineState() const;
  // The timing holder's durations after the sound's length is known: no fades, on for the
  // sound's length.
  void ApplySoundLength();

  MediaParamT<unsigned int> volume;  // 0..100
  MediaParamT<unsigned int> pan;     // 0 left, 50 centre, 100 right
  unsigned int soundLength = 0;      // hundredths of a second, known once playback is prepared
};
