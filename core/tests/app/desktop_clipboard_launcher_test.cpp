// The desktop's clipboard between two runs on the tests' display: Ctrl+C on the map window of
// one run puts a picture of it there that another program (xclip, ImageMagick) reads as a
// PNG, with the window copy (a graph's copy likewise); Ctrl+V in a second run makes the map
// window again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_clipboard_launcher_test {

using namespace desktopdisplay;

TEST(DesktopClipboard, CopiedMapPastesAsPictureAndAsWindowInAnotherRun) {
  ASSERT_EQ(MissingForDisplayTest({"xdotool", "xclip", "identify", "dbus-daemon", "gdbus"}), "");
  const char *display = std::getenv("CV_TEST_DISPLAY");
  const std::string dir = cvtest::FreshFolder("desktop_clipboard");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  DisplayLock lock(display);
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty());
  const std::string clip = "DISPLAY='" + std::string(display) + "' xclip -selection clipboard ";
  // Something of another program's is on the clipboard before the copy.
  Shell("printf 'before' | " + clip + "-i > /dev/null 2>&1");

  DesktopRun first(display, bus, dir, "first", "'" + states + "'");
  const std::string frame = first.WaitForFrame();
  ASSERT_FALSE(frame.empty()) << first.Errors();
  ASSERT_EQ(first.WaitForValue("WindowInfo(FrontWindow(), 3)", "('1',)"), "('1',)") << first.Errors();
  // Copy by its key, as a user presses it with the map window in front and nothing selected.
  Shell(first.Xdo() + "windowfocus --sync " + frame + " key ctrl+c");
  std::string targets;
  for (int i = 0; i < 50 && targets.find("Embed Source") == std::string::npos; ++i, Pause(100))
    targets = Shell(clip + "-t TARGETS -o 2>/dev/null");
  ASSERT_NE(targets.find("image/png"), std::string::npos) << targets;
  ASSERT_NE(targets.find("Embed Source"), std::string::npos) << targets;
  EXPECT_NE(targets.find("application/x-corvane-Corvane Window Workspace"), std::string::npos) << targets;

  // The picture as another program reads it: a PNG of the map, the states drawn on white.
  const std::string png = dir + "/copied.png";
  Shell(clip + "-t image/png -o > '" + png + "'");
  const std::string bytes = cvtest::ReadWhole(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  const std::string size = Shell("identify -format '%m %w %h' '" + png + "'");
  EXPECT_EQ(size.rfind("PNG ", 0), 0u) << size;
  // The share of pixels that are not white: the states' borders, neither none nor all.
  const double ink = std::atof(Shell("convert '" + png + "' -colorspace Gray -threshold 99% -negate "
                                     "-format '%[fx:mean]' info:").c_str());
  EXPECT_GT(ink, 0.001) << size;
  EXPECT_LT(ink, 0.5) << size;
  // The window copy: its version (450, little-endian) and the statements that make the map.
  const std::string copy = Shell(clip + "-t 'application/x-corvane-Corvane Window Workspace' -o | head -c 2 | od -An -tx1");
  EXPECT_EQ(copy, " c2 01");
  EXPECT_NE(Shell(clip + "-t 'application/x-corvane-Corvane Window Workspace' -o | tail -c +3 | tr -d '\\0'")
                .find("Map From"),
            std::string::npos);

  // A second run, started after the copy, pastes the window.
  DesktopRun second(display, bus, dir, "second");
  const std::string secondFrame = second.WaitForFrame();
  ASSERT_FALSE(secondFrame.empty()) << second.Errors();
  ASSERT_EQ(second.WaitForValue("NumWindows()", "('0',)"), "('0',)");
  Shell(second.Xdo() + "windowfocus --sync " + secondFrame + " key ctrl+v");
  EXPECT_EQ(second.WaitForValue("WindowInfo(FrontWindow(), 3)", "('1',)"), "('1',)") << second.Errors();
  EXPECT_EQ(second.Call("Eval", "NumWindows()"), "('1',)");
  EXPECT_EQ(second.Call("Eval", "TableInfo(1, 1)"), "('states',)");

  // A graph's copy reaches other programs as its picture too.
  first.Call("Do", "Graph name, area_sqdeg From states");
  ASSERT_EQ(first.WaitForValue("WindowInfo(FrontWindow(), 3)", "('4',)"), "('4',)") << first.Errors();
  Shell(first.Xdo() + "windowfocus --sync " + frame + " key ctrl+c");
  std::string graphTargets;
  for (int i = 0; i < 50 && graphTargets.find("Corvane Graph Picture") == std::string::npos; ++i, Pause(100))
    graphTargets = Shell(clip + "-t TARGETS -o 2>/dev/null");
  EXPECT_NE(graphTargets.find("image/png"), std::string::npos) << graphTargets;
  const std::string graphPng = dir + "/graph.png";
  Shell(clip + "-t image/png -o > '" + graphPng + "'");
  EXPECT_EQ(Shell("identify -format '%m' '" + graphPng + "'"), "PNG");

  int status = 0;
  for (DesktopRun *run : {&first, &second}) {
    run->Call("Do", "End Corvane");
    EXPECT_TRUE(run->WaitForEnd(100, &status)) << "a run did not end";
  }
}

}  // namespace desktop_clipboard_launcher_test
}  // namespace
