// The sprite-array render object: the sprite list following the count, the quads it writes
// (corners, strip, flips, mirrors, picture extents), the picture's frames, static geometry, and
// the fixed-function sprite draw of the 2D light and the water ring on the recording device.
#include <gtest/gtest.h>

#include "screenfx/VQ_WaterRingLight.h"
#include "tests/sprites/SpriteFixture.h"

namespace {

// Each test builds an effect, hands it to a SpriteArray and then works through a.fx() and
// a.object. Later changes go to a.fx(), the effect the render object reads, and not to the local
// fx.
class SpriteArrays : public SpriteScene {
 protected:
  // An effect of `count` sprites of size 20 on a 4 x 4 picture; sprite i placed at (100 i, 50).
  TestSprites Effect(unsigned count, int frames = 1, std::vector<float> delays = {}) {
    TestSprites fx;
    fx.spriteCount.value = count;
    fx.size.value = 20;
    GivePicture(fx.imageLink, TextureSet(frames, 4, 4, std::move(delays)), u"pic.png");
    // The lambda captures nothing, so it stays valid when fx is returned by value. It derives x
    // from the sprite's scale; tests that need known places set the positions themselves.
    fx.init = [](TestSprites&, VQ_Sprite& s) { s.position = {100.0f * s.scale, 50.0f, 0.0f}; };
    return fx;
  }
};

}  // namespace

