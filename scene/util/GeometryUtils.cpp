// Matrix and direction builders (see GeometryUtils.h).
#include "scene/util/GeometryUtils.h"

#include "base/Random.h"

namespace {

float Radians(float degrees) { return degrees * (2.0f * base::kPi) / 360.0f; }

float UnitDraw() { return static_cast<float>(base::Rand()) / 32767.0f; }

}  // namespace

void RotationAboutPoint(base::Matrix& out, const base::Vec3& centre, const base::Vec3& axis,
                        float degrees) {
  out = base::MatrixTranslation(-centre.x, -centre.y, -centre.z) *
        base::MatrixRotationAxis(axis, Radians(degrees)) *
        base::MatrixTranslation(centre.x, centre.y, centre.z);
}

void RandomDirection2D(base::Vec3& out, float length, float min_degrees, float max_degrees) {
  const float t = UnitDraw() * (max_degrees - min_degrees) + min_degrees;
  out = base::Vec3TransformCoord({length, 0, 0}, base::MatrixRotationZ(Radians(-t)));
}

void RandomDirection3D(base::Vec3& out, float length, float min_degrees, float max_degrees) {
  RandomDirection2D(out, length, min_degrees, max_degrees);
  const float range = max_degrees - min_degrees;
  const float tilt = UnitDraw() * range - range / 2;
  out = base::Vec3TransformCoord(out, base::MatrixRotationY(Radians(tilt)));
}

void RotationBetweenVectors(base::Matrix& out, float fx, float fy, float fz, float tx, float ty,
                            float tz) {
  out = base::Matrix::Identity();
  const base::Vec3 from{fx, fy, fz}, to{tx, ty, tz};
  const base::Vec3 cross = base::Vec3Cross(from, to);
  float s = base::Vec3Length(cross);
  if (!(s > 0.0f)) return;
  if (cross.z < 0.0f) s = -s;
  const float c = base::Vec3Dot(from, to);
  out.m[0][0] = c;
  out.m[0][1] = -s;
  out.m[1][0] = s;
  out.m[1][1] = c;
}
