// Preferences put in force on the next thing they govern, through the launcher as a user
// sets them: the map window preferences' scroll bars on the next map, the output
// preferences' print method on the next window, the Quick Start dialog on the next start.
#include <gtest/gtest.h>

#include <string>

#include "app_support.h"
#include "test_support.h"

namespace {
namespace preferences_launcher_test {

std::string Home(const std::string &dir) { return "HOME='" + dir + "/home' XDG_DATA_HOME= XDG_CONFIG_HOME="; }

TEST(PreferencesLauncher, ScrollBarsOfTheMapPreferencesShowOnTheNextMap) {
  const std::string dir = cvtest::FreshFolder("prefs_scroll_bars");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 6120\ncancel\ndialog 4130\nset 15 on\nok\n");
  const std::string statements = "Open Table \"" + states + "\" As states\n"
                                 "Map From states\n"
                                 "Print ZarareVave(FrontWindow(), 14)\n"
                                 "Run Menu Command 212\n"
                                 "Map From states\n"
                                 "Print ZarareVave(FrontWindow(), 14)\n";
  auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", statements, Home(dir), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "F\nT\n") << r.err;
  // The next run's maps have them from the start.
  auto again = apptest::RunLauncher("-nosplash", "Open Table \"" + states + "\" As states\nMap From states\n"
                                    "Print ZarareVave(FrontWindow(), 14)\n", Home(dir), dir);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "T\n") << again.err;
}

// The print method of the output preferences (through the printer's driver or through an
// enhanced metafile) is the printer method of the next window.
TEST(PreferencesLauncher, ThePrintMethodOfTheOutputPreferencesIsTheNextWindows) {
  const std::string dir = cvtest::FreshFolder("prefs_print_method");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string answers = dir + "/answers.txt";
  cvtest::WriteWhole(answers, "dialog 4170\nset 7 on\nok\n");
  const std::string statements = "Open Table \"" + states + "\" As states\n"
                                 "Map From states\n"
                                 "Print WindowInfo(FrontWindow(), 32)\n"
                                 "Run Menu Command 216\n"
                                 "Map From states\n"
                                 "Print WindowInfo(FrontWindow(), 32)\n"
                                 "Set Window FrontWindow() Printer Default\n"
                                 "Print WindowInfo(FrontWindow(), 32)\n";
  auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", statements, Home(dir), dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "device\nemf\nemf\n") << r.err;
}

// Switched off and on again in the Startup preferences: the next start asks (its answer
// is used), and while it is off it does not.
TEST(PreferencesLauncher, QuickStartFollowsItsPreferenceFromStartToStart) {
  const std::string dir = cvtest::FreshFolder("prefs_quick_start");
  const std::string off = dir + "/off.txt", on = dir + "/on.txt", start = dir + "/start.txt";
  cvtest::WriteWhole(off, "dialog 6120\ncancel\ndialog 4120\nset 9 off\nok\n");
  cvtest::WriteWhole(on, "dialog 4120\nset 9 on\nok\n");
  cvtest::WriteWhole(start, "dialog 6120\ncancel\n");
  struct Step {
    const std::string *answers;
    const char *statements;
    int status;  // 1 when an answer is left unused: the dialog was not shown
  };
  const Step steps[] = {
      {&off, "Run Menu Command 211\n", 0},
      {&start, "Print 1\n", 1},
      {&on, "Run Menu Command 211\n", 0},
      {&start, "Print 1\n", 0},
  };
  int index = 0;
  for (const Step &s : steps) {
    auto r = apptest::RunLauncher("-nosplash --answers '" + *s.answers + "'", s.statements, Home(dir), dir);
    EXPECT_EQ(r.status, s.status) << index << ": " << r.err;
    ++index;
  }
}

}  // namespace preferences_launcher_test
}  // namespace
