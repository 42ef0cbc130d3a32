// The image tool windows on the desktop (Qt's offscreen platform): the registration and
// adjustment windows shown by the frame as their pictures, their controls as real widgets
// standing over the picture at their template's pixels; the widgets worked by clicks reach
// the window as the steps of an answer do, and the window stays open for its user until a
// button of its own closes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_support.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/map/map_tools.h"
#include "windows/registry/window_registry.h"
#include "windows/statistics/statistics_window.h"
#include "windows/tool_windows/info_window.h"
#include "windows/tool_windows/ruler_window.h"
#include "test_support.h"

namespace {
namespace desktop_tool_windows_test {

using namespace desktoptest;

// The Ruler window's two lines each keep their own rows: drawing the Total line leaves the
// descenders of the Distance line above it ("(spherical)") on the screen.
TEST(DesktopToolWindows, TheRulersLinesLeaveEachOtherWhole) {
  const std::string dir = cvtest::FreshFolder("desktop_ruler_lines");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::vector<std::uint32_t> picture;
  int w = 0, h = 0, lineHeight = 0;
  std::uint32_t back = 0;
  std::string lines;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    const cv::FwObject map = cv::GetFrontWindow();
    RunStatement("Run Menu Command 1710");
    Dump();
    Click(map, 100, 120);
    Click(map, 300, 140);
    const cv::FwObject ruler = cv::GetRulerWindow();
    ASSERT_NE(ruler, 0);
    ASSERT_NE(cv::GetRulerRecord(), nullptr);
    lineHeight = cv::GetRulerRecord()->lineHeight;
    back = cv::GetInterfaceColour(18) & 0xFFFFFF;
    // Both lines tell the measure (the clicks reached the ruler).
    char first[200] = "", second[200] = "";
    cv::GetRulerLines(first, sizeof first, second, sizeof second);
    lines = std::string(first) + "|" + second;
    Dump();
    picture.assign(1024 * 1024, 0);
    Display()->grab(ruler, picture.data(), static_cast<int>(picture.size()), &w, &h);
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_NE(lines.find("(spherical)|Total"), std::string::npos) << lines;
  ASSERT_GT(lineHeight, 3);
  ASSERT_GE(h, 2 * lineHeight + 3);
  // The last three rows of the first line's text (its descent) hold ink.
  int ink = 0;
  for (int y = lineHeight; y < lineHeight + 3; ++y)
    for (int x = 0; x < w; ++x)
      if ((picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 0xFFFFFF) != back) ++ink;
  EXPECT_GT(ink, 0);
}

// The Ruler window tells how it will measure before the first measure too: when the
// measured map changes its distance method (or its system, or its distance unit), the
// window's lines say so at once, not only after the next click.
TEST(DesktopToolWindows, TheRulerFollowsTheMapsMethodBeforeTheFirstMeasure) {
  const std::string dir = cvtest::FreshFolder("desktop_ruler_method");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::vector<std::string> seen;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map CoordSys Earth Projection 8, 74, \"m\", -96, 0, 0.9996, 500000, 0");
    RunStatement("Set Map Distance Type Cartesian");
    RunStatement("Open Window Ruler");
    auto lines = [&] {
      Dump();
      char first[200] = "", second[200] = "";
      cv::GetRulerLines(first, sizeof first, second, sizeof second);
      seen.push_back(std::string(first) + "|" + second);
    };
    lines();
    RunStatement("Set Map Distance Type Spherical");
    lines();
    RunStatement("Set Map Distance Units \"km\"");
    lines();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].find("mi (cartesian)|"), std::string::npos) << seen[0];
  EXPECT_NE(seen[1].find("mi (spherical)|"), std::string::npos) << seen[1];
  EXPECT_NE(seen[2].find("km (spherical)|"), std::string::npos) << seen[2];
}

