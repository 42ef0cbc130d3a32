// The screen's settings ("ScreenWidth", "ScreenHeight", "ScreenDPI") are read as the frame
// is made, from the same read of the settings file as the rest of the start's settings:
// a window sized in inches follows the resolution the file names, read before the start's
// other settings and whatever else the file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace screen_settings_launcher_test {

namespace fs = std::filesystem;

TEST(ScreenSettingsLauncher, TheScreenAndTheStartReadOneSettingsFile) {
  const std::string common = "[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Corvane\\Common]\n";
  const struct {
    const char *name;
    std::string settings;  // the file's text; "" for no file
    const char *width;     // of a new browser, in inches
  } cases[] = {
      {"no settings file", "", "0.95833333333333"},
      {"twice the resolution", common + "\"ScreenDPI\"=dword:000000c0\n", "0.47916666666667"},
      {"a resolution out of range", common + "\"ScreenDPI\"=dword:00000010\n", "0.95833333333333"},
      {"the resolution among the start's other settings",
       common + "\"ScreenWidth\"=dword:00000320\n\"ScreenHeight\"=dword:00000258\n\"ScreenDPI\"=dword:000000c0\n"
                "\"MBRExtraPoints\"=dword:00000012\n\"ThinNodes\"=dword:00000000\n",
       "0.47916666666667"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = cvtest::FreshFolder("screen_settings");
    fs::create_directories(dir + "/config/corvane");
    fs::create_directories(dir + "/home");
    if (!c.settings.empty()) cvtest::WriteWhole(dir + "/config/corvane/registry.txt", c.settings);
    const auto r = apptest::RunLauncher("",
                                        "Create Table t (a Char(5)) File \"" + dir + "/t.tab\"\n"
                                        "Browse * From t\n"
                                        "Print WindowInfo(FrontWindow(), 4)\n",
                                        apptest::OwnUserFolders(dir, dir + "/home"), dir);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, std::string(c.width) + "\n");
  }
}

}  // namespace screen_settings_launcher_test
}  // namespace
