// The generator render object on the recording device: layers that grow and never shrink,
// writes refused outside the quads a layer got, the particle writers' geometry and colour, the
// screen rectangles, and the passes' call sequences with and without an effect or a target.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/Math.h"
#include "gfx/Log.h"
#include "scene/params/GeometryParams.h"
#include "tests/generators/GeneratorFixture.h"

namespace {

using Tex = Concrete<VQ_TexParticleGenerator>;

class ParticlesObjNull : public NullScene {
 protected:
  // A render object around a textured generator whose attach makes `layers` layers.
  std::unique_ptr<VQ_ParticlesObj> Make(int layers, bool withTarget = false) {
    auto* g = new Tex();
    g->attach = [layers, withTarget](Tex& self, VQ_ParticlesObj* object) {
      object->SetLayerCount(layers);
      if (withTarget) self.CreateRenderTarget();
    };
    return std::make_unique<VQ_ParticlesObj>(g);
  }
  static Tex& Gen(VQ_ParticlesObj& object) { return *static_cast<Tex*>(object.Generator()); }
  static VQ_GenQuad Square(float x, float y, float side) {
    VQ_GenQuad q;
    QuadCentred(q, x, y, 0, side, side);
    return q;
  }
  // Lays out n quads of side 2 along x in a layer.
  static void Fill(VQ_ParticlesObj& object, int layer, int n) {
    object.SetQuadCount(layer, n);
    ASSERT_TRUE(object.LockLayer(layer));
    for (int i = 0; i < n; ++i)
      EXPECT_TRUE(object.WriteQuad(layer, i, Square(static_cast<float>(10 * i), 0, 2)));
    object.UnlockLayer(layer);
  }
};

TEST_F(ParticlesObjNull, LayersGrowAndNeverShrink) {
  auto object = Make(1);
  object->SetQuadCount(0, 10);
  const int capacity = object->GetLayer(0).vertices.Capacity();
  EXPECT_GE(capacity, 4 * 10);
  object->SetQuadCount(0, 5);
  EXPECT_EQ(object->GetLayer(0).vertices.Capacity(), capacity);
  EXPECT_EQ(object->QuadCount(0), 5u);
  EXPECT_EQ(object->Rectangles(0).size(), 5u);
}

TEST_F(ParticlesObjNull, MissingLayersAndIndicesAreRefused) {
  auto object = Make(2);
  EXPECT_FALSE(object->LockLayer(3));
  EXPECT_FALSE(object->LockLayer(-1));
  object->SetQuadCount(1, 2);
  ASSERT_TRUE(object->LockLayer(1));
  EXPECT_TRUE(object->WriteQuad(1, 1, Square(0, 0, 1)));
  EXPECT_FALSE(object->WriteQuad(1, 2, Square(0, 0, 1)));   // at the count
  EXPECT_FALSE(object->WriteQuad(1, -1, Square(0, 0, 1)));
  EXPECT_FALSE(object->WriteQuad(0, 0, Square(0, 0, 1)));   // not locked
  object->UnlockLayer(1);
  EXPECT_FALSE(object->WriteQuad(1, 0, Square(0, 0, 1)));
}

// A layer whose buffers could not be made holds nothing: its count is cut to 0, writes are
// refused (a write would land outside the locked memory) and the cut is logged once.
TEST_F(ParticlesObjNull, FailedCreationGivesNoQuads) {
  std::vector<std::string> lines;
  gfx::LogSink previous = gfx::SetLogSink([&](const std::string& l) { lines.push_back(l); });
  auto object = Make(1);
  SetResourceDevice(nullptr);
  object->SetQuadCount(0, 8);
  object->SetQuadCount(0, 9);
  SetResourceDevice(device_.get());
  gfx::SetLogSink(previous);
  EXPECT_EQ(object->QuadCount(0), 0u);
  EXPECT_TRUE(object->Rectangles(0).empty());
  EXPECT_FALSE(object->LockLayer(0));
  EXPECT_FALSE(object->WriteQuad(0, 0, Square(0, 0, 1)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Concrete<VQ_TexParticleGenerator> \"\": layer 0 holds 0 of 8 quads"),
            std::string::npos)
      << lines[0];
}

TEST_F(ParticlesObjNull, RotatedParticleTurnsItsAxes) {
  auto object = Make(1);
  object->SetQuadCount(0, 1);
  ASSERT_TRUE(object->LockLayer(0));
  VQ_GenParticle p(100, 50, 0);
  p.c[kGenAngle] = base::kPi / 2;
  EXPECT_TRUE(object->WriteRotatedParticle(0, p, 10, 20, 1, 0xFFFFFFFFu));
  object->UnlockLayer(0);
  const VQ_ScreenRect r = object->Rectangles(0)[0];
  EXPECT_NEAR(r.width, 20.0f, 1e-4f);
  EXPECT_NEAR(r.height, 10.0f, 1e-4f);
  EXPECT_NEAR(r.x + r.width / 2, 100.0f, 1e-4f);
  EXPECT_NEAR(r.y + r.height / 2, 50.0f, 1e-4f);
}

TEST_F(ParticlesObjNull, SquareParticleColourTakesOpacityAndFactor) {
  auto object = Make(1);
  object->SetQuadCount(0, 1);
  ASSERT_TRUE(object->LockLayer(0));
  VQ_GenParticle p(0, 0, 0);
  p.c[kGenScale] = 2;
  p.c[kGenOpacity] = 0.5f;
  EXPECT_TRUE(object->WriteSquareParticle(0, 0, p, 3, 0.5f, 0xC8102030u));
  object->UnlockLayer(0);
  EXPECT_EQ(object->Rectangles(0)[0], (VQ_ScreenRect{-3, -3, 6, 6}));
  // alpha 200 x 0.5 x 0.5 = 50; RGB kept.
  EXPECT_EQ(GenVertexColor(0x302010u, 50.0f), 0x32102030u);
}

TEST(GenColor, ChannelsClampAndRound) {
  EXPECT_EQ(GenVertexColor(0x0000FFu, 255.0f), 0xFFFF0000u);  // COLORREF red -> D3DCOLOR red
  EXPECT_EQ(GenVertexColor(0xFF0000u, 0.0f), 0x000000FFu);
  EXPECT_EQ(GenColor(300, -5, 127.6f, 1000), 0xFFFF0080u);
  EXPECT_EQ(GenColor(NAN, 0, 0, NAN), 0x00000000u);
}

TEST(GenQuadBuilders, CornersInStripOrder) {
  VQ_GenQuad q;
  QuadFromCorner(q, 1, 2, 0, 4, 6);
  EXPECT_EQ((base::Vec2{q.v[0].x, q.v[0].y}), (base::Vec2{1, 8}));
  EXPECT_EQ((base::Vec2{q.v[3].x, q.v[3].y}), (base::Vec2{5, 2}));
  EXPECT_EQ(q.v[0].u, 0.0f);
  EXPECT_EQ(q.v[0].v, 1.0f);
  EXPECT_EQ(q.v[3].u, 1.0f);
  EXPECT_EQ(q.v[3].v, 0.0f);
  QuadAlongSegment(q, {0, 0, 0}, {10, 0, 0}, 10, 2, 4);
  EXPECT_FLOAT_EQ(q.v[0].y, 1.0f);
  EXPECT_FLOAT_EQ(q.v[1].y, -1.0f);
  EXPECT_FLOAT_EQ(q.v[2].y, 2.0f);
  EXPECT_FLOAT_EQ(q.v[3].x, 10.0f);
  MediaQuad m;
  m.c0.value = {0, 0, 0};
  m.c1.value = {0, 5, 0};
  m.c2.value = {7, 0, 0};
  m.c3.value = {7, 5, 0};
  QuadFromMediaQuad(q, m);
  EXPECT_EQ(q.v[0].y, 5.0f);
  EXPECT_EQ(q.v[2].x, 7.0f);
}

TEST_F(ParticlesObjNull, ScreenRectsLayerByLayer) {
  auto object = Make(2);
  Fill(*object, 0, 2);
  Fill(*object, 1, 3);
  std::vector<VQ_ScreenRect> rects;
  object->CollectScreenRects(rects);
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_EQ(rects[1], (VQ_ScreenRect{9, -1, 2, 2}));  // layer 0, quad 1
  EXPECT_EQ(rects[4], (VQ_ScreenRect{19, -1, 2, 2}));  // layer 1, quad 2
}

TEST_F(ParticlesObjNull, InvisibleObjectsDoNotDrawToTheLightMap) {
  auto object = Make(1);
  Gen(*object).blendMode.value = 1;
  EXPECT_EQ(object->DrawsToLightMap(), 1);
  object->visible = false;
  EXPECT_EQ(object->DrawsToLightMap(), 0);
}

TEST(GeneratorBlend, ModesThatDrawToTheLightMap) {
  const struct {
    int mode, lightMap, effective;
  } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 0, 3}, {7, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    Tex g;
    g.blendMode.value = c.mode;
    EXPECT_EQ(g.DrawsToLightMap(), c.lightMap) << c.mode;
    EXPECT_EQ(g.EffectiveBlendMode(), c.effective) << c.mode;
  }
}

