// Our library's picture packs, made from code frame by frame (each frame is one command).
#pragma once

#include <QImage>

namespace assetgen {

// Frame `frame` (0..3) of pack 4012: a twinkling four-ray star, 64 x 64, warm white on
// transparent; its rays swap between the axes and the diagonals over the four frames.
QImage Star4012Frame(int frame);

template <int Frame>
QImage Star4012() {
  return Star4012Frame(Frame);
}

}  // namespace assetgen
