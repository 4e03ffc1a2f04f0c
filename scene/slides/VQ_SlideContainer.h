// One slide of a slide show: a background layer (a 2D light) with the scene objects drawn over
// it and the sounds that play while it is shown, plus the times that decide how long it stays
// and how it fades.
//
// As read, the slide owns its scene objects in two lists. Prepare turns each into a render
// object (which works with a clone of it) and deletes the scene objects; from then on the slide
// owns the render objects, and its writer writes their clones. Update, Render, Restart and the
// device events are relayed to the layer and the render objects.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "base/VQ_SafePtr.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/params/MediaParam.h"
#include "scene/registry/Registries.h"
#include "scene/resources/VQ_TexQuad.h"
#include "scene/slides/SlideTiming.h"

class VQ_2D_Light;
class VQ_ABObj_Constructor;
class ZQK_RenderObj;

class VQ_SlideContainer : public VQ_IOF_Item {
 public:
  static constexpr int32_t kRecordVersion = 6;

  VQ_SlideContainer();
  VQ_SlideContainer(const VQ_SlideContainer&) = delete;
  VQ_SlideContainer& operator=(const VQ_SlideContainer&) = delete;
  ~VQ_SlideContainer() override;

  // The record (version 6): the slide's fields, its layer, then its render objects' clones
  // and its sound render objects' clones.
  bool Write(VQ_Archive& ar) override;
  virtual void OnLostDevice();

  // The body of a record at `version` (every version reads). A layer or scene object of a class
  // without a reader throws VQ_Error naming the class and its offset: records carry no length,
  // so nothing after it could be read.
  bool Read(VQ_Archive& ar, int32_t version);

  // Builds the run-time side on the thread whose resource manager and render context are the
  // scene's: the layer's device objects and unit view, one render object per scene object
  // (timelines bound once all exist), one per sound object; the scene objects are deleted.
  void Prepare();
  // t: seconds since the slide became current.
  void Update(double t);
  // DrawLayers, then the layer composes the frame.
  void Render(bool severalTargets);
  // The light-map count, the light map when it is needed, the background and the objects.
  void DrawLayers(bool severalTargets);
  // Resets the scene render objects (not the sounds), then the layer's device state.
  void Restart();
  void EnableSounds(int on);
  void SetPicturePosition(int mode);
  VQ_SafePtr<VQ_2D_Light> GetContent() const { return content; }

  SlideTimes Times() const {
    return SlideTimes{mode.value, fadeIn.value, fadeOut.value, showTime.value};
  }
  void SetDefaults();

  // The slide registry and reading by class name (null for an unregistered name).
  static ClassRegistry<IOF_Virtual_ReaderII<VQ_SlideContainer>>& Registry();
  static VQ_SlideContainer* ReadByName(VQ_Archive& ar);

  MediaParamT<int> mode;
  MediaParamT<float> fadeIn;
  MediaParamT<float> fadeOut;
  MediaParamT<float> showTime;
  MediaParamT<int> spare;
  MediaParamTB<zqk_string> name;
  VQ_SafePtr<VQ_2D_Light> content;
  std::vector<VQ_SafePtr<ZQK_RenderObj>> runObjects;
  std::vector<VQ_SafePtr<ZQK_RenderObj>> runSounds;
  std::list<VQ_ABObj_Constructor*> objects;  // owned until Prepare
  std::list<VQ_ABObj_Constructor*> sounds;   // owned until Prepare
};

// Reads an int32 count, then that many scene objects by class name, appending each in order.
// An unknown class name throws VQ_Error (the objects read so far stay in the list, owned by
// its owner).
void ReadObjectList(VQ_Archive& ar, std::list<VQ_ABObj_Constructor*>& list);

// Writes the whole slide record (version 6).
bool WriteSlideContainer(VQ_Archive& ar, VQ_SlideContainer& slide);

// Registers the slide-show classes (the slide). Safe to call more than once; also registers
// the scene and screen-effect classes they read.
void RegisterSlideClasses();
