// Library look-up by file name in our own folders, safe file reads, the program's resources, and
// the library our build produces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/resources/FileBytes.h"
#include "platform/resources/PeResourceWriter.h"
#include "platform/resources/ResourceModule.h"
#include "tests/resources/PeFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ResourceType;
using ::testing::HasSubstr;

// Exercises library look-up through real files in a temporary folder, then the file reader, the
// program's own resources and the built library. Tests on LibraryFolder write a library, ask
// GetResourceModule for it by some path, and tell by the payload of DDS 62 which file was read.
// The library folders, the log sink, the modules already read and the registered program image are
// shared by the whole process, so tests use distinct library names and give back the sink they
// set.
std::vector<std::byte> Bytes(const std::string& text) {
  const auto* p = reinterpret_cast<const std::byte*>(text.data());
  return std::vector<std::byte>(p, p + text.size());
}

std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteFile(const fs::path& file, const std::vector<std::byte>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::u16string Utf8Path(const fs::path& path) { return platform::Utf8ToUtf16(path.string()); }

// Builds a valid library with one resource, so a test that expects a null handle for it cannot
// pass merely because the file was malformed.
std::vector<std::byte> Library(const std::string& picture) {
  platform::PeResourceWriter writer;
  writer.Add(platform::kTypeDDS, 62, Bytes(picture));
  return writer.Build();
}

// A private folder as the only library folder, with the log captured. Each test names its own
// libraries: modules, once read, stay for the life of the process.
class LibraryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/glimvane-modules-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // "first" is searched before its parent and is created only by the test of the search order;
    // in the other tests look-up has to get past a folder that does not exist.
    platform::SetLibraryFolders({folder_ / "first", folder_});
    platform::SetResourceLogSink([this](const std::string& line) {
      // Look-ups may run on several threads, as in ConcurrentLookupsShareOneModule, and each may
      // log.
      std::lock_guard lock(mutex_);
      log_.push_back(line);
    });
  }
  void TearDown() override {
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    platform::SetResourceLogSink(nullptr);
    // With an error code, remove_all reports failure without throwing, so a failed clean-up does
    // not fail the test.
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  // Returns a copy made under the lock, so callers can index it while the sink stays free to
  // append.
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }

  fs::path folder_;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

