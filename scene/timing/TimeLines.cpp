#include "scene/timing/TimeLines.h"

#include <cmath>
#include <limits>

#include "scene/objects/VQ_DocumentContext.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/params/ParamRecords.h"
#include "scene/timing/ZQK_SmartTiming.h"

namespace {

// Opacity and progress values leave a timeline within 0..1; NaN counts as 0.
float Unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// How many mirroring followers this thread is asking through at the moment. A chain of
// followers longer than kMaxFollowDepth answers off at its far end instead of exhausting the
// stack (a scene file can chain any number of objects).
constexpr int kMaxFollowDepth = 64;
thread_local int t_follow_depth = 0;

class FollowStep {
 public:
  explicit FollowStep(bool& asking)
      : asking_(asking), ok_(!asking && t_follow_depth < kMaxFollowDepth) {
    if (ok_) {
      asking_ = true;
      ++t_follow_depth;
    }
  }
  ~FollowStep() {
    if (ok_) {
      asking_ = false;
      --t_follow_depth;
    }
  }
  FollowStep(const FollowStep&) = delete;
  FollowStep& operator=(const FollowStep&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool& asking_;
  bool ok_;
};

// Seconds as hundredths of a second, truncated; out-of-range values saturate.
unsigned int ToHundredths(float seconds) {
  const float h = seconds * 100.0f;
  if (!(h >= 0.0f)) return 0;
  if (h >= 4294967295.0f) return std::numeric_limits<unsigned int>::max();
  return static_cast<unsigned int>(h);
}

// Sets a duration (stored and notified when it differs), then announces it once more so that
// its seconds are current whatever was stored before.
void SetAndAnnounce(TimeParam& param, unsigned int value) {
  param.SetValue(value);
  param.NotifyAll(nullptr);
}

}  // namespace

// ---- shared duration settings ----

ZQK_RandomTimes::ZQK_RandomTimes() {
  fadeOut.SetValue(50);
  fadeIn.SetValue(fadeOut.value);
}

void ZQK_RandomTimes::WriteFields(VQ_Archive& ar) const {
  ar->Write(waitRange.min.value);
  ar->Write(waitRange.max.value);
  ar->Write(onRange.min.value);
  ar->Write(onRange.max.value);
  ar->Write(fadeIn.value);
  ar->Write(fadeOut.value);
}

void ZQK_RandomTimes::ReadFields(VQ_Archive& ar) {
  uint32_t v[6] = {};
  for (uint32_t& x : v) ar->Read(x);
  waitRange.min.value = v[0];
  waitRange.max.value = v[1];
  onRange.min.value = v[2];
  onRange.max.value = v[3];
  SetAndAnnounce(fadeIn, v[4]);
  SetAndAnnounce(fadeOut, v[5]);
}

// ---- always on ----

bool ZQK_ContinuesTimeLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_ContinuesTimeLine", 1);
  WriteHeader(ar);
  return true;
}

bool ZQK_ContinuesTimeLine::Read(VQ_Archive& ar, int32_t) {
  ReadBaseRecord(ar);
  return true;
}

// ---- random ----

ZQK_RandomTimeLine::ZQK_RandomTimeLine() { ZQK_RandomTimeLine::Reset(); }

bool ZQK_RandomTimeLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_RandomTimeLine", 1);
  times.WriteFields(ar);
  WriteHeader(ar);
  return true;
}

bool ZQK_RandomTimeLine::Read(VQ_Archive& ar, int32_t) {
  times.ReadFields(ar);
  ReadBaseRecord(ar);
  return true;
}

void ZQK_RandomTimeLine::Reset() {
  speed.last = 0;
  speed.total = 0;
  nextSwitch = 0;
  fadeRate = 0;
  state = kOff;
  onDuration = RandomSeconds(times.onRange);
}

