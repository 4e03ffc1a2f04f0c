// The private folder for sound files: names from scenes never lead out of it, it is ours alone,
// only files we wrote are deleted; and the preparation of a scene's audio files.
#include "platform/audio/TempAudioFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using platform::audio::PrepareAudioFile;
using platform::audio::TempAudioFolder;

std::vector<std::byte> Bytes(const std::string& s) {
  std::vector<std::byte> b;
  for (char c : s) b.push_back(std::byte(c));
  return b;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Every path below `root`, to see that nothing appeared outside the folder.
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) out.insert(e.path().string());
  return out;
}

class SoundFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glimvane-folder-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    // The folder lives two levels down, so names climbing out of it have somewhere to land.
    parent_ = root_ / "home" / "user";
    fs::create_directories(parent_);
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, parent_;
};

TEST_F(SoundFolder, IsPrivateToUs) {
  TempAudioFolder folder(parent_.string());
  ASSERT_FALSE(folder.Path().empty());
  struct stat st;
  ASSERT_EQ(lstat(folder.Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
}

TEST_F(SoundFolder, ReplacesAFolderThatIsNotPrivate) {
  const std::string usual = (parent_ / ("glimvane-sound-" + std::to_string(geteuid()))).string();
  struct Case { const char* name; void (*plant)(const std::string& usual, const fs::path& elsewhere); };
  const Case cases[] = {
      {"open_to_others", [](const std::string& u, const fs::path&) {
         fs::create_directory(u);
         fs::permissions(u, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
       }},
      {"link_to_elsewhere", [](const std::string& u, const fs::path& e) {
         fs::create_directory(e);
         fs::permissions(e, fs::perms::owner_all);
         fs::create_directory_symlink(e, u);
       }},
      {"a_file", [](const std::string& u, const fs::path&) { std::ofstream(u) << "x"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path elsewhere = root_ / "elsewhere";
    c.plant(usual, elsewhere);
    {
      TempAudioFolder folder(parent_.string());
      ASSERT_FALSE(folder.Path().empty());
      EXPECT_NE(folder.Path(), usual);
      EXPECT_EQ(fs::path(folder.Path()).parent_path(), parent_);
      const std::string written = folder.Write("a.mp3", Bytes("abc"));
      EXPECT_EQ(fs::path(written).parent_path().string(), folder.Path());
      if (fs::exists(elsewhere)) {
        EXPECT_TRUE(fs::is_empty(elsewhere));
      }
      fs::remove_all(folder.Path());
    }
    fs::remove_all(usual);
    fs::remove(usual);
    fs::remove_all(elsewhere);
  }
}

TEST_F(SoundFolder, HostileNamesStayInside) {
  TempAudioFolder folder(parent_.string());
  ASSERT_FALSE(folder.Path().empty());
  struct Case { const char* name; const char* base; };  // base null: refused
  const Case cases[] = {
      {"C:\\Music\\a.mp3", "a.mp3"},
      {"a.mp3", "a.mp3"},
      {"x\\..\\..\\.profile", ".profile"},
      {"../../.bashrc", ".bashrc"},
      {"/etc/passwd", "passwd"},
      {"mixed/..\\../b.ogg", "b.ogg"},
      {"..", nullptr},
      {".", nullptr},
      {"", nullptr},
      {"music\\", nullptr},
      {"x\\..", nullptr},
      {"x/.", nullptr},
  };
  const std::set<std::string> before = Tree(root_);
  std::set<std::string> written;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.Write(c.name, Bytes(c.name));
    if (c.base == nullptr) {
      EXPECT_EQ(path, "");
      continue;
    }
    EXPECT_EQ(path, folder.Path() + "/" + c.base);
    EXPECT_EQ(Read(path), c.name);
    written.insert(path);
  }
  // Nothing but the folder and the written files appeared anywhere under the test root.
  std::set<std::string> expected = before;
  expected.insert(written.begin(), written.end());
  EXPECT_EQ(Tree(root_), expected);
}

TEST_F(SoundFolder, RewritesReplaceAndDeletesAreOurOwnOnly) {
  TempAudioFolder folder(parent_.string());
  const std::string a = folder.Write("C:\\x\\a.mp3", Bytes("first"));
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(folder.Write("D:\\y\\a.mp3", Bytes("second")), a);
  EXPECT_EQ(Read(a), "second");

  // A file that someone else left in the folder, and one outside it.
  const fs::path foreign = fs::path(folder.Path()) / "foreign.mp3";
  std::ofstream(foreign) << "not ours";
  const fs::path outside = parent_ / "a.mp3";
  std::ofstream(outside) << "outside";

  EXPECT_FALSE(folder.Remove(foreign.string()));
  EXPECT_FALSE(folder.Remove(outside.string()));
  EXPECT_FALSE(folder.Remove(folder.Path() + "/../a.mp3"));
  EXPECT_FALSE(folder.Remove(folder.Path()));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_TRUE(fs::exists(outside));

  EXPECT_TRUE(folder.Remove(a));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_FALSE(folder.Remove(a));  // once
  // No half-written files stay behind.
  for (const auto& e : fs::directory_iterator(folder.Path())) {
    EXPECT_EQ(e.path().filename().string().rfind(".part-", 0), std::string::npos) << e.path();
  }
}

TEST_F(SoundFolder, PrepareAudioFile) {
  TempAudioFolder folder(parent_.string());
  const fs::path onDisk = parent_ / "on-disk.mp3";
  std::ofstream(onDisk) << "disk";

  struct Case {
    const char* name;
    std::string fileName;
    std::string bytes;
    std::string nameAfter;   // "<folder>/" is replaced by the folder's path
    bool bytesKept;
  };
  const Case cases[] = {
      // Embedded bytes of a file that is not on this machine land in the folder and are freed.
      {"embedded", "C:\\Sounds\\a.mp3", "mp3 bytes", "<folder>/a.mp3", false},
      // A file that exists is played from where it is; the embedded copy is dropped.
      {"on_disk", onDisk.string(), "stale copy", onDisk.string(), false},
      // Nothing embedded: nothing to do.
      {"no_bytes", "C:\\Sounds\\b.mp3", "", "C:\\Sounds\\b.mp3", false},
      // A refused name writes nothing and keeps the sound as it was.
      {"refused_name", "C:\\Sounds\\..", "bytes", "C:\\Sounds\\..", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name = c.fileName;
    std::vector<std::byte> bytes = Bytes(c.bytes);
    PrepareAudioFile(name, bytes, folder);
    std::string expected = c.nameAfter;
    if (expected.rfind("<folder>/", 0) == 0) expected = folder.Path() + expected.substr(8);
    EXPECT_EQ(name, expected);
    EXPECT_EQ(bytes.empty(), !c.bytesKept);
    if (c.nameAfter.rfind("<folder>/", 0) == 0) {
      EXPECT_EQ(Read(name), c.bytes);
    }
  }
  EXPECT_EQ(Read(onDisk), "disk");
}

}  // namespace
