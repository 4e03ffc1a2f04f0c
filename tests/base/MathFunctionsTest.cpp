// The matrix and vector builders against worked examples computed by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ostream>
#include <vector>

#include "base/Math.h"

namespace {

using base::Matrix;
using base::Vec2;
using base::Vec3;
using base::Vec4;

constexpr float kEps = 1e-5f;
constexpr float kHalfPi = base::kPi / 2;

void ExpectNear(Vec3 actual, Vec3 expected, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectNear(Vec4 actual, Vec4 expected, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
  EXPECT_NEAR(actual.w, expected.w, eps);
}

void ExpectNear(const Matrix& actual, const Matrix& expected, float eps = kEps) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(actual.m[i][j], expected.m[i][j], eps) << "element [" << i << "][" << j << "]";
}

Matrix Rows(std::initializer_list<float> v) {
  Matrix r;
  int k = 0;
  for (float f : v) r.m[k / 4][k % 4] = f, ++k;
  return r;
}

// Where each builder sends a probe point, worked out on paper.
struct PointCase {
  const char* name;
  Matrix matrix;
  Vec3 point;
  Vec3 expected;
};

void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class PointTransform : public ::testing::TestWithParam<PointCase> {};

TEST_P(PointTransform, MapsProbeToHandComputedPoint) {
  const PointCase& c = GetParam();
  ExpectNear(base::Vec3TransformCoord(c.point, c.matrix), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Builders, PointTransform,
    ::testing::Values(
        PointCase{"translation", base::MatrixTranslation(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
        PointCase{"scaling", base::MatrixScaling(2, 3, -1), {1, 1, 1}, {2, 3, -1}},
        // +x turns towards +y about Z, +y towards +z about X, +z towards +x about Y.
        PointCase{"rotation_z_90", base::MatrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
        PointCase{"rotation_x_90", base::MatrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
        PointCase{"rotation_y_90", base::MatrixRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
        PointCase{"rotation_z_30", base::MatrixRotationZ(base::kPi / 6), {2, 0, 5},
                  {std::sqrt(3.0f), 1, 5}},
        // 120 degrees about (1,1,1) cycles the axes x -> y -> z; the axis length does not
        // matter.
        PointCase{"axis_111_120", base::MatrixRotationAxis({1, 1, 1}, 2 * base::kPi / 3),
                  {1, 0, 0}, {0, 1, 0}},
        PointCase{"axis_222_120", base::MatrixRotationAxis({2, 2, 2}, 2 * base::kPi / 3),
                  {0, 1, 0}, {0, 0, 1}},
        PointCase{"axis_z_equals_rotation_z", base::MatrixRotationAxis({0, 0, 3}, kHalfPi),
                  {1, 0, 0}, {0, 1, 0}},
        // Orthographic 800x600 target, y growing downwards, z from -5000 to 5000.
        PointCase{"ortho_lh_bottom_right",
                  base::MatrixOrthoOffCenterLH(0, 800, 600, 0, -5000, 5000), {800, 600, 0},
                  {1, -1, 0.5f}},
        PointCase{"ortho_lh_top_left_near",
                  base::MatrixOrthoOffCenterLH(0, 800, 600, 0, -5000, 5000), {0, 0, -5000},
                  {-1, 1, 0}},
        PointCase{"ortho_rh_far_is_negative_z",
                  base::MatrixOrthoOffCenterRH(-1, 1, -1, 1, 1, 3), {0.5f, 0.5f, -3},
                  {0.5f, 0.5f, 1}},
        PointCase{"ortho_rh_near", base::MatrixOrthoOffCenterRH(-1, 1, -1, 1, 1, 3),
                  {0, 0, -1}, {0, 0, 0}},
        PointCase{"ortho_lh_centred", base::MatrixOrthoLH(4, 2, 0, 10), {2, -1, 5},
                  {1, -1, 0.5f}},
        // Fov 90 degrees, aspect 2, near 1, far 3: z maps 1 -> 0 and 3 -> 1.
        PointCase{"perspective_near_corner", base::MatrixPerspectiveFovLH(kHalfPi, 2, 1, 3),
                  {2, 1, 1}, {1, 1, 0}},
        PointCase{"perspective_far_centre", base::MatrixPerspectiveFovLH(kHalfPi, 2, 1, 3),
                  {0, 0, 3}, {0, 0, 1}},
        PointCase{"perspective_divides_by_depth",
                  base::MatrixPerspectiveFovLH(kHalfPi, 1, 1, 3), {2, 2, 2},
                  {1, 1, 0.75f}},
        // Camera at (0,0,-1) looking at the origin: everything moves 1 along +z.
        PointCase{"look_at_from_minus_z", base::MatrixLookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0}),
                  {3, 4, 0}, {3, 4, 1}},
        // Camera at (5,0,0) looking down -x: world -x is view +z, world +z is view +x.
        PointCase{"look_at_from_plus_x", base::MatrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0}),
                  {0, 2, 1}, {1, 2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Math, BuildersHaveRowVectorLayout) {
  // Translation in the fourth row, the Z rotation's sine above the diagonal.
  ExpectNear(base::MatrixTranslation(7, 8, 9),
             Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1}));
  ExpectNear(base::MatrixRotationZ(base::kPi / 6),
             Rows({0.8660254f, 0.5f, 0, 0, -0.5f, 0.8660254f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  ExpectNear(base::MatrixPerspectiveFovLH(kHalfPi, 2, 1, 3),
             Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0}));
  ExpectNear(base::MatrixOrthoOffCenterLH(0, 800, 600, 0, -5000, 5000),
             Rows({0.0025f, 0, 0, 0, 0, -1.0f / 300, 0, 0, 0, 0, 1e-4f, 0, -1, 1, 0.5f, 1}));
  ExpectNear(base::MatrixTranspose(base::MatrixTranslation(7, 8, 9)),
             Rows({1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9, 0, 0, 0, 1}));
}

TEST(Math, ProductAppliesLeftFactorFirst) {
  // Rotate (1,0,0) to (0,1,0), then move by (10,0,0): (10,1,0). The other order: (0,11,0).
  const Matrix rotate = base::MatrixRotationZ(kHalfPi);
  const Matrix move = base::MatrixTranslation(10, 0, 0);
  ExpectNear(base::Vec3TransformCoord({1, 0, 0}, rotate * move), {10, 1, 0});
  ExpectNear(base::Vec3TransformCoord({1, 0, 0}, move * rotate), {0, 11, 0});
}

TEST(Math, InverseUndoesAndReportsDeterminant) {
  const Matrix m = base::MatrixScaling(2, 4, 5) * base::MatrixRotationZ(0.3f) *
                   base::MatrixTranslation(1, 2, 3);
  Matrix inv;
  float det = 0;
  ASSERT_TRUE(base::MatrixInverse(inv, m, &det));
  EXPECT_NEAR(det, 40.0f, 1e-4f);
  ExpectNear(m * inv, Matrix::Identity());
  ExpectNear(inv * m, Matrix::Identity());
  // Worked example: the inverse of scale(2,4,5) then move(1,2,3) moves back, then scales down.
  ASSERT_TRUE(base::MatrixInverse(inv, base::MatrixScaling(2, 4, 5) * base::MatrixTranslation(1, 2, 3)));
  ExpectNear(inv, Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.2f, 0, -0.5f, -0.5f, -0.6f, 1}));
  // A full matrix with every element in play.
  const Matrix full = Rows({2, 0, 0, 1, 1, 3, 0, 0, 0, 1, 4, 0, 0, 0, 1, 5});
  ASSERT_TRUE(base::MatrixInverse(inv, full, &det));
  EXPECT_NEAR(det, 119.0f, 1e-3f);  // 2*3*4*5 - 1*(1*1*1)
  ExpectNear(full * inv, Matrix::Identity());
  // Projection matrices are invertible too (used to map back from the screen).
  const Matrix proj = base::MatrixPerspectiveFovLH(1.0f, 1.5f, 1, 100);
  ASSERT_TRUE(base::MatrixInverse(inv, proj));
  ExpectNear(proj * inv, Matrix::Identity(), 1e-4f);
}

TEST(Math, SingularInverseFailsAndLeavesOutput) {
  Matrix out = base::MatrixTranslation(1, 2, 3);
  const Matrix keep = out;
  float det = 1;
  EXPECT_FALSE(base::MatrixInverse(out, base::MatrixScaling(1, 0, 1), &det));
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(out, keep);
  EXPECT_FALSE(base::MatrixInverse(out, Matrix{}));
  EXPECT_EQ(out, keep);
}

TEST(Math, DirectionsIgnoreTranslationAndCoordinatesDivideByW) {
  const Matrix m = base::MatrixRotationZ(kHalfPi) * base::MatrixTranslation(5, 5, 5);
  ExpectNear(base::Vec3TransformNormal({1, 0, 0}, m), {0, 1, 0});
  ExpectNear(base::Vec3Transform({1, 0, 0}, m), Vec4{5, 6, 5, 1});
  ExpectNear(base::Vec4Transform({1, 0, 0, 0}, m), Vec4{0, 1, 0, 0});
  ExpectNear(base::Vec4Transform({1, 0, 0, 2}, m), Vec4{10, 11, 10, 2});
  Matrix half_w = Matrix::Identity();
  half_w.m[3][3] = 2;  // w = 2 halves every coordinate
  ExpectNear(base::Vec3TransformCoord({4, 6, 8}, half_w), {2, 3, 4});
  const Vec2 p = base::Vec2TransformCoord({1, 0}, m);
  EXPECT_NEAR(p.x, 5, kEps);
  EXPECT_NEAR(p.y, 6, kEps);
}

TEST(Math, Transformation2DAppliesScaleThenRotationThenMove) {
  struct Case {
    const char* name;
    Matrix m;
    Vec2 in, out;
  } cases[] = {
      {"identity", base::MatrixTransformation2D({}, 0, {1, 1}, {}, 0, {}), {3, 4}, {3, 4}},
      {"scale_about_centre", base::MatrixTransformation2D({1, 1}, 0, {2, 3}, {}, 0, {}),
       {2, 2}, {3, 4}},
      // Scaling x by 2 along axes turned by 90 degrees stretches y instead.
      {"turned_scaling_axes", base::MatrixTransformation2D({}, kHalfPi, {2, 1}, {}, 0, {}),
       {1, 1}, {1, 2}},
      {"rotate_about_centre", base::MatrixTransformation2D({}, 0, {1, 1}, {1, 0}, kHalfPi, {}),
       {2, 0}, {1, 1}},
      {"all_steps", base::MatrixTransformation2D({}, 0, {2, 2}, {}, kHalfPi, {10, 20}),
       {1, 0}, {10, 22}},
  };
  for (const Case& c : cases) {
    const Vec2 r = base::Vec2TransformCoord(c.in, c.m);
    EXPECT_NEAR(r.x, c.out.x, kEps) << c.name;
    EXPECT_NEAR(r.y, c.out.y, kEps) << c.name;
  }
}

TEST(Math, NormalizeLengthDotCross) {
  ExpectNear(base::Vec3Normalize({3, 0, 4}), {0.6f, 0, 0.8f});
  EXPECT_EQ(base::Vec3Normalize({0, 0, 0}), (Vec3{0, 0, 0}));  // no NaN from a zero vector
  EXPECT_EQ(base::Vec2Normalize({0, 0}), (Vec2{0, 0}));
  EXPECT_FLOAT_EQ(base::Vec3Length({2, 3, 6}), 7);
  EXPECT_FLOAT_EQ(base::Vec4Length(base::Vec4Normalize({1, 1, 1, 1})), 1);
  EXPECT_FLOAT_EQ(base::Vec3Dot({1, 2, 3}, {4, -5, 6}), 12);
  // Left-handed or not, x cross y is z.
  EXPECT_EQ(base::Vec3Cross({1, 0, 0}, {0, 1, 0}), (Vec3{0, 0, 1}));
  EXPECT_EQ(base::Vec3Cross({0, 1, 0}, {1, 0, 0}), (Vec3{0, 0, -1}));
}

TEST(Math, PlaneFollowsTransformThroughInverseTranspose) {
  // The plane x = 1 moved by +2 along x is x = 3.
  const base::Plane x1 = base::PlaneFromPointNormal({1, 0, 0}, {1, 0, 0});
  EXPECT_EQ(x1, (base::Plane{1, 0, 0, -1}));
  Matrix inv;
  ASSERT_TRUE(base::MatrixInverse(inv, base::MatrixTranslation(2, 0, 0)));
  const base::Plane moved = base::PlaneTransform(x1, base::MatrixTranspose(inv));
  EXPECT_NEAR(moved.a, 1, kEps);
  EXPECT_NEAR(moved.d, -3, kEps);
  EXPECT_NEAR(base::PlaneDotCoord(moved, {3, 7, -2}), 0, kEps);
  // Rotated by 90 degrees about Z, the plane x = 1 becomes y = 1.
  ASSERT_TRUE(base::MatrixInverse(inv, base::MatrixRotationZ(kHalfPi)));
  const base::Plane turned = base::PlaneTransform(x1, base::MatrixTranspose(inv));
  EXPECT_NEAR(base::PlaneDotCoord(turned, {5, 1, 0}), 0, kEps);
  EXPECT_NEAR(turned.b, 1, kEps);
  const base::Plane n = base::PlaneNormalize({0, 3, 4, 10});
  EXPECT_NEAR(n.b, 0.6f, kEps);
  EXPECT_NEAR(n.c, 0.8f, kEps);
  EXPECT_NEAR(n.d, 2, kEps);
}

TEST(Math, BoundingSphereOfStridedPositions) {
  struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
  };
  const std::vector<Vertex> verts = {
      {-1, 0, 0, 9, 9, 9, 9, 9}, {3, 0, 0, 9, 9, 9, 9, 9}, {1, 2, 0, 9, 9, 9, 9, 9},
      {1, -2, 0, 9, 9, 9, 9, 9}};
  Vec3 centre;
  float radius = -1;
  base::ComputeBoundingSphere(verts.data(), verts.size(), sizeof(Vertex), centre, radius);
  ExpectNear(centre, {1, 0, 0});
  EXPECT_FLOAT_EQ(radius, 2);
  base::ComputeBoundingSphere(verts.data(), 0, sizeof(Vertex), centre, radius);
  EXPECT_EQ(centre, (Vec3{}));
  EXPECT_EQ(radius, 0);
}

TEST(Math, RoundToIntTiesToEvenAndSaturates) {
  const struct {
    double v;
    int want;
  } cases[] = {{2.5, 2},          {3.5, 4},          {-2.5, -2},         {-3.5, -4},
               {2.4999, 2},       {-0.5, 0},         {0.5000001, 1},     {std::nan(""), 0},
               {1e300, INT_MAX},  {-1e300, INT_MIN}, {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
               {2147483646.5, 2147483646}, {-2147483647.5, INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(base::RoundToInt(c.v), c.want) << c.v;
}

}  // namespace
