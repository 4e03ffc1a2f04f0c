// Direction and matrix builders against worked examples.
#include <gtest/gtest.h>

#include <cmath>

#include "base/Random.h"
#include "scene/util/GeometryUtils.h"

namespace {

using base::Matrix;
using base::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GeometryUtils, RotationAboutPointKeepsTheCentre) {
  Matrix m;
  // The turn acts on the offset from the centre: (2, 1, 0) - (1, 1, 0) = (1, 0, 0) becomes (0, 1,
  // 0), and adding the centre back gives (1, 2, 0).
  RotationAboutPoint(m, {1, 1, 0}, {0, 0, 1}, 90);
  ExpectNear(base::Vec3TransformCoord({2, 1, 0}, m), {1, 2, 0});
  ExpectNear(base::Vec3TransformCoord({1, 1, 0}, m), {1, 1, 0});
  // Turning about the origin instead would also flip z and give (-1, 0, -3).
  RotationAboutPoint(m, {0, 0, 3}, {0, 1, 0}, 180);
  ExpectNear(base::Vec3TransformCoord({1, 0, 3}, m), {-1, 0, 3});
}

TEST(GeometryUtils, RandomDirection2DTurnsClockwise) {
  Vec3 v;
  base::SRand(1);
  // Both limits are 90 degrees, so the draw cannot change the angle.
  RandomDirection2D(v, 3, 90, 90);
  ExpectNear(v, {0, -3, 0});
  // First draw 41: t = 41 / 32767 * 180 degrees.
  base::SRand(1);
  RandomDirection2D(v, 2, 0, 180);
  ExpectNear(v, {1.9999845f, -0.0078619f, 0});
}

TEST(GeometryUtils, RandomDirection3DTiltsAboutY) {
  Vec3 v;
  // Draws 41 and 18467: t = 0.112613 degrees, tilt = 18467 / 32767 * 90 - 45 degrees.
  base::SRand(1);
  // The tilt is 5.7226 degrees. It turns about y, so y stays -sin(t), while x = cos(t) * cos(tilt)
  // and z = -cos(t) * sin(tilt).
  RandomDirection3D(v, 1, 0, 90);
  ExpectNear(v, {0.9950143f, -0.0019655f, -0.0997134f});
  EXPECT_EQ(base::Rand(), 6334);  // exactly two draws
}

TEST(GeometryUtils, RotationBetweenVectorsElements) {
  struct Case {
    const char* name;
    Vec3 from, to;
    // For s other than 0, c is the dot product and s the length of the cross product with the sign
    // of its z, neither normalised: out_of_plane has the cross product (-1, -1, 1), so s =
    // sqrt(3).
    float c, s;  // s = 0 with c = 1 means identity
  } cases[] = {
      {"x_to_y", {1, 0, 0}, {0, 1, 0}, 0, 1},
      {"y_to_x_negative_z", {0, 1, 0}, {1, 0, 0}, 0, -1},
      {"equal", {1, 2, 0}, {1, 2, 0}, 1, 0},
      {"opposite", {1, 0, 0}, {-1, 0, 0}, 1, 0},
      {"out_of_plane", {1, 0, 1}, {0, 1, 1}, 1, std::sqrt(3.0f)},
  };
  for (const Case& c : cases) {
    Matrix m;
    m.m[2][3] = 42;  // overwritten: the result starts from the identity
    RotationBetweenVectors(m, c.from.x, c.from.y, c.from.z, c.to.x, c.to.y, c.to.z);
    Matrix expected = Matrix::Identity();
    if (c.s != 0) {
      expected.m[0][0] = c.c;
      expected.m[0][1] = -c.s;
      expected.m[1][0] = c.s;
      expected.m[1][1] = c.c;
    }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-5f) << c.name;
  }
  // With row vectors the matrix turns `to` onto `from`.
  Matrix m;
  RotationBetweenVectors(m, 1, 0, 0, 0, 1, 0);
  // A row vector (0, 1, 0) picks out row 1 of the matrix, (s, c, 0) = (1, 0, 0).
  ExpectNear(base::Vec3TransformNormal({0, 1, 0}, m), {1, 0, 0});
}

}  // namespace
