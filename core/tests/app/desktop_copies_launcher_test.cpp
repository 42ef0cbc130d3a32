// Two copies of the desktop on the tests' display, worked as a user works them:
// - a map of copy A dragged with the drag-window tool by xdotool's real pointer and released
//   over copy B's frame, beside A's on the screen: B opens a copy of it at the point of the
//   release (A keeps its own); released over A's own menu bar, it goes nowhere;
// - where frames overlap, the one on top at the release takes the window, as the user sees
//   them stacked: another copy's frame over A's own, or the upper of two other copies';
// - a document handed to the running copy (a later "zodavozi --desktop FILE") brings that
//   copy's frame before the user: raised above a window that covered it and given the focus,
//   and shown again when it was off the screen as an iconified window is.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_copies_launcher_test {

using namespace desktopdisplay;

std::string Display() { return std::getenv("CV_TEST_DISPLAY"); }
std::string X() { return "DISPLAY=" + Quoted(Display()) + " "; }

// A frame put at a place of the screen with a size; false when it did not get there.
bool PlaceFrame(const DesktopRun &run, const std::string &frame, int x, int y, int width, int height) {
  Shell(run.Xdo() + "windowsize --sync " + frame + " " + std::to_string(width) + " " + std::to_string(height) +
        " windowmove --sync " + frame + " " + std::to_string(x) + " " + std::to_string(y));
  std::string geometry;
  for (int i = 0; i < 50; ++i, Pause(100)) {
    geometry = Shell(run.Xdo() + "getwindowgeometry --shell " + frame);
    if (GeometryValue(geometry, "X") == x && GeometryValue(geometry, "Y") == y &&
        GeometryValue(geometry, "WIDTH") == width && GeometryValue(geometry, "HEIGHT") == height)
      return true;
  }
  return false;
}

// A press of the left button at a point of the screen, a move away and the release at another.
void DragOnScreen(const DesktopRun &run, int x0, int y0, int x1, int y1) {
  auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y); };
  Shell(run.Xdo() + "mousemove --sync " + at(x0, y0) + " mousedown 1 mousemove --sync " +
        at((x0 + x1) / 2, (y0 + y1) / 2) + " mousemove --sync " + at(x1, y1) + " mouseup 1");
}

double Number(const DesktopRun &run, const std::string &expression) {
  const std::string v = run.Call("Eval", expression);
  return v.size() > 3 ? std::atof(v.c_str() + 2) : NAN;
}

