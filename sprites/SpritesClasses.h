// The sprite module's registration function: every concrete sprite, text and 3D object effect
// enters the scene-object registry here. The bases are read only as base records of concrete
// classes and are not registered. Safe to call more than once.
#pragma once

void RegisterSpritesClasses();