TEST_F(SpriteArrays, SpriteListFollowsTheCount) {
  int placed = 0;
  TestSprites fx = Effect(3);
  // Numbers the sprites in the order they are made, so position.x tells later which ones were kept
  // and `placed` tells how often the placement ran.
  fx.init = [&](TestSprites&, VQ_Sprite& s) { s.position = {static_cast<float>(placed++), 0, 0}; };
  SpriteArray<TestSprites> a(fx);
  ASSERT_EQ(a.object->sprites.size(), 3u);
  EXPECT_EQ(a.object->BufferQuads(), 3u);
  // Once the render object exists the count is changed through SetValue, and the list and buffers
  // follow at once, without an Update.
  a.fx().spriteCount.SetValue(5, nullptr);
  ASSERT_EQ(a.object->sprites.size(), 5u);
  EXPECT_EQ(a.object->BufferQuads(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a.object->sprites[i].position.x, i);  // first three kept
  // Shrinking drops sprites from the end: 0, 1 and 2 stay. The counter still at 5 shows that the
  // kept sprites were not placed again.
  a.fx().spriteCount.SetValue(3, nullptr);
  EXPECT_EQ(a.object->sprites.size(), 3u);
  EXPECT_EQ(a.object->sprites[2].position.x, 2.0f);
  EXPECT_EQ(placed, 5);
  // Zero empties the list, keeps the buffers, and the quads are then not written.
  a.fx().spriteCount.SetValue(0, nullptr);
  EXPECT_TRUE(a.object->sprites.empty());
  EXPECT_EQ(a.object->BufferQuads(), 3u);
  a.object->Update(0.1);
  EXPECT_EQ(a.object->SpriteCount(), 0);
}

TEST_F(SpriteArrays, CountsPastTheIndexRangeAreCut) {
  TestSprites fx = Effect(4294967295u);
  SpriteArray<TestSprites> a(fx);
  EXPECT_EQ(a.object->sprites.size(), VQ_BaseSpriteProp::kMaxSprites);
  EXPECT_EQ(a.object->BufferQuads(), VQ_BaseSpriteProp::kMaxSprites);
  EXPECT_EQ(a.fx().GetSpriteCount(), VQ_BaseSpriteProp::kMaxSprites);
  EXPECT_EQ(a.fx().spriteCount.value, 4294967295u);  // the record keeps what it stored
  a.object->Update(0.1);
  // 16384 quads of four vertices make 65536 vertices, the full span of a 16-bit index.
  EXPECT_EQ(a.object->SpriteCount(), 16384);
}

TEST_F(SpriteArrays, QuadCornersTextureRangesAndMirrors) {
  TestSprites fx = Effect(1);
  // The stored colour has red in its low byte. The vertex colour has red in bits 16 to 23 and full
  // alpha, so 0x000000FF comes out as 0xFFFF0000.
  fx.colour.value = 0x000000FFu;
  SpriteArray<TestSprites> a(fx);
  VQ_Sprite& s = a.object->sprites[0];
  EXPECT_FLOAT_EQ(s.halfWidth, 10.0f);
  EXPECT_FLOAT_EQ(s.halfHeight, 10.0f);
  s.position = {100.0f, 50.0f, 0.0f};
  // Vertices 0 and 1 sit at position minus half width, here 100 - (-10) = 110, and vertices 2 and
  // 3 at 90. The half height of 5 differs from the width so that swapped axes would show.
  s.halfWidth = -10.0f;  // mirrored
  s.halfHeight = 5.0f;
  s.u0 = 0.1f;
  s.u1 = 0.9f;
  // An empty update keeps the values set by hand above unchanged until the quad is written.
  a.fx().update = [](TestSprites&, VQ_Sprite&) {};
  a.object->Update(0.1);
  std::vector<DX_V::PCT> v = Vertices(*a.object, 1);
  ASSERT_EQ(v.size(), 4u);
  // Vertices 0 and 1 lie on the right and carry the first u: the picture shows mirrored.
  EXPECT_FLOAT_EQ(v[0].x, 110.0f);
  EXPECT_FLOAT_EQ(v[0].y, 55.0f);
  EXPECT_FLOAT_EQ(v[1].x, 110.0f);
  EXPECT_FLOAT_EQ(v[1].y, 45.0f);
  EXPECT_FLOAT_EQ(v[2].x, 90.0f);
  EXPECT_FLOAT_EQ(v[3].y, 45.0f);
  EXPECT_FLOAT_EQ(v[0].u, 0.1f);
  EXPECT_FLOAT_EQ(v[1].u, 0.1f);
  EXPECT_FLOAT_EQ(v[2].u, 0.9f);
  EXPECT_FLOAT_EQ(v[0].v, 1.0f);
  EXPECT_FLOAT_EQ(v[1].v, 0.0f);
  EXPECT_EQ(v[0].color, 0xFFFF0000u);  // the sprite's colour from ResetState, red
  // Flips swap each pair.
  a.fx().flipU.value = 1;
  a.fx().flipV.value = 1;
  // Changing a flip does not touch the vertices already written; the next update writes them with
  // the swapped ranges.
  a.object->Update(0.2);
  v = Vertices(*a.object, 1);
  EXPECT_FLOAT_EQ(v[0].u, 0.9f);
  EXPECT_FLOAT_EQ(v[0].v, 0.0f);
  EXPECT_FLOAT_EQ(v[1].v, 1.0f);
}

TEST_F(SpriteArrays, StripAdvancesOncePerSwitchTime) {
  TestSprites fx = Effect(2);
  fx.stripOn = 1;
  fx.stripFrameCount = 4;
  // Ten frames a second give a switch time of 0.1 s, and four frames make each one 0.25 wide in u.
  // At 0.09 s frame 0 still shows; at 0.11 s frame 1 does, with u from 0.25 to 0.5.
  fx.stripRate = 10.0f;
  SpriteArray<TestSprites> a(fx);
  struct Step {
    double t;
    float u0, u1;
  } steps[] = {{0.05, 0.0f, 0.25f}, {0.09, 0.0f, 0.25f}, {0.11, 0.25f, 0.5f},
               {0.15, 0.25f, 0.5f}, {0.3, 0.5f, 0.75f}};
  for (const Step& step : steps) {
    a.object->Update(step.t);
    const std::vector<DX_V::PCT> v = Vertices(*a.object, 2);
    EXPECT_FLOAT_EQ(v[0].u, step.u0) << step.t;
    EXPECT_FLOAT_EQ(v[2].u, step.u1) << step.t;
    // Vertex 4 is the first of the second quad. The strip position belongs to the effect, so two
    // sprites do not advance it twice per switch time.
    EXPECT_FLOAT_EQ(v[4].u, step.u0) << "both sprites show the same frame";
  }
  a.fx().flipU.value = 1;
  // 0.3 s have passed since the last update, yet the strip moves by one frame only, from 2 to 3.
  // Frame 3 spans 0.75 to 1, and the flip swaps its ends.
  a.object->Update(0.6);
  const std::vector<DX_V::PCT> v = Vertices(*a.object, 1);
  EXPECT_FLOAT_EQ(v[0].u, 1.0f);
  EXPECT_FLOAT_EQ(v[2].u, 0.75f);
}

TEST_F(SpriteArrays, MultiFramePictureShowsItsExtents) {
  TestSprites fx = Effect(2);
  fx.imageKind = 2;
  VQ_TextureFrames frames(TextureSet(1));
  // The factors are the ends of the texture range: u runs from 0 to 0.75 and v from 0 to 0.5
  // rather than to 1.
  frames.factorX = 0.75f;
  frames.factorY = 0.5f;
  manager_.frameTextures[fx.imageLink.value] = frames;
  SpriteArray<TestSprites> a(fx);
  // For this kind of picture a sprite's own u range is not used, so the second quad must start at
  // 0 and not at 0.3.
  a.object->sprites[1].u0 = 0.3f;
  a.object->Update(0.1);
  const std::vector<DX_V::PCT> v = Vertices(*a.object, 2);
  for (int q = 0; q < 2; ++q) {
    EXPECT_FLOAT_EQ(v[4 * q + 0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[4 * q + 0].v, 0.5f);
    EXPECT_FLOAT_EQ(v[4 * q + 1].v, 0.0f);
    EXPECT_FLOAT_EQ(v[4 * q + 3].u, 0.75f);
  }
}

TEST_F(SpriteArrays, FramesStepOverTheTexturesThereAre) {
  // Five delays, three textures: the frame index never reaches a texture that is not there.
  TestSprites fx = Effect(1, 3, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f});
  SpriteArray<TestSprites> a(fx);
  std::vector<unsigned> seen;
  // Every update is one delay of 0.1 s after the last and moves one frame on. Stepping over the
  // five delays instead would give 3 and 4, which have no texture.
  for (int i = 1; i <= 12; ++i) {
    a.object->Update(0.1 * i);
    seen.push_back(a.object->currentFrame);
    EXPECT_NE(a.object->CurrentTexture(), nullptr);
  }
  EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(SpriteArrays, StaticGeometryIsWrittenAtTheStartThenOnFrameChanges) {
  TestSprites fx = Effect(1, 2, {0.5f, 0.5f});
  fx.staticGeometry.value = 1;
  SpriteArray<TestSprites> a(fx);
  a.object->sprites[0].position = {30.0f, 20.0f, 0.0f};
  a.object->Update(0.1);  // first update: written although the frame did not change
  // Vertex 1 is the top left corner, so its x is the position less the half width: 30 - 10 = 20.
  EXPECT_FLOAT_EQ(Vertices(*a.object, 1)[1].x, 20.0f);
  a.object->sprites[0].position = {60.0f, 20.0f, 0.0f};
  a.object->Update(0.2);
  EXPECT_FLOAT_EQ(Vertices(*a.object, 1)[1].x, 20.0f);  // kept
  // Small steps carry the time past the 0.5 s delay to about 0.7 s, before a second frame change
  // could fall due at 1 s. The limit of 0.75 leaves room for rounding in t.
  for (double t = 0.3; t < 0.75; t += 0.1) a.object->Update(t);
  EXPECT_EQ(a.object->currentFrame, 1u);
  EXPECT_FLOAT_EQ(Vertices(*a.object, 1)[1].x, 50.0f);  // rewritten at the frame change
}

TEST_F(SpriteArrays, ResetKeepsPlacesAndClearsTimers) {
  TestSprites fx = Effect(2);
  // Gives the timers and the edge state values other than zero, so that the checks after Reset can
  // tell cleared from kept.
  fx.update = [](TestSprites& e, VQ_Sprite& s) {
    s.timer = e.viewTotal;
    s.pauseEnd = 3.0;
    s.edgeState = 2;
  };
  SpriteArray<TestSprites> a(fx);
  a.object->Update(0.1);
  // Moved by hand after the update: a Reset that placed the sprites again would lose the 7.
  a.object->sprites[0].position = {7.0f, 8.0f, 0.0f};
  a.object->Reset();
  EXPECT_EQ(a.fx().viewTotal, 0.0);
  EXPECT_EQ(a.object->sprites[0].position.x, 7.0f);
  EXPECT_EQ(a.object->sprites[0].timer, 0.0);
  EXPECT_EQ(a.object->sprites[0].pauseEnd, 0.0);
  EXPECT_EQ(a.object->sprites[0].edgeState, 2);  // the edge state stays
}

TEST_F(SpriteArrays, ScreenRectsBoundEachQuad) {
  TestSprites fx = Effect(1);
  SpriteArray<TestSprites> a(fx);
  VQ_Sprite& s = a.object->sprites[0];
  s.position = {50.0f, 40.0f, 0.0f};
  s.firstAxis = {0.0f, 1.0f, 0.0f};  // turned by 90 degrees
  s.secondAxis = {-1.0f, 0.0f, 0.0f};
  s.halfWidth = 10.0f;
  s.halfHeight = 4.0f;
  std::vector<VQ_ScreenRect> rects;
  // The rectangles come from the sprite fields as they stand, without an Update first. After the
  // turn the half height of 4 lies along x and the half width of 10 along y: 50 - 4 = 46 and 40 -
  // 10 = 30, with size 8 x 20.
  a.object->CollectScreenRects(rects);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0], (VQ_ScreenRect{46.0f, 30.0f, 8.0f, 20.0f}));
}