TEST_F(LibraryFolder, FindsLibraryByFileNameWhateverFolderThePathNames) {
  WriteFile(folder_ / "Shared.dll", Library("bump"));
  // Later look-ups are compared with this handle, not by content: they must give the very same
  // module, not a second reading of the file.
  const platform::ModuleHandle module = platform::GetResourceModule(u"Shared.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Text(*module->Find(platform::kTypeDDS, 62)), "bump");
  // The folder a scene names plays no part, with either separator; case does not matter.
  EXPECT_EQ(platform::GetResourceModule(u"C:\\Program Files\\Maker\\Shared.dll"), module);
  EXPECT_EQ(platform::GetResourceModule(u"/home/someone/libs/shared.DLL"), module);
  EXPECT_EQ(platform::GetResourceModule(u"..\\..\\SHARED.dll"), module);
}

TEST_F(LibraryFolder, SearchesTheFoldersInOrder) {
  fs::create_directories(folder_ / "first");
  WriteFile(folder_ / "Order.dll", Library("second folder"));
  // The preferred file is written last, so neither the order of writing nor the newer file
  // explains a wrong result; only the payload tells the two apart.
  WriteFile(folder_ / "first" / "Order.dll", Library("first folder"));
  const platform::ModuleHandle module = platform::GetResourceModule(u"Order.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Text(*module->Find(platform::kTypeDDS, 62)), "first folder");
}

TEST_F(LibraryFolder, NeverReadsALibraryOutsideOurFolders) {
  const fs::path elsewhere = folder_ / "scene-folder";
  fs::create_directories(elsewhere);
  WriteFile(elsewhere / "Planted.dll", Library("planted"));
  // The path is reduced to "Planted.dll", which lies in neither listed folder. It sits in a
  // subfolder of one, so this also shows that the search does not descend.
  EXPECT_EQ(platform::GetResourceModule(Utf8Path(elsewhere / "Planted.dll")), nullptr);
}

TEST_F(LibraryFolder, MissingLibraryIsLookedForAgain) {
  // This miss must not be remembered, or the look-up after the file arrives would still give null.
  EXPECT_EQ(platform::GetResourceModule(u"Later.dll"), nullptr);
  WriteFile(folder_ / "Later.dll", Library("arrived"));
  const platform::ModuleHandle module = platform::GetResourceModule(u"Later.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Text(*module->Find(platform::kTypeDDS, 62)), "arrived");
  EXPECT_TRUE(Log().empty());  // a missing library is no error
}

TEST_F(LibraryFolder, RejectedLibraryIsLoggedOnceUntilItChanges) {
  std::vector<std::byte> broken = pe_fixture::Build();
  // Spoils only the first signature byte, which gives the known message checked below.
  broken[0] = std::byte{'X'};
  WriteFile(folder_ / "Broken.dll", broken);
  EXPECT_EQ(platform::GetResourceModule(u"Broken.dll"), nullptr);
  // The second attempt on the unchanged file must fail again without adding a log line, so the
  // count below stays at 1.
  EXPECT_EQ(platform::GetResourceModule(u"Broken.dll"), nullptr);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_THAT(Log()[0], HasSubstr("Broken.dll"));
  EXPECT_THAT(Log()[0], HasSubstr("no MZ signature at offset 0"));

  // Overwrites the same path, so the remembered refusal has to give way once the file differs.
  WriteFile(folder_ / "Broken.dll", Library("repaired, and of another size"));
  const platform::ModuleHandle module = platform::GetResourceModule(u"Broken.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(Text(*module->Find(platform::kTypeDDS, 62)), "repaired, and of another size");
}

TEST_F(LibraryFolder, RefusesFifosDevicesAndOversizedFiles) {
  // Nobody opens this FIFO for writing, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo((folder_ / "Fifo.dll").c_str(), 0600), 0);
  // A sparse file just above the cap costs no disk space.
  {
    std::ofstream big(folder_ / "Big.dll", std::ios::binary);
  }
  // One byte over the cap, 268435457 in all, tests the exact edge.
  fs::resize_file(folder_ / "Big.dll", platform::kMaxResourceFileBytes + 1);
  fs::create_directories(folder_ / "Folder.dll");

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::GetResourceModule(u"Fifo.dll"), nullptr);  // returns, does not block
  // The bound is generous so that a slow machine passes; it only has to tell a prompt refusal from
  // waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(platform::GetResourceModule(u"Big.dll"), nullptr);
  EXPECT_EQ(platform::GetResourceModule(u"Folder.dll"), nullptr);
  const auto log = Log();
  // One line per refusal, in the order of the look-ups above; the indexes below depend on that
  // order.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_THAT(log[0], HasSubstr("not a regular file"));
  EXPECT_THAT(log[1], HasSubstr("above the limit of 268435456"));
  EXPECT_THAT(log[2], HasSubstr("not a regular file"));
}

TEST_F(LibraryFolder, NamesThatAreNoFileNameFindNothing) {
  WriteFile(folder_ / "x.dll", Library("x"));
  // After the split at the last separator these leave an empty name, "." or "..": "dir/.." gives
  // "..", for example. Joined to a library folder, such names would mean a folder, not a library.
  for (const char16_t* path : {u"", u"C:\\libs\\", u"/", u".", u"..", u"dir/.."}) {
    EXPECT_EQ(platform::GetResourceModule(path), nullptr) << platform::Utf16ToUtf8(path);
  }
}

TEST_F(LibraryFolder, ConcurrentLookupsShareOneModule) {
  WriteFile(folder_ / "Busy.dll", Library("busy"));
  // Sized before the threads start and never resized, so each thread writes its own element
  // without a lock.
  std::vector<platform::ModuleHandle> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // The index is captured by value because the loop changes it while threads run.
    threads.emplace_back([&seen, i] { seen[i] = platform::GetResourceModule(u"Busy.dll"); });
  }
  // Joining makes every write to seen visible before the comparisons below.
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (auto handle : seen) EXPECT_EQ(handle, seen[0]);
}

struct FileNameCase {
  const char16_t* path;
  const char16_t* name;
};

TEST(LibraryFileName, SplitsAtEitherSeparator) {
  // The last separator of either kind decides: in "a/b\c.dll", splitting at the slash alone would
  // leave "b\c.dll". A trailing separator leaves an empty name.
  const FileNameCase cases[] = {
      {u"Ulbrame.dll", u"Ulbrame.dll"},
      {u"C:\\Maker\\Ulbrame.dll", u"Ulbrame.dll"},
      {u"/opt/maker/Ulbrame.dll", u"Ulbrame.dll"},
      {u"a\\b/c.dll", u"c.dll"},
      {u"a/b\\c.dll", u"c.dll"},
      {u"folder\\", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::LibraryFileName(c.path), c.name) << platform::Utf16ToUtf8(c.path);
  }
}

TEST(ReadRegularFile, ReadsWholeFileUpToTheCap) {
  char pattern[] = "/tmp/glimvane-read-XXXXXX";
  // mkstemp creates the file and opens it; only the name is needed, since WriteFile opens it
  // again.
  const int fd = ::mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ::close(fd);
  WriteFile(pattern, Bytes("0123456789"));
  // The cap is inclusive: 10 bytes pass with a cap of 10 and fail with 9.
  EXPECT_EQ(platform::ReadRegularFile(pattern, 10), Bytes("0123456789"));
  std::string why;
  EXPECT_FALSE(platform::ReadRegularFile(pattern, 9, &why));
  EXPECT_EQ(why, "file of 10 bytes is above the limit of 9");
  // An endless device has no useful size to compare with the cap, so it must be refused by its
  // kind.
  EXPECT_FALSE(platform::ReadRegularFile("/dev/zero", 1 << 20, &why));
  EXPECT_EQ(why, "not a regular file");
  EXPECT_FALSE(platform::ReadRegularFile(std::string(pattern) + ".missing", 10, &why));
  EXPECT_THAT(why, HasSubstr("cannot open"));
  ::unlink(pattern);
}

TEST(ProgramResources, NullHandleMeansTheProgram) {
  // The registration outlasts this test, so the bytes are static and stay valid until the process
  // ends.
  static const std::vector<std::byte> image = [] {
    platform::PeResourceWriter writer;
    writer.Add(platform::kTypeDDS, 107, Bytes("built-in scene"));
    return writer.Build();
  }();
  ASSERT_TRUE(platform::RegisterProgramResources(image));
  const auto scene = platform::FindResource(nullptr, platform::kTypeDDS, 107);
  ASSERT_TRUE(scene);
  EXPECT_EQ(Text(*scene), "built-in scene");
  EXPECT_FALSE(platform::FindResource(nullptr, platform::kTypeRcData, 107));

  // A bad image is refused and the registered one stays.
  static const std::vector<std::byte> bad(100, std::byte{0});
  // Swallows the message that the expected refusal may log; the null sink afterwards ends the
  // redirection.
  platform::SetResourceLogSink([](const std::string&) {});
  EXPECT_FALSE(platform::RegisterProgramResources(bad));
  platform::SetResourceLogSink(nullptr);
  EXPECT_TRUE(platform::FindResource(nullptr, platform::kTypeDDS, 107));
}

// The library the build packs from resources/library/: every manifest line is in it, with the
// bytes of its file.
TEST(BuiltLibrary, HoldsEveryManifestEntry) {
  const auto module = platform::ResourceModule::Load(GLIMVANE_LIBRARY_FILE);
  // This table is kept by hand: a resource added to the library is checked here only once it has a
  // row.
  const struct {
    ResourceType type;
    uint16_t id;
    const char* file;
  } entries[] = {{platform::kTypeDDS, 5, "pictures/backdrop5.png"},
                 {platform::kTypeDDS, 62, "pictures/bump62.png"},
                 {platform::kTypeRcData, 202, "effects/blur202.fx"}};
  for (const auto& p : entries) {
    const auto bytes = module->Find(p.type, p.id);
    ASSERT_TRUE(bytes) << p.id;
    const auto expected =
        platform::ReadRegularFile(fs::path(GLIMVANE_SOURCE_DIR) / "resources/library" / p.file);
    ASSERT_TRUE(expected);
    // The form with both end iterators also compares lengths, so a truncated or padded resource
    // fails.
    EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), expected->begin(), expected->end()))
        << p.id;
  }
}

}  // namespace
