// Butterflies (see VQ_ButterflyConstructor.h).
#include "sprites/mesh/VQ_ButterflyConstructor.h"

#include <cmath>

#include "base/Random.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/VQ_DocResManager.h"

namespace {

constexpr float kDegrees = base::kPi / 180.0f;

float Unit() { return static_cast<float>(base::Rand()) / static_cast<float>(base::kRandMax); }

// The rate's size, signed towards the target.
float Toward(float rate, float value, float target) {
  // Equal values give a negative rate, but Step returns before using it.
  return target > value ? std::fabs(rate) : -std::fabs(rate);
}

// Moves `value` by rate x dt unless it is at its target; never past the target.
void Step(float& value, float target, float rate, float dt) {
  if (value == target) return;
  value += rate * dt;
  // The rate must already point at the target, which is why targets are set together with Toward.
  // From 50 towards 100, a rate of -250 would meet the second condition after one step and jump
  // straight to 100.
  if ((rate > 0.0f && value > target) || (rate < 0.0f && value < target)) value = target;
}

}  // namespace

// ---- the scene object ----

VQ_ButterflyConstructor::VQ_ButterflyConstructor()
    : bodyPictureLink(kBodyPictureId, kLibraryFileName),
      bodyMeshLink(kBodyMeshId, kLibraryFileName) {
  meshLink = VQ_MeshFile(kWingMeshId, kLibraryFileName);
  // This is the class's own kDefaultSize, 100, which hides the base class's 50.
  size.value = kDefaultSize;
  flag = 1;
}

VQ_ButterflyConstructor::VQ_ButterflyConstructor(const VQ_ButterflyConstructor& other)
    : VQ_3D_Obj_Ctrl(other),
      bodyPictureLink(other.bodyPictureLink),
      bodyMeshLink(other.bodyMeshLink),
      reserved1(other.reserved1),
      reserved2(other.reserved2),
      wingScale(other.wingScale) {}

VQ_ButterflyConstructor::~VQ_ButterflyConstructor() = default;

bool VQ_ButterflyConstructor::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kName, kVersion);
  WriteImageLink(ar, bodyPictureLink);
  WriteFileLink(ar, bodyMeshLink);
  ar->Write(static_cast<uint32_t>(reserved1.value));
  ar->Write(static_cast<uint32_t>(reserved2.value));
  ar->Write(wingScale);
  return VQ_3D_Obj_Ctrl::Write(ar);
}

bool VQ_ButterflyConstructor::Read(VQ_Archive& ar, int32_t version) {
  ReadFileLink(ar, bodyPictureLink);
  ReadFileLink(ar, bodyMeshLink);
  uint32_t first = 0, second = 0;
  ar->Read(first);
  ar->Read(second);
  reserved1.SetValue(first, nullptr);  // told only when it changes
  reserved2.SetValue(second, nullptr);
  // A version 1 record has no wing scale, so the value the object already holds stays.
  if (version >= 2) ar->Read(wingScale);
  zqk_string base_name;
  int32_t base_version = 0;
  // The base class's Write writes its own record head, but its Read expects the head to have been
  // read already.
  ar->ReadRecordHead(base_name, base_version);
  return VQ_3D_Obj_Ctrl::Read(ar, base_version);
}

void VQ_ButterflyConstructor::FillMeshEntries(std::vector<VQ_MeshEntry>& entries) {
  ResizeMeshEntries(entries);
  entries[0].LoadFromLinks(bodyMeshLink, bodyPictureLink);
  entries[1].LoadFromLinks(meshLink, pictureLink);
  entries[1].alpha = 1;
}

// For roots R1 and R2 the bodies are R1, R2 and the wings are R2's pair, then R1's pair. The lists
// hold borrowed pointers, so they must be built again after roots are added or deleted.
void VQ_ButterflyConstructor::PlaceInstances(std::list<VQ_Frame*>& roots,
                                             std::vector<VQ_MeshEntry>& entries) {
  std::vector<VQ_Frame*>& bodies = entries[0].instances;
  std::vector<VQ_Frame*>& wings = entries[1].instances;
  bodies.clear();
  wings.clear();
  for (VQ_Frame* root : roots) bodies.push_back(root);
  // Each root's wings go in front of those placed before them: the last root's come first.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    wings.insert(wings.end(), (*it)->children.begin(), (*it)->children.end());
}

