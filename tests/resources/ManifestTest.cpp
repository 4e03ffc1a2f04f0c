// The manifest grammar and respack as a program: packing, listing and refusing bad manifests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/resources/FileBytes.h"
#include "platform/resources/PeResourceFile.h"
#include "platform/resources/ResourceManifest.h"

namespace {

namespace fs = std::filesystem;
using platform::ResourceFileError;
using ::testing::HasSubstr;

TEST(Manifest, ParsesTypesIdsFilesAndLanguages) {
  const auto entries = platform::ParseManifest(
      "# library\n"
      "\n"
      "DDS 62 pictures/bump.png\r\n"
      "  RCDATA\t202   effects/blur.fx\n"
      "#14 101 icons/tray.ico 1049\n"
      "#\n"
      "packs 9 p.bin",
      "m.txt");
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].type, platform::kTypeDDS);
  EXPECT_EQ(entries[0].id, 62);
  EXPECT_EQ(entries[0].file, "pictures/bump.png");
  EXPECT_EQ(entries[0].language, 1033);
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[1].type, platform::kTypeRcData);
  EXPECT_EQ(entries[2].type, platform::ResourceType::Id(14));
  EXPECT_EQ(entries[2].language, 1049);
  EXPECT_EQ(entries[3].type.Describe(), "PACKS");
  EXPECT_EQ(entries[3].line, 7);
}

TEST(Manifest, PackLinesListFramesWithTheirDelay) {
  const auto entries =
      platform::ParseManifest("PACK 4012 0.125 s0.png s1.png s2.png\nPACK 9 0 one.png\n", "m.txt");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].pack);
  EXPECT_EQ(entries[0].type, platform::kTypeDDS);
  EXPECT_EQ(entries[0].id, 4012);
  EXPECT_FLOAT_EQ(entries[0].delay, 0.125f);
  EXPECT_EQ(entries[0].frames, (std::vector<std::string>{"s0.png", "s1.png", "s2.png"}));
  EXPECT_EQ(entries[1].frames.size(), 1u);
  const struct {
    const char* text;
    const char* error;
  } bad[] = {{"PACK 5 0.1\n", "m.txt:1: expected: PACK id delay file..."},
             {"PACK 5 soon a.png\n", "m.txt:1: bad delay 'soon'"},
             {"PACK 5 -1 a.png\n", "m.txt:1: bad delay '-1'"},
             {"PACK 5 nan a.png\n", "m.txt:1: bad delay 'nan'"},
             {"PACK 70000 0.1 a.png\n", "m.txt:1: bad id '70000'"}};
  for (const auto& c : bad) {
    try {
      platform::ParseManifest(c.text, "m.txt");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ResourceFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.error));
    }
  }
}

TEST(Manifest, RejectsBadLinesByNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"DDS 62\n", "m.txt:1: expected: type id file [language]"},
      {"\nDDS 65536 a.png\n", "m.txt:2: bad id '65536' (0..65535)"},
      {"DDS -1 a.png\n", "m.txt:1: bad id '-1'"},
      {"DDS 5 a.png 1033 extra\n", "m.txt:1: expected"},
      {"DDS 5 a.png en\n", "m.txt:1: bad language 'en'"},
      {"#99999 5 a.png\n", "m.txt:1: bad numeric type '#99999'"},
  };
  for (const auto& c : cases) {
    try {
      platform::ParseManifest(c.text, "m.txt");
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const ResourceFileError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.error));
    }
  }
}

class RespackRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glimvane-respack-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "generated");
    Write(dir_ / "a.png", "picture a");
    Write(dir_ / "generated" / "scene.zeq", "scene bytes");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // Runs respack with the arguments; returns its exit status and fills its error output.
  int Respack(const std::string& args, std::string* errors = nullptr) {
    const std::string command =
        std::string(RESPACK_PATH) + " " + args + " 2>" + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    if (errors != nullptr) {
      std::ifstream in(dir_ / "stderr.txt");
      errors->assign(std::istreambuf_iterator<char>(in), {});
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir_;
};

TEST_F(RespackRun, PacksFilesFromManifestFolderAndSearchFolders) {
  Write(dir_ / "manifest.txt", "DDS 5 a.png\nDDS 107 scene.zeq\n");
  const fs::path out = dir_ / "Out.dll";
  ASSERT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + out.string() + " -I " +
                    (dir_ / "generated").string() + " --depfile " + (dir_ / "out.d").string()),
            0);
  const auto image = platform::ReadRegularFile(out);
  ASSERT_TRUE(image);
  const auto resources = platform::PeResourceFile::Parse(*image);
  ASSERT_TRUE(resources.Find(platform::kTypeDDS, 107));
  EXPECT_EQ(resources.Find(platform::kTypeDDS, 107)->size(), 11u);
  std::ifstream depfile(dir_ / "out.d");
  const std::string deps(std::istreambuf_iterator<char>(depfile), {});
  EXPECT_THAT(deps, HasSubstr((dir_ / "generated" / "scene.zeq").string()));
  EXPECT_THAT(deps, HasSubstr((dir_ / "manifest.txt").string()));
}

