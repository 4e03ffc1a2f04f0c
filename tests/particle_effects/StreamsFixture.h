// Test support for the stream, vortex, ray and rain systems: the framework's null-device system
// fixture with the particle effects registered, any library picture as the look, and a system
// run as the player runs it (attached and reset, pre-warmed only when asked).
#pragma once

#include "particle_effects/ParticleEffectClasses.h"
#include "tests/particles/NullSystemFixture.h"

namespace streams_test {

class SystemFixture : public particle_test::NullSystemTest {
 protected:
  void SetUp() override {
    NullSystemTest::SetUp();
    RegisterParticleEffectClasses();
  }
  // Our particle effect over library picture `image`, `size` wide.
  static void OurLook(ZQK_ParticleAppearance& look, int image = 2022, unsigned size = 8) {
    NullSystemTest::OurLook(look);
    VQ_NamedFileLinkData data;
    data.links.assign(1, VQ_ImageFileLink(image, kLibraryFileName));
    look.textureLink.Assign(data);
    look.size.Assign(size);
  }
  template <class System>
  System& Run(System* system, bool prewarm = false) {
    if (!prewarm) system->timing.value = 1;  // the reset clears instead of pre-warming
    NullSystemTest::Run(system);
    return *system;
  }
  ZQK_ParticleSystemMech& Mech() { return *mech_; }
};

}  // namespace streams_test
