// Test support for the particle tests: a writing archive whose bytes can be compared with a
// hand-written fixture.
#pragma once

#include <vector>

#include "scene/io/VQ_IOF_W.h"
#include "tests/slides/SceneBytes.h"

namespace particle_test {

class Writer {
 public:
  Writer() : writer_(new VQ_IOF_W()), ar_(writer_) {}
  VQ_Archive& ar() { return ar_; }
  std::vector<uint8_t> Bytes() const { return writer_->Bytes(); }

 private:
  VQ_IOF_W* writer_;  // owned by the archive
  VQ_Archive ar_;
};

}  // namespace particle_test