// Esc ends the ruler tool's measurement and takes its path off the map, after the path
// was ended with a double-click as well as in the middle of it: the map shows again what
// it showed before the first click, and drawing the view anew (Map > Change View, OK) does
// not bring the path back. The Ruler window keeps the measure taken (the whole path in its
// total); Backspace then takes nothing off it, and a new click starts a new measurement
// that is drawn again.
TEST(DesktopToolWindows, EscTakesTheRulersPathOffTheMap) {
  const std::string dir = cvtest::FreshFolder("desktop_ruler_escape");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Shot {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
  };
  const struct {
    const char *what;
    bool doubleClick;   // the path ended with a double-click before the Esc
  } cases[] = {{"in the middle of the path", false}, {"after its double-click", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Shot plain, measuring, escaped, redrawn, again;
    std::string lines, afterBackspace;
    const int rc = RunOnDesktop("", [&] {
      RunStatement("Open Table \"" + states + "\" As states");
      RunStatement("Map From states");
      const cv::FwObject map = cv::GetFrontWindow();
      auto grab = [&](Shot *out) {
        Dump();
        out->pixels.assign(2048 * 2048, 0);
        Display()->grab(map, out->pixels.data(), static_cast<int>(out->pixels.size()), &out->w, &out->h);
        out->pixels.resize(static_cast<std::size_t>(out->w) * static_cast<std::size_t>(out->h));
      };
      auto send = [&](int kind, int x, int y, int key = 0) {
        CvdInput in{};
        in.kind = kind;
        in.x = x;
        in.y = y;
        in.key = key;
        Display()->sendInput(map, &in);
      };
      // The Ruler window shown first: the map's picture before the clicks at the size it
      // then has.
      RunStatement("Open Window Ruler");
      grab(&plain);
      RunStatement("Run Menu Command 1710");
      send(CVD_MOVE, 100, 120);
      grab(&plain);
      Click(map, 100, 120);
      Click(map, 300, 140);
      send(CVD_MOVE, 300, 250);
      if (c.doubleClick) {
        Click(map, 300, 250);
        send(CVD_DOUBLE_CLICK, 300, 250);
        send(CVD_RELEASE, 300, 250);
      }
      grab(&measuring);
      send(CVD_KEY, 300, 250, 27);
      grab(&escaped);
      lines = cv::RulerText();
      send(CVD_KEY, 300, 250, 8);
      afterBackspace = cv::RulerText();
      Display()->trigger("dialog later 3580 press 1");
      EXPECT_EQ(Display()->trigger("menu Map/Change View..."), 1);
      grab(&redrawn);
      Click(map, 100, 120);
      send(CVD_MOVE, 300, 140);
      grab(&again);
    });
    ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
    ASSERT_GT(plain.w, 300);
    ASSERT_EQ(measuring.pixels.size(), plain.pixels.size());
    ASSERT_EQ(escaped.pixels.size(), plain.pixels.size());
    ASSERT_EQ(redrawn.pixels.size(), plain.pixels.size());
    ASSERT_EQ(again.pixels.size(), plain.pixels.size());
    auto changed = [&](const Shot &s) {
      int n = 0;
      for (std::size_t i = 0; i < plain.pixels.size(); ++i) n += (s.pixels[i] & 0xFFFFFF) != (plain.pixels[i] & 0xFFFFFF);
      return n;
    };
    EXPECT_GT(changed(measuring), 200);
    EXPECT_EQ(changed(escaped), 0);
    EXPECT_EQ(changed(redrawn), 0);
    EXPECT_GT(changed(again), 100);
    // Both segments in the total, nothing in progress; Backspace leaves it so.
    const std::size_t total = lines.find("Total\t= ");
    ASSERT_NE(total, std::string::npos) << lines;
    EXPECT_NE(lines.find("Distance\t= 0.00 "), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Total\t= 0.00 "), std::string::npos) << lines;
    EXPECT_EQ(afterBackspace, lines);
  }
}

// A polyline drawn while the Ruler window measures it shows its segments (the ruler draws no
// path of its own over the tool's), and Esc in the middle of it drops the gesture: no
// polyline is made, the map shows again what it showed before the first click, the Ruler
// window keeps the measure taken; the tool then draws its next polyline as ever.
TEST(DesktopToolWindows, EscDropsAMeasuredPolylineAndItsPath) {
  const std::string dir = cvtest::FreshFolder("desktop_ruler_polyline_escape");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  struct Shot {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
  };
  Shot plain, measuring, escaped;
  std::string lines, counts;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map Layer 0 Editable On");
    const cv::FwObject map = cv::GetFrontWindow();
    auto grab = [&](Shot *out) {
      Dump();
      out->pixels.assign(2048 * 2048, 0);
      Display()->grab(map, out->pixels.data(), static_cast<int>(out->pixels.size()), &out->w, &out->h);
      out->pixels.resize(static_cast<std::size_t>(out->w) * static_cast<std::size_t>(out->h));
    };
    auto send = [&](int kind, int x, int y, int key = 0) {
      CvdInput in{};
      in.kind = kind;
      in.x = x;
      in.y = y;
      in.key = key;
      Display()->sendInput(map, &in);
    };
    // The objects of the map's cosmetic layer, where the polylines go.
    auto drawn = [] { return EvalTextQuiet("TableInfo(LayerInfo(FrontWindow(), 0, 1), 8)"); };
    // The Ruler window shown first: the map's picture before the clicks at the size it
    // then has.
    RunStatement("Open Window Ruler");
    grab(&plain);
    RunStatement("Run Menu Command " + std::to_string(cv::ToolToCommand(cv::kToolPolyline)));
    send(CVD_MOVE, 100, 120);
    grab(&plain);
    Click(map, 100, 120);
    Click(map, 300, 140);
    send(CVD_MOVE, 300, 250);
    grab(&measuring);
    send(CVD_KEY, 300, 250, 27);
    grab(&escaped);
    lines = cv::RulerText();
    counts = drawn();
    // The next polyline is drawn whole.
    Click(map, 100, 120);
    Click(map, 300, 140);
    Click(map, 300, 250);
    send(CVD_DOUBLE_CLICK, 300, 250);
    send(CVD_RELEASE, 300, 250);
    counts += "," + drawn();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_GT(plain.w, 300);
  ASSERT_EQ(measuring.pixels.size(), plain.pixels.size());
  ASSERT_EQ(escaped.pixels.size(), plain.pixels.size());
  auto changed = [&](const Shot &s) {
    int n = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) n += (s.pixels[i] & 0xFFFFFF) != (plain.pixels[i] & 0xFFFFFF);
    return n;
  };
  // The first segment is drawn once, by the tool: the ruler's path drawn over it as well
  // would take it off again (both are drawn so that drawing again erases).
  auto inked = [&](const Shot &s, int x, int y) {
    int n = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const std::size_t i = static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(plain.w) + static_cast<std::size_t>(x + dx);
        n += (s.pixels[i] & 0xFFFFFF) != (plain.pixels[i] & 0xFFFFFF);
      }
    return n;
  };
  EXPECT_GT(inked(measuring, 200, 130), 0);
  EXPECT_GT(changed(measuring), 150);
  EXPECT_EQ(changed(escaped), 0);
  EXPECT_EQ(counts, "0,1");
  EXPECT_NE(lines.find("Total\t= "), std::string::npos) << lines;
  EXPECT_EQ(lines.find("Total\t= 0.00 "), std::string::npos) << lines;
}

