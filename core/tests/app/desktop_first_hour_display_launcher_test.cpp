// A person's first hour with the desktop, played with real pointer and key events (xdotool)
// on the tests' display that has a window manager: a table opened from File > Open, the map
// selected on, zoomed and panned, a browser opened, a cell edited and the edit undone, a
// browser column widened by a drag of its border, a theme made from the Map menu's wizard
// (F9), a legend from Map > Create Legend, a layout of every window from Window > New Layout
// Window, the layout printed from File > Print to the PDF printer under a name typed into
// its chooser, a state's name typed into the Info window and undone, a floating pad widened
// by a drag of its border, the workspace saved,
// every window closed by its close box and the workspace opened again (the browser with its
// widened column). Each step is checked by the program's
// own answers (through the running desktop's automation) and by the screen (the document
// area, the map's picture, the window areas); the screens are kept in the test's folder (as
// PNG files too when the test failed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "desktop_display_support.h"
#include "test_support.h"

namespace {
namespace desktop_first_hour_display_launcher_test {

using namespace desktopdisplay;

// The screen as 8-bit RGB pixels.
struct Screen {
  int width = 0, height = 0;
  std::string rgb;
  std::uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(rgb[i + 1])) << 8) |
           static_cast<unsigned char>(rgb[i + 2]);
  }
};

// The screen taken straight into its pixels (dir/name.rgb), its size the display's.
Screen Grab(const std::string &display, const std::string &dir, const std::string &name) {
  Screen s;
  const std::string raw = dir + "/" + name + ".rgb";
  const std::string size = Shell("DISPLAY=" + Quoted(display) + " import -window root -depth 8 rgb:" + Quoted(raw) +
                                 " && DISPLAY=" + Quoted(display) + " xdotool getdisplaygeometry");
  s.width = std::atoi(size.c_str());
  s.height = size.find(' ') == std::string::npos ? 0 : std::atoi(size.c_str() + size.find(' ') + 1);
  s.rgb = cvtest::ReadWhole(raw);
  if (s.rgb.size() != static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 3) s.width = s.height = 0;
  return s;
}

// Whether two screens agree within a rectangle.
bool SameIn(const Screen &a, const Screen &b, const int r[4]) {
  for (int y = r[1]; y < r[1] + r[3]; ++y)
    for (int x = r[0]; x < r[0] + r[2]; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

// The screen once it shows what `shows` looks for and two looks a third of a second apart
// agree within the rectangle watched (its drawing there done); after about ten seconds,
// whatever it shows then.
template <typename Shows>
Screen GrabSettled(const std::string &display, const std::string &dir, const std::string &name, const int watched[4],
                   Shows shows) {
  Screen last = Grab(display, dir, name);
  for (int i = 0; i < 30; ++i) {
    Pause(300);
    Screen now = Grab(display, dir, name);
    if (SameIn(now, last, watched) && shows(now)) return now;
    last = std::move(now);
  }
  return last;
}

// When the test has failed, the screens it took are turned into PNG files beside their
// pixels for a person to look at.
struct ScreensShownOnFailure {
  std::string display, dir;
  ~ScreensShownOnFailure() {
    if (!::testing::Test::HasFailure() || dir.empty()) return;
    const std::string size = Shell("DISPLAY=" + Quoted(display) + " xdotool getdisplaygeometry | tr ' ' x");
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
      const std::filesystem::path raw = entry.path();
      if (raw.extension() != ".rgb") continue;
      std::filesystem::path png = raw;
      png.replace_extension(".png");
      Shell("convert -size " + size + " -depth 8 rgb:" + Quoted(raw.string()) + " " + Quoted(png.string()));
    }
  }
};

// The different colours in a rectangle of the screen (up to a few).
int Colours(const Screen &s, int x, int y, int w, int h) {
  std::vector<std::uint32_t> seen;
  for (int j = y; j < y + h; j += 2)
    for (int i = x; i < x + w; i += 2) {
      const std::uint32_t c = s.At(i, j);
      bool known = false;
      for (std::uint32_t k : seen) known = known || k == c;
      if (!known) seen.push_back(c);
      if (seen.size() > 8) return static_cast<int>(seen.size());
    }
  return static_cast<int>(seen.size());
}

constexpr std::uint32_t kAreaGrey = 0x808080;

class FirstHour {
 public:
  explicit FirstHour(DesktopSession *s) : s_(s) {}
  std::string Value(const std::string &expression) {
    const std::string v = s_->Eval(expression);
    // ('text',)
    return v.size() >= 5 && v.rfind("('", 0) == 0 ? v.substr(2, v.size() - 5) : v;
  }
  double Inches(const std::string &window, int code) {
    return std::atof(Value("WindowInfo(" + window + ", " + std::to_string(code) + ")").c_str());
  }
  // A document window's rectangle on the screen: its client area (x, y, w, h), from where the
  // program holds it in the document area, whose corner the screen showed.
  void Client(const std::string &window, int out[4]) {
    out[0] = areaX + static_cast<int>(std::lround(Inches(window, 6) * 96)) + kBorder;
    out[1] = areaY + static_cast<int>(std::lround(Inches(window, 7) * 96)) + kTitle;
    out[2] = static_cast<int>(std::lround(Inches(window, 4) * 96));
    out[3] = static_cast<int>(std::lround(Inches(window, 5) * 96));
  }
  void Click(int x, int y, int button = 1) {
    s_->Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click " + std::to_string(button));
    Pause(250);
  }
  void Key(const std::string &keys) {
    s_->Xdo("key --clearmodifiers " + keys);
    Pause(300);
  }
  std::string WaitFor(const std::string &expression, const std::string &want, int tenths = 50) {
    std::string v;
    for (int i = 0; i < tenths && (v = Value(expression)) != want; ++i) Pause(100);
    return v;
  }
  // A click at a point of a dialog given in its template's units, scaled to the window.
  void ClickInTemplate(const std::string &window, double x, double y, double across, double down) {
    s_->ClickInTemplate(window, x, y, across, down);
  }
  // A dialog of the title (a pattern) come and activated; empty when none came.
  std::string Dialog(const std::string &title) { return s_->ActiveDialog(title); }
  // A menu item chosen by the keys (the menu's Alt key, then the item's letter) with the
  // frame activated first, and the dialog of the title it opens; tried again when no dialog
  // came (the keys went before the menu was open), empty when none came.
  std::string MenuDialog(const std::string &menuKey, const std::string &itemKey, const std::string &title) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      s_->Xdo("windowactivate --sync " + s_->frame());
      Pause(400);
      Key(menuKey);
      Pause(500);
      Key(itemKey);
      const std::string w = s_->WaitForWindow(title, 60);
      if (!w.empty()) {
        s_->Xdo("windowactivate --sync " + w);
        s_->WaitForDrawn(w);
        return w;
      }
      Key("Escape");
      Key("Escape");
    }
    return "";
  }
  int areaX = 0, areaY = 0;
  // What the style's frame of a document window adds: its border and its title bar.
  static constexpr int kBorder = 4, kTitle = 23;

 private:
  DesktopSession *s_;
};

