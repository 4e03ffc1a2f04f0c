// Falling leaves (see VQ_3D_in_2D_array.h).
#include "sprites/mesh/VQ_3D_in_2D_array.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "base/Random.h"
#include "gfx/Log.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/resources/VQ_ResourceCache.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/effects/EffectSupport.h"

namespace {

constexpr float kDegrees = 6.2831855f / 360.0f;

float UnitDraw() { return sprites::UnitDraw(); }
float Sign() { return (base::Rand() & 1) != 0 ? -1.0f : 1.0f; }

}  // namespace

// The angle and both vectors change together here; assigning `angle` alone would leave the leaves
// moving in the old direction. At 270 degrees the direction is (0, 1), straight down the screen,
// and the normal is (1, 0).
void VQ_FallDirection::SetAngle(int degrees) {
  angle = degrees;
  const float a = static_cast<float>(degrees) * kDegrees;
  direction[0] = std::cos(a);
  direction[1] = -std::sin(a);
  normal[0] = -std::sin(a);
  normal[1] = -std::cos(a);
}

// ---- the scene object ----

VQ_3D_in_2D_array_Constructor::VQ_3D_in_2D_array_Constructor(
    const VQ_3D_in_2D_array_Constructor& other)
    : VQ_ABObj_Constructor(other),
      meshItem(other.meshItem),
      pictureItem(other.pictureItem),
      leafCount(other.leafCount),
      leaf(other.leaf) {}

VQ_3D_in_2D_array_Constructor::~VQ_3D_in_2D_array_Constructor() = default;

bool VQ_3D_in_2D_array_Constructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  ar->Write(name);
  ar->Write(static_cast<uint32_t>(leafCount.value));
  ar->Write(meshItem);
  ar->Write(pictureItem);
  for (unsigned v : {leaf.leafSize.value, leaf.fallSpeed.value, leaf.drift.value,
                     leaf.windChange.value, leaf.spin.value})
    ar->Write(static_cast<uint32_t>(v));
  ar->Write(static_cast<uint32_t>(leaf.direction.angle));
  return WriteABObjConstructor(ar, *this);
}

bool VQ_3D_in_2D_array_Constructor::Read(VQ_Archive& ar, int32_t) {
  ar->Read(name);
  uint32_t count = 0;
  ar->Read(count);
  leafCount.value = count;
  ar->Read(meshItem);
  ar->Read(pictureItem);
  for (MediaParamT<unsigned int>* p :
       {&leaf.leafSize, &leaf.fallSpeed, &leaf.drift, &leaf.windChange, &leaf.spin}) {
    uint32_t v = 0;
    ar->Read(v);
    p->value = v;
  }
  uint32_t angle = 0;
  ar->Read(angle);
  // The vectors are not in the record, so SetAngle works them out again. A negative angle survives
  // the unsigned field: -90 is stored as 4294967206 and the cast turns it back into -90.
  leaf.direction.SetAngle(static_cast<int>(angle));
  return sprites::ReadBaseRecord<VQ_ABObj_Constructor>(ar, *this);
}

ZQK_RenderObj* VQ_3D_in_2D_array_Constructor::CreateRenderObject() {
  return new VQ_3D_in_2D_array(new VQ_3D_in_2D_array_Constructor(*this));
}

// ---- the leaves' controllers ----

VQ_SreamAnim::VQ_SreamAnim(const VQ_LeafFallParams& params, const VQ_LeafClock& clock)
    : params_(params), clock_(clock) {
  const float x = UnitDraw() * clock.width;
  const float y = UnitDraw() * clock.height;
  wind = UnitDraw() * 2.0f - 1.0f;
  position = base::MatrixTranslation(x, y, 0.0f);
  fallFactor = UnitDraw() * 0.06f + 0.07f;
}

void VQ_SreamAnim::Apply(VQ_Frame& frame) {
  Move();
  frame.world = frame.local * position;
}

