// Test support: minimal scenes written by hand from the record grammar, in both forms.
#pragma once

#include <string>

#include "tests/slides/SceneBytes.h"

namespace scenebytes {

// One slide "name" (fade-in 1, fade-out 1, show 10) on a plain 2D light of version 1, with
// the given object records (count first) and no sounds.
inline Bytes Slide(const std::string& name, const Bytes& objectList = I32(0),
                   const std::string& lightClass = "VQ_2D_Light") {
  return Cat({Head("VQ_SlideContainer", 6), I32(0), F32(1.0f), F32(1.0f), F32(10.0f), I32(0),
              W(name), Head(lightClass, 1), objectList, I32(0)});
}
inline Bytes Root(const Bytes& slides, int32_t count = 1) {
  return Cat({Head("VQ_SlideShow_Light", 1), I32(count), slides, I32(0)});
}
inline Bytes Manager() {
  return Cat({Head("VQ_DocResManager", 4), I32(0), I32(0), I32(0), I32(0), I32(0)});
}
inline Bytes CurrentForm(int number, const Bytes& root) {
  return Cat({W("ZEQ v 2.0.0"), I32(number), ProjectInfo(number), root, Manager()});
}
inline Bytes OlderForm(const Bytes& root) { return Cat({W("JOV v 4.0.0"), root, Manager()}); }

}  // namespace scenebytes