// Where a top-level window's frame (the window manager's border around it) stands on the
// screen, and where its client area does: xwininfo's absolute corner less the corner
// within its frame.
void FrameCorner(const std::string &display, const std::string &window, int *x, int *y, int *clientX,
                 int *clientY) {
  const std::string info = Shell("DISPLAY=" + Quoted(display) + " xwininfo -id " + window);
  auto value = [&](const std::string &name) {
    const std::size_t at = info.find(name);
    return at == std::string::npos ? -100000 : std::atoi(info.c_str() + at + name.size());
  };
  *clientX = value("Absolute upper-left X:");
  *clientY = value("Absolute upper-left Y:");
  *x = *clientX - value("Relative upper-left X:");
  *y = *clientY - value("Relative upper-left Y:");
}

// A tool window stands where the program holds it: its frame's corner at the document area's
// corner plus the window's position (inches at 96 pixels each).
void ExpectToolWindowAtItsPlace(DesktopSession *s, FirstHour *hour, const std::string &display,
                                const std::string &window, const std::string &id) {
  int x = 0, y = 0, cx = 0, cy = 0;
  FrameCorner(display, window, &x, &y, &cx, &cy);
  const int wantX = hour->areaX + static_cast<int>(std::lround(hour->Inches(id, 6) * 96));
  const int wantY = hour->areaY + static_cast<int>(std::lround(hour->Inches(id, 7) * 96));
  EXPECT_NEAR(x, wantX, 2) << "window " << id << " across: the program holds it at " << hour->Value("WindowInfo(" + id + ", 6)")
                           << " in\n" << s->Log();
  EXPECT_NEAR(y, wantY, 2) << "window " << id << " down: the program holds it at " << hour->Value("WindowInfo(" + id + ", 7)")
                           << " in";
}

// A window beside the frame stands at the document area's corner plus the place the program
// holds (inches at 96 pixels each): its frame's corner, within a pixel or two.
void ExpectBesideTheArea(FirstHour *hour, const std::string &display, const std::string &window, double xInches,
                         double yInches, const std::string &what) {
  int x = 0, y = 0, cx = 0, cy = 0;
  FrameCorner(display, window, &x, &y, &cx, &cy);
  EXPECT_NEAR(x, hour->areaX + std::lround(xInches * 96), 2) << what << " across, held at " << xInches << " in";
  EXPECT_NEAR(y, hour->areaY + std::lround(yInches * 96), 2) << what << " down, held at " << yInches << " in";
}

// The document area's corner on a screen of the frame: where the grey begins below the bars,
// down the frame's middle, and where it begins across below that.
bool AreaCorner(const Screen &screen, int fx, int fy, int fw, int fh, int *x, int *y) {
  int top = -1;
  for (int j = fy; j < fy + fh && top < 0; ++j)
    if (screen.At(fx + fw / 2, j) == kAreaGrey) top = j;
  if (top <= fy) return false;
  int left = fx;
  while (left < fx + fw && screen.At(left, top + 20) != kAreaGrey) ++left;
  *x = left;
  *y = top;
  return left < fx + fw;
}

// A floating pad sized by a drag of its window's right border (the window manager's): the
// pad wider in whole buttons, its buttons laid out again in the rows of the new width (more
// of them on its first row), as ButtonPadInfo says; the screens kept as shot + a, b.
void SizePadByItsBorder(DesktopSession *s, FirstHour *hour, const std::string &display, const std::string &shot) {
  s->Do("Alter ButtonPad \"Drawing\" Float Width 2 Position (6, 0.5) Units \"in\" Show");
  const std::string pad = s->WaitForWindow("^Drawing$", 50);
  ASSERT_FALSE(pad.empty()) << "the Drawing pad does not float\n" << s->Log();
  Pause(800);
  ASSERT_EQ(hour->Value("ButtonPadInfo(\"Drawing\", 2)"), "2");
  int fx = 0, fy = 0, cx = 0, cy = 0;
  FrameCorner(display, pad, &fx, &fy, &cx, &cy);
  const std::string geometry = s->Xdo("getwindowgeometry --shell " + pad);
  const int w = GeometryValue(geometry, "WIDTH"), h = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(w, 20) << geometry;
  Grab(display, s->dir(), shot + "a_pad");
  // The border's pixel just right of the client area, at half its height, dragged 2.5
  // buttons' widths to the right.
  const int edge = cx + w + std::max(0, (cx - fx) / 2), middle = cy + h / 2;
  s->Xdo("mousemove --sync " + std::to_string(edge) + " " + std::to_string(middle) + " mousedown 1");
  const int by = w * 5 / 4;
  for (int step = 1; step <= 8; ++step) {
    Pause(60);
    s->Xdo("mousemove --sync " + std::to_string(edge + by * step / 8) + " " + std::to_string(middle));
  }
  Pause(100);
  s->Xdo("mouseup 1");
  Pause(1000);
  const std::string width = hour->WaitFor("ButtonPadInfo(\"Drawing\", 2) > 3", "T", 30);
  EXPECT_EQ(width, "T") << "the border's drag did not widen the pad: " << hour->Value("ButtonPadInfo(\"Drawing\", 2)")
                        << "\n" << s->Log();
  const std::string after = s->Xdo("getwindowgeometry --shell " + pad);
  const int w2 = GeometryValue(after, "WIDTH"), h2 = GeometryValue(after, "HEIGHT");
  EXPECT_GT(w2, w + w / 2) << after;
  EXPECT_LT(h2, h) << after;
  // The buttons stand across the new width: the client's right part of its first row shows
  // icons where the narrow pad had none.
  const Screen wide = Grab(display, s->dir(), shot + "b_pad_sized");
  int cx2 = 0, cy2 = 0;
  FrameCorner(display, pad, &fx, &fy, &cx2, &cy2);
  const std::uint32_t ground = wide.At(cx2 + 1, cy2 + h2 - 2);
  int inked = 0;
  for (int y = cy2 + 2; y < cy2 + 18; ++y)
    for (int x = cx2 + w + 4; x < cx2 + w2 - 4; ++x) inked += wide.At(x, y) != ground;
  EXPECT_GT(inked, 20) << "no buttons stand in the widened part of the pad";
  s->Do("Alter ButtonPad \"Drawing\" Fixed");
}

