// The desktop's Print dialog on the tests' display, worked as a user works it, against the
// tests' print server: "zodavozi --desktop" started seeing the server, a map opened through
// the automation bus and File > Print run; in the dialog the printer list opened by a click
// of xdotool's real pointer, the server's printer clicked in it, and OK clicked. The job
// arrives at that printer as a PDF page of its sheet, turned as it turns it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "desktop_display_support.h"
#include "print_server_support.h"
#include "test_support.h"

namespace {
namespace print_server_display_launcher_test {

using namespace desktopdisplay;

std::set<std::string> Words(const std::string &text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.insert(w);
  return out;
}

TEST(PrintServerDisplay, PrinterChosenInThePrintDialogByClicks) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  ASSERT_EQ(printserver::Missing(), "");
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
  const std::string xdo = run.Xdo();
  // File > Print returns once its dialog is closed: the call waits in the background.
  Shell(run.Gdbus() + "Do 'Run Menu Command 112' > /dev/null 2>&1 &");
  std::string dialog;
  for (int i = 0; i < 100 && dialog.empty(); ++i, Pause(100))
    dialog = Shell(xdo + "search --onlyvisible --name '^Print$' 2>/dev/null | head -1");
  ASSERT_FALSE(dialog.empty()) << "no Print window came\n" << run.Errors();
  Shell(xdo + "windowactivate --sync " + dialog + " 2>/dev/null");
  Pause(1000);
  const std::string geometry = Shell(xdo + "getwindowgeometry --shell " + dialog);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 0) << geometry;
  ASSERT_GT(height, 0) << geometry;
  // The template's pixels (420 by 250) in the display's.
  const double sx = width / 420.0, sy = height / 250.0;
  const std::string pid = std::to_string(run.Pid());
  const std::set<std::string> shown = Words(Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null"));
  // The printer list (10 10 300 34): its arrow at the right end opens the list.
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(std::lround(290 * sx)) + " " +
        std::to_string(std::lround(18 * sy)) + " click 1");
  std::string popup;
  for (int i = 0; i < 100 && popup.empty(); ++i, Pause(100))
    for (const std::string &w : Words(Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null")))
      if (!shown.count(w) && Shell(xdo + "getwindowname " + w + " 2>/dev/null") != "Print") popup = w;
  ASSERT_FALSE(popup.empty()) << "the printer list did not open\n" << run.Errors();
  Pause(600);
  const std::string popupGeometry = Shell(xdo + "getwindowgeometry --shell " + popup);
  const int popupWidth = GeometryValue(popupGeometry, "WIDTH");
  ASSERT_GT(popupWidth, 0) << popupGeometry;
  // The first printer of the list: the top row.
  Shell(xdo + "mousemove --window " + popup + " " + std::to_string(popupWidth / 3) + " " +
        std::to_string(std::lround(5 * sy)) + " click 1");
  std::string gone = "x";
  for (int i = 0; i < 100 && !gone.empty(); ++i, Pause(100))
    gone = Shell(xdo + "search --onlyvisible --pid " + pid + " 2>/dev/null | grep -x " + popup);
  EXPECT_TRUE(gone.empty()) << "the list stayed open";
  Pause(600);
  // OK (120 216 190 238).
  Shell(xdo + "mousemove --window " + dialog + " " + std::to_string(std::lround(155 * sx)) + " " +
        std::to_string(std::lround(227 * sy)) + " click 1");
  std::string closed = "x";
  for (int i = 0; i < 100 && !closed.empty(); ++i, Pause(100))
    closed = Shell(xdo + "search --onlyvisible --name '^Print$' 2>/dev/null | head -1");
  EXPECT_TRUE(closed.empty()) << "the dialog stayed open";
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
