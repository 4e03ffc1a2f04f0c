// The water ring light: the layer's picture under a rippling water surface. A height-field
// simulation (VQ_RippleSurface) runs on a grid over the picture; drops start rings of waves;
// every frame the grid becomes a lit strip seen straight from above through an orthographic
// camera, its texture coordinates found by refracting the view ray. The texture is the layer's
// picture or, with the light-map switch on, the whole frame drawn so far (picture and render
// objects, taken from the light map in ComposeFrame). One directional light adds highlights.
//
// Record "VQ_WaterRingLight" 2: height scale, row density, column density, drop strength,
// damping, refraction depth (uint32), drop rate, specular and shininess (uint32, observers
// told when changed), then in every version the light-map switch (int32) and the
// "VQ_2D_Light" record. Version 1 holds the switch and the base only.
//
// The surface's buffers are default-pool: released when the device is lost, made again by the
// reset (which also clears the field and makes one drop). A ring whose buffers are missing
// (not current at a reset, or a failed creation) neither steps nor draws its water.
#pragma once

#include <memory>
#include <vector>

#include "base/Math.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_RippleSurface.h"

class VQ_WaterRingLight : public VQ_2D_Light {
 public:
  static constexpr int32_t kVersion = 2;

  VQ_WaterRingLight();
  ~VQ_WaterRingLight() override;

  bool Read(VQ_Archive& ar, int32_t version);
  bool Write(VQ_Archive& ar) override;

  // Lighting off around the base's draw: sprites are not lit.
  void DrawQuadRangeWithEffect(const VQ_IndexedMesh<DX_V::PCT>& geometry, gfx::Effect* effect,
                               int firstQuad, int quadCount) override;
  void DrawSprites(VQ_SpriteBatch* sprites) override;
  void DrawMeshSubsets(VQ_MeshBatch* mesh) override;
  void DrawTexturedItems(VQ_MeshBatch* mesh) override;
  void CreateDeviceObjects() override;
  // Its own state list (not the base's), the surface's buffers, the view, the document
  // resources' reset and the light map.
  void OnResetDevice() override;
  void OnLostDevice() override;
  void ComposeFrame(bool severalTargets) override;
  void DrawBackground(bool severalTargets) override;
  void Update(double time) override;
  // The base's view, then the orthographic projection from the render target's size; nothing
  // for a target of width or height 0.
  void ApplyView(const VQ_TexQuad& target) override;
  void SetPicturePosition(int mode) override;
  void DrawOverlay(VQ_ColorQuad* quad) override;
  void DrawAlphaQuad(VQ_ScreenQuad* quad) override;
  bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;
  void BeginLightMap() override;
  VQ_Texture EndLightMap(bool clear) override;
  bool NeedsLightMap() const override { return lightMapSwitch.value == 1; }

  // The simulation settings from the parameters.
  float HeightScale() const;
  float RowFactor() const;
  float ColumnFactor() const;
  float DropStrength() const;
  float Damping() const;
  float RefractionDepth() const;
  // The surface for the picture's aspect, then one drop.
  void ResizeSurface();
  // The surface drawn with `texture` under the ring's own camera.
  void DrawWater(const VQ_Texture& texture);
  // The layer's size; a size of 0 or less counts as 800 x 600.
  void LayerSize(float& width, float& height) const;
  gfx::Material SurfaceMaterial() const;

  MediaParamT<int> lightMapSwitch{0};
  MediaParamT<unsigned int> heightScale{0u};
  MediaParamT<unsigned int> rowDensity{0u};
  MediaParamT<unsigned int> columnDensity{0u};
  MediaParamT<unsigned int> dropStrength{50u};
  MediaParamT<unsigned int> damping{50u};
  MediaParamT<unsigned int> refractionDepth{20u};
  UINTSclaleTo<float> dropRate;
  UINTSclaleTo<float> specular;
  UINTSclaleTo<float> shininess;
  std::unique_ptr<VQ_RippleSurface> surface;
  float lightDirection[4] = {0.5f, 1.0f, -1.0f, 0.0f};
  float lightColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  base::Matrix world = base::Matrix::Identity();
  base::Matrix view = base::Matrix::Identity();
  base::Matrix cameraMatrix = base::Matrix::Identity();
  base::Matrix projection = base::Matrix::Identity();
  double lastDropTime = 0.0;

 private:
  // The picture position in and out of the light map, outside light-map mode.
  void SetPositionMode(int mode);
};

// Registers the water ring in the 2D-light registry.
void RegisterWaterRingLight();
