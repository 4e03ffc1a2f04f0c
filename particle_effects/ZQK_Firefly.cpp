// Fireflies: the trail behind the wanderers, the two layers and the record.
#include "particle_effects/ZQK_Firefly.h"

#include "screenfx/VQ_2D_Light.h"

// Draws wandering particles and the trail they leave, both from one pool and through one mech.
// Update moves the wanderers before the trail, since the trail emits from their list, while Render
// draws the trail first so that it lies underneath. Records likewise hold the trail ahead of the
// animation.
ZQK_Firefly::ZQK_Firefly() : trail(pool.Get()) {}

// The base is copied first, so this object's pool exists by the time the trail asks for it.
ZQK_Firefly::ZQK_Firefly(const ZQK_Firefly& other)
    : ZQK_BrownAnimation(other), trail(other.trail, pool.Get()) {}

void ZQK_Firefly::AttachMech(ZQK_ParticleSystemMech* render) {
  trail.appearance.LoadTextures();
  trail.appearance.LoadEffects();
  ZQK_BrownAnimation::AttachMech(render);
  render->SetLayerCount(2);
}

void ZQK_Firefly::Update(double time) {
  // Runs before the mech check, so the wanderers keep advancing without a mech while the trail
  // does not.
  const float step = Advance(time);
  if (mech == nullptr) return;
  appearance.WriteVertices(particles, *mech, appearance.size.value, 1);
  trail.Update(particles, static_cast<float>(appearance.size.value), step);
  trail.appearance.WriteVertices(trail.trail, *mech, trail.appearance.size.value, 0);
}

void ZQK_Firefly::Render(VQ_2D_Light* target, int* lightMapCounter) {
  if (target == nullptr || mech == nullptr) return;
  // Switched as the other systems switch (false): replacing would make the light force its
  // One/Zero blend on the particle passes, so every quad would overwrite the map as a square.
  if (trail.appearance.glowMode.value == 2 && lightMapCounter != nullptr)
    target->SwitchLightMap(*lightMapCounter, false);
  trail.appearance.Render(*mech, 0, *target);
  if (appearance.glowMode.value == 2 && lightMapCounter != nullptr)
    target->SwitchLightMap(*lightMapCounter, false);
  appearance.Render(*mech, 1, *target);
}

int ZQK_Firefly::DrawsToLightMap() const {
  // Tests the same glow mode as the switches in Render, so the two must change together; both
  // looks glowing gives 2.
  return (trail.appearance.glowMode.value == 2 ? 1 : 0) + (appearance.glowMode.value == 2 ? 1 : 0);
}

// ---- record ----

bool ZQK_Firefly::Read(VQ_Archive& ar, int32_t version) {
  trail.Read(ar);
  zqk_string name;
  int32_t animationVersion = 0;
  ar->ReadRecordHead(name, animationVersion);
  const bool ok = ZQK_BrownAnimation::Read(ar, animationVersion);
  // Has to wait until the base has loaded the system's look, which is what gets split.
  if (version <= 1) SplitOldLook();
  return ok;
}

void ZQK_Firefly::SplitOldLook() {
  ZQK_ParticleAppearance& look = appearance;
  ZQK_ParticleAppearance& trailLook = trail.appearance;
  // A copy, so the list stays whole while both texture links are replaced. With pictures A and B
  // the trail gets A and the system B; with A alone both use A.
  const std::vector<VQ_ImageFileLink> links = look.textureLink.value.links;
  if (!links.empty()) {
    VQ_NamedFileLinkData data = trailLook.textureLink.value;
    data.links.assign(1, links[0]);
    data.link = links[0].value;
    trailLook.textureLink.SetValue(data);
  }
  trailLook.colors.Assign(look.colors);
  trailLook.effectLink = look.effectLink;
  if (links.size() >= 2) {
    VQ_NamedFileLinkData data = look.textureLink.value;
    data.links.assign(1, links[1]);
    data.link = links[1].value;
    look.textureLink.SetValue(data);
  }
}

bool ZQK_Firefly::Write(VQ_Archive& ar) {
  ar->WriteRecordHead(kClassName, kVersion);
  trail.Write(ar);
  return WriteAnimation(ar);
}