// The Info window on the desktop: its picture shows the row's values in boxes; a click on a
// box and the keys typed change what it shows as they are typed; going to the map, saving
// the table from the menu straight from the box, or closing the window, writes the row.
TEST(DesktopToolWindows, TheInfoWindowIsEditedByTyping) {
  const std::string dir = cvtest::FreshFolder("desktop_info_typing");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  std::vector<std::uint32_t> before, typed;
  std::string name, left, saved;
  int saveChosen = 0;
  auto grab = [](cv::FwObject window, std::vector<std::uint32_t> *out) {
    Dump();
    out->assign(1024 * 1024, 0);
    int w = 0, h = 0;
    Display()->grab(window, out->data(), static_cast<int>(out->size()), &w, &h);
    out->resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  };
  auto key = [](cv::FwObject window, int k) {
    CvdInput in{};
    in.kind = CVD_KEY;
    in.key = k;
    Display()->sendInput(window, &in);
  };
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + states + "\" As states");
    RunStatement("Map From states");
    RunStatement("Set Map Layer 1 Editable On");
    RunStatement("Select RowID \"r\" From states Where name = \"Utah\" Into u");
    RunStatement("Set Window Info Table states Rec u.r");
    const cv::FwObject info = cv::GetInfoWindow();
    grab(info, &before);
    Click(info, 150, 30);
    for (int k : {'Z', 'e', 'd'}) key(info, k);
    grab(info, &typed);
    // A click in the map leaves the Info window: what was typed is written.
    Click(cv::GetFrontWindow(), 5, 5);
    RunStatement("Select name From states Where fips = 49 Into v");
    left = EvalTextQuiet("v.name");
    // File > Save Table straight from the box, nothing else clicked: the value typed is in
    // the row the save writes (the table thrown back to its file shows it).
    Click(info, 150, 30);
    for (int k : {310, int{'x'}}) key(info, k);
    cv::PushScriptedDialog({2530, {cv::FwPress(1)}});
    saveChosen = Display()->trigger("menu File/Save Table...");
    RunStatement("Rollback Table states");
    RunStatement("Select name From states Where fips = 49 Into v");
    saved = EvalTextQuiet("v.name");
    // Closing the window writes what was typed.
    Click(info, 150, 30);
    for (int k : {310, int{'s'}}) key(info, k);
    RunStatement("Close Window Info");
    RunStatement("Select name From states Where fips = 49 Into v");
    name = EvalTextQuiet("v.name");
    RunStatement("Rollback Table states");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(before.size(), typed.size());
  ASSERT_FALSE(before.empty());
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != typed[i]) ++changed;
  EXPECT_GT(changed, 20) << "the typed name is not shown";
  EXPECT_EQ(left, "Zed");
  EXPECT_EQ(saveChosen, 1) << "Save Table is greyed with a value typed";
  EXPECT_EQ(saved, "Zedx");
  EXPECT_EQ(name, "Zedxs");
}