namespace {

// The blend and stage states in force at each draw of the trace.
std::vector<std::string> DrawStates(const std::vector<std::string>& calls) {
  // These hold the last value seen while walking the trace. A state not set within the trace stays
  // empty, or "-" for lighting, because calls made before the trace was cleared are unknown here.
  std::string dest, colorOp, blend, texture, lighting = "-";
  std::vector<std::string> draws;
  for (const std::string& c : calls) {
    // rfind with position 0 is a starts-with test, and 26 is the length of that prefix. What is
    // left keeps its closing bracket, as in "6)", so the checks can match a whole value.
    if (c.rfind("SetRenderState(DestBlend, ", 0) == 0) dest = c.substr(26);
    if (c.rfind("SetRenderState(AlphaBlendEnable, ", 0) == 0) blend = c.substr(33);
    if (c.rfind("SetRenderState(Lighting, ", 0) == 0) lighting = c.substr(25);
    if (c.rfind("SetTextureStageState(0, ColorOp, ", 0) == 0) colorOp = c.substr(33);
    if (c.rfind("SetTexture(0, ", 0) == 0) texture = c.substr(14);
    if (c.rfind("DrawIndexedPrimitive", 0) == 0)
      draws.push_back("dest " + dest + " op " + colorOp + " blend " + blend + " tex " + texture +
                      " light " + lighting);
  }
  // One last entry records the states left behind after the final draw, so the result is one
  // longer than the number of draws.
  draws.push_back("end dest " + dest + " blend " + blend + " light " + lighting);
  return draws;
}

}  // namespace

