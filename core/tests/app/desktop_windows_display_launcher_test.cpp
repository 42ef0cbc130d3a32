// Windows of the desktop worked on the tests' display as a user works them: "zodavozi
// --desktop" started with no input, statements run through the automation bus of a private
// session bus, and the windows worked by xdotool's real pointer and keys:
// - a prism map turned by a drag of the rotate tool, zoomed by the wheel and picked by the
//   pick tool, each camera compared with the one the statement form (Set Map3D) gives;
//   the middle button held over it scrolls the camera toward the pointer by whole ticks;
// - a program's own dialog whose buttons' handler reads a control (ReadControlValue) and
//   alters it (Alter Control), by the button pressed (TriggerControl), then OK;
// - an image registered in the registration window: points placed by clicks on the image,
//   their map coordinates typed into the point dialog, OK; the .TAB written holds them;
// - an image table's display adjusted: its transparent colour picked by a click on the
//   image, its contrast by a drag of the slider;
// - the select tool taken again on a ButtonPad after the zoom tool: the first click selects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_display_support.h"
#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace desktop_windows_display_launcher_test {

using namespace desktopdisplay;

struct Camera {
  double p[3], f[3];
};

Camera ReadCamera(DesktopSession &run, const std::string &window) {
  Camera c{};
  for (int k = 0; k < 3; ++k) {
    c.p[k] = run.Number("Map3DInfo(" + window + ", " + std::to_string(10 + k) + ")");
    c.f[k] = run.Number("Map3DInfo(" + window + ", " + std::to_string(13 + k) + ")");
  }
  return c;
}

double Distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Kansas in the map's system, the camera straight above it looking down.
const char *kAboveKansas =
    "Set Map3D Window WindowID(2) Camera Position (-205331.88, 1727123.65, 3000000) "
    "FocalPoint (-205331.88, 1727123.65, 0) Orientation (0, 1, 0, 0, 0, 0, 0, 0)";

// The states' prisms in window 2, a 3D window filling the document area (a point in the
// middle of the frame is on it), the camera above Kansas and then as `turn` leaves it; the
// frame's size. What failed, or empty.
std::string ShowPrisms(DesktopSession &run, const std::string &turn, int *width, int *height) {
  const std::string states = std::string(CV_FIXTURES_DIR) + "/us/states.tab";
  if (run.Do("Open Table \"" + states + "\"") != "()" || run.Do("Map From states") != "()") return "no map";
  const std::string made = run.Do("Create PrismMap From Window FrontWindow() states With area_sqdeg Scale 10000");
  if (made != "()") return made + "\n" + run.Log();
  if (run.Eval("WindowInfo(WindowID(2), 3)") != "('28',)") return "window 2 is no 3D window";
  if (run.Do("Set Window WindowID(2) Max") != "()") return "the 3D window was not made large";
  if (run.Do(kAboveKansas) + (turn.empty() ? "()" : run.Do(turn)) != "()()") return "the camera was not set";
  Pause(800);
  const std::string geometry = run.Xdo("getwindowgeometry --shell " + run.frame());
  *width = GeometryValue(geometry, "WIDTH");
  *height = GeometryValue(geometry, "HEIGHT");
  return *width > 400 && *height > 400 ? "" : "the frame is too small: " + geometry;
}

