// The frame's close box on the tests' display with two tables edited: the exit asks through
// the several-tables dialog, shown as a real window and answered by xdotool's clicks, and
// does what was pressed (Save All writes both tables and ends the run, Discard All drops
// both edits and ends it, Cancel keeps the run and its edits).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_close_box_launcher_test {

using namespace desktopdisplay;

TEST(DesktopCloseBox, ExitAsksForSeveralTablesAndDoesWhatWasPressed) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  struct Case {
    const char *button;
    int x, y;  // the button's middle in the dialog's template (360 by 150)
    bool ends, saved;
  } cases[] = {
      {"Save All", 185, 71, true, true},
      {"Discard All", 185, 99, true, false},
      {"Cancel", 300, 71, false, false},
  };
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.button);
    const std::string dir = cvtest::FreshFolder(std::string("desktop_close_box_") + (c.saved ? "s" : c.ends ? "d" : "c"));
    std::filesystem::create_directories(dir + "/one");
    std::filesystem::create_directories(dir + "/two");
    const std::string one = cvtest::CopyFixtureTable("us/states", dir + "/one");
    const std::string two = cvtest::CopyFixtureTable("us/states", dir + "/two");
    const std::string dat = "/states.dat";
    const std::string before = cvtest::ReadWhole(dir + "/one" + dat);
    DesktopRun run(display, bus, dir, "run");
    const std::string frame = run.WaitForFrame();
    ASSERT_FALSE(frame.empty()) << run.Errors();
    ASSERT_EQ(run.WaitForValue("NumWindows()", "('0',)"), "('0',)") << run.Errors();
    run.Call("Do", "Open Table \"" + one + "\" As one");
    run.Call("Do", "Open Table \"" + two + "\" As two");
    run.Call("Do", "Update one Set name = \"Changed one\" Where RowID = 1");
    run.Call("Do", "Update two Set name = \"Changed two\" Where RowID = 2");
    ASSERT_EQ(run.Call("Eval", "TableInfo(\"two\", 11)"), "('T',)") << run.Errors();
    // The frame's close box, as the window manager tells of a click on it.
    ASSERT_TRUE(SendCloseRequest(display, frame));
    std::string dialog;
    for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
      dialog = Shell(run.Xdo() + "search --onlyvisible --name '^Save Changes$' 2>/dev/null | head -1");
    ASSERT_FALSE(dialog.empty()) << "no Save Changes window came\n" << run.Errors();
    Shell(run.Xdo() + "windowactivate --sync " + dialog + " 2>/dev/null");
    // (Clicked only once drawn: on a busy machine a click before that may go to no button.)
    ASSERT_TRUE(WaitForDrawn(run, dialog)) << "the Save Changes window was not drawn\n" << run.Errors();
    const std::string geometry = Shell(run.Xdo() + "getwindowgeometry --shell " + dialog);
    const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
    ASSERT_GT(width, 0) << geometry;
    const int x = static_cast<int>(std::lround(c.x * width / 360.0));
    const int y = static_cast<int>(std::lround(c.y * height / 150.0));
    Shell(run.Xdo() + "mousemove --window " + dialog + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    int status = 0;
    const bool ended = run.WaitForEnd(c.ends ? 150 : 20, &status);
    EXPECT_EQ(ended, c.ends) << run.Errors();
    if (ended) { EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << run.Errors(); }
    for (const char *table : {"/one", "/two"}) {
      const std::string after = cvtest::ReadWhole(dir + table + dat);
      EXPECT_EQ(after.find(std::string("Changed ") + (table[1] == 'o' ? "one" : "two")) != std::string::npos, c.saved)
          << table;
      if (!c.saved) { EXPECT_EQ(after, before) << table; }
    }
    if (!c.ends) {
      // The run goes on with both tables still edited, once the box has gone. On a slow
      // machine the bus may answer nothing while the box is still going away: asked again
      // until it answers.
      EXPECT_TRUE(WaitForWindowGone(run, dialog)) << "the Save Changes window stayed\n" << run.Errors();
      for (const char *table : {"one", "two"}) {
        const std::string ask = std::string("TableInfo(\"") + table + "\", 11)";
        std::string edited;
        for (int i = 0; i < 100 && edited.empty(); ++i) {
          edited = run.Call("Eval", ask);
          if (edited.empty()) Pause(100);
        }
        EXPECT_EQ(edited, "('T',)") << table << "\n" << run.Errors();
      }
    }
  }
}

}  // namespace desktop_close_box_launcher_test
}  // namespace
