// The program's own resources, compiled into this executable by the build as the program's are:
// reached through the null module handle without any call before main.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/resources/ResourceModule.h"

namespace {

TEST(EmbeddedResources, ProgramImageIsRegisteredBeforeMain) {
  const auto scene = platform::FindResource(nullptr, platform::kTypeDDS, 107);
  ASSERT_TRUE(scene);
  std::ifstream in(std::string(GLIMVANE_SOURCE_DIR) + "/tests/resources/fixtures/builtin.bin",
                   std::ios::binary);
  const std::string expected(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(scene->data()), scene->size()), expected);
  EXPECT_FALSE(platform::FindResource(nullptr, platform::kTypeRcData, 107));
}

}  // namespace