TEST(DesktopWindowsDisplay, PrismMapTurnedZoomedAndPickedByTheRealPointer) {
  DesktopSession run("desktop_prism_display");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  int width = 0, height = 0;
  ASSERT_EQ(ShowPrisms(run, "Set Map3D Window WindowID(2) Camera Pitch -30", &width, &height), "");
  const std::string frame = run.frame();
  const int cx = width / 2, cy = height * 36 / 100;
  auto at = [&](int x, int y) { return "--window " + frame + " " + std::to_string(x) + " " + std::to_string(y); };

  // The rotate tool: a drag 40 pixels down raises the eye by 10 degrees, as Camera
  // Elevation 10 does from the same view.
  run.Do("Run Menu Command 1701");
  const Camera before = ReadCamera(run, "WindowID(2)");
  run.Xdo("mousemove " + at(cx, cy) + " mousedown 1 mousemove " + at(cx, cy + 10) + " mousemove " + at(cx, cy + 25) +
          " mousemove " + at(cx, cy + 40) + " mouseup 1");
  Pause(800);
  const Camera dragged = ReadCamera(run, "WindowID(2)");
  EXPECT_GT(Distance(dragged.p, before.p), 1000.0) << "the drag did not turn the camera";
  ASSERT_EQ(run.Do(kAboveKansas) + run.Do("Set Map3D Window WindowID(2) Camera Pitch -30"), "()()");
  ASSERT_EQ(run.Do("Set Map3D Window WindowID(2) Camera Elevation 10"), "()");
  const Camera stated = ReadCamera(run, "WindowID(2)");
  const double scale = Distance(before.p, before.f);
  EXPECT_LT(Distance(dragged.p, stated.p), 1e-4 * scale) << "dragged to " << dragged.p[0] << " " << dragged.p[1]
                                                           << " " << dragged.p[2];
  EXPECT_LT(Distance(dragged.f, stated.f), 1e-4 * scale);

  // A notch of the wheel away from the user zooms in as Camera Zoom 1.1 does.
  ASSERT_EQ(run.Do(kAboveKansas), "()");
  run.Xdo("mousemove " + at(cx, cy) + " click 4");
  Pause(800);
  const Camera wheeled = ReadCamera(run, "WindowID(2)");
  ASSERT_EQ(run.Do(kAboveKansas), "()");
  ASSERT_EQ(run.Do("Set Map3D Window WindowID(2) Camera Zoom 1.1"), "()");
  const Camera zoomed = ReadCamera(run, "WindowID(2)");
  EXPECT_LT(Distance(wheeled.p, zoomed.p), 1e-4 * scale) << wheeled.p[2] << " against " << zoomed.p[2];

  // The pick tool on the middle of the view: the state under it, Kansas, is selected.
  ASSERT_EQ(run.Do(kAboveKansas), "()");
  run.Do("Run Menu Command 1707");
  Pause(500);
  run.Xdo("mousemove " + at(cx, cy) + " click 1");
  std::string selected;
  for (int i = 0; i < 50 && selected != "('1',)"; ++i, Pause(100)) selected = run.Eval("SelectionInfo(3)");
  EXPECT_EQ(selected, "('1',)");
  EXPECT_EQ(run.Eval("Selection.name"), "('Kansas',)");
  // The view as the user sees it, turned for the picture.
  ASSERT_EQ(run.Do(kAboveKansas) + run.Do("Set Map3D Window WindowID(2) Camera Elevation -50"), "()()");
  Pause(1500);
  EXPECT_TRUE(run.Screenshot("desktop_prism_screenshot.png"));
  EXPECT_TRUE(run.End()) << "the run did not end";
}

// The middle button held over the 3D window, the pointer 100 pixels to the right of where
// it went down: the camera scrolls to the right while the button is held, each tick by half
// of what a drag of the pan tool by a quarter of that offset gives; the release ends it.
TEST(DesktopWindowsDisplay, TheMiddleButtonHeldScrollsA3DWindowTowardThePointer) {
  DesktopSession run("desktop_map3d_scroll_display");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  int width = 0, height = 0;
  ASSERT_EQ(ShowPrisms(run, "", &width, &height), "");
  const std::string frame = run.frame();
  const int cx = width / 2, cy = height * 36 / 100;
  auto at = [&](int x, int y) { return "--window " + frame + " " + std::to_string(x) + " " + std::to_string(y); };

  // The pan tool dragged 25 pixels to the left: twice one tick's move. The pointer jumps there
  // in one motion, so the camera is either where it was or panned by the whole drag: a
  // machine under load that takes one motion late cannot leave a drag half taken.
  run.Do("Run Menu Command 1702");
  const Camera home = ReadCamera(run, "WindowID(2)");
  run.Xdo("mousemove " + at(cx, cy) + " mousedown 1 mousemove " + at(cx - 25, cy) + " mouseup 1");
  // The camera read once it has moved and stopped.
  Camera panned = ReadCamera(run, "WindowID(2)");
  for (int i = 0; i < 50; ++i) {
    Pause(200);
    const Camera now = ReadCamera(run, "WindowID(2)");
    const bool still = now.f[0] == panned.f[0] && now.p[0] == panned.p[0];
    panned = now;
    if (still && panned.f[0] != home.f[0]) break;
  }
  const double step = (panned.f[0] - home.f[0]) / 2;
  ASSERT_GT(step, 1.0) << "the pan tool's drag did not move the camera east";
  ASSERT_EQ(run.Do(kAboveKansas), "()");
  run.Do("Run Menu Command 1701");
  Pause(500);

  // The middle button held, the pointer 100 pixels to the right: the camera goes east
  // while the button is down. A tick moves by the offset the pointer has when it comes, so
  // the pointer's first move only makes the button held (past 5 pixels) and stays in the
  // dead zone (15 pixels): every tick that moves the camera is one of the 100-pixel offset,
  // however late the second move is taken.
  const Camera before = ReadCamera(run, "WindowID(2)");
  run.Xdo("mousemove " + at(cx, cy) + " mousedown 2 mousemove " + at(cx + 10, cy) + " mousemove " + at(cx + 100, cy));
  Camera moving = before;
  for (int i = 0; i < 50 && moving.f[0] - before.f[0] < 3 * step; ++i, Pause(100)) moving = ReadCamera(run, "WindowID(2)");
  run.Xdo("mouseup 2");
  EXPECT_GE(moving.f[0] - before.f[0], 3 * step) << "the camera did not scroll while the button was held\n" << run.Log();
  Pause(500);
  const Camera released = ReadCamera(run, "WindowID(2)");
  Pause(500);
  const Camera later = ReadCamera(run, "WindowID(2)");
  // The release ended it: nothing moves after.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(later.f[k], released.f[k]) << k;
  // Camera and focal point together, east only, by whole ticks.
  const double scale = std::abs(before.p[2] - before.f[2]);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(released.p[k] - before.p[k], released.f[k] - before.f[k], 1e-6 * scale) << k;
  EXPECT_NEAR(released.f[1], before.f[1], 1e-6 * scale);
  EXPECT_NEAR(released.f[2], before.f[2], 1e-6 * scale);
  const double ticks = (released.f[0] - before.f[0]) / step;
  EXPECT_GE(ticks, 3);
  EXPECT_NEAR(ticks, std::round(ticks), 1e-3) << "a move of " << released.f[0] - before.f[0] << " against ticks of "
                                              << step;
  EXPECT_TRUE(run.Screenshot("desktop_map3d_scroll_screenshot.png"));
  EXPECT_TRUE(run.End()) << "the run did not end";
}

