// The math builders against the values the classic math library returns, taken from the public
// math tests of its open reimplementation (docs/gfx.md, "Conformance table"); rows carry the
// tested function's name. Matrices are compared element by element within 1e-4, as there.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/Math.h"

namespace {

using base::Matrix;
using base::Plane;
using base::Vec2;
using base::Vec3;
using base::Vec4;

constexpr float kTol = 1e-4f;
constexpr float kPi = 3.141592654f;  // the library's own pi

Matrix Rows(std::initializer_list<float> v) {
  Matrix r;
  int k = 0;
  for (float f : v) {
    r.m[k / 4][k % 4] = f;
    ++k;
  }
  return r;
}

// The two general matrices most rows start from.
const Matrix kA = Rows({10, 5, 7, 8, 11, 20, 16, 33, 19, -21, 30, 43, 2, 3, -4, -40});
const Matrix kB = Rows({1, 5, -8, -4, 2, 6, -7, -3, 3, 7, -6, -2, 4, 8, -5, -1});
// 1..16 row by row, the vector rows' matrix.
const Matrix kSeq = Rows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});

struct MatrixRow {
  const char* name;
  std::function<Matrix()> build;
  Matrix expected;
};

void PrintTo(const MatrixRow& r, std::ostream* os) { *os << r.name; }

class MathMatrixRows : public ::testing::TestWithParam<MatrixRow> {};

TEST_P(MathMatrixRows, MatchesLibrary) {
  const MatrixRow& r = GetParam();
  const Matrix got = r.build();
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(got.m[i][j], r.expected.m[i][j], kTol) << r.name << " [" << i << "][" << j << "]";
}

Matrix Inverted(const Matrix& m) {
  Matrix out;
  EXPECT_TRUE(base::MatrixInverse(out, m));
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Library, MathMatrixRows,
    ::testing::Values(
        MatrixRow{"MatrixInverse", [] { return Inverted(kA); },
                  Rows({16067.0f / 73944, -10165.0f / 147888, -2729.0f / 147888, -1631.0f / 49296,
                        -565.0f / 36972, 2723.0f / 73944, -1073.0f / 73944, 289.0f / 24648,
                        -389.0f / 2054, 337.0f / 4108, 181.0f / 4108, 317.0f / 4108,
                        163.0f / 5688, -101.0f / 11376, -73.0f / 11376, -127.0f / 3792})},
        MatrixRow{"MatrixLookAtLH",
                  [] { return base::MatrixLookAtLH({8, -5, 5.75f}, {-2, 13, -9}, {1, -3, 7}); },
                  Rows({-0.822465f, -0.409489f, -0.394803f, 0, -0.555856f, 0.431286f, 0.710645f,
                        0, -0.120729f, 0.803935f, -0.582335f, 0, 4.494634f, 0.809719f, 10.060076f,
                        1})},
        MatrixRow{"MatrixMultiply", [] { return base::MatrixMultiply(kA, kB); },
                  Rows({73, 193, -197, -77, 231, 551, -489, -169, 239, 523, -400, -116, -164, -320,
                        187, 31})},
        MatrixRow{"MatrixOrthoLH", [] { return base::MatrixOrthoLH(2.5f, 7.4f, -3.2f, -9.8f); },
                  Rows({0.8f, 0, 0, 0, 0, 0.270270f, 0, 0, 0, 0, -0.151515f, 0, 0, 0, -0.484848f,
                        1})},
        MatrixRow{"MatrixOrthoOffCenterLH",
                  [] { return base::MatrixOrthoOffCenterLH(0.2f, 0.75f, -2.4f, 8.7f, 9.3f, -12.6f); },
                  Rows({3.636364f, 0, 0, 0, 0, 0.180180f, 0, 0, 0, 0, -0.045662f, 0, -1.727272f,
                        -0.567568f, 0.424658f, 1})},
        MatrixRow{"MatrixOrthoOffCenterRH",
                  [] { return base::MatrixOrthoOffCenterRH(0.2f, 0.75f, -2.4f, 8.7f, 9.3f, -12.6f); },
                  Rows({3.636364f, 0, 0, 0, 0, 0.180180f, 0, 0, 0, 0, 0.045662f, 0, -1.727272f,
                        -0.567568f, 0.424658f, 1})},
        MatrixRow{"MatrixPerspectiveFovLH",
                  [] { return base::MatrixPerspectiveFovLH(0.2f, 0.75f, -2.4f, 8.7f); },
                  Rows({13.288858f, 0, 0, 0, 0, 9.966644f, 0, 0, 0, 0, 0.783784f, 1, 0, 0,
                        1.881081f, 0})},
        MatrixRow{"MatrixRotationAxis",
                  [] { return base::MatrixRotationAxis({1, -3, 7}, kPi / 3); },
                  Rows({0.508475f, 0.763805f, 0.397563f, 0, -0.814652f, 0.576271f, -0.065219f, 0,
                        -0.278919f, -0.290713f, 0.915254f, 0, 0, 0, 0, 1})},
        MatrixRow{"MatrixRotationX", [] { return base::MatrixRotationX(kPi / 3); },
                  Rows({1, 0, 0, 0, 0, 0.5f, std::sqrt(3.0f) / 2, 0, 0, -std::sqrt(3.0f) / 2, 0.5f,
                        0, 0, 0, 0, 1})},
        MatrixRow{"MatrixRotationY", [] { return base::MatrixRotationY(kPi / 3); },
                  Rows({0.5f, 0, -std::sqrt(3.0f) / 2, 0, 0, 1, 0, 0, std::sqrt(3.0f) / 2, 0, 0.5f,
                        0, 0, 0, 0, 1})},
        MatrixRow{"MatrixRotationZ", [] { return base::MatrixRotationZ(kPi / 3); },
                  Rows({0.5f, std::sqrt(3.0f) / 2, 0, 0, -std::sqrt(3.0f) / 2, 0.5f, 0, 0, 0, 0, 1,
                        0, 0, 0, 0, 1})},
        MatrixRow{"MatrixScaling", [] { return base::MatrixScaling(0.69f, 0.53f, 4.11f); },
                  Rows({0.69f, 0, 0, 0, 0, 0.53f, 0, 0, 0, 0, 4.11f, 0, 0, 0, 0, 1})},
        MatrixRow{"MatrixTranslation",
                  [] { return base::MatrixTranslation(0.69f, 0.53f, 4.11f); },
                  Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.69f, 0.53f, 4.11f, 1})},
        MatrixRow{"MatrixTranspose", [] { return base::MatrixTranspose(kA); },
                  Rows({10, 11, 19, 2, 5, 20, -21, 3, 7, 16, 30, -4, 8, 33, 43, -40})},
        MatrixRow{"MatrixTransformation2D",
                  [] {
                    return base::MatrixTransformation2D({9, -5}, 5 * kPi / 4, {12, -3}, {3, 4},
                                                        kPi / 3, {-6, 7});
                  },
                  Rows({-4.245192f, 7.647113f, 0, 0, -0.147116f, 8.745192f, 0, 0, 0, 0, 1, 0,
                        45.265373f, -13.401899f, 0, 1})},
        MatrixRow{"MatrixTransformation2D without scaling or rotation centre",
                  [] {
                    return base::MatrixTransformation2D({9, -5}, 5 * kPi / 4, {1, 1}, {0, 0},
                                                        kPi / 3, {-6, 7});
                  },
                  Rows({0.5f, 0.866025f, 0, 0, -0.866025f, 0.5f, 0, 0, 0, 0, 1, 0, -6, 7, 0, 1})},
        MatrixRow{"MatrixTransformation2D rotation only",
                  [] {
                    return base::MatrixTransformation2D({0, 0}, 5 * kPi / 4, {1, 1}, {0, 0},
                                                        kPi / 3, {0, 0});
                  },
                  Rows({0.5f, 0.866025f, 0, 0, -0.866025f, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})}));

