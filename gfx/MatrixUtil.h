// Small matrix helpers the device needs (inverse, transpose, plane transforms), kept beside
// the device until the shared math module grows them.
#pragma once

#include <array>

#include "base/Math.h"

namespace gfx {

base::Matrix Transpose(const base::Matrix& m);
// False (and the identity) when the matrix is singular.
bool Inverse(const base::Matrix& m, base::Matrix* out);
// M * column vector p.
std::array<float, 4> MulColumn(const base::Matrix& m, const std::array<float, 4>& p);

}  // namespace gfx
