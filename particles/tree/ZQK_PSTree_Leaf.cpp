// The tree leaves: the quad leaf with its glow, the trace leaf's ribbons, the party balloon,
// and their records.
#include "particles/tree/ZQK_PSTree_Leaf.h"

#include <algorithm>
#include <cmath>

#include "gfx/effect/Effect.h"
#include "host/render/ZQK_RenderContext.h"
#include "particles/system/RecordFields.h"
#include "particles/system/ZQK_ParticleAppearance.h"
#include "particles/tree/ZQK_PtclSys_Mesh.h"
#include "scene/params/ParamRecords.h"
#include "scene/registry/StartupObjects.h"
#include "scene/resources/ResourceDevice.h"
#include "scene/resources/VQ_DocResManager.h"
#include "screenfx/VQ_2D_Light.h"

namespace {

using particle_records::ReadI32;
using particle_records::ReadU32;
using particle_records::Store;

// Caps how far one update can move the animation, so a long stall does not skip many frames at
// once.
constexpr float kMaxTextureStep = 0.2f;

// A colour channel or alpha as a byte: truncated, held to 0..255, NaN as 0.
uint32_t ByteOf(float v) {
  // The negated test is what catches NaN: comparing with NaN is false, so it returns 0 here and
  // never reaches the cast.
  if (!(v > 0.0f)) return 0;
  // Tested before the cast because converting a float outside the target's range is undefined;
  // infinity ends here too.
  if (v >= 255.0f) return 255;
  return static_cast<uint32_t>(v);
}

// Channels are expected in 0..255, not 0..1. With a = 128 and rgb = (255, 64, 0) the result is
// 0x80FF4000.
uint32_t PackColor(float a, const base::Vec3& rgb) {
  return ByteOf(a) << 24 | ByteOf(rgb.x) << 16 | ByteOf(rgb.y) << 8 | ByteOf(rgb.z);
}

void SetVertex(DX_V::PCT& v, const base::Vec3& p, uint32_t color, float u, float tv) {
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
  v.color = color;
  v.u = u;
  v.v = tv;
}

// The layer's quads with stage 0 = the frame times the vertex colour, alpha blended (added
// when `additive`): how a leaf draws when its tree has no effect.
void DrawFixedFunction(const ZQK_QuadMesh& layer, gfx::Texture* frame, bool additive) {
  gfx::Device* device = GetResourceDevice();
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  if (device == nullptr || context == nullptr || layer.quadCount <= 0) return;
  using gfx::RenderState;
  using gfx::TextureStageState;
  const auto U = [](auto e) { return static_cast<uint32_t>(e); };
  // Without an effect there are no shader parameters, so the matrices go to the device itself.
  device->SetTransform(gfx::TransformState::View, context->view);
  device->SetTransform(gfx::TransformState::Projection, context->projection);
  context->SetWorld(layer.mesh.world);
  device->SetTexture(0, frame);
  device->SetTextureStageState(0, TextureStageState::ColorOp, U(gfx::TextureOp::Modulate));
  device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaDiffuse);
  // Alpha is modulated like the colour, so the per-particle opacity in the vertex alpha scales the
  // texture's own alpha.
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::Modulate));
  device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::kTaTexture);
  device->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::kTaDiffuse);
  device->SetRenderState(RenderState::AlphaBlendEnable, 1);
  device->SetRenderState(RenderState::SrcBlend, U(gfx::Blend::SrcAlpha));
  // One keeps the background whole and adds to it. The source is still weighted by its alpha, so
  // opacity fades an additive layer as well.
  device->SetRenderState(RenderState::DestBlend,
                         U(additive ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
  layer.mesh.DrawQuads(*device, 0, layer.quadCount);
  // Back to the stage and blend states the slide's other draws expect.
  device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::kTaCurrent);
  device->SetTextureStageState(0, TextureStageState::AlphaOp, U(gfx::TextureOp::SelectArg1));
  device->SetTextureStageState(0, TextureStageState::AlphaArg2, gfx::kTaCurrent);
  // Four settings are put back in all; the blend enable, the source blend, the texture and the
  // transforms stay as this draw set them.
  device->SetRenderState(RenderState::DestBlend, U(gfx::Blend::InvSrcAlpha));
}

