// The timing holder every scene object has: it owns the object's current timeline, switches it
// when its type index changes (0 continuous, 1 random, 2 manual, 3 depended; each kind is made
// once per holder and comes back with its state when switched to again), and keeps the object's
// own clock (the previous slide time and the accumulated local time).
//
// Copies share the timelines (a scene object and its run-time clone drive the same timeline
// objects). Every handle of a holder always has a block; `current` holds a timeline except
// after a failed read, which ends the load anyway.
#pragma once

#include <cstdint>

#include "base/VQ_SafePtr.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/params/MediaParam.h"
#include "scene/timing/ZQK_Timing.h"

class ZQK_SmartTiming : public VQ_IOF_Item, public MediaParamT<int> {
 public:
  static constexpr int kTypeCount = 4;
  // Bit of `flags` that makes time mode 2 have no effect.
  static constexpr uint32_t kNoTimeScaling = 0x20;

  ZQK_SmartTiming();
  ZQK_SmartTiming(const ZQK_SmartTiming& other);
  ZQK_SmartTiming& operator=(const ZQK_SmartTiming&) = delete;
  ~ZQK_SmartTiming() override;

  // The type switch: the cached timeline of the new type index becomes current (created by
  // name and handed the holder's durations the first time), then the observers are told.
  // An index outside 0..3 switches nothing.
  void NotifyAll(MediaControl* source) override;

  // Makes `timeline` current and caches it under the current type index; nobody is told.
  void SetTiming(ZQK_Timing* timeline);

  // The holder record: "ZQK_SmartTiming", version 1, type index, time mode, flags, then the
  // current timeline's record.
  bool Write(VQ_Archive& ar) override;
  // Reads the body that follows the holder's class name and version. The current timeline
  // becomes the one read (and is reset); an unregistered timeline class throws VQ_Error.
  bool ReadBody(VQ_Archive& ar);

  ZQK_Timing* Current() const { return current.Get(); }
  int TypeIndex() const { return value; }

  MediaParamT<int> timeMode;  // 2: the local clock runs at the pace of the timeline's value
  VQ_SafePtr<ZQK_Timing> current;
  VQ_SafePtr<ZQK_Timing> cache[kTypeCount];
  uint32_t flags = 0;
  float fadeInTime = 0.5f;
  float onTime = 1.0f;
  float fadeOutTime = 0.5f;
  double prevTime = 0;   // slide time of the previous frame
  double localTime = 0;  // the object's accumulated time (double: it grows without bound)
};
