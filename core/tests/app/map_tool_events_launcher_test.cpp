// The map tools worked through event lines of a batch run: each click, drag and key gives
// what the statement form of the same action gives, on the states of the shared fixtures
// (the state the lines leave, and the picture the map or Info window then shows).
//
// The map of the states is 640 x 480 pixels; the prelude keeps the map's coordinates of its
// top left corner (x0, y0) and the size of a pixel (s), so that pixel (px, py) is the point
// (x0 + px * s, y0 - py * s) of the statements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "render/custom_symbols.h"
#include "lxx_assembler_support.h"
#include "test_support.h"

namespace {
namespace map_tool_events_launcher_test {

std::string X(int px) { return "(x0 + " + std::to_string(px) + " * s)"; }
std::string Y(int py) { return "(y0 - " + std::to_string(py) + " * s)"; }
std::string P(int px, int py) { return "(" + X(px) + ", " + Y(py) + ")"; }

struct Map {
  std::string dir, table;
  explicit Map(const char *name) : dir(cvtest::FreshFolder(name)), table(cvtest::CopyFixtureTable("us/states", dir)) {}

  std::string Prelude() const {
    return "Open Table \"" + table + "\" As states\n"
           "Map From states\n"
           "Set CoordSys Table states\n"
           "Dim s As Float\nDim x0 As Float\nDim y0 As Float\nDim w As Integer\n"
           "w = FrontWindow()\n"
           "x0 = ZarareVave(w, 5)\n"
           "y0 = ZarareVave(w, 8)\n"
           "s = (ZarareVave(w, 7) - x0) / 640\n"
           "Set Map Layer 0 Editable On\n";
  }

  apptest::ProcessResult Run(const std::string &lines, const std::string &picture) const {
    std::string input = Prelude() + lines;
    if (!picture.empty()) input += "Save Window w As \"" + dir + "/" + picture + "\" Type \"PNG\"\n";
    return apptest::RunLauncher("-nosplash", input, "HOME='" + dir + "/home'", dir);
  }

  // The events and the statements, each followed by what is looked at: the same output and
  // the same picture of the map.
  // pictures: the pictures are compared too (a text standing on a pixel's edge may fall on
  // either side of it for the least difference of its place).
  void ExpectSame(const std::string &what, const std::string &events, const std::string &statements,
                  const std::string &look, bool pictures = true) const {
    const auto a = Run(events + look, "events.png");
    const auto b = Run(statements + look, "statements.png");
    EXPECT_EQ(a.status, 0) << what << ": " << a.err;
    EXPECT_EQ(b.status, 0) << what << ": " << b.err;
    EXPECT_FALSE(a.out.empty()) << what;
    EXPECT_EQ(a.out, b.out) << what << "\n" << a.err << b.err;
    const std::string pa = cvtest::ReadWhole(dir + "/events.png"), pb = cvtest::ReadWhole(dir + "/statements.png");
    EXPECT_FALSE(pa.empty()) << what;
    if (pictures) { EXPECT_TRUE(pa == pb) << what << ": the pictures differ"; }
  }
};

// The select tool's click selects the object under it, Shift adds to the selection, a
// click on nothing empties it: as a Select of what contains the point.
TEST(MapToolEvents, ClickSelectsWhatContainsThePoint) {
  const Map m("map_tool_click_select");
  const std::string look = "Print SelectionInfo(3)\n";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"Utah", "@click 425 290\n",
       "Select * From states Where obj Contains CreatePoint" + P(425, 290) + " Into hit\n"},
      {"Utah and Michigan", "@click 425 290\n@click 520 270 Shift\n",
       "Select * From states Where obj Contains CreatePoint" + P(425, 290) + " Or obj Contains CreatePoint" +
           P(520, 270) + " Into hit\n"},
      // The selection looked at between the clicks (a query of its rows is made then).
      {"Utah, looked at, and Michigan", "@click 425 290\nPrint SelectionInfo(3)\n@click 520 270 Shift\n",
       "Select * From states Where obj Contains CreatePoint" + P(425, 290) + " Into hit\nPrint SelectionInfo(3)\n"
       "Select * From states Where obj Contains CreatePoint" + P(425, 290) + " Or obj Contains CreatePoint" +
           P(520, 270) + " Into hit\n"},
      {"the ocean", "@click 425 290\n@click 200 310\n",
       "Select * From states Where obj Contains CreatePoint" + P(425, 290) + " Into hit\nRun Menu Command 304\n"},
  };
  for (const auto &c : cases) m.ExpectSame(c.what, c.events, c.statements, look);
}

// The marquee, radius and polygon selections take what their centroids lie in.
TEST(MapToolEvents, ShapeSelectionsTakeTheObjectsWhoseCentroidsTheyEnclose) {
  const Map m("map_tool_shape_select");
  const std::string look = "Print SelectionInfo(3)\n";
  const std::string centroid = "CreatePoint(CentroidX(obj), CentroidY(obj))";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"marquee", "Run Menu Command 1722\n@drag 380 240 480 330\n",
       "Select * From states Where CentroidX(obj) Between " + X(380) + " And " + X(480) + " And CentroidY(obj) Between " +
           Y(330) + " And " + Y(240) + " Into want\n"},
      {"radius", "Run Menu Command 1703\n@drag 425 290 475 290\n",
       "Select * From states Where (CentroidX(obj) - " + X(425) + ") ^ 2 + (CentroidY(obj) - " + Y(290) +
           ") ^ 2 <= (50 * s) ^ 2 Into want\n"},
      {"polygon", "Run Menu Command 1733\n@click 380 240\n@click 480 240\n@double-click 430 330\n",
       "Dim r As Object\nCreate Region Into Variable r 1 3 " + P(380, 240) + " " + P(480, 240) + " " + P(430, 330) +
           "\nSelect * From states Where " + centroid + " Within r Into want\n"},
  };
  for (const auto &c : cases) m.ExpectSame(c.what, c.events, c.statements, look);
}