void VQ_SreamAnim::Move() {
  const double t = clock_.time;
  // The absolute value keeps the leaves moving forward when time runs backwards, and the cap turns
  // a pause of 3 s into a step of 0.2 s, so they do not leap.
  step = static_cast<float>(std::min(std::fabs(t - lastTime), 0.2));
  lastTime = t;

  const VQ_FallDirection& dir = params_.direction;
  const float w = clock_.width, h = clock_.height;
  const float half = static_cast<float>(params_.leafSize.value) * 0.5f;
  // Drift 50 at full wind gives 50 x 0.02 x 1 = 1: as much sideways as forward movement, a path at
  // 45 degrees.
  const float drift = static_cast<float>(params_.drift.value) * 0.02f * wind;
  const float fallSpeed = static_cast<float>(params_.fallSpeed.value);
  // Pixels for this step: fall speed 50, factor 0.1 and a step of 0.02 s give 50 x 0.1 x 0.02 x 50
  // = 5.
  const float speed = fallSpeed * fallFactor * step * 50.0f;
  const float dx = speed * (dir.normal[0] * drift + dir.direction[0]);
  const float dy = speed * (dir.normal[1] * drift + dir.direction[1]);

  // A leaf that has left the screen by more than half its size comes back at the opposite edge
  // and waits there for one frame; the first matching edge wins.
  float& x = position.m[3][0];
  float& y = position.m[3][1];
  // In a scene 600 high with leaf size 40, a leaf falling past 620 is put at -20. The comparisons
  // are strict, so a leaf waiting at exactly -20 is not taken for one that has left at the top.
  if (dy > 0.0f && y > h + half) {
    y = -half;
    x = UnitDraw() * w;
  } else if (dy < 0.0f && y < -half) {
    x = UnitDraw() * w;
    y = h + half;
  } else if (dx > 0.0f && x > w + half) {
    x = -half;
    y = UnitDraw() * h;
  } else if (dx < 0.0f && x < -half) {
    x = w + half;
    y = UnitDraw() * h;
  } else {
    x += dx;
    y += dy;
  }

  // The wind may change once the leaf has fallen far enough since the last change; every
  // second chance (odd draw) takes a new wind. Wind change 0 never changes it.
  const unsigned often = params_.windChange.value;
  if (often == 0) return;
  const float due = 100.0f / static_cast<float>(often);
  // Wind change 50 gives due = 2, and fall speed 50 adds 5 per second on the left, so a chance
  // comes after a little over 0.4 s. This time is not capped like the step: a long pause counts in
  // full.
  if (static_cast<float>(t - lastWindChange) * fallSpeed * 0.1f > due) {
    // Noted before the draw, so a chance that keeps the old wind also starts a new wait.
    lastWindChange = t;
    if ((base::Rand() & 1) != 0) wind = UnitDraw() * 2.0f - 1.0f;
  }
}

VQ_LeafFallAnim::VQ_LeafFallAnim(const VQ_LeafFallParams& params, const VQ_LeafClock& clock)
    : VQ_SreamAnim(params, clock) {
  for (int i = 0; i < 3; ++i) {
    const float s = Sign();
    rate[i] = s * (7.0f + 3.0f * UnitDraw());
    angle[i] = rate[i];
  }
  for (int i = 3; i < 5; ++i) {
    // A factor of 0 leaves this swing still. The sign and size are drawn all the same, so each
    // leaf takes the same number of draws from the stream.
    const float m = static_cast<float>(base::Rand() % 2);
    const float s = Sign();
    rate[i] = m * s * (3.0f + 4.0f * UnitDraw());
    angle[i] = rate[i];
  }
}

void VQ_LeafFallAnim::Apply(VQ_Frame& frame) {
  Move();
  // Leaf size 40 over a bounding radius of 2 gives k = 10, which makes the sphere 40 pixels
  // across.
  const float radius = frame.extra[0];
  const float k =
      radius > 0.0f ? static_cast<float>(params_.leafSize.value) * 0.5f / radius : 0.0f;
  // Every angle stays below one turn: a growing total would lose the small per-frame step to
  // float rounding after a few days of play (the matrices are the same).
  const float spin = step * static_cast<float>(params_.spin.value) * 0.4f;
  const float swing = step * static_cast<float>(params_.drift.value) * 0.4f;
  for (int i = 0; i < 5; ++i)
    angle[i] = std::fmod(angle[i] + rate[i] * (i < 3 ? spin : swing), 360.0f);

  using namespace base;
  // Points are row vectors, so the leftmost matrix acts first. The leaf is scaled and tumbled
  // about its own centre, then pushed 50 along z, so that the two swing rotations carry it along
  // an arc instead of just turning it. The position comes last and is neither scaled nor rotated.
  const Matrix m = MatrixScaling(k, k, k) * MatrixRotationX(angle[0] * kDegrees) *
                   MatrixRotationZ(angle[2] * kDegrees) * MatrixRotationY(angle[1] * kDegrees) *
                   (MatrixTranslation(0.0f, 0.0f, 50.0f) * MatrixRotationY(angle[3] * kDegrees)) *
                   MatrixRotationX(angle[4] * kDegrees) * position;
  frame.world = frame.local * m;
}

