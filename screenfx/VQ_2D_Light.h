// The background layer of a slide: the slide's picture shown through its 2D camera, and the
// drawing surface every render object of the slide draws through.
//
// The layer owns the picture (an image link), the camera that pans and zooms over it and a
// double-buffered light map: render objects that need the picture drawn so far (shader
// effects, light-map particle systems) switch into it, read the previous buffer as
// `targetTexture` and replace it. Every draw operation sets the device's VIEW and PROJECTION
// from the thread's render context and WORLD from the geometry's frame matrix composed with
// the camera zoom and the object's parallax. Subclasses (the other light layers) override the
// virtual operations to add their look; the base draws the plain picture.
//
// Built and prepared on the loader thread, drawn on the UI thread. The view stack that saves
// the view quad across nested light-map and render-target passes is process-wide; every push
// is matched by a pop within the same drawing pass.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "base/VQ_SafePtr.h"
#include "host/render/DX_V.h"
#include "host/render/VQ_Mesh.h"
#include "host/render/VQ_Quads.h"
#include "scene/io/VQ_IOF_Item.h"
#include "scene/objects/VQ_ABObj_Constructor.h"
#include "scene/params/MediaControls.h"
#include "scene/resources/VQ_FileLink3.h"
#include "scene/resources/VQ_MeshData.h"
#include "scene/resources/ZQK_RenderTarget.h"
#include "screenfx/VQM_Camera.h"

namespace gfx {
class Effect;
}
class ZQK_RenderObj;

// A drawing surface for render objects; no data and no operations of its own.
class VQ_ABRender {};

// What DrawSprites draws: an array of textured quads of XYZ,DIFFUSE,TEX1 vertices, one quad per
// sprite, with the picture's current animation frame and an optional overlay picture. The
// sprite-array render objects (sprites/) implement it.
class VQ_SpriteBatch {
 public:
  virtual ~VQ_SpriteBatch() = default;
  virtual const VQ_IndexedMesh<DX_V::PCT>& SpriteGeometry() const = 0;
  // The picture's current animation frame (null: nothing is drawn).
  virtual gfx::Texture* FrameTexture() const = 0;
  // A new reference to the overlay picture, empty when there is none.
  virtual VQ_Texture GetTexture() const = 0;
  // 1: the sprites (or the overlay pass) add to the picture; anything else blends them over.
  virtual int BlendMode() const = 0;
  // The number of sprites drawn (two triangles each), from the first.
  virtual int SpriteCount() const = 0;
};

// What DrawMeshSubsets and DrawTexturedItems draw: a loaded XYZ,NORMAL,TEX1 mesh (stride 32,
// one indexed triangle list) with one texture, drawn once per instance frame (each with its
// world matrix and cull flag) or, for textured items, once per child of the mesh's own frame.
// The 3D mesh objects (sprites/mesh/) implement it.
class VQ_MeshBatch {
 public:
  virtual ~VQ_MeshBatch() = default;
  virtual const VQ_MeshData& MeshGeometry() const = 0;
  // The mesh's texture (null: drawn untextured).
  virtual gfx::Texture* MeshTexture() const = 0;
  // Transparent meshes are alpha blended and drawn twice, back faces of every instance first.
  virtual bool IsTransparent() const = 0;
  // Where the mesh is drawn by DrawMeshSubsets (null entries are skipped).
  virtual const std::vector<VQ_Frame*>& Instances() const = 0;
  // The mesh's own frame; DrawTexturedItems draws the mesh at each of its children.
  virtual const VQ_Frame& MeshFrame() const = 0;
};

class VQ_2D_Light : public VQ_ABRender, public VQ_IOF_Item {
 public:
  static constexpr int32_t kRecordVersion = 3;
  static constexpr int kDefaultPictureId = 5;

  VQ_2D_Light();
  VQ_2D_Light(const VQ_2D_Light&) = delete;
  VQ_2D_Light& operator=(const VQ_2D_Light&) = delete;
  ~VQ_2D_Light() override;

  // The body of a record whose class name and version were read: the image link from version
  // 2, the camera item from version 3 (read into a temporary camera, then copied in).
  bool Read(VQ_Archive& ar, int32_t version);
  // The record (version 3); the picture's bytes go to the thread's resource manager first.
  bool Write(VQ_Archive& ar) override;

