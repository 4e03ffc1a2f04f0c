// Registration of the particle framework's scene classes (systems in the scene-object
// registry, tree nodes and geometries in the particle-tree registry).
#pragma once

// Registers every particle-system and particle-tree class of the framework, after the scene
// document's own. Safe to call more than once and from several threads.
void RegisterParticleClasses();