// Reads the version, then the base fields. The qualified call bypasses virtual dispatch; a plain
// node.Read would re-enter the derived Read that called this and recurse.
bool ReadNodeRecord(VQ_Archive& ar, ZQK_PSTree_Node& node) {
  return node.ZQK_PSTree_Node::Read(ar, ar->ReadRecordVersion());
}

// Same as ReadNodeRecord one level up: the trace and balloon leaves use it to read the leaf record
// nested after their own fields.
bool ReadLeafRecord(VQ_Archive& ar, ZQK_PSTree_Leaf& leaf) {
  return leaf.ZQK_PSTree_Leaf::Read(ar, ar->ReadRecordVersion());
}

}  // namespace

// ---- leaf ----

ZQK_PSTree_Leaf::ZQK_PSTree_Leaf() : glowEffectLink(kBlurEffectId, kLibraryFileName) {
  textureClock.SetScale(0.01f, 0.0f);
  textureClock.SetValue(1);
  glowBrightness.SetScale(0.02f, 0.0f);
}

ZQK_PSTree_Leaf::~ZQK_PSTree_Leaf() { textures.clear(); }

int ZQK_PSTree_Leaf::DrawsToLightMap() { return glowMode.value == 2 ? 1 : 0; }

// born_ is a scratch list: the geometry fills it with just the new particles, so older ones do not
// get a second colour transform. It is emptied again so that no handles linger between calls.
void ZQK_PSTree_Leaf::Spawn(const ZQK_PtclHandle& parent) {
  if (!geometry) return;
  born_.clear();
  geometry->SpawnFrom(parent, born_);
  for (const ZQK_PtclHandle& p : born_) p->Attach<PtclTr_Color>(&colors);
  born_.clear();
}

// `last` takes the whole dt while `total`, which picks the frame, takes the capped and scaled
// step. With dt = 0.5 and a speed result of 2, last grows by 0.5 and total by 0.2 * 2 = 0.4. All
// sets are stepped to the same total, which keeps them in time with each other.
void ZQK_PSTree_Leaf::StepTextures(float dt) {
  textureClock.last += dt;
  textureClock.step = std::min(dt, kMaxTextureStep) * textureClock.result;
  textureClock.total += textureClock.step;
  for (VQ_TextureFrames& t : textures) {
    if (reverseAnimation.value != 0) {
      t.StepBackward(textureClock.total);
    } else {
      t.StepForward(textureClock.total);
    }
  }
}

int ZQK_PSTree_Leaf::Update(float dt, const ZQK_PtclList&) {
  StepTextures(dt);
  if (geometry) geometry->SweepParticles(dt);
  // Matches the one layer that BuildGeometry and Render each advance `next` by.
  return 1;
}

const VQ_TextureFrames* ZQK_PSTree_Leaf::FirstTexture() const {
  return textures.empty() ? nullptr : &textures.front();
}

// The range check lets callers ask for a set the link may not have, as the balloon does with sets
// 1 and 2.
gfx::Texture* ZQK_PSTree_Leaf::Frame(size_t i) const {
  return i < textures.size() ? textures[i].CurrentFrame() : nullptr;
}

ZQK_QuadMesh* ZQK_PSTree_Leaf::TakeLayer(ZQK_PtclSys_Mesh& mesh, int& next, int n) {
  ZQK_QuadMesh* layer = mesh.Layer(next);
  // Advanced before the null check, so the following leaves still find their own layers when this
  // one is missing.
  next += 1;
  if (layer == nullptr) return nullptr;
  // The count still goes through to the layer as 0, otherwise the previous frame's quads would be
  // drawn again.
  if (Frame(0) == nullptr) n = 0;
  layer->mesh.ReserveQuads(n);
  // The buffer may hold fewer quads than asked for. Asking for 500 with room for 300 gives 300,
  // and the writers stop there, leaving out the end of their list.
  layer->quadCount = std::min(n, layer->mesh.QuadCapacity());
  return layer;
}

