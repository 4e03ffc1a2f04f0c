// The two-mask pass of our effect 4071 on the recording device, inside a light map the
// generator switched with the replace bit: the masks draw with their own blends (the larger
// value), "Main" replaces; lightning's end glows are laid out but not drawn; without an effect
// the layers go straight onto the slide, glows first.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generators/VQ_FallingStars.h"
#include "generators/VQ_LightningGN.h"
#include "tests/generators/ConcreteFixture.h"

namespace {

class MaskPassNull : public NullScene {
 protected:
  VQ_Effect MaskEffect() {
    std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/resources/library/effects/masks4071.fx",
                     std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    return gfx::Effect::Create(Dev(), bytes, "masks4071");
  }
  static VQ_LightningGN Bolt() {
    VQ_LightningGN g;
    g.start.value = {4, 24, 0};
    g.end.value = {60, 24, 0};
    g.subdivisions.value = 2;
    g.coreWidth.value = 4;
    g.glowWidth.value = 12;
    return g;
  }
  // The calls from the first mask technique on, and where each technique was set.
  std::vector<std::string> PassCalls() {
    std::vector<std::string> out;
    bool started = false;
    for (const std::string& c : Calls()) {
      started |= c.find("SetTechnique(BlendMask_Max)") != std::string::npos;
      if (started) out.push_back(c);
    }
    return out;
  }
};

TEST_F(MaskPassNull, MasksKeepTheirBlendsAndMainReplaces) {
  VQ_LightningGN g = Bolt();
  Attached<VQ_LightningGN> a(g);
  VQ_LightningGN& bolt = a.gen();
  bolt.textureSets.push_back(TextureSet(16, 4));
  bolt.effect = MaskEffect();
  ASSERT_TRUE(bolt.PassesReady());
  EXPECT_EQ(a.object->DrawsToLightMap(), 1);
  a.object->Update(0.0f);
  ASSERT_GT(a.object->QuadCount(2), 0u);
  light_->drawFlags |= 1;  // the light map was switched for this object, replacing
  Dev().GetTrace().Clear();
  a.object->Draw(light_.get());
  const std::vector<std::string> calls = PassCalls();
  ASSERT_FALSE(calls.empty());
  // The blend states in force at every draw: the masks' own (One/One, Max), then Main's
  // replacing One/Zero for the screen quad.
  std::string src, dest, op, technique;
  std::vector<std::string> draws;
  int clears = 0;
  for (const std::string& c : calls) {
    if (c.rfind("SetRenderState(SrcBlend, ", 0) == 0) src = c.substr(25);
    if (c.rfind("SetRenderState(DestBlend, ", 0) == 0) dest = c.substr(26);
    if (c.rfind("SetRenderState(BlendOp, ", 0) == 0) op = c.substr(24);
    if (c.find("SetTechnique(") != std::string::npos) technique = c.substr(c.find('(') + 1);
    clears += c.rfind("Clear(0, 0x1, 0x0,", 0) == 0;
    if (c.rfind("DrawIndexedPrimitive", 0) == 0 || c.rfind("DrawPrimitive(", 0) == 0)
      draws.push_back(technique + " " + src + " " + dest + " " + op);
  }
  EXPECT_EQ(draws, (std::vector<std::string>{"BlendMask_Max) 2) 2) 5)", "BlendMask_Max) 2) 2) 5)",
                                             "Main) 2) 1) 1)"}))
      << ::testing::PrintToString(calls);  // layer 2, the end glows, is not drawn
  EXPECT_EQ(clears, 2);
  EXPECT_TRUE(GetViewQuadStack().empty());
}

TEST_F(MaskPassNull, WithoutAnEffectGlowsDrawFirst) {
  VQ_FallingStars g;
  g.region.SetFromSize(64, 48, {32, 24, 0});
  g.starSize.value = 4;
  Attached<VQ_FallingStars> a(g);
  VQ_FallingStars& stars = a.gen();
  for (int i = 0; i < 4; ++i) stars.textureSets.push_back(TextureSet(4 + 2 * i, 4));
  stars.effect = VQ_Effect();
  EXPECT_EQ(a.object->DrawsToLightMap(), 0);
  for (int layer = 0; layer < 4; ++layer) {
    a.object->SetQuadCount(layer, 1 + layer);
    ASSERT_TRUE(a.object->LockLayer(layer));
    a.object->UnlockLayer(layer);
  }
  Dev().GetTrace().Clear();
  a.object->Draw(light_.get());
  // Layer i holds 1 + i quads: the draws' sizes tell the layers apart.
  std::vector<int> sizes;
  for (const std::string& c : Calls())
    if (c.rfind("DrawIndexedPrimitive(TriangleList, ", 0) == 0) sizes.push_back(std::stoi(c.substr(35)));
  ASSERT_EQ(sizes.size(), 4u) << ::testing::PrintToString(Calls());
  // Trail glows (3), star glows (2), stars (0), trails (1).
  EXPECT_GT(sizes[0], sizes[1]);
  EXPECT_GT(sizes[1], sizes[3]);
  EXPECT_GT(sizes[3], sizes[2]);
  EXPECT_EQ(Count(Calls(), "SetTechnique"), 0);
}

}  // namespace