TEST(DesktopCopies, MapDraggedFromOneCopyOpensInTheOtherAtTheRelease) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const std::string dir = cvtest::FreshFolder("desktop_copies_drag");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  DisplayLock lock(Display());
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun a(Display(), bus, dir, "a"), b(Display(), bus, dir, "b");
  const std::string frameA = a.WaitForFrame(), frameB = b.WaitForFrame();
  ASSERT_FALSE(frameA.empty()) << a.Errors();
  ASSERT_FALSE(frameB.empty()) << b.Errors();
  ASSERT_EQ(a.WaitForValue("NumWindows()", "('0',)"), "('0',)") << a.Errors();
  ASSERT_EQ(b.WaitForValue("NumWindows()", "('0',)"), "('0',)") << b.Errors();
  // Side by side, a gap between them.
  ASSERT_TRUE(PlaceFrame(a, frameA, 0, 0, 620, 720));
  ASSERT_TRUE(PlaceFrame(b, frameB, 650, 0, 620, 720));
  // A's map: 480 by 384 pixels, a tenth of an inch from its document area's corner, which
  // stands below the menu bar and the ButtonPads: the frame's point 250, 300 is on it.
  ASSERT_EQ(a.Call("Do", "Open Table \"" + states + "\" As states"), "()");
  ASSERT_EQ(a.Call("Do", "Map From states Position (0.1, 0.1) Width 5 Height 4"), "()");
  ASSERT_EQ(a.Call("Do", "Run Menu Command 1734"), "()");
  Pause(300);

  // Over A's own menu bar the window is still in its frame: no copy takes it.
  DragOnScreen(a, 250, 300, 300, 8);
  Pause(1000);
  EXPECT_EQ(a.Call("Eval", "NumWindows()"), "('1',)");
  EXPECT_EQ(b.Call("Eval", "NumWindows()"), "('0',)") << "released over A's menu bar";

  // Released over B's document area: B opens the map there; A keeps its own.
  struct Release {
    int x, y;  // on the screen
  } releases[] = {{700, 300}, {796, 348}};
  double placed[2][2] = {};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    DragOnScreen(a, 250, 300, releases[i].x, releases[i].y);
    ASSERT_EQ(b.WaitForValue("NumWindows()", "('1',)"), "('1',)") << b.Errors();
    EXPECT_EQ(b.Call("Eval", "WindowInfo(FrontWindow(), 3)"), "('1',)");  // a map
    EXPECT_EQ(b.Call("Eval", "LayerInfo(FrontWindow(), 1, 1)"), "('states',)");
    EXPECT_EQ(a.Call("Eval", "NumWindows()"), "('1',)");
    placed[i][0] = Number(b, "WindowInfo(FrontWindow(), 6)");
    placed[i][1] = Number(b, "WindowInfo(FrontWindow(), 7)");
    ASSERT_EQ(b.Call("Do", "Close Window FrontWindow()"), "()");
    ASSERT_EQ(b.WaitForValue("NumWindows()", "('0',)"), "('0',)");
  }
  // The second release was 96 pixels right of the first and 48 lower: so is its window, in
  // inches of the screen.
  EXPECT_NEAR(placed[1][0] - placed[0][0], 1.0, 0.02) << placed[0][0] << " then " << placed[1][0];
  EXPECT_NEAR(placed[1][1] - placed[0][1], 0.5, 0.02) << placed[0][1] << " then " << placed[1][1];
  EXPECT_GT(placed[0][0], 0.0);
  EXPECT_LT(placed[0][0], 1.0);

  a.Call("Do", "End Corvane");
  b.Call("Do", "End Corvane");
  int status = 0;
  EXPECT_TRUE(a.WaitForEnd(100, &status));
  EXPECT_TRUE(b.WaitForEnd(100, &status));
}