// With Shift a shape selection adds what it encloses to the rows selected before, whether
// they were clicked (a query of the states' rows) or enclosed by a shape of their own; the
// rows already selected stay, also those the shape encloses again.
TEST(MapToolEvents, ShiftedShapeSelectionsAddToTheSelection) {
  const Map m("map_tool_shape_select_shift");
  const std::string look = "Select Count(*), Sum(fips) From Selection Into got NoSelect\nPrint got.COL1 + \" \" + got.COL2\n";
  const std::string inMarquee = "CentroidX(obj) Between " + X(380) + " And " + X(480) + " And CentroidY(obj) Between " +
                                Y(330) + " And " + Y(240);
  const std::string utah = "obj Contains CreatePoint" + P(425, 290);
  const std::string michigan = "obj Contains CreatePoint" + P(520, 270);
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"a click, then a marquee over it", "@click 425 290\nRun Menu Command 1722\n@drag 380 240 480 330 Shift\n",
       "Select * From states Where " + inMarquee + " Or " + utah + " Into want\n"},
      {"a click, then a marquee beside it", "@click 520 270\nRun Menu Command 1722\n@drag 380 240 480 330 Shift\n",
       "Select * From states Where " + inMarquee + " Or " + michigan + " Into want\n"},
      {"two clicks, then a marquee", "@click 425 290\n@click 520 270 Shift\nRun Menu Command 1722\n@drag 380 240 480 330 Shift\n",
       "Select * From states Where " + inMarquee + " Or " + utah + " Or " + michigan + " Into want\n"},
      // The selection looked at between (a query of the clicked rows is made then).
      {"two clicks, looked at, then a marquee",
       "@click 425 290\n@click 520 270 Shift\nPrint SelectionInfo(3)\nRun Menu Command 1722\n@drag 380 240 480 330 Shift\n",
       "Select * From states Where " + utah + " Or " + michigan + " Into want\nPrint SelectionInfo(3)\n"
       "Select * From states Where " + inMarquee + " Or " + utah + " Or " + michigan + " Into want\n"},
      {"two clicks, then a radius", "@click 425 290\n@click 520 270 Shift\nRun Menu Command 1703\n@drag 425 290 475 290 Shift\n",
       "Select * From states Where (CentroidX(obj) - " + X(425) + ") ^ 2 + (CentroidY(obj) - " + Y(290) +
           ") ^ 2 <= (50 * s) ^ 2 Or " + utah + " Or " + michigan + " Into want\n"},
  };
  for (const auto &c : cases) m.ExpectSame(c.what, c.events, c.statements, look);
}

// The zoom tools, the pan tool, the wheel and the keys move the view as Set Map Center and
// Zoom do: a zoom click about the point clicked, a pan by the pixels dragged, a notch of the
// wheel and "+" about the middle of the view, an arrow key by a tenth of it.
TEST(MapToolEvents, ZoomPanWheelAndKeysMoveTheViewAsSetMapDoes) {
  const Map m("map_tool_zoom_pan");
  const std::string look =
      "Print Format$(ZarareVave(w, 3) / 1000, \"0.0\") + \" \" + Format$(ZarareVave(w, 4) / 1000, \"0.0\") + \" \" + "
      "Format$((ZarareVave(w, 7) - ZarareVave(w, 5)) / 1000, \"0.0\") + \" \" + "
      "Format$((ZarareVave(w, 8) - ZarareVave(w, 6)) / 1000, \"0.0\")\n";
  // The zoom the events leave is the statement's (the map measures its zoom on the earth,
  // where the tools halve and double the view's width, and a pan keeps the width).
  const std::string zoomOf = "Print Format$(ZarareVave(w, 1), \"0.0000000000\")\n";
  const struct {
    const char *what;
    std::string events;
    std::string centre;   // the centre the statement sets
  } cases[] = {
      {"zoom in", "Run Menu Command 1705\n@click 425 290\n", P(425, 290)},
      {"zoom out", "Run Menu Command 1706\n@click 425 290\n", P(425, 290)},
      {"pan", "Run Menu Command 1702\n@drag 300 200 340 230\n", P(320 - 40, 240 - 30)},
      {"wheel", "@wheel 1 100 100\n", P(320, 240)},
      {"plus", "@key +\n", P(320, 240)},
      {"left", "@key Left\n", P(320 - 64, 240)},
  };
  for (const auto &c : cases) {
    const auto a = m.Run(c.events + zoomOf, "");
    ASSERT_EQ(a.status, 0) << c.what << ": " << a.err;
    const std::string zoom = a.out.substr(0, a.out.find('\n'));
    m.ExpectSame(c.what, c.events, "Set Map Window w Center " + c.centre + " Zoom " + zoom + " Units \"mi\"\n", look);
  }
  // The zoom click halves the view about the point clicked: its width is half the map's.
  const auto half = m.Run("Run Menu Command 1705\n@click 425 290\n"
                          "Print Format$((ZarareVave(w, 7) - ZarareVave(w, 5)) / (640 * s), \"0.000000\")\n"
                          "Print Format$(ZarareVave(w, 3) - " + X(425) + ", \"0.0\")\n",
                          "");
  EXPECT_EQ(half.out, "0.500000\n0.0\n") << half.err;
}

