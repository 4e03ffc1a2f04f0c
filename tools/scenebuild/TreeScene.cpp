// The tree scene's trees.
#include "tools/scenebuild/TreeScene.h"

#include <initializer_list>

#include "particles/tree/ZQK_PSGeometry_Emitter.h"
#include "particles/tree/ZQK_PSTree_Leaf.h"
#include "particles/tree/ZQK_PSTree_Root.h"
#include "scene/slides/VQ_SlideContainer.h"
#include "scene/slides/VQ_SlideShow_Light.h"
#include "tools/scenebuild/ParticleScenes.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

namespace {

// Used for the balloon pictures; the other leaves take theirs from the library.
const std::filesystem::path kPictures(GLIMVANE_SCENE_PICTURES);

// Wraps a new geometry as a pointer to the base type, which is what the nodes store. Settings
// particular to the derived type must be made before this call, while the caller still has the
// typed pointer.
template <class T>
VQ_SafePtr<ZQK_PtclSys_Geometry> Geometry(T* g) {
  return VQ_SafePtr<ZQK_PtclSys_Geometry>(g);
}

// Returns the node with its own type, so that the caller can go on to set members of a derived
// leaf.
template <class Node>
Node* WithGeometry(Node* node, VQ_SafePtr<ZQK_PtclSys_Geometry> geometry, const char16_t* name) {
  node->geometry = std::move(geometry);
  node->name = name;
  return node;
}

// Sets both directions of the link together: the child's pointer to its parent and the parent's
// handle to the child. Adding a child in any other way would leave one of them out.
void Append(ZQK_NodeVector& children, ZQK_PSTree_Node* child, ZQK_PSTree_Node_Parent* parent) {
  child->parent = parent;
  children.Append(ZQK_NodeHandle(child));
}

// Trees are built from the leaves up. The children exist before their stem does, so their parent
// can be set only here.
ZQK_PSTree_Stem* Stem(VQ_SafePtr<ZQK_PtclSys_Geometry> geometry, const char16_t* name,
                      std::initializer_list<ZQK_PSTree_Node*> children) {
  auto* stem = WithGeometry(new ZQK_PSTree_Stem(), std::move(geometry), name);
  for (ZQK_PSTree_Node* child : children) Append(stem->children, child, stem);
  return stem;
}

// A leaf drawing `shape` `size` pixels wide in the given colours (a random pick of them when
// there are several).
template <class Leaf = ZQK_PSTree_Leaf>
Leaf* ShapeLeaf(VQ_SafePtr<ZQK_PtclSys_Geometry> geometry, ParticleShape shape, unsigned size,
                std::vector<COLORREF> colors, const char16_t* name) {
  auto* leaf = WithGeometry(new Leaf(), std::move(geometry), name);
  // The link data is copied, changed and assigned back as a whole. The single link has to repeat
  // the first entry of the list.
  VQ_NamedFileLinkData data = leaf->textureLink.value;
  data.links.assign(1, LibraryImageLink(static_cast<int>(shape)));
  data.link = data.links.front().value;
  leaf->textureLink.Assign(data);
  leaf->size.Assign(size);
  // The number of colours is read here and on the next line, before the list is moved away below;
  // moved first, it would look empty.
  leaf->colors.colorMode.Assign(colors.size() > 1 ? 2 : 0);
  leaf->colors.randomPhase.Assign(colors.size() > 1 ? 1 : 0);
  leaf->colors.colors.Assign(std::move(colors));
  return leaf;
}

// A geometry whose particles are the leaf's size (the default size is 0).
template <class G>
G* Sized(G* g) {
  g->size.SetValue(100);
  return g;
}

// Without an argument the point stays at the origin, which is how most leaves use it: they draw a
// particle right where their stem puts it.
ZQK_PSGeometry_Point* PointAt(base::Vec3 at = {}) {
  auto* g = Sized(new ZQK_PSGeometry_Point());
  g->position.Assign(at);
  return g;
}

// An emitter's timing: `count` per `duration` seconds, each living `lifetime` seconds at
// `speed` pixels per second (jittered by `jitter` percent).
template <class E>
E* Timed(E* e, base::Vec3 at, unsigned count, float lifetime, unsigned speed, unsigned jitter) {
  // The duration itself isn't set here, so the count applies to whatever duration the emitter
  // starts with.
  Sized(e);
  e->position.Assign(at);
  e->count.Assign(count);
  e->lifetime.value = lifetime;
  e->speed.SetValue(speed);
  e->speed.jitter.SetValue(jitter);
  return e;
}

// R is a plain root or a preset, and the result keeps that type. The pool is attached last, when
// all the children are in place.
template <class R>
R* RootAt(R* root, base::Vec3 centre, std::initializer_list<ZQK_PSTree_Node*> children,
          const char16_t* name) {
  root->position.Assign(centre);
  root->name = name;
  for (ZQK_PSTree_Node* child : children) Append(root->children, child, root);
  root->AttachPool();
  return root;
}

// Fills a root that the caller has made, so that the plain tree and the preset get the same
// fountain.
void FillFountain(ZQK_PSTree_Root* root, base::Vec3 centre) {
  // At the nominal speed a drop going straight up slows from 70 px/s to a stop after about 1.2 s,
  // some 41 pixels up, and is falling again when it dies at 1.5 s.
  auto* jet = Timed(new ZQK_PSGeomEmit_Point(), {}, 16, 1.5f, 70, 20);
  jet->heading.SetValue(90);
  jet->heading.spread.Assign(50);
  jet->forces.gravityMode.Assign(1);
  jet->forces.gravity.SetValue(12);  // 60 px/s^2 down
  RootAt(root, centre,
         {Stem(Geometry(jet), u"jet",
               {ShapeLeaf(Geometry(PointAt()), ParticleShape::kBubble, 12, {0xFFE0C0}, u"drops")})},
         u"Fountain");
}

}  // namespace

