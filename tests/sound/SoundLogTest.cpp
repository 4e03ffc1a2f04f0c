// The sound layer's reports reach the program's HTML log as escaped red lines, and a missing
// audio driver is reported there once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Log.h"
#include "app/SoundLog.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioLog.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SoundLog, ReportsBecomeEscapedErrorLines) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("glimvane-soundlog-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "glimvane.html").string();
  {
    log_stream log;
    ASSERT_TRUE(log.Open(path));
    RouteSoundLog(log);
    platform::audio::AudioLog("MP3 sound \"<b>x&y</b>.mp3\" stays silent: no data");
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(platform::audio::OpenAudioDevice());
    EXPECT_FALSE(platform::audio::OpenAudioDevice());
    platform::audio::CloseAudioDevice();
    UnrouteSoundLog();
    platform::audio::AudioLog("after the log is let go of");
    log.Close();
  }
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<FONT color=red>Error in: <FONT color=grey>Sound() : </FONT>sound = "
                      "MP3 sound \"&lt;b&gt;x&amp;y&lt;/b&gt;.mp3\" stays silent: no data"
                      "</FONT><BR>"),
            std::string::npos)
      << text;
  EXPECT_EQ(Count(text, "Sound() : "), 2u) << text;  // the line above and the missing driver
  EXPECT_EQ(text.find("after the log"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
