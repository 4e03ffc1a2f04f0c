#include "scene/objects/VQ_DocumentContext.h"

#include "scene/objects/ZQK_RenderObj.h"

namespace {
thread_local VQ_DocumentContext* t_current = nullptr;
}  // namespace

VQ_DocumentContext::VQ_DocumentContext() = default;

VQ_DocumentContext::~VQ_DocumentContext() {
  // Spawned objects leave the map as they go; take them out of the list first so that nothing
  // they do while being destroyed sees a half-destroyed list.
  std::vector<std::unique_ptr<ZQK_RenderObj>> spawned;
  spawned.swap(spawned_);
  spawned.clear();
  for (ZQK_RenderObj* member : members_) member->document_ = nullptr;
  members_.clear();
  ids_.clear();
  if (t_current == this) t_current = nullptr;
}

void VQ_DocumentContext::Enter(const GUID& id, ZQK_RenderObj* object) { ids_[id] = object; }

void VQ_DocumentContext::Erase(const GUID& id) { ids_.erase(id); }

void VQ_DocumentContext::Join(ZQK_RenderObj* object, const GUID& id) {
  members_.insert(object);
  Enter(id, object);
}

void VQ_DocumentContext::Leave(ZQK_RenderObj* object, const GUID& id) {
  members_.erase(object);
  const auto it = ids_.find(id);
  if (it != ids_.end() && it->second == object) ids_.erase(it);
}

ZQK_RenderObj* VQ_DocumentContext::Find(const GUID& id) const {
  const auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : it->second;
}

ZQK_RenderObj* VQ_DocumentContext::Adopt(std::unique_ptr<ZQK_RenderObj> object) {
  ZQK_RenderObj* raw = object.get();
  if (object) spawned_.push_back(std::move(object));
  return raw;
}

VQ_DocumentContext* VQ_DocumentContext::Current() noexcept { return t_current; }

VQ_DocumentContext* VQ_DocumentContext::SetCurrent(VQ_DocumentContext* context) noexcept {
  VQ_DocumentContext* previous = t_current;
  t_current = context;
  return previous;
}
