// Parameter and control bases (see MediaParam.h).
#include "scene/params/MediaParam.h"

namespace {

std::atomic<UndoManager*> g_undo_manager{nullptr};

}  // namespace

UndoManager* GetUndoManager() { return g_undo_manager.load(std::memory_order_acquire); }
void SetUndoManager(UndoManager* manager) {
  g_undo_manager.store(manager, std::memory_order_release);
}

MediaParam::~MediaParam() {
  // Each remaining control forgets this parameter, in list order.
  const std::vector<MediaControl*> remaining = std::move(controls);
  controls.clear();
  for (MediaControl* control : remaining) control->Detach();
}

void MediaParam::Detach(MediaControl* control) {
  controls.erase(std::remove(controls.begin(), controls.end(), control), controls.end());
}

void MediaParam::NotifyAll(MediaControl* source) {
  // Index-based: a control that appends another control while being told does not invalidate
  // the walk (the new control is told too, being last in attach order).
  for (size_t i = 0; i < controls.size(); ++i) {
    MediaControl* control = controls[i];
    if (control != source) control->OnChange(source);
  }
}

void MediaParam::OnCommand(int, MediaControl*) {}

void ZQK_MediaFloat::OnCommand(int code, MediaControl* source) {
  float next = value;
  if (code == 0) {
    next = value + 1.0f;
  } else if (code == 1) {
    next = value - 1.0f;
  } else {
    return;
  }
  if (ParamEquals(next, value)) return;
  value = next;
  NotifyAll(source);
}
