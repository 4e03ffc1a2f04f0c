// The shader-effect scene classes: pattern brushes, background copy, waves, water, lights.
#pragma once

void RegisterShaderEffectClasses();
