#include "scene/objects/ZQK_RenderObj.h"

#include <atomic>

#include "scene/objects/VQ_DocumentContext.h"
#include "scene/objects/ZQK_RenderObjData.h"

namespace {
std::atomic<ZQK_RenderObj::LightMapSwitch> g_light_map_switch{nullptr};
}  // namespace

ZQK_RenderObj::ZQK_RenderObj(ZQK_RenderObjData* owner_object) : owner(owner_object) {
  if (owner == nullptr) return;
  if (owner->guid.IsZero() || !owner->keepId) owner->guid = base::NewGuid();
  document_ = VQ_DocumentContext::Current();
  if (document_ != nullptr) {
    enteredId_ = owner->guid;
    document_->Join(this, enteredId_);
  }
}

ZQK_RenderObj::~ZQK_RenderObj() {
  if (document_ != nullptr) document_->Leave(this, enteredId_);
}

void ZQK_RenderObj::Render(VQ_2D_Light* target, int* lightMapCounter) {
  if (DrawsToLightMap() != 0) {
    if (LightMapSwitch fn = g_light_map_switch.load()) fn(target, lightMapCounter, 1);
  }
  Draw(target);
}

void ZQK_RenderObj::Reset() {
  if (owner == nullptr) return;
  if (ZQK_Timing* timeline = owner->timing.Current()) timeline->Reset();
  owner->Reset();
}

ZQK_SmartTiming* ZQK_RenderObj::GetTiming() { return owner != nullptr ? &owner->timing : nullptr; }

void ZQK_RenderObj::Advance(double t) {
  ZQK_SmartTiming* holder = GetTiming();
  if (holder == nullptr) {
    Update(t);
    return;
  }
  double step = t - holder->prevTime;
  holder->prevTime = t;
  ZQK_Timing* timeline = holder->Current();
  if (timeline != nullptr) timeline->Update(t);
  if ((holder->flags & ZQK_SmartTiming::kNoTimeScaling) == 0 && holder->timeMode.value == 2 &&
      timeline != nullptr)
    step *= timeline->GetValue();
  holder->localTime += step;
  Update(holder->localTime);
}

void ZQK_RenderObj::SetLightMapSwitch(LightMapSwitch fn) { g_light_map_switch = fn; }
