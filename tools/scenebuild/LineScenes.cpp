// The lines scene (see LineScenes.h).
#include "tools/scenebuild/LineScenes.h"

#include "particle_effects/lines/PathLines.h"
#include "particle_effects/lines/ZQK_ShootingLine.h"
#include "particle_effects/lines/ZQK_WavingLine.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/timing/TimeLines.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

// The strip picture of the scene (assetgen line-strip), embedded.
void UseStrip(ZQK_ParticleAppearance& look, COLORREF color) {
  look.effectLink = LibraryEffectLink(kLineEffectId);
  VQ_NamedFileLinkData data = look.textureLink.value;
  data.links.assign(1, EmbeddedImageLink(std::filesystem::path(GLIMVANE_SCENE_PICTURES) /
                                         "line_strip.png"));
  data.link = data.links.front().value;
  look.textureLink.Assign(data);
  look.shapeName.Assign(u"Strip");
  look.colors.colors.value.assign(1, color);
}

void Head(ZQK_ParticleAppearance& look, unsigned size) {
  UseOurParticleLook(look, ParticleShape::kShape1);
  look.size.Assign(size);
}

void AddBezierPoint(SplinePath& path, base::Vec3 at, base::Vec3 in, base::Vec3 out) {
  DX_SmartPnt* p = path.AddPoint(DX_SmartPnt(at), nullptr);
  auto* b = static_cast<DX_BSplinePnt*>(p);
  b->inHandle.value = in;
  b->outHandle.value = out;
}

}  // namespace

void AddGrowingLine(VQ_SlideContainer& slide) {
  auto* line = new ZQK_GrovingLine();
  line->name = u"Growing line";
  AddBezierPoint(line->path, {24, 64, 0}, {}, {60, -44, 0});
  AddBezierPoint(line->path, {232, 64, 0}, {-60, -44, 0}, {});
  UseStrip(line->lineAppearance, 0x0040D0FF);  // warm yellow
  line->lineAppearance.glowMode.value = 2;
  line->lineAppearance.glowColor.value = 0x000080FF;
  line->lineAppearance.glowBrightness.SetValue(300);  // x 0.02
  line->width.width.SetValue(12);
  line->width.envelope.riseEnd.SetValue(10);  // a point at the moving end
  line->startWidthEnvelope.riseEnd.SetValue(20);
  line->retract.value = 1;
  line->showParticles.value = 1;
  Head(line->appearance, 20);
  // Grows over 3 s, stays 1 s, retracts over 2 s, in a loop of 8 s.
  SetTimelineKind(*line, 2);
  auto* manual = static_cast<ZQK_ManualTimeLine*>(line->timing.Current());
  manual->period.SetValue(800);
  InsertInterval(manual->intervals, {0.0f, 6.0f, 3.0f, 4.0f});
  AddObject(slide, line);
}

void AddSlidingLine(VQ_SlideContainer& slide) {
  auto* line = new ZQK_SlidingLine();
  line->name = u"Sliding line";
  AddBezierPoint(line->path, {24, 116, 0}, {}, {40, -30, 0});
  AddBezierPoint(line->path, {128, 110, 0}, {-40, 30, 0}, {40, -30, 0});
  AddBezierPoint(line->path, {232, 116, 0}, {-40, 30, 0}, {});
  UseStrip(line->lineAppearance, 0x00C04080);  // violet, multiplied into the picture
  line->lineAppearance.blendMode.value = 1;
  line->width.width.SetValue(20);
  line->width.envelope.riseEnd.SetValue(30);
  line->segmentLength.value = 120;
  line->mode.value = 1;
  line->showParticles.value = 1;
  Head(line->appearance, 16);
  // Off 0.5 s, fading in 0.2 s, on 3 s (one slide along the path), fading out 0.2 s.
  SetTimelineKind(*line, 1);
  auto* random = static_cast<ZQK_RandomTimeLine*>(line->timing.Current());
  random->times.waitRange = {50, 50};
  random->times.onRange = {300, 300};
  random->times.fadeIn.SetValue(20);
  random->times.fadeOut.SetValue(20);
  AddObject(slide, line);
}

void AddShootingLine(VQ_SlideContainer& slide) {
  auto* line = new ZQK_ShootingLine();
  line->name = u"Shooting line";
  AddBezierPoint(line->path, {24, 176, 0}, {}, {70, -30, 0});
  AddBezierPoint(line->path, {232, 160, 0}, {-70, 30, 0}, {});
  UseStrip(line->lineAppearance, 0x00FFC060);  // cyan
  line->shotTimer.minimum.value = 0.3f;
  line->shotTimer.maximum.value = 0.6f;
  line->shotSpeed.SetValue(140);
  line->waveAmplitude.value = 10;
  line->trailLength.value = 70;
  line->width.width.SetValue(6);
  line->width.envelope.riseEnd.SetValue(100);  // from nothing at the tail to full at the head
  line->waveFrequency.SetValue(300);           // 0.06 rad per unit
  line->showParticles.value = 1;
  Head(line->appearance, 14);
  line->appearance.glowMode.value = 1;
  line->appearance.glowColor.value = 0x00FFA040;
  AddObject(slide, line);
}

void AddWavingLine(VQ_SlideContainer& slide) {
  auto* line = new ZQK_WavingLine();
  line->name = u"Waving line";
  line->start.value = {24, 216, 0};
  line->end.value = {232, 216, 0};
  UseStrip(line->lineAppearance, 0x0080FF80);  // green
  line->width.width.SetValue(10);
  line->width.envelope.fallStart.SetValue(70);
  line->width.envelope.endLevel.SetValue(30);
  line->amplitude.value = 16;
  line->secondWave.SetValue(50);
  line->showParticles.value = 1;
  Head(line->appearance, 18);
  AddObject(slide, line);
}

std::vector<uint8_t> BuildLinesScene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Lines", picture);
    slide->mode = 1;  // one slide that stays
    AddGrowingLine(*slide);
    AddSlidingLine(*slide);
    AddShootingLine(*slide);
    AddWavingLine(*slide);
  });
}

}  // namespace scenebuild
