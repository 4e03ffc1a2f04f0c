// The scene file's head: the form chosen by the extension, the header and header number, and
// the project information at each version.
#include <gtest/gtest.h>

#include "scene/slides/SceneFileHead.h"
#include "scene/slides/VQ_ProjectInfo.h"
#include "tests/slides/SceneBytes.h"

using namespace scenebytes;

namespace {

struct ExtensionCase {
  const char* path;
  const char16_t* extension;
  SceneFileForm form;
};

class SceneExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

// The extension is the text from the last dot of the whole path, in lower case, and folder names
// count too: "/home/u/scenes.old/scene" gives ".old/scene", which is not ".zeq", so the older form
// is chosen. A path without a dot gives an empty extension and the older form as well.
TEST_P(SceneExtensionTest, ChoosesFormByTheLastDotOfTheWholePath) {
  const ExtensionCase& c = GetParam();
  EXPECT_EQ(SceneExtension(c.path), zqk_string(c.extension));
  EXPECT_EQ(FormOfPath(c.path), c.form);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SceneExtensionTest,
    ::testing::Values(ExtensionCase{"/home/u/forest.zeq", u".zeq", SceneFileForm::kCurrent},
                      ExtensionCase{"/home/u/FOREST.ZEQ", u".zeq", SceneFileForm::kCurrent},
                      ExtensionCase{"/home/u/a.Zeq", u".zeq", SceneFileForm::kCurrent},
                      ExtensionCase{"/home/u/scenes.old/scene", u".old/scene",
                                    SceneFileForm::kOlder},
                      ExtensionCase{"/home/u/scene", u"", SceneFileForm::kOlder},
                      ExtensionCase{"/home/u/scene.zeq.bak", u".bak", SceneFileForm::kOlder},
                      ExtensionCase{"/home/u/scene.jov", u".jov", SceneFileForm::kOlder}));

// One head to read and what must come of it. The bytes hold the head alone; the test appends the
// marker itself.
struct HeadCase {
  const char* name;
  SceneFileForm form;
  Bytes bytes;         // the head, then the marker "ROOT" as a wide string
  int32_t number;      // header number expected
  bool infoRead;
};

class SceneHeadTest : public ::testing::TestWithParam<HeadCase> {};

TEST_P(SceneHeadTest, ReadsHeadAndStopsAtTheRoot) {
  const HeadCase& c = GetParam();
  for (auto source : {fixture::Source::Memory, fixture::Source::File}) {
    // Cases of the current form run from a file only, so "older_form" is the one case here that is
    // read from both sources.
    if (source == fixture::Source::Memory && c.form == SceneFileForm::kCurrent) continue;
    fixture::Reader r(source, Cat({c.bytes, W("ROOT")}));
    const SceneHead head = ReadSceneHead(r.ar(), c.form);
    EXPECT_EQ(head.headerNumber, c.number);
    EXPECT_EQ(head.projectInfoRead, c.infoRead);
    // Reading the marker next, with nothing left after it, proves that ReadSceneHead took exactly
    // the head: one byte too many or too few would spoil the marker.
    zqk_string marker;
    r.ar()->Read(marker);
    EXPECT_EQ(marker, u"ROOT") << fixture::SourceName(source);
    EXPECT_EQ(r.ar()->BytesLeft(), 0u);
  }
}

// The header number doubles as the version of the project information. The older header carries no
// number, so in a .zeq file the information follows at once and is read as version 0. With number
// 3 no information is read, and the root comes right after the number.
INSTANTIATE_TEST_SUITE_P(
    Heads, SceneHeadTest,
    ::testing::Values(
        HeadCase{"current_v2", SceneFileForm::kCurrent,
                 Cat({W("ZEQ v 2.0.0"), I32(2), ProjectInfo(2)}), 2, true},
        HeadCase{"current_v1_no_third_and_fourth_text", SceneFileForm::kCurrent,
                 Cat({W("ZEQ v 2.0.0"), I32(1), ProjectInfo(1)}), 1, true},
        HeadCase{"current_v0_no_name", SceneFileForm::kCurrent,
                 Cat({W("ZEQ v 2.0.0"), I32(0), ProjectInfo(0)}), 0, true},
        HeadCase{"older_header_in_zeq_reads_info_v0", SceneFileForm::kCurrent,
                 Cat({W("JOV v 4.0.0"), ProjectInfo(0)}), 0, true},
        HeadCase{"number_above_2_reads_no_info", SceneFileForm::kCurrent,
                 Cat({W("ZEQ v 2.0.0"), I32(3)}), 3, false},
        HeadCase{"older_form", SceneFileForm::kOlder, W("JOV v 4.0.0"), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneHead, OlderFormWithAnotherHeaderIsOutdated) {
  fixture::Reader r(fixture::Source::File, Cat({W("ZEQ v 2.0.0"), I32(2)}));
  try {
    ReadSceneHead(r.ar(), SceneFileForm::kOlder);
    FAIL() << "accepted";
  } catch (const VQ_Error& e) {
    EXPECT_EQ(e.Message(), zqk_string(kOutdatedFormatMessage));
    EXPECT_EQ(e.Message().find(u'\n'), 39u);
  }
  // The four bytes are the header number: the header text alone decides the refusal.
  EXPECT_EQ(r.ar()->BytesLeft(), 4u);  // nothing after the header was read
}

TEST(SceneHead, TruncatedProjectInformationThrowsWithOffset) {
  Bytes bytes = Cat({W("ZEQ v 2.0.0"), I32(2), ProjectInfo(2)});
  // The record ends with the name "Proj", stored as 4 bytes of prefix and 8 of text. Without the
  // last 6 bytes the prefix still promises four characters but just the "P" is there.
  bytes.erase(bytes.end() - 6, bytes.end());
  fixture::Reader r(fixture::Source::File, bytes);
  const std::string error = fixture::ErrorOf([&] { ReadSceneHead(r.ar(), SceneFileForm::kCurrent); });
  EXPECT_NE(error.find("offset"), std::string::npos) << error;
}

TEST(ProjectInfo, KeepsTheStoredFieldsAndDefaultsTheName) {
  {
    fixture::Reader r(fixture::Source::File, ProjectInfo(2, "Forest"));
    VQ_ProjectInfo info;
    ASSERT_TRUE(info.Read(r.ar(), 2));
    // Of the wide texts the record stores just this one, at index 2. The narrow ones fill indexes
    // 0 to 3 at version 2, but 0 and 1 at the others.
    EXPECT_EQ(info.texts[2], u"third");
    EXPECT_EQ(info.value, 0x1122334455667788ull);
    EXPECT_EQ(info.narrow[0], "a");
    EXPECT_EQ(info.narrow[3], "d");
    EXPECT_EQ(info.block.Count(), 3);
    EXPECT_EQ(info.block.Data()[2], 7);
    EXPECT_FLOAT_EQ(info.number, 1.5f);
    EXPECT_EQ(base::GuidToString(info.guid), u"{5A3E8C21-7B4D-4F10-9E2A-6C1D0B8F4A37}");
    EXPECT_EQ(info.name, u"Forest");
  }
  {
    fixture::Reader r(fixture::Source::File, ProjectInfo(0));
    VQ_ProjectInfo info;
    ASSERT_TRUE(info.Read(r.ar(), -5));  // negative versions read as version 0
    // Version 0 stores no name and no third narrow string, so the name takes its default and
    // narrow[2] stays empty.
    EXPECT_EQ(info.name, u"Unknown");
    EXPECT_EQ(info.narrow[2], "");
  }
}

TEST(ProjectInfo, NegativeByteCountIsRefused) {
  // The last value, -1, is the byte count of the data block. The bytes end there, so the count has
  // to be refused before any block data is read.
  const Bytes bytes = Cat({W("t"), U64(0), I32(0), I32(0), I32(0), N(""), N(""), I32(0), I32(-1)});
  fixture::Reader r(fixture::Source::File, bytes);
  VQ_ProjectInfo info;
  const std::string error = fixture::ErrorOf([&] { info.Read(r.ar(), 0); });
  EXPECT_NE(error.find("project data size"), std::string::npos) << error;
}

TEST(ProjectInfo, WrittenBlockReadsBack) {
  VQ_ProjectInfo info;
  info.texts[2] = u"x";
  info.narrow[1] = "n";
  info.name = u"Written";
  info.block.Allocate(2);
  info.block.Data()[1] = 5;
  VQ_IOF_W w;
  info.Write(w);
  fixture::Reader r(fixture::Source::File, w.Bytes());
  VQ_ProjectInfo back;
  // Write takes no version, and what it writes must be readable as version 2, the one that holds
  // both the name and four narrow strings. Nothing left over shows that the two layouts agree.
  ASSERT_TRUE(back.Read(r.ar(), 2));
  EXPECT_EQ(back.name, u"Written");
  EXPECT_EQ(back.narrow[1], "n");
  EXPECT_EQ(back.block.Data()[1], 5);
  EXPECT_EQ(r.ar()->BytesLeft(), 0u);
}

}  // namespace