// A pan by the grabber moves the view by the pixels dragged at the view's own scale, both
// ways: a drag up and the same drag down leave the centre, the zoom and the bounds as they
// were, with the pixels followed or the map drawn at each move (Smart Pan), at several
// latitudes, on the earth's degrees (whose east-west stretch follows the centre) and on
// projected maps. On the degrees the drag up moves the centre by its pixels' height.
TEST(MapToolEvents, APanThereAndBackLeavesTheViewAsItWas) {
  const std::string dir = cvtest::FreshFolder("map_tool_pan_round_trip");
  // The countries, in degrees: a table whose few objects draw quickly at each of the many
  // moves (the view's arithmetic is what is followed, not what is drawn).
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string view =
      "Format$(ZarareVave(w, 3), \"0.000000\") + \" \" + Format$(ZarareVave(w, 4), \"0.000000\") + \" \" + "
      "Format$(ZarareVave(w, 1), \"0.0000\") + \" \" + Format$(ZarareVave(w, 5), \"0.000000\") + \" \" + "
      "Format$(ZarareVave(w, 6), \"0.000000\") + \" \" + Format$(ZarareVave(w, 7), \"0.000000\") + \" \" + "
      "Format$(ZarareVave(w, 8), \"0.000000\")";
  std::string drag = "@press 300 300\n";
  for (int y = 285; y >= 150; y -= 15) drag += "@move 300 " + std::to_string(y) + "\n";
  drag += "@release 300 150\n@press 300 150\n";
  for (int y = 165; y <= 300; y += 15) drag += "@move 300 " + std::to_string(y) + "\n";
  drag += "@release 300 300\n";
  const struct {
    const char *what, *coordsys;
  } maps[] = {
      {"degrees", ""},
      {"Mercator", "Set Map Window w CoordSys Earth Projection 10, 104, \"m\", 0\n"},
      {"Albers", "Set Map Window w CoordSys Earth Projection 9, 62, \"m\", -96, 23, 20, 60, 0, 0\n"},
  };
  const int latitudes[] = {-45, 0, 39, 60};
  for (const auto &m : maps) {
    std::string lines = "Open Table \"" + countries + "\" As countries\nMap From countries\n"
                        "Dim w As Integer\nw = FrontWindow()\nDim h As Float\n" + std::string(m.coordsys) +
                        "Run Menu Command 1702\n";
    for (const char *smart : {"Off", "On"})
      for (int lat : latitudes) {
        lines += "Set Window w Smart Pan " + std::string(smart) + "\n";
        lines += "Set Map Window w Center (-98, " + std::to_string(lat) + ") Zoom 4000 Units \"mi\"\n";
        lines += "h = (ZarareVave(w, 8) - ZarareVave(w, 6)) / 480\n";
        lines += "Print \"" + std::string(smart) + " " + std::to_string(lat) + " \" + " + view + "\n";
        // The first drag up alone: the centre goes south by 150 pixels' height.
        lines += "@drag 300 300 300 150\n";
        lines += "Print \"up \" + Format$(ZarareVave(w, 4) + 150 * h - " + std::to_string(lat) +
                 ", \"0.000000\") + \" \" + Format$(ZarareVave(w, 1), \"0.0000\")\n";
        lines += "@drag 300 150 300 300\n";
        for (int trip = 0; trip < 3; ++trip) lines += drag;
        lines += "Print \"" + std::string(smart) + " " + std::to_string(lat) + " \" + " + view + "\n";
      }
    const auto r = apptest::RunLauncher("-nosplash", lines, "HOME='" + dir + "/home'", dir);
    ASSERT_EQ(r.status, 0) << m.what << ": " << r.err;
    auto numbers = [](const std::string &line) {
      std::istringstream words(line);
      std::string word;
      std::vector<double> v;
      while (words >> word) v.push_back(std::atof(word.c_str()));
      return v;
    };
    std::istringstream in(r.out);
    std::string before, up, after;
    int n = 0;
    while (std::getline(in, before) && std::getline(in, up) && std::getline(in, after)) {
      ++n;
      const std::vector<double> b = numbers(before), a = numbers(after), u = numbers(up);
      ASSERT_EQ(b.size(), 9u) << before;
      ASSERT_EQ(a.size(), 9u) << after;
      for (std::size_t i = 2; i < b.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << m.what << ": " << before << " / " << after;
      if (std::string(m.what) == "degrees") {
        ASSERT_EQ(u.size(), 3u) << up;
        EXPECT_NEAR(u[1], 0, 1e-6) << before << " / " << up;
        EXPECT_NEAR(u[2], b[4], 1e-4) << before << " / " << up;
      }
    }
    EXPECT_EQ(n, 8) << m.what << ": " << r.out << r.err;
  }
}

// The Info tool shows the row under the click in the Info window, as Set Window Info does.
TEST(MapToolEvents, InfoToolShowsTheRowUnderTheClick) {
  const Map m("map_tool_info");
  const std::string info = m.dir + "/info.png";
  const auto a = m.Run("Run Menu Command 1707\n@click 425 290\nSave Window 1008 As \"" + m.dir + "/a.png\" Type \"PNG\"\n"
                       "Print WindowInfo(1008, 1)\n", "");
  const auto b = m.Run("Select RowID \"r\" From states Where name = \"Utah\" Into u\n"
                       "Set Window Info Table states Rec u.r\nSave Window 1008 As \"" + m.dir + "/b.png\" Type \"PNG\"\n"
                       "Print WindowInfo(1008, 1)\n", "");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  const std::string pa = cvtest::ReadWhole(m.dir + "/a.png"), pb = cvtest::ReadWhole(m.dir + "/b.png");
  EXPECT_FALSE(pa.empty());
  EXPECT_TRUE(pa == pb) << "the Info windows differ";
}

// The Info window's values of an editable layer are boxes: a click gives one the focus with
// its text selected, what is typed replaces it, Tab goes to the next box, Enter writes the
// row as one update (the statement's), which Undo takes back whole. Its picture shows the
// typed values in their boxes above the foot. The window goes when its map closes.
TEST(MapToolEvents, TheInfoWindowsBoxesAreEditedByTyping) {
  const Map m("map_tool_info_edit");
  const std::string pick = "Set Map Layer 1 Editable On\nRun Menu Command 1707\n@click 425 290\n";
  const std::string look = "Select fips, name, area_sqdeg From states Where fips = 49 Into u\n"
                           "Print u.fips + \" \" + u.name + \" \" + u.area_sqdeg\nClose Table u\n";
  const auto typed = m.Run(pick + "@window 1008\n@click 150 30\n@type \"Zed\"\n@key Tab\n@type \"1.5\"\n"
                           "Save Window 1008 As \"" + m.dir + "/typed.png\" Type \"PNG\"\n@key Enter\n" +
                           look + "Run Menu Command 201\n" + look + "Rollback Table states\n", "");
  const auto stated = m.Run(look + "Select RowID \"r\" From states Where fips = 49 Into q\nDim r As Integer\nr = q.r\n"
                            "Update states Set name = \"Zed\", area_sqdeg = 1.5 Where RowID = r\n" + look +
                            "Rollback Table states\n", "");
  ASSERT_EQ(typed.status, 0) << typed.err;
  ASSERT_EQ(stated.status, 0) << stated.err;
  std::istringstream a(typed.out), b(stated.out);
  std::string edited, undone, before, wanted;
  std::getline(a, edited);
  std::getline(a, undone);
  std::getline(b, before);
  std::getline(b, wanted);
  EXPECT_EQ(edited, wanted) << typed.out << typed.err;
  EXPECT_EQ(undone, before) << typed.out << typed.err;
  EXPECT_NE(edited, before);
  // Three lines, each whole above the rule over the foot: the typed name is drawn in its box.
  const std::string bytes = cvtest::ReadWhole(m.dir + "/typed.png");
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), &w, &h, &pixels));
  auto inkIn = [&](int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = std::max(0, y1); y < std::min(h, y2); ++y)
      for (int x = std::max(0, x1); x < std::min(w, x2); ++x)
        if ((pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF) != (pixels[0] & 0xFFFFFF)) ++n;
    return n;
  };
  EXPECT_GT(inkIn(90, 24, 140, 44), 20) << "the typed name";
  // The rows between the last line and the foot's rule are clear.
  EXPECT_EQ(inkIn(0, 70, w, h - 40), 0) << "lines run into the foot";
  // The map closed: the Info window goes with it.
  const auto closed = m.Run(pick + "Print WindowInfo(1008, 11)\nClose Window w\nPrint WindowInfo(1008, 11)\n", "");
  EXPECT_EQ(closed.out, "T\nF\n") << closed.err;
}