// The Info window showing a row of more columns than it has lines: its vertical bar shows on
// the desktop, over the lines there are, and a click on the bar's lower arrow shows the
// next column's line; a row that fits shows no bar.
TEST(DesktopToolWindows, TheInfoWindowsLinesScrollByItsBar) {
  const std::string dir = cvtest::FreshFolder("desktop_info_bar");
  std::string shown, scrolledDump, narrow;
  int columns = 0, firstAfter = -1;
  std::string made = "Create Table wide (", values = "Insert Into wide Values (";
  for (int i = 1; i <= 30; ++i) {
    made += (i > 1 ? ", c" : "c") + std::to_string(i) + " Integer";
    values += (i > 1 ? ", " : "") + std::to_string(i);
  }
  made += ") File \"" + dir + "/wide.tab\"";
  values += ")";
  const int rc = RunOnDesktop("", [&] {
    RunStatement(made);
    RunStatement(values);
    RunStatement("Commit Table wide");
    RunStatement("Set Window Info Table wide Rec 1");
    const cv::FwObject info = cv::GetInfoWindow();
    columns = std::atoi(EvalTextQuiet("NumCols(wide)").c_str());
    shown = Dump();
    const std::string bar = Line(shown, "bars\t" + std::to_string(static_cast<long long>(info)) + "\t");
    const std::size_t at = bar.find("vbar ");
    if (at == std::string::npos) return;
    // "(x,y WxH)" of the bar in the window: a click on its lower arrow.
    int x = 0, y = 0, w = 0, h = 0;
    std::sscanf(bar.c_str() + bar.find('(', at), "(%d,%d %dx%d)", &x, &y, &w, &h);
    Display()->trigger(("bardrag " + std::to_string(static_cast<long long>(info)) + " vertical " + std::to_string(w / 2) +
                        " " + std::to_string(h - 4) + " " + std::to_string(w / 2) + " " + std::to_string(h - 4))
                           .c_str());
    scrolledDump = Dump();
    firstAfter = cv::GetInfoRecord() ? cv::GetInfoRecord()->firstRow : -1;
    RunStatement("Select c1, c2 From wide Into n");
    RunStatement("Set Window Info Table n Rec 1");
    narrow = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  ASSERT_EQ(columns, 30);
  const std::vector<std::string> bars = LinesStarting(shown, "bars\t");
  std::string vbar;
  for (const std::string &b : bars)
    if (b.find("vbar 0..") != std::string::npos) vbar = b;
  ASSERT_NE(vbar, "") << shown;
  EXPECT_EQ(vbar.find("vbar 0..0 "), std::string::npos) << vbar;
  EXPECT_EQ(firstAfter, 1) << scrolledDump;
  EXPECT_NE(Line(scrolledDump, "bars\t").find(" at 1 "), std::string::npos) << scrolledDump;
  for (const std::string &b : LinesStarting(narrow, "bars\t")) EXPECT_EQ(b.find("vbar"), std::string::npos) << b;
}

// The statistics window over rows of three numeric columns, taller than the window: its
// vertical bar shows on the desktop over the figures, a click on the bar's lower arrow
// scrolls them a line, and a selection whose figures fit shows no bar.
TEST(DesktopToolWindows, TheStatisticsWindowsFiguresScrollByItsBar) {
  const std::string dir = cvtest::FreshFolder("desktop_statistics_bar");
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  std::string shown, scrolledDump, fits;
  int scrolled = -1;
  const int rc = RunOnDesktop("", [&] {
    RunStatement("Open Table \"" + countries + "\" As countries");
    RunStatement("Select * From countries Where RowID <= 3");
    RunStatement("Open Window Statistics");
    const cv::FwObject stats = cv::GetSingleWindow(cv::kSingleStatistics);
    shown = Dump();
    const std::string bar = Line(shown, "bars\t" + std::to_string(static_cast<long long>(stats)) + "\t");
    const std::size_t at = bar.find("vbar ");
    if (at == std::string::npos) return;
    int x = 0, y = 0, w = 0, h = 0;
    std::sscanf(bar.c_str() + bar.find('(', at), "(%d,%d %dx%d)", &x, &y, &w, &h);
    Display()->trigger(("bardrag " + std::to_string(static_cast<long long>(stats)) + " vertical " + std::to_string(w / 2) +
                        " " + std::to_string(h - 4) + " " + std::to_string(w / 2) + " " + std::to_string(h - 4))
                           .c_str());
    scrolledDump = Dump();
    if (const cv::StatisticsRecord *st = cv::GetStatisticsRecord(stats)) scrolled = st->common.scrollY;
    RunStatement("Select * From countries Where RowID < 0");
    fits = Dump();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  std::string vbar;
  for (const std::string &b : LinesStarting(shown, "bars\t"))
    if (b.find("vbar 0..") != std::string::npos) vbar = b;
  ASSERT_NE(vbar, "") << shown;
  EXPECT_EQ(vbar.find("vbar 0..0 "), std::string::npos) << vbar;
  EXPECT_GT(scrolled, 0) << scrolledDump;
  EXPECT_NE(scrolledDump.find(" at " + std::to_string(scrolled) + " "), std::string::npos) << scrolledDump;
  for (const std::string &b : LinesStarting(fits, "bars\t")) EXPECT_EQ(b.find("vbar"), std::string::npos) << b;
}

// The registration window of an image without georeference: New Point clicked twice gives
// two points in its list, Cancel closes it and no table is written.
TEST(DesktopToolWindows, RegistrationControlsStandOverThePictureAndWork) {
  const std::string dir = cvtest::FreshFolder("desktop_registration_panel");
  std::filesystem::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/registration_data/plain.png",
                             dir + "/plain.png");
  const std::string opened = dir + "/opened.txt", pressed = dir + "/pressed.txt";
  int ok = -1, told = -1;
  const int rc = RunOnDesktop("", [&] {
    Display()->trigger(("dialog later 6370 dump " + opened).c_str());
    Display()->trigger("dialog later 6370 press 19");
    Display()->trigger("dialog later 6370 press 19");
    Display()->trigger(("dialog later 6370 dump " + pressed).c_str());
    Display()->trigger("dialog later 6370 press 5");
    // What the statement leaves to be shown is looked at before it is cleared.
    cv::ClearErrors();
    ok = cv::RunStatementQuiet(("Register Table \"" + dir + "/plain.png\" Type \"RASTER\" Interactive Into \"" + dir +
                                "/plain.tab\"").c_str(),
                               0);
    told = cv::GetErrorCode();
    cv::ClearErrors();
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  const std::string first = cvtest::ReadWhole(opened), after = cvtest::ReadWhole(pressed);
  const std::vector<std::string> head = Fields(Line(first, "dialog\t6370\t"));
  ASSERT_GT(head.size(), 3u) << first;
  EXPECT_EQ(head[3], "panel");
  // Controls at the template's pixels (New Point 440 42 540 64, the point list across the
  // window's foot 10 440 650 560), the view's place (control 3) left to the picture.
  struct Place {
    int id, x, y, width, height;
  } const places[] = {{19, 440, 42, 100, 22}, {13, 10, 440, 640, 120}, {4, 440, 568, 70, 22}};
  for (const Place &p : places) {
    const std::vector<std::string> f = Fields(Line(first, "control\t6370\t" + std::to_string(p.id) + "\t"));
    ASSERT_GT(f.size(), 16u) << p.id << "\n" << first;
    EXPECT_EQ(f[5] + " " + f[6] + " " + f[7] + " " + f[8],
              std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.width) + " " +
                  std::to_string(p.height))
        << p.id;
  }
  EXPECT_TRUE(Line(first, "control\t6370\t3\t").empty()) << first;
  // The list before and after the two presses; the second point selected.
  EXPECT_EQ(Fields(Line(first, "control\t6370\t13\t")).back(), "0:");
  const std::string list = Line(after, "control\t6370\t13\t");
  EXPECT_NE(list.find("\t2: Point 2\t"), std::string::npos) << list;
  // Every column of a point's row (label, x, y, pixel x and y, residual) starts at its own
  // stop inside the list, the last with room for its text.
  const std::vector<std::string> tabs = Fields(Line(after, "tabs\t6370\t13\t"));
  ASSERT_EQ(tabs.size(), 8u) << after;
  const int width = std::atoi(Fields(list)[7].c_str());
  const std::vector<std::string> rows = LinesStarting(after, "columns\t6370\t13\t");
  ASSERT_EQ(rows.size(), 2u) << after;
  for (const std::string &row : rows) {
    const std::vector<std::string> f = Fields(row);
    ASSERT_EQ(f.size(), 12u) << row;
    for (std::size_t k = 1; k < 6; ++k)
      EXPECT_EQ(std::atoi(f[6 + k].c_str()) - std::atoi(f[6].c_str()), std::atoi(tabs[2 + k].c_str())) << row;
    EXPECT_LT(std::atoi(f[11].c_str()) + 40, width) << row;
  }
  // Cancelled by its user: the statement fails, writes nothing and says nothing.
  EXPECT_EQ(ok, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/plain.tab"));
  // Nothing to show: the cancel is its user's, not a fault to report.
  EXPECT_EQ(told, static_cast<int>(cv::kMsgSilentFailure));
}

// The adjustment window over an image table: grey-scale chosen and the contrast slider moved
// on its widgets, OK: the table's file keeps them.
TEST(DesktopToolWindows, AdjustmentSliderAndChoiceReachTheTable) {
  const std::string dir = cvtest::FreshFolder("desktop_adjustment_panel");
  std::filesystem::copy_file(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/rgb.tif", dir + "/rgb.tif");
  const std::string shown = dir + "/shown.txt";
  int ok = -1;
  const int rc = RunOnDesktop("", [&] {
    ASSERT_EQ(RunStatement("Register Table \"" + dir + "/rgb.tif\" Type \"RASTER\" Into \"" + dir + "/rgb.tab\""), 1);
    ASSERT_EQ(RunStatement("Open Table \"" + dir + "/rgb.tab\" As rgb"), 1);
    Display()->trigger("dialog later 6430 position 12 70");
    Display()->trigger("dialog later 6430 press 9");
    Display()->trigger(("dialog later 6430 dump " + shown).c_str());
    Display()->trigger("dialog later 6430 press 4");
    ok = RunStatement("Run Menu Command 414");
  });
  ASSERT_EQ(rc, 0) << cvtest::TakeShownMessages();
  EXPECT_EQ(ok, 1);
  const std::string dump = cvtest::ReadWhole(shown);
  // The slider's percentage shown beside it, the grey-scale choice on.
  EXPECT_EQ(Fields(Line(dump, "control\t6430\t14\t")).back(), " 70%") << dump;
  EXPECT_EQ(Fields(Line(dump, "control\t6430\t9\t")).back(), "Grey-scale [on]") << dump;
  const std::string tab = cvtest::ReadWhole(dir + "/rgb.tab");
  EXPECT_NE(tab.find("RasterStyle 2 70\n"), std::string::npos) << tab;  // the contrast
  EXPECT_NE(tab.find("RasterStyle 3 1\n"), std::string::npos) << tab;   // grey-scale
}

}  // namespace desktop_tool_windows_test
}  // namespace