  // ---- render-target passes ----
  virtual void BeginTarget(int w, int h, int mode);
  virtual void EndTarget();

  // ---- draw entry points of the render objects ----
  // Indexed XYZ,TEX1 geometry (an effect's grid) through every pass of the effect, blended as
  // the passes say.
  virtual void DrawIndexedWithEffect(const VQ_IndexedMesh<DX_V::PT>& geometry,
                                     gfx::Effect* effect);
  // Non-indexed XYZ,TEX1 geometry (the screen quad) through every pass; replacing (One/Zero)
  // while drawFlags bit 0 is set.
  virtual void DrawWithEffect(const VQ_SimpleMesh<DX_V::PT>& geometry, gfx::Effect* effect);
  // Quads [firstQuad, firstQuad + quadCount) of indexed XYZ,DIFFUSE,TEX1 geometry; without an
  // effect, textured and alpha-blended by the fixed-function stages.
  virtual void DrawQuadRangeWithEffect(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                       gfx::Effect* effect, int firstQuad, int quadCount);
  virtual void DrawGeometryWithEffect(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                      gfx::Effect* effect);
  // Next step of the light-map chain: `remaining` counts down the light-map objects left;
  // the last one ends the chain.
  virtual void SwitchLightMap(int& remaining, bool replace);
  virtual void DrawLayerWithTechnique(const VQ_IndexedMesh<DX_V::PCT>& geometry,
                                      gfx::Effect* effect, const std::string& technique,
                                      int primitiveCount);
  // A sprite array through the fixed-function stages: texture x vertex colour, alpha blended
  // over (inverse source alpha) when the array has an overlay or its blend mode is not 1, else
  // added; then, with an overlay, the same quads again with the overlay as the colour (added
  // for blend mode 1). Ends with blending off and the destination factor inverse source alpha.
  virtual void DrawSprites(VQ_SpriteBatch* sprites);
  // A mesh once per instance, culled counter-clockwise where the instance's cull flag is set
  // (clockwise elsewhere); a transparent mesh is alpha blended and drawn a second time over
  // every instance with the opposite culling. Ends with culling and blending off.
  virtual void DrawMeshSubsets(VQ_MeshBatch* mesh);
  // A mesh at each child of its frame, both faces (counter-clockwise, then clockwise culling),
  // alpha blended with colour and alpha from the texture alone. Ends with culling and blending
  // off.
  virtual void DrawTexturedItems(VQ_MeshBatch* mesh);

  virtual VQ_Texture* GetTargetTextureSlot() { return &targetTexture; }
  virtual VQ_ImageQuad& GetScreenQuad() { return imageQuad; }
  virtual int GetWidth() const { return static_cast<int>(imageQuad.image.width); }
  virtual int GetHeight() const { return static_cast<int>(imageQuad.image.height); }

  // ---- device objects ----
  // The picture's quad and texture, and the render context's border bands.
  virtual void CreateDeviceObjects();
  // Default device states, the document resources' reset, then the light map when the slide
  // wants one (CreateLightMap).
  virtual void OnResetDevice();
  virtual void OnLostDevice();

