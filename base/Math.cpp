// Out-of-line math functions (see Math.h).
#include "base/Math.h"