TEST_F(SpriteArrays, DrawSpritesStates) {
  struct Case {
    const char* name;
    int blend;
    bool overlay;
    int draws;
  } cases[] = {{"blended", 0, false, 1}, {"additive", 1, false, 1},
               {"blended overlay", 0, true, 2}, {"additive overlay", 1, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSprites fx = Effect(3);
    fx.blendMode.value = c.blend;
    if (c.overlay) GivePicture(fx.overlayLink, TextureSet(1, 8, 8), u"over.png");
    SpriteArray<TestSprites> a(fx);
    a.object->Update(0.1);
    // Cleared after the update, so the trace holds only what Draw itself calls.
    device_->GetTrace().Clear();
    a.object->Draw(light_.get());
    const std::vector<std::string> calls = Calls();
    const std::vector<std::string> states = DrawStates(calls);
    ASSERT_EQ(states.size(), static_cast<size_t>(c.draws + 1)) << ::testing::PrintToString(calls);
    // With an overlay the first of the two draws uses destination blend 6 even in additive mode;
    // the mode's own blend then applies to the second draw. Without an overlay the single draw
    // follows the mode.
    const bool inverse = c.overlay || c.blend == 0;
    EXPECT_NE(states[0].find(inverse ? "dest 6)" : "dest 2)"), std::string::npos) << states[0];
    EXPECT_NE(states[0].find("op 0x4)"), std::string::npos) << states[0];  // modulate
    EXPECT_NE(states[0].find("blend 1)"), std::string::npos) << states[0];
    if (c.overlay) {
      EXPECT_NE(states[1].find(c.blend == 1 ? "dest 2)" : "dest 6)"), std::string::npos)
          << states[1];
      EXPECT_NE(states[1].find("op 0x2)"), std::string::npos) << states[1];  // select arg 1
      EXPECT_NE(states[0].substr(states[0].find("tex")), states[1].substr(states[1].find("tex")));
    }
    // Whatever the mode, the draw must leave blending off and the destination blend at 6, so an
    // additive draw does not carry over into what is drawn next.
    EXPECT_NE(states.back().find("end dest 6) blend 0)"), std::string::npos) << states.back();
    // Three sprites: six triangles per draw.
    for (const std::string& call : Matching(calls, "DrawIndexedPrimitive"))
      EXPECT_NE(call.find("TriangleList, 6,"), std::string::npos) << call;
    EXPECT_FALSE(Matching(calls, "SetRenderState(CullMode, 1)").empty());
  }
}

TEST_F(SpriteArrays, WaterRingDrawsSpritesUnlit) {
  TestSprites fx = Effect(2);
  SpriteArray<TestSprites> a(fx);
  a.object->Update(0.1);
  VQ_WaterRingLight ring;
  device_->GetTrace().Clear();
  a.object->Draw(&ring);
  const std::vector<std::string> states = DrawStates(Calls());
  // One draw plus the end entry: lighting is off during the draw and back on afterwards.
  ASSERT_EQ(states.size(), 2u);
  EXPECT_NE(states[0].find("light 0)"), std::string::npos) << states[0];
  EXPECT_NE(states[1].find("light 1)"), std::string::npos) << states[1];
}

TEST_F(SpriteArrays, APictureWithoutTextureDrawsNothing) {
  TestSprites fx;
  fx.spriteCount.value = 2;
  // The link names a picture that was never given to the manager, which is why this test does not
  // use Effect().
  fx.imageLink.value = VQ_LinkKey{u"missing.png", 1};
  SpriteArray<TestSprites> a(fx);
  a.object->Update(0.1);
  device_->GetTrace().Clear();
  a.object->Draw(light_.get());
  // Drawn a second time to check that a repeated attempt binds no texture and draws nothing
  // either.
  a.object->Draw(light_.get());
  EXPECT_TRUE(Matching(Calls(), "DrawIndexedPrimitive").empty());
  EXPECT_TRUE(Matching(Calls(), "SetTexture").empty());
}
