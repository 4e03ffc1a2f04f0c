// Registration of the particle systems built on the framework (ribbon lines and the others).
#pragma once

// Registers every particle-effect class, after the framework's own. Safe to call more than once
// and from several threads.
void RegisterParticleEffectClasses();
