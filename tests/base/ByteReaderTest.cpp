/*
 * Checks two readers of little-endian binary data, one over bytes in memory and one over a file on
 * disk, largely through the text of the errors they throw. ErrorOf turns a throwing read into a
 * string, so a case can compare the field label, offset and reason at once. The file cases work in
 * a temporary directory that the fixture makes before each test and removes after it.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/ByteReader.h"
#include "base/FileReader.h"

namespace {

using ::testing::HasSubstr;

// Catches VQ_Error alone, so an exception of another type escapes and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const VQ_Error& e) {
    return e.Detail();
  }
  return "no error";
}

TEST(ByteReaderTest, ReadsLittleEndianAndFailsPastTheEndWithTheOffset) {
  const std::vector<uint8_t> bytes = {0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
  base::ByteReader in(bytes);
  EXPECT_EQ(in.U32("word"), 0x12345678u);
  EXPECT_EQ(in.U16("half"), 0xBBAAu);
  EXPECT_EQ(ErrorOf([&] { in.U8("tail"); }), "tail at offset 6: truncated: needs 1 bytes, 0 left");
  // A failed read does not move the cursor.
  EXPECT_EQ(in.Position(), 6u);
}

TEST(ByteReaderTest, ReportsOffsetsRelativeToItsBase) {
  const std::vector<uint8_t> bytes = {1, 2};
  base::ByteReader in(bytes, 1000);
  in.U8("a");
  // Base 1000 plus the one byte already read gives 1001.
  EXPECT_THAT(ErrorOf([&] { in.U32("b"); }), HasSubstr("b at offset 1001"));
}

TEST(ByteReaderTest, CountsMustBeNonNegativeAndFitTheBytesLeft) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t element;
    const char* error;  // null: accepted
  };
  // The first four bytes are the signed count, the rest its items: 2 items of 2 bytes fit in 4
  // bytes but not in 3. In the last case 2147483647 * 8 would wrap to -8 in 32 bits.
  const Case cases[] = {
      {{0, 0, 0, 0}, 100, nullptr},
      {{2, 0, 0, 0, 1, 2, 3, 4}, 2, nullptr},
      {{2, 0, 0, 0, 1, 2, 3}, 2, "count 2 cannot fit in the 3 bytes left"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 1, "negative count -1"},
      {{0xFF, 0xFF, 0xFF, 0x7F}, 8, "count 2147483647 cannot fit"},
  };
  for (const Case& c : cases) {
    base::ByteReader in(c.bytes);
    const std::string err = ErrorOf([&] { in.Count(c.element, "items"); });
    if (c.error == nullptr)
      EXPECT_EQ(err, "no error");
    else
      EXPECT_THAT(err, HasSubstr(std::string("items at offset 0: ") + c.error));
  }
}

class FileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane_filereader_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FileReaderTest, ReadsAndRejectsATruncatedTail) {
  const auto path = dir_ / "f.bin";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const uint8_t bytes[] = {1, 0, 0, 0, 9};
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  base::FileReader in;
  ASSERT_TRUE(in.Open(path));
  EXPECT_EQ(in.Size(), 5u);
  EXPECT_EQ(in.U32("x"), 1u);
  EXPECT_EQ(ErrorOf([&] { in.U16("y"); }), "y at offset 4: truncated: needs 2 bytes, 1 left");
}

TEST_F(FileReaderTest, OpensOnlyRegularFiles) {
  base::FileReader in;
  EXPECT_FALSE(in.Open(dir_));                    // a directory
  EXPECT_FALSE(in.Open(dir_ / "missing.zeq"));    // nothing there
  const auto fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(in.Open(fifo));  // would block a loader for ever
  // The same reader took all three refusals, and none left it open.
  EXPECT_FALSE(in.IsOpen());
}

}  // namespace
