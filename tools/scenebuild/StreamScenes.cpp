#include "tools/scenebuild/StreamScenes.h"

#include <algorithm>
#include <string>

#include "base/VQ_Error.h"
#include "gfx/image/PictureDecoder.h"
#include "particle_effects/streams/VQ_RainOnGlass.h"
#include "particle_effects/streams/VQ_RayOfLight.h"
#include "particle_effects/streams/VQ_StreamPtclSys.h"
#include "particle_effects/streams/ZQK_VortexPtclSys.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {
namespace {

constexpr int kRayBand = 3141, kRainAtlas = 3151;

base::Vec3 Centre(const StreamsCell& c) {
  return {c.x + c.width * 0.5f, c.y + c.height * 0.5f, 0.0f};
}

// Our particle effect over library picture `id`.
void UseLibraryPicture(ZQK_ParticleAppearance& look, int id) {
  look.effectLink = LibraryEffectLink(kParticleEffectId);
  VQ_NamedFileLinkData data = look.textureLink.value;
  data.links.assign(1, LibraryImageLink(id));
  data.link = data.links.front().value;
  look.textureLink.Assign(data);
}

void SetColor(ZQK_ParticleAppearance& look, COLORREF color, unsigned transparency) {
  look.colors.colors.value.assign(1, color);
  look.colors.opacity.SetValue(transparency);
}

unsigned Value(float v) { return static_cast<unsigned>(std::max(0.0f, v + 0.5f)); }

VQ_StreamPtclSys* Stream(VQ_StreamPtclSys* s, const StreamsCell& c) {
  s->area.SetFromSize(c.width, c.height, Centre(c));
  s->lifetime.SetValue(300);                 // 3 s
  s->speed.SetValue(Value(c.height / 6.0f));  // the height in about 3 s
  s->speed.jitter.SetValue(30);
  return s;
}

// The stream's look and rate over the stream's corners (also a smoke 2 made like the stream).
VQ_StreamPtclSys* MakeStream(VQ_StreamPtclSys* s, const StreamsCell& c) {
  Stream(s, c);
  s->rate.rate.SetValue(150);  // 30 per second
  s->spread.SetValue(50);      // targets up to 0.1 of the edge aside
  UseOurParticleLook(s->appearance, ParticleShape::kShape1);
  s->appearance.size.Assign(10);
  SetColor(s->appearance, 0x00FFD8A0, 0);  // pale blue
  return s;
}

ZQK_ParticleSystemCtrl* MakeSmoke(const StreamsCell& c) {
  auto* s = static_cast<VQ_PtclSmoke2*>(Stream(new VQ_PtclSmoke2(), c));
  std::swap(s->area.c0.value, s->area.c1.value);  // flowing up from the bottom edge
  std::swap(s->area.c2.value, s->area.c3.value);
  s->rate.rate.SetValue(100);  // 20 per second
  s->spread.SetValue(100);
  UseOurParticleLook(s->appearance, ParticleShape::kShape3);
  s->appearance.size.Assign(24);
  SetColor(s->appearance, 0x00C8C8C8, 40);  // light grey
  return s;
}

ZQK_ParticleSystemCtrl* MakeVortex(const StreamsCell& c) {
  auto* v = new ZQK_VortexPtclSys();
  const float radius = std::min(c.width, c.height) * 0.5f;
  v->emitter.position.value = Centre(c);
  v->rate.rate.SetValue(300);                // 60 per second
  v->speed.SetValue(Value(radius / 6.0f));   // out to the radius in about 3 s
  v->distance.value = Value(radius);
  v->rotation.SetValue(100);                 // 1 radian per second
  v->arms.value = 3;
  v->armDirection.spread.value = 10;
  v->armTurn.SetValue(15);                   // 30 degrees per second
  UseOurParticleLook(v->appearance, ParticleShape::kShape1);
  v->appearance.size.Assign(8);
  SetColor(v->appearance, 0x0040A0FF, 0);  // orange
  return v;
}

ZQK_ParticleSystemCtrl* MakeRays(const StreamsCell& c) {
  auto* r = new VQ_RayOfLight();
  const float cx = c.x + c.width * 0.5f;
  r->area.c0.value = {cx - 0.3f * c.width, c.y, 0};  // the top edge, 0.6 of the bottom
  r->area.c2.value = {cx + 0.3f * c.width, c.y, 0};
  r->area.c1.value = {c.x, c.y + c.height, 0};
  r->area.c3.value = {c.x + c.width, c.y + c.height, 0};
  r->rayCount.value = 12;
  r->lifetime.SetValue(40);  // 4 s
  r->lifetime.jitter.SetValue(50);
  r->width.SetValue(Value(c.width / 10.0f));
  r->width.jitter.SetValue(50);
  r->drift.SetValue(200);  // 0.04 of the edges per second
  r->drift.jitter.SetValue(50);
  r->bottomWidth.SetValue(20);  // twice as wide at the bottom
  r->head.SetValue(20);
  r->tail.SetValue(30);
  r->edgeFade.SetValue(20);
  UseLibraryPicture(r->appearance, kRayBand);
  r->appearance.blendMode.value = 1;  // additive
  SetColor(r->appearance, 0x00B0F0FF, 30);  // warm white
  return r;
}

ZQK_ParticleSystemCtrl* MakeRain(const StreamsCell& c) {
  auto* r = new VQ_RainOnGlass();
  r->emitter.geometry.area.SetFromSize(c.width, c.height, Centre(c));
  r->emitter.counter.rate.SetValue(150);  // 30 drops per second
  r->fall.SetValue(60);
  r->direction.SetValue(270);  // down the pane
  UseLibraryPicture(r->appearance, kRainAtlas);
  r->appearance.size.Assign(16);
  r->appearance.angleSpread.value = 10;
  SetColor(r->appearance, 0x00FFFFFF, 0);
  return r;
}

}  // namespace

