// The HTML trace log against a golden file, and how instances share the one file.
#include "app/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

// Binary mode keeps line endings as written, so the golden comparison is byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("glimvane-log-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "glimvane.html").string();
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(LogFile, MatchesTheGoldenFile) {
  {
    log_stream log;
    ASSERT_TRUE(log.Open(path_));
    log.TraceText("WinMain", "WinMain");
    log.Trace("WinMain", "monitor", -1);
    log.Trace("InitApplication", "rc", platform::Rect{-1280, 0, 0, 1024});
    log.Trace("InitApplication", "hVDWnd", LogWindow(0x2A00001));
    log.Error("InitApplication", "hVDWnd", LogWindow(0));
    log.Success("BQApplication::Init");
    log.Trace("BQApplication::ReadSettings", "STR_KEY<RK_wallpaper>().Get().size()", 12u);
    // Names from scene files and settings must not turn into markup.
    log.TraceText("BQApplication::ReadSettings", "/scenes/<b>sea</b> & sky.zeq");
    // A hex escape runs until the first character that is no hex digit, so the t and the space
    // each end one. The bytes are UTF-8 and must reach the log unchanged by the escaping of
    // markup.
    log.TraceText("BQApplication::ReadSettings", "/home/u/Szenen/\xC3\xA9t\xC3\xA9 \xE5\xA3\x81\xE7\xB4\x99.zeq");
    log.Exception("WinMain", "WinMain try-catch");
    log.Trace("WinMain", "prev_mode", true);
  }  // closing writes the footer
  EXPECT_EQ(ReadFile(path_), ReadFile(GLIMVANE_SOURCE_DIR "/tests/app/golden/log.html"));
}

TEST_F(LogFile, AnInstanceAppendsWhileAnotherHoldsTheLog) {
  log_stream first;
  ASSERT_TRUE(first.Open(path_));
  first.TraceText("WinMain", "first instance");
  {
    log_stream second;
    ASSERT_TRUE(second.Open(path_));
    second.TraceText("WinMain", "second instance");
  }
  // The first log is still open here, so its line must already be in the file without waiting for
  // Close.
  const std::string both = ReadFile(path_);
  EXPECT_NE(both.find("first instance"), std::string::npos);
  EXPECT_NE(both.find("second instance"), std::string::npos);
  first.Close();

  // Nobody holds it now: the next run starts the file anew.
  log_stream third;
  ASSERT_TRUE(third.Open(path_));
  third.TraceText("WinMain", "third");
  third.Close();
  const std::string last = ReadFile(path_);
  EXPECT_EQ(last.find("first instance"), std::string::npos);
  EXPECT_NE(last.find("third"), std::string::npos);
  // With a start position of 0, rfind can match only at the very beginning, which makes this a
  // starts-with check on the header.
  EXPECT_EQ(last.rfind("<HTML>", 0), 0u);
}

TEST_F(LogFile, UnopenableFileDropsEveryWrite) {
  log_stream log;
  EXPECT_FALSE(log.Open((dir_ / "no-such-dir" / "x.html").string()));
  log.TraceText("WinMain", "dropped");  // must not crash
  log.Close();
  EXPECT_FALSE(log.IsOpen());
}

TEST(LogPath, BesideTheExecutableWhenWritable) {
  char exe[4096];
  // readlink adds no terminating zero and returns the length, or -1 on failure, so the path is
  // built from n.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(DefaultLogPath(), std::string(exe, static_cast<size_t>(n)) + ".html");
}

TEST(LogRect, WritesCornersAndSize) {
  // The second group is width and height: 0 - (-1280) = 1280 and 1024 - 0 = 1024.
  EXPECT_EQ(FormatRect(platform::Rect{-1280, 0, 0, 1024}),
            "{l=-1280,t=0,r=0,b=1024}{lr=1280,tb=1024}");
  // The ampersands that the escapes themselves bring in must not be escaped again, or < would end
  // up as &amp;lt;.
  EXPECT_EQ(HtmlEscape("a<b>&c"), "a&lt;b&gt;&amp;c");
}

}  // namespace
