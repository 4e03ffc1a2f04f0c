// A blurred, reduced-size copy of what is drawn into it. The owner sets the reduction (percent
// by which the blur textures are smaller than the full size; above 80 counts as 80) and the
// blur effect (techniques "GaussianBlurVFirst", "GaussianBlurH", "GaussianBlurV"; texture
// "Texture"; floats "TexW", "TexH"), draws between BeginRender and EndRender, and gets the
// blurred texture back. The two textures are default-pool render targets: released on device
// loss, made again on reset and whenever the reduction or the scene size changes.
//
// `Light` is the 2D light drawn through: BeginTarget(width, height, mode), EndTarget(),
// GetScreenQuad() and DrawWithEffect(quad, effect), which draws the quad through every pass of
// the effect's current technique.
#pragma once

#include <string>

#include "gfx/Device.h"
#include "host/render/ZQK_PrerenderSurface.h"
#include "scene/params/MediaControls.h"
#include "scene/params/MediaParam.h"
#include "scene/resources/ResourceLoaders.h"
#include "scene/resources/VQ_TextureRecords.h"
#include "scene/resources/ZQK_LosableObj.h"

class ZQK_BlurSurface : public ZQK_LosableObj {
 public:
  ZQK_BlurSurface();
  ZQK_BlurSurface(const ZQK_BlurSurface&) = delete;
  ZQK_BlurSurface& operator=(const ZQK_BlurSurface&) = delete;
  ~ZQK_BlurSurface() override;

  // Reduced size = max(1, trunc(full * (100 - min(reduction, 80)) / 100)); both textures made
  // again at that size. A full size of 0 (no scene yet) makes none.
  void CreateTextures();
  void OnLostDevice() override;
  void OnResetDevice() override;
  // The full size becomes the render context's scene size.
  void OnResize() override;

  // Draws into texture A from now on, under a view of the reduced size, cleared to
  // transparent black.
  template <class Light>
  void BeginRender(Light& target) {
    gfx::Device* device = GetResourceDevice();
    if (device == nullptr) return;
    saved_.Save(*device);
    SetTextureTarget(*device, textureA);
    target.BeginTarget(reducedWidth, reducedHeight, 3);
    device->Clear(0, nullptr, gfx::kClearTarget, 0x00000000, 1.0f, 0);
  }

  // Blurs what was drawn (two passes, then two more per extra pass; the extra passes, which
  // come from scene files, are held to 0..kMaxExtraPasses, logged once), restores the saved
  // target and the light's view, and returns texture A, which holds the result.
  template <class Light>
  VQ_Texture EndRender(Light& target, int extraPasses) {
    gfx::Device* device = GetResourceDevice();
    if (device != nullptr) {
      RunPasses(*device, target, effect, ClampExtraPasses(extraPasses));
      saved_.Restore(*device);
    }
    target.EndTarget();
    return textureA;
  }

  // The pass sequence: B <- A "GaussianBlurVFirst", A <- B "GaussianBlurH", then extraPasses
  // times B <- A "GaussianBlurV", A <- B "GaussianBlurH". Without an effect nothing is drawn
  // and texture A keeps what was drawn into it.
  template <class Light, class EffectPtr>
  void RunPasses(gfx::Device& device, Light& target, EffectPtr& fx, int extraPasses) {
    if (!fx) return;
    fx->SetFloat("TexW", static_cast<float>(reducedWidth));
    fx->SetFloat("TexH", static_cast<float>(reducedHeight));
    Pass(device, target, fx, textureB, textureA, "GaussianBlurVFirst");
    Pass(device, target, fx, textureA, textureB, "GaussianBlurH");
    for (int i = 0; i < extraPasses; ++i) {
      Pass(device, target, fx, textureB, textureA, "GaussianBlurV");
      Pass(device, target, fx, textureA, textureB, "GaussianBlurH");
    }
  }

  static constexpr int kMaxExtraPasses = 64;
  // The extra passes held to 0..kMaxExtraPasses (the first value outside is logged).
  static int ClampExtraPasses(int extraPasses);

  MediaParamT<unsigned int> reduction;
  VQ_Effect effect;
  int fullWidth = 0, fullHeight = 0;
  int reducedWidth = 0, reducedHeight = 0;
  VQ_Texture textureA, textureB;
  SmartCalbackCtrl<ZQK_BlurSurface> reductionControl;

 private:
  template <class Light, class EffectPtr>
  void Pass(gfx::Device& device, Light& target, EffectPtr& fx, const VQ_Texture& dst,
            const VQ_Texture& src, const char* technique) {
    if (!dst) return;
    SetTextureTarget(device, dst);
    device.Clear(0, nullptr, gfx::kClearTarget, 0x00000000, 1.0f, 0);
    fx->SetTexture("Texture", src.Get());
    fx->SetTechnique(technique);
    if constexpr (requires { target.DrawWithEffect(target.GetScreenQuad(), fx); }) {
      target.DrawWithEffect(target.GetScreenQuad(), fx);
    } else {
      target.DrawWithEffect(target.GetScreenQuad(), fx.Get());  // a light taking the raw effect
    }
  }

  ZQK_SavedTargets saved_;
};
