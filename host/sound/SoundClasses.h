// Enters the sound objects in the scene-object registry.
#pragma once

// Registers "VQ_MP3_Constructor" and "VQ_WAV_Constructor" (and the scene module's own classes,
// which their records need). Safe to call more than once and from several threads.
void RegisterSoundClasses();