// Ctrl+A in a box of the Info window selects the box's text, as in any edit box, and leaves
// the map alone: what is typed next replaces the whole value, and nothing of the map is
// selected (the menus' Select All is not run).
TEST(MapToolEvents, CtrlAInAnInfoBoxSelectsItsText) {
  const Map m("map_tool_info_select_all");
  const auto r = m.Run("Run Menu Command 1707\n@click 425 290\n@window 1008\n@click 150 30\n@key End\n"
                       "@key Ctrl+A\n@type \"Zed\"\n@key Enter\n@window\nPrint SelectionInfo(3)\n"
                       "Select name From states Where name Like \"%Zed%\" Into u\n"
                       "Print TableInfo(u, 8) + \" \" + u.name\nRollback Table states\n", "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "0\n1 Zed\n") << r.err;
}

// Shift held with Home, End, Left or Right grows the selection of a box of the Info window
// from where the caret stood, as in any edit box: what is typed next replaces what was
// selected and keeps the rest.
TEST(MapToolEvents, ShiftWithTheCaretKeysSelectsInAnInfoBox) {
  auto typed = [](const std::string &keys) {
    const Map m("map_tool_info_shift_select");
    const auto r = m.Run("Run Menu Command 1707\n@click 425 290\n@window 1008\n@click 150 30\n" + keys +
                             "@type \"Zed\"\n@key Enter\n@window\n"
                             "Select name From states Where name Like \"%Zed%\" Into u\n"
                             "Print TableInfo(u, 8) + \" \" + u.name\nRollback Table states\n",
                         "");
    EXPECT_EQ(r.status, 0) << keys << r.err;
    return r.out;
  };
  // Without a selection the caret types at the end: the name as it was, then "Zed".
  const std::string appended = typed("@key End\n@key Shift+Left\n@key Right\n");
  ASSERT_GT(appended.size(), 6u) << appended;
  ASSERT_EQ(appended.substr(0, 2), "1 ");
  ASSERT_EQ(appended.substr(appended.size() - 4), "Zed\n");
  const std::string name = appended.substr(2, appended.size() - 6);
  ASSERT_GE(name.size(), 3u);
  struct Case {
    const char *keys;
    std::string wanted;
  } const cases[] = {
      {"@key End\n@key Shift+Home\n", "Zed"},
      {"@key Home\n@key Shift+End\n", "Zed"},
      {"@key End\n@key Shift+Left\n@key Shift+Left\n", name.substr(0, name.size() - 2) + "Zed"},
      {"@key Home\n@key Shift+Right\n", "Zed" + name.substr(1)},
  };
  for (const Case &c : cases) EXPECT_EQ(typed(c.keys), "1 " + c.wanted + "\n") << c.keys;
}

// The label tool places the label of the object clicked; the select tool selects a shown
// label with a click and moves it with a drag, as the Label Object clause does.
TEST(MapToolEvents, LabelToolPlacesALabelTheSelectToolSelectsAndDragsIt) {
  const Map m("map_tool_labels");
  const std::string utah = "Select RowID \"r\" From states Where name = \"Utah\" Into u\nRun Menu Command 304\n";
  m.ExpectSame("placed", "Run Menu Command 1708\n@click 425 290\n",
               utah + "Set Map Window w Layer 1 Label Object u.r Anchor " + P(425, 290) + "\n", "Print 1\n");
  // A click on the label selects it (and no state).
  const auto selected = m.Run(utah + "Run Menu Command 1708\n@click 425 290\nRun Menu Command 1701\n@click 425 290\n"
                              "Print LabelFindByID(w, 1, u.r, \"\", 0) + \" \" + LabelInfo(w, 1, 19) + \" \" + SelectionInfo(3)\n",
                              "");
  EXPECT_EQ(selected.out, "T T 0\n") << selected.err;
  // Pressed again and dragged, it moves as far as the pointer; a click on the ocean leaves
  // the label where it went and selects nothing.
  m.ExpectSame("dragged", utah + "Run Menu Command 1708\n@click 425 290\nRun Menu Command 1701\n@click 425 290\n"
               "@drag 425 290 465 250\n@click 200 310\n",
               utah + "Set Map Window w Layer 1 Label Object u.r Anchor " + P(465, 250) + "\n",
               "Print LabelFindByID(w, 1, u.r, \"\", 1) + \" \" + LabelInfo(w, 1, 19) + \" \" + SelectionInfo(3) + \" \" + "
               "Format$(LabelInfo(w, 1, 3) / 1000, \"0.00\") + \" \" + Format$(LabelInfo(w, 1, 4) / 1000, \"0.00\")\n",
               false);
}

// The drawing tools make in the editable layer what the Create statements make: a line, a
// rectangle and an ellipse dragged (the ellipse from its centre), a symbol clicked, a
// polyline and a polygon clicked node by node and ended with a double-click.
TEST(MapToolEvents, DrawingToolsMakeWhatCreateStatementsMake) {
  const Map m("map_tool_drawing");
  const std::string look = "Fetch First From Cosmetic1\nPrint TableInfo(Cosmetic1, 8) + \" \" + ObjectInfo(Cosmetic1.obj, 1)"
                           " + \" \" + Format$(CentroidX(Cosmetic1.obj) / 1000, \"0.0\") + \" \" + "
                           "Format$(CentroidY(Cosmetic1.obj) / 1000, \"0.0\")\n";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"line", "Run Menu Command 1712\n@drag 100 100 200 150\n",
       "Create Line Into Window w " + P(100, 100) + " " + P(200, 150) + "\n"},
      {"rectangle", "Run Menu Command 1717\n@drag 100 100 200 150\n",
       "Create Rect Into Window w " + P(100, 100) + " " + P(200, 150) + "\n"},
      {"ellipse", "Run Menu Command 1715\n@drag 100 100 200 150\n",
       "Create Ellipse Into Window w " + P(0, 50) + " " + P(200, 150) + "\n"},
      {"symbol", "Run Menu Command 1711\n@click 150 120\n", "Create Point Into Window w " + P(150, 120) + "\n"},
      {"polyline", "Run Menu Command 1713\n@click 100 100\n@click 200 100\n@double-click 200 200\n",
       "Create Pline Into Window w 3 " + P(100, 100) + " " + P(200, 100) + " " + P(200, 200) + "\n"},
      {"polygon", "Run Menu Command 1714\n@click 100 100\n@click 200 100\n@click 200 200\n@double-click 100 200\n",
       "Create Region Into Window w 1 4 " + P(100, 100) + " " + P(200, 100) + " " + P(200, 200) + " " + P(100, 200) + "\n"},
      // The arc is the quarter of the ellipse twice the drag's size on which both ends lie:
      // from the press (its left end) down to the release (its bottom end).
      {"arc", "Run Menu Command 1716\n@drag 100 100 200 150\n",
       "Create Arc Into Window w " + P(100, 50) + " " + P(300, 150) + " 180 270\n"},
  };
  for (const auto &c : cases) m.ExpectSame(c.what, c.events, c.statements, look);
  // The rounded rectangle's corners are rounded an eighth of an inch (12 pixels) across.
  const std::string bounds = "Fetch First From Cosmetic1\nPrint ObjectInfo(Cosmetic1.obj, 1) + \" \" + "
                             "Format$(ObjectGeography(Cosmetic1.obj, 1) / 1000, \"0.0\") + \" \" + "
                             "Format$(ObjectGeography(Cosmetic1.obj, 2) / 1000, \"0.0\") + \" \" + "
                             "Format$(ObjectGeography(Cosmetic1.obj, 3) / 1000, \"0.0\") + \" \" + "
                             "Format$(ObjectGeography(Cosmetic1.obj, 4) / 1000, \"0.0\") + \" \" + "
                             "Format$(ObjectGeography(Cosmetic1.obj, 5) / 1000, \"0.0\")\n";
  m.ExpectSame("rounded rectangle", "Run Menu Command 1718\n@drag 100 100 200 150\n",
               "Create RoundRect Into Window w " + P(100, 100) + " " + P(200, 150) + " (12 * s)\n", bounds, false);
}

