// The discharge: an electric arc between two points, one sprite per segment, drawn with a glow.
// Every 0.1 s of view time a new path is built (BuildBoltPath: from the start point towards the
// end point in n steps, each aimed at the end with a random sideways deviation, the last one
// straight at it) and the segments morph from the previous path to the new one at the morph
// rate (not limited to the new path: a fast rate passes beyond it). Each segment shows one
// half of the arc picture along v (changed at random every flicker period), and only the arc's
// two ends show the picture's round caps (u 0..0.195 and 0.805..1).
//
// Record "VQ_DischargeFXConstructor", version 1: start point, end point (float32 x 3 each),
// jitter, picture choice (int32), flicker period, morph rate (uint32 each), then the
// "VQ_GlowEffectCtrl" record. The picture is our library's 95 (choice non-zero) or 98.
//
// A start point equal to the end point gives finite segments: a zero direction is (1, 0, 0),
// a zero side (0, -1, 0). The path holds at most kMaxSprites segments, as the sprites.
#pragma once

#include <cstdint>
#include <vector>

#include "sprites/fx/VQ_GlowEffectCtrl.h"

struct VQ_BoltSegment {
  base::Vec3 midpoint{0.0f, 0.0f, 0.0f};
  base::Vec3 direction{0.0f, 0.0f, 0.0f};  // unit
  base::Vec3 side{0.0f, 0.0f, 0.0f};       // unit
  float length = 0.0f;
};

class VQ_DischargeFXConstructor : public VQ_GlowEffectCtrl {
 public:
  static constexpr int32_t kVersion = 1;
  static constexpr int kThickPicture = 95;  // picture choice non-zero
  static constexpr int kThinPicture = 98;   // picture choice 0
  static constexpr double kRegenerationTime = 0.1;  // view seconds between new paths

  VQ_DischargeFXConstructor();
  VQ_DischargeFXConstructor(const VQ_DischargeFXConstructor&) = default;
  ~VQ_DischargeFXConstructor() override = default;

  bool Write(VQ_Archive& ar) override;
  bool Read(VQ_Archive& ar, int32_t version);
  VQ_ParticleSystemCtrl* Clone() const override { return new VQ_DischargeFXConstructor(*this); }
  // Regeneration time and the view clock = 0.
  void Reset() override;
  // Both paths sized to the sprite count and built anew.
  void InitSprite(VQ_Sprite& sprite) override;
  // The next segment of the morph onto this sprite.
  void UpdateSprite(VQ_Sprite& sprite) override;
  // The effect; the image link set to picture 95 or 98 of our library; the textures.
  void CreateDeviceObjects() override;
  // Segment index 0; a new path once 0.1 s of view time have passed since the last.
  void UpdateGlow() override;

  // Fills `path` (its size kept) from the start point towards the end point.
  void BuildBoltPath(std::vector<VQ_BoltSegment>& path) const;
  // Every value of a + (b - a) x f.
  static VQ_BoltSegment LerpBoltSegment(const VQ_BoltSegment& a, const VQ_BoltSegment& b, float f);

  MediaParamT<base::Vec3> startPoint;
  MediaParamT<base::Vec3> endPoint;
  UINTSclaleTo<float> jitter;         // percent, result a fraction
  MediaParamT<int> pictureChoice{1};
  UINTSclaleTo<float> flickerPeriod;  // 0.1 - value / 1000 seconds
  UINTSclaleTo<float> morphRate;      // value / 10 per view second
  std::vector<VQ_BoltSegment> previousPath;
  std::vector<VQ_BoltSegment> currentPath;
  int32_t segmentIndex = 0;
  double regenerationTime = 0.0;  // view time of the last new path
};
