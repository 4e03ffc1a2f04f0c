// The clock and its controllers (see VQ_ClockConstructor.h).
#include "sprites/mesh/VQ_ClockConstructor.h"

#include <ctime>

#include "scene/params/ParamRecords.h"
#include "scene/resources/VQ_DocResManager.h"
#include "sprites/effects/EffectSupport.h"
#include "sprites/mesh/WallClock.h"

namespace {

// Builds an analogue clock as a small frame tree and keeps its pixel rectangle in step with it.
// NewInstance makes a dial root with two hands; FillMeshEntries loads a mesh and picture for dial
// and hands, and PlaceInstances then sorts the frames into those two entries. On each Apply,
// AC_Static scales and places the dial from the owner's size and rectangle, while AC_ClockArrow
// turns a hand by the local time. The controllers hold no copy of the clock's settings but point
// back to it or read the wall clock.
constexpr float kPi = 3.14159265358979f;

}  // namespace

// Sets the centre but not the edges: these follow when NewInstance creates an AC_Static, whose
// size binding runs at once. An 800 by 600 scene gives centre (400, 300), then edges 200 to 600
// and 100 to 500.
VQ_ClockConstructor::VQ_ClockConstructor() : handsLink(kHandsId, kLibraryFileName) {
  meshLink = VQ_MeshFile(kMeshId, kLibraryFileName);
  pictureLink = VQ_ImageFileLink(kDialId, kLibraryFileName);
  size.value = kDefaultClockSize;
  const VQ_SceneFrame& scene = GetCurrentSceneFrame();
  rectangle.extra1.value = scene.width / 2;
  rectangle.extra2.value = scene.height / 2;
  controls_.BindCallback([](VQ_ClockConstructor* self) { self->OnDialPictureChanged(); },
                         &pictureLink);
}

// entries_ is not copied and starts null, so a copy cannot reload the entries of the clock it came
// from.
VQ_ClockConstructor::VQ_ClockConstructor(const VQ_ClockConstructor& other)
    : VQ_3D_Obj_Ctrl(other), rectangle(other.rectangle), handsLink(other.handsLink) {
  controls_.BindCallback([](VQ_ClockConstructor* self) { self->OnDialPictureChanged(); },
                         &pictureLink);
}

VQ_ClockConstructor::~VQ_ClockConstructor() { controls_.Clear(); }

bool VQ_ClockConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  WriteMediaRectangle(ar, rectangle);
  WriteImageLink(ar, handsLink);
  return VQ_3D_Obj_Ctrl::Write(ar);
}

// The caller has already consumed the record head that Write puts first; the field order here must
// stay that of Write.
bool VQ_ClockConstructor::Read(VQ_Archive& ar, int32_t) {
  ReadMediaRectangle(ar, rectangle);
  ReadFileLink(ar, handsLink);
  return sprites::ReadBaseRecord<VQ_3D_Obj_Ctrl>(ar, *this);
}

VQ_TexQuad VQ_ClockConstructor::GetViewQuad() {
  return EdgeQuad(rectangle);
}

bool VQ_ClockConstructor::HitTest(float x, float y) { return rectangle.Contains(x, y); }

void VQ_ClockConstructor::FillMeshEntries(std::vector<VQ_MeshEntry>& entries) {
  ResizeMeshEntries(entries);
  entries[0].LoadFromLinks(meshLink, pictureLink);
  entries[1].LoadFromLinks(meshLink, handsLink);
  entries[0].alpha = 1;
  entries[1].alpha = 1;
  // A raw pointer to the caller's vector: the vector object must stay alive and in place while the
  // dial link can still change.
  entries_ = &entries;
}

void VQ_ClockConstructor::PlaceInstances(std::list<VQ_Frame*>& roots,
                                         std::vector<VQ_MeshEntry>& entries) {
  if (entries.size() < 2) return;
  std::vector<VQ_Frame*>& dials = entries[0].instances;
  std::vector<VQ_Frame*>& hands = entries[1].instances;
  dials.clear();
  hands.clear();
  for (VQ_Frame* root : roots) {
    // Roots A and B give hands B-hour, B-minute, A-hour, A-minute, but dials A, B, so the two
    // lists do not run in parallel.
    hands.insert(hands.begin(), root->children.begin(), root->children.end());
    dials.push_back(root);
  }
}