// The Info tool's click at the middle of the map's client area c (a state there), the Info
// window's boxes worked by the keys, Enter and Undo; the screens kept as shot + a..d.
void EditInInfoWindow(DesktopSession *s, FirstHour *hour, const std::string &display, const int c[4],
                      const std::string &shot) {
  s->Do("Run Menu Command 1707");
  hour->Click(c[0] + c[2] / 2, c[1] + c[3] / 2);
  const std::string info = s->WaitForWindow("^Info Tool$", 50);
  ASSERT_FALSE(info.empty()) << "the Info tool opened no Info window\n" << s->Log();
  Pause(800);
  // Opened where the program placed it, and moved by a statement to where it says; the
  // window manager's answer to the move leaves the program's place as it was.
  ExpectToolWindowAtItsPlace(s, hour, display, info, "1008");
  s->Do("Set Window 1008 Position (2.5, 1.5) Units \"in\"");
  Pause(800);
  EXPECT_NEAR(hour->Inches("1008", 6), 2.5, 0.02);
  EXPECT_NEAR(hour->Inches("1008", 7), 1.5, 0.02);
  ExpectToolWindowAtItsPlace(s, hour, display, info, "1008");
  const std::string ig = s->Xdo("getwindowgeometry --shell " + info);
  const int ix = GeometryValue(ig, "X"), iy = GeometryValue(ig, "Y"), iw = GeometryValue(ig, "WIDTH"),
            ih = GeometryValue(ig, "HEIGHT");
  EXPECT_GE(iw, 200) << ig;
  EXPECT_GE(ih, 100) << ig;
  const Screen opened = Grab(display, s->dir(), shot + "a_opened");
  EXPECT_GT(Colours(opened, ix + 2, iy + 2, std::max(iw - 4, 1), std::max(ih - 4, 1)), 2) << "the Info window shows nothing";
  // The row's name before, and whether no row has the new one yet.
  auto named = [&](const std::string &name) {
    s->Do("Select * From states Where name = \"" + name + "\" Into info_named NoSelect");
    return hour->Value("TableInfo(info_named, 8)");
  };
  ASSERT_EQ(named("Xanadu"), "0");
  // The first box (fips) clicked, Tab to the name's box (its text selected), typed over.
  s->Xdo("mousemove --window " + info + " 130 10 click 1");
  Pause(400);
  const Screen row = Grab(display, s->dir(), shot + "a_row");
  // A row shown: the foot's buttons ("<<", ">>", the list) are drawn, each with its raised
  // border and its text, not the window's plain ground.
  // The client area's corner as xwininfo gives it (xdotool's is the frame's under some window
  // managers).
  int frameX = 0, frameY = 0, cx = 0, cy = 0;
  FrameCorner(display, info, &frameX, &frameY, &cx, &cy);
  const std::uint32_t ground = row.At(cx + 5, cy + ih / 2);
  for (const auto &[left, right] : std::vector<std::pair<int, int>>{{4, 34}, {38, 68}, {72, 140}}) {
    // Its left and right borders (a line down the foot) and its text between them.
    auto edge = [&](int at) {
      int longest = 0;
      for (int x = cx + at - 1; x <= cx + at + 1; ++x)
        for (int y = cy + ih - 20, run = 0; y < cy + ih; ++y) {
          run = row.At(x, y) != ground ? run + 1 : 0;
          longest = std::max(longest, run);
        }
      return longest;
    };
    int inked = 0;
    for (int y = cy + ih - 16; y < cy + ih - 4; ++y)
      for (int x = cx + left + 3; x < cx + right - 3; ++x) inked += row.At(x, y) != ground;
    EXPECT_GE(edge(left), 10) << "no button's border at " << left << " of the Info window's foot";
    EXPECT_GE(edge(right - 1), 10) << "no button's border at " << right - 1 << " of the Info window's foot";
    EXPECT_GT(inked, 8) << "no button's text at " << left << ".." << right << " of the Info window's foot";
  }
  hour->Key("Tab");
  s->Xdo("type --delay 20 Xanadu");
  Pause(300);
  const Screen typed = Grab(display, s->dir(), shot + "b_typed");
  int changed = 0;
  for (int y = iy; y < iy + ih; ++y)
    for (int x = ix; x < ix + iw; ++x) changed += opened.At(x, y) != typed.At(x, y);
  EXPECT_GT(changed, 20) << "the typed name is not shown";
  hour->Key("Return");
  std::string now;
  for (int i = 0; i < 30 && (now = named("Xanadu")) != "1"; ++i) Pause(100);
  EXPECT_EQ(now, "1") << "Enter did not write the typed name\n" << s->Log();
  const Screen written = Grab(display, s->dir(), shot + "c_written");
  // Undo from the frame's keys: the name is back.
  s->Xdo("windowactivate --sync " + s->frame());
  Pause(400);
  hour->Key("ctrl+z");
  for (int i = 0; i < 30 && (now = named("Xanadu")) != "0"; ++i) Pause(100);
  EXPECT_EQ(now, "0") << "Undo did not put the name back";
  // The window shows the row as it is again.
  Pause(400);
  const Screen undone = Grab(display, s->dir(), shot + "d_undone");
  changed = 0;
  for (int y = iy; y < iy + ih; ++y)
    for (int x = ix; x < ix + iw; ++x) changed += written.At(x, y) != undone.At(x, y);
  EXPECT_GT(changed, 20) << "the Info window still shows the name undone";
  s->Do("Run Menu Command 1701");
  s->Do("Close Window Info");
}

