// Vectors and 4x4 matrices with the conventions the whole engine assumes: row vectors
// (v' = v * M), so A * B applies A first; left-handed spaces; matrices stored row-major as
// m[row][col], translation in the fourth row. Every drawing module uses these types.
//
// The builders below keep the meaning the engine's scene formulas were written against: a
// rotation by a positive angle about Z turns +x towards +y, look-at and the perspective and
// orthographic projections map the view volume onto x, y in [-1, 1] and z in [0, 1]. Angles are
// in radians; kPi is the single-precision pi the scene formulas use for degree conversions.
#pragma once

#include <cstddef>
#include <cstring>

namespace base {

inline constexpr float kPi = 3.1415927f;

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vec4&) const = default;
};

// A plane a*x + b*y + c*z + d = 0.
struct Plane {
  float a = 0, b = 0, c = 0, d = 0;
  bool operator==(const Plane&) const = default;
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

// ---- vector arithmetic ----

inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return a * s; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }
inline Vec3& operator-=(Vec3& a, Vec3 b) { return a = a - b; }
inline Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 operator-(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }

inline float Vec2Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Vec3Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Vec4Dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline Vec3 Vec3Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vec3LengthSq(Vec3 a) { return Vec3Dot(a, a); }
float Vec2Length(Vec2 a);
float Vec3Length(Vec3 a);
float Vec4Length(Vec4 a);
// Unit vector in a's direction; the zero vector stays zero.
Vec2 Vec2Normalize(Vec2 a);
Vec3 Vec3Normalize(Vec3 a);
Vec4 Vec4Normalize(Vec4 a);
inline Vec3 Vec3Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// ---- transforms of vectors (row vector times matrix) ----

// (x, y, z, 1) * m, then divided by the resulting w (projected back onto w = 1). A w of 0
// divides as the hardware would (the result is infinite); affine matrices always give w = 1.
Vec3 Vec3TransformCoord(Vec3 v, const Matrix& m);
// (x, y, z, 0) * m: a direction, translation ignored.
Vec3 Vec3TransformNormal(Vec3 v, const Matrix& m);
// (x, y, z, 1) * m without the divide.
Vec4 Vec3Transform(Vec3 v, const Matrix& m);
Vec4 Vec4Transform(Vec4 v, const Matrix& m);
// (x, y, 0, 1) * m, divided by w.
Vec2 Vec2TransformCoord(Vec2 v, const Matrix& m);

// ---- matrix builders ----

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// Rotation about an axis through the origin; the axis need not be unit length (a zero axis
// gives a matrix that collapses everything but the cosine part).
Matrix MatrixRotationAxis(Vec3 axis, float angle);
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// Writes the inverse of m to out and returns true; returns false and leaves out untouched when
// m is singular (determinant exactly 0 or not finite). det, when given, receives the
// determinant in either case.
bool MatrixInverse(Matrix& out, const Matrix& m, float* det = nullptr);
// Left-handed look-at view: eye at the origin looking down +z, up along +y.
Matrix MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up);
// Left-handed perspective; fov_y is the vertical field of view, aspect width / height.
Matrix MatrixPerspectiveFovLH(float fov_y, float aspect, float z_near, float z_far);
// Orthographic projections of the box [l, r] x [b, t] x [zn, zf] onto [-1,1]^2 x [0,1].
Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);
Matrix MatrixOrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf);
Matrix MatrixOrthoLH(float w, float h, float zn, float zf);
// A 2D transformation in the x-y plane, applied in this order: scaling by `scaling` along axes
// turned by `scaling_rotation` about `scaling_centre`, rotation by `rotation` about
// `rotation_centre`, then the translation. The defaults are the identity of each step.
Matrix MatrixTransformation2D(Vec2 scaling_centre, float scaling_rotation, Vec2 scaling,
                              Vec2 rotation_centre, float rotation, Vec2 translation);

// ---- planes ----

// Row-vector (a, b, c, d) * m. To move a plane by a transform T, pass the transpose of T's
// inverse.
Plane PlaneTransform(Plane p, const Matrix& m);
// Scales (a, b, c, d) so that (a, b, c) has unit length; a plane whose normal is zero becomes
// the zero plane.
Plane PlaneNormalize(Plane p);
inline float PlaneDotCoord(Plane p, Vec3 v) { return p.a * v.x + p.b * v.y + p.c * v.z + p.d; }
Plane PlaneFromPointNormal(Vec3 point, Vec3 normal);

// ---- bounds ----

// Centre = mean of the points, radius = largest distance from it. `stride` is the distance in
// bytes between consecutive positions (the first float triple of each vertex). No points give
// centre 0 and radius 0.
void ComputeBoundingSphere(const void* first_position, size_t count, size_t stride, Vec3& centre,
                           float& radius);

// Nearest integer, ties to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). NaN gives 0; values beyond
// the int range saturate to its ends.
int RoundToInt(double v);

}  // namespace base
