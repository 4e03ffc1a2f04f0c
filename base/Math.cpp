// Out-of-line math functions (see Math.h).
#include "base/Math.h"

#include <cmath>
#include <cstdint>

namespace base {

float Vec2Length(Vec2 a) { return std::sqrt(Vec2Dot(a, a)); }
float Vec3Length(Vec3 a) { return std::sqrt(Vec3Dot(a, a)); }
float Vec4Length(Vec4 a) { return std::sqrt(Vec4Dot(a, a)); }

Vec2 Vec2Normalize(Vec2 a) {
  const float n = Vec2Length(a);
  return n == 0.0f ? Vec2{} : Vec2{a.x / n, a.y / n};
}

Vec3 Vec3Normalize(Vec3 a) {
  const float n = Vec3Length(a);
  return n == 0.0f ? Vec3{} : Vec3{a.x / n, a.y / n, a.z / n};
}

Vec4 Vec4Normalize(Vec4 a) {
  const float n = Vec4Length(a);
  return n == 0.0f ? Vec4{} : Vec4{a.x / n, a.y / n, a.z / n, a.w / n};
}

Vec4 Vec4Transform(Vec4 v, const Matrix& m) {
  const auto& a = m.m;
  return {v.x * a[0][0] + v.y * a[1][0] + v.z * a[2][0] + v.w * a[3][0],
          v.x * a[0][1] + v.y * a[1][1] + v.z * a[2][1] + v.w * a[3][1],
          v.x * a[0][2] + v.y * a[1][2] + v.z * a[2][2] + v.w * a[3][2],
          v.x * a[0][3] + v.y * a[1][3] + v.z * a[2][3] + v.w * a[3][3]};
}

Vec4 Vec3Transform(Vec3 v, const Matrix& m) { return Vec4Transform({v.x, v.y, v.z, 1.0f}, m); }

Vec3 Vec3TransformCoord(Vec3 v, const Matrix& m) {
  const Vec4 r = Vec3Transform(v, m);
  return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Vec3TransformNormal(Vec3 v, const Matrix& m) {
  const Vec4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
  return {r.x, r.y, r.z};
}

Vec2 Vec2TransformCoord(Vec2 v, const Matrix& m) {
  const Vec4 r = Vec4Transform({v.x, v.y, 0.0f, 1.0f}, m);
  return {r.x / r.w, r.y / r.w};
}

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r = Matrix::Identity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix MatrixScaling(float x, float y, float z) {
  Matrix r;
  r.m[0][0] = x;
  r.m[1][1] = y;
  r.m[2][2] = z;
  r.m[3][3] = 1.0f;
  return r;
}

Matrix MatrixRotationX(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r = Matrix::Identity();
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationY(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r = Matrix::Identity();
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Matrix MatrixRotationZ(float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  Matrix r = Matrix::Identity();
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

Matrix MatrixRotationAxis(Vec3 axis, float angle) {
  const Vec3 n = Vec3Normalize(axis);
  const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
  Matrix r = Matrix::Identity();
  r.m[0][0] = t * n.x * n.x + c;
  r.m[0][1] = t * n.x * n.y + s * n.z;
  r.m[0][2] = t * n.x * n.z - s * n.y;
  r.m[1][0] = t * n.x * n.y - s * n.z;
  r.m[1][1] = t * n.y * n.y + c;
  r.m[1][2] = t * n.y * n.z + s * n.x;
  r.m[2][0] = t * n.x * n.z + s * n.y;
  r.m[2][1] = t * n.y * n.z - s * n.x;
  r.m[2][2] = t * n.z * n.z + c;
  return r;
}

Matrix MatrixTranspose(const Matrix& m) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[j][i];
  return r;
}

namespace {

// Cofactor expansion in double precision; returns the adjugate's transpose scaled later.
struct Cofactors {
  double c[4][4];
  double det;
};

Cofactors ComputeCofactors(const Matrix& mat) {
  double a[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) a[i][j] = mat.m[i][j];
  // 2x2 minors of the lower two rows and of the upper two rows.
  const double s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
  const double s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
  const double s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
  const double s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
  const double s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
  const double s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
  const double c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
  const double c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
  const double c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
  const double c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
  const double c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
  const double c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
  Cofactors r;
  r.det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  // Adjugate (transpose of the cofactor matrix).
  r.c[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
  r.c[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
  r.c[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
  r.c[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
  r.c[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
  r.c[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
  r.c[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
  r.c[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
  r.c[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
  r.c[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
  r.c[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
  r.c[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
  r.c[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
  r.c[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
  r.c[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
  r.c[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;
  return r;
}

}  // namespace

float MatrixDeterminant(const Matrix& m) { return static_cast<float>(ComputeCofactors(m).det); }

bool MatrixInverse(Matrix& out, const Matrix& m, float* det) {
  const Cofactors cf = ComputeCofactors(m);
  const float d = static_cast<float>(cf.det);
  if (det != nullptr) *det = d;
  if (d == 0.0f || !std::isfinite(d)) return false;
  const double inv = 1.0 / cf.det;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(cf.c[i][j] * inv);
  return true;
}

Matrix MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up) {
  const Vec3 z = Vec3Normalize(at - eye);
  const Vec3 x = Vec3Normalize(Vec3Cross(up, z));
  const Vec3 y = Vec3Cross(z, x);
  Matrix r;
  r.m[0][0] = x.x;
  r.m[1][0] = x.y;
  r.m[2][0] = x.z;
  r.m[0][1] = y.x;
  r.m[1][1] = y.y;
  r.m[2][1] = y.z;
  r.m[0][2] = z.x;
  r.m[1][2] = z.y;
  r.m[2][2] = z.z;
  r.m[3][0] = -Vec3Dot(x, eye);
  r.m[3][1] = -Vec3Dot(y, eye);
  r.m[3][2] = -Vec3Dot(z, eye);
  r.m[3][3] = 1.0f;
  return r;
}

Matrix MatrixPerspectiveFovLH(float fov_y, float aspect, float z_near, float z_far) {
  const float y_scale = 1.0f / std::tan(fov_y * 0.5f);
  Matrix r;
  r.m[0][0] = y_scale / aspect;
  r.m[1][1] = y_scale;
  r.m[2][2] = z_far / (z_far - z_near);
  r.m[2][3] = 1.0f;
  r.m[3][2] = -z_near * z_far / (z_far - z_near);
  return r;
}

Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  Matrix m = Matrix::Identity();
  m.m[0][0] = 2.0f / (r - l);
  m.m[1][1] = 2.0f / (t - b);
  m.m[2][2] = 1.0f / (zf - zn);
  m.m[3][0] = (l + r) / (l - r);
  m.m[3][1] = (t + b) / (b - t);
  m.m[3][2] = zn / (zn - zf);
  return m;
}

Matrix MatrixOrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf) {
  Matrix m = MatrixOrthoOffCenterLH(l, r, b, t, zn, zf);
  m.m[2][2] = 1.0f / (zn - zf);
  return m;
}

Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  return MatrixOrthoOffCenterLH(-w * 0.5f, w * 0.5f, -h * 0.5f, h * 0.5f, zn, zf);
}

Matrix MatrixTransformation2D(Vec2 scaling_centre, float scaling_rotation, Vec2 scaling,
                              Vec2 rotation_centre, float rotation, Vec2 translation) {
  const Matrix to_scaling_centre = MatrixTranslation(-scaling_centre.x, -scaling_centre.y, 0);
  const Matrix from_scaling_centre = MatrixTranslation(scaling_centre.x, scaling_centre.y, 0);
  const Matrix unturn = MatrixRotationZ(-scaling_rotation);
  const Matrix turn = MatrixRotationZ(scaling_rotation);
  const Matrix scale = MatrixScaling(scaling.x, scaling.y, 1.0f);
  const Matrix to_rotation_centre = MatrixTranslation(-rotation_centre.x, -rotation_centre.y, 0);
  const Matrix from_rotation_centre = MatrixTranslation(rotation_centre.x, rotation_centre.y, 0);
  return to_scaling_centre * unturn * scale * turn * from_scaling_centre * to_rotation_centre *
         MatrixRotationZ(rotation) * from_rotation_centre *
         MatrixTranslation(translation.x, translation.y, 0);
}

Plane PlaneTransform(Plane p, const Matrix& m) {
  const Vec4 r = Vec4Transform({p.a, p.b, p.c, p.d}, m);
  return {r.x, r.y, r.z, r.w};
}

Plane PlaneNormalize(Plane p) {
  const float n = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
  if (n == 0.0f) return {};  // no normal: no plane, whatever d says
  return {p.a / n, p.b / n, p.c / n, p.d / n};
}

Plane PlaneFromPointNormal(Vec3 point, Vec3 normal) {
  return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

void ComputeBoundingSphere(const void* first_position, size_t count, size_t stride, Vec3& centre,
                           float& radius) {
  centre = {};
  radius = 0.0f;
  if (count == 0 || first_position == nullptr) return;
  const auto* bytes = static_cast<const unsigned char*>(first_position);
  auto at = [&](size_t i) {
    Vec3 v;
    std::memcpy(&v, bytes + i * stride, sizeof(v));
    return v;
  };
  double sx = 0, sy = 0, sz = 0;
  for (size_t i = 0; i < count; ++i) {
    const Vec3 v = at(i);
    sx += v.x;
    sy += v.y;
    sz += v.z;
  }
  const double n = static_cast<double>(count);
  centre = {static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n)};
  float best = 0.0f;
  for (size_t i = 0; i < count; ++i) {
    const float d = Vec3LengthSq(at(i) - centre);
    if (d > best) best = d;
  }
  radius = std::sqrt(best);
}

int RoundToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  // Ties to even, whatever rounding mode the thread runs in.
  const double r = std::round(v);
  if (std::fabs(r - v) == 0.5 && std::fmod(r, 2.0) != 0.0) return static_cast<int>(r - std::copysign(1.0, v));
  return static_cast<int>(r);
}

}  // namespace base