// Shows four kinds of emitter in one tree, each under its own stem. Their positions are small
// offsets that keep them apart around the root's centre: left, right, above and below.
ZQK_PSTree_Root* EmitterTree(base::Vec3 centre) {
  // Point: a spinning spray falling back under gravity, drawn from a 4 x 2 atlas of the puff.
  auto* point = Timed(new ZQK_PSGeomEmit_Point(), {-40, 0, 0}, 12, 1.6f, 50, 30);
  point->heading.SetValue(90);
  point->heading.spread.Assign(90);
  point->startDistance.Assign(4);
  point->forces.gravityMode.Assign(1);
  // In the same unit as the fountain's gravity, where 12 is 60 px/s^2, so 8 is 40 px/s^2.
  point->forces.gravity.SetValue(8);
  auto* atlasGeometry = PointAt();
  atlasGeometry->spin.orientation.Assign(2);
  atlasGeometry->spin.spinSpeed.SetValue(40);  // 2 rad/s
  atlasGeometry->spin.spinDirection.Assign(2);
  auto* atlas = ShapeLeaf(Geometry(atlasGeometry), ParticleShape::kShape3, 16,
                          {0x40A0FF, 0x80E0FF}, u"atlas");
  // Starts from the link data that ShapeLeaf has set, so the picture stays and only the grid
  // changes, to 8 cells.
  VQ_NamedFileLinkData grid = atlas->textureLink.value;
  grid.columns = 4;
  grid.rows = 2;
  atlas->textureLink.Assign(grid);
  // Sector: a ring bursting outwards.
  auto* sector = Timed(new ZQK_PSGeomEmit_Sector(), {40, 0, 0}, 20, 1.2f, 25, 0);
  sector->birth.spread.Assign(360);
  sector->startDistance.Assign(10);
  sector->heading.spread.Assign(360);
  // Rect: a strip raining down.
  auto* rect = Timed(new ZQK_PSGeomEmit_Rect(), {0, -36, 0}, 10, 1.0f, 30, 0);
  rect->width.Assign(90);
  rect->height.Assign(6);
  rect->heading.SetValue(270);
  rect->heading.spread.Assign(20);
  // Stream: a band between two points whose particles slow with their distance from it.
  auto* stream = Timed(new ZQK_PSGeomEmit_Stream(), {0, 34, 0}, 12, 1.5f, 30, 10);
  // The two ends are 100 pixels apart, level with each other and on either side of the emitter's
  // position.
  stream->pointA.Assign({-50, 0, 0});
  stream->pointB.Assign({50, 0, 0});
  stream->firstEdge.SetValue(60);
  stream->secondEdge.SetValue(120);
  stream->perspective.Assign(1);
  // Made ahead of the tree because its blend has to be set; the leaves that need nothing more are
  // made in place below.
  auto* sphere = ShapeLeaf(Geometry(PointAt()), ParticleShape::kSphere, 10, {0xFFFFFF}, u"sum");
  sphere->blend.Assign(1);
  return RootAt(
      new ZQK_PSTree_Root(), centre,
      {Stem(Geometry(point), u"point", {atlas}),
       Stem(Geometry(sector), u"sector",
            {ShapeLeaf(Geometry(PointAt()), ParticleShape::kShape1, 10, {0xFFFF60}, u"ring")}),
       Stem(Geometry(rect), u"rect",
            {ShapeLeaf(Geometry(PointAt()), ParticleShape::kRainDrop, 10, {0xFFC080}, u"rain")}),
       Stem(Geometry(stream), u"stream", {sphere})},
      u"Emitters");
}