TEST(DesktopCopies, TheFrameOnTopAtTheReleaseTakesTheWindow) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus"}), "");
  const std::string dir = cvtest::FreshFolder("desktop_copies_stacking");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  DisplayLock lock(Display());
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun a(Display(), bus, dir, "a"), b(Display(), bus, dir, "b"), c(Display(), bus, dir, "c");
  const std::string frameA = a.WaitForFrame(), frameB = b.WaitForFrame(), frameC = c.WaitForFrame();
  ASSERT_FALSE(frameA.empty()) << a.Errors();
  ASSERT_FALSE(frameB.empty()) << b.Errors();
  ASSERT_FALSE(frameC.empty()) << c.Errors();
  for (DesktopRun *run : {&a, &b, &c}) ASSERT_EQ(run->WaitForValue("NumWindows()", "('0',)"), "('0',)") << run->Errors();
  // B's frame lies over the right of A's (x 400 to 620) and C's over the right of B's (x 700
  // to 1020); A's map, 3 inches wide at the left of its document area, stays uncovered.
  ASSERT_TRUE(PlaceFrame(a, frameA, 0, 0, 620, 720));
  ASSERT_TRUE(PlaceFrame(b, frameB, 400, 0, 620, 720));
  ASSERT_TRUE(PlaceFrame(c, frameC, 700, 0, 580, 720));
  ASSERT_EQ(a.Call("Do", "Open Table \"" + states + "\" As states"), "()");
  ASSERT_EQ(a.Call("Do", "Map From states Position (0.1, 0.1) Width 3 Height 4"), "()");
  ASSERT_EQ(a.Call("Do", "Run Menu Command 1734"), "()");
  Pause(300);
  struct Case {
    const char *what;
    std::string raised;  // the frames raised, the last on top
    int x, y;            // the release on the screen
    int a, b, c;         // the windows each copy has after it
  } cases[] = {
      {"B's frame over A's", frameA + " " + frameB, 500, 300, 1, 1, 0},
      // Over A's own document area: A makes a copy of the map there, as within one frame.
      {"A's frame over B's", frameB + " " + frameA, 500, 300, 2, 0, 0},
      {"C's frame over B's", frameB + " " + frameC, 850, 300, 1, 0, 1},
      {"B's frame over C's", frameC + " " + frameB, 850, 300, 1, 1, 0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::istringstream frames(k.raised);
    for (std::string f; frames >> f;) Shell(a.Xdo() + "windowraise " + f);
    Pause(500);
    DragOnScreen(a, 150, 300, k.x, k.y);
    const std::string wantB = "('" + std::to_string(k.b) + "',)", wantC = "('" + std::to_string(k.c) + "',)";
    // A window that comes takes its time; one that does not is given the same.
    EXPECT_EQ(b.WaitForValue("NumWindows()", wantB, k.b ? 100 : 20), wantB) << b.Errors();
    EXPECT_EQ(c.WaitForValue("NumWindows()", wantC, k.c ? 100 : 20), wantC) << c.Errors();
    const std::string wantA = "('" + std::to_string(k.a) + "',)";
    EXPECT_EQ(a.WaitForValue("NumWindows()", wantA, k.a > 1 ? 100 : 1), wantA);
    // The copies made go again; A keeps its map.
    for (int i = 0; i < 4 && a.Call("Eval", "NumWindows()") > "('1',)"; ++i)
      ASSERT_EQ(a.Call("Do", "Close Window FrontWindow()"), "()");
    for (DesktopRun *run : {&b, &c})
      for (int i = 0; i < 4 && run->Call("Eval", "NumWindows()") != "('0',)"; ++i)
        ASSERT_EQ(run->Call("Do", "Close Window FrontWindow()"), "()");
  }
  for (DesktopRun *run : {&a, &b, &c}) run->Call("Do", "End Corvane");
  int status = 0;
  for (DesktopRun *run : {&a, &b, &c}) EXPECT_TRUE(run->WaitForEnd(100, &status));
}

// Another program's window on the display (xmessage), ended with the value.
class OtherWindow {
 public:
  OtherWindow(const std::string &title, const std::string &geometry) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    ::setenv("DISPLAY", Display().c_str(), 1);
    std::freopen("/dev/null", "w", stderr);  // its notes on the fonts it lacks
    ::execlp("xmessage", "xmessage", "-name", title.c_str(), "-title", title.c_str(), "-geometry", geometry.c_str(),
             "A window over the frame", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ~OtherWindow() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
};

// The top-level windows of the screen from the bottom up, by their ids in decimal.
std::vector<std::string> Stacking() {
  std::vector<std::string> ids;
  std::istringstream lines(Shell(X() + "xwininfo -root -children"));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find("0x");
    if (at == std::string::npos || line.find("children") != std::string::npos) continue;
    ids.push_back(std::to_string(std::stoul(line.substr(at), nullptr, 16)));
  }
  // xwininfo lists them from the top down.
  return std::vector<std::string>(ids.rbegin(), ids.rend());
}

// Whether the first window stands above the second on the screen.
bool Above(const std::string &upper, const std::string &lower) {
  const std::vector<std::string> order = Stacking();
  std::ptrdiff_t u = -1, l = -1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == upper) u = static_cast<std::ptrdiff_t>(i);
    if (order[i] == lower) l = static_cast<std::ptrdiff_t>(i);
  }
  return u >= 0 && l >= 0 && u > l;
}

