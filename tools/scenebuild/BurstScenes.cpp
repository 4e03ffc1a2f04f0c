// The bursts scene and its objects (see BurstScenes.h).
#include "tools/scenebuild/BurstScenes.h"

#include <vector>

#include "particle_effects/FountainEffects.h"
#include "particle_effects/SprayEffects.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

// Our library's smoke-puff atlas (2 x 2 puffs) and soft flame blob.
constexpr int kSmokePuffs = 3091;
// A single picture rather than an atlas, so it goes to UsePicture with cells = 1; the puffs take
// 2.
constexpr int kFlameBlob = 3092;

// Makes the library picture `id` the only texture of a look, cut into `cells` x `cells` tiles. The
// link data is copied, changed and assigned back whole, so its other fields keep their values. The
// list's single entry and data.link must name the same picture.
void UsePicture(ZQK_ParticleAppearance& look, int id, int cells) {
  look.effectLink = LibraryEffectLink(kParticleEffectId);
  VQ_NamedFileLinkData data = look.textureLink.value;
  data.links.assign(1, LibraryImageLink(id));
  data.link = data.links.front().value;
  data.columns = cells;
  data.rows = cells;
  look.textureLink.Assign(data);
}

// Two or more colours select mode 1, and one colour or none selects mode 0. The size has to be
// read before the list is moved away. Values are COLORREFs, 0x00BBGGRR, so 0x0040E0FF is red 255,
// green 224, blue 64: yellow.
void Colours(ZQK_ParticleAppearance& look, std::vector<COLORREF> colours) {
  look.colors.colorMode.value = colours.size() > 1 ? 1 : 0;
  look.colors.colors.value = std::move(colours);
}

// Fades in over the first `rise` percent of a life and out after `fall` percent.
void Fades(ZQK_ParticleAppearance& look, unsigned rise, unsigned fall) {
  look.opacityEnvelope.riseEnd.SetValue(rise);
  look.opacityEnvelope.fallStart.SetValue(fall);
}

// Makes an object of type T with its name and keepId set. It comes from a plain new and nothing
// here deletes it, so the caller must pass it on to an owner, as BuildBurstsScene does through
// AddObject.
template <class T>
T* Placed(const char16_t* name) {
  auto* t = new T();
  t->name = name;
  t->keepId = true;
  return t;
}

// ---- burst family ----

void BurstLookOf(ZQK_BurstPtclSys& b, base::Vec3 c) {
  b.emitter.position.value = c;
  b.count.value = 80;
  b.speed.SetValue(10);  // 40 px/s
  // The range is a distance in pixels, and the life follows from it as range over speed: 100 / 40
  // = 2.5 s. Changing the speed alone therefore changes the life too.
  b.range.value = 100;   // 2.5 s
  b.direction.spread.value = 360;
  UseOurParticleLook(b.appearance, ParticleShape::kShape1);
  b.appearance.size.Assign(14);
  b.appearance.blendMode.value = 1;
  Colours(b.appearance, {0x0040E0FF, 0x002040FF});  // yellow to red
  Fades(b.appearance, 0, 60);
}

// The fountain's look: pale sparks rising in a 40 degree cone, 40 per second, 2 s lives.
void FountainLookOf(ZQK_FontainPtclSys& f, base::Vec3 c) {
  // y grows down the screen, so the sparks start 40 px below the cell's centre. A range of 120
  // takes them to 80 px above it, 20 px past the cell's edge, but they are already fading from
  // half way.
  f.emitter.position.value = {c.x, c.y + 40, c.z};
  f.rate.rate.SetValue(200);
  f.speed.SetValue(15);  // 60 px/s
  f.range.value = 120;
  f.direction.SetValue(90);
  f.direction.spread.value = 40;
  UseOurParticleLook(f.appearance, ParticleShape::kShape1);
  f.appearance.size.Assign(12);
  f.appearance.blendMode.value = 1;
  Colours(f.appearance, {0x00FFFFFF, 0x00FFB060});  // white to light blue
  Fades(f.appearance, 10, 50);
}

