#include "scene/timing/ZQK_SmartTiming.h"

#include <string>

#include "base/VQ_Error.h"

ZQK_SmartTiming::ZQK_SmartTiming()
    : MediaParamT<int>(0), current(nullptr), cache{VQ_SafePtr<ZQK_Timing>(nullptr),
                                                   VQ_SafePtr<ZQK_Timing>(nullptr),
                                                   VQ_SafePtr<ZQK_Timing>(nullptr),
                                                   VQ_SafePtr<ZQK_Timing>(nullptr)} {
  timeMode = 0;
  NotifyAll(nullptr);  // the type switch makes the continuous timeline
}

ZQK_SmartTiming::ZQK_SmartTiming(const ZQK_SmartTiming& other)
    : VQ_IOF_Item(other),
      MediaParamT<int>(other),
      timeMode(other.timeMode),
      current(other.current),
      cache{other.cache[0], other.cache[1], other.cache[2], other.cache[3]},
      flags(other.flags),
      fadeInTime(other.fadeInTime),
      onTime(other.onTime),
      fadeOutTime(other.fadeOutTime),
      prevTime(other.prevTime),
      localTime(other.localTime) {}

ZQK_SmartTiming::~ZQK_SmartTiming() {
  for (auto& handle : cache) handle.Release();
  current.Release();
}

void ZQK_SmartTiming::NotifyAll(MediaControl* source) {
  const int t = value;
  if (t >= 0 && t < kTypeCount) {
    current = cache[t];
    if (current.Get() == nullptr) {
      ZQK_Timing* made = ZQK_Timing::CreateByName(ZQK_Timing::TypeName(t));
      current = VQ_SafePtr<ZQK_Timing>(made);
      cache[t] = current;
      if (made != nullptr) made->ApplyHolderTimes(this);
    }
  }
  MediaParamT<int>::NotifyAll(source);
}

void ZQK_SmartTiming::SetTiming(ZQK_Timing* timeline) {
  current = VQ_SafePtr<ZQK_Timing>(timeline);
  if (value >= 0 && value < kTypeCount) cache[value] = current;
}

bool ZQK_SmartTiming::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_SmartTiming", 1);
  const int32_t type = value, mode = timeMode.value, word = static_cast<int32_t>(flags);
  ar->Write(type);
  ar->Write(mode);
  ar->Write(word);
  if (ZQK_Timing* timeline = current.Get()) return timeline->Write(ar);
  // A holder always has a timeline; write the continuous one's record rather than a hole.
  ar->WriteRecordHead(u"ZQK_ContinuesTimeLine", 1);
  ar->WriteRecordHead(u"ZQK_Timing", 1);
  return true;
}

bool ZQK_SmartTiming::ReadBody(VQ_Archive& ar) {
  int32_t type = 0, mode = 0, word = 0;
  ar->Read(type);
  ar->Read(mode);
  ar->Read(word);
  value = type;
  timeMode.value = mode;
  flags = static_cast<uint32_t>(word);
  // Records carry no length: a timeline nobody can read ends the load (VQ_Error names it).
  ZQK_Timing* timeline = ReadKnownByName(ZQK_Timing::Registry(), ar, "ZQK_SmartTiming timeline");
  current = VQ_SafePtr<ZQK_Timing>(timeline);
  timeline->Reset();
  return true;
}
