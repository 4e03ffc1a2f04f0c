// The generators scene's first objects (see FirstGenerators.h).
#include "tools/scenebuild/FirstGenerators.h"

#include <cmath>
#include <filesystem>
#include <string>

#include "generators/VQ_AirBrush.h"
#include "generators/VQ_FallingStars.h"
#include "generators/VQ_Firework.h"
#include "generators/VQ_LightningGN.h"
#include "generators/VQ_Smoke.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

VQ_ImageFileLink Picture(const char* file) {
  return EmbeddedImageLink(std::filesystem::path(GLIMVANE_SCENE_PICTURES) / file);
}

void Colors(VQ_TexParticleGenerator& g, uint32_t primary, uint32_t secondary) {
  g.primary.color.value = primary;  // COLORREF: red in the low byte
  g.secondary.color.value = secondary;
}

// n dabs on a ring of radii (rx, ry) around the centre; component 6 (size factor) 1 and the
// phase spread over the ring.
void Ring(VQ_AirBrush& g, base::Vec3 c, int n, float rx, float ry) {
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
    VQ_GenParticle p(c.x + rx * std::cos(a), c.y + ry * std::sin(a), 0.0f);
    p.c[6] = 0.6f + 0.1f * static_cast<float>(i % 5);
    p.c[9] = a;
    p.c[kGenScale] = 0.7f + 0.1f * static_cast<float>(i % 4);
    g.brush.push_back(p);
  }
}

VQ_ABObj_Constructor* Bling(base::Vec3 c) {
  auto* g = new VQ_Bling();
  g->name = u"Bling";
  g->size.value = 44;
  g->growTime.SetValue(40, nullptr);
  g->shrinkTime.SetValue(90, nullptr);
  g->twinkleSpeed.SetValue(50, nullptr);
  g->rotationSpeed.SetValue(40, nullptr);
  g->minimumSize.SetValue(20, nullptr);
  Ring(*g, c, 6, 50, 35);
  g->images = {Picture("gen_glint.png"), Picture("gen_star.png")};
  g->effectLink = LibraryEffectLink(4011);
  Colors(*g, 0x00FFFFFF, 0x0040C0FF);
  return g;
}

VQ_ABObj_Constructor* CustomBrush(base::Vec3 c) {
  auto* g = new VQ_CustomAirBrush();
  g->name = u"Custom air brush";
  g->size.value = 22;
  g->brushPicture = Picture("gen_star.png");
  Ring(*g, c, 7, 55, 40);
  Colors(*g, 0x00FFD080, 0x00FFFFFF);
  return g;
}

VQ_ABObj_Constructor* TwinklingStars(base::Vec3 c) {
  auto* g = new VQ_TwinklingStars();
  g->name = u"Twinkling stars";
  g->size.value = 18;
  g->twinkleSpeed.SetValue(100, nullptr);
  g->images = {Picture("gen_star.png")};
  for (int i = 0; i < 9; ++i)
    g->AddParticle({c.x - 60.0f + 15.0f * static_cast<float>(i),
                    c.y + 35.0f * std::sin(1.7f * static_cast<float>(i)), 0.0f},
                   0.6f + 0.1f * static_cast<float>(i % 4), 0, 0, 0);
  Colors(*g, 0x00FFF0E0, 0x00FFFFFF);
  return g;
}

VQ_ABObj_Constructor* Aurora(base::Vec3 c) {
  auto* g = new VQ_Aurora();
  g->name = u"Aurora";
  g->size.value = 14;
  g->height.value = 60;
  g->heightWave.amplitude.SetValue(30, nullptr);
  g->heightWave.wavelength.SetValue(12, nullptr);
  g->heightWave.speed.SetValue(60, nullptr);
  g->brightnessWave.amplitude.SetValue(40, nullptr);
  g->brightnessWave.wavelength.SetValue(7, nullptr);
  g->brightnessWave.speed.SetValue(90, nullptr);
  g->swayWave.amplitude.SetValue(6, nullptr);
  g->swayWave.wavelength.SetValue(9, nullptr);
  g->swayWave.speed.SetValue(40, nullptr);
  for (int i = 0; i < 15; ++i)
    g->AddParticle({c.x - 63.0f + 9.0f * static_cast<float>(i), c.y, 0.0f}, 1.0f, 0.8f, 0.0f,
                   9.0f * static_cast<float>(i));
  g->images = {Picture("gen_dot.png")};
  g->effectLink = LibraryEffectLink(4011);
  Colors(*g, 0x0080FF60, 0x00FFFFFF);
  g->primary.alpha.SetValue(30, nullptr);
  return g;
}