TEST(MathLibrary, DeterminantAndSingularInverse) {
  EXPECT_NEAR(base::MatrixDeterminant(kA), -147888.0f, kTol);  // MatrixDeterminant
  Matrix out;
  float det = 0;
  EXPECT_TRUE(base::MatrixInverse(out, kA, &det));
  EXPECT_NEAR(det, -147888.0f, kTol);  // MatrixInverse's determinant
  EXPECT_FALSE(base::MatrixInverse(out, kB));  // MatrixInverse of a singular matrix fails
}

void ExpectVec(Vec2 got, Vec2 want, const char* row) {
  EXPECT_NEAR(got.x, want.x, kTol) << row;
  EXPECT_NEAR(got.y, want.y, kTol) << row;
}
void ExpectVec(Vec3 got, Vec3 want, const char* row) {
  EXPECT_NEAR(got.x, want.x, kTol) << row;
  EXPECT_NEAR(got.y, want.y, kTol) << row;
  EXPECT_NEAR(got.z, want.z, kTol) << row;
}
void ExpectVec(Vec4 got, Vec4 want, const char* row) {
  EXPECT_NEAR(got.x, want.x, kTol) << row;
  EXPECT_NEAR(got.y, want.y, kTol) << row;
  EXPECT_NEAR(got.z, want.z, kTol) << row;
  EXPECT_NEAR(got.w, want.w, kTol) << row;
}

TEST(MathLibrary, Vector2) {
  const Vec2 u{3, 4}, v{-7, 9};
  EXPECT_NEAR(base::Vec2Dot(u, v), 15.0f, kTol) << "Vec2Dot";
  EXPECT_NEAR(base::Vec2Length(u), 5.0f, kTol) << "Vec2Length";
  ExpectVec(base::Vec2Normalize(u), {0.6f, 0.8f}, "Vec2Normalize");
  ExpectVec(base::Vec2Normalize({0, 0}), {0, 0}, "Vec2Normalize of zero");
  ExpectVec(u + (v - u) * -6.5f, {68, -28.5f}, "Vec2Lerp");
  ExpectVec(base::Vec2TransformCoord(u, kSeq), {0.6f, 11.0f / 15}, "Vec2TransformCoord");
}