// The text tool: a click starts a text whose top left corner is the point, the keys type it
// (Backspace takes the last character back, Enter starts a line) and a click elsewhere
// stores it, as Create Text makes it at that corner with the size its font gives it.
TEST(MapToolEvents, TheTextToolTypesWhatCreateTextMakes) {
  const Map m("map_tool_text");
  const std::string look = "Fetch First From Cosmetic1\nPrint TableInfo(Cosmetic1, 8) + \" \" + ObjectInfo(Cosmetic1.obj, 3) + "
                           "\" \" + Format$(ObjectGeography(Cosmetic1.obj, 1) / 1000, \"0.0\") + \" \" + "
                           "Format$(ObjectGeography(Cosmetic1.obj, 4) / 1000, \"0.0\")\n";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"a word", "Run Menu Command 1709\n@click 150 120\n@type \"Hel\"\n@key Backspace\n@type \"llo\"\n@click 300 300\n",
       "Create Text Into Window w \"Hello\" " + P(150, 120) + " " + P(186, 135) + "\n"},
      {"two lines, stored by another tool", "Run Menu Command 1709\n@click 150 120\n@type \"Helo\"\n@key Enter\n"
       "@type \"World\"\nRun Menu Command 1701\n",
       "Create Text Into Window w \"Helo\" + Chr$(10) + \"World\" " + P(150, 120) + " " + P(186, 150) + "\n"},
  };
  for (const auto &c : cases) m.ExpectSame(c.what, c.events, c.statements, look);
}

// A command run while a text is typed stores the text first, as a click elsewhere does:
// Edit > Undo then takes back the text, not the object drawn before it (and the text is not
// lost); Undo again brings the text back.
TEST(MapToolEvents, UndoWhileTypingTakesBackTheText) {
  const Map m("map_tool_text_undo");
  const std::string look = "Select * From Cosmetic1 Into kept\nPrint TableInfo(kept, 8)\nFetch Last From kept\n"
                           "Print ObjectInfo(kept.obj, 1)\n";
  const std::string line = "Run Menu Command 1712\n@drag 100 100 200 150\n";
  const std::string typed = "Run Menu Command 1709\n@click 150 120\n@type \"Hello\"\n";
  m.ExpectSame("undone", line + typed + "Run Menu Command 201\n", line, look);
  m.ExpectSame("undone twice", line + typed + "Run Menu Command 201\nRun Menu Command 201\n",
               line + typed + "Run Menu Command 1701\n", look);
}

// The boundary tool selects, from the first layer that has any, the objects whose centroids
// lie in the area clicked (the area itself aside): a region of the cosmetic layer takes the
// states a Select of centroids within it takes.
TEST(MapToolEvents, TheBoundaryToolSelectsWhatTheClickedAreaHolds) {
  const Map m("map_tool_boundary");
  const std::string region = "Dim r As Object\nCreate Region Into Variable r 1 4 " + P(380, 240) + " " + P(480, 240) + " " +
                             P(480, 330) + " " + P(380, 330) + "\nInsert Into Cosmetic1 (obj) Values (r)\n";
  m.ExpectSame("boundary", region + "Run Menu Command 1704\n@click 430 300\n",
               region + "Select * From states Where CreatePoint(CentroidX(obj), CentroidY(obj)) Within r Into want\n",
               "Print SelectionInfo(3) + \" \" + SelectionInfo(1)\n");
  // A click on a state: no other state's centroid lies in it.
  const auto utah = m.Run("Run Menu Command 1704\n@click 425 290\nPrint SelectionInfo(3)\n", "");
  EXPECT_EQ(utah.out, "0\n") << utah.err;
}

