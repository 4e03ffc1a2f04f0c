// A render object that owns the run-time clone of its scene object (the clone is its owner).
#pragma once

#include <memory>
#include <vector>

#include "base/Math.h"

#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/objects/ZQK_RenderObj.h"

class VQ_ABObj : public ZQK_RenderObj {
 public:
  // Takes over `clone` (made by the scene object's Clone) and works with it.
  explicit VQ_ABObj(VQ_ABObj_Constructor* clone);
  // Removes the id map entry under the clone's id (whichever render object it names), then
  // deletes the clone.
  ~VQ_ABObj() override;

  virtual int GetObjectKind();
  // Whether the point hits the object; none does in the base.
  virtual bool HitTest(const base::Vec2& point, int unused);
  virtual int EditorQuery();
  virtual void CollectScreenRects(std::vector<VQ_ScreenRect>& rects);
  virtual void CollectImageLinks(std::vector<VQ_ImageLinkItem>& links);
  virtual void Export() {}

  VQ_ABObj_Constructor* SceneObject() const { return object_.get(); }

 private:
  std::unique_ptr<VQ_ABObj_Constructor> object_;
};
