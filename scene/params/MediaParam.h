// Observable parameters. Every editable setting of a scene object is a parameter: a value with
// an ordered list of observers (controls). A change made through SetValue is dropped when the
// value is equal; otherwise every attached control except the one that made the change (the
// source) is told, in attach order. Every MediaParamT carries its own undo recorder, always the
// first control in its list, so it sees each change before any other observer.
//
// Parameters do not own their controls and controls do not own their parameters: whichever of
// the two dies first disconnects the pair. Parameters belong to one scene and are touched by one
// thread at a time; nothing here locks. A control must not attach itself to, or detach itself
// from, the parameter that is notifying it from inside its OnChange.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <list>
#include <utility>
#include <vector>

class MediaControl;

// Equality used by SetValue and by the undo recorder: a NaN float never equals, vectors compare
// element by element, strings by length and code units. Types with unusual rules overload it.
template <class T>
bool ParamEquals(const T& a, const T& b) {
  return a == b;
}

// Base of every parameter.
class MediaParam {
 public:
  MediaParam() = default;
  // Controls are never copied: a copy starts with an empty list.
  MediaParam(const MediaParam&) {}
  MediaParam& operator=(const MediaParam&) { return *this; }
  // Every control still attached is told to forget this parameter, in list order.
  virtual ~MediaParam();

  // Removes every occurrence of `control` from the list.
  virtual void Detach(MediaControl* control);
  // Calls OnChange(source) on each control, first to last, skipping `source` itself.
  virtual void NotifyAll(MediaControl* source);
  // An edit command on the value; nothing in the base.
  virtual void OnCommand(int code, MediaControl* source);

  // Appends `control` at the end of the list (attach order is notification order).
  void AppendControl(MediaControl* control) { controls.push_back(control); }

  std::vector<MediaControl*> controls;  // not owned
};

// Base of every observer.
class MediaControl {
 public:
  MediaControl() = default;
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;
  virtual ~MediaControl() = default;

  // Forget the observed parameter (it is going away); nothing in the base.
  virtual void Detach() {}
  // A control whose changes are never handed to the undo manager.
  virtual bool SkipsUndo() const { return false; }
  // The observed parameter changed; `source` is the control that made the change, or null.
  virtual void OnChange(MediaControl* source) = 0;
};

// A typed observer of one parameter of type P.
template <class P>
class MediaControlT : public MediaControl {
 public:
  MediaControlT() = default;
  ~MediaControlT() override {
    if (param != nullptr) param->Detach(this);
  }

  // Leaves the previous parameter, appends itself to `p`'s list and calls OnChange(null) at
  // once, so that derived values see the current value immediately.
  void Attach(P* p) {
    if (param != nullptr) param->Detach(this);
    param = p;
    if (p != nullptr) {
      p->AppendControl(this);
      OnChange(nullptr);
    }
  }
  void Detach() override { param = nullptr; }
  void OnChange(MediaControl*) override {}

  P* param = nullptr;
};

// A parameter holding a value of type T, without an undo recorder.
template <class T>
class MediaParamTB : public MediaParam {
 public:
  MediaParamTB() : value() {}
  explicit MediaParamTB(const T& v) : value(v) {}
  // Copies the value only.
  MediaParamTB(const MediaParamTB& other) : MediaParam(), value(other.value) {}
  MediaParamTB& operator=(const MediaParamTB& other) {
    value = other.value;
    return *this;
  }
  MediaParamTB& operator=(const T& v) {
    value = v;
    return *this;
  }

  // Stores `v` and notifies every control but `source`, unless `v` equals the current value
  // (then nothing happens and it returns false). The engine's own changes pass a null source.
  bool SetValue(const T& v, MediaControl* source = nullptr) {
    if (ParamEquals(value, v)) return false;
    value = v;
    this->NotifyAll(source);
    return true;
  }

  T value;
};

// ---- undo ----

class UndoCtrl;