void ZQK_PSTree_Leaf::BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) {
  const ZQK_PtclList& list = Particles();
  ZQK_QuadMesh* layer = TakeLayer(mesh, next, static_cast<int>(list.size()));
  if (layer == nullptr || layer->quadCount == 0) return;
  DX_V::PCT* v = layer->mesh.LockQuads(0, layer->quadCount);
  if (v == nullptr) return;
  const VQ_TextureFrames* texture = FirstTexture();
  const float aspect = texture != nullptr ? texture->aspect : 1.0f;
  const float U = texture != nullptr ? texture->factorX : 1.0f;
  const float V = texture != nullptr ? texture->factorY : 1.0f;
  float left = 0.0f, right = U, top = 0.0f, bottom = V;
  // Flips swap texture edges, not corners, so the vertex order of the quad stays the same.
  if (flipH.value != 0) std::swap(left, right);
  if (flipV.value != 0) std::swap(top, bottom);
  // The order pairs with `corners` below: -W+H, -W-H, +W+H, +W-H. The +H side therefore carries
  // the bottom edge of the texture.
  const float us[4] = {left, left, right, right}, vs[4] = {bottom, top, bottom, top};
  const float width = static_cast<float>(size.value);
  // Height over width of one atlas cell. A texture of aspect 0.5 with 4 columns and 2 rows gives 4
  // * 0.5 / 2 = 1, a square cell. Rows() is at least 1, so the division is defined.
  const float cellAspect = static_cast<float>(Columns()) * aspect / static_cast<float>(Rows());
  const float opacity = OpacityByte();
  for (int q = 0; q < layer->quadCount; ++q, v += 4) {
    const ZQK_PtclSys_Particle& p = *list[static_cast<size_t>(q)];
    // Factor slot 1 scales size and slot 2 scales opacity; the trace leaf fills the same slots on
    // its points.
    const float s = width * p.FactorProduct(1);
    const float alpha = opacity * p.FactorProduct(2);
    // W and H are half edges, so the quad spans s in total. Transforming them as normals applies
    // the matrix's rotation and scale but not its translation; the position comes from the centre
    // c.
    const base::Vec3 W = base::Vec3TransformNormal({s, 0, 0}, p.matrix) * 0.5f;
    const base::Vec3 H = base::Vec3TransformNormal({0, s * cellAspect, 0}, p.matrix) * 0.5f;
    const base::Vec3 c = p.WorldPosition();
    const base::Vec3 corners[4] = {c - W + H, c - W - H, c + W + H, c + W - H};
    const uint32_t color = PackColor(alpha, p.color);
    // Maps the texture coordinates into the particle's atlas cell. With cellSize.x = 0.25 and
    // cellOffset.x = 0.5, a u of 0..1 becomes 0.5..0.75.
    for (int i = 0; i < 4; ++i)
      SetVertex(v[i], corners[i], color, us[i] * p.cellSize.x + p.cellOffset.x,
                vs[i] * p.cellSize.y + p.cellOffset.y);
  }
  layer->mesh.vertices.Unlock();
}

// Draws the layer into the glow surface, blurs it there, then draws the blurred image over the
// whole target, tinted with the glow colour. Without the surface's textures, as when the scene
// size was zero at creation, there is no glow.
void ZQK_PSTree_Leaf::DrawGlow(const ZQK_QuadMesh& layer, gfx::Effect& effect,
                               VQ_2D_Light& target) {
  if (!glowSurface.textureA || !glowSurface.textureB) return;
  effect.SetTexture("Texture0", Frame(0));
  glowSurface.BeginRender(target);
  DrawQuadMesh(layer.mesh, layer.quadCount, &effect, "BlendNormal");
  const VQ_Texture blurred = glowSurface.EndRender(target, glowPasses.value);
  effect.SetTexture("Texture0", blurred.Get());
  // A COLORREF keeps red in its low byte. 0x00336699 gives red 0x99 / 255 = 0.6, green 0.4 and
  // blue 0.2.
  const COLORREF c = glowColor.value;
  const float rgb[3] = {static_cast<float>(c & 0xFF) / 255.0f,
                        static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                        static_cast<float>((c >> 16) & 0xFF) / 255.0f};
  effect.SetFloatArray("GlowColor", rgb, 3);
  effect.SetFloat("GlowBrightness", glowBrightness.result);
  // Mode 2 also gives the technique the target's own texture as Background; other positive modes
  // take the normal technique without it.
  if (glowMode.value == 2) {
    VQ_Texture* background = target.GetTargetTextureSlot();
    effect.SetTexture("Background", background != nullptr ? background->Get() : nullptr);
    effect.SetTechnique("DrawGlowScreen");
  } else {
    effect.SetTechnique("DrawGlowNormal");
  }
  target.DrawWithEffect(target.GetScreenQuad(), &effect);
}