// ---- passes ----

class GeneratorPasses : public ParticlesObjNull {
 protected:
  std::unique_ptr<VQ_ParticlesObj> Ready(int layers, bool effect, bool target) {
    auto object = Make(layers, target);
    Tex& g = Gen(*object);
    if (effect) g.effect = GeneratorEffect();
    for (int i = 0; i < layers; ++i) {
      g.textureSets.push_back(TextureSet());
      Fill(*object, i, 2 + i);
    }
    Dev().GetTrace().Clear();
    return object;
  }
  std::vector<std::string> Techniques() { return Matching(Calls(), "SetTechnique("); }
  // Draws and the last stage-0 texture set before each.
  std::vector<std::string> FixedFunctionDraws() {
    std::vector<std::string> out;
    std::string stage0 = "none";
    for (const std::string& c : Calls()) {
      if (c.rfind("SetTexture(0,", 0) == 0) stage0 = c;
      if (c.rfind("DrawIndexedPrimitive", 0) == 0) out.push_back(stage0);
    }
    return out;
  }
};

TEST_F(GeneratorPasses, SingleLayerMasksThenComposes) {
  auto object = Ready(1, true, true);
  Tex& g = Gen(*object);
  ASSERT_TRUE(g.PassesReady());
  g.DrawSingleLayer(light_.get(), object.get(), g.TextureOf(0));
  const auto calls = Calls();
  EXPECT_EQ(Techniques(), (std::vector<std::string>{
                              "Effect generator4011 SetTechnique(BlendMask)",
                              "Effect generator4011 SetTechnique(CommonTex)"}))
      << ::testing::PrintToString(calls);
  EXPECT_EQ(Count(calls, "Clear(0, 0x1, 0x0,"), 1) << ::testing::PrintToString(calls);
  EXPECT_EQ(Count(calls, "DrawIndexedPrimitive"), 1);
  EXPECT_EQ(Count(calls, "DrawPrimitive("), 1);  // the screen quad
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(GeneratorPasses, TextureLayersJoinThenComposeByBlendMode) {
  const struct {
    int mode;
    const char* technique;
  } cases[] = {{0, "CommonTex"}, {1, "Blend_ScreenTex"}, {2, "Blend_ColorDodgeTex"},
               {3, "Blend_SumTex"}, {7, "CommonTex"}};
  for (const auto& c : cases) {
    auto object = Ready(2, true, true);
    Tex& g = Gen(*object);
    g.blendMode.value = c.mode;
    g.DrawTextureLayers(1, light_.get(), object.get());
    g.Compose(light_.get());
    const auto calls = Calls();
    EXPECT_EQ(Techniques(),
              (std::vector<std::string>{"Effect generator4011 SetTechnique(JoinMask)",
                                        std::string("Effect generator4011 SetTechnique(") +
                                            c.technique + ")"}))
        << c.mode;
    EXPECT_EQ(Count(calls, "Clear(0, 0x1, 0xFFFFFF,"), 1) << ::testing::PrintToString(calls);
    EXPECT_EQ(Count(calls, "DrawIndexedPrimitive"), 2) << c.mode;
    EXPECT_EQ(Count(calls, "DrawPrimitive("), 1) << c.mode;
  }
}

// Without an effect, or with an effect but no target, the layers go straight onto the slide,
// each with its texture on stage 0, and Compose draws nothing.
TEST_F(GeneratorPasses, WithoutEffectOrTargetLayersDrawFixedFunction) {
  for (const bool effect : {false, true}) {
    auto object = Ready(2, effect, !effect);
    Tex& g = Gen(*object);
    if (!effect) {
      ASSERT_NE(g.renderTarget, nullptr);
    }
    EXPECT_FALSE(g.PassesReady());
    g.DrawTextureLayers(1, light_.get(), object.get());
    g.Compose(light_.get());
    g.DrawSingleLayer(light_.get(), object.get(), g.TextureOf(1));
    const auto calls = Calls();
    EXPECT_EQ(Count(calls, "SetRenderTarget"), 0) << effect;
    EXPECT_TRUE(Techniques().empty()) << effect;
    EXPECT_EQ(Count(calls, "DrawPrimitive("), 0) << effect;
    const auto draws = FixedFunctionDraws();
    ASSERT_EQ(draws.size(), 3u) << ::testing::PrintToString(calls);
    EXPECT_NE(draws[0], draws[1]);  // layer 0 with set 0, layer 1 with set 1
    EXPECT_EQ(draws[2], draws[1]);  // the single layer with the texture it was given
  }
}

// Past 16384 quads a layer draws in chunks of 16384 with a base vertex, the last one partial.
TEST_F(GeneratorPasses, LargeLayersDrawInChunks) {
  auto object = Ready(1, false, false);
  Tex& g = Gen(*object);
  Fill(*object, 0, 20000);
  Dev().GetTrace().Clear();
  g.DrawSingleLayer(light_.get(), object.get(), g.TextureOf(0));
  const auto draws = Dev().GetTrace().Find("DrawIndexedPrimitive");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].call, "DrawIndexedPrimitive(TriangleList, 32768, fvf 0x142)");
  EXPECT_EQ(draws[1].call, "DrawIndexedPrimitive(TriangleList, 7232, fvf 0x142)");
}

TEST_F(GeneratorPasses, MissingTextureSetsSkipTheirLayers) {
  auto object = Ready(2, true, true);
  Tex& g = Gen(*object);
  g.textureSets.resize(1);
  g.textureSets[0].frames.clear();  // a set without frames
  g.textureSets.push_back(TextureSet());
  g.textureSets.pop_back();
  g.DrawTextureLayers(1, light_.get(), object.get());
  EXPECT_EQ(Count(Calls(), "DrawIndexedPrimitive"), 0);
  EXPECT_EQ(g.TextureOf(5), nullptr);
  EXPECT_EQ(g.TextureOf(-1), nullptr);
}

}  // namespace