TEST_F(RespackRun, FailsOnMissingFileOrDuplicateAndWritesNothing) {
  const fs::path out = dir_ / "Out.dll";
  std::string errors;
  Write(dir_ / "missing.txt", "DDS 5 a.png\nDDS 6 nowhere.png\n");
  EXPECT_EQ(Respack((dir_ / "missing.txt").string() + " -o " + out.string(), &errors), 1);
  EXPECT_THAT(errors, HasSubstr("missing.txt:2: file not found: nowhere.png"));
  Write(dir_ / "twice.txt", "DDS 5 a.png\ndds 5 a.png\n");
  EXPECT_EQ(Respack((dir_ / "twice.txt").string() + " -o " + out.string(), &errors), 1);
  EXPECT_THAT(errors, HasSubstr("twice.txt:2: resource DDS 5 (language 1033) added twice"));
  EXPECT_FALSE(fs::exists(out));
}

// Effect files get their `#include "file"` lines replaced (recursively, beside the including
// file; other files are packed as they are); a missing include or a cycle fails the build.
TEST_F(RespackRun, ExpandsIncludesOfEffectFiles) {
  fs::create_directories(dir_ / "fx" / "inner");
  Write(dir_ / "fx" / "common.fxh", "float Shared;\n#include \"inner/deep.fxh\"\n");
  Write(dir_ / "fx" / "inner" / "deep.fxh", "float Deep;");
  Write(dir_ / "fx" / "a.fx", "effect glsl 1;\n  #include \"common.fxh\"  \ntechnique T {}\n");
  Write(dir_ / "plain.txt", "#include \"fx/common.fxh\"\n");
  Write(dir_ / "manifest.txt", "RCDATA 1 fx/a.fx\nRCDATA 2 plain.txt\n");
  const fs::path out = dir_ / "Out.dll";
  ASSERT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + out.string() + " --depfile " +
                    (dir_ / "out.d").string()),
            0);
  const auto image = platform::ReadRegularFile(out);
  ASSERT_TRUE(image);
  const auto resources = platform::PeResourceFile::Parse(*image);
  const auto text = [&](uint16_t id) {
    const auto bytes = resources.Find(platform::kTypeRcData, id);
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  };
  EXPECT_EQ(text(1), "effect glsl 1;\nfloat Shared;\nfloat Deep;\ntechnique T {}\n");
  EXPECT_EQ(text(2), "#include \"fx/common.fxh\"\n");
  std::ifstream depfile(dir_ / "out.d");
  const std::string deps(std::istreambuf_iterator<char>(depfile), {});
  EXPECT_THAT(deps, HasSubstr((dir_ / "fx" / "inner" / "deep.fxh").string()));

  std::string errors;
  Write(dir_ / "fx" / "inner" / "deep.fxh", "#include \"../common.fxh\"\n");
  EXPECT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + out.string(), &errors), 1);
  EXPECT_THAT(errors, HasSubstr("manifest.txt:1: "));
  EXPECT_THAT(errors, HasSubstr("deep.fxh:1: include cycle through ../common.fxh"));
  Write(dir_ / "fx" / "inner" / "deep.fxh", "#include \"gone.fxh\"\n");
  EXPECT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + out.string(), &errors), 1);
  EXPECT_THAT(errors, HasSubstr("deep.fxh:1: cannot include gone.fxh"));
}

TEST_F(RespackRun, PacksPicturePacks) {
  Write(dir_ / "b.png", "picture bb");
  Write(dir_ / "manifest.txt", "PACK 12 0.5 a.png b.png\nPACK 13 0.5 a.png gone.png\n");
  const fs::path out = dir_ / "Out.dll";
  std::string errors;
  EXPECT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + out.string(), &errors), 1);
  EXPECT_THAT(errors, HasSubstr("manifest.txt:2: file not found: gone.png"));
  Write(dir_ / "manifest.txt", "PACK 12 0.5 a.png b.png\n");
  ASSERT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + out.string()), 0);
  const auto image = platform::ReadRegularFile(out);
  ASSERT_TRUE(image);
  const auto pack = platform::PeResourceFile::Parse(*image).Find(platform::kTypeDDS, 12);
  ASSERT_TRUE(pack);
  const auto file = [](const char* text) {
    std::vector<std::byte> b;
    for (const char* c = text; *c != 0; ++c) b.push_back(static_cast<std::byte>(*c));
    return b;
  };
  const auto expected =
      platform::BuildPicturePack(0.5f, {{"a.png", file("picture a")}, {"b.png", file("picture bb")}});
  EXPECT_TRUE(std::equal(pack->begin(), pack->end(), expected.begin(), expected.end()));
}

TEST_F(RespackRun, ListsAnyResourceFile) {
  Write(dir_ / "manifest.txt", "RCDATA 202 a.png\n");
  ASSERT_EQ(Respack((dir_ / "manifest.txt").string() + " -o " + (dir_ / "L.dll").string()), 0);
  const std::string command = std::string(RESPACK_PATH) + " --list " +
                              (dir_ / "L.dll").string() + " >" + (dir_ / "list.txt").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir_ / "list.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "#10\t202\t1033\t9\n");
  std::string errors;
  Write(dir_ / "junk.dll", "not a PE file at all, but long enough for a DOS header to be read....");
  EXPECT_EQ(Respack("--list " + (dir_ / "junk.dll").string(), &errors), 1);
  EXPECT_THAT(errors, HasSubstr("no MZ signature at offset 0"));
}

}  // namespace