bool Mapped(const std::string &window) {
  return Shell(X() + "xwininfo -id " + window + " | grep 'Map State'").find("IsViewable") != std::string::npos;
}

TEST(DesktopCopies, DocumentHandedToTheRunningCopyRaisesItsFrame) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "dbus-daemon", "gdbus", "xmessage", "xwininfo"}), "");
  const std::string dir = cvtest::FreshFolder("desktop_copies_raise");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  DisplayLock lock(Display());
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  DesktopRun run(Display(), bus, dir, "copy");
  const std::string frame = run.WaitForFrame();
  ASSERT_FALSE(frame.empty()) << run.Errors();
  ASSERT_EQ(run.WaitForValue("NumTables()", "('0',)"), "('0',)") << run.Errors();
  const std::string owned = "DBUS_SESSION_BUS_ADDRESS=" + Quoted(bus.Address()) +
                            " gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                            "--method org.freedesktop.DBus.NameHasOwner org.corvane.Corvane.Desktop";
  std::string answer;
  for (int i = 0; i < 100 && answer != "(true,)"; ++i, Pause(100)) answer = Shell(owned);
  ASSERT_EQ(answer, "(true,)") << "the copy does not serve the desktop's documents";

  OtherWindow other("covering", "400x200+100+100");
  std::string covering;
  for (int i = 0; i < 100 && covering.empty(); ++i, Pause(100))
    covering = Shell(run.Xdo() + "search --onlyvisible --name '^covering$' 2>/dev/null | head -1");
  ASSERT_FALSE(covering.empty()) << "xmessage did not come";
  Shell(run.Xdo() + "windowraise " + covering + " windowfocus --sync " + covering);
  ASSERT_TRUE(Above(covering, frame));

  // A later run with a document: the frame comes up over the other window, with the focus;
  // put off the screen as a window manager iconifies it, it comes back too.
  struct Hand {
    const char *what;
    std::string document;
    bool unmapped;
    const char *tables;
  } hands[] = {
      {"covered by another window", states, false, "('1',)"},
      {"off the screen", counties, true, "('2',)"},
  };
  for (const Hand &h : hands) {
    SCOPED_TRACE(h.what);
    Shell(run.Xdo() + "windowraise " + covering + " windowfocus --sync " + covering);
    if (h.unmapped) {
      Shell(run.Xdo() + "windowunmap --sync " + frame);
      ASSERT_FALSE(Mapped(frame));
    }
    ASSERT_TRUE(Above(covering, frame));
    const std::string log = dir + "/later.err";
    const int rc = std::system((X() + "DBUS_SESSION_BUS_ADDRESS=" + Quoted(bus.Address()) + " HOME=" +
                                Quoted(dir + "/home-later") + " timeout 60 " +
                                Quoted(std::string(CV_BINARY_DIR) + "/bin/zodavozi") + " --desktop " +
                                Quoted(h.document) + " < /dev/null > " + Quoted(log) + " 2>&1")
                                   .c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 0) << cvtest::ReadWhole(log);
    EXPECT_EQ(run.WaitForValue("NumTables()", h.tables), h.tables) << run.Errors();
    bool raised = false;
    for (int i = 0; i < 100 && !raised; ++i, Pause(100)) raised = Mapped(frame) && Above(frame, covering);
    EXPECT_TRUE(raised) << Shell(X() + "xwininfo -root -children");
    std::string focus;
    for (int i = 0; i < 50 && focus != frame; ++i, Pause(100)) focus = Shell(run.Xdo() + "getwindowfocus");
    EXPECT_EQ(focus, frame);
  }
  // The display refused none of the copy's requests (a focus on a window not yet shown).
  EXPECT_EQ(run.Errors().find("XCB error"), std::string::npos) << run.Errors();
  run.Call("Do", "End Corvane");
  int status = 0;
  EXPECT_TRUE(run.WaitForEnd(100, &status));
}

}  // namespace desktop_copies_launcher_test
}  // namespace