// ---- the render object ----

VQ_3D_in_2D_array::VQ_3D_in_2D_array(VQ_3D_in_2D_array_Constructor* copy)
    : VQ_ABObj(copy), object_(copy) {
  object_->renderObject = this;
  const VQ_SceneFrame& scene = GetCurrentSceneFrame();
  // The order matters: SetLeafCount needs the scene size for the random starting positions and the
  // loaded mesh for the bounding sphere.
  clock_.width = static_cast<float>(scene.width);
  clock_.height = static_cast<float>(scene.height);
  LoadFromItems();
  SetLeafCount();
}

VQ_3D_in_2D_array::~VQ_3D_in_2D_array() {
  // The leaves go while clock_, which their controllers refer to, still exists. Clearing the list
  // then leaves no dangling pointers for the entry's own destructor.
  for (VQ_Frame* leaf : leaves_.frame.children) delete leaf;
  leaves_.frame.children.clear();
}

void VQ_3D_in_2D_array::LoadFromItems() {
  // The cache of the document this object is built for (the loader thread's), never one of
  // another scene.
  VQ_ResourceCache* cache = CurrentResourceCache();
  if (cache == nullptr) return;
  leaves_.texture = cache->GetTexture(object_->pictureItem).texture;
  leaves_.SetMeshData(cache->GetMesh(object_->meshItem, VQ_MeshData::kStride));
}

// Adds leaves until there are enough and removes none. The cut changes the local n alone: a leaf
// count of 10000 stays in the object while 8192 leaves are made.
void VQ_3D_in_2D_array::SetLeafCount() {
  unsigned n = object_->leafCount.value;
  if (n > kMaxLeaves) {
    gfx::Log("falling leaves \"" + base::ToUtf8(object_->name) + "\": " + std::to_string(n) +
             " leaves asked for, " + std::to_string(kMaxLeaves) + " made");
    n = kMaxLeaves;
  }
  std::vector<VQ_Frame*>& leaves = leaves_.frame.children;
  leaves.reserve(n);
  const float* sphere = leaves_.frame.extra;
  while (leaves.size() < n) {
    auto leaf = std::make_unique<VQ_Frame>();
    std::copy(sphere, sphere + 4, leaf->extra);
    // The leaf turns about its bounding sphere's centre.
    leaf->local = base::MatrixTranslation(-sphere[1], -sphere[2], -sphere[3]);
    // The controller keeps references to the parameters and the clock, so both must outlive the
    // leaf, and a change in them reaches it at its next update.
    leaf->controller = std::make_unique<VQ_LeafFallAnim>(object_->leaf, clock_);
    // The loop ends because AddChild appends to the list it measures. Releasing the leaf
    // afterwards means an exception in AddChild would not leak it.
    leaves_.frame.AddChild(leaf.get());
    leaf.release();
  }
}

void VQ_3D_in_2D_array::Draw(VQ_2D_Light* target) {
  if (target == nullptr || !(leaves_.frame.extra[0] > 0.0f)) return;
  target->DrawTexturedItems(&leaves_);
}

void VQ_3D_in_2D_array::Update(double localTime) {
  // The clock is filled before the walk because the leaf controllers read it there. Taking the
  // size anew lets a resized scene move the wrap edges at once.
  clock_.time = localTime;
  const VQ_SceneFrame& scene = GetCurrentSceneFrame();
  clock_.width = static_cast<float>(scene.width);
  clock_.height = static_cast<float>(scene.height);
  leaves_.frame.UpdateWorld(nullptr);
}
