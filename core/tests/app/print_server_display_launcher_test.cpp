// The desktop's Print dialog on the tests' display, worked as a user works it, against the
// tests' print server: "zodavozi --desktop" started seeing the server, a map opened through
// the automation bus and File > Print run; in the dialog the printer list opened by a click
// of xdotool's real pointer, the server's printer clicked in it, and OK clicked. The job
// arrives at that printer as a PDF page of its sheet, turned as it turns it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "desktop_display_support.h"
#include "print_server_support.h"
#include "test_support.h"

namespace {
namespace print_server_display_launcher_test {

using namespace desktopdisplay;

TEST(PrintServerDisplay, PrinterChosenInThePrintDialogByClicks) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  ASSERT_EQ(printserver::Missing(), "");
  // Nothing of this run may reach the default queue, which another test prints to.
  const printserver::DefaultQueueLock defaultQueue;
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("print_server_display");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  // Its name comes first in the list of the server's printers (the others start "cv-l",
  // "cv-p" and "cv-t"), before the server's default.
  printserver::Queue queue("cv-0desk", "plotter", true);
  ASSERT_TRUE(queue.ok());
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  // The run sees the server (it inherits this process's environment when it starts).
  const std::string server = std::getenv("CV_TEST_CUPS_SERVER");
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  DesktopRun run(display, bus, dir, "run");
  ::unsetenv("CUPS_SERVER");
  ASSERT_FALSE(run.WaitForFrame().empty()) << run.Errors();
  ASSERT_EQ(run.WaitForValue("CurrentPen()", "('Pen (1, 2, 0)',)"), "('Pen (1, 2, 0)',)") << run.Errors();
  run.Call("Do", "Open Table \"" + states + "\" As states");
  run.Call("Do", "Map From states");
  ASSERT_EQ(run.WaitForValue("NumWindows()", "('1',)"), "('1',)") << run.Errors();
  // File > Print returns once its dialog is closed: the call waits in the background.
  Shell(run.Gdbus() + "Do 'Run Menu Command 112' > /dev/null 2>&1 &");
  const std::string dialog = WaitForDialogWindow(run, "^Print$");
  ASSERT_FALSE(dialog.empty()) << "no Print window came\n" << run.Errors();
  int width = 0, height = 0;
  ASSERT_TRUE(WindowSize(run, dialog, &width, &height));
  // The template's pixels (420 by 250) in the display's.
  const double sx = width / 420.0, sy = height / 250.0;
  const std::set<std::string> shown = ShownWindowsOf(run);
  // The printer list (10 10 300 34): its arrow at the right end opens the list.
  ClickIn(run, dialog, 290 * sx, 18 * sy);
  const std::string popup = WaitForNewWindow(run, shown, "Print");
  ASSERT_FALSE(popup.empty()) << "the printer list did not open\n" << run.Errors();
  Pause(600);
  int popupWidth = 0, popupHeight = 0;
  ASSERT_TRUE(WindowSize(run, popup, &popupWidth, &popupHeight));
  // The first printer of the list: the top row.
  ClickIn(run, popup, popupWidth / 3.0, 5 * sy);
  EXPECT_TRUE(WaitForWindowGone(run, popup)) << "the list stayed open";
  Pause(600);
  // OK (120 216 190 238).
  ClickIn(run, dialog, 155 * sx, 227 * sy);
  EXPECT_TRUE(WaitForTitleGone(run, "^Print$")) << "the dialog stayed open";
  ASSERT_NE(printserver::WaitForJob(queue.name()), "") << "no job came to " << queue.name() << "\n" << run.Errors();
  EXPECT_EQ(printserver::PdfSheet(queue.file()), "A3 landscape");
  EXPECT_EQ(printserver::PdfInfo(queue.file(), "Pages"), "1");
  // Nothing went to the server's default printer.
  EXPECT_EQ(printserver::PendingJobs(printserver::kDefaultQueue), "");
  run.Call("Do", "End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status)) << "the run did not end";
}

}  // namespace print_server_display_launcher_test
}  // namespace