TEST(DesktopFirstHour, APersonsFirstHourWithRealEvents) {
  DesktopSession s("desktop_first_hour", "CV_TEST_WM_DISPLAY");
  std::string why;
  ASSERT_TRUE(s.Start(&why)) << why;
  ASSERT_EQ(MissingForDisplayTest({"convert", "identify", "pdfinfo", "pdftoppm"}, "CV_TEST_WM_DISPLAY"), "");
  const std::string display = std::getenv("CV_TEST_WM_DISPLAY");
  const ScreensShownOnFailure screens{display, s.dir()};
  const std::string table = cvtest::CopyFixtureTable("us/states", s.dir());
  FirstHour hour(&s);
  // The frame where the window manager put it, brought to the front with the keyboard.
  s.Xdo("windowactivate --sync " + s.frame());
  Pause(500);
  const std::string geometry = s.Xdo("getwindowgeometry --shell " + s.frame());
  const int fx = GeometryValue(geometry, "X"), fy = GeometryValue(geometry, "Y");
  const int fw = GeometryValue(geometry, "WIDTH"), fh = GeometryValue(geometry, "HEIGHT");
  ASSERT_GT(fw, 600) << geometry;

  // The empty document area: its corner is where the grey begins below the bars.
  Screen empty = Grab(display, s.dir(), "0_start");
  ASSERT_GT(empty.width, 0);
  ASSERT_TRUE(AreaCorner(empty, fx, fy, fw, fh, &hour.areaX, &hour.areaY)) << "no document area on the screen";

  // File > Open: the menu opened by a click on its title, its second item by the keys, the
  // chooser given the table's path.
  hour.Click(fx + 18, fy + 10);
  hour.Key("Down Down Return");
  const std::string chooser = s.WaitForWindow("^Open");
  ASSERT_FALSE(chooser.empty()) << s.Log();
  s.Xdo("windowactivate --sync " + chooser);
  Pause(400);
  s.Xdo("type --delay 5 " + Quoted(table));
  hour.Key("Return");
  ASSERT_EQ(hour.WaitFor("NumTables()", "1"), "1") << s.Log();
  // A map of it (the preferences may have opened one already).
  if (hour.Value("NumWindows()") == "0") hour.Key("F3");
  ASSERT_EQ(hour.WaitFor("WindowInfo(FrontWindow(), 3)", "1"), "1") << s.Log();
  const std::string map = hour.Value("FrontWindow()");
  int c[4];
  hour.Client(map, c);
  ASSERT_GT(c[2], 200);
  // The map fits the document area it opened in.
  Screen opened = Grab(display, s.dir(), "1_map");
  EXPECT_GT(Colours(opened, c[0] + 10, c[1] + 10, c[2] - 20, c[3] - 20), 1) << "the map shows nothing";
  EXPECT_EQ(opened.At(c[0] + c[2] + 40, c[1] + 40), kAreaGrey) << "the area beside the map";

  // Select: a click in the middle of the states with the select tool.
  const double zoom = std::atof(hour.Value("ZarareVave(" + map + ", 1)").c_str());
  hour.Click(c[0] + c[2] * 3 / 4, c[1] + c[3] * 3 / 4 - 20);
  EXPECT_EQ(hour.WaitFor("SelectionInfo(3) > 0", "T"), "T") << s.Log();
  // Zoom: the map's "+" key halves the view.
  hour.Key("plus");
  const double zoomed = std::atof(hour.Value("ZarareVave(" + map + ", 1)").c_str());
  EXPECT_NEAR(zoomed, zoom / 2, zoom / 100) << zoom;
  // Pan: the grabber dragged across the map moves the view.
  const std::string x1 = hour.Value("ZarareVave(" + map + ", 5)");
  s.Do("Run Menu Command 1702");
  s.Xdo("mousemove --sync " + std::to_string(c[0] + 200) + " " + std::to_string(c[1] + 200) + " mousedown 1");
  for (int step = 1; step <= 5; ++step) {
    s.Xdo("mousemove --sync " + std::to_string(c[0] + 200 + step * 20) + " " + std::to_string(c[1] + 200));
    Pause(60);
  }
  s.Xdo("mouseup 1");
  Pause(400);
  EXPECT_NE(hour.Value("ZarareVave(" + map + ", 5)"), x1) << "the drag did not pan";
  // A round trip by real drags: the grabber dragged 150 pixels up, then 150 pixels down
  // again; the centre is where it was (within a pixel) and the zoom as it was.
  {
    auto number = [&](int code) { return std::atof(hour.Value("ZarareVave(" + map + ", " + std::to_string(code) + ")").c_str()); };
    const double cx = number(3), cy = number(4), width = number(1), across = number(7) - number(5);
    const double pixel = across / std::max(1, c[2]);
    auto drag = [&](int y0, int y1) {
      const int x = c[0] + c[2] / 2;
      s.Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y0) + " mousedown 1");
      for (int step = 1; step <= 10; ++step) {
        s.Xdo("mousemove --sync " + std::to_string(x) + " " + std::to_string(y0 + (y1 - y0) * step / 10));
        Pause(40);
      }
      s.Xdo("mouseup 1");
      Pause(500);
    };
    drag(c[1] + c[3] / 2 + 75, c[1] + c[3] / 2 - 75);
    // The map dragged up shows what lies south of it.
    EXPECT_LT(number(4), cy - 100 * pixel) << "the upward drag did not move the view";
    drag(c[1] + c[3] / 2 - 75, c[1] + c[3] / 2 + 75);
    EXPECT_NEAR(number(3), cx, 1.5 * pixel) << "the round trip moved the centre across";
    EXPECT_NEAR(number(4), cy, 1.5 * pixel) << "the round trip moved the centre up or down";
    EXPECT_NEAR(number(1), width, width / 1000) << "the round trip changed the zoom";
  }
  s.Do("Run Menu Command 1701");

  // A browser (F2), a cell edited and the edit undone with Ctrl+Z.
  hour.Key("F2");
  // SelectionInfo above made the clicked row the query Query1: the chooser lists the table
  // and then that query (not "Selection" again), and its OK takes the first.
  const std::string pick = s.WaitForWindow("^Browse Table$", 30);
  if (!pick.empty()) {
    s.Xdo("windowactivate --sync " + pick);
    Pause(400);
    hour.Key("Return");
  }
  ASSERT_EQ(hour.WaitFor("WindowInfo(FrontWindow(), 3)", "2"), "2") << s.Log();
  const std::string browser = hour.Value("FrontWindow()");
  int b[4];
  hour.Client(browser, b);
  hour.Click(b[0] + 200, b[1] + 35);
  s.Xdo("type --delay 5 'Alabama Territory'");
  hour.Key("Return");
  EXPECT_EQ(hour.WaitFor("TableInfo(states, 11)", "T"), "T") << s.Log();
  EXPECT_EQ(hour.Value("MenuItemInfoByHandler(201, 1)"), "T");
  hour.Key("ctrl+z");
  s.Do("Fetch First From states");
  EXPECT_EQ(hour.Value("states.name"), "Alabama");
  // The wheel scrolls the browser three rows a notch: its picture changes.
  const Screen before = Grab(display, s.dir(), "2_browser");
  s.Xdo("mousemove --sync " + std::to_string(b[0] + b[2] / 2) + " " + std::to_string(b[1] + b[3] / 2) + " click 5");
  Pause(400);
  const Screen scrolled = Grab(display, s.dir(), "3_scrolled");
  int changed = 0;
  for (int y = b[1] + 30; y < b[1] + b[3] - 10; y += 2)
    for (int x = b[0] + 20; x < b[0] + b[2] - 20; x += 2)
      if (before.At(x, y) != scrolled.At(x, y)) ++changed;
  EXPECT_GT(changed, 0) << "the wheel did not scroll the browser";
  EXPECT_NE(hour.Value("WindowInfo(" + browser + ", 15)").find("Row 4 Column 0"), std::string::npos)
      << "a notch of the wheel is three rows";
  // Ctrl+Home goes back to the first row; then the thumb of the vertical scroll bar at the
  // window's right edge (at the top of the bar, below its upper arrow) dragged down scrolls.
  hour.Key("ctrl+Home");
  std::string shown;
  for (int i = 0; i < 50 && (shown = hour.Value("WindowInfo(" + browser + ", 15)")).find("Row ") != std::string::npos; ++i)
    Pause(100);
  EXPECT_EQ(shown.find("Row "), std::string::npos) << "Ctrl+Home did not go to the first row: " << shown;
  Pause(400);
  const int barX = b[0] + b[2] - 8, thumbY = b[1] + 26;
  s.Xdo("mousemove --sync " + std::to_string(barX) + " " + std::to_string(thumbY) + " mousedown 1");
  for (int step = 1; step <= 4; ++step) {
    Pause(100);
    s.Xdo("mousemove --sync " + std::to_string(barX) + " " + std::to_string(thumbY + step * 15));
  }
  Pause(100);
  s.Xdo("mouseup 1");
  for (int i = 0; i < 50 && (shown = hour.Value("WindowInfo(" + browser + ", 15)")).find("Row ") == std::string::npos; ++i)
    Pause(100);
  const std::size_t rowAt = shown.find("Row ");
  EXPECT_GT(rowAt == std::string::npos ? 0 : std::atoi(shown.c_str() + rowAt + 4), 1)
      << "dragging the scroll bar's thumb did not scroll the browser: " << shown;
  // The first column's right border in the header (126 pixels in) dragged 60 pixels to the
  // right widens the column.
  const std::regex widthsClause("Set Browse Columns Width \\(([0-9, ]+)\\)");
  std::smatch m;
  EXPECT_FALSE(std::regex_search(shown, m, widthsClause)) << shown;
  s.Xdo("mousemove --sync " + std::to_string(b[0] + 126) + " " + std::to_string(b[1] + 10) + " mousedown 1");
  for (int step = 1; step <= 6; ++step) {
    Pause(60);
    s.Xdo("mousemove --sync " + std::to_string(b[0] + 126 + step * 10) + " " + std::to_string(b[1] + 10));
  }
  s.Xdo("mouseup 1");
  Pause(400);
  const std::string widened = hour.Value("WindowInfo(" + browser + ", 15)");
  std::string widths;
  if (std::regex_search(widened, m, widthsClause)) widths = m[1].str();
  EXPECT_NE(widths, "") << "dragging the column's border did not widen it: " << widened;
  Grab(display, s.dir(), "3b_widened");

  // A theme from the Map menu's wizard: the map in front by a click on its title, F9, each
  // step taken with Enter.
  hour.Click(c[0] + c[2] - 90, c[1] - 12);
  ASSERT_EQ(hour.WaitFor("FrontWindow()", map), map);
  const int layers = std::atoi(hour.Value("ZarareVave(" + map + ", 9)").c_str());
  hour.Key("F9");
  for (int step = 0; step < 3; ++step) {
    const std::string wizard = s.WaitForWindow("Thematic Map");
    if (wizard.empty()) break;
    s.Xdo("windowactivate --sync " + wizard);
    Pause(400);
    hour.Key("Return");
    Pause(600);
  }
  EXPECT_EQ(hour.WaitFor("ZarareVave(" + map + ", 9)", std::to_string(layers + 1)), std::to_string(layers + 1))
      << "the wizard made no theme\n" << s.Log();
  const Screen themed = Grab(display, s.dir(), "4_theme");
  EXPECT_GT(Colours(themed, c[0] + 10, c[1] + 10, c[2] - 20, c[3] - 20), 3) << "the theme is not drawn";

  // A legend: Map > Create Legend by the menu's keys; in the wizard's first page (460 by 300)
  // the theme is among the frames already; the first layer of the list picked, moved to the
  // frames with ">>", and Finish.
  const std::string wizard = hour.MenuDialog("alt+m", "g", "^Legend Wizard - Layers$");
  ASSERT_FALSE(wizard.empty()) << "Map > Create Legend opened no wizard\n" << s.Log();
  hour.ClickInTemplate(wizard, 40, 60, 460, 300);
  hour.ClickInTemplate(wizard, 230, 90, 460, 300);
  hour.ClickInTemplate(wizard, 330, 277, 460, 300);
  ASSERT_EQ(hour.WaitFor("WindowInfo(FrontWindow(), 3)", "27"), "27") << "no legend window\n" << s.Log();
  const std::string legend = hour.Value("FrontWindow()");
  // The theme's frame, in the frames list as the wizard opened, and the states' moved over.
  EXPECT_EQ(hour.Value("LegendInfo(" + legend + ", 3)"), "2");
  int g[4];
  hour.Client(legend, g);
  const Screen legendShown = GrabSettled(display, s.dir(), "4b_legend", g, [&](const Screen &shown) {
    return Colours(shown, g[0] + 4, g[1] + 4, std::min(g[2], 200) - 8, 60) > 1;
  });
  EXPECT_GT(Colours(legendShown, g[0] + 4, g[1] + 4, std::min(g[2], 200) - 8, 60), 1) << "the legend shows nothing";

  // A layout: Window > New Layout Window by the menu's keys; in its dialog (320 by 230)
  // "Frames for all currently open windows" and OK.
  const std::string newLayout = hour.MenuDialog("alt+w", "l", "^New Layout Window$");
  ASSERT_FALSE(newLayout.empty()) << "Window > New Layout Window opened no dialog\n" << s.Log();
  hour.ClickInTemplate(newLayout, 20, 146, 320, 230);
  hour.ClickInTemplate(newLayout, 105, 205, 320, 230);
  ASSERT_EQ(hour.WaitFor("WindowInfo(FrontWindow(), 3)", "3"), "3") << "no layout window\n" << s.Log();
  const std::string layout = hour.Value("FrontWindow()");
  // A frame for each of the map, the browser and the two legends (the wizard's, behind the
  // map, and Create Legend's).
  EXPECT_EQ(hour.Value("TableInfo(WindowInfo(" + layout + ", 10), 8)"), "4");
  int l[4];
  hour.Client(layout, l);
  const Screen laidOut = GrabSettled(display, s.dir(), "4c_layout", l, [&](const Screen &shown) {
    return Colours(shown, l[0] + 4, l[1] + 4, l[2] - 8, l[3] - 8) > 2;
  });
  EXPECT_GT(Colours(laidOut, l[0] + 4, l[1] + 4, l[2] - 8, l[3] - 8), 2) << "the layout shows no frames";

  // Print: File > Print (Ctrl+P) with the layout in front; in the Print dialog (420 by 250)
  // the printer list opened by a click and its last entry, the PDF printer, taken with the
  // keys; OK; the PDF printer's chooser asks the file's name, typed over the one proposed.
  const std::string pdf = s.dir() + "/hour.pdf";
  s.Xdo("windowactivate --sync " + s.frame());
  Pause(400);
  hour.Key("ctrl+p");
  const std::string print = hour.Dialog("^Print$");
  ASSERT_FALSE(print.empty()) << "File > Print opened no dialog\n" << s.Log();
  hour.ClickInTemplate(print, 290, 18, 420, 250);
  hour.Key("End");
  hour.Key("Return");
  Pause(400);
  Grab(display, s.dir(), "4d_print");
  hour.ClickInTemplate(print, 155, 227, 420, 250);
  const std::string named = hour.Dialog("^Print to a PDF file$");
  ASSERT_FALSE(named.empty()) << "the PDF printer asked no file name\n" << s.Log();
  Grab(display, s.dir(), "4e_pdf_name");
  hour.Key("ctrl+a");
  s.Xdo("type --delay 5 " + Quoted(pdf));
  hour.Key("Return");
  for (int i = 0; i < 100 && !std::filesystem::exists(pdf); ++i) Pause(100);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << "no PDF was written\n" << s.Log();
  Pause(500);
  EXPECT_NE(Shell("pdfinfo " + Quoted(pdf) + " | grep '^Pages:'"), "") << Shell("pdfinfo " + Quoted(pdf) + " 2>&1");
  EXPECT_GE(std::atoi(Shell("pdfinfo " + Quoted(pdf) + " | sed -n 's/^Pages: *//p'").c_str()), 1);
  // Its first page shows the frames: more than the white of the paper.
  Shell("pdftoppm -r 30 -png -f 1 -l 1 " + Quoted(pdf) + " " + Quoted(s.dir() + "/hour_page"));
  const std::string page = s.dir() + "/hour_page-1.png";
  EXPECT_NE(Shell("convert " + Quoted(page) + " -format '%k' info:"), "1") << "the printed page is blank";
  // The screen after the print: its status bar names the file.
  Grab(display, s.dir(), "4f_printed");

  // Labels over a lower layer, and the layout kept drawn after a change of its map: the
  // layout set beside the map (narrowed to the room the document area leaves there: shaped
  // like its two pages, it is wider), the countries added over the states with green
  // labels, the map brought to the front by a click on its title, and in Layer Control (the
  // Map menu's keys) the countries' labels switched on by its Labels button and OK.
  const std::string countries = cvtest::CopyFixtureTable("world/countries", s.dir());
  s.Do("Set Window " + layout + " Position (8.4, 0.1) Units \"in\" Width 2.4 Units \"in\"");
  s.Do("Open Table \"" + countries + "\" As countries");
  s.Do("Add Map Window " + map + " Layer countries");
  s.Do("Set Map Window " + map + " Layer countries Label With name Font (\"Arial\", 1, 14, 65280)");
  ASSERT_EQ(hour.Value("LayerInfo(" + map + ", 1, 1)"), "countries") << s.Log();
  // The selection emptied (Unselect All): its highlight is drawn over the whole map, its
  // labels too. The view of the states and their neighbours, whose names are the labels.
  s.Do("Run Menu Command 304");
  s.Do("Set Map Window " + map + " Center (-96, 36) Zoom 4000 Units \"mi\"");
  hour.Click(c[0] + c[2] - 90, c[1] - 12);
  ASSERT_EQ(hour.WaitFor("FrontWindow()", map), map);
  // Layer Control is the menu's first item, highlighted as it opens.
  const std::string layerControl = hour.MenuDialog("alt+m", "Return", "^Layer Control$");
  ASSERT_FALSE(layerControl.empty()) << "Map > Layer Control opened no dialog\n" << s.Log();
  Grab(display, s.dir(), "7a_layer_control");
  hour.ClickInTemplate(layerControl, 355, 106, 420, 330);
  hour.ClickInTemplate(layerControl, 215, 311, 420, 330);
  EXPECT_TRUE(s.Gone("^Layer Control$")) << "Layer Control's OK did not close it";
  // Items that share a letter, by the menus' keys; Esc closes each dialog. Map > Options:
  // its O is the greyed Clip Region On's too, which the key passes over. File > Save Window
  // As: its W is Open Web Service's too, the sub-menu the first W only highlights, the
  // second W Save Window As, which Enter chooses.
  const struct {
    const char *menu, *keys, *title;
  } shared[] = {{"alt+m", "o", "^Map Options$"}, {"alt+f", "w w Return", "^Save Window As$"}};
  for (const auto &item : shared) {
    const std::string opened = hour.MenuDialog(item.menu, item.keys, item.title);
    EXPECT_FALSE(opened.empty()) << item.menu << " then " << item.keys << " opened no " << item.title << "\n" << s.Log();
    if (opened.empty()) continue;
    hour.Key("Escape");
    EXPECT_TRUE(s.Gone(item.title)) << "Esc did not close " << item.title;
  }
  auto green = [&](const Screen &screen) {
    int n = 0;
    for (int y = c[1]; y < c[1] + c[3]; ++y)
      for (int x = c[0]; x < c[0] + c[2]; ++x) n += screen.At(x, y) == 0x00FF00;
    return n;
  };
  // Watched until both the map and the layout beside it have settled.
  hour.Client(layout, l);
  const int left = std::min(c[0], l[0]), top = std::min(c[1], l[1]);
  const int both[4] = {left, top, std::max(c[0] + c[2], l[0] + l[2]) - left, std::max(c[1] + c[3], l[1] + l[3]) - top};
  const Screen labelled =
      GrabSettled(display, s.dir(), "7b_labels", both, [&](const Screen &shown) { return green(shown) > 100; });
  const int over = green(labelled);
  EXPECT_GT(over, 100) << "no labels drawn";
  // The layout beside the map still shows its frames drawn, not the blocks of colour that
  // stand for a window not drawn (red map, blue browser, magenta legend).
  hour.Client(layout, l);
  int blocks = 0;
  for (int y = l[1]; y + 24 < l[1] + l[3]; y += 4)
    for (int x = l[0]; x + 24 < l[0] + l[2]; x += 4) {
      const std::uint32_t first = labelled.At(x, y);
      if (first != 0xFF0000 && first != 0x0000FF && first != 0xFF00FF) continue;
      bool solid = true;
      for (int j = 0; j < 24 && solid; ++j)
        for (int i = 0; i < 24 && solid; ++i) solid = labelled.At(x + i, y + j) == first;
      blocks += solid;
    }
  EXPECT_EQ(blocks, 0) << "the layout shows its frames as blocks after the map changed";
  // With the layers below the countries hidden, the labels' own pixels are the same: none
  // of them was drawn over by a lower layer's lines.
  s.Do("Set Map Window " + map + " Layer 2 Display Off");
  s.Do("Set Map Window " + map + " Layer 3 Display Off");
  // Waited for until the map's picture changed from the labelled one.
  const Screen hidden =
      GrabSettled(display, s.dir(), "7c_labels_alone", c, [&](const Screen &shown) { return !SameIn(shown, labelled, c); });
  const int alone = green(hidden);
  EXPECT_NEAR(over, alone, alone / 100 + 2) << "a lower layer's lines cover the labels";
  s.Do("Set Map Window " + map + " Layer 2 Display Graphic");
  s.Do("Set Map Window " + map + " Layer 3 Display Graphic");
  s.Do("Remove Map Window " + map + " Layer countries");
  s.Do("Close Table countries");
  EXPECT_GT(Colours(GrabSettled(display, s.dir(), "7d_states_again", c,
                                [&](const Screen &shown) { return !SameIn(shown, hidden, c); }),
                    c[0] + 10, c[1] + 10, c[2] - 20, c[3] - 20),
            3)
      << "the states are not drawn again";

  // The ruler: its window's text follows the measure as the points are clicked.
  s.Do("Run Menu Command 1710");
  hour.Click(c[0] + c[2] / 3, c[1] + c[3] / 2);
  const std::string ruler = s.WaitForWindow("^Ruler$", 50);
  ASSERT_FALSE(ruler.empty()) << "the ruler tool opened no Ruler window\n" << s.Log();
  Pause(500);
  const std::string rg = s.Xdo("getwindowgeometry --shell " + ruler);
  const int rx = GeometryValue(rg, "X"), ry = GeometryValue(rg, "Y"), rw = GeometryValue(rg, "WIDTH"),
            rh = GeometryValue(rg, "HEIGHT");
  const Screen first = Grab(display, s.dir(), "8a_ruler");
  hour.Click(c[0] + c[2] * 2 / 3, c[1] + c[3] / 2);
  s.Xdo("mousemove --sync " + std::to_string(c[0] + c[2] * 2 / 3) + " " + std::to_string(c[1] + c[3] / 3));
  const int rulerArea[4] = {rx, ry, rw, rh};
  auto rulerChangedIn = [&](const Screen &measured) {
    int n = 0;
    for (int y = ry; y < ry + rh; ++y)
      for (int x = rx; x < rx + rw; ++x) n += first.At(x, y) != measured.At(x, y);
    return n;
  };
  const int rulerChanged = rulerChangedIn(
      GrabSettled(display, s.dir(), "8b_ruler", rulerArea, [&](const Screen &shown) { return rulerChangedIn(shown) > 20; }));
  EXPECT_GT(rulerChanged, 20) << "the Ruler window's text did not follow the measure: "
                              << hour.Value("WindowInfo(1007, 10)");
  s.Do("Run Menu Command 1701");
  s.Do("Close Window 1007");

  // The Info window edited by typing: the Info tool's click on a state opens the window at
  // its size, the row's fields in boxes; a click in the first box (the number), Tab to the
  // name, a new name typed and Enter write it to the row; Undo puts the name back.
  EditInInfoWindow(&s, &hour, display, c, "8c_info");

  // The Drawing pad floated and sized by a drag of its window's border.
  SizePadByItsBorder(&s, &hour, display, "8d");

  // The workspace saved; every window closed by its close box; the workspace opened again.
  const std::string workspace = s.dir() + "/hour.wor";
  s.Do("Save Workspace As " + std::string("\"") + workspace + "\"");
  ASSERT_TRUE(std::filesystem::exists(workspace)) << s.Log();
  for (int guard = 0; guard < 8 && hour.Value("NumWindows()") != "0"; ++guard) {
    // The window in front (the one before it comes forward as it goes): its close box at
    // the right of its title bar.
    const std::string front = hour.Value("FrontWindow()");
    int w[4];
    hour.Client(front, w);
    const std::string before = hour.Value("NumWindows()");
    hour.Click(w[0] + w[2] + FirstHour::kBorder - 13, w[1] - 12);
    // A map with a theme warns that the work goes with it: the person goes on (the
    // workspace holds it).
    const std::string warning = s.WaitForWindow(".", 20);
    if (!warning.empty()) {
      s.Xdo("windowactivate --sync " + warning);
      Pause(300);
      hour.Key("Return");
    }
    hour.WaitFor("NumWindows()", std::to_string(std::atoi(before.c_str()) - 1));
  }
  EXPECT_EQ(hour.Value("NumWindows()"), "0") << "a close box did nothing";
  const Screen closed = Grab(display, s.dir(), "5_closed");
  EXPECT_EQ(closed.At(c[0] + 100, c[1] + 100), kAreaGrey) << "a window is still drawn";
  s.Do("Run Application \"" + workspace + "\"");
  // The map, the browser, the two legends and the layout.
  EXPECT_EQ(hour.WaitFor("NumWindows()", "5"), "5") << s.Log();
  // The browser has its widened column again.
  std::string reopened;
  for (int i = 1; i <= 5; ++i)
    if (hour.Value("WindowInfo(WindowID(" + std::to_string(i) + "), 3)") == "2")
      reopened = hour.Value("WindowInfo(WindowID(" + std::to_string(i) + "), 15)");
  std::string widthsAgain;
  if (std::regex_search(reopened, m, widthsClause)) widthsAgain = m[1].str();
  EXPECT_EQ(widthsAgain, widths) << "the reopened browser lost its column widths: " << reopened;
  // The display shows the windows at its next round: a few looks.
  Screen again = Grab(display, s.dir(), "6_reopened");
  for (int look = 0; look < 20 && Colours(again, c[0] + 10, c[1] + 10, c[2] - 20, c[3] - 20) <= 3; ++look) {
    Pause(250);
    again = Grab(display, s.dir(), "6_reopened");
  }
  EXPECT_GT(Colours(again, c[0] + 10, c[1] + 10, c[2] - 20, c[3] - 20), 3) << "the reopened map is not drawn";
  s.Do("Rollback Table states");
  EXPECT_TRUE(s.End()) << s.Log();
}