VQ_Frame* VQ_ClockConstructor::NewInstance() {
  auto* root = new VQ_Frame();
  // The hands turn about y, in the xz plane; the quarter turn about x brings that plane upright
  // into xy, where the rectangle's centre lies.
  root->local = base::MatrixScaling(0.01f, 0.01f, 0.01f) * base::MatrixRotationX(kPi / 2.0f);
  // The controller keeps a bare pointer to this clock, which must therefore outlive the frame.
  root->controller = std::make_unique<AC_Static>(this);
  auto* hour = new VQ_Frame();
  hour->local = base::MatrixScaling(0.01f, 1.0f, 0.3f) * base::MatrixTranslation(0.0f, 0.0f, 10.0f);
  hour->controller = std::make_unique<AC_ClockArrow>(true);
  auto* minute = new VQ_Frame();
  minute->local =
      base::MatrixScaling(0.01f, 1.0f, 0.38f) * base::MatrixTranslation(0.0f, 0.0f, 13.0f);
  minute->controller = std::make_unique<AC_ClockArrow>(false);
  root->AddChild(hour);
  root->AddChild(minute);
  return root;
}

void VQ_ClockConstructor::OnDialPictureChanged() {
  if (entries_ == nullptr || entries_->empty()) return;
  (*entries_)[0].LoadFromLinks(meshLink, pictureLink);
}

AC_Static::AC_Static(VQ_ClockConstructor* owner) : owner_(owner) {
  controls_.BindFunLight(&AC_Static::OnSizeChanged, &owner_->size);
  controls_.BindCallback([](AC_Static* self) { self->OnRectangleChanged(); }, &owner_->rectangle);
  centreMatrix_ = base::MatrixTranslation(static_cast<float>(owner_->rectangle.extra1.value),
                                          static_cast<float>(owner_->rectangle.extra2.value), 0.0f);
}

AC_Static::~AC_Static() { controls_.Clear(); }

// Scaling comes first so that it does not stretch the move to the centre. At size 400 a point 50
// mesh units along x lands 50 x 0.01 x 400 = 200 from the centre, on the edge SetEdges computes.
void AC_Static::Apply(VQ_Frame& frame) { frame.world = sizeMatrix_ * frame.local * centreMatrix_; }

void AC_Static::SetEdges(unsigned int size) {
  MediaRectangle& r = owner_->rectangle;
  const int half = static_cast<int>(size / 2);
  r.left.SetValue(r.extra1.value - half, nullptr);
  r.right.SetValue(r.extra1.value + half, nullptr);
  r.top.SetValue(r.extra2.value - half, nullptr);
  r.bottom.SetValue(r.extra2.value + half, nullptr);
}

void AC_Static::OnSizeChanged(unsigned int size) {
  SetEdges(size);
  const float s = static_cast<float>(size);
  sizeMatrix_ = base::MatrixScaling(s, s, s);
}

// The edges are worked out again from the centre, so a change to an edge alone does not last;
// moving the clock means changing extra1 and extra2.
void AC_Static::OnRectangleChanged() {
  SetEdges(owner_->size.value);
  centreMatrix_ = base::MatrixTranslation(static_cast<float>(owner_->rectangle.extra1.value),
                                          static_cast<float>(owner_->rectangle.extra2.value), 0.0f);
}

void AC_ClockArrow::Apply(VQ_Frame& frame) {
  std::tm now{};
  if (ReadLocalTime(now)) {
    const float hours = static_cast<float>(now.tm_hour % 12);
    const float minutes = static_cast<float>(now.tm_min);
    const float seconds = static_cast<float>(now.tm_sec);
    // At 15:30:20 the hour hand gets (3 + 30 / 60) x 30 = 105 degrees and the minute hand (30 + 20
    // / 60) x 6 = 182.
    angle_ = hourHand_ ? (hours + minutes / 60.0f) * 30.0f : (minutes + seconds / 60.0f) * 6.0f;
  }
  // Rotating after the local shift swings the hand around the dial's centre instead of its own
  // middle.
  frame.world = frame.local * base::MatrixRotationY(angle_ * kPi / 180.0f);
}
