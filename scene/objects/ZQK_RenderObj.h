// The run-time counterpart of a scene object: built when a slide is prepared, advanced every
// frame with the slide's time, drawn by the slide's 2D light, reset when the slide starts
// again. A render object drives the timing of the scene object it works with (its owner).
//
// Object ids: building a render object gives its owner a new id when the owner has none (or
// was never placed), then enters the render object under that id in the current document's id
// map (VQ_DocumentContext), replacing any earlier entry. The render object remembers that
// document and leaves its map when it is destroyed (see VQ_ABObj for the entry it removes).
#pragma once

#include "base/Guid.h"

class VQ_2D_Light;
class VQ_DocumentContext;
class ZQK_RenderObjData;
class ZQK_SmartTiming;

class ZQK_RenderObj {
 public:
  explicit ZQK_RenderObj(ZQK_RenderObjData* owner);
  ZQK_RenderObj(const ZQK_RenderObj&) = delete;
  ZQK_RenderObj& operator=(const ZQK_RenderObj&) = delete;
  // Leaves the id map when the entry it made still names it.
  virtual ~ZQK_RenderObj();

  virtual void Draw(VQ_2D_Light* target) = 0;
  // Switches the target into its light map first when the object draws there, then Draw.
  virtual void Render(VQ_2D_Light* target, int* lightMapCounter);
  virtual int DrawsToLightMap() { return 0; }
  // True makes the 2D light copy the scene drawn so far into a spare target first.
  virtual bool NeedsSceneCopy(int /*pass*/) { return false; }
  virtual void SetVisible(bool visible_now) { visible = visible_now; }
  // Resets the owner's current timeline, then the owner's run-time state.
  virtual void Reset();
  virtual ZQK_SmartTiming* GetTiming();
  // The per-frame update with the owner's accumulated local time (seconds). It is double and
  // grows for as long as the slide shows: an object keeps its own running totals in double too
  // and hands floats only to what a frame computes from them (a step, a phase wrapped by its
  // cycle, a fraction).
  virtual void Update(double localTime) = 0;

  // The per-frame step with the slide's local time t (seconds): the step since the previous
  // frame (not clamped; negative when time went back), the timeline updated with t, the step
  // scaled by the timeline's value in time mode 2 (unless flag 0x20 is set), the owner's local
  // time advanced by it, then Update with that local time.
  void Advance(double t);

  // Switches a 2D light into its light map (counter, on). The 2D light module installs it.
  using LightMapSwitch = void (*)(VQ_2D_Light* target, int* counter, int on);
  static void SetLightMapSwitch(LightMapSwitch fn);

  VQ_DocumentContext* Document() const { return document_; }

  bool visible = true;
  ZQK_RenderObjData* owner;

 private:
  friend class VQ_DocumentContext;
  VQ_DocumentContext* document_ = nullptr;  // the document this object entered, or null
  GUID enteredId_;
};