TEST(MathLibrary, Vector3) {
  const Vec3 u{9, 6, 2}, v{2, -3, -4};
  ExpectVec(base::Vec3Cross(u, v), {-18, 40, -39}, "Vec3Cross");
  EXPECT_NEAR(base::Vec3Dot(u, v), -8.0f, kTol) << "Vec3Dot";
  EXPECT_NEAR(base::Vec3Length(u), 11.0f, kTol) << "Vec3Length";
  EXPECT_NEAR(base::Vec3LengthSq(u), 121.0f, kTol) << "Vec3LengthSq";
  ExpectVec(base::Vec3Lerp(u, v, -6.5f), {54.5f, 64.5f, 41}, "Vec3Lerp");
  ExpectVec(base::Vec3Normalize(u), {9.0f / 11, 6.0f / 11, 2.0f / 11}, "Vec3Normalize");
  ExpectVec(base::Vec3Normalize({0, 0, 0}), {0, 0, 0}, "Vec3Normalize of zero");
  ExpectVec(base::Vec3Transform(u, kSeq), {70, 88, 106, 124}, "Vec3Transform");
  ExpectVec(base::Vec3TransformCoord(u, kSeq), {70.0f / 124, 88.0f / 124, 106.0f / 124},
            "Vec3TransformCoord");
  ExpectVec(base::Vec3TransformNormal(u, kSeq), {57, 74, 91}, "Vec3TransformNormal");
}

TEST(MathLibrary, Vector3TransformCoordArray) {
  // The array rows: inputs (i, 5 - i, i), outputs through the 1..16 matrix.
  const Vec3 want[5] = {{0.678571f, 0.785714f, 0.892857f},
                        {0.671875f, 0.78125f, 0.890625f},
                        {6.0f / 9, 7.0f / 9, 8.0f / 9},
                        {0.6625f, 0.775f, 0.8875f},
                        {0.659091f, 0.772727f, 0.886364f}};
  for (int i = 0; i < 5; ++i)
    ExpectVec(base::Vec3TransformCoord({float(i), float(5 - i), float(i)}, kSeq), want[i],
              ("Vec3TransformCoordArray " + std::to_string(i)).c_str());
}

TEST(MathLibrary, Vector4) {
  const Vec4 u{1, 2, 4, 10}, v{-3, 4, -5, 7};
  EXPECT_NEAR(base::Vec4Dot(u, v), 55.0f, kTol) << "Vec4Dot";
  EXPECT_NEAR(base::Vec4Length(u), 11.0f, kTol) << "Vec4Length";
  ExpectVec(base::Vec4Normalize(u), {1.0f / 11, 2.0f / 11, 4.0f / 11, 10.0f / 11},
            "Vec4Normalize");
  ExpectVec(base::Vec4Transform(u, kSeq), {177, 194, 211, 228}, "Vec4Transform");
  // Vec4TransformArray: inputs (i, 5 - i, i, 5 - i).
  const Vec4 want[5] = {
      {90, 100, 110, 120}, {82, 92, 102, 112}, {74, 84, 94, 104}, {66, 76, 86, 96}, {58, 68, 78, 88}};
  for (int i = 0; i < 5; ++i)
    ExpectVec(base::Vec4Transform({float(i), float(5 - i), float(i), float(5 - i)}, kSeq), want[i],
              ("Vec4TransformArray " + std::to_string(i)).c_str());
}

void ExpectPlane(Plane got, Plane want, const char* row) {
  EXPECT_NEAR(got.a, want.a, kTol) << row;
  EXPECT_NEAR(got.b, want.b, kTol) << row;
  EXPECT_NEAR(got.c, want.c, kTol) << row;
  EXPECT_NEAR(got.d, want.d, kTol) << row;
}

TEST(MathLibrary, Planes) {
  const Plane p{-3, -1, 4, 7};
  EXPECT_NEAR(base::PlaneDotCoord(p, {2, 5, -6}), -28.0f, kTol) << "PlaneDotCoord";
  ExpectPlane(base::PlaneFromPointNormal({11, 13, 15}, {17, 31, 24}), {17, 31, 24, -950},
              "PlaneFromPointNormal");
  const float s = std::sqrt(26.0f);
  ExpectPlane(base::PlaneNormalize(p), {-3 / s, -1 / s, 4 / s, 7 / s}, "PlaneNormalize");
  ExpectPlane(base::PlaneNormalize({0, 0, 0, 0}), {0, 0, 0, 0}, "PlaneNormalize of zero");
  ExpectPlane(base::PlaneNormalize({0, 0, 0, 4.3f}), {0, 0, 0, 0},
              "PlaneNormalize without a normal");
  ExpectPlane(base::PlaneTransform(p, kA), {49, -98, 55, -165}, "PlaneTransform");
}

}  // namespace