VQ_Frame* VQ_ButterflyConstructor::NewInstance() {
  auto* root = new VQ_Frame();
  root->local = base::MatrixScaling(0.5f, 0.5f, 0.5f) * base::MatrixRotationY(base::kPi / 2.0f);
  auto flight = std::make_unique<AC_Butterfly>(this);
  auto* wingA = new VQ_Frame();
  auto* wingB = new VQ_Frame();
  wingA->local = wingB->local = base::MatrixScaling(wingScale, wingScale, wingScale);
  // Both wing controllers must be taken before `flight` is moved into the root. The flight keeps
  // plain pointers to them, so the wing frames must exist for as long as the flight is applied.
  wingA->controller = flight->TakeWingA();
  wingB->controller = flight->TakeWingB();
  root->controller = std::move(flight);
  root->AddChild(wingA);
  root->AddChild(wingB);
  return root;
}

// ---- the controllers ----

void AC_ButterflyWing::Apply(VQ_Frame& frame) {
  frame.world = frame.local * matrix;
  frame.cullFlag = flag;
}

AC_Butterfly::AC_Butterfly(VQ_ButterflyConstructor* owner)
    : owner_(owner),
      ownedA_(std::make_unique<AC_ButterflyWing>()),
      ownedB_(std::make_unique<AC_ButterflyWing>()) {
  wingA = ownedA_.get();
  wingB = ownedB_.get();
  owner_->RandomPointInView(position);
  position.z = 0.0f;
  // Heading and target start equal, so the butterfly begins without a turn.
  heading = headingTarget = Unit() * 360.0f;
  pitch = base::MatrixRotationX(10.0f * kDegrees);
  mirror = base::MatrixScaling(-1.0f, 1.0f, 1.0f);
  controls_.BindFunLight(&AC_Butterfly::OnSizeChanged, &owner_->size);
}

AC_Butterfly::~AC_Butterfly() = default;

void AC_Butterfly::OnSizeChanged(unsigned int size) {
  const float s = static_cast<float>(size) / 100.0f;
  sizeMatrix = base::MatrixScaling(s, s, s);
}

void AC_Butterfly::Apply(VQ_Frame& frame) {
  const float dt = owner_->viewStep;
  base::Matrix w = frame.local;
  // Points are row vectors: a matrix put on the left of w acts before what is already there, one
  // on the right after it. So bank acts first, then pitch, slow-flight tilt, heading and the local
  // matrix, and the translations added on the right are in scene pixels.
  w = base::MatrixRotationY(heading * kDegrees) * w;

  // Bank into a turn.
  const float d = heading - headingTarget;
  // Heading 0 with target 90 gives d = -90 and a bank towards 25. Within 5 degrees the bank target
  // is left as it is.
  if (d < -5.0f || d > 5.0f) {
    bankTarget = d < -5.0f ? 25.0f : -25.0f;
    bankRate = Toward(bankRate, bank, bankTarget);
  }
  // Slow flight tilts the body up.
  if (forwardSpeed < 100.0f)
    w = base::MatrixRotationX((1.0f - forwardSpeed / 100.0f) * 15.0f * kDegrees) * w;
  w = pitch * w;
  w = base::MatrixRotationZ(bank * kDegrees) * w;
  // While the turn is still more than 5 degrees from its end, the next frame sets the target to 25
  // or -25 again, so the bank hovers there; after that it levels out to 0.
  if (bank == bankTarget) {
    bankTarget = 0.0f;
    bankRate = Toward(bankRate, bank, 0.0f);
  }

  // The wing beat; the body bobs with it.
  flapAngle += dt * 7.0f * flapSpeed;
  // The wings rise at 100 x 7 = 700 degrees per second and fall at 1120. The direction turns after
  // a limit is passed, so the angle may overshoot it by part of a step.
  if (flapAngle > flapUpper) flapSpeed = -160.0f;
  if (flapAngle < flapLower) flapSpeed = 100.0f;
  // A wing angle of 45 degrees lifts the body 3 pixels up the screen.
  w = w * base::MatrixTranslation(0.0f, flapAngle * -3.0f / 45.0f, 0.0f);
  const base::Matrix flap = base::MatrixRotationZ(flapAngle * kDegrees);
  wingA->matrix = flap;
  wingB->matrix = flap * mirror;
  // The two wings take opposite flags, as wing B is a mirror image with its winding reversed. At
  // exactly 0 both flags are 0.
  wingA->flag = flapAngle > 0.0f ? 1 : 0;
  wingB->flag = flapAngle < 0.0f ? 1 : 0;

  // The move.
  position.x += forwardSpeed * std::cos(heading * kDegrees) * dt;
  position.y += verticalSpeed * dt;
  position.z = 0.0f;
  w = w * base::MatrixTranslation(position.x, position.y, 0.0f);

  StepTowardTargets(dt);
  // Outside the area this sets its targets anew each frame, so a random decision that replaces one
  // of them lasts until the next frame's call.
  KeepInArea(SceneWidth(), SceneHeight());
  Decide(owner_->viewTotal);
  // The size acts first, so it scales the butterfly but not its position.
  frame.world = sizeMatrix * w;
}