VQ_ABObj_Constructor* Lightning(base::Vec3 c) {
  auto* g = new VQ_LightningGN();
  g->name = u"Lightning";
  g->start.value = {c.x - 60.0f, c.y - 50.0f, 0.0f};
  g->end.value = {c.x + 55.0f, c.y + 50.0f, 0.0f};
  g->coreWidth.value = 6;
  g->glowWidth.value = 18;
  g->subdivisions.value = 5;
  g->jaggedness.SetValue(50, nullptr);
  g->seed.value = 7;
  g->branchLength.SetValue(45, nullptr);
  g->branchAngle.SetValue(35, nullptr);
  g->taper.SetValue(60, nullptr);
  g->branches.value = 3;
  g->subBranches.value = 2;
  g->twigs.value = 3;
  g->flicker.SetValue(30, nullptr);
  g->images = {Picture("gen_bolt.png")};
  g->effectLink = LibraryEffectLink(4071);
  Colors(*g, 0x00FFFFFF, 0x00FF9050);
  return g;
}

VQ_ABObj_Constructor* FallingStars(base::Vec3 c) {
  auto* g = new VQ_FallingStars();
  g->name = u"Falling stars";
  g->region.SetFromSize(kGeneratorCellWidth - 20.0f, kGeneratorCellHeight - 40.0f,
                        {c.x, c.y - 10.0f, 0.0f});
  g->starRate.value = 300;  // 6 a second
  g->starRate.Recompute();
  g->driftSpeed.SetValue(4, nullptr);
  g->direction.value = 240;
  g->direction.UpdateVectors();
  g->starSize.value = 12;
  g->glowSize.SetValue(50, nullptr);
  g->showTime.SetValue(80, nullptr);
  g->fadeInTime.SetValue(30, nullptr);
  g->fadeOutTime.SetValue(60, nullptr);
  g->emit.value = 1;
  g->rate.SetValue(12, nullptr);
  g->lifetime.SetValue(60, nullptr);
  g->size.SetValue(40, nullptr);
  g->images = {Picture("gen_star.png"), Picture("gen_dot.png"), Picture("gen_dot.png"),
               Picture("gen_dot.png")};
  g->effectLink = LibraryEffectLink(4071);
  Colors(*g, 0x00FFFFFF, 0x00FFA060);
  return g;
}

VQ_ABObj_Constructor* Fireworks(base::Vec3 c) {
  auto* g = new VQ_FireworkSimple();
  g->name = u"Fireworks";
  g->centre.value = c;
  g->sparksPerBurst.value = 40;
  g->sparkSize.value = 6;
  g->burstSpeed.SetValue(15, nullptr);
  g->glowSize.SetValue(50, nullptr);
  g->emitterSpeed.SetValue(50, nullptr);
  g->emit.value = 1;
  g->rate.SetValue(4, nullptr);
  g->lifetime.SetValue(40, nullptr);
  g->size.SetValue(10, nullptr);
  g->speed.SetValue(8, nullptr);
  g->images = {Picture("gen_dot.png")};
  g->effectLink = LibraryEffectLink(4071);
  Colors(*g, 0x0080E0FF, 0x002040FF);
  SetTimelineKind(*g, 1);
  return g;
}

VQ_ABObj_Constructor* Smoke(base::Vec3 c) {
  auto* g = new VQ_Smoke();
  g->name = u"Smoke";
  g->centre.value = {c.x, c.y + 45.0f, 0.0f};
  g->lifetime.SetValue(60, nullptr);  // 2.4 s
  g->rate.value = 8;
  g->size.value = 36;
  g->direction.value = 90;
  g->direction.UpdateVectors();
  g->direction.spread.value = 25;
  g->wind.SetValue(56, nullptr);
  g->emitterSpeed.SetValue(25, nullptr);
  g->images = {Picture("gen_dot.png")};
  Colors(*g, 0x00B0B0B0, 0x00FFFFFF);
  g->primary.alpha.SetValue(40, nullptr);
  return g;
}

}  // namespace

VQ_ABObj_Constructor* MakeFirstGenerator(int which, base::Vec3 centre) {
  switch (which) {
    case 0: return Bling(centre);
    case 1: return CustomBrush(centre);
    case 2: return TwinklingStars(centre);
    case 3: return Aurora(centre);
    case 4: return Lightning(centre);
    case 5: return FallingStars(centre);
    case 6: return Fireworks(centre);
    default: return Smoke(centre);
  }
}

base::Vec3 GeneratorCellCentre(int which) {
  return {kGeneratorCellWidth * (0.5f + static_cast<float>(which % 4)),
          kGeneratorCellHeight * (0.5f + static_cast<float>(which / 4)), 0.0f};
}

void AddFirstGenerators(VQ_SlideContainer& slide) {
  for (int i = 0; i < kFirstGeneratorCount; ++i)
    AddObject(slide, MakeFirstGenerator(i, GeneratorCellCentre(i)));
}

}  // namespace scenebuild
