#include "scene/objects/VQ_ABObj.h"

#include "scene/objects/VQ_DocumentContext.h"

VQ_ABObj::VQ_ABObj(VQ_ABObj_Constructor* clone) : ZQK_RenderObj(clone), object_(clone) {}

VQ_ABObj::~VQ_ABObj() {
  if (object_) {
    if (VQ_DocumentContext* document = Document()) document->Erase(object_->guid);
    object_.reset();
    owner = nullptr;
  }
}

int VQ_ABObj::GetObjectKind() {
  return object_ ? object_->GetObjectKind() : VQ_ABObj_Constructor::kDefaultObjectKind;
}

bool VQ_ABObj::HitTest(const base::Vec2&, int) { return false; }

int VQ_ABObj::EditorQuery() { return object_ ? object_->EditorQueryFor(this) : 0; }

void VQ_ABObj::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  if (object_) object_->CollectScreenRects(rects);
}

void VQ_ABObj::CollectImageLinks(std::vector<VQ_ImageLinkItem>& links) {
  if (object_) object_->CollectImageLinks(links);
}
