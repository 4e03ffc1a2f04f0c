// The visibility record of older scene files: the settings of the continuous, random and manual
// timelines side by side in one record. The scene-object base reads it into a temporary control
// and converts it into a timeline of the object's timing holder; nothing else uses it.
#pragma once

#include <cstdint>

#include "scene/io/VQ_IOF_Item.h"
#include "scene/params/MediaParam.h"
#include "scene/params/TimeParams.h"
#include "scene/timing/TimeLines.h"

class ZQK_SmartTiming;

class VQ_TimeLineControl : public VQ_IOF_Item {
 public:
  VQ_TimeLineControl();

  // Version 2: type, time mode, ranges, fades, intervals, period.
  bool Write(VQ_Archive& ar) override;
  // The body after the class name and version; version 1 has no period.
  bool Read(VQ_Archive& ar, int32_t version);

  // Makes the holder's type index `type` (no switch) and its current timeline the matching
  // new timeline (type 0, 1 or 2; any other type keeps the holder's timeline), then carries the
  // time mode over.
  void ConvertInto(ZQK_SmartTiming& holder) const;

  MediaParamT<int> type;      // 0 continuous, 1 random, 2 manual
  MediaParamT<int> timeMode;
  MediaParamPair waitRange{100, 100};
  MediaParamPair onRange{100, 100};
  TimeParam fadeIn;   // 0.5 s
  TimeParam fadeOut;  // 0.5 s
  ZQK_IntervalSet intervals;
  TimeParam period;  // 10 s
  uint32_t unused[4] = {};
};
