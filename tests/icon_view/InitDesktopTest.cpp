// The application object's attach step of the icon view: a view that cannot be made is an
// error line, never a success line, and the instance goes on playing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestFiles.h"
#include "app/BQApplication.h"
#include "app/Log.h"
#include "host/desktop/VQ_Desktop.h"

namespace {

TEST(InitDesktop, WithoutAViewLogsTheErrorAndTheInstanceGoesOn) {
  std::string pattern = (std::filesystem::temp_directory_path() / "initdesktop-XXXXXX").string();
  const std::string dir = ::mkdtemp(pattern.data());
  const std::string path = dir + "/log.html";
  GetLogStream().Close();  // the program's log goes to this test's file
  ASSERT_TRUE(GetLogStream().Open(path));
  {
    BQApplication app;  // no widget application in this process: no view can be made
    EXPECT_TRUE(app.InitDesktop());
    EXPECT_FALSE(app.DesktopView().Attached());
    EXPECT_FALSE(app.DesktopView().Sync());  // the frame tick's check does nothing
  }
  FlushLog();
  const std::string text = icon_view_test::ReadAll(path);
  GetLogStream().Close();
  std::filesystem::remove_all(dir);
  EXPECT_NE(text.find("<FONT color=red>Error in: "), std::string::npos) << text;
  EXPECT_NE(text.find("desktopView = 0"), std::string::npos) << text;
  EXPECT_EQ(text.find("success"), std::string::npos) << text;
}

}  // namespace
