// Registration of the generator classes. The bases in base/ are abstract and read only as the
// base records of concrete generators, so they are not registered themselves.
#include "generators/Generators.h"

#include "screenfx/VQ_2D_Light.h"

void RegisterGeneratorsClasses() { RegisterScreenfxClasses(); }