// The fountain's look must come first, since the lines after it overwrite nearly all of it; what
// stays is the fade, in by 10 percent and out from 50. Leaving at 88 px/s and 70 degrees, a drop
// climbs at about 83 px/s against a pull of 80 px/s^2, so it peaks after about 1 s, some 43 px up,
// and then falls back.
void WaterJetLookOf(VQ_WaterJet& w, base::Vec3 c) {
  FountainLookOf(w, c);
  w.emitter.position.value = {c.x - 40, c.y + 40, c.z};
  w.direction.SetValue(70);
  w.direction.spread.value = 10;
  w.speed.SetValue(22);  // 88 px/s
  w.range.value = 170;   // about 1.9 s
  w.rate.rate.SetValue(300);
  UseOurParticleLook(w.appearance, ParticleShape::kSphere);
  w.appearance.size.Assign(8);
  w.appearance.blendMode.value = 0;
  Colours(w.appearance, {0x00FFE0C0});
  w.appearance.flags |= ZQK_ParticleAppearance::kForces;
  // Set because the pull would otherwise act along the flight, as it does in FireLookOf, and the
  // jet would not bend over.
  w.appearance.gravityMode.value = 1;  // down the screen
  w.appearance.gravity.SetValue(16);   // 80 px/s^2
}

void FireLookOf(VQ_PtclFire& f, base::Vec3 c) {
  f.emitter.position.value = {c.x, c.y + 40, c.z};
  f.rate.rate.SetValue(150);  // 30 per second
  f.speed.SetValue(6);        // 24 px/s, faster as it rises
  // The range sets only the life here. With the pull of 40 px/s^2 set below, a flame covers 24 *
  // 1.67 + 20 * 1.67^2, about 96 px, rather than 40.
  f.range.value = 40;   // 1.7 s
  f.direction.SetValue(90);
  f.direction.spread.value = 30;
  f.aimMode.value = 1;  // from a disc of radius 14, narrowing
  f.radius.value = 14;
  UsePicture(f.appearance, kFlameBlob, 1);
  f.appearance.size.Assign(36);
  f.appearance.blendMode.value = 1;
  f.appearance.sizeEnvelope.fallStart.SetValue(30);
  Colours(f.appearance, {0x0030A0FF, 0x000010C0});  // orange to deep red
  f.appearance.colors.opacity.SetValue(55);
  Fades(f.appearance, 10, 40);
  f.appearance.gravity.SetValue(8);  // 40 px/s^2 along the flame
  f.appearance.glowMode.value = 1;
  f.appearance.glowColor.value = 0x0000A0FF;  // orange
}

// Starts 40 px left of the centre because the wind carries the smoke to the right as it rises.
void SmokeLookOf(VQ_PtclSmoke& s, base::Vec3 c) {
  s.emitter.position.value = {c.x - 40, c.y + 40, c.z};
  s.rate.rate.SetValue(80);  // 16 per second
  s.speed.SetValue(8);       // 32 px/s
  s.range.value = 100;       // about 3 s
  s.direction.SetValue(90);
  s.direction.spread.value = 20;
  s.wind.SetValue(54);  // 40 px/s to the right
  s.appearance.airResistance.SetValue(30);
  UsePicture(s.appearance, kSmokePuffs, 2);
  s.appearance.size.Assign(70);
  s.appearance.sizeEnvelope.riseEnd.SetValue(100);  // grows over its life
  // Puffs begin at 30 percent of their size, 21 px, and reach the full 70 px only at the end of
  // their life.
  s.appearance.sizeEnvelope.startLevel.SetValue(30);
  s.appearance.spinClock.SetValue(10);
  s.appearance.spinDirection.value = 2;
  s.appearance.orientation.value = 2;
  Colours(s.appearance, {0x00B0B0B0, 0x00606060});
  s.appearance.colors.opacity.SetValue(30);
  Fades(s.appearance, 15, 40);
}