// Reshape mode: a node dragged goes where the pointer went, the add-node tool adds one where
// an edge is clicked; the selected object dragged with the select tool moves as far; Delete
// deletes the selected objects of the editable layer.
TEST(MapToolEvents, NodeDragsMovesAndDeleteChangeTheEditableLayer) {
  const Map m("map_tool_reshape");
  const std::string square = "Create Region Into Window w 1 4 " + P(100, 100) + " " + P(200, 100) + " " + P(200, 200) +
                             " " + P(100, 200) + "\n";
  const std::string look = "Fetch First From Cosmetic1\nPrint TableInfo(Cosmetic1, 8) + \" \" + ObjectNodeX(Cosmetic1.obj, 1, 2)"
                           " + \" \" + ObjectNodeY(Cosmetic1.obj, 1, 2)\nRun Menu Command 304\n";
  m.ExpectSame("node dragged", square + "@click 150 150\nRun Menu Command 1601\n@drag 200 100 260 80\n",
               "Create Region Into Window w 1 4 " + P(100, 100) + " " + P(260, 80) + " " + P(200, 200) + " " +
                   P(100, 200) + "\n",
               look);
  m.ExpectSame("object moved", square + "@click 150 150\n@drag 150 150 180 170\n",
               "Create Region Into Window w 1 4 " + P(130, 120) + " " + P(230, 120) + " " + P(230, 220) + " " +
                   P(130, 220) + "\n",
               look);
  // The add-node tool puts a node where the edge was clicked.
  const std::string nodes = "Fetch First From Cosmetic1\nPrint Format$(ObjectNodeX(Cosmetic1.obj, 1, 2) / 1000, \"0.0\") + \" \" + "
                            "Format$(ObjectNodeY(Cosmetic1.obj, 1, 2) / 1000, \"0.0\") + \" \" + "
                            "Format$(ObjectNodeX(Cosmetic1.obj, 1, 3) / 1000, \"0.0\") + \" \" + "
                            "Format$(ObjectNodeY(Cosmetic1.obj, 1, 5) / 1000, \"0.0\")\nRun Menu Command 304\n";
  m.ExpectSame("node added", square + "@click 150 150\nRun Menu Command 1601\nRun Menu Command 1723\n@click 150 100\n",
               "Create Region Into Window w 1 5 " + P(100, 100) + " " + P(150, 100) + " " + P(200, 100) + " " +
                   P(200, 200) + " " + P(100, 200) + "\n",
               nodes);
  const std::string count = "Print TableInfo(Cosmetic1, 8)\n";
  m.ExpectSame("deleted", square + "@click 150 150\n@key Delete\n", square + "Delete From Cosmetic1\n", count);
}

// Delete and Backspace over an editable map with nothing selected have nothing to clear: no
// error is shown and the table is left as it was (Clear is greyed in the Edit menu then).
TEST(MapToolEvents, DeleteWithNothingSelectedLeavesTheTableAlone) {
  const Map m("map_tool_delete_nothing");
  const auto r = m.Run("Set Map Layer 1 Editable On\nRun Menu Command 304\n@key Delete\n@key Backspace\n"
                       "Print TableInfo(states, 8) + \" \" + TableInfo(states, 9)\n",
                       "");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "56 F\n") << r.err;
  EXPECT_EQ(r.err, "");
}

// A click of the HotLink tool on an object asks before it opens the layer's target (a
// table here, opened by the system as Open Table does); Cancel opens nothing.
TEST(MapToolEvents, AHotLinkClickedOpensItsTargetOnceAgreedTo) {
  const Map m("map_tool_hotlink");
  cvtest::CopyFixtureTable("world/places", m.dir);
  const std::string lines = m.Prelude() + "Set Map Layer 1 Activate Using \"places.tab\" On Objects Relative Path On\n"
                                          "Run Menu Command 1736\n@click 425 290\nPrint NumTables()\n";
  const struct {
    const char *button;
    const char *out;
  } cases[] = {{"Open", "2\n"}, {"Cancel", "1\n"}};
  for (const auto &c : cases) {
    const std::string answers = m.dir + "/answers.txt";
    cvtest::WriteWhole(answers, std::string("message 59505\npress \"") + c.button + "\"\n");
    const auto r = apptest::RunLauncher("-nosplash --answers '" + answers + "'", lines, "HOME='" + m.dir + "/home'", m.dir);
    EXPECT_EQ(r.status, 0) << c.button << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.button << ": " << r.err;
  }
  const auto typed = m.Run("Open Table \"" + m.dir + "/places.tab\"\nPrint NumTables()\n", "");
  EXPECT_EQ(typed.out, "2\n") << typed.err;
}

// A program's own tools: a drag with a tool of DrawMode 32 calls its procedure at the
// release with the two points (CommandInfo 1, 2, 5, 6), Shift (3) and the button's id (7);
// a click with one of DrawMode 34 calls it with the point. The points are those of the
// pixels pressed and released, in the program's coordinates (longitude and latitude as it
// starts). The tool is taken by its button, clicked or pressed by Run Menu Command ID.
const char *kToolProgram = R"(
proc Main
  code 252 kw:Create kw:ButtonPad 253 "Draw" 255 kw:As
           kw:ToolButton kw:Calling 'Dragged kw:ID 253 #61 255 kw:DrawMode 253 #32 255
           kw:ToolButton kw:Calling 'Clicked kw:ID 253 #62 255 kw:DrawMode 253 #34 255 254
       248
endproc
proc Dragged
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #2 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #5 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #6 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #3 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #7 245 fn:CommandInfo 1 255 254
       248
endproc
proc Clicked
  code 252 kw:Print 253 #1 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #2 245 fn:CommandInfo 1 255 254
       252 kw:Print 253 #7 245 fn:CommandInfo 1 255 254
       248
endproc
)";

// The longitude and latitude of pixels, as the statements give them.
std::string PrintLongLat(std::initializer_list<std::pair<int, int>> pixels) {
  std::string out;
  int i = 0;
  for (const auto &[px, py] : pixels) {
    ++i;
    out += "Dim pt" + std::to_string(i) + " As Object\npt" + std::to_string(i) + " = CreatePoint" + P(px, py) + "\n";
  }
  out += "Set CoordSys Earth Projection 1, 104\n";
  for (int k = 1; k <= i; ++k)
    out += "Print CentroidX(pt" + std::to_string(k) + ")\nPrint CentroidY(pt" + std::to_string(k) + ")\n";
  return out;
}