// The process-wide undo manager of an editor. The player installs none; with no manager no step
// is ever recorded.
class UndoManager {
 public:
  virtual ~UndoManager() = default;
  // Called by a recorder before it copies the new value, so a PushHistory from here records the
  // value from before the change.
  virtual void RecordChange(UndoCtrl* recorder, MediaControl* source) = 0;
};

// The installed manager (null unless an editor or a test installs one).
UndoManager* GetUndoManager();
void SetUndoManager(UndoManager* manager);

// Base of the undo recorders.
class UndoCtrl : public MediaControl {
 public:
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  virtual void PushHistory() = 0;
};

template <class T>
class MediaParamT;

// The undo recorder of one MediaParamT<T>: the value after the last change seen and a history of
// earlier values, newest first, at most kMaxSteps entries.
template <class T>
class UndoCtrlT : public UndoCtrl {
 public:
  static constexpr size_t kMaxSteps = 20;

  UndoCtrlT() : cursor(history.end()) {}
  // Destroyed with its parameter; it does not detach itself.
  ~UndoCtrlT() override = default;

  void OnChange(MediaControl* source) override {
    if (source != nullptr && !source->SkipsUndo()) {
      if (UndoManager* manager = GetUndoManager()) manager->RecordChange(this, source);
    }
    if (param != nullptr) current = param->value;
  }
  void Detach() override { param = nullptr; }

  // Drops the redo steps, records `current` as the newest step and keeps at most kMaxSteps.
  void PushHistory() override {
    history.erase(history.begin(), cursor);
    history.push_front(current);
    if (history.size() > kMaxSteps) history.pop_back();
    cursor = history.begin();
  }

  void Undo() override {
    if (!history.empty() && cursor != history.end()) {
      auto entry = cursor++;
      std::swap(*entry, current);
    }
    BringParamToCurrent();
  }

  void Redo() override {
    if (!history.empty() && cursor != history.begin()) {
      --cursor;
      std::swap(*cursor, current);
    }
    BringParamToCurrent();
  }

  T current{};
  MediaParamT<T>* param = nullptr;
  std::list<T> history;
  typename std::list<T>::iterator cursor;  // the entry the next Undo exchanges, or end

 private:
  void BringParamToCurrent() {
    if (param == nullptr || ParamEquals(param->value, current)) return;
    param->value = current;
    param->NotifyAll(this);
  }
};

// A parameter with its own undo recorder, attached first at construction.
template <class T>
class MediaParamT : public MediaParamTB<T> {
 public:
  MediaParamT() { AttachUndo(); }
  explicit MediaParamT(const T& v) : MediaParamTB<T>(v) { AttachUndo(); }
  // Copies the value; the copy gets a new undo recorder holding that value and no other control.
  MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other) { AttachUndo(); }
  // Copies the value and tells the undo recorder only.
  MediaParamT& operator=(const MediaParamT& other) {
    if (this != &other) Assign(other.value);
    return *this;
  }
  MediaParamT& operator=(const T& v) {
    Assign(v);
    return *this;
  }
  // The undo recorder goes first; every other control is then told to forget this parameter.
  ~MediaParamT() override {
    auto& list = this->controls;
    list.erase(std::remove(list.begin(), list.end(), static_cast<MediaControl*>(&undo)),
               list.end());
  }

  // Copies `v` and tells the undo recorder only.
  void Assign(const T& v) {
    this->value = v;
    undo.OnChange(nullptr);
  }

  UndoCtrlT<T> undo;

 private:
  void AttachUndo() {
    undo.param = this;
    this->AppendControl(&undo);
    undo.OnChange(nullptr);
  }
};

// A float parameter whose edit commands step the value: code 0 adds 1, code 1 subtracts 1.
class ZQK_MediaFloat : public MediaParamT<float> {
 public:
  using MediaParamT<float>::MediaParamT;
  using MediaParamT<float>::operator=;
  void OnCommand(int code, MediaControl* source) override;
};
