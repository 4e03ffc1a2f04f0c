// The four timeline kinds. Times are seconds; durations stored as unsigned integers are
// hundredths of a second.
//
//   ZQK_ContinuesTimeLine  always on.
//   ZQK_RandomTimeLine     off, fade in, on, fade out, with random off and on durations.
//   ZQK_ManualTimeLine     a loop of key intervals, each with its own fade-in and fade-out.
//   ZQK_DependedTimeLine   follows another object's timeline: mirrors it, or plays one
//                          fade-in/on/fade-out cycle each time the other object turns on. The
//                          other object is looked up by id in the current document only.
//
// Every value a kind reports stays within 0..1, also for degenerate settings from a file
// (zero-length fades and loops, coinciding interval ends).
#pragma once

#include <cstdint>
#include <set>

#include "base/Guid.h"
#include "scene/params/MediaControls.h"
#include "scene/params/TimeParams.h"
#include "scene/timing/ZQK_Timing.h"

// The duration settings shared by the random and the dependent kinds.
struct ZQK_RandomTimes {
  ZQK_RandomTimes();
  ZQK_RandomTimes(const ZQK_RandomTimes&) = default;

  MediaParamPair waitRange{100, 100};  // random: off duration; dependent: delay before fading in
  MediaParamPair onRange{100, 100};
  TimeParam fadeIn;   // 0.5 s
  TimeParam fadeOut;  // 0.5 s

  void WriteFields(VQ_Archive& ar) const;
  // Ranges stored, fades set and announced once more.
  void ReadFields(VQ_Archive& ar);
};

class ZQK_ContinuesTimeLine : public ZQK_Timing {
 public:
  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
};

class ZQK_RandomTimeLine : public ZQK_Timing {
 public:
  ZQK_RandomTimeLine();

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  double Update(double now) override;
  // Off, clock at 0, the next on duration drawn.
  void Reset() override;
  float GetProgress() const override;
  float GetCycleLength() const override;
  // Fades from the holder; the on duration fixed to the holder's.
  void ApplyHolderTimes(ZQK_SmartTiming* holder) override;

  ZQK_RandomTimes times;
  double nextSwitch = 0;  // clock total at which the next transition happens
  float fadeRate = 0;    // 1 / the running fade's duration
  float onDuration = 0;  // seconds of the next on phase
};

// One key interval of a manual loop, in seconds of the loop.
struct ZQK_TimeInterval {
  float start = 0, end = 0, fadeInEnd = 0, fadeOutStart = 0;
  // An interval a set can hold: no NaN and not ending before it starts.
  bool IsUsable() const;
};

// a precedes b when a ends before b starts; overlapping intervals are equivalent, so a set
// keeps the first of any overlapping ones. Only usable intervals may be compared.
struct ZQK_IntervalLess {
  bool operator()(const ZQK_TimeInterval& a, const ZQK_TimeInterval& b) const {
    return a.end < b.start;
  }
};
using ZQK_IntervalSet = std::set<ZQK_TimeInterval, ZQK_IntervalLess>;

// Inserts `interval` unless it is unusable or overlaps one already there; true when inserted.
bool InsertInterval(ZQK_IntervalSet& set, const ZQK_TimeInterval& interval);
// An int32 count, then that many intervals (four floats each); unusable and overlapping ones
// are dropped.
void ReadIntervals(VQ_Archive& ar, ZQK_IntervalSet& set);
void WriteIntervals(VQ_Archive& ar, const ZQK_IntervalSet& set);

class ZQK_ManualTimeLine : public ZQK_Timing {
 public:
  ZQK_ManualTimeLine();

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // Moves the loop position on by the clock step and recomputes state and value from it. A
  // loop of length 0 keeps the object off.
  double Update(double now) override;
  void Reset() override;
  float GetCycleLength() const override { return currentLength; }
  // Sets the loop length (hundredths of a second) when it differs.
  void SetPeriod(int period_hundredths) override;

  TimeParam period;  // 10 s
  ZQK_IntervalSet intervals;
  float currentLength = 0;  // end - start of the interval found last, 0 when none
  float loopTime = 0;       // the position in the loop
};

class ZQK_DependedTimeLine : public ZQK_Timing {
 public:
  enum Mode : int { kMirror = 0, kOneShot = 1 };

  ZQK_DependedTimeLine();
  ZQK_DependedTimeLine(const ZQK_DependedTimeLine&) = delete;
  ZQK_DependedTimeLine& operator=(const ZQK_DependedTimeLine&) = delete;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // Looks the leader up in the current document.
  void Bind() override { ResolveLeader(); }
  double Update(double now) override;
  float GetValue() const override;
  int GetState() const override;

  // Finds the render object named by `leaderId` in the current document's id map; its timing
  // becomes the leader (none when absent or when there is no current document). Clears the
  // one-shot's trigger.
  void ResolveLeader();
  static void OnLeaderIdChanged(ZQK_DependedTimeLine* self) { self->ResolveLeader(); }

  // The leader's timeline at this moment (it may switch its kind), or null.
  const ZQK_Timing* LeaderTimeline() const;

  MediaParamT<GUID> leaderId;
  MediaParamT<int> mode;
  ZQK_RandomTimes times;
  bool triggered = false;
  // Fade-in start and end, fade-out start and end, and the slide time of the last update.
  double t0 = 0, t1 = 0, t2 = 0, t3 = 0;
  double now = 0;
  ZQK_SmartTiming* leader = nullptr;
  int lastLeaderState = kOff;
  SmartCalbackCtrl<ZQK_DependedTimeLine> leaderIdCtrl;

 private:
  // Set while this timeline asks its leader, so that a chain of followers that comes back to
  // itself answers "off" instead of recursing without end (very long chains are cut as well).
  mutable bool asking_ = false;
};