// The leaf hangs straight from the root with no stem between them, since the swarm geometry itself
// supplies the 14 particles.
ZQK_PSTree_Root* SwarmTree(base::Vec3 centre) {
  auto* swarm = Sized(new ZQK_PSGeometry_Swarm());
  swarm->count.Assign(14);
  swarm->speed.SetValue(25);
  swarm->changeFrequency.SetValue(45);
  swarm->inertia.SetValue(10);
  // The swarm's area, 100 x 60 pixels. The leaf has three colours, so each particle gets a random
  // one.
  swarm->width.Assign(100);
  swarm->height.Assign(60);
  swarm->sizeOscillation.mode.Assign(1);
  return RootAt(new ZQK_PSTree_Root(), centre,
                {ShapeLeaf(Geometry(swarm), ParticleShape::kShape2, 16,
                           {0x60FFFF, 0xFF80FF, 0x80FF80}, u"swarm")},
                u"Swarm");
}

// Shows two ways to leave a trail: a trace leaf that draws behind moving sparks, and a trace
// geometry under a stem that turns one wandering point into a chain.
ZQK_PSTree_Root* TraceTree(base::Vec3 centre) {
  auto* sparks = Timed(new ZQK_PSGeomEmit_Point(), {0, 20, 0}, 3, 2.0f, 60, 20);
  sparks->heading.SetValue(90);
  sparks->heading.spread.Assign(120);
  sparks->forces.gravityMode.Assign(1);
  sparks->forces.gravity.SetValue(6);
  // The trail shares the sparks' stem with the "heads" leaf, so both draw the same particles: one
  // the path, the other the bright tip.
  auto* trail = ShapeLeaf<ZQK_PSTree_Trace>(Geometry(PointAt()), ParticleShape::kShape1, 5,
                                            {0xFFD080}, u"trail");
  // At the nominal 60 px/s a trail is about 60 x 0.6 = 36 pixels long.
  trail->pointLifetime.value = 0.6f;
  trail->trailOpacity.p2.SetValue(0);  // fading over each point's life
  trail->blend.Assign(1);
  // A point wandering on a Lissajous curve, and the chain of points it leaves.
  auto* wander = PointAt({0, -10, 0});
  wander->vibrationAlong.mode.Assign(1);
  wander->vibrationAlong.amplitude.SetValue(20);
  // The two frequencies are 20 and 30, a ratio of 2 to 3, so the curve closes and repeats. Equal
  // values would give only a line or an ellipse.
  wander->vibrationAlong.frequency.SetValue(20);
  wander->vibrationAcross.mode.Assign(1);
  wander->vibrationAcross.amplitude.SetValue(45);
  wander->vibrationAcross.frequency.SetValue(30);
  // The chain is a stem inside the "wander" stem: the outer one moves the point, the inner one
  // keeps its past places and the beads are drawn at those.
  return RootAt(
      new ZQK_PSTree_Root(), centre,
      {Stem(Geometry(sparks), u"sparks",
            {trail, ShapeLeaf(Geometry(PointAt()), ParticleShape::kShape1, 8, {0xFFFFFF}, u"heads")}),
       Stem(Geometry(wander), u"wander",
            {Stem(Geometry(new ZQK_PSGeometry_Trace()), u"chain",
                  {ShapeLeaf(Geometry(PointAt()), ParticleShape::kShape1, 6, {0x80FF80},
                             u"beads")})})},
      u"Trace");
}