void ZQK_PSTree_Leaf::DrawLayer(const ZQK_QuadMesh* layer, gfx::Effect* effect,
                                VQ_2D_Light* target, const char* technique) {
  if (layer == nullptr) return;
  if (effect == nullptr) {
    DrawFixedFunction(*layer, Frame(0), blend.value == 1);
    return;
  }
  // The glow goes first so that the sharp quads land on top of it.
  if (glowMode.value > 0 && target != nullptr) DrawGlow(*layer, *effect, *target);
  // Needed again after a glow, which leaves the blurred image in Texture0.
  effect->SetTexture("Texture0", Frame(0));
  DrawQuadMesh(layer->mesh, layer->quadCount, effect, technique);
}

// Walks the layers exactly as BuildGeometry did, one per leaf, so both passes must visit the
// leaves in the same order.
void ZQK_PSTree_Leaf::Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect,
                             VQ_2D_Light* target, int* lightMapCounter) {
  const bool switches =
      effect && DrawsToLightMap() == 1 && target != nullptr && lightMapCounter != nullptr;
  // Comes before the layer is even looked up, and so happens for a null or empty layer too.
  if (switches) target->SwitchLightMap(*lightMapCounter, true);
  const ZQK_QuadMesh* layer = mesh.Layer(next);
  next += 1;
  DrawLayer(layer, effect.Get(), target, BlendTechnique());
  // The replacing switch belongs to this leaf: the tree's later leaves blend as usual.
  if (switches) target->drawFlags &= ~1;
  effect.Reset();
}

// The old sets go first, so without a resource manager the leaf is left with none and draws no
// quads. Sets follow the order of the link's images, which the balloon relies on for its three
// textures.
void ZQK_PSTree_Leaf::ReloadTextures() {
  textures.clear();
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot()) {
    for (const VQ_ImageFileLink& link : textureLink.value.links)
      textures.push_back(manager->GetImageTextures(link, kFilterNone));
  }
  // Columns and rows are part of the same link, so the geometry is told of them on each reload.
  if (geometry) geometry->SetAtlas(textureLink.value.columns, textureLink.value.rows);
}

// Static because texturesCtrl_ holds it as a plain function together with the leaf, which comes
// back as the argument.
void ZQK_PSTree_Leaf::OnTexturesChanged(ZQK_PSTree_Leaf* self) { self->ReloadTextures(); }

void ZQK_PSTree_Leaf::CreateDeviceObjects() {
  ReloadTextures();
  const ZQK_RenderContext* context = CurrentRenderContextSlot();
  const auto truncate = [](float v) {
    // Negative sizes, NaN and values past the int range become 0, which skips creating the glow
    // textures below; 1279.6 becomes 1279.
    return (v >= 0.0f && v < 2147483648.0f) ? static_cast<int>(v) : 0;
  };
  glowSurface.fullWidth = context != nullptr ? truncate(context->sceneWidth) : 0;
  glowSurface.fullHeight = context != nullptr ? truncate(context->sceneHeight) : 0;
  if (glowSurface.fullWidth != 0 && glowSurface.fullHeight != 0) glowSurface.CreateTextures();
  // The blur has its own effect, separate from the tree's effect that Render receives.
  if (VQ_DocResManager* manager = CurrentDocResManagerSlot())
    glowSurface.effect = manager->GetEffect(glowEffectLink, kBlurEffectId);
  ZQK_PSTree_Node::CreateDeviceObjects();
}

// Starts after the record head, which the caller has consumed. The fields must be read in the
// order WriteLeaf writes them, flipV before flipH, with the node record last; a change on one side
// needs the same change on the other.
bool ZQK_PSTree_Leaf::Read(VQ_Archive& ar, int32_t) {
  ReadFileLink(ar, glowEffectLink);
  VQ_NamedFileLinkData link = textureLink.value;
  ReadNamedFileLinkData(ar, link);
  textureLink.Assign(link);
  Store(textureClock, ReadU32(ar));
  reverseAnimation.Assign(ReadI32(ar));
  flipV.Assign(ReadI32(ar));
  flipH.Assign(ReadI32(ar));
  size.Assign(ReadU32(ar));
  ReadColorList(ar, colors);
  blend.Assign(ReadI32(ar));
  glowMode.Assign(ReadI32(ar));
  glowSurface.reduction.Assign(ReadU32(ar));
  glowColor.Assign(static_cast<COLORREF>(ReadI32(ar)));
  // Goes through SetValue because DrawGlow uses the scaled `result`, while WriteLeaf stores the
  // unscaled `value`.
  glowBrightness.SetValue(ReadU32(ar));
  glowPasses.Assign(ReadI32(ar));
  return ReadNodeRecord(ar, *this);
}

