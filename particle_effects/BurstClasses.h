// Registration of the bursts, fountains, splashes, sprays and their effects.
#pragma once

// Enters the thirteen classes in the scene-object registry (once).
void RegisterBurstClasses();
