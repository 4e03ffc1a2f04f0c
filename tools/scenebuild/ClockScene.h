// The clock of the bundled scenes: our library's dial and hands at a chosen centre and size.
#pragma once

class VQ_SlideContainer;
class VQ_ClockConstructor;

namespace scenebuild {

// A clock centred on (x, y) scene pixels, `size` pixels across, added to the slide.
VQ_ClockConstructor* AddClock(VQ_SlideContainer& slide, int x, int y, unsigned size);

}  // namespace scenebuild
