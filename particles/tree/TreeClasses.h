// Registration of the particle-tree classes: the eleven nodes and geometries in the tree
// registry, the root and the preset in the scene-object registry. Called by
// RegisterParticleClasses.
#pragma once

void RegisterTreeClasses();
