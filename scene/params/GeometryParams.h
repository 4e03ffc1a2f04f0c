// Parameters that carry directions, sectors, quads and rectangles, with their derived values:
// members of the shader effects, particle systems, emitters, sprite generators and texts.
#pragma once

#include "base/Math.h"
#include "scene/params/MediaControls.h"

// An angle in whole degrees that keeps its unit direction and its normal up to date.
class MediaDirection : public MediaParamT<unsigned int> {
 public:
  explicit MediaDirection(unsigned int degrees = 0);
  MediaDirection(const MediaDirection& other);
  // Copies the angle (its undo recorder is told) and the two vectors.
  MediaDirection& operator=(const MediaDirection& other);

  // The callback run on every change of the angle: direction = (cos t, sin t, 0, 0) and
  // normal = (-sin t, cos t, 0, 0) for t = angle * pi / 180. Readers that store the angle
  // without notifying call it themselves.
  static void UpdateVectors(MediaDirection* self);
  void UpdateVectors() { UpdateVectors(this); }

  base::Vec4 direction;
  base::Vec4 normal;
  SmartCalbackCtrl<MediaDirection> vectorsCtrl{&MediaDirection::UpdateVectors, this, this};
};

// A direction with a half-width (`spread`, whole degrees).
class MediaSector : public MediaDirection {
 public:
  MediaSector() = default;
  MediaSector(const MediaSector&) = default;
  MediaSector& operator=(const MediaSector&) = default;

  // A unit vector in the x-y plane at angle + r, r uniform in [-spread, spread] (one draw of
  // the random stream), turned the other way from `direction`: (cos p, sin p, 0) with
  // p = 360 - (angle + r) degrees.
  base::Vec3 RandomDirection() const;

  MediaParamT<unsigned int> spread;
};

// Four corners, each a parameter of its own.
class MediaQuad : public MediaParam {
 public:
  MediaQuad() = default;
  MediaQuad(const MediaQuad&) = default;  // new, empty control lists; corner values copied
  MediaQuad& operator=(const MediaQuad&) = default;

  // c0 = centre + (-w/2, -h/2), c1 = (-w/2, +h/2), c2 = (+w/2, -h/2), c3 = (+w/2, +h/2), all at
  // the centre's z; stored without notifying.
  void SetFromSize(float width, float height, base::Vec3 centre);

  MediaParamTB<base::Vec3> c0, c1, c2, c3;
};

// A rectangle of ints, plus two values whose meaning belongs to the object that holds it.
class MediaRectangle : public MediaParam {
 public:
  MediaRectangle() = default;
  MediaRectangle(const MediaRectangle&) = default;
  MediaRectangle& operator=(const MediaRectangle&) = default;

  // Whether a point in target pixels falls inside the rectangle (scene units, edges included):
  // the point goes through the thread's render context's inverse view, then its inverse world.
  // False when the thread has no render context or the context shows nothing. Defined with the
  // render context (host/render), whose library a caller links.
  bool Contains(float x, float y) const;

  MediaParamT<int> left, right, top, bottom;
  MediaParamTB<int> extra1, extra2;
};
