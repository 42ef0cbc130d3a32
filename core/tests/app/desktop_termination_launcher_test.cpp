// SIGTERM or SIGHUP to a desktop run with an edited table (a session that logs out, a kill):
// the run ends within seconds without a prompt nobody would answer, with no dialog open or
// with the Save Changes dialog the close box opened. The edits are dropped and the run says
// so on its standard error; the table's files are byte for byte what they were, and the
// exit workspace that reopens the session's tables and windows at the next start is written
// as at any exit.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_termination_launcher_test {

using namespace desktopdisplay;

TEST(DesktopTermination, TheSignalEndsTheRunWithoutAPromptAndLeavesTheTableAsItWas) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  struct Case {
    int signal;
    bool closeBoxFirst;  // the Save Changes dialog is open when the signal comes
  } cases[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}};
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  for (const Case &c : cases) {
    const std::string name = c.signal == SIGHUP ? "SIGHUP" : "SIGTERM";
    SCOPED_TRACE(name + (c.closeBoxFirst ? " with the Save Changes dialog open" : " with no dialog open"));
    const std::string dir = cvtest::FreshFolder("desktop_termination");
    const std::string tab = cvtest::CopyFixtureTable("us/states", dir);
    ASSERT_FALSE(tab.empty());
    const std::string stem = tab.substr(0, tab.size() - 4);
    std::string before[3];
    for (int i = 0; i < 3; ++i) before[i] = cvtest::ReadWhole(stem + (i == 0 ? ".dat" : i == 1 ? ".map" : ".tab"));
    // The exit workspace is the user's (the tests' data folder): the one a run before left
    // goes first.
    const char *data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::filesystem::path user = std::filesystem::path(data) / "Corvane";
    std::error_code ignored;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(user, ignored))
      if (entry.path().extension() == ".WOR") std::filesystem::remove(entry.path(), ignored);
    DesktopRun run(display, bus, dir, "run");
    const std::string frame = run.WaitForFrame();
    ASSERT_FALSE(frame.empty()) << run.Errors();
    ASSERT_EQ(run.WaitForValue("NumWindows()", "('0',)"), "('0',)") << run.Errors();
    run.Call("Do", "Open Table \"" + tab + "\" As edited");
    run.Call("Do", "Map From edited");
    run.Call("Do", "Update edited Set name = \"Changed\" Where RowID = 1");
    ASSERT_EQ(run.Call("Eval", "TableInfo(\"edited\", 11)"), "('T',)") << run.Errors();
    if (c.closeBoxFirst) {
      ASSERT_TRUE(SendCloseRequest(display, frame));
      std::string dialog;
      for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
        dialog = Shell(run.Xdo() + "search --onlyvisible --name '^Save Changes$' 2>/dev/null | head -1");
      ASSERT_FALSE(dialog.empty()) << "no Save Changes window came\n" << run.Errors();
    }
    ASSERT_EQ(::kill(run.Pid(), c.signal), 0);
    int status = 0;
    ASSERT_TRUE(run.WaitForEnd(150, &status)) << "still running 15 s after the signal\n" << run.Errors();
    const std::string errors = run.Errors();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << errors;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(cvtest::ReadWhole(stem + (i == 0 ? ".dat" : i == 1 ? ".map" : ".tab")), before[i]) << i;
    EXPECT_NE(errors.find("The unsaved edits of edited were discarded: the run was ended by the signal " + name + "."),
              std::string::npos)
        << errors;
    // Nothing beside the table was left of a save.
    for (const auto &entry : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(entry.path().filename().string().find("-journal-"), std::string::npos) << entry.path();
    // The session's windows are kept for the next start: the exit workspace reopens the
    // table (its edits are not in it) and its map.
    std::string workspace;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(user, ignored))
      if (entry.path().extension() == ".WOR") workspace = cvtest::ReadWhole(entry.path().string());
    EXPECT_NE(workspace.find("As edited"), std::string::npos) << workspace;
    EXPECT_NE(workspace.find("Map From edited"), std::string::npos) << workspace;
  }
}

}  // namespace desktop_termination_launcher_test
}  // namespace
