// The per-document state that render objects share: the map from object ids to the render
// objects built for one scene, and the render objects a scene object spawned on its own.
//
// Each scene document has its own context, so an id resolves only among the objects of that
// scene: a timeline that follows another object never binds to an object of a different scene,
// and two scenes (the one playing and the one a loader thread prepares) never share a map. The
// document's resource manager owns the context; a thread that builds, binds or destroys a
// scene's render objects makes that scene's context current first (Scope). A render object
// remembers the context it entered and leaves that same one when it is destroyed, whichever
// thread deletes it. A context destroyed before its render objects tells them to forget it.
//
// A context belongs to one thread at a time, like the rest of its document; nothing is locked.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "base/Guid.h"

class ZQK_RenderObj;

// Byte-wise order of the 16 stored bytes; equal ids are not less.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const noexcept { return a.Compare(b) < 0; }
};

class VQ_DocumentContext {
 public:
  VQ_DocumentContext();
  VQ_DocumentContext(const VQ_DocumentContext&) = delete;
  VQ_DocumentContext& operator=(const VQ_DocumentContext&) = delete;
  // Destroys the spawned render objects, tells the render objects still alive to forget this
  // context, then frees the map. Clears the thread's current pointer when it names this context.
  ~VQ_DocumentContext();

  // The id map: one render object per id, the one entered last.
  void Enter(const GUID& id, ZQK_RenderObj* object);
  void Erase(const GUID& id);
  ZQK_RenderObj* Find(const GUID& id) const;
  size_t Size() const { return ids_.size(); }

  // Takes over a render object that nothing else holds (an instance a scene object spawned);
  // it lives until the document goes.
  ZQK_RenderObj* Adopt(std::unique_ptr<ZQK_RenderObj> object);
  size_t SpawnedCount() const { return spawned_.size(); }

  // The calling thread's current context, or null.
  static VQ_DocumentContext* Current() noexcept;
  // Makes `context` current on this thread (null for none); returns the previous one.
  static VQ_DocumentContext* SetCurrent(VQ_DocumentContext* context) noexcept;

  // Makes a context current for a scope and restores the previous one after it.
  class Scope {
   public:
    explicit Scope(VQ_DocumentContext* context) : previous_(SetCurrent(context)) {}
    ~Scope() { SetCurrent(previous_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    VQ_DocumentContext* previous_;
  };

 private:
  friend class ZQK_RenderObj;
  // A render object joins when it is built in this document and leaves when it is destroyed
  // (its map entry goes with it when the entry still names it).
  void Join(ZQK_RenderObj* object, const GUID& id);
  void Leave(ZQK_RenderObj* object, const GUID& id);

  std::map<GUID, ZQK_RenderObj*, GuidLess> ids_;
  std::set<ZQK_RenderObj*> members_;
  std::vector<std::unique_ptr<ZQK_RenderObj>> spawned_;
};
