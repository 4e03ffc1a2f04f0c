#include "scene/objects/VQ_ABObj_Constructor.h"

#include <atomic>

#include "scene/timing/VQ_TimeLineControl.h"

namespace {
std::atomic<VQ_ABObj_Constructor::SceneSizeSource> g_scene_size{nullptr};
}  // namespace

VQ_ABObj_Constructor::VQ_ABObj_Constructor() { depth = 100u; }

VQ_ABObj_Constructor::VQ_ABObj_Constructor(const VQ_ABObj_Constructor& other)
    : ZQK_RenderObjData(other), depth(), name(other.name) {
  depth = other.depth.value;
}

int VQ_ABObj_Constructor::OnMouseMove(int, int) { return 0; }

int VQ_ABObj_Constructor::OnMouseClick(int, int) { return 0; }

VQ_PreviewImage VQ_ABObj_Constructor::GetPreviewImage(VQ_PreviewImage& out, bool) {
  out = VQ_PreviewImage{};
  return out;
}

void VQ_ABObj_Constructor::CollectScreenRects(std::vector<VQ_ScreenRect>& rects) {
  float width = 0, height = 0;
  if (SceneSizeSource source = g_scene_size.load()) source(width, height);
  rects.push_back({0.0f, 0.0f, width, height});
}

void VQ_ABObj_Constructor::SetSceneSizeSource(SceneSizeSource source) { g_scene_size = source; }

bool VQ_ABObj_Constructor::Read(VQ_Archive& ar, int32_t version) {
  const auto v = static_cast<uint32_t>(version);
  ar->Read(name);
  if (v > 2) {
    uint32_t d = 0;
    ar->Read(d);
    depth.value = d;
  }
  if (v < 2) {  // no timing stored: always on
    timing.value = 0;
    timing.NotifyAll(nullptr);
    return true;
  }
  zqk_string base_name;
  int32_t base_version = 0;
  ar->ReadRecordHead(base_name, base_version);
  if (v < 4) {  // the old visibility record in place of the id and timing
    VQ_TimeLineControl control;
    control.Read(ar, base_version);
    control.ConvertInto(timing);
    return true;
  }
  return ReadBase(ar);
}

ClassRegistry<IOF_Virtual_Reader>& VQ_ABObj_Constructor::Registry() {
  return SceneObjectRegistry();
}

VQ_ABObj_Constructor* VQ_ABObj_Constructor::ReadByName(VQ_Archive& ar) {
  return ::ReadByName(Registry(), ar);
}

bool WriteABObjConstructor(VQ_Archive& ar, VQ_ABObj_Constructor& object) {
  ar->WriteRecordHead(u"VQ_ABObj_Constructor", 4);
  ar->Write(object.name);
  ar->Write(object.depth.value);
  return object.ZQK_RenderObjData::Write(ar);
}