// A program's dialog of 260 by 150 dialog units with every kind of control a program's
// dialog has: the edit starts at "1"; the buttons Double
// (id 20) and Triple (id 30) share a handler that multiplies the edit's value by the pressed
// button's id over ten and shows it there again; OK stores it and the program makes it the
// current pen's width.
const char *kAlteredByHandler = R"(
global W integer
proc Main
  code 252 kw:Dialog kw:Title 253 "Widths" 255 kw:Width 253 #260 255 kw:Height 253 #150 255
           kw:Control kw:StaticText kw:Title 253 "Width:" 255 kw:Position 253 #10 255 kw:, 253 #10 255
           kw:Control kw:EditText kw:ID 253 #10 255 kw:Value 253 "1" 255 kw:Into G:W
             kw:Position 253 #50 255 kw:, 253 #8 255 kw:Width 253 #60 255 kw:Height 253 #12 255
           kw:Control kw:Button kw:ID 253 #20 255 kw:Title 253 "Double" 255 kw:Calling 'Times
             kw:Position 253 #10 255 kw:, 253 #28 255 kw:Width 253 #40 255 kw:Height 253 #14 255
           kw:Control kw:Button kw:ID 253 #30 255 kw:Title 253 "Triple" 255 kw:Calling 'Times
             kw:Position 253 #60 255 kw:, 253 #28 255 kw:Width 253 #40 255 kw:Height 253 #14 255
           kw:Control kw:CheckBox kw:Title 253 "Bold" 255 kw:Position 253 #10 255 kw:, 253 #50 255
           kw:Control kw:RadioGroup kw:Title 253 "Solid;Dashed" 255 kw:Position 253 #10 255 kw:, 253 #64 255
           kw:Control kw:ListBox kw:Title 253 "thin;medium;thick" 255 kw:Position 253 #110 255 kw:, 253 #28 255
             kw:Width 253 #80 255 kw:Height 253 #34 255
           kw:Control kw:PopupMenu kw:Title 253 "red;green;blue" 255 kw:Position 253 #110 255 kw:, 253 #66 255
             kw:Width 253 #80 255
           kw:Control kw:GroupBox kw:Title 253 "Styles" 255 kw:Position 253 #200 255 kw:, 253 #4 255
             kw:Width 253 #56 255 kw:Height 253 #110 255
           kw:Control kw:PenPicker kw:Value 253 #2 #5 #255 245 fn:MakePen 3 255 kw:Position 253 #208 255 kw:, 253 #16 255
             kw:Width 253 #40 255 kw:Height 253 #20 255
           kw:Control kw:BrushPicker kw:Value 253 #2 #16711680 #0 245 fn:MakeBrush 3 255
             kw:Position 253 #208 255 kw:, 253 #40 255 kw:Width 253 #40 255 kw:Height 253 #20 255
           kw:Control kw:SymbolPicker kw:Position 253 #208 255 kw:, 253 #64 255 kw:Width 253 #40 255 kw:Height 253 #20 255
           kw:Control kw:FontPicker kw:Position 253 #208 255 kw:, 253 #88 255 kw:Width 253 #40 255 kw:Height 253 #20 255
           kw:Control kw:MultiListBox kw:Title 253 "a;b;c" 255 kw:Position 253 #110 255 kw:, 253 #84 255
             kw:Width 253 #80 255 kw:Height 253 #30 255
           kw:Control kw:OKButton kw:Position 253 #40 255 kw:, 253 #128 255 kw:Width 253 #40 255 kw:Height 253 #14 255
           kw:Control kw:CancelButton kw:Position 253 #100 255 kw:, 253 #128 255 kw:Width 253 #40 255
             kw:Height 253 #14 255 254
       252 kw:Set kw:Style kw:Pen 253 G:W #2 #0 245 fn:MakePen 3 255 254
       248