// The windows beside the frame go with it: the Info window and the Drawing pad floated by
// statements stand at their places from the document area; the frame moved by the window
// manager (as a drag of its title bar ends), each stands as far from the area as before,
// moved on the screen by what the frame moved, and the program holds them where it did; so
// too when the docked pads are hidden and the document area moves up within the frame.
TEST(DesktopFirstHour, WindowsBesideTheFrameFollowItsMoves) {
  DesktopSession s("desktop_follow", "CV_TEST_WM_DISPLAY");
  std::string why;
  ASSERT_TRUE(s.Start(&why)) << why;
  ASSERT_EQ(MissingForDisplayTest({"convert", "identify"}, "CV_TEST_WM_DISPLAY"), "");
  const std::string display = std::getenv("CV_TEST_WM_DISPLAY");
  const ScreensShownOnFailure screens{display, s.dir()};
  FirstHour hour(&s);
  s.Xdo("windowactivate --sync " + s.frame());
  Pause(500);
  s.Do("Open Window Info");
  s.Do("Set Window Info Position (2.5, 1.5) Units \"in\"");
  s.Do("Alter ButtonPad \"Drawing\" Float Width 2 Position (5, 2) Units \"in\" Show");
  const std::string info = s.WaitForWindow("^Info Tool$", 50);
  ASSERT_FALSE(info.empty()) << "no Info window\n" << s.Log();
  const std::string pad = s.WaitForWindow("^Drawing$", 50);
  ASSERT_FALSE(pad.empty()) << "the Drawing pad does not float\n" << s.Log();
  Pause(800);
  // The area's corner from the frame's client corner as xwininfo gives it (xdotool's may be
  // a stale one once the window manager moved the frame).
  auto corner = [&](const std::string &shot, int *x, int *y) {
    const std::string geometry = s.Xdo("getwindowgeometry --shell " + s.frame());
    int outerX = 0, outerY = 0, clientX = 0, clientY = 0;
    FrameCorner(display, s.frame(), &outerX, &outerY, &clientX, &clientY);
    return AreaCorner(Grab(display, s.dir(), shot), clientX, clientY, GeometryValue(geometry, "WIDTH"),
                      GeometryValue(geometry, "HEIGHT"), x, y);
  };
  ASSERT_TRUE(corner("9a_before", &hour.areaX, &hour.areaY)) << "no document area on the screen";
  auto number = [&](const std::string &expression) { return std::atof(hour.Value(expression).c_str()); };
  const double infoX = hour.Inches("1008", 6), infoY = hour.Inches("1008", 7);
  const double padX = number("ButtonPadInfo(\"Drawing\", 4)"), padY = number("ButtonPadInfo(\"Drawing\", 5)");
  EXPECT_NEAR(infoX, 2.5, 0.02);
  EXPECT_NEAR(padX, 5, 0.02);
  ExpectBesideTheArea(&hour, display, info, infoX, infoY, "the Info window");
  ExpectBesideTheArea(&hour, display, pad, padX, padY, "the floating pad");
  // Moved twice, as a drag of the title bar goes, and the screens compared.
  int frameX = 0, frameY = 0, cx = 0, cy = 0;
  FrameCorner(display, s.frame(), &frameX, &frameY, &cx, &cy);
  // Where a window's frame stands now.
  auto at = [&](const std::string &window) {
    int x = 0, y = 0, wx = 0, wy = 0;
    FrameCorner(display, window, &x, &y, &wx, &wy);
    return std::pair<int, int>(x, y);
  };
  // Until the frame stands moved by (dx, dy) from where it was and the windows beside it
  // stand moved by as much as the area (at most five seconds): what the moves are waited by.
  const auto infoAt = at(info), padAt = at(pad);
  auto followed = [&](int dx, int dy, int areaDy) {
    for (int i = 0; i < 50; ++i, Pause(100)) {
      const auto f = at(s.frame()), i1 = at(info), p1 = at(pad);
      if (std::abs(f.first - frameX - dx) <= 2 && std::abs(f.second - frameY - dy) <= 2 &&
          i1 == std::pair<int, int>(infoAt.first + dx, infoAt.second + dy + areaDy) &&
          p1 == std::pair<int, int>(padAt.first + dx, padAt.second + dy + areaDy))
        return;
    }
  };
  for (const auto &[dx, dy] : std::vector<std::pair<int, int>>{{40, 25}, {90, 60}}) {
    s.Xdo("windowmove " + s.frame() + " " + std::to_string(cx + dx) + " " + std::to_string(cy + dy));
    Pause(150);
  }
  followed(90, 60, 0);
  Pause(200);
  int movedX = 0, movedY = 0, mcx = 0, mcy = 0;
  FrameCorner(display, s.frame(), &movedX, &movedY, &mcx, &mcy);
  ASSERT_NEAR(movedX - frameX, 90, 2) << "the window manager did not move the frame";
  ASSERT_NEAR(movedY - frameY, 60, 2) << "the window manager did not move the frame";
  const int areaX = hour.areaX, areaY = hour.areaY;
  ASSERT_TRUE(corner("9b_moved", &hour.areaX, &hour.areaY)) << "no document area on the screen";
  EXPECT_EQ(hour.areaX - areaX, movedX - frameX);
  EXPECT_EQ(hour.areaY - areaY, movedY - frameY);
  EXPECT_NEAR(hour.Inches("1008", 6), infoX, 0.011) << "the program's place of the Info window changed";
  EXPECT_NEAR(hour.Inches("1008", 7), infoY, 0.011) << "the program's place of the Info window changed";
  EXPECT_NEAR(number("ButtonPadInfo(\"Drawing\", 4)"), padX, 0.011) << "the program's place of the pad changed";
  EXPECT_NEAR(number("ButtonPadInfo(\"Drawing\", 5)"), padY, 0.011) << "the program's place of the pad changed";
  ExpectBesideTheArea(&hour, display, info, infoX, infoY, "the Info window after the frame moved");
  ExpectBesideTheArea(&hour, display, pad, padX, padY, "the floating pad after the frame moved");
  // The docked pads hidden: the tool bar area goes and the document area's corner moves up
  // within the frame, which stays; the windows beside it go up with it.
  s.Do("Alter ButtonPad \"Main\" Hide");
  s.Do("Alter ButtonPad \"Tools\" Hide");
  Pause(1200);
  const int rowX = hour.areaX, rowY = hour.areaY;
  ASSERT_TRUE(corner("9c_no_bars", &hour.areaX, &hour.areaY)) << "no document area on the screen";
  EXPECT_EQ(hour.areaX, rowX);
  EXPECT_LT(hour.areaY, rowY - 10) << "hiding the docked pads did not give their room to the document area";
  ExpectBesideTheArea(&hour, display, info, infoX, infoY, "the Info window after the tool bars went");
  ExpectBesideTheArea(&hour, display, pad, padX, padY, "the floating pad after the tool bars went");
  s.Do("Alter ButtonPad \"Main\" Show");
  s.Do("Alter ButtonPad \"Tools\" Show");
  s.Do("Alter ButtonPad \"Drawing\" Fixed");
  s.Do("Close Window Info");
  EXPECT_TRUE(s.End()) << s.Log();
}

}  // namespace desktop_first_hour_display_launcher_test
}  // namespace