// The particles leave a disc 50 px left of the centre and narrow to a focus 88 px on, 38 px right
// of it. The range of 120 ends at 70 px right, still inside the cell's half width of 80.
void LightBeamsLookOf(VQ_LightBeams& l, base::Vec3 c) {
  l.emitter.position.value = {c.x - 50, c.y, c.z};
  l.rate.rate.SetValue(150);
  l.speed.SetValue(20);  // 80 px/s
  l.range.value = 120;   // 1.5 s
  l.direction.SetValue(0);
  l.direction.spread.value = 40;  // focus 30 / sin 20 = 88 px to the right
  l.aimMode.value = 1;
  l.radius.value = 30;
  UseOurParticleLook(l.appearance, ParticleShape::kShape2);
  l.appearance.size.Assign(12);
  l.appearance.blendMode.value = 1;
  l.appearance.orientation.value = 1;
  Colours(l.appearance, {0x0080FFFF, 0x00FFFFFF});
  Fades(l.appearance, 20, 70);
}

// Starts from the fountain's look, so that call must stay first; the additive blend mode and the
// fades are kept from it. At 4 px/s per unit the speed is 72 px/s, which makes the life 110 / 72,
// about 1.5 s.
void FireStreamLookOf(VQ_PtclFireStream& f, base::Vec3 c) {
  FountainLookOf(f, c);
  f.emitter.position.value = {c.x - 50, c.y + 40, c.z};
  f.direction.SetValue(45);
  f.direction.spread.value = 8;
  f.speed.SetValue(18);
  f.range.value = 110;
  f.rate.rate.SetValue(300);
  UsePicture(f.appearance, kFlameBlob, 1);
  f.appearance.size.Assign(18);
  f.appearance.colors.opacity.SetValue(40);
  Colours(f.appearance, {0x0080F0FF, 0x000040FF});
}

// ---- splash family ----

void SplashLookOf(ZQK_SplashPtclSys& s, base::Vec3 c) {
  s.emitterChoice.value = 1;
  s.sector.position.value = {c.x, c.y + 20, c.z};
  s.sector.radius.value = 12;
  s.sector.sector.spread.value = 360;
  s.count.value = 70;
  s.lifetime.SetValue(250);
  s.direction.SetValue(90);
  s.direction.spread.value = 50;
  s.speed.SetValue(45);
  UseOurParticleLook(s.appearance, ParticleShape::kSphere);
  s.appearance.size.Assign(8);
  s.appearance.opacityVariation.SetValue(50);
  Colours(s.appearance, {0x00FFF0E0});
  Fades(s.appearance, 0, 60);
}

// The spray's look: a sheet of pale drops rising from a 120 x 10 strip, 30 per second.
void SprayLookOf(ZQK_SprayPtclSys& s, base::Vec3 c) {
  // The strip is 120 px wide in a 160 px cell, which leaves 20 px free on both sides.
  s.area.area.SetFromSize(120, 10, {c.x, c.y + 40, c.z});
  s.rate.rate.SetValue(150);
  s.lifetime.SetValue(200);
  s.direction.SetValue(90);
  s.direction.spread.value = 15;
  s.speed.SetValue(35);
  UseOurParticleLook(s.appearance, ParticleShape::kShape1);
  s.appearance.size.Assign(10);
  s.appearance.blendMode.value = 1;
  s.appearance.sizeVariation.SetValue(50);
  Colours(s.appearance, {0x00FFE0A0});
  Fades(s.appearance, 20, 50);
}

// Rate and speed are in hundredths here, while the spray's rate of 150 means 30 per second, so
// numbers cannot be carried over from one look to the other. With 8 puffs a second living 5 s,
// about 40 are alive at once, and each drifts some 60 px to the right.
void FogLookOf(VQ_PtclFog& f, base::Vec3 c) {
  f.area.area.SetFromSize(120, 50, c);
  f.rate.rate.SetValue(800);     // 8 per second
  f.lifetime.SetValue(500);      // 5 s
  f.speed.SetValue(1200);        // 12 px/s
  f.direction.SetValue(0);
  f.direction.spread.value = 15;
  UsePicture(f.appearance, kSmokePuffs, 2);
  f.appearance.size.Assign(45);
  f.appearance.spinClock.SetValue(100);
  f.appearance.orientation.value = 2;
  Colours(f.appearance, {0x00E0E0E0});
  f.appearance.colors.opacity.SetValue(60);
  Fades(f.appearance, 30, 60);
}