double ZQK_RandomTimeLine::Update(double now) {
  speed.AdvanceClock(now);
  const double total = speed.total;
  if (total > nextSwitch) {
    switch (state) {
      case kOn:
        state = kFadingOut;
        value = 1.0f;
        nextSwitch = total + times.fadeOut.result;
        if (nextSwitch != total) fadeRate = 1.0f / static_cast<float>(nextSwitch - total);
        break;
      case kOff:
        state = kFadingIn;
        value = 0.0f;
        nextSwitch = total + times.fadeIn.result;
        if (nextSwitch != total) fadeRate = 1.0f / static_cast<float>(nextSwitch - total);
        break;
      case kFadingIn:
        state = kOn;
        value = 1.0f;
        fadeRate = 0;
        nextSwitch = total + onDuration;
        break;
      case kFadingOut:
        state = kOff;
        value = 0.0f;
        fadeRate = 0;
        nextSwitch = total + RandomSeconds(times.waitRange);
        onDuration = RandomSeconds(times.onRange);
        break;
      default:  // a state no transition knows: start over from off
        state = kOff;
        value = 0.0f;
        break;
    }
  } else if (state == kFadingIn) {
    value = Unit(1.0f - static_cast<float>(nextSwitch - total) * fadeRate);
  } else if (state == kFadingOut) {
    value = Unit(static_cast<float>(nextSwitch - total) * fadeRate);
  }
  return total;
}

float ZQK_RandomTimeLine::GetProgress() const {
  if (state != kOn || !(onDuration > 0.0f)) return 0.0f;
  return Unit(1.0f - static_cast<float>(nextSwitch - speed.total) / onDuration);
}

float ZQK_RandomTimeLine::GetCycleLength() const {
  return times.fadeOut.result + times.fadeIn.result + onDuration;
}

void ZQK_RandomTimeLine::ApplyHolderTimes(ZQK_SmartTiming* holder) {
  if (holder == nullptr) return;
  times.fadeIn.SetValue(ToHundredths(holder->fadeInTime));
  times.fadeOut.SetValue(ToHundredths(holder->fadeOutTime));
  const unsigned int on = ToHundredths(holder->onTime);
  times.onRange.max = on;
  times.onRange.min = on;
}

// ---- manual ----

bool ZQK_TimeInterval::IsUsable() const {
  return !std::isnan(start) && !std::isnan(end) && !std::isnan(fadeInEnd) &&
         !std::isnan(fadeOutStart) && start <= end;
}

bool InsertInterval(ZQK_IntervalSet& set, const ZQK_TimeInterval& interval) {
  if (!interval.IsUsable()) return false;
  return set.insert(interval).second;
}

void ReadIntervals(VQ_Archive& ar, ZQK_IntervalSet& set) {
  const uint32_t n = ar->ReadCount(16, "interval count");
  for (uint32_t i = 0; i < n; ++i) {
    ZQK_TimeInterval in;
    ar->Read(in.start);
    ar->Read(in.end);
    ar->Read(in.fadeInEnd);
    ar->Read(in.fadeOutStart);
    InsertInterval(set, in);
  }
}

void WriteIntervals(VQ_Archive& ar, const ZQK_IntervalSet& set) {
  ar->Write(static_cast<int32_t>(set.size()));
  for (const ZQK_TimeInterval& in : set) {
    ar->Write(in.start);
    ar->Write(in.end);
    ar->Write(in.fadeInEnd);
    ar->Write(in.fadeOutStart);
  }
}

ZQK_ManualTimeLine::ZQK_ManualTimeLine() {
  period.SetValue(1000);
  ZQK_ManualTimeLine::Reset();
}

bool ZQK_ManualTimeLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_ManualTimeLine", 1);
  ar->Write(period.value);
  WriteIntervals(ar, intervals);
  WriteHeader(ar);
  return true;
}

bool ZQK_ManualTimeLine::Read(VQ_Archive& ar, int32_t) {
  uint32_t p = 0;
  ar->Read(p);
  SetAndAnnounce(period, p);
  ReadIntervals(ar, intervals);
  ReadBaseRecord(ar);
  return true;
}

void ZQK_ManualTimeLine::Reset() {
  speed.last = 0;
  speed.total = 0;
  state = kOff;
  value = 0.0f;
  currentLength = 0;
  loopTime = 0;
}

void ZQK_ManualTimeLine::SetPeriod(int period_hundredths) {
  const auto p = static_cast<unsigned int>(period_hundredths);
  if (p == period.value) return;
  period.value = p;
  period.NotifyAll(nullptr);
}

