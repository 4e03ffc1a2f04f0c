#include "tools/scenebuild/ParticleScenes.h"

#include "particles/system/ZQK_ParticleAppearance.h"
#include "particles/system/ZQK_ParticleSystemCtrl.h"
#include "scene/resources/VQ_DocResManager.h"
#include "scene/slides/VQ_SlideContainer.h"

namespace scenebuild {

void UseOurParticleLook(ZQK_ParticleAppearance& look, ParticleShape shape) {
  const int id = static_cast<int>(shape);
  look.effectLink = VQ_HLSLEffectFile(kParticleEffectId, kLibraryFileName);
  VQ_NamedFileLinkData data = look.textureLink.value;
  data.links.assign(1, VQ_ImageFileLink(id, kLibraryFileName));
  data.link = data.links.front().value;
  if (const char16_t* name = ShapeNameForIndex(id - static_cast<int>(ParticleShape::kShape1)))
    data.name = name;
  look.textureLink.Assign(data);
  look.shapeName.Assign(data.name);
}

VQ_ABObj_Constructor* AddObject(VQ_SlideContainer& slide, VQ_ABObj_Constructor* object) {
  slide.objects.push_back(object);
  return object;
}

}  // namespace scenebuild
