// Vectors and 4x4 matrices with the conventions the whole engine assumes: row vectors
// (v' = v * M), so A * B applies A first; left-handed spaces; matrices stored row-major as
// m[row][col], translation in the fourth row. Every drawing module uses these types.
#pragma once

#include <cstring>

namespace base {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

// A plane a*x + b*y + c*z + d = 0.
struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
};

struct Matrix {
  float m[4][4] = {};

  static Matrix Identity() {
    Matrix r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
  }
  const float* Data() const { return &m[0][0]; }
  float* Data() { return &m[0][0]; }
  bool operator==(const Matrix& o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }
};

// a * b: applies a first, then b.
inline Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

inline Matrix operator*(const Matrix& a, const Matrix& b) { return MatrixMultiply(a, b); }

}  // namespace base
