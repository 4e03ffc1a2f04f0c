// The shared fixture of the shader effects' tests on the recording device: hand-written
// records (the effect base at version 4 over the scene-object base, a direction base, a
// library link), reading a record by its class name and writing an object back, and a slide
// whose layer the effects' render objects draw into, traced.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/Device.h"
#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "platform/resources/ResourceModule.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "screenfx/OffscreenSizeHint.h"
#include "screenfx/VQ_2D_Light.h"
#include "screenfx/VQ_EffectBases.h"
#include "tests/screenfx/NullSlideFixture.h"
#include "tests/sound/SoundBytes.h"

namespace effect_null {

inline constexpr char16_t kMaskId[] = u"{11111111-2222-3333-4444-555555555555}";

// The "VQ_FX_Constructor" record at version 4 with no effect file, over the scene-object base.
inline RecordBytes Fx(int32_t mode = 1, uint32_t speed = 50) {
  RecordBytes b;
  b.Head(u"VQ_FX_Constructor", 4).U32(speed).I32(mode).WS(kMaskId).WS(u"mask").Byte(1);
  b.WS(u"").U32(0).U32(0).U32(50);
  for (int i = 0; i < 12; ++i) b.F32(static_cast<float>(i * 10));
  b.I32(-3).U32(0);
  return b.Append(soundbytes::BaseV4(u"Effect"));
}

inline RecordBytes Direction(uint32_t amplitude, uint32_t degrees, const RecordBytes& fx = Fx()) {
  return RecordBytes().Head(u"VQ_DirectionBased", 1).U32(amplitude).U32(degrees).Append(fx);
}

inline RecordBytes Link(std::u16string_view path, uint32_t key) {
  return RecordBytes().WS(path).U32(key).U32(0);
}

// The scene object a record names, read from the bytes (null when it is not a T); `left`
// gets the bytes the read left.
template <class T>
std::unique_ptr<T> ReadAs(const RecordBytes& bytes, uint64_t* left = nullptr) {
  MemoryArchive in(bytes);
  std::unique_ptr<VQ_ABObj_Constructor> object(VQ_ABObj_Constructor::ReadByName(in.Ar()));
  if (left != nullptr) *left = in.BytesLeft();
  return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// The record our writer makes of an object.
template <class T>
std::vector<uint8_t> Written(T& object) {
  VQ_Archive out(new VQ_IOF_W());
  object.Write(out);
  return static_cast<VQ_IOF_W*>(out.Get())->Bytes();
}

inline void ExpectNear(const std::vector<float>& got, const std::vector<float>& want,
                       float tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << " " << i;
}

// A recording device of 64 x 36 (the light map's size too) with the thread's document and
// render context (a 1920 x 1080 scene) and one slide, whose layer comes at the first Start or
// light().
class EffectSlideTest : public test::NullSlideTest {
 protected:
  void SetUp() override {
    RegisterSlideClasses();
    platform::SetLibraryFolders({GLIMVANE_BINARY_DIR});
    StartDevice(64, 36);
    context_.sceneWidth = 1920;
    context_.sceneHeight = 1080;
  }
  // The slide's layer: a plain light, or the one given; prepared and reset.
  VQ_2D_Light& Start(VQ_2D_Light* layer = nullptr) {
    slide_.content = VQ_SafePtr<VQ_2D_Light>(layer != nullptr ? layer : new VQ_2D_Light());
    slide_.Prepare();
    slide_.content->OnResetDevice();
    slide_.content->imageQuad.image.width = 1920;
    slide_.content->imageQuad.image.height = 1080;
    context_.sceneWidth = 1920;
    context_.sceneHeight = 1080;
    return *slide_.content.Get();
  }
  VQ_2D_Light& light() {
    if (!slide_.content) Start();
    return *slide_.content.Get();
  }
  // The render object of a scene object (its clone loaded), kept by the slide.
  VQ_BrushObj* Play(VQ_FX_Constructor& object) {
    light();
    auto* brush = static_cast<VQ_BrushObj*>(object.CreateRenderObject());
    slide_.runObjects.push_back(VQ_SafePtr<ZQK_RenderObj>(brush));
    return brush;
  }
  // `count` floats of an effect parameter as bound (-999 where nothing is).
  static std::vector<float> Bound(gfx::Effect* effect, const char* name, uint32_t count) {
    std::vector<float> v(count, -999.0f);
    if (effect != nullptr) effect->GetFloatArray(name, v.data(), count);
    return v;
  }
  static std::vector<float> Bound(VQ_BrushObj* brush, const char* name, uint32_t count) {
    return Bound(brush->Effect()->GetEffect(), name, count);
  }
};

}  // namespace effect_null