void BokehLookOf(VQ_BokehLights& b, base::Vec3 c) {
  b.area.area.SetFromSize(140, 90, c);
  b.rate.rate.SetValue(40);
  b.lifetime.SetValue(300);
  b.direction.SetValue(90);
  b.direction.spread.value = 180;
  b.speed.SetValue(6);
  UseOurParticleLook(b.appearance, ParticleShape::kShape1);
  b.appearance.size.Assign(36);
  b.appearance.sizeVariation.SetValue(60);
  b.appearance.blendMode.value = 1;
  // Written directly because Colours would choose mode 1 for a list of three.
  b.appearance.colors.colorMode.value = 2;  // the list by life
  b.appearance.colors.colors.value = {0x0060C0FF, 0x00FF9060, 0x00A060FF};
  b.appearance.colors.opacity.SetValue(40);
  Fades(b.appearance, 40, 60);
}

// A narrow column from a 30 x 6 strip near the cell's bottom, leaning 5 degrees left of straight
// up. Puffs grow from 40 percent of their size, 24 px, to the full 60 px over their whole life.
void Smoke3LookOf(VQ_PtclSmoke3& s, base::Vec3 c) {
  s.area.area.SetFromSize(30, 6, {c.x, c.y + 45, c.z});
  s.rate.rate.SetValue(60);
  s.lifetime.SetValue(300);
  s.direction.SetValue(95);
  s.direction.spread.value = 10;
  s.speed.SetValue(28);
  UsePicture(s.appearance, kSmokePuffs, 2);
  s.appearance.size.Assign(60);
  s.appearance.sizeEnvelope.riseEnd.SetValue(100);
  s.appearance.sizeEnvelope.startLevel.SetValue(40);
  s.appearance.orientation.value = 2;
  s.appearance.spinClock.SetValue(20);
  Colours(s.appearance, {0x00909090});
  s.appearance.colors.opacity.SetValue(40);
  Fades(s.appearance, 20, 30);
}

// Sets a spread but no direction, so the object's own default direction stays. The fades leave
// full opacity only between 40 and 60 percent of a life, which makes the sparkles twinkle.
void ShimmerLookOf(VQ_Shimmer& s, base::Vec3 c) {
  s.area.area.SetFromSize(140, 90, c);
  s.rate.rate.SetValue(200);
  s.lifetime.SetValue(100);
  s.direction.spread.value = 180;
  s.speed.SetValue(4);
  UseOurParticleLook(s.appearance, ParticleShape::kShape2);
  s.appearance.size.Assign(10);
  s.appearance.sizeVariation.SetValue(70);
  s.appearance.blendMode.value = 1;
  s.appearance.orientation.value = 2;
  s.appearance.spinClock.SetValue(40);
  Colours(s.appearance, {0x00FFFFFF});
  Fades(s.appearance, 40, 60);
}

}  // namespace

// Cells are 160 x 120, four to a row, filled from the top left of the 640 x 480 backdrop. Number 5
// is column 1, row 1, so its centre is (240, 180). Numbers 0 to 15 fit on the picture.
base::Vec3 BurstCellCentre(int which) {
  return {80.0f + 160.0f * static_cast<float>(which % 4),
          60.0f + 120.0f * static_cast<float>(which / 4), 0.0f};
}