void AC_Butterfly::StepTowardTargets(float dt) {
  Step(verticalSpeed, verticalTarget, verticalRate, dt);
  Step(bank, bankTarget, bankRate, dt);
  Step(heading, headingTarget, headingRate, dt);
  Step(forwardSpeed, forwardTarget, forwardRate, dt);
}

void AC_Butterfly::KeepInArea(float sceneWidth, float sceneHeight) {
  if (position.y < sceneHeight * owner_->top) {
    mode = kGliding;
    verticalTarget = 100.0f;
    verticalRate = Toward(verticalRate, verticalSpeed, verticalTarget);
  } else if (position.y > sceneHeight * owner_->bottom) {
    mode = kClimbing;
    verticalTarget = -190.0f;
    verticalRate = Toward(verticalRate, verticalSpeed, verticalTarget);
  }
  const bool leftOut = position.x < sceneWidth * owner_->left;
  if (leftOut || position.x > sceneWidth * owner_->right) {
    headingTarget = leftOut ? 0.0f : -180.0f;
    // 350 is passed outright because a decision may have left a slower headingRate. Headings are
    // not wrapped: from 170 the turn to -180 runs down through 0.
    headingRate = Toward(350.0f, heading, headingTarget);
    forwardTarget = 300.0f;
    forwardRate = Toward(forwardRate, forwardSpeed, forwardTarget);
  }
}

void AC_Butterfly::Decide(double total) {
  // A change of mode holds back new decisions until the wing beat has taken it over.
  if (mode != previousMode) {
    if (mode == kGliding) {
      flapUpper = 0.0f;
      // With the lower limit at -55, the glide is taken over once the wings are below -27.5. A
      // flap speed of -160 then becomes -1.6, or 11.2 degrees per second.
      if (flapAngle < flapLower * 0.5f) {
        previousMode = kGliding;
        flapSpeed = -std::fabs(flapSpeed) / 100.0f;  // the wings drift slowly
      }
    } else {
      flapUpper = -flapLower;
      previousMode = kClimbing;
      // At forward speed 60 the draw lies between -160 and -30, at 300 between -160 and 50.
      flapSpeed = forwardSpeed > 20.0f ? Unit() * (forwardSpeed / 3.0f + 110.0f) - 160.0f : 160.0f;
    }
    return;
  }
  if (total - lastDecision <= 0.25) return;
  switch (base::Rand() % 5) {
    case 0:
      mode = kClimbing;
      // From -190 to 0, which is up the screen or level.
      verticalTarget = Unit() * 190.0f - 190.0f;
      verticalRate = Toward(verticalRate, verticalSpeed, verticalTarget);
      break;
    case 1:
      mode = kGliding;
      verticalTarget = Unit() * 50.0f + 100.0f;
      verticalRate = Toward(verticalRate, verticalSpeed, verticalTarget);
      break;
    case 2:
      mode = kClimbing;
      // From -25 to 300; a negative speed carries the butterfly backwards.
      forwardTarget = Unit() * 325.0f - 25.0f;
      forwardRate = Toward(forwardRate, forwardSpeed, forwardTarget);
      break;
    default:  // 3 or 4: a new heading, only in level flight that has finished its turn
      // The exact comparison works because Step puts a value that would pass its target on the
      // target itself.
      if (previousMode == kClimbing && heading == headingTarget) {
        const bool odd = (base::Rand() & 1) != 0;
        const float r1 = Unit();
        const float r2 = Unit();
        // An odd draw heads right (-25 to 25 degrees), an even one left (155 to 205).
        const float target = odd ? r2 * 50.0f - 25.0f : r2 * 50.0f + 155.0f;
        headingRate = Toward(r1 * 300.0f + 50.0f, heading, target);
        headingTarget = target;
      }
      break;
  }
  // Set even when the heading case changed nothing, so that draw uses up its quarter second too.
  lastDecision = total;
}
