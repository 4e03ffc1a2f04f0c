// Matrix and direction builders shared by particle emitters and transforms. Angles are in
// degrees, converted with the engine's single-precision pi; random choices draw from the
// process-wide random stream (0..32767).
#pragma once

#include "base/Math.h"

// Rotation by `degrees` about `axis` through `centre`: move the centre to the origin, rotate,
// move back.
void RotationAboutPoint(base::Matrix& out, const base::Vec3& centre, const base::Vec3& axis,
                        float degrees);

// (length, 0, 0) turned about Z by -t, t uniform in [min_degrees, max_degrees] (one draw), that
// is (length cos t, -length sin t, 0).
void RandomDirection2D(base::Vec3& out, float length, float min_degrees, float max_degrees);

// As RandomDirection2D, then turned about Y by a second draw uniform in [-range/2, range/2]
// degrees, range = max_degrees - min_degrees.
void RandomDirection3D(base::Vec3& out, float length, float min_degrees, float max_degrees);

// The identity with its upper-left 2x2 replaced by the rows (c, -s) and (s, c), where c is the
// dot product of from and to and s the length of their cross product carrying the sign of its
// z. Applied to row vectors this turns `to`'s heading onto `from`'s (for unit vectors in the x-y
// plane). Identity when the cross product has no length (equal or opposite vectors).
void RotationBetweenVectors(base::Matrix& out, float fx, float fy, float fz, float tx, float ty,
                            float tz);
