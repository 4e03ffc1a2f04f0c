// The slide container (see VQ_SlideContainer.h).
#include "scene/slides/VQ_SlideContainer.h"

#include <memory>

#include "base/VQ_Error.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/objects/ZQK_RenderObj.h"
#include "scene/objects/ZQK_RenderObjData.h"
#include "scene/timing/ZQK_Timing.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

// The unit quad the layer is prepared with: corner positions equal to the texture coordinates.
VQ_TexQuad UnitQuad() {
  VQ_TexQuad q;
  const float corners[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    q.corners[i].x = corners[i][0];
    q.corners[i].y = corners[i][1];
    q.corners[i].u = corners[i][0];
    q.corners[i].v = corners[i][1];
  }
  return q;
}

void DeleteAll(std::list<VQ_ABObj_Constructor*>& list) {
  for (VQ_ABObj_Constructor* object : list) delete object;
  list.clear();
}

bool WriteRunObjects(VQ_Archive& ar, const std::vector<VQ_SafePtr<ZQK_RenderObj>>& list) {
  int32_t count = 0;
  for (const auto& object : list)
    if (object && object->owner != nullptr) ++count;
  ar->Write(count);
  for (const auto& object : list)
    if (object && object->owner != nullptr) object->owner->Write(ar);
  return true;
}

}  // namespace

VQ_SlideContainer::VQ_SlideContainer() { SetDefaults(); }

VQ_SlideContainer::~VQ_SlideContainer() {
  DeleteAll(objects);
  DeleteAll(sounds);
  runObjects.clear();
  runSounds.clear();
  content.Release();
}

void VQ_SlideContainer::SetDefaults() {
  fadeIn = 1.0f;
  fadeOut = 1.0f;
  showTime = 10.0f;
  spare = 0;
  mode = 0;
}

ClassRegistry<IOF_Virtual_ReaderII<VQ_SlideContainer>>& VQ_SlideContainer::Registry() {
  return SlideRegistry();
}

VQ_SlideContainer* VQ_SlideContainer::ReadByName(VQ_Archive& ar) {
  return ::ReadByName(Registry(), ar);
}

void ReadObjectList(VQ_Archive& ar, std::list<VQ_ABObj_Constructor*>& list) {
  const uint32_t count = ar->ReadCount(8, "scene object count");
  for (uint32_t i = 0; i < count; ++i)
    list.push_back(ReadKnownByName(VQ_ABObj_Constructor::Registry(), ar, "scene object"));
}

bool VQ_SlideContainer::Read(VQ_Archive& ar, int32_t version) {
  const auto v = static_cast<uint32_t>(version);
  uint32_t period = 1000;
  if (v >= 5) {
    ar->Read(mode.value);
    ar->Read(fadeIn.value);
    ar->Read(fadeOut.value);
    ar->Read(showTime.value);
  } else {
    uint32_t seconds = 0;
    ar->Read(seconds);
    fadeIn = static_cast<float>(seconds);
    ar->Read(seconds);
    fadeOut = static_cast<float>(seconds);
    ar->Read(seconds);
    showTime = static_cast<float>(seconds);
  }
  ar->Read(spare.value);
  ar->Read(name.value);
  if (v >= 3 && v <= 5) {
    ar->Read(period);
    if (v == 3) period *= 100;
  }
  content = VQ_SafePtr<VQ_2D_Light>(ReadKnownByName(VQ_2D_Light::Registry(), ar, "2D light"));
  ReadObjectList(ar, objects);
  if (v < 6) {
    for (VQ_ABObj_Constructor* object : objects) {
      if (ZQK_Timing* timeline = object->timing.Current())
        timeline->SetPeriod(static_cast<int>(period));
    }
  }
  if (v > 1) ReadObjectList(ar, sounds);
  return true;
}

bool WriteSlideContainer(VQ_Archive& ar, VQ_SlideContainer& slide) {
  ar->WriteRecordHead(u"VQ_SlideContainer", VQ_SlideContainer::kRecordVersion);
  ar->Write(int32_t{slide.mode.value});
  ar->Write(slide.fadeIn.value);
  ar->Write(slide.fadeOut.value);
  ar->Write(slide.showTime.value);
  ar->Write(int32_t{slide.spare.value});
  ar->Write(slide.name.value);
  if (slide.content) slide.content->Write(ar);
  WriteRunObjects(ar, slide.runObjects);
  WriteRunObjects(ar, slide.runSounds);
  return true;
}

bool VQ_SlideContainer::Write(VQ_Archive& ar) { return WriteSlideContainer(ar, *this); }

void VQ_SlideContainer::Prepare() {
  if (content) {
    content->CreateDeviceObjects();
    content->ApplyView(UnitQuad());
  }
  for (VQ_ABObj_Constructor* object : objects) {
    if (object == nullptr) continue;
    runObjects.push_back(VQ_SafePtr<ZQK_RenderObj>(object->CreateRenderObject()));
  }
  for (auto& object : runObjects) {
    if (!object || object->owner == nullptr) continue;
    if (ZQK_Timing* timeline = object->owner->timing.Current()) timeline->Bind();
  }
  for (VQ_ABObj_Constructor* object : sounds) {
    if (object == nullptr) continue;
    runSounds.push_back(VQ_SafePtr<ZQK_RenderObj>(object->CreateRenderObject()));
  }
  DeleteAll(objects);
  DeleteAll(sounds);
  if (content) {
    bool wanted = content->NeedsLightMap();
    for (const auto& object : runObjects)
      if (object && (object->DrawsToLightMap() != 0 || object->NeedsSceneCopy(1))) wanted = true;
    content->lightMapWanted = wanted;
  }
}

void VQ_SlideContainer::Update(double t) {
  if (content) content->Update(t);
  for (auto& object : runObjects)
    if (object) object->Advance(t);
  for (auto& object : runSounds)
    if (object) object->Advance(t);
}

void VQ_SlideContainer::Render(bool severalTargets) {
  if (!content) return;
  DrawLayers(severalTargets);
  content->ComposeFrame(severalTargets);
  // A pass the layer kept open and did not end itself: the picture so far goes to the target,
  // so the view stack is empty after every frame.
  content->CloseLightMap();
}

void VQ_SlideContainer::DrawLayers(bool severalTargets) {
  if (!content) return;
  int count = 0;
  for (size_t i = runObjects.size(); i-- > 0;)
    if (runObjects[i]) count += runObjects[i]->DrawsToLightMap();
  if (content->NeedsLightMap()) ++count;
  if (count > 0) content->BeginLightMap();
  content->DrawBackground(severalTargets);
  content->DrawObjects(runObjects, count);
}

void VQ_SlideContainer::Restart() {
  for (auto& object : runObjects)
    if (object) object->Reset();
  if (content) content->OnResetDevice();
}

void VQ_SlideContainer::EnableSounds(int on) {
  for (auto& object : runSounds)
    if (object) object->SetVisible(on != 0);
}

void VQ_SlideContainer::SetPicturePosition(int position) {
  if (content) content->SetPicturePosition(position);
}

void VQ_SlideContainer::OnLostDevice() {
  if (content) content->OnLostDevice();
}

void RegisterSlideClasses() {
  RegisterSceneClasses();
  RegisterScreenfxClasses();
  RegisterClass<VQ_SlideContainer, VQ_SlideContainer>(SlideRegistry(), u"VQ_SlideContainer");
}
