// Test support for the sprite bases: a concrete sprite effect whose sprite hooks the test sets,
// a recording device with a document (scene frame of a chosen size), a render context and a 2D
// light, records written by our writer and read back from bytes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "host/render/ZQK_RenderContext.h"
#include "scene/io/VQ_IOF_W.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/timing/ZQK_Timing.h"
#include "screenfx/VQ_2D_Light.h"
#include "sprites/sprite/VQ_BaseSpriteProp.h"
#include "sprites/sprite/VQ_SpriteArrayObj.h"
#include "tests/slides/SceneBytes.h"
#include "tests/support/NullSceneTest.h"

// A sprite effect made concrete: its hooks call the test's functions when set.
class TestSprites : public VQ_ParticleSystemCtrl {
 public:
  TestSprites() = default;
  TestSprites(const TestSprites&) = default;
  VQ_ParticleSystemCtrl* Clone() const override { return new TestSprites(*this); }
  void InitSprite(VQ_Sprite& s) override {
    if (init) init(*this, s);
  }
  void UpdateSprite(VQ_Sprite& s) override {
    if (update) update(*this, s);
  }

  std::function<void(TestSprites&, VQ_Sprite&)> init;
  std::function<void(TestSprites&, VQ_Sprite&)> update;
};

// A timeline whose value and state the test sets.
class FixedTimeline : public ZQK_Timing {
 public:
  explicit FixedTimeline(float v, int s = kOn) {
    value = v;
    state = s;
  }
};

template <class T>
FixedTimeline* GiveTimeline(T& object, float value, int state = ZQK_Timing::kOn) {
  auto* timeline = new FixedTimeline(value, state);
  object.timing.value = 1;
  object.timing.SetTiming(timeline);
  return timeline;
}

// Reads a record (head and body) into a new T; every byte must be read.
template <class T>
std::unique_ptr<T> ReadRecord(const scenebytes::Bytes& bytes) {
  fixture::Reader in(fixture::Source::Memory, bytes);
  const int32_t version = in.ar()->ReadRecordVersion();
  auto object = std::make_unique<T>();
  object->Read(in.ar(), version);
  EXPECT_EQ(in.ar()->BytesLeft(), 0u);
  return object;
}

// A recording device 64 x 48 with a document whose scene frame is 1366 x 768 unless set, a
// render context and a plain 2D light.
class SpriteScene : public test::NullSceneTest {
 protected:
  void SetUp() override {
    test::NullSceneTest::SetUp();
    SetSceneSize(1366, 768);
  }
  void SetSceneSize(int w, int h) {
    manager_.SceneFrame().width = w;
    manager_.SceneFrame().height = h;
  }
  // A texture set of `frames` textures w x h, with the given delays.
  VQ_TextureSet TextureSet(int frames = 1, int w = 4, int h = 4, std::vector<float> delays = {}) {
    VQ_TextureSet set;
    for (int i = 0; i < frames; ++i)
      set.frames.push_back(device_->CreateTexture(static_cast<uint32_t>(w),
                                                  static_cast<uint32_t>(h), 1, 0,
                                                  gfx::Format::A8R8G8B8, gfx::Pool::Managed));
    set.width = static_cast<uint32_t>(w);
    set.height = static_cast<uint32_t>(h);
    set.aspect = static_cast<float>(h) / static_cast<float>(w);
    set.delays = std::move(delays);
    return set;
  }
  // Gives `link` a picture of the document: the set under a new key.
  void GivePicture(VQ_ImageFileLink& link, const VQ_TextureSet& set, const std::u16string& path) {
    link.value = VQ_LinkKey{path, static_cast<int64_t>(++pictures_)};
    manager_.GetTables().textures[link.value] = set;
  }
  // The vertices of the array's first `quads` quads.
  static std::vector<DX_V::PCT> Vertices(ParticleGeomArray& geometry, unsigned quads) {
    std::vector<DX_V::PCT> out;
    const DX_V::PCT* v = geometry.vertices.Lock();
    if (v == nullptr) return out;
    out.assign(v, v + 4 * quads);
    geometry.vertices.Unlock();
    return out;
  }

  int pictures_ = 0;
};

// A render object around a clone of `effect`, with the clone typed.
template <class T>
struct SpriteArray {
  explicit SpriteArray(const T& effect)
      : object(std::make_unique<VQ_SpriteArrayObj>(static_cast<T*>(effect.Clone()))) {}
  T& fx() { return *static_cast<T*>(object->Effect()); }
  std::unique_ptr<VQ_SpriteArrayObj> object;
};
