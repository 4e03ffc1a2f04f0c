// A background layer that shows the slide through a glass ball. The layer's picture and every
// render object are drawn into the light map; ComposeFrame then draws a backdrop (a vertical
// two-colour gradient, or a picture with black margins) and in front of it a ball that refracts
// the light map by bump-environment mapping over a generated hemisphere slope. Two overlays can
// lie over the ball and a band under it; the picture inside the ball can scroll sideways
// without end (the ball turns) or wobble.
//
// Record "VQ_GlassBallLight" 2: the overlay 1, overlay 2, band and backdrop links (path and
// key), speed (uint32), position (two words), size, lens depth (uint32), overlay 1, overlay 2,
// band, picture switch, rotation mode (int32), top and bottom colour (int32), then the
// "VQ_2D_Light" record. Versions 0 and 1 store the speed on an older scale: v reads as
// 2v / 3 + 33.
//
// The rotation phase belongs to the process: every glass ball shares it, across slides and
// scenes (UI thread only).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Math.h"
#include "host/render/VQ_Quads.h"
#include "scene/params/ColorParams.h"
#include "scene/params/MediaControls.h"
#include "screenfx/VQ_2D_Light.h"

// The ball's offset in ball units (x, y as two 32-bit words).
struct VQ_BallPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const VQ_BallPosition&) const = default;
};

// XYZ and two texture-coordinate pairs (FVF XYZ|TEX2, 28 bytes): the ball and its band.
using VQ_BallVertex = DX_V::PTT;

// The process-wide rotation phase and the time it was last advanced at (both unclamped).
struct GlassBallPhase {
  double phase = 0.0;
  double lastTime = 0.0;
  bool started = false;
};
GlassBallPhase& GetGlassBallPhase();
void ResetGlassBallPhase();

// ---- the generated textures, as texel values (the device copies them as they stand) ----
// 256 x 256 V16U16 slopes of a hemisphere of radius 128 texels: U in the low word.
std::vector<uint32_t> GlassSlopeTexels();
// 1024 x 1024 A8 bytes: 0 inside the circle of radius 508 (inclusive), 255 outside.
std::vector<uint8_t> GlassMaskBytes();
// size x size A8R8G8B8 texels, alpha 0: row i runs from the top colour (row 0) to the bottom
// colour (the last row), each channel truncated. Colours are COLORREF (red in the low byte).
std::vector<uint32_t> GlassGradientTexels(uint32_t top, uint32_t bottom, int size);

// Camera distance, projection depth factor and wobble amplitude of a ball of `size` percent,
// lens depth `lens`, under the backdrop height fraction fy and the picture zoom kx.
struct GlassBallDerived {
  float zp = -600.0f;
  float lk = 1.0f;
  float aw = 0.0f;
};
GlassBallDerived ComputeGlassBallDerived(unsigned size, unsigned lens, float fy, float kx);

class VQ_GlassBallLight : public VQ_2D_Light {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_GlassBallLight();
  ~VQ_GlassBallLight() override;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  void BeginTarget(int w, int h, int mode) override;
  void EndTarget() override;
  void CreateDeviceObjects() override;
  void OnResetDevice() override;
  void OnLostDevice() override;
  void ComposeFrame(bool severalTargets) override;
  void Update(double time) override;
  void ApplyView(const VQ_TexQuad& target) override;
  void SetPicturePosition(int mode) override;
  bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;
  bool NeedsLightMap() const override { return ballOff.value == 0; }

  // WORLD, VIEW, PROJECTION, TEXTURE1 and stage 1's texture generation for the ball pass
  // (true: the refracting ball) or the surround passes (overlays, mask, band).
  void SetBallTransforms(bool ballPass);
  void UpdateBallDerived();
  // The backdrop picture's record; a picture of size 0 counts as 800 x 600.
  VQ_TextureInfo BackdropInfo() const;

  VQ_ImageFileLink overlay1Link;
  VQ_ImageFileLink overlay2Link;
  VQ_ImageFileLink bandLink;
  VQ_ImageFileLink backdropLink;
  UINTSclaleTo<float> speed;
  MediaParamTB<VQ_BallPosition> position;
  MediaParamT<unsigned int> size{100u};
  MediaParamT<unsigned int> lensDepth{0u};
  MediaParamT<int> ballOff{0};
  MediaParamT<int> overlay1On{1};
  MediaParamT<int> overlay2On{1};
  MediaParamT<int> bandOn{0};
  MediaParamT<int> pictureSwitch{0};
  MediaParamT<int> rotationMode{3};
  SmartCOLORREF topColor{0u};
  SmartCOLORREF bottomColor{0u};

  VQ_SimpleMesh<VQ_BallVertex> ballQuad;
  VQ_SimpleMesh<VQ_BallVertex> bandQuad;
  float wobble = 0.0f;
  VQ_Texture slopeTexture;
  VQ_Texture maskTexture;
  VQ_Texture gradientTexture;
  VQ_TextureInfo backdropPicture;
  VQ_Texture overlay1Texture;
  VQ_Texture overlay2Texture;
  VQ_Texture bandTexture;
  VQ_ColorQuad borderQuads[4];
  VQ_ScreenQuad backdropQuad;
  VQ_ScreenQuad scrollA;
  VQ_ScreenQuad scrollB;
  GlassBallDerived derived;
  float fy = 1.0f, fx = 1.0f;
  int ballMode = 1;
  int savedBallMode = 1;
  float ox = 0.0f, oy = 0.0f, kx = 1.0f, ky = 1.0f;
  bool ballInsideTarget = false;
  VQ_TexQuad savedViewQuad;
  base::Matrix textureTransform{};

 private:
  // The backdrop chosen by the picture switch (mode 1 picture, mode 2 gradient).
  void SelectBackdrop();
  // The view the ball is placed in: the target's size inside a render-target pass, else the
  // back buffer's (at least 1 x 1).
  void ViewSize(float& wv, float& hv) const;
  void DrawBall(gfx::Device& device, const VQ_Texture& texture);
};

// Registers the glass ball in the 2D-light registry.
void RegisterGlassBallLight();
