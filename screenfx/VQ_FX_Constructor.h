// The base of every screen shader effect, and the render object that plays one.
//
// A shader effect is a scene object of a slide that redraws the picture drawn so far (the 2D
// light's target texture, bound as "Background") through an effect of ours, limited by a
// painted mask ("Mask"), either over the whole screen quad or on a grid over its own quad. The
// effect comes from the effect link; scene or foreign HLSL, a broken effect and an id our
// library does not ship give the class's own library effect (FallbackEffectId), a missing one
// stays null and the object then draws nothing. See docs/effects.md for the modes and the
// contract with the effect files.
//
// Record "VQ_FX_Constructor", version 4 (every subclass record ends with it): speed (uint32),
// mode (int32), mask key GUID (braced wide string), name (wide string) and flag (byte), effect
// link; from version 2 the scale (uint32); from 3 the quad (12 floats) and an extra int32;
// from 4 the phase (uint32); then the "VQ_ABObj_Constructor" record.
//
// The effect clock: t (EffectTime) is the speed clock's double total, so an effect that runs
// for weeks moves as it did at the start; the values bound from it are reduced by their period
// first.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/objects/VQ_ABObj.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/GeometryParams.h"
#include "scene/params/TimeParams.h"
#include "scene/resources/ResourceLoaders.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "scene/resources/ZQK_GuidKey.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_GridMesh.h"

class VQ_2D_Light;

class VQ_FX_Constructor : public VQ_ABObj_Constructor {
 public:
  static constexpr int32_t kVersion = 4;
  static constexpr float kTwoPi = 6.2831855f;

  VQ_FX_Constructor();
  // Copies every member (the clock words included), shares the mask
  // texture, the effect and the grid's buffers.
  VQ_FX_Constructor(const VQ_FX_Constructor& other);
  ~VQ_FX_Constructor() override;

  // Takes the effect for the link (falling back to FallbackEffectId) from the thread's
  // document resource manager, then the mask texture from the slot.
  virtual void Load(const VQ_Texture& maskSlot);
  // Fills the grid (when it has a buffer) from the quad's corners, uv = position / scene size.
  virtual void UpdateGrid();
  virtual VQ_Texture* GetMaskTexture() { return &maskTexture; }
  // The effect clock with the object's local time (seconds).
  virtual void Update(double localTime);
  // Sets the class's parameters and draws; nothing without an effect.
  virtual void BindAndDraw(VQ_2D_Light& light) = 0;
  // Whether the object draws into the light map: mode > 0.
  virtual int DrawsToLightMap() const { return mode.value > 0 ? 1 : 0; }
  // Whether the next draw replaces the whole screen quad (so a light-map switch before it
  // loses nothing): an effect is held and the mode draws "MainFX" on the screen quad.
  virtual bool CoversTarget() const { return effect && mode.value != 0; }
  virtual void SetMaskTexture(const VQ_Texture& texture);
  virtual VQ_FX_Constructor* Clone() const = 0;
  // The id of the class's own effect in our library (0: none).
  virtual int FallbackEffectId() const { return 0; }

  // Restart: the effect time and the clock's last time go to 0.
  void Reset() override;
  void CollectScreenRects(std::vector<VQ_ScreenRect>& rects) override;
  ZQK_RenderObj* CreateRenderObject() override;
  // A fresh mask key (new GUID, empty name, flag 1); the mask texture is dropped.
  void RenewIds() override;

  // "Scale" (aspect / s, 1 / s, s / aspect, s), "Mask", "Background", technique by mode.
  void BindCommon(VQ_2D_Light& light);
  // Technique by mode, "Scale" (aspect / s, 1 / s), "Mask", "Background", then the screen quad.
  void DrawOnScreenQuad(VQ_2D_Light& light);
  // Mode 0: "Main" on the grid; other modes: "MainFX" on the screen quad.
  void DrawByMode(VQ_2D_Light& light);
  // kind 2: triangle wave, 3: sine, 4: noise (each -1..1, phase added), other kinds 0.
  float Waveform(int kind) const;

  // The fields of this record; WriteFXConstructor writes the head, the fields and the base.
  bool WriteFields(VQ_Archive& ar);
  bool Read(VQ_Archive& ar, int32_t version);
  // The nested "VQ_FX_Constructor" record of a subclass record: its head, then its body.
  bool ReadFXRecord(VQ_Archive& ar);

  // The effect time t in seconds of effect time (the speed factor applied).
  double EffectTime() const { return speed.total; }
  void SetEffectTime(double t) { speed.total = t; }
  // The current timeline's value (1 without a timeline).
  float TimelineValue() const;
  // The effect drawn with, or null.
  gfx::Effect* GetEffect() const { return effect.Get(); }

  MediaSpeedParam speed;
  MediaParamT<int> mode;
  VQ_HLSLEffectFile effectLink;
  UINTSclaleTo<float> scale;
  MediaQuad quad;
  MediaParamTB<int> extraInt;
  UINTSclaleTo<float> phase;
  ZQK_GuidKey maskKey;
  VQ_Texture maskTexture;
  VQ_Effect effect;
  VQ_GridMesh grid;

 protected:
  // The scale float, a stored 0 counted as 0.02 (so nothing divides by it).
  float ScaleFloat() const;
  // The light's width and height, a size of 0 or less counted as 800 x 600.
  static void LightSize(const VQ_2D_Light& light, float& width, float& height);
  static float Aspect(const VQ_2D_Light& light);
  void SetTechniqueByMode();
};

// The red, green and blue of a COLORREF (red in the lowest byte) as 0..1.
void ColorFloats(uint32_t colorref, float rgb[3]);

// Writes the "VQ_FX_Constructor" record (head, fields, base record); the mask texture goes to
// the document's target-texture table under the mask key first.
bool WriteFXConstructor(VQ_Archive& ar, VQ_FX_Constructor& object);

// The render object of a shader effect: owns the effect's clone and forwards drawing, updates
// and the light-map questions to it. Kind 4.
class VQ_BrushObj : public VQ_ABObj {
 public:
  // Takes the clone, then loads it with the mask of its key from the thread's document
  // resource manager's target-texture table.
  explicit VQ_BrushObj(VQ_FX_Constructor* clone);

  void Draw(VQ_2D_Light* light) override;
  // A light-map object (DrawsToLightMap) outside mode 2 switches the light map first; when
  // its draw will not replace the whole quad the picture so far is drawn unchanged before it.
  void Render(VQ_2D_Light* light, int* lightMapCounter) override;
  int DrawsToLightMap() override;
  // A light-map object in mode 2, for odd passes.
  bool NeedsSceneCopy(int pass) override;
  void Update(double localTime) override;
  int GetObjectKind() override { return 4; }

  VQ_FX_Constructor* Effect() const { return effect_; }

 private:
  VQ_FX_Constructor* effect_;
};