endproc
proc Times
  code 252 kw:Alter kw:Control 253 #10 255 kw:Value 253 #10 245 fn:ReadControlValue 1 245 fn:Val 1 245 fn:TriggerControl 0 14 #10 15 245 fn:Str$ 1 255 254
       248
endproc
)";

TEST(DesktopWindowsDisplay, ProgramDialogHandlersAlterTheShownDialog) {
  const std::string program = cvtest::WriteProgram("desktop_widths.lxx", kAlteredByHandler);
  DesktopSession run("desktop_program_dialog_display");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  run.DoLater("Run Application \"" + program + "\"");
  const std::string dialog = run.WaitForWindow("^Widths$");
  ASSERT_FALSE(dialog.empty()) << "the program's dialog did not come\n" << run.Log();
  run.Xdo("windowactivate --sync " + dialog + " 2>/dev/null");
  run.WaitForDrawn(dialog);
  const std::string geometry = run.Xdo("getwindowgeometry --shell " + dialog);
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 0) << geometry;
  ASSERT_GT(height, 0) << geometry;
  // A point of the dialog in its dialog units.
  auto at = [&](double x, double y) {
    return "--window " + dialog + " " + std::to_string(std::lround(x * width / 260.0)) + " " +
           std::to_string(std::lround(y * height / 150.0));
  };
  EXPECT_TRUE(run.Screenshot("desktop_program_dialog_screenshot.png"));
  // Double, then Triple: 1 -> 2 -> 6, each shown in the edit by the handler.
  run.Xdo("mousemove " + at(30, 35) + " click 1");
  Pause(800);
  run.Xdo("mousemove " + at(80, 35) + " click 1");
  Pause(800);
  run.Xdo("mousemove " + at(60, 135) + " click 1");
  EXPECT_TRUE(run.Gone("^Widths$")) << "the dialog stayed open";
  std::string pen;
  for (int i = 0; i < 50 && pen.find("(6,") == std::string::npos; ++i, Pause(100)) pen = run.Eval("CurrentPen()");
  EXPECT_EQ(pen, "('Pen (6, 2, 0)',)") << run.Log();
  EXPECT_TRUE(run.End()) << "the run did not end";
}

struct Placed {
  double x, y;
  int px, py;
};

