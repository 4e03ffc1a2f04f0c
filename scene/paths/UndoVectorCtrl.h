// The undo recorder of a path's list of point handles: a copy of the list after the last change
// seen and a history of earlier lists (handles shared), newest first, at most 20.
#pragma once

#include <cstddef>
#include <list>
#include <utility>
#include <vector>

#include "scene/params/MediaParam.h"

template <class P, class Path>
class UndoVectorCtrl : public UndoCtrl {
 public:
  static constexpr size_t kMaxSteps = 20;

  explicit UndoVectorCtrl(Path* watched) : path(watched), cursor(history.end()) {}
  UndoVectorCtrl(const UndoVectorCtrl&) = delete;
  UndoVectorCtrl& operator=(const UndoVectorCtrl&) = delete;

  void Detach() override { path = nullptr; }

  void OnChange(MediaControl* source) override {
    if (source != nullptr && !source->SkipsUndo()) {
      if (UndoManager* manager = GetUndoManager()) manager->RecordChange(this, source);
    }
    if (path != nullptr) current = path->points;
  }

  void PushHistory() override {
    history.erase(history.begin(), cursor);
    history.push_front(current);
    if (history.size() > kMaxSteps) history.pop_back();
    cursor = history.begin();
  }

  void Undo() override {
    if (path == nullptr) return;
    if (!history.empty() && cursor != history.end()) {
      auto entry = cursor++;
      std::swap(*entry, path->points);
      current = path->points;
    }
    path->NotifyAll(this);
  }

  void Redo() override {
    if (path == nullptr) return;
    if (!history.empty() && cursor != history.begin()) {
      --cursor;
      std::swap(*cursor, path->points);
      current = path->points;
    }
    path->NotifyAll(this);
  }

  Path* path;
  std::vector<P> current;
  std::list<std::vector<P>> history;
  typename std::list<std::vector<P>>::iterator cursor;
};
