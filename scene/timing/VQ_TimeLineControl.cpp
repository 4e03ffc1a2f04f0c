#include "scene/timing/VQ_TimeLineControl.h"

#include "scene/timing/ZQK_SmartTiming.h"

VQ_TimeLineControl::VQ_TimeLineControl() {
  fadeOut.SetValue(50);
  fadeIn.SetValue(fadeOut.value);
  period.SetValue(1000);
  type = 0;
  timeMode = 0;
}

bool VQ_TimeLineControl::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"VQ_TimeLineControl", 2);
  const int32_t t = type.value, m = timeMode.value;
  ar->Write(t);
  ar->Write(m);
  ar->Write(waitRange.min.value);
  ar->Write(waitRange.max.value);
  ar->Write(onRange.min.value);
  ar->Write(onRange.max.value);
  ar->Write(fadeIn.value);
  ar->Write(fadeOut.value);
  WriteIntervals(ar, intervals);
  ar->Write(period.value);
  return true;
}

bool VQ_TimeLineControl::Read(VQ_Archive& ar, int32_t version) {
  int32_t t = 0, m = 0;
  ar->Read(t);
  ar->Read(m);
  type.value = t;
  timeMode.value = m;
  ar->Read(waitRange.min.value);
  ar->Read(waitRange.max.value);
  ar->Read(onRange.min.value);
  ar->Read(onRange.max.value);
  uint32_t fade_in = 0, fade_out = 0;
  ar->Read(fade_in);
  fadeIn.SetValue(fade_in);
  fadeIn.NotifyAll(nullptr);
  ar->Read(fade_out);
  fadeOut.SetValue(fade_out);
  fadeOut.NotifyAll(nullptr);
  ReadIntervals(ar, intervals);
  if (version >= 2) {
    uint32_t p = 0;
    ar->Read(p);
    period.SetValue(p);
    period.NotifyAll(nullptr);
  }
  return true;
}

void VQ_TimeLineControl::ConvertInto(ZQK_SmartTiming& holder) const {
  holder.value = type.value;
  switch (type.value) {
    case 0:
      if (ZQK_Timing* continuous = ZQK_Timing::CreateByName(u"ZQK_ContinuesTimeLine"))
        holder.SetTiming(continuous);
      break;
    case 1: {
      auto* random = static_cast<ZQK_RandomTimeLine*>(ZQK_Timing::CreateByName(u"ZQK_RandomTimeLine"));
      if (random != nullptr) {
        random->times.waitRange = waitRange;
        random->times.onRange = onRange;
        random->times.fadeIn = fadeIn;
        random->times.fadeOut = fadeOut;
        holder.SetTiming(random);
      }
      break;
    }
    case 2: {
      auto* manual = static_cast<ZQK_ManualTimeLine*>(ZQK_Timing::CreateByName(u"ZQK_ManualTimeLine"));
      if (manual != nullptr) {
        manual->intervals = intervals;
        manual->period = period;
        holder.SetTiming(manual);
      }
      break;
    }
    default:  // not a kind this record knows: the holder keeps its timeline
      break;
  }
  holder.timeMode = timeMode.value;
}
