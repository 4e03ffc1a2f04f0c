// The base of every scene object on a slide: the persistent, editable description that owns its
// parameters, its visibility timing and its object id, and builds the run-time render object
// when the slide is prepared. The scene object itself is never drawn.
//
// A subclass's record is its own fields, then the "VQ_ABObj_Constructor" record (name, depth),
// then the "ZQK_RenderObjData" record (id, then the timing holder's record). Older records:
// versions 0 and 1 carry the name only (the object is always on), versions 2 and 3 carry the old
// visibility record in place of the id and timing; none of them carries an id.
#pragma once

#include <cstdint>
#include <vector>

#include "base/String.h"
#include "scene/objects/ZQK_RenderObjData.h"
#include "scene/params/MediaParam.h"
#include "scene/registry/Registries.h"

class ZQK_RenderObj;
class VQ_ImageFileLink;
struct VQ_ImageLinkItem;  // an image link and its frame value, declared with the image links

// The picture that stands for an object in the editor.
struct VQ_PreviewImage {
  const VQ_ImageFileLink* link = nullptr;
  int index = 0;
  bool flag = false;
  float scale = 1.0f;
};

// An area an object covers: x, y, width, height in scene pixels.
struct VQ_ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const VQ_ScreenRect&) const = default;
};

class VQ_ABObj_Constructor : public ZQK_RenderObjData {
 public:
  static constexpr int kDefaultObjectKind = 3;

  VQ_ABObj_Constructor();
  VQ_ABObj_Constructor(const VQ_ABObj_Constructor& other);
  ~VQ_ABObj_Constructor() override = default;

  // Editor operations; nothing here.
  virtual void EditorPrepare() {}
  // Mouse over and click at scene pixel (x, y); 0: not handled.
  virtual int OnMouseMove(int x, int y);
  virtual int OnMouseClick(int x, int y);
  virtual int GetObjectKind() const { return kDefaultObjectKind; }
  virtual VQ_PreviewImage GetPreviewImage(VQ_PreviewImage& out, bool flag);
  virtual void EditorAttach(ZQK_RenderObj*) {}
  // Appends the area the object covers; the base covers the whole scene.
  virtual void CollectScreenRects(std::vector<VQ_ScreenRect>& rects);
  // Appends the image links the object shows; none in the base.
  virtual void CollectImageLinks(std::vector<VQ_ImageLinkItem>&) {}
  // Builds the run-time render object around a clone of this object; the caller owns it.
  virtual ZQK_RenderObj* CreateRenderObject() = 0;
  // Gives the object's own device-side ids new values; nothing in the base.
  virtual void RenewIds() {}
  virtual bool EditorQuery() const { return true; }
  virtual int EditorQueryFor(ZQK_RenderObj*) { return 0; }

  // The body of the "VQ_ABObj_Constructor" record at `version` (the subclass reader has read
  // the class name and version). See the file comment for the versions.
  bool Read(VQ_Archive& ar, int32_t version);

  // The scene-object registry and reading by class name (null for an unregistered name).
  static ClassRegistry<IOF_Virtual_Reader>& Registry();
  static VQ_ABObj_Constructor* ReadByName(VQ_Archive& ar);

  // Where the scene's size comes from for CollectScreenRects: the render core installs the
  // thread's render context here. Without it the base covers an empty scene.
  using SceneSizeSource = bool (*)(float& width, float& height);
  static void SetSceneSizeSource(SceneSizeSource source);

  // Depth percentage for parallax: 100 moves with the picture.
  MediaParamT<unsigned int> depth;
  zqk_string name;
};

// Writes the "VQ_ABObj_Constructor" record, version 4: name, depth, then the
// "ZQK_RenderObjData" record.
bool WriteABObjConstructor(VQ_Archive& ar, VQ_ABObj_Constructor& object);