// Kept apart from the virtual Write so that derived leaves can append this record, head included,
// after their own fields.
bool ZQK_PSTree_Leaf::WriteLeaf(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSTree_Leaf", 1);
  WriteFileLink(ar, glowEffectLink);
  WriteNamedFileLinkData(ar, textureLink.value);
  ar->Write(static_cast<uint32_t>(textureClock.value));
  ar->Write(static_cast<int32_t>(reverseAnimation.value));
  ar->Write(static_cast<int32_t>(flipV.value));
  ar->Write(static_cast<int32_t>(flipH.value));
  ar->Write(static_cast<uint32_t>(size.value));
  WriteColorList(ar, colors);
  ar->Write(static_cast<int32_t>(blend.value));
  ar->Write(static_cast<int32_t>(glowMode.value));
  ar->Write(static_cast<uint32_t>(glowSurface.reduction.value));
  ar->Write(static_cast<int32_t>(glowColor.value));
  ar->Write(static_cast<uint32_t>(glowBrightness.value));
  ar->Write(static_cast<int32_t>(glowPasses.value));
  return WriteNode(ar);
}

bool ZQK_PSTree_Leaf::Write(VQ_Archive& ar) { return WriteLeaf(ar); }

// ---- trace leaf ----

ZQK_PSTree_Trace::ZQK_PSTree_Trace() = default;

ZQK_PSTree_Trace::~ZQK_PSTree_Trace() { Clear(); }

// emplace leaves an existing entry alone, so a known parent gets its old trail. A new one is given
// index trails_.size(), the slot the push_back then fills. The returned reference holds only until
// the next trail is added.
ZQK_PSTree_Trace::Trail& ZQK_PSTree_Trace::TrailOf(const ZQK_PtclHandle& parent) {
  const auto [it, added] = index_.emplace(parent.Get(), trails_.size());
  if (added) trails_.push_back(Trail{parent, {}});
  return trails_[it->second];
}

// Unlike the base leaf, no geometry particle is born here; the parent only gets its ribbon started
// or extended.
void ZQK_PSTree_Trace::Spawn(const ZQK_PtclHandle& parent) {
  if (!parent) return;
  ExtendTrail(parent, TrailOf(parent));
}

void ZQK_PSTree_Trace::ExtendTrail(const ZQK_PtclHandle& parent, Trail& trail) {
  const size_t n = trail.points.size();
  // The first two points are placed whatever their distance, since there is no second-to-last
  // point to measure from yet.
  if (n < 2) {
    NewTrailPoint(parent, trail, 0.0f);
    return;
  }
  const base::Vec3 at = parent->WorldPosition();
  // The last point is a moving tip, so the distance is taken from the fixed point before it. With
  // points at x = 0 and 2, a parent at 4 drags the tip to 4 (distance 4, below 5); at 6 the
  // distance is 6 and a new point is added.
  const float d = base::Vec3Length(at - trail.points[n - 2]->position);
  if (d < kMinSpacing) {
    // The dragged tip keeps its age and transforms; only position, heading and segment length
    // change.
    ZQK_PtclSys_Particle& last = *trail.points[n - 1];
    last.position = at;
    last.direction = base::Vec3Normalize(parent->velocity);
    last.cellSize.x = d;
    return;
  }
  NewTrailPoint(parent, trail, d);
}

