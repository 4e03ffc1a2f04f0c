// The clock: an analogue clock over the slide showing the computer's local time (WallClock.h),
// a dial and two hands drawn from one flat mesh with two pictures. It is placed by a pixel
// rectangle of its own, kept square around its centre with the size as side (an odd size gives
// a square one pixel smaller: half the size, rounded down, on each side).
//
// An instance is a root frame (the dial) moved by AC_Static to the centre and scaled to the
// size, with two hand frames turned by AC_ClockArrow: hour hand first, then the minute hand.
// Entry 0 draws the dial at the roots, entry 1 the hands picture at the hands; both blended.
//
// Record "VQ_ClockConstructor", version 1 (the version is not looked at): the rectangle (left,
// right, top, bottom, centre x, centre y: six int32, stored without notifying), the hands
// picture link (path, key), then the "VQ_3D_Obj_Ctrl" record.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "base/Math.h"
#include "scene/frames/VQ_AnimationBase.h"
#include "scene/params/GeometryParams.h"
#include "sprites/mesh/VQ_3D_Obj_Ctrl.h"

class VQ_ClockConstructor : public VQ_3D_Obj_Ctrl {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr char16_t kName[] = u"VQ_ClockConstructor";
  static constexpr int kMeshId = 70;   // the flat quad both dial and hands are drawn with
  static constexpr int kDialId = 71;   // the dial picture
  static constexpr int kHandsId = 72;  // the hands picture
  static constexpr unsigned kDefaultClockSize = 400;

  // Our library's mesh, dial and hands, size 400, centred in the current scene frame.
  VQ_ClockConstructor();
  // Every stored value; the copy observes its own dial link.
  VQ_ClockConstructor(const VQ_ClockConstructor& other);
  ~VQ_ClockConstructor() override;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);

  // The rectangle's corners (left, bottom), (left, top), (right, bottom), (right, top).
  VQ_TexQuad GetViewQuad() override;
  // Whether the point falls inside the rectangle, edges included (MediaRectangle::Contains).
  bool HitTest(float x, float y) override;
  // Two blended entries: the mesh with the dial, the mesh with the hands; remembered, so that
  // a new dial picture reloads entry 0.
  void FillMeshEntries(std::vector<VQ_MeshEntry>& entries) override;
  // Both lists rebuilt: the hands of each root at the front of entry 1, the root at the back of
  // entry 0.
  void PlaceInstances(std::list<VQ_Frame*>& roots, std::vector<VQ_MeshEntry>& entries) override;
  // A dial root with its hour and minute hand.
  VQ_Frame* NewInstance() override;
  int EditorFlag() override { return 1; }
  VQ_3D_Obj_Ctrl* Clone() override { return new VQ_ClockConstructor(*this); }

  // Entry 0 reloaded with the current dial picture; nothing before the entries are filled.
  void OnDialPictureChanged();

  MediaRectangle rectangle;  // edges, then the centre in extra1 (x) and extra2 (y)
  VQ_ImageFileLink handsLink;

 private:
  std::vector<VQ_MeshEntry>* entries_ = nullptr;  // the render object's, once filled
  MediaCtrlHolder<VQ_ClockConstructor> controls_{this};
};

// Places a clock's dial: scaled by the size and moved to the centre. It keeps the owner's
// rectangle the square of side size around the centre, whenever size or rectangle change.
class AC_Static : public VQ_AnimationBase {
 public:
  // Binds to the owner's size (called at once) and rectangle.
  explicit AC_Static(VQ_ClockConstructor* owner);
  ~AC_Static() override;

  // world = size scaling x local x translation to the centre.
  void Apply(VQ_Frame& frame) override;

  void OnSizeChanged(unsigned int size);
  void OnRectangleChanged();

 private:
  void SetEdges(unsigned int size);

  VQ_ClockConstructor* owner_;
  base::Matrix sizeMatrix_ = base::Matrix::Identity();
  base::Matrix centreMatrix_ = base::Matrix::Identity();
  MediaCtrlHolder<AC_Static> controls_{this};
};

// Turns a hand to the local time of day: the hour hand (h mod 12 + m / 60) x 30 degrees, the
// minute hand (m + s / 60) x 6 degrees, about the dial's axis. When the wall clock cannot be
// read the hand keeps the last angle it showed (12 o'clock before any), so its world matrix is
// rebuilt from its local one every frame all the same.
class AC_ClockArrow : public VQ_AnimationBase {
 public:
  explicit AC_ClockArrow(bool hourHand) : hourHand_(hourHand) {}

  // world = local x rotation about y by the hand's angle.
  void Apply(VQ_Frame& frame) override;

  bool IsHourHand() const { return hourHand_; }
  // The angle shown by the last Apply, in degrees.
  float Angle() const { return angle_; }

 private:
  bool hourHand_;
  float angle_ = 0.0f;
};
