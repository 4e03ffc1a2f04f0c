// Direction, sector and quad parameters (see GeometryParams.h).
#include "scene/params/GeometryParams.h"

#include "base/Random.h"

namespace {

float DegreesToRadians(float degrees) { return degrees * base::kPi / 180.0f; }

}  // namespace

MediaDirection::MediaDirection(unsigned int degrees) : MediaParamT<unsigned int>(degrees) {
  // The vectors match the angle from the start, not only after the first change.
  UpdateVectors(this);
}

MediaDirection::MediaDirection(const MediaDirection& other)
    : MediaParamT<unsigned int>(other), direction(other.direction), normal(other.normal) {}

MediaDirection& MediaDirection::operator=(const MediaDirection& other) {
  if (this == &other) return *this;
  MediaParamT<unsigned int>::operator=(other);
  direction = other.direction;
  normal = other.normal;
  return *this;
}

void MediaDirection::UpdateVectors(MediaDirection* self) {
  const base::Matrix r = base::MatrixRotationZ(DegreesToRadians(static_cast<float>(self->value)));
  self->direction = base::Vec4Transform({1, 0, 0, 0}, r);
  self->normal = base::Vec4Transform({0, 1, 0, 0}, r);
}

base::Vec3 MediaSector::RandomDirection() const {
  const float s = static_cast<float>(spread.value);
  const float k = static_cast<float>(base::Rand());
  const float r = k / 32767.0f * (s - (-s)) + (-s);
  const float phi = DegreesToRadians(360.0f - (static_cast<float>(value) + r));
  return base::Vec3TransformCoord({1, 0, 0}, base::MatrixRotationZ(phi));
}

void MediaQuad::SetFromSize(float width, float height, base::Vec3 centre) {
  const float hw = width / 2, hh = height / 2;
  c0.value = {centre.x - hw, centre.y - hh, centre.z};
  c1.value = {centre.x - hw, centre.y + hh, centre.z};
  c2.value = {centre.x + hw, centre.y - hh, centre.z};
  c3.value = {centre.x + hw, centre.y + hh, centre.z};
}