std::vector<Placed> TabPoints(const std::string &text) {
  std::vector<Placed> out;
  const std::regex line(R"re(\(([-0-9.e]+),([-0-9.e]+)\) \((-?\d+),(-?\d+)\))re");
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
    out.push_back(Placed{std::stod((*it)[1]), std::stod((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
  return out;
}

// A hash of the test display's whole screen once two looks at it a third of a second apart
// agree (after some seconds, whatever it shows then).
std::string SettledScreen() {
  const std::string look = "DISPLAY='" + std::string(std::getenv("CV_TEST_DISPLAY")) +
                           "' import -window root rgb:- 2>/dev/null | md5sum";
  std::string last = Shell(look);
  for (int i = 0; i < 30; ++i) {
    Pause(300);
    const std::string now = Shell(look);
    if (now == last) return now;
    last = now;
  }
  return last;
}

// An action of the pointer made once the screen has settled, and waited for until it has
// settled again: on a loaded machine a click that comes while a window is still drawing
// itself can be lost. (The actions here are not made twice: a second click would toggle or
// add again.) False when the screen did not change.
bool ChangedTheScreen(const std::function<void()> &act) {
  const std::string before = SettledScreen();
  act();
  return SettledScreen() != before;
}

// A button that closes its window (OK) clicked once the screen has settled, and again while
// the window stays: a click a loaded machine loses does not fail the test, a button that
// does not close it still does.
bool ClickedAway(DesktopSession &run, const std::string &window, int x, int y, const std::string &title) {
  for (int tries = 0; tries < 3; ++tries) {
    SettledScreen();
    run.Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    if (run.Gone(title)) return true;
  }
  return false;
}

// The registration window of an image without georeference: a click on the image places a
// new point there (its point dialog asks its map coordinates), New Point then a click places
// the next; OK writes the table with the points where they were clicked.
TEST(DesktopWindowsDisplay, ImageRegisteredByClicksOnTheImage) {
  DesktopSession run("desktop_registration_display");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  const std::string image = run.dir() + "/plain.png", tab = run.dir() + "/plain.tab";
  std::filesystem::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/registration_data/plain.png", image);
  run.DoLater("Register Table \"" + image + "\" Type \"RASTER\" Interactive Into \"" + tab + "\"");
  const std::string window = run.WaitForWindow("^Image Registration");
  ASSERT_FALSE(window.empty()) << "the registration window did not come\n" << run.Log();
  run.Xdo("windowactivate --sync " + window + " 2>/dev/null");
  run.WaitForDrawn(window);
  auto at = [&](const std::string &w, int x, int y) {
    return "--window " + w + " " + std::to_string(x) + " " + std::to_string(y);
  };
  // Its controls stand at their template's pixels, over the window's picture of the image.
  struct Spot {
    int x, y;          // in the window
    const char *map;  // typed into the point dialog's X and Y
  } spots[] = {{40, 30, "0 10"}, {100, 30, "10 10"}, {40, 80, "0 0"}};
  bool first = true;
  for (const Spot &s : spots) {
    SCOPED_TRACE(s.map);
    if (!first) {
      // New Point (440 42 540 64) adds a point to the list, and the next click places it.
      EXPECT_TRUE(ChangedTheScreen([&] { run.Xdo("mousemove " + at(window, 490, 53) + " click 1"); }))
          << "New Point added no point";
    }
    run.Xdo("mousemove " + at(window, s.x, s.y) + " click 1");
    const std::string title = first ? "^New Control Point$" : "^Edit Control Point$";
    const std::string point = run.WaitForWindow(title);
    ASSERT_FALSE(point.empty()) << "no point dialog came\n" << run.Log();
    first = false;
    run.Xdo("windowactivate --sync " + point + " 2>/dev/null");
    run.WaitForDrawn(point);
    const std::string geometry = run.Xdo("getwindowgeometry --shell " + point);
    const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
    ASSERT_GT(width, 0) << geometry;
    // X (80 34 220 54) and Y (80 60 220 80) of its 320 by 190 template.
    std::istringstream words(s.map);
    std::string x, y;
    words >> x >> y;
    const std::pair<int, std::string> fields[] = {{44, x}, {70, y}};
    for (const auto &[row, value] : fields) {
      run.Xdo("mousemove " + at(point, 150 * width / 320, row * height / 190) + " click --repeat 3 1");
      Pause(300);
      run.Xdo("key ctrl+a");
      run.Xdo("type --delay 20 '" + value + "'");
      Pause(300);
    }
    run.Xdo("key Return");
    ASSERT_TRUE(run.Gone(title));
    Pause(600);
  }
  EXPECT_TRUE(run.Screenshot("desktop_registration_screenshot.png"));
  // OK (440 568 510 590).
  EXPECT_TRUE(ClickedAway(run, window, 475, 579, "^Image Registration")) << "the window stayed open\n" << run.Log();
  for (int i = 0; i < 50 && !std::filesystem::exists(tab); ++i) Pause(100);
  ASSERT_TRUE(std::filesystem::exists(tab)) << run.Log();
  const std::vector<Placed> points = TabPoints(cvtest::ReadWhole(tab));
  ASSERT_EQ(points.size(), 3u) << cvtest::ReadWhole(tab);
  // The map coordinates typed, at image pixels as far apart as the clicks were.
  EXPECT_DOUBLE_EQ(points[0].x, 0);
  EXPECT_DOUBLE_EQ(points[0].y, 10);
  EXPECT_DOUBLE_EQ(points[1].x, 10);
  EXPECT_DOUBLE_EQ(points[2].y, 0);
  EXPECT_GT(points[1].px - points[0].px, 20);
  EXPECT_NEAR(points[1].py, points[0].py, 1);
  EXPECT_NEAR(points[2].px, points[0].px, 1);
  EXPECT_GT(points[2].py - points[0].py, 20);
  // At one zoom: the pixels between them are those between the clicks, both ways alike.
  EXPECT_NEAR(static_cast<double>(points[1].px - points[0].px) / 60, static_cast<double>(points[2].py - points[0].py) / 50,
              0.05);
  EXPECT_TRUE(run.End()) << "the run did not end";
}

// The window's pixels as the display shows them, three bytes a pixel, once two looks at them
// agree; empty when they could not be taken.
std::string SettledWindowPixels(DesktopSession &run, const std::string &window) {
  const std::string path = run.dir() + "/window.rgb";
  const std::string look = "DISPLAY='" + std::string(std::getenv("CV_TEST_DISPLAY")) + "' import -window " + window +
                           " -depth 8 rgb:" + Quoted(path) + " 2>/dev/null";
  std::string last;
  for (int i = 0; i < 30; ++i) {
    Pause(300);
    Shell(look);
    std::string now = cvtest::ReadWhole(path);
    if (!now.empty() && now == last) return now;
    last = std::move(now);
  }
  return last;
}

// Pixels around (x, y) of a window `width` wide that are the blue of a point's mark in
// `after` and were not in `before`.
int NewMarkPixels(const std::string &before, const std::string &after, int width, int x, int y) {
  int count = 0;
  for (int dy = -6; dy <= 6; ++dy)
    for (int dx = -6; dx <= 6; ++dx) {
      const std::size_t k = 3 * (static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x + dx));
      if (k + 3 > after.size() || k + 3 > before.size()) continue;
      auto blue = [](const std::string &p, std::size_t at) {
        const auto c = [&](std::size_t i) { return static_cast<unsigned char>(p[at + i]); };
        return c(0) < 60 && c(1) < 60 && c(2) > 200;
      };
      if (blue(after, k) && !blue(before, k)) ++count;
    }
  return count;
}

// A point added through its dialog is marked on the image as soon as the dialog is gone,
// with nothing else done to the window (no zoom, no move of the pointer over it).
TEST(DesktopWindowsDisplay, APointAddedThroughItsDialogIsMarkedAtOnce) {
  DesktopSession run("desktop_registration_mark");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  const std::string image = run.dir() + "/plain.png", tab = run.dir() + "/plain.tab";
  std::filesystem::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/registration_data/plain.png", image);
  run.DoLater("Register Table \"" + image + "\" Type \"RASTER\" Interactive Into \"" + tab + "\"");
  const std::string window = run.WaitForWindow("^Image Registration");
  ASSERT_FALSE(window.empty()) << "the registration window did not come\n" << run.Log();
  run.Xdo("windowactivate --sync " + window + " 2>/dev/null");
  run.WaitForDrawn(window);
  const std::string geometry = run.Xdo("getwindowgeometry --shell " + window);
  const int width = GeometryValue(geometry, "WIDTH");
  ASSERT_GT(width, 0) << geometry;
  const int x = 60, y = 40;
  const std::string before = SettledWindowPixels(run, window);
  ASSERT_FALSE(before.empty());
  run.Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  const std::string point = run.WaitForWindow("^New Control Point$");
  ASSERT_FALSE(point.empty()) << "no point dialog came\n" << run.Log();
  run.Xdo("windowactivate --sync " + point + " 2>/dev/null");
  run.WaitForDrawn(point);
  // The pointer put away from the registration window (its moves there draw), the dialog
  // ended by its key.
  run.Xdo("mousemove 0 0");
  run.Xdo("key Return");
  ASSERT_TRUE(run.Gone("^New Control Point$"));
  const std::string after = SettledWindowPixels(run, window);
  EXPECT_TRUE(run.Screenshot("desktop_registration_mark.png"));
  EXPECT_GT(NewMarkPixels(before, after, width, x, y), 8) << "the new point's mark is not shown";
  // Cancel (515 568 585 590): one point is too few to register.
  EXPECT_TRUE(ClickedAway(run, window, 550, 579, "^Image Registration")) << "the window stayed open\n" << run.Log();
  EXPECT_TRUE(run.End()) << "the run did not end";
}

// A floating ButtonPad on the screen shows what a statement made of it as soon as the
// statement has run, with nothing else done to it: a toggle button checked by Alter Button
// looks checked, and the pad made wider by Alter ButtonPad stands in its new shape.
TEST(DesktopWindowsDisplay, AFloatingPadShowsItsChangesAtOnce) {
  DesktopSession run("desktop_pad_changes");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  ASSERT_EQ(run.Do("Create ButtonPad \"Probe\" As ToggleButton Calling 302 ID 7 Icon 3 PushButton Calling 301 Icon 5 "
                   "Width 1 Float Position (3, 2) Units \"in\" Show"),
            "()");
  const std::string window = run.WaitForWindow("^Probe$");
  ASSERT_FALSE(window.empty()) << "the pad did not come\n" << run.Log();
  run.Xdo("mousemove 0 0");
  const std::string before = SettledWindowPixels(run, window);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(run.Do("Alter Button ID 7 Check"), "()");
  const std::string checked = SettledWindowPixels(run, window);
  EXPECT_TRUE(run.Screenshot("desktop_pad_checked.png"));
  EXPECT_NE(checked, before) << "the checked button looks as before";
  const int narrow = GeometryValue(run.Xdo("getwindowgeometry --shell " + window), "WIDTH");
  ASSERT_EQ(run.Do("Alter ButtonPad \"Probe\" Width 2"), "()");
  int wide = narrow;
  for (int i = 0; i < 30 && wide <= narrow; ++i, Pause(100))
    wide = GeometryValue(run.Xdo("getwindowgeometry --shell " + window), "WIDTH");
  EXPECT_GT(wide, narrow) << "the pad kept its width";
  EXPECT_TRUE(run.Screenshot("desktop_pad_wider.png"));
  EXPECT_TRUE(run.End()) << "the run did not end";
}

// The adjustment window of an image table: Transparent checked and Pick pressed, a click on
// the image picks its transparent colour (the pixel's, as GDAL reads it); the contrast slider
// dragged to the right; OK: the table's file keeps both.
TEST(DesktopWindowsDisplay, ImageAdjustedByClicksAndADrag) {
  DesktopSession run("desktop_adjustment_display");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  const std::string image = run.dir() + "/rgb.tif", tab = run.dir() + "/rgb.tab";
  std::filesystem::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/rgb.tif", image);
  ASSERT_EQ(run.Do("Register Table \"" + image + "\" Type \"RASTER\" Into \"" + tab + "\""), "()") << run.Log();
  ASSERT_EQ(run.Do("Open Table \"" + tab + "\" As rgb"), "()");
  run.DoLater("Run Menu Command 414");
  const std::string window = run.WaitForWindow("^Adjust Image Styles");
  ASSERT_FALSE(window.empty()) << "the adjustment window did not come\n" << run.Log();
  run.Xdo("windowactivate --sync " + window + " 2>/dev/null");
  run.WaitForDrawn(window);
  auto at = [&](int x, int y) { return "--window " + window + " " + std::to_string(x) + " " + std::to_string(y); };
  // Transparent (440 204 530 220), Pick (570 202 650 224), then the image, whose pixel
  // (0, 0) stands at the view's corner (10, 10) at one screen pixel a pixel.
  // Each step shows on the screen (the box checked, the prompt to click a colour, the colour
  // picked, the slider moved): the next waits until it has.
  const auto click = [&](int x, int y) { return [&run, &at, x, y] { run.Xdo("mousemove " + at(x, y) + " click 1"); }; };
  EXPECT_TRUE(ChangedTheScreen(click(450, 212))) << "Transparent did not check";
  EXPECT_TRUE(ChangedTheScreen(click(610, 213))) << "Pick did not arm";
  EXPECT_TRUE(ChangedTheScreen(click(40, 30))) << "no colour was picked";
  // The contrast slider (440 90 600 106) from its middle, where 50 stands, to the right.
  EXPECT_TRUE(ChangedTheScreen([&] {
    run.Xdo("mousemove " + at(520, 98) + " mousedown 1 mousemove " + at(540, 98) + " mousemove " + at(560, 98) +
            " mouseup 1");
  })) << "the slider did not move";
  EXPECT_TRUE(run.Screenshot("desktop_adjustment_screenshot.png"));
  // OK (440 440 510 462).
  EXPECT_TRUE(ClickedAway(run, window, 475, 451, "^Adjust Image Styles")) << "the window stayed open\n" << run.Log();
  std::string text;
  for (int i = 0; i < 50 && text.find("RasterStyle 7") == std::string::npos; ++i, Pause(100))
    text = cvtest::ReadWhole(tab);
  const std::string rgb = Shell("gdallocationinfo -valonly '" + image + "' 30 20 | tr '\\n' ' '");
  int r = -1, g = -1, b = -1;
  ASSERT_EQ(std::sscanf(rgb.c_str(), "%d %d %d", &r, &g, &b), 3) << rgb;
  EXPECT_NE(text.find("RasterStyle 4 1\n"), std::string::npos) << text << run.Log();
  EXPECT_NE(text.find("RasterStyle 7 " + std::to_string(r << 16 | g << 8 | b) + "\n"), std::string::npos)
      << text << "\nthe pixel: " << rgb;
  const std::size_t contrast = text.find("RasterStyle 2 ");
  ASSERT_NE(contrast, std::string::npos) << text;
  EXPECT_GT(std::atoi(text.c_str() + contrast + 14), 55) << text;
  EXPECT_TRUE(run.End()) << "the run did not end";
}


// A window brought to the front while another one fills the document area maximised comes
// forward maximised in its turn, as the area shows windows: the program hears of it and
// holds the window maximised at the area's size (its map drawn over the whole area), and
// the one that filled the area before is back at its own size (Set Window Front, as the
// Window menu's entry of the window runs it).
TEST(DesktopWindowsDisplay, WindowBroughtForwardOverAMaximisedOneFillsTheArea) {
  DesktopSession run("desktop_front_over_maximised");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  const std::string states = std::string(CV_FIXTURES_DIR) + "/us/states.tab";
  ASSERT_EQ(run.Do("Open Table \"" + states + "\" As states"), "()") << run.Log();
  ASSERT_EQ(run.Do("Map From states"), "()");
  ASSERT_EQ(run.Do("Set Window FrontWindow() Width 3 Units \"in\" Height 2 Units \"in\""), "()");
  const std::string id = std::to_string(static_cast<long long>(run.Number("FrontWindow()")));
  ASSERT_EQ(run.Do("Browse * From states"), "()");
  ASSERT_EQ(run.Do("Set Window FrontWindow() Max"), "()");
  const std::string other = std::to_string(static_cast<long long>(run.Number("FrontWindow()")));
  Pause(500);
  const double areaWidth = run.Number("WindowInfo(" + other + ", 4)");
  ASSERT_GT(areaWidth, 5.0) << "the browser did not fill the area";
  ASSERT_EQ(run.Do("Set Window " + id + " Front"), "()");
  std::string state;
  for (int i = 0; i < 50 && state != "('2',)"; ++i, Pause(100)) state = run.Eval("WindowInfo(" + id + ", 9)");
  EXPECT_EQ(state, "('2',)") << "the map came forward maximised on the screen, the program holds it so\n" << run.Log();
  EXPECT_NEAR(run.Number("WindowInfo(" + id + ", 4)"), areaWidth, 0.05) << "the map is not as wide as the area";
  EXPECT_EQ(run.Eval("WindowInfo(" + other + ", 9)"), "('0',)") << "the browser is still held maximised";
  EXPECT_TRUE(run.End()) << "the run did not end";
}

// The select tool taken again from a ButtonPad after another tool: the first click on the
// map selects what it hits, as every later click does.
TEST(DesktopWindowsDisplay, TheFirstClickAfterAToolChangeOnAPadSelects) {
  DesktopSession run("desktop_pad_tool_click");
  std::string why;
  ASSERT_TRUE(run.Start(&why)) << why;
  const std::string states = std::string(CV_FIXTURES_DIR) + "/us/states.tab";
  ASSERT_EQ(run.Do("Open Table \"" + states + "\""), "()");
  ASSERT_EQ(run.Do("Map From states"), "()");
  ASSERT_EQ(run.Do("Set Window FrontWindow() Max"), "()");
  ASSERT_EQ(run.Do("Set CoordSys Earth"), "()");
  // Kansas in the middle of the frame.
  ASSERT_EQ(run.Do("Set Map Window FrontWindow() Center (-98.5, 38.5) Zoom 400 Units \"mi\""), "()");
  ASSERT_EQ(run.Do("Create ButtonPad \"Probe\" As ToolButton Calling 1705 Icon 4 ToolButton Calling 1701 Icon 0 "
                   "Width 2 Float Position (1, 1) Units \"in\" Show"),
            "()");
  const std::string pad = run.WaitForWindow("^Probe$");
  ASSERT_FALSE(pad.empty()) << "the pad did not come\n" << run.Log();
  run.WaitForDrawn(pad);
  const std::string geometry = run.Xdo("getwindowgeometry --shell " + run.frame());
  const int width = GeometryValue(geometry, "WIDTH"), height = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(width, 400) << geometry;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(run.Do("Run Menu Command 304"), "()");
    ASSERT_EQ(run.Eval("SelectionInfo(3)"), "('0',)");
    // Zoom In, then Select, each by a click on its button (the pad's first and second).
    run.Xdo("mousemove --window " + pad + " 17 15 click 1");
    Pause(300);
    run.Xdo("mousemove --window " + pad + " 40 15 click 1");
    Pause(300);
    run.Xdo("mousemove --window " + run.frame() + " " + std::to_string(width / 2) + " " + std::to_string(height / 2) +
            " click 1");
    std::string selected;
    for (int i = 0; i < 30 && selected != "('1',)"; ++i, Pause(100)) selected = run.Eval("SelectionInfo(3)");
    EXPECT_EQ(selected, "('1',)") << "the first click selected nothing\n" << run.Log();
  }
  EXPECT_TRUE(run.Screenshot("desktop_pad_tool_click.png"));
  EXPECT_TRUE(run.End()) << "the run did not end";
}

}  // namespace desktop_windows_display_launcher_test
}  // namespace
