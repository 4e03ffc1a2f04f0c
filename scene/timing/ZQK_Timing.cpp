#include "scene/timing/ZQK_Timing.h"

#include <mutex>

#include "scene/timing/TimeLines.h"

bool ZQK_Timing::Write(VQ_Archive& ar) {
  WriteHeader(ar);
  return true;
}

void ZQK_Timing::WriteHeader(VQ_Archive& ar) { ar->WriteRecordHead(u"ZQK_Timing", 1); }

void ZQK_Timing::ReadBaseRecord(VQ_Archive& ar) {
  ar->ReadRecordVersion();
}

double ZQK_Timing::Update(double now) {
  speed.AdvanceClock(now);
  return now;
}

void ZQK_Timing::Reset() {
  speed.total = 0;
  speed.last = 0;
}

ZQK_Timing* ZQK_Timing::ReadByName(VQ_Archive& ar) { return ::ReadByName(Registry(), ar); }

ZQK_Timing* ZQK_Timing::CreateByName(const zqk_string& name) {
  return ::CreateByName(Registry(), name);
}

ClassRegistry<IOF_Virtual_ReaderII<ZQK_Timing>>& ZQK_Timing::Registry() {
  // The holder creates timelines by name from its constructor on: make sure the kinds are
  // there whoever asks first.
  static const bool registered = (RegisterTimingClasses(), true);
  (void)registered;
  return TimingRegistry();
}

const zqk_string& ZQK_Timing::TypeName(int type_index) {
  static const zqk_string names[] = {u"ZQK_ContinuesTimeLine", u"ZQK_RandomTimeLine",
                                     u"ZQK_ManualTimeLine", u"ZQK_DependedTimeLine"};
  static const zqk_string none;
  return type_index >= 0 && type_index < 4 ? names[type_index] : none;
}

void RegisterTimingClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = TimingRegistry();
    RegisterClass<ZQK_ContinuesTimeLine, ZQK_Timing>(registry, u"ZQK_ContinuesTimeLine");
    RegisterClass<ZQK_RandomTimeLine, ZQK_Timing>(registry, u"ZQK_RandomTimeLine");
    RegisterClass<ZQK_ManualTimeLine, ZQK_Timing>(registry, u"ZQK_ManualTimeLine");
    RegisterClass<ZQK_DependedTimeLine, ZQK_Timing>(registry, u"ZQK_DependedTimeLine");
  });
}