double ZQK_ManualTimeLine::Update(double now) {
  speed.AdvanceClock(now);
  const double length = period.result;
  if (!(length > 0.0) || !std::isfinite(length)) {  // no loop: the object stays off
    loopTime = 0;
    state = kOff;
    value = 0.0f;
    currentLength = 0;
    return loopTime;
  }
  loopTime = static_cast<float>(std::fmod(static_cast<double>(loopTime) + speed.step, length));
  if (!std::isfinite(loopTime)) loopTime = 0;
  const float t = loopTime;
  const auto it = intervals.lower_bound(ZQK_TimeInterval{t, t, t, t});
  float lookahead = t;
  lookahead += 1.0f;
  lookahead += 1.0f;
  lookahead += 1.0f;
  if (it == intervals.end() || it->start > lookahead) {
    state = kOff;
    value = 0.0f;
    currentLength = 0;
    return loopTime;
  }
  const ZQK_TimeInterval& in = *it;
  if (t < in.start || t > in.end) {
    state = kOff;
    value = 0.0f;
  } else if (t < in.fadeInEnd) {
    state = kFadingIn;
    value = Unit((t - in.start) / (in.fadeInEnd - in.start));
  } else if (t < in.fadeOutStart) {
    state = kOn;
    value = 1.0f;
  } else {
    state = kFadingOut;
    const float fade = in.end - in.fadeOutStart;
    value = fade > 0.0f ? Unit(1.0f - (t - in.fadeOutStart) / fade) : 0.0f;
  }
  currentLength = in.end - in.start;
  return loopTime;
}

// ---- following another object ----

ZQK_DependedTimeLine::ZQK_DependedTimeLine()
    : leaderIdCtrl(&ZQK_DependedTimeLine::OnLeaderIdChanged, this, &leaderId) {
  times.waitRange.min = 0u;
  times.waitRange.max = 0u;
}

bool ZQK_DependedTimeLine::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_DependedTimeLine", 2);
  WriteGuid(ar, leaderId.value);
  const int32_t m = mode.value;
  ar->Write(m);
  times.WriteFields(ar);
  WriteHeader(ar);
  return true;
}

bool ZQK_DependedTimeLine::Read(VQ_Archive& ar, int32_t version) {
  ReadGuid(ar, leaderId.value);
  if (version <= 1) {
    mode = 0;
  } else {
    int32_t m = 0;
    ar->Read(m);
    mode.value = m;
    times.ReadFields(ar);
  }
  ReadBaseRecord(ar);
  return true;
}

void ZQK_DependedTimeLine::ResolveLeader() {
  leader = nullptr;
  if (VQ_DocumentContext* document = VQ_DocumentContext::Current()) {
    if (ZQK_RenderObj* object = document->Find(leaderId.value)) leader = object->GetTiming();
  }
  triggered = false;
  lastLeaderState = kOff;
}

const ZQK_Timing* ZQK_DependedTimeLine::LeaderTimeline() const {
  return leader != nullptr ? leader->Current() : nullptr;
}

double ZQK_DependedTimeLine::Update(double time) {
  if (mode.value != kOneShot) return time;
  now = time;
  const ZQK_Timing* followed = LeaderTimeline();
  if (followed == nullptr) return time;
  const int leader_state = followed->GetState();
  if (!triggered) {
    if (leader_state != kOff && lastLeaderState == kOff) {
      triggered = true;
      t0 = now + RandomSeconds(times.waitRange);
      t1 = t0 + times.fadeIn.result;
      t2 = t1 + RandomSeconds(times.onRange);
      t3 = t2 + times.fadeOut.result;
    }
  } else if (now > t3) {
    triggered = false;
  }
  lastLeaderState = leader_state;
  return time;
}

float ZQK_DependedTimeLine::GetValue() const {
  if (leader == nullptr) return 0.0f;
  if (mode.value == kMirror) {
    const ZQK_Timing* followed = LeaderTimeline();
    if (followed == nullptr) return 0.0f;
    FollowStep step(asking_);
    return step.Ok() ? Unit(followed->GetValue()) : 0.0f;
  }
  if (now > t3) return 0.0f;
  if (now > t2) return Unit(1.0f - static_cast<float>((now - t2) / (t3 - t2)));
  if (now > t1) return 1.0f;
  if (now > t0) return Unit(static_cast<float>((now - t0) / (t1 - t0)));
  return 0.0f;
}

int ZQK_DependedTimeLine::GetState() const {
  if (leader == nullptr) return kOff;
  if (mode.value == kMirror) {
    const ZQK_Timing* followed = LeaderTimeline();
    if (followed == nullptr) return kOff;
    FollowStep step(asking_);
    return step.Ok() ? followed->GetState() : kOff;
  }
  if (now > t3) return kOff;
  if (now > t2) return kFadingOut;
  if (now > t1) return kOn;
  if (now > t0) return kFadingIn;
  return kOff;
}