TEST(MapToolEvents, AProgramsToolCallsItsProcedureWithThePointsWorked) {
  const Map m("map_tool_program");
  std::string error;
  const std::string bytes = cvtest::AssembleProgram(kToolProgram, &error);
  ASSERT_FALSE(bytes.empty()) << error;
  cvtest::WriteWhole(m.dir + "/tools.lxx", bytes);
  const std::string start = "Run Application \"" + m.dir + "/tools.lxx\"\n";
  const std::string clicked = PrintLongLat({{425, 290}}) + "Print 62\n";
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"drag", "Run Menu Command ID 61\n@drag 100 120 300 200 Shift\n",
       PrintLongLat({{100, 120}, {300, 200}}) + "Print \"T\"\nPrint 61\n"},
      {"click", "Run Menu Command ID 62\n@click 425 290\n", clicked},
      // The button clicked on its pad, after another tool was used.
      {"pad", "Run Menu Command ID 62\nRun Menu Command 1705\n@window \"Draw\"\n@click 41 15\n@window\n@click 425 290\n",
       clicked},
  };
  for (const auto &c : cases) {
    const auto a = m.Run(start + c.events, ""), b = m.Run(c.statements, "");
    EXPECT_EQ(a.status, 0) << c.what << ": " << a.err;
    EXPECT_FALSE(a.out.empty()) << c.what << ": " << a.err;
    // The same numbers, to the last digit printed.
    std::istringstream got(a.out), want(b.out);
    std::string g, w;
    int lines = 0;
    while (std::getline(want, w)) {
      ++lines;
      ASSERT_TRUE(std::getline(got, g)) << c.what << ": " << a.out;
      if (w == "T") EXPECT_EQ(g, w) << c.what;
      else EXPECT_NEAR(std::stod(g), std::stod(w), 2e-6) << c.what << " line " << lines;
    }
    EXPECT_FALSE(std::getline(got, g)) << c.what << ": " << a.out;
  }
}

// The number after "= " on the line of the ruler's text that begins with the label.
double RulerNumber(const std::string &text, const std::string &label) {
  const std::size_t at = text.find(label + "\t= ");
  if (at == std::string::npos) return -1;
  std::string number;
  for (std::size_t k = at + label.size() + 3; k < text.size() && text[k] != ' '; ++k)
    if (text[k] != ',') number += text[k];
  return number.empty() ? -1 : std::stod(number);
}

// What the ruler's oracles give for a path of three clicked points (a line of
// data/ruler_methods.csv, made by scripts/make_ruler_methods_reference.sh).
struct RulerReference {
  double points[6] = {0, 0, 0, 0, 0, 0};
  double first = 0, total = 0;
};

RulerReference ReadRulerReference(const std::string &system, const std::string &method) {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/app/data/ruler_methods.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(system + "," + method + ",", 0) != 0) continue;
    std::istringstream fields(line.substr(system.size() + method.size() + 2));
    RulerReference r;
    std::string field;
    std::vector<double> values;
    while (std::getline(fields, field, ',')) values.push_back(std::stod(field));
    if (values.size() != 8) break;
    std::copy(values.begin(), values.begin() + 6, r.points);
    r.first = values[6];
    r.total = values[7];
    return r;
  }
  ADD_FAILURE() << "no reference for " << system << " " << method;
  return RulerReference{};
}