// A trail point is a particle of its own, taken from the geometry's pool when there is one. If
// none can be made, the trail just stays as it is for this call.
void ZQK_PSTree_Trace::NewTrailPoint(const ZQK_PtclHandle& parent, Trail& trail, float length) {
  ZQK_PtclHandle h = MakeTreeParticle(geometry ? geometry->pool : nullptr, ZQK_PtclHandle());
  if (!h) return;
  const float life = parent->values[0];
  h->Attach<PtclTr_MaxAge>(pointLifetime.value);
  h->Attach<PtclTr_Color>(&colors);
  h->Attach<PtclTr_AgeTransform>(1, &trailSize);
  h->Attach<PtclTr_AgeTransform>(2, &trailOpacity);
  // These factors are taken once, at the parent's life value now, while the age transforms above
  // follow the point's own age. Without a geometry the factor is a neutral 1.
  h->Attach<PtclTr_PrmMultiplicator>(1, geometry ? geometry->sizeEnvelope.Factor(life) : 1.0f);
  h->Attach<PtclTr_PrmMultiplicator>(2, geometry ? geometry->opacityEnvelope.Factor(life) : 1.0f);
  h->position = parent->WorldPosition();
  h->direction = base::Vec3Normalize(parent->velocity);
  // Trail points use cellSize.x for the length of the segment leading to them, not for an atlas
  // cell; BuildGeometry turns it into a texture step.
  h->cellSize.x = length;
  trail.points.push_back(std::move(h));
}

// Trails are extended before stepping, so a new point already ages in this update. Both the points
// and the trails are then compacted in place, keeping their order, because neighbouring points
// form the ribbon's segments.
int ZQK_PSTree_Trace::Update(float dt, const ZQK_PtclList& parents) {
  StepTextures(dt);
  for (const ZQK_PtclHandle& p : parents) ExtendTrail(p, TrailOf(p));
  size_t kept = 0;
  for (size_t t = 0; t < trails_.size(); ++t) {
    ZQK_PtclList& points = trails_[t].points;
    size_t alive = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (!points[i]->Step(dt)) continue;
      // Moves a survivor down over the gaps: if b of a, b, c, d dies, c goes to slot 1, d to slot
      // 2, and the list is cut to 3. The test avoids moving a handle onto itself.
      if (alive != i) points[alive] = std::move(points[i]);
      ++alive;
    }
    points.resize(alive);
    // An empty trail stays while its parent lives, and a dead parent's trail stays until its last
    // point has died, so the ribbon can run out.
    if (points.empty() && trails_[t].parent->Dead()) {
      index_.erase(trails_[t].parent.Get());
      continue;
    }
    if (kept != t) {
      trails_[kept] = std::move(trails_[t]);
      // The index must follow the move, or TrailOf would return another parent's trail. If trail 1
      // of 0, 1, 2 goes, trail 2 moves to slot 1 and its entry becomes 1.
      index_[trails_[kept].parent.Get()] = kept;
    }
    ++kept;
  }
  trails_.resize(kept);
  return 1;
}

void ZQK_PSTree_Trace::BuildGeometry(ZQK_PtclSys_Mesh& mesh, int& next) {
  int n = 0;
  // A trail of k points has k - 1 segments. Trails of 4, 1 and 0 points need 3 quads; without the
  // test the empty one would count as -1.
  for (const Trail& trail : trails_)
    if (trail.points.size() >= 2) n += static_cast<int>(trail.points.size()) - 1;
  ZQK_QuadMesh* layer = TakeLayer(mesh, next, n);
  if (layer == nullptr || layer->quadCount == 0) return;
  DX_V::PCT* v = layer->mesh.LockQuads(0, layer->quadCount);
  if (v == nullptr) return;
  const VQ_TextureFrames* texture = FirstTexture();
  const float width = static_cast<float>(size.value);
  // Ribbon length covered by one run of the texture. With width 20 and aspect 2 it is 40, so a
  // segment of length 10 advances the texture by 0.25.
  const float span = (texture != nullptr ? texture->aspect : 1.0f) * width;
  const float opacity = OpacityByte();
  int written = 0;
  for (const Trail& trail : trails_) {
    const ZQK_PtclSys_Particle& P = *trail.parent;
    // The parent's current factors scale the whole ribbon each frame, on top of each point's own.
    const float sizeP = P.FactorProduct(1), opacityP = P.FactorProduct(2);
    float tv = 0.0f;
    // i + 1 < size also holds for an empty trail, where size - 1 would wrap around. The bound on
    // `written` keeps the writes inside the locked quads.
    for (size_t i = 0; i + 1 < trail.points.size() && written < layer->quadCount; ++i) {
      const ZQK_PtclSys_Particle& a = *trail.points[i];
      const ZQK_PtclSys_Particle& b = *trail.points[i + 1];
      const float wa = width * a.FactorProduct(1) * sizeP;
      const float wb = width * b.FactorProduct(1) * sizeP;
      const uint32_t ca = PackColor(opacity * a.FactorProduct(2) * opacityP, a.color);
      const uint32_t cb = PackColor(opacity * b.FactorProduct(2) * opacityP, a.color);
      // The heading turned a quarter in the xy plane: (1, 0, 0) gives (0, 1, 0). It is applied to
      // both sides, so the ribbon is 2 * wa across. A point yields the same offset as the end of
      // one segment and the start of the next, which leaves no gap between them.
      const base::Vec3 na = base::Vec3{-a.direction.y, a.direction.x, 0.0f} * wa;
      const base::Vec3 nb = base::Vec3{-b.direction.y, b.direction.x, 0.0f} * wb;
      // A zero size or aspect would make this a division by zero; the texture then stands still
      // along the ribbon.
      const float step = span != 0.0f ? b.cellSize.x / span : 0.0f;
      const base::Vec3 pa = a.WorldPosition(), pb = b.WorldPosition();
      SetVertex(v[0], pb + nb, cb, 1.0f, tv + step);
      SetVertex(v[1], pa + na, ca, 1.0f, tv);
      SetVertex(v[2], pb - nb, cb, 0.0f, tv + step);
      SetVertex(v[3], pa - na, ca, 0.0f, tv);
      tv += step;
      v += 4;
      ++written;
    }
  }
  layer->mesh.vertices.Unlock();
}