ZQK_ParticleSystemCtrl* AddStreamsObject(VQ_SlideContainer& slide, StreamsKind kind,
                                         const StreamsCell& cell, bool likeStream) {
  ZQK_ParticleSystemCtrl* object = nullptr;
  switch (kind) {
    case StreamsKind::kStream: object = MakeStream(new VQ_StreamPtclSys(), cell); break;
    case StreamsKind::kSmoke2:
      object = likeStream ? MakeStream(new VQ_PtclSmoke2(), cell) : MakeSmoke(cell);
      break;
    case StreamsKind::kVortex: object = MakeVortex(cell); break;
    case StreamsKind::kRays: object = MakeRays(cell); break;
    case StreamsKind::kRain: object = MakeRain(cell); break;
  }
  object->keepId = true;  // as laid out here
  AddObject(slide, object);
  return object;
}

std::vector<uint8_t> BuildStreamsScene(const std::filesystem::path& picture) {
  const std::filesystem::path path =
      picture.empty() ? std::filesystem::path(GLIMVANE_LIBRARY_PICTURES) / "backdrop5.png"
                      : picture;
  std::string error;
  const auto decoded = gfx::DecodePictureFile(path.string(), gfx::PictureLimits{}, &error);
  if (!decoded) throw VQ_Error(u"streams scene: the picture cannot be read", path.string() + ": " + error);
  const auto w = static_cast<float>(decoded->Width()), h = static_cast<float>(decoded->Height());
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Streams", path);
    slide->mode = 1;  // one slide that stays
    // Stream, smoke 2 and vortex across the top; the rays (two cells wide) and the rain below.
    const float cw = w / 3.0f, ch = h / 2.0f;
    AddStreamsObject(*slide, StreamsKind::kStream, {0, 0, cw, ch});
    AddStreamsObject(*slide, StreamsKind::kSmoke2, {cw, 0, cw, ch});
    AddStreamsObject(*slide, StreamsKind::kVortex, {2 * cw, 0, cw, ch});
    AddStreamsObject(*slide, StreamsKind::kRays, {0, ch, 2 * cw, ch});
    AddStreamsObject(*slide, StreamsKind::kRain, {2 * cw, ch, cw, ch});
  });
}

}  // namespace scenebuild
