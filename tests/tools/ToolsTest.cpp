// The scene dumper on the bundled sample and on broken files; the bundled sample matches what
// the scene builder writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "base/FileReader.h"
#include "tools/scenebuild/SampleScene.h"
#include "tools/zeqdump/SceneDump.h"

namespace {

using ::testing::HasSubstr;

// Building the path from the source directory macro keeps it independent of the directory the test
// binary is started from.
const std::filesystem::path kSample =
    std::filesystem::path(GLIMVANE_SOURCE_DIR) / "resources/scenes/sample.zeq";

// Gives each test an empty scratch directory, which Write fills with byte-exact scene files for
// DumpScene to open by path. The process id in its name keeps test processes that run at the same
// time apart. Tests of one process run one after another and share the name, so TearDown has to
// delete the directory before the next SetUp.
class Dump : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("glimvane_zeqdump_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = dir_ / name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An empty vector may hand out a null data pointer, so the write is skipped. The file has
    // already been created by the "wb" open and stays at zero bytes, which is what the empty.zeq
    // case needs.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(Dump, BundledSampleIsWhatTheBuilderWrites) {
  std::string stored;
  ASSERT_TRUE(base::ReadWholeFile(kSample, stored)) << kSample;
  const auto built = scenebuild::BuildSampleScene();
  // The stored bytes arrive as char and are converted to uint8_t, so values from 0x80 up compare
  // equal to the builder's. Size and content must both match: a change to the builder fails here
  // until the checked-in sample is written again.
  EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), built)
      << "regenerate with: build/release/tools/scenebuild/scenebuild sample "
         "resources/scenes/sample.zeq";
}

// Offsets are right-aligned in ten columns. The second one follows from the first: a 4-byte string
// prefix plus 11 characters of 2 bytes puts the number at 4 + 22 = 26.
TEST_F(Dump, PrintsTheHeadOfTheSample) {
  std::ostringstream out;
  EXPECT_EQ(zeqdump::DumpScene(kSample, out), 0);
  EXPECT_THAT(out.str(), HasSubstr("         0  header \"ZEQ v 2.0.0\"\n"));
  EXPECT_THAT(out.str(), HasSubstr("        26  header number 2\n"));
}

TEST_F(Dump, PrintsTheRecordTreeAndKeyFieldsOfTheDemo) {
  std::ostringstream out;
  EXPECT_EQ(zeqdump::DumpScene(std::filesystem::path(GLIMVANE_SOURCE_DIR) /
                                   "resources/scenes/demo.zeq",
                               out),
            0);
  const std::string text = out.str();
  // Each nesting level adds two spaces before the class name, so the run of spaces after 198, 246,
  // 326 and 392 pins the depth as well as the offset. The VQ_DocResManager entry carries no offset
  // and would also match at a deeper level. On a failure the whole dump is printed.
  for (const char* expected :
       {"       198  VQ_SlideShow_Light v1\n", "  246    VQ_SlideContainer v6\n",
        "  326      VQ_2D_Light v3\n", "  392        VQM_Camera v3\n", "  VQ_DocResManager v4\n",
        "slide 0 \"Slide 0\": mode 1 (stays)", "picture \"LadyBird.jpg\"",
        "camera path, zoom 120 %", "3 path point(s)", "resources: 1 embedded item(s)"})
    EXPECT_THAT(text, HasSubstr(expected)) << text;
}

TEST_F(Dump, UnknownClassEndsInTheErrorNamingIt) {
  std::vector<uint8_t> bytes = scenebuild::BuildSampleScene();
  // The name is stored as 16-bit characters, low byte first, so each one is compared as its ASCII
  // byte followed by a zero. Keeping the length unchanged leaves the string's length prefix and
  // the offsets after it valid, so the class name is the one thing wrong with the file.
  const std::u16string from = u"VQ_2D_Light";
  // Rename the sample's layer class in place (same length): nothing can read its record.
  for (size_t i = 0; i + from.size() * 2 <= bytes.size(); ++i) {
    bool match = true;
    for (size_t k = 0; k < from.size() && match; ++k)
      match = bytes[i + 2 * k] == static_cast<uint8_t>(from[k]) && bytes[i + 2 * k + 1] == 0;
    if (match) {
      // Character 3, the '2', sits at byte 2 * 3 = 6 of the match. The search stops here, so a
      // later occurrence of the name would keep its spelling.
      bytes[i + 6] = 'X';  // "VQ_XD_Light"
      break;
    }
  }
  std::ostringstream out;
  // The status and the message are checked together because the error goes to the same stream as
  // the dump.
  EXPECT_EQ(zeqdump::DumpScene(Write("unknown.zeq", bytes), out), 1);
  EXPECT_THAT(out.str(), HasSubstr("2D light record at offset 324: unknown class name \"VQ_XD_Light\""));
}

TEST_F(Dump, BadFilesEndInTheErrorWithItsOffsetAndStatus1) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // The numbers in the messages follow from the bytes. In long.zeq the length byte 0x40 announces
  // 64 characters, or 128 bytes, while one character of 2 bytes follows. In nonumber.zeq 0x0B
  // announces 11 characters, which are all there and end at 4 + 22 = 26, where 2 of the 4 bytes of
  // the header number remain.
  const Case cases[] = {
      {"empty.zeq", {}, "error: wide string at offset 0: truncated"},
      {"long.zeq", {0xFF, 0xFE, 0xFF, 0x40, 'Z', 0}, "length 64 needs 128 bytes, 2 left"},
      {"nonumber.zeq",
       {0xFF, 0xFE, 0xFF, 0x0B, 'Z', 0, 'E', 0, 'Q', 0, ' ', 0, 'v', 0, ' ', 0, '2', 0, '.', 0,
        '0', 0, '.', 0, '0', 0, 1, 0},
       "int32 at offset 26: truncated: needs 4 bytes, 2 left"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    EXPECT_EQ(zeqdump::DumpScene(Write(c.name, c.bytes), out), 1) << c.name;
    EXPECT_THAT(out.str(), HasSubstr(c.error)) << c.name;
  }
  std::ostringstream out;
  // SetUp made the directory for this test and nothing wrote this name into it, so the open itself
  // fails, before a byte is parsed.
  EXPECT_EQ(zeqdump::DumpScene(dir_ / "missing.zeq", out), 1);
  EXPECT_THAT(out.str(), HasSubstr("cannot open"));
}

}  // namespace