// The index holds positions in trails_, so the two must be emptied together.
void ZQK_PSTree_Trace::Clear() {
  trails_.clear();
  index_.clear();
  ZQK_PSTree_Leaf::Clear();
}

// Own fields first, then the nested leaf record, mirroring Write.
bool ZQK_PSTree_Trace::Read(VQ_Archive& ar, int32_t) {
  ar->Read(pointLifetime.value);
  ReadAgeEnvelopeParams(ar, trailSize);
  ReadAgeEnvelopeParams(ar, trailOpacity);
  return ReadLeafRecord(ar, *this);
}

bool ZQK_PSTree_Trace::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PSTree_Trace", 1);
  ar->Write(pointLifetime.value);
  WriteAgeEnvelopeParams(ar, trailSize);
  WriteAgeEnvelopeParams(ar, trailOpacity);
  return WriteLeaf(ar);
}

// ---- party balloon ----

ZQK_PartyBalloon::ZQK_PartyBalloon() {
  lightMap1Opacity.SetScale(0.01f, 0.0f);
  lightMap2Opacity.SetScale(0.01f, 0.0f);
}

// The target and light-map counter are ignored, and the shared DrawLayer is not used, so glow
// settings in the leaf record have no effect here.
void ZQK_PartyBalloon::Render(ZQK_PtclSys_Mesh& mesh, int& next, VQ_Effect effect, VQ_2D_Light*,
                              int*) {
  const ZQK_QuadMesh* layer = mesh.Layer(next);
  next += 1;
  if (layer == nullptr) return;
  if (!effect) {
    DrawFixedFunction(*layer, Frame(0), blend.value == 1);
    return;
  }
  effect->SetTexture("Texture0", Frame(0));
  effect->SetTexture("Texture1", Frame(1));
  effect->SetTexture("Texture2", Frame(2));
  // The base texture's entry is fixed at 1; only the two light maps have adjustable opacity.
  const float opacities[3] = {1.0f, lightMap1Opacity.result, lightMap2Opacity.result};
  effect->SetFloatArray("LightMapsOpacity", opacities, 3);
  DrawQuadMesh(layer->mesh, layer->quadCount, effect.Get(), "PartyBalloon");
  effect.Reset();
}

// The two opacities precede the leaf record, in the order Write stores them.
bool ZQK_PartyBalloon::Read(VQ_Archive& ar, int32_t) {
  lightMap1Opacity.SetValue(ReadU32(ar));
  lightMap2Opacity.SetValue(ReadU32(ar));
  return ReadLeafRecord(ar, *this);
}

bool ZQK_PartyBalloon::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(u"ZQK_PartyBalloon", 1);
  ar->Write(static_cast<uint32_t>(lightMap1Opacity.value));
  ar->Write(static_cast<uint32_t>(lightMap2Opacity.value));
  return WriteLeaf(ar);
}
