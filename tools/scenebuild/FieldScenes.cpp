#include "tools/scenebuild/FieldScenes.h"

#include "particle_effects/ZQK_FieldPtclSys.h"
#include "particle_effects/ZQK_Firefly.h"
#include "particle_effects/ZQK_ParticlePath.h"
#include "particle_effects/ZQK_ParticleTrace.h"
#include "particles/system/ZQK_ThroughSpaceCtrl.h"
#include "scene/paths/DX_SmartPnt.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

namespace {

void AddBezierPoint(SplinePath& path, base::Vec3 at, base::Vec3 out, base::Vec3 in) {
  auto* point = new DX_BSplinePnt(DX_SmartPnt(at));
  point->outHandle.value = out;
  point->inHandle.value = in;
  path.points.emplace_back(point);
}

void Look(ZQK_ParticleAppearance& look, ParticleShape shape, unsigned size, COLORREF colour) {
  UseOurParticleLook(look, shape);
  look.size.Assign(size);
  look.colors.colors.value.assign(1, colour);
}

}  // namespace

std::filesystem::path BackdropPicture() {
  return std::filesystem::path(GLIMVANE_LIBRARY_PICTURES) / "backdrop5.png";
}

ZQK_FieldPtclSys* MakeGridField() {
  auto* f = new ZQK_FieldPtclSys();
  std::vector<base::Vec3> points;
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 8; ++column)
      points.push_back({16.0f + 13.0f * column, 20.0f + 13.0f * row, 0.0f});
  f->positions.SetPoints(points);
  f->lifetime.SetValue(300);
  f->density.SetValue(60);
  f->direction.SetValue(90);  // up the screen
  f->direction.spread.value = 30;
  f->speed.SetValue(6);
  Look(f->appearance, ParticleShape::kShape1, 10, 0x00C0F0FF);
  f->appearance.opacityEnvelope.riseEnd.SetValue(30);
  f->appearance.opacityEnvelope.fallStart.SetValue(60);
  return f;
}

ZQK_ParticlePath* MakeWavingPath() {
  auto* p = new ZQK_ParticlePath();
  AddBezierPoint(p->path, {20, 160, 0}, {60, -70, 0}, {});
  AddBezierPoint(p->path, {236, 140, 0}, {}, {-60, 70, 0});
  p->birthRate.rate.SetValue(150);  // 30 a second
  p->speed.SetValue(60);
  p->speedSpread.SetValue(30);
  p->bandWidth.value = 24;
  p->waveFrequency.SetValue(250);  // 0.1 radians per unit
  p->swellInEnd.SetValue(20);
  p->swellOutStart.SetValue(80);
  Look(p->appearance, ParticleShape::kSphere, 8, 0x00FFE080);
  return p;
}

ZQK_ParticleTrace* MakeTrace() {
  auto* t = new ZQK_ParticleTrace();
  AddBezierPoint(t->path, {20, 236, 0}, {70, -30, 0}, {});
  AddBezierPoint(t->path, {236, 220, 0}, {}, {-70, 30, 0});
  t->dropCount.value = 41;
  t->lifetime.SetValue(250);
  t->scatterRadius.value = 5;
  t->driftSpeed.SetValue(12);
  SetTimelineKind(*t, 1);
  Look(t->appearance, ParticleShape::kShape2, 9, 0x0040A0FF);
  return t;
}

ZQK_BrownAnimation* MakeWanderers() {
  auto* a = new ZQK_BrownAnimation();
  a->count.value = 30;
  a->travelScale.SetValue(12);  // about half speed
  a->headingFrequency.SetValue(25);
  a->steeringTime.SetValue(10);
  a->area.area.SetFromSize(96, 80, {190, 60, 0});
  Look(a->appearance, ParticleShape::kShape3, 14, 0x0080FF80);
  return a;
}

ZQK_Firefly* MakeFireflies(int trailGlow) {
  auto* f = new ZQK_Firefly();
  f->count.value = 12;
  f->travelScale.SetValue(10);
  f->headingFrequency.SetValue(20);
  f->steeringTime.SetValue(15);
  f->area.area.SetFromSize(100, 70, {70, 120, 0});
  Look(f->appearance, ParticleShape::kSphere, 7, 0x0060FFFF);
  ZQK_ParticleTracer& trail = f->trail;
  Look(trail.appearance, ParticleShape::kShape1, 5, 0x0020C0FF);
  trail.appearance.glowMode.value = trailGlow;
  trail.appearance.glowColor.value = 0x0000A0FF;
  trail.emitter.counter.rate.SetValue(60);  // 12 a second behind each firefly
  trail.lifetime.SetValue(120);
  trail.circleFactor.SetValue(50);
  trail.velocityFactor.SetValue(60);
  return f;
}

ZQK_ThroughSpaceCtrl* MakeThroughSpace() {
  auto* s = new ZQK_ThroughSpaceCtrl();
  s->emitter.geometry.area.SetFromSize(256, 256, {128, 128, 0});
  s->emitter.counter.rate.SetValue(60);  // 12 a second
  s->centre.Assign({128, 128, 0});
  s->particleClock.SetValue(40);
  s->rotationClock.SetValue(10);
  Look(s->appearance, ParticleShape::kShape1, 3, 0x00FFFFFF);
  return s;
}

void AddFieldObjects(VQ_SlideContainer& slide) {
  AddObject(slide, MakeThroughSpace());
  AddObject(slide, MakeGridField());
  AddObject(slide, MakeWavingPath());
  AddObject(slide, MakeTrace());
  AddObject(slide, MakeWanderers());
  AddObject(slide, MakeFireflies(1));
}

std::vector<uint8_t> BuildFieldsScene() {
  return WriteScene(Form::kCurrent, [](VQ_SlideShow_Light& show) {
    AddFieldObjects(*AddPictureSlide(show, u"Slide 0", BackdropPicture()));
  });
}

}  // namespace scenebuild