  // ---- a frame ----
  virtual void ComposeFrame(bool severalTargets);
  virtual void DrawBackground(bool severalTargets);
  virtual void Update(double time);
  // The rectangle of the render target the layer is shown in (ignored inside a render-target
  // pass, where only the camera's view is refreshed).
  virtual void ApplyView(const VQ_TexQuad& target);
  virtual void SetPicturePosition(int mode);
  // Fixed answers kept by every layer.
  virtual int ReservedQuery3(int, int, int) { return 0; }
  virtual int ReservedQuery1(int) { return 0; }
  virtual bool ReservedFlagFalse() { return false; }
  virtual bool ReservedFlagTrue() { return true; }
  virtual bool IsCameraOn() const { return camera.IsOn(); }
  // The slide show's fade quad (nothing for null): its diffuse colour and alpha blended over.
  virtual void DrawOverlay(VQ_ColorQuad* quad);
  // A textured screen quad alpha-blended over (the desktop-icon overlay).
  virtual void DrawAlphaQuad(VQ_ScreenQuad* quad);
  // The object pass: every visible render object from the last to the first, with the scene
  // copies and light-map switches they ask for. `lightMapCount` is the slide's count of
  // light-map objects (plus one for a layer that needs the light map); a chain still open after
  // the last object is closed here, so the picture drawn so far always reaches the target,
  // unless the layer itself needs the light map: its pass stays open for ComposeFrame.
  virtual void DrawObjects(std::vector<VQ_SafePtr<ZQK_RenderObj>>& objects, int lightMapCount);
  virtual bool CollectScreenRects(std::vector<VQ_ScreenRect>& rects);
  // ---- the light-map chain ----
  virtual void BeginLightMap();
  virtual VQ_Texture SwapLightMap(bool clear);
  virtual VQ_Texture EndLightMap(bool clear);
  // Ends a light-map pass still open and draws the picture it holds to the target (it becomes
  // the target texture); nothing when no pass is open.
  void CloseLightMap();
  // Camera on or off, reset and its view refreshed; answers whether it was on before.
  virtual bool SetCameraOn(bool on);
  virtual bool NeedsLightMap() const { return false; }
  // After a change of the picture link: reloads the picture and refits the view.
  virtual void RebuildGeometry();
  virtual void GetTargetTexture(VQ_Texture& out) { out = targetTexture; }

  // The diffuse-coloured quad under the transforms already set.
  void DrawDiffuseQuad(VQ_DiffuseQuad* quad);

  // The picture so far, as effects read it ("Background"): the target texture; while that is
  // null or the texture being drawn into (last frame's light map before the first switch), the
  // slide's picture, which has the same uv.
  gfx::Texture* EffectBackground() const;
  // For a light-map object whose draw will not replace the whole quad: draws the picture so
  // far (the target texture) over the screen quad unchanged, replacing or blended as the switch
  // asked, then clears the replace bit so that the object's own draw blends.
  void KeepPictureSoFar();

  // True while a light-map pass is open (the light map is render target 0).
  bool InsideLightMap() const { return lightMapOpen_; }

  // The layer registry and reading by class name (null for an unregistered name).
  static ClassRegistry<IOF_Virtual_ReaderII<VQ_2D_Light>>& Registry();
  static VQ_2D_Light* ReadByName(VQ_Archive& ar);

  VQ_ImageFileLink imageLink;
  VQM_Camera camera;
  VQ_ImageQuad imageQuad;
  VQ_Texture targetTexture;
  int lightMapMode = 1;
  int targetMode = 1;
  ZQK_RenderTarget lightMap;
  std::unique_ptr<SmartCalbackCtrl<VQ_2D_Light>> linkControl;
  VQ_TexQuad viewQuad;
  int drawFlags = 0;
  bool insideTarget = false;
  // Whether the slide draws through the light map (its slide says so once its objects are
  // built). Without, the three full-size targets are not made at a reset: a plain picture
  // slide never uses them. A light map asked for later is made then (WantLightMap).
  bool lightMapWanted = true;

 protected:
  // VIEW and PROJECTION from the render context; WORLD composed from `frameWorld`.
  void SetTransforms(const base::Matrix& frameWorld) const;
  // Draws `draw` once per pass of `effect`; with `replacing`, each pass uses One/Zero while
  // drawFlags bit 0 is set.
  template <class DrawFn>
  void ForEachPass(gfx::Effect* effect, bool replacing, DrawFn&& draw);
  // The texture over the whole target through the screen quad, with the states as they are.
  void DrawOverTarget(const VQ_Texture& texture);
  // The light map at the off-screen size hint (the back buffer's size without one), trying
  // smaller factors until one succeeds (false when none could be made): the end of
  // OnResetDevice when the slide wants a light map.
  bool CreateLightMap();
  // A light-map pass or a scene copy of a slide that wanted no light map: from now on it does
  // (made now and at every reset). One that could not be made stays missing: the passes then
  // draw straight.
  void WantLightMap();
  int PicturePosition() const;

 private:
  bool lightMapOpen_ = false;
};

// The process-wide stack of view quads saved by nested light-map and target passes.
std::list<VQ_TexQuad>& GetViewQuadStack();

// Registers the screen-effect classes (the 2D lights) and installs the light-map switch the
// render objects call. Safe to call more than once.
void RegisterScreenfxClasses();