// Makes one object of the given kind around `c`; the caller takes over the pointer. `look` matters
// only to six kinds: without kOwn, the water jet, light beams and fire stream wear the fountain's
// look, and the bokeh lights, smoke 3 and shimmer wear the spray's, so that they can be compared
// on equal settings. The other kinds ignore it.
ZQK_ParticleSystemCtrl* MakeBurstObject(BurstKind kind, base::Vec3 c, BurstLook look) {
  const bool own = look == BurstLook::kOwn;
  switch (kind) {
    case BurstKind::kBurst: {
      auto* b = Placed<ZQK_BurstPtclSys>(u"Burst");
      BurstLookOf(*b, c);
      return b;
    }
    case BurstKind::kFountain: {
      auto* f = Placed<ZQK_FontainPtclSys>(u"Fountain");
      FountainLookOf(*f, c);
      return f;
    }
    case BurstKind::kFire: {
      auto* f = Placed<VQ_PtclFire>(u"Fire");
      FireLookOf(*f, c);
      return f;
    }
    case BurstKind::kSmoke: {
      auto* s = Placed<VQ_PtclSmoke>(u"Smoke");
      SmokeLookOf(*s, c);
      return s;
    }
    case BurstKind::kWaterJet: {
      auto* w = Placed<VQ_WaterJet>(u"Water jet");
      own ? WaterJetLookOf(*w, c) : FountainLookOf(*w, c);
      return w;
    }
    case BurstKind::kLightBeams: {
      auto* l = Placed<VQ_LightBeams>(u"Light beams");
      own ? LightBeamsLookOf(*l, c) : FountainLookOf(*l, c);
      return l;
    }
    case BurstKind::kFireStream: {
      auto* f = Placed<VQ_PtclFireStream>(u"Fire stream");
      own ? FireStreamLookOf(*f, c) : FountainLookOf(*f, c);
      return f;
    }
    case BurstKind::kSplash: {
      auto* s = Placed<ZQK_SplashPtclSys>(u"Splash");
      SplashLookOf(*s, c);
      return s;
    }
    case BurstKind::kSpray: {
      auto* s = Placed<ZQK_SprayPtclSys>(u"Spray");
      SprayLookOf(*s, c);
      return s;
    }
    case BurstKind::kFog: {
      auto* f = Placed<VQ_PtclFog>(u"Fog");
      FogLookOf(*f, c);
      return f;
    }
    case BurstKind::kBokehLights: {
      auto* b = Placed<VQ_BokehLights>(u"Bokeh lights");
      own ? BokehLookOf(*b, c) : SprayLookOf(*b, c);
      return b;
    }
    case BurstKind::kSmoke3: {
      auto* s = Placed<VQ_PtclSmoke3>(u"Smoke 3");
      own ? Smoke3LookOf(*s, c) : SprayLookOf(*s, c);
      return s;
    }
    case BurstKind::kShimmer: {
      auto* s = Placed<VQ_Shimmer>(u"Shimmer");
      own ? ShimmerLookOf(*s, c) : SprayLookOf(*s, c);
      return s;
    }
  }
  // Reached only by a value that has no case above.
  return nullptr;
}

// Only builds the path, from a folder fixed when the program is compiled; the file is not looked
// for here.
std::filesystem::path BurstsBackdrop() {
  return std::filesystem::path(GLIMVANE_SCENE_PICTURES) / "bursts_backdrop.png";
}

// A kind's number is also its cell, so reordering BurstKind moves the objects about the picture.
// Every number below kBurstKinds needs a case in MakeBurstObject, because its result is used
// without a null test.
std::vector<uint8_t> BuildBurstsScene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Bursts", picture);
    slide->mode = 1;  // one slide that stays
    for (int i = 0; i < kBurstKinds; ++i) {
      const auto kind = static_cast<BurstKind>(i);
      ZQK_ParticleSystemCtrl* object = MakeBurstObject(kind, BurstCellCentre(i));
      // The burst and the splash fire again and again on random timelines.
      if (kind == BurstKind::kBurst || kind == BurstKind::kSplash) SetTimelineKind(*object, 1);
      AddObject(*slide, object);
    }
  });
}

}  // namespace scenebuild
