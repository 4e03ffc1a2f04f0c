// Butterflies: a 3D mesh object whose instances fly about inside the object's view area. Each
// butterfly is a body frame moved by an AC_Butterfly flight controller with two wing frames,
// whose AC_ButterflyWing controllers the flight controller sets every frame. Entry 0 draws the
// bodies (library mesh 68 with picture 6 by default), entry 1 the wings (mesh 69 by default, the
// picture from the scene), blended, both faces.
//
// Record "VQ_ButterflyConstructor", version 2: the body picture link and the body mesh link
// (path, key each), two reserved values (uint32; nothing plays them), the wing scale (float32,
// from version 2; 1.0 before), then the "VQ_3D_Obj_Ctrl" record. The reserved values notify
// their observers only when they change.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "base/Math.h"
#include "scene/frames/VQ_AnimationBase.h"
#include "scene/params/MediaControls.h"
#include "sprites/mesh/VQ_3D_Obj_Ctrl.h"

class VQ_ButterflyConstructor : public VQ_3D_Obj_Ctrl {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr char16_t kName[] = u"VQ_ButterflyConstructor";
  static constexpr int kBodyPictureId = 6;
  static constexpr int kBodyMeshId = 68;
  static constexpr int kWingMeshId = 69;
  static constexpr unsigned kDefaultSize = 100;

  // Our library's body picture, body mesh and wing mesh; size 100, view flag 1.
  VQ_ButterflyConstructor();
  VQ_ButterflyConstructor(const VQ_ButterflyConstructor& other);
  ~VQ_ButterflyConstructor() override;

  bool Write(VQ_Archive& ar) override;
  // The body of the record (class name and version read), its base records too.
  bool Read(VQ_Archive& ar, int32_t version);

  // Entry 0: the body mesh and picture; entry 1: the wing mesh and picture, transparent.
  void FillMeshEntries(std::vector<VQ_MeshEntry>& entries) override;
  // Empties both lists; then, root by root, the root's wings go in front of entry 1's list and
  // the root at the end of entry 0's.
  void PlaceInstances(std::list<VQ_Frame*>& roots, std::vector<VQ_MeshEntry>& entries) override;
  // A body frame (local S(0.5) RotY(90 degrees)) with a new flight controller and its two wing
  // frames (local S(wing scale)), wing A first.
  VQ_Frame* NewInstance() override;
  VQ_3D_Obj_Ctrl* Clone() override { return new VQ_ButterflyConstructor(*this); }

  VQ_ImageFileLink bodyPictureLink;
  VQ_MeshFile bodyMeshLink;
  UINTSclaleTo<float> reserved1{50};
  UINTSclaleTo<float> reserved2{50};
  float wingScale = 1.0f;
};

// A wing: world = local x matrix; the frame takes the wing's cull flag.
class AC_ButterflyWing : public VQ_AnimationBase {
 public:
  void Apply(VQ_Frame& frame) override;

  base::Matrix matrix = base::Matrix::Identity();
  int flag = 1;
};

// The flight of one butterfly. Angles are degrees, speeds pixels per second, rates per second.
// Every value moves toward its target at a signed rate; a decision is drawn at most every
// quarter second of the owner's view clock, and the scene frame's edges (the view area's
// fractions of it) turn the butterfly back. Every random draw comes from the process stream.
class AC_Butterfly : public VQ_AnimationBase {
 public:
  enum Mode { kClimbing = 0, kGliding = 1 };

  // Starts at a random point of the owner's view with a random heading, and follows the owner's
  // size from now on (the owner outlives the controller).
  explicit AC_Butterfly(VQ_ButterflyConstructor* owner);
  ~AC_Butterfly() override;

  // The wing controllers, for the wing frames that own them (each handed out once).
  std::unique_ptr<AC_ButterflyWing> TakeWingA() { return std::move(ownedA_); }
  std::unique_ptr<AC_ButterflyWing> TakeWingB() { return std::move(ownedB_); }

  // One frame of flight: the frame's world matrix, the wings' matrices and flags, the move and
  // the next targets.
  void Apply(VQ_Frame& frame) override;
  // Vertical speed, bank, heading and forward speed in turn: a value that differs from its
  // target moves by rate x dt, never past it.
  void StepTowardTargets(float dt);
  // Turns the butterfly back at the edges of the view area (fractions of the scene frame of
  // `sceneWidth` x `sceneHeight`).
  void KeepInArea(float sceneWidth, float sceneHeight);
  // The size matrix: size / 100 on every axis.
  void OnSizeChanged(unsigned int size);

  AC_ButterflyWing* wingA;
  AC_ButterflyWing* wingB;
  float flapAngle = 0.0f, flapSpeed = 100.0f;
  float flapUpper = 55.0f, flapLower = -55.0f;
  base::Vec3 position{};
  float verticalSpeed = 50.0f, verticalTarget = 50.0f, verticalRate = 250.0f;
  float heading = 0.0f, headingTarget = 0.0f, headingRate = 350.0f;
  float bank = 0.0f, bankTarget = 0.0f, bankRate = 50.0f;
  float forwardSpeed = 50.0f, forwardTarget = 50.0f, forwardRate = 350.0f;
  base::Matrix pitch;
  base::Matrix mirror;
  base::Matrix sizeMatrix = base::Matrix::Identity();
  int mode = kClimbing, previousMode = kClimbing;
  double lastDecision = 0.0;  // the owner's view total at the last decision

 private:
  // After a change of mode the wing beat follows it; otherwise, at most every 0.25 s of the
  // view clock, a decision.
  void Decide(double total);

  VQ_ButterflyConstructor* owner_;
  std::unique_ptr<AC_ButterflyWing> ownedA_;
  std::unique_ptr<AC_ButterflyWing> ownedB_;
  MediaCtrlHolder<AC_Butterfly> controls_{this};
};
