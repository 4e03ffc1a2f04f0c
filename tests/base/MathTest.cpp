#include "base/Math.h"

#include <gtest/gtest.h>

namespace {

TEST(Math, MultiplyAppliesLeftOperandFirst) {
  base::Matrix scale = base::Matrix::Identity();
  scale.m[0][0] = 2;  // x * 2
  base::Matrix move = base::Matrix::Identity();
  move.m[3][0] = 5;  // x + 5
  // (x * 2) + 5 for scale * move; (x + 5) * 2 for move * scale.
  EXPECT_FLOAT_EQ((scale * move).m[3][0], 5);
  EXPECT_FLOAT_EQ((scale * move).m[0][0], 2);
  EXPECT_FLOAT_EQ((move * scale).m[3][0], 10);
}

}  // namespace
