// The timeline base: when a scene object is on, off, fading in or fading out, and how visible it
// is (0..1, used as opacity). Each frame the object's render object steps its current timeline
// with the slide's time; the timeline answers with a state and a value. The four kinds (always
// on, random on/off, manual key intervals, following another object) are in TimeLines.h and are
// created and read by class name through the timeline registry.
//
// A timeline belongs to the scene that holds it and is touched by one thread at a time.
#pragma once

#include <cstdint>

#include "base/String.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/params/TimeParams.h"
#include "scene/registry/Registries.h"

class ZQK_SmartTiming;

class ZQK_Timing : public VQ_IOF_Item {
 public:
  enum State : int { kOn = 0, kOff = 1, kFadingIn = 2, kFadingOut = 3 };

  ZQK_Timing() = default;
  ZQK_Timing(const ZQK_Timing&) = default;
  ~ZQK_Timing() override = default;

  // Writes the base record ("ZQK_Timing", version 1, no fields); every kind ends with it.
  bool Write(VQ_Archive& ar) override;
  // Resolves references to other objects once a slide's render objects exist.
  virtual void Bind() {}
  // Steps the timeline to the slide time `now` (seconds). The base steps the clock and returns
  // `now`. Slide times and clock totals are double: they grow without bound while a slide
  // stays on screen.
  virtual double Update(double now);
  // Restarts the clock.
  virtual void Reset();
  // Visibility 0..1.
  virtual float GetValue() const { return value; }
  // How far the current cycle has run, 0..1 (0 for timelines without cycles).
  virtual float GetProgress() const { return 0.0f; }
  // The length of the current cycle in seconds (0 without cycles).
  virtual float GetCycleLength() const { return 0.0f; }
  virtual int GetState() const { return state; }
  // An editor operation; nothing in any kind.
  virtual void OnEditorCommand(int, int, int) {}
  // Sets the loop length of timelines that have one (hundredths of a second).
  virtual void SetPeriod(int) {}
  // Lets a newly created timeline take the holder's fade and on durations.
  virtual void ApplyHolderTimes(ZQK_SmartTiming*) {}

  void WriteHeader(VQ_Archive& ar);

  // Reads a class name and version, then the timeline registered under that name. Null for an
  // unregistered name (only the name and version are consumed).
  static ZQK_Timing* ReadByName(VQ_Archive& ar);
  // A new default timeline of the registered class, or null.
  static ZQK_Timing* CreateByName(const zqk_string& name);
  // The timeline registry, with the four kinds entered.
  static ClassRegistry<IOF_Virtual_ReaderII<ZQK_Timing>>& Registry();
  // The class name for a holder's type index 0..3 (0 continuous, 1 random, 2 manual,
  // 3 depended); empty for any other index.
  static const zqk_string& TypeName(int type_index);

  int state = kOn;
  float value = 1.0f;
  // Speed factor and the timeline's own clock (step, total, last); not stored in any record.
  MediaSpeedParam speed;

 protected:
  // Reads the "ZQK_Timing" base record that ends every kind's record; its content is ignored.
  static void ReadBaseRecord(VQ_Archive& ar);
};

// Enters the four timeline kinds in the timeline registry (once).
void RegisterTimingClasses();