// The ruler tool measures the path clicked point by point to its double-click; its window
// (1007) gives the distances it shows through WindowInfo: while the path is under way the
// part measured so far, and at its end the whole path. It measures by the map's distance
// method: on the sphere by default, a projected map's points taken back into longitude and
// latitude first; in the plane when the map is set to Cartesian, or when its system knows
// no earth. A method the map's system refuses is corrected with a warning; a workspace
// keeps the method; MapperInfo's distance type (code 20) tells it. The figures are those of
// the outside oracles (cs2cs and geod), for the coordinates of the clicked pixels.
TEST(MapToolEvents, TheRulersDistancesAreThoseOfTheClickedPoints) {
  const std::string dir = cvtest::FreshFolder("map_tool_ruler");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  const std::string workspace = dir + "/ruler.wor";
  const std::string projected = "Open Table \"" + states + "\" As states\nMap From states\nSet CoordSys Table states\n"
                                "Set Map Center (-500000, 1800000) Zoom 2500 Units \"mi\"\n";
  const std::string lonLat = "Open Table \"" + countries + "\" As countries\nMap From countries\n"
                             "Set CoordSys Table countries\nSet Map Center (-98, 39) Zoom 2500 Units \"mi\"\n";
  // A new table each time.
  auto plane = [&](const std::string &name) {
    return "Create Table " + name + " (id Integer) File \"" + dir + "/" + name + ".tab\"\nCreate Map For " + name +
           " CoordSys NonEarth Units \"m\" Bounds (0, 0) (10000, 10000)\nMap From " + name + "\nSet CoordSys Table " +
           name + "\nSet Map Center (5000, 5000) Zoom 8 Units \"km\"\n";
  };
  const std::string roundTrip = "Save Workspace As \"" + workspace + "\"\nClose All\nRun Application \"" + workspace +
                                "\"\n";
  const struct {
    const char *what;
    std::string map, setup;
    const char *system, *method, *unit, *warning, *stored;
  } cases[] = {
      {"a projected map, by default", projected, "", "albers", "spherical", "mi", "", "0"},
      {"a projected map set to Cartesian", projected, "Set Map Distance Type Cartesian\n", "albers", "cartesian", "mi", "",
       "1"},
      {"set to Cartesian and back", projected,
       "Set Map Distance Type Cartesian\nSet Map Distance Type Spherical\n", "albers", "spherical", "mi", "", "0"},
      {"a spherical map through a workspace", projected, roundTrip, "albers", "spherical", "mi", "", "0"},
      {"a Cartesian map through a workspace", projected, "Set Map Distance Type Cartesian\n" + roundTrip, "albers",
       "cartesian", "mi", "", "1"},
      {"a longitude/latitude map refuses Cartesian", lonLat, "Set Map Distance Type Cartesian\n", "lonlat", "spherical",
       "mi", "Cartesian measurement is not possible in this coordinate system.", "0"},
      {"a non-earth map measures in its plane", plane("pts"), "", "plane", "cartesian", "m", "", "1"},
      {"a non-earth map refuses spherical", plane("pts2"), "Set Map Distance Type Spherical\n", "plane", "cartesian", "m",
       "Spherical measurement is not possible in this coordinate system.", "1"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const RulerReference want = ReadRulerReference(c.system, c.method);
    // The pixels' coordinates from the view's corners (pixels of a longitude/latitude map
    // are not square): 640 x 480 pixels.
    const std::string input =
        "Dim w As Integer\nDim sx As Float\nDim sy As Float\nDim x0 As Float\nDim y0 As Float\n" + c.map + c.setup +
        "w = FrontWindow()\nx0 = ZarareVave(w, 5)\ny0 = ZarareVave(w, 8)\n"
        "sx = (ZarareVave(w, 7) - x0) / 640\nsy = (y0 - ZarareVave(w, 6)) / 480\n"
        "Print Format$(x0 + 300 * sx, \"0.000000\") + \" \" + Format$(y0 - 200 * sy, \"0.000000\")\n"
        "Print Format$(x0 + 360 * sx, \"0.000000\") + \" \" + Format$(y0 - 240 * sy, \"0.000000\")\n"
        "Print Format$(x0 + 400 * sx, \"0.000000\") + \" \" + Format$(y0 - 330 * sy, \"0.000000\")\n"
        "Print ZarareVave(w, 20)\n"
        "Run Menu Command 1710\n@click 300 200\n@click 360 240\nPrint WindowInfo(1007, 10)\n"
        "@double-click 400 330\nPrint WindowInfo(1007, 10)\n";
    const auto a = apptest::RunLauncher("-nosplash", input, "HOME='" + dir + "/home'", dir);
    ASSERT_EQ(a.status, 0) << a.err;
    std::istringstream out(a.out);
    for (int k = 0; k < 3; ++k) {
      double x = 0, y = 0;
      out >> x >> y;
      // The view the reference was made for.
      EXPECT_NEAR(x, want.points[2 * k], 1e-3) << "point " << k << "\n" << a.out;
      EXPECT_NEAR(y, want.points[2 * k + 1], 1e-3) << "point " << k << "\n" << a.out;
    }
    std::string stored;
    out >> stored;
    EXPECT_EQ(stored, c.stored) << a.out;
    const std::size_t end = a.out.find("Distance", a.out.find("Distance") + 1);
    ASSERT_NE(end, std::string::npos) << a.out;
    const std::string under = a.out.substr(0, end), ended = a.out.substr(end);
    // Two decimals shown.
    EXPECT_NEAR(RulerNumber(under, "Distance"), want.first, 0.006) << a.out;
    EXPECT_NEAR(RulerNumber(under, "Total"), want.first, 0.006) << a.out;
    EXPECT_NEAR(RulerNumber(ended, "Distance"), 0, 0.006) << a.out;
    EXPECT_NEAR(RulerNumber(ended, "Total"), want.total, 0.006) << a.out;
    EXPECT_NE(ended.find(std::string(" ") + c.unit + " (" + c.method + ")"), std::string::npos) << a.out;
    if (c.warning[0]) EXPECT_NE(a.err.find(c.warning), std::string::npos) << a.err;
    else EXPECT_EQ(a.err.find("Warning"), std::string::npos) << a.err;
  }
  // Nothing measured yet: no text.
  const Map m("map_tool_ruler_none");
  const auto none = m.Run("Print \"[\" + WindowInfo(1007, 10) + \"]\"\n", "");
  EXPECT_EQ(none.out, "[]\n") << none.err;
}

// The drag-window tool: a map pressed and released over another map adds its layers to that
// map, which comes to the front, as the statements ZarareVave gives do; released over the
// empty document area it opens a copy, as the statements of WindowInfo 15 do; released over
// itself it does nothing.
TEST(MapToolEvents, TheDragWindowToolDropsAMapAsTheStatementsOfTheDropDo) {
  const std::string dir = cvtest::FreshFolder("map_tool_drag_window");
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string countries = cvtest::CopyFixtureTable("world/countries", dir);
  // The two maps side by side, 3 inches wide, the dragged one on the left (4 inches, 384
  // pixels, from the other).
  const std::string prelude = "Open Table \"" + states + "\" As states\nOpen Table \"" + countries + "\" As world\n"
                              "Map From states Position (4.25, 0.25) Width 3 Height 2\n"
                              "Dim t As Integer\nt = FrontWindow()\n"
                              "Map From world Position (0.25, 0.25) Width 3 Height 2\n"
                              "Dim w As Integer\nw = FrontWindow()\n";
  const std::string look = "Print NumWindows() + \" \" + (FrontWindow() = t) + \" \" + (FrontWindow() = w) + \" \" + "
                           "WindowInfo(FrontWindow(), 1) + \" \" + ZarareVave(FrontWindow(), 9) + \" \" + "
                           "LayerInfo(FrontWindow(), 1, 1) + \" \" + ZarareVave(t, 9)\n";
  auto run = [&](const std::string &lines) {
    return apptest::RunLauncher("-nosplash", prelude + lines + look, "HOME='" + dir + "/home'", dir);
  };
  const struct {
    const char *what;
    std::string events, statements;
  } cases[] = {
      {"onto the other map", "Run Menu Command 1734\n@drag 20 20 484 40\n",
       "Set Window t Front\nRun Command ZarareVave(w, 27)\n"},
      {"onto the document area", "Run Menu Command 1734\n@drag 20 20 20 320\n", "Run Command WindowInfo(w, 15)\n"},
      {"over itself", "Run Menu Command 1734\n@drag 20 20 60 40\n", ""},
  };
  for (const auto &c : cases) {
    const auto a = run(c.events), b = run(c.statements);
    EXPECT_EQ(a.status, 0) << c.what << ": " << a.err;
    EXPECT_EQ(b.status, 0) << c.what << ": " << b.err;
    EXPECT_FALSE(a.out.empty()) << c.what;
    EXPECT_EQ(a.out, b.out) << c.what << "\n" << a.err << b.err;
  }
}

}  // namespace map_tool_events_launcher_test
}  // namespace