ZQK_PSTree_Root* BalloonTree(base::Vec3 centre) {
  auto* line = Timed(new ZQK_PSGeomEmit_Rect(), {0, 40, 0}, 2, 5.0f, 18, 30);
  line->width.Assign(120);
  line->heading.SetValue(90);
  line->heading.spread.Assign(16);
  // The shape given here is only a start, since its picture is replaced below.
  auto* balloons = ShapeLeaf<ZQK_PartyBalloon>(
      Geometry(PointAt()), ParticleShape::kShape1, 22, {0x3030FF, 0x30D0FF, 0xFF6030, 0x40D040},
      u"balloons");
  VQ_NamedFileLinkData pictures = balloons->textureLink.value;
  // The library picture has to go first, or the balloon pictures would be added behind it. The
  // body comes first in the list and so also becomes the single link.
  pictures.links.clear();
  for (const char* file : {"balloon_body.png", "balloon_light.png", "balloon_shade.png"})
    pictures.links.push_back(EmbeddedImageLink(kPictures / file));
  pictures.link = pictures.links.front().value;
  balloons->textureLink.Assign(pictures);
  balloons->lightMap1Opacity.SetValue(90);
  balloons->lightMap2Opacity.SetValue(70);
  return RootAt(new ZQK_PSTree_Root(), centre, {Stem(Geometry(line), u"line", {balloons})},
                u"Balloons");
}

// The two fountains have the same settings and the same white leaf, and differ in place, glow mode
// and glow colour.
ZQK_PSTree_Root* GlowTree(base::Vec3 centre) {
  // Makes a new emitter on each call, because a stem takes over the geometry it is given.
  const auto fountain = [](float x) {
    auto* e = Timed(new ZQK_PSGeomEmit_Point(), {x, 20, 0}, 14, 1.4f, 45, 30);
    e->heading.SetValue(90);
    e->heading.spread.Assign(40);
    return Geometry(e);
  };
  auto* normal = ShapeLeaf(Geometry(PointAt()), ParticleShape::kShape1, 14, {0xFFFFFF}, u"glow1");
  normal->glowMode.Assign(1);
  // Colours hold red in the lowest byte: 0x0040A0FF is red 255, green 160, blue 64. Read as the
  // usual RGB it would be a blue.
  normal->glowColor.Assign(0x0040A0FF);  // orange
  normal->glowBrightness.SetValue(250);
  normal->glowPasses.Assign(1);
  auto* screen = ShapeLeaf(Geometry(PointAt()), ParticleShape::kShape1, 14, {0xFFFFFF}, u"glow2");
  screen->glowMode.Assign(2);
  screen->glowColor.Assign(0x00FFC040);  // sky blue
  screen->glowBrightness.SetValue(250);
  screen->glowPasses.Assign(1);
  return RootAt(new ZQK_PSTree_Root(), centre,
                {Stem(fountain(-30), u"left", {normal}), Stem(fountain(30), u"right", {screen})},
                u"Glow");
}

ZQK_PSTree_Root* FountainTree(base::Vec3 centre) {
  auto* root = new ZQK_PSTree_Root();
  FillFountain(root, centre);
  return root;
}

// The preset is filled through its root base and then gets its own values, so it must be kept by
// its full type here.
ZQK_PtclSysPreset* FountainPreset(base::Vec3 centre) {
  auto* preset = new ZQK_PtclSysPreset();
  FillFountain(preset, centre);
  preset->value = 1;
  preset->floats = {0.5f, 1.0f};
  preset->values.emplace_back(3u);
  return preset;
}

// The centres are fixed scene pixels, from 72 to 220 across and 64 to 190 down, and aren't scaled
// to the picture. The fountain appears here as a preset, so the scene holds both kinds of root.
void AddTreeObjects(VQ_SlideContainer& slide) {
  AddObject(slide, EmitterTree({72, 72, 0}));
  AddObject(slide, SwarmTree({190, 64, 0}));
  AddObject(slide, TraceTree({72, 190, 0}));
  AddObject(slide, BalloonTree({190, 180, 0}));
  AddObject(slide, GlowTree({128, 128, 0}));
  AddObject(slide, FountainPreset({220, 120, 0}));
}

std::vector<uint8_t> BuildTreeScene(const std::filesystem::path& picture) {
  return WriteScene(Form::kCurrent, [&](VQ_SlideShow_Light& show) {
    VQ_SlideContainer* slide = AddPictureSlide(show, u"Tree", picture);
    slide->mode = 1;  // one slide that stays
    AddTreeObjects(*slide);
  });
}

}  // namespace scenebuild
