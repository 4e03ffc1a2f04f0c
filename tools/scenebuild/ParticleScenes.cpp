#include "tools/scenebuild/ParticleScenes.h"

#include "particles/system/ZQK_ParticleAppearance.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "tools/scenebuild/SceneBuilder.h"

namespace scenebuild {

void UseOurParticleLook(ZQK_ParticleAppearance& look, ParticleShape shape) {
  const int id = static_cast<int>(shape);
  look.effectLink = LibraryEffectLink(kParticleEffectId);
  VQ_NamedFileLinkData data = look.textureLink.value;
  data.links.assign(1, LibraryImageLink(id));
  data.link = data.links.front().value;
  if (const char16_t* name = ShapeNameForIndex(id - static_cast<int>(ParticleShape::kShape1)))
    data.name = name;
  look.textureLink.Assign(data);
  look.shapeName.Assign(data.name);
}

void UseOurParticleLook(ZQK_ParticleAppearance& look, const VQ_ImageFileLink& picture) {
  look.effectLink = LibraryEffectLink(kParticleEffectId);
  VQ_NamedFileLinkData data = look.textureLink.value;
  data.links.assign(1, picture);
  data.link = picture.value;
  look.textureLink.Assign(data);
}

}  // namespace scenebuild
