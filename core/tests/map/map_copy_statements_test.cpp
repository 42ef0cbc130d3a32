// The statements that copy a map window (WindowInfo code 15) or recreate any window where
// it stands (code 14) run again make a window with
// the same layers, view, units and layer settings; the map's information code 27 gives
// its layers with their settings, to be added to another map; Set Map Container Zoom
// keeps the display scale factor (1 as none) and refuses a negative one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/message_ids.h"
#include "map_support.h"
#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "render/style_clause.h"
#include "settings/preferences.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"
#include "foundation/error_stack.h"

using namespace maptest;

namespace {

class MapCopyStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
    // Layers made editable need tables whose rows may be edited: copies, under the
    // fixtures' names.
    const std::string dir = cvtest::FreshFolder("copy_statements_tables");
    for (const char *t : {"us/states", "world/places"}) {
      const std::string copy = cvtest::CopyFixtureTable(t, dir);
      const std::string alias = std::string(t).substr(std::string(t).find('/') + 1);
      RunStatement("Close Table " + alias);
      RunStatement("Open Table \"" + copy + "\" As " + alias);
    }
  }
  void TearDown() override { CloseAll(); }
};

TEST_F(MapCopyStatements, RunAgainTheyMakeTheSameMap) {
  for (const char *s : {"Map From places, states Width 5 Units \"in\" Height 3.5 Units \"in\"",
                        "Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0",
                        "Set CoordSys Earth",
                        "Set Map Center (-98, 39) Zoom 1800 Units \"km\" Distance Units \"km\" Area Units \"sq km\" "
                        "Display Position",
                        "Set Map Layer 2 Display Global Global Brush (2, 255, 0) Pen (2, 2, 16711680) Alpha 200",
                        "Set Map Layer 1 Zoom (0, 5000) Units \"mi\" On Selectable Off",
                        "Set Map Layer 2 Editable On",
                        "Set Map Container Zoom 1.5"}) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(s, &error), 1) << s << " error " << error;
  }
  const std::string first = Id(FrontMap());
  cv::MapWindowRecord *original = FrontMapRecord();
  std::string text;
  ASSERT_EQ(cv::MapWindowStatementsText(FrontMap(), original, cv::kWindowCloneFlags, &text), 1);
  EXPECT_EQ(text.rfind("Map From places,states \n", 0), 0u) << text;
  // The language reaches the same text; the map's code 27 gives the layers alone.
  EXPECT_EQ(PrintValue("WindowInfo(" + first + ", 15)"), text);
  const std::string layers = PrintValue("ZarareVave(" + first + ", 27)");
  EXPECT_EQ(layers.rfind("Add Map Layer places,states Set Map\n", 0), 0u) << layers;

  // Run as the user would type it, in another coordinate system in force: the centre is
  // written in the map's own system, which its CoordSys clause names.
  ASSERT_EQ(RunStatement("Set CoordSys Earth Projection 3, 74, \"m\", -90, 42, 44, 46, 0, 0"), 1);
  {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
  }
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  const std::string second = Id(FrontMap());
  ASSERT_NE(second, first);
  cv::MapWindowRecord *copy = FrontMapRecord();
  // Zoom and view corners agree to well below a metre (the centre goes through the
  // projection and back); the other answers exactly.
  for (int code : {1, 3, 4, 5, 6, 9, 10, 12, 13, 15}) {
    SCOPED_TRACE(code);
    const std::string a = PrintValue("ZarareVave(" + first + ", " + std::to_string(code) + ")");
    const std::string b = PrintValue("ZarareVave(" + second + ", " + std::to_string(code) + ")");
    if (code <= 6) {
      EXPECT_NEAR(std::stod(a), std::stod(b), 1e-6);
    } else {
      EXPECT_EQ(a, b);
    }
  }
  EXPECT_EQ(PrintValue("ZarareVave(" + second + ", 12)"), "km");
  EXPECT_EQ(PrintValue("ZarareVave(" + second + ", 13)"), "sq km");
  for (int layer : {1, 2})
    for (int code : {1, 2, 3, 4, 5, 6, 9, 11, 12, 39}) {
      SCOPED_TRACE(std::to_string(layer) + "/" + std::to_string(code));
      const std::string tail = ", " + std::to_string(layer) + ", " + std::to_string(code) + ")";
      EXPECT_EQ(PrintValue("LayerInfo(" + first + tail), PrintValue("LayerInfo(" + second + tail));
    }
  EXPECT_EQ(PrintValue("LayerInfo(" + second + ", 2, 9)"), "2");  // display global
  EXPECT_TRUE(cv::CoordSysEqualWithAffine(&original->cs, &copy->cs, 0));
  EXPECT_DOUBLE_EQ(copy->displayScaleFactor, 1.5);
  EXPECT_EQ(copy->clientWidth, original->clientWidth);
  EXPECT_EQ(copy->clientHeight, original->clientHeight);
}

// The statements that recreate a window where it stands (WindowInfo code 14), for each kind
// of document window: the tables it shows first, then its own statement with its
// placement; run again after the window was closed, they make a window of the same kind
// that answers the same text. The single windows without statements answer the empty text.
TEST_F(MapCopyStatements, EveryKindOfWindowGivesTheStatementsThatMakeItAgain) {
  const struct {
    const char *make, *starts;
    int type;
  } cases[] = {
      {"Map From states", "Map From states", 1},
      {"Browse * From states", "Browse * From states", 2},
      {"Layout", "Layout\n", 3},
      {"Graph name, area_sqdeg From states", "Graph\n  name,\n  area_sqdeg\nFrom states", 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.make);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(c.make, &error), 1) << error;
    const std::string text = PrintValue("WindowInfo(FrontWindow(), 14)");
    const std::size_t own = text.find(c.starts);
    ASSERT_NE(own, std::string::npos) << text;
    EXPECT_NE(text.find("  Position ("), std::string::npos) << text;
    // The tables come first, but a layout shows none.
    EXPECT_EQ(text.find("Open Table \"") == 0, c.type != 3) << text;
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
    ASSERT_EQ(RunStatement(text, &error), 1) << error << text;
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 3)"), std::to_string(c.type));
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 14)"), text);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
  for (const char *single : {"1002", "1011"}) EXPECT_EQ(PrintValue("WindowInfo(" + std::string(single) + ", 14)"), "");
}

// Of a window over a query's result, code 15 (the copy, run in this session where the
// result is open) gives the window's own statement for every kind, and Run Command of it
// makes the window again; code 14 writes as a workspace without saved queries does, which
// keeps no window of a query: the empty text, for every kind alike.
TEST_F(MapCopyStatements, WindowsOverAQueryCopyAndRecreateAlike) {
  ASSERT_EQ(RunStatement("Select name, fips * 2 From states Where fips < 5 Into q"), 1);
  const struct {
    const char *make, *starts;
    int type;
  } cases[] = {
      {"Map From q", "Map From q", 1},
      {"Browse * From q", "Browse * From q", 2},
      {"Graph name, col2 From q", "Graph\n  name,\n  col2 \"fips*2\"\nFrom q", 4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.make);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(c.make, &error), 1) << error;
    const std::string first = PrintValue("FrontWindow()");
    const std::string copy = PrintValue("WindowInfo(FrontWindow(), 15)");
    EXPECT_EQ(copy.find(c.starts), 0u) << copy;
    EXPECT_EQ(copy.find("Open Table"), std::string::npos) << copy;
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 14)"), "");
    ASSERT_EQ(RunStatement("Run Command WindowInfo(FrontWindow(), 15)", &error), 1) << error << copy;
    ASSERT_NE(PrintValue("FrontWindow()"), first);
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 3)"), std::to_string(c.type));
    EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 15)"), copy);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
    ASSERT_EQ(PrintValue("FrontWindow()"), first);
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
}

// A map put into a NonEarth system keeps the bounds its clause gave: its statements name
// them, and run again they make the map again (a plane without bounds would be written
// as one of infinite bounds, which no CoordSys clause takes).
TEST_F(MapCopyStatements, AMapPutIntoAPlaneKeepsItsBounds) {
  for (const char *bounds : {"(0, 0) (10, 10)", "(-500, 20) (1500, 4020)"}) {
    SCOPED_TRACE(bounds);
    ASSERT_EQ(RunStatement("Map From states"), 1);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(std::string("Set Map CoordSys NonEarth Units \"m\" Bounds ") + bounds, &error), 1)
        << error;
    const std::string text = PrintValue("WindowInfo(FrontWindow(), 15)");
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("CoordSys NonEarth Units \"m\" Bounds ") + bounds), std::string::npos) << text;
    error = 0;
    EXPECT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
    cv::ClearErrors();
  }
}

TEST_F(MapCopyStatements, ContainerZoom) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  cv::MapWindowRecord *map = FrontMapRecord();
  EXPECT_EQ(map->displayScaleFactor, 0.0);
  ASSERT_EQ(RunStatement("Set Map Container Zoom 2"), 1);
  EXPECT_EQ(map->displayScaleFactor, 2.0);
  ASSERT_EQ(RunStatement("Set Map Container Zoom 1"), 1);
  EXPECT_EQ(map->displayScaleFactor, 0.0) << "1 is kept as none";
  unsigned error = 0;
  EXPECT_EQ(RunStatement("Set Map Container Zoom -1", &error), 0);
  EXPECT_EQ(error, 59504u);
  EXPECT_EQ(RunStatement("Set Map Container 2", &error), 0);
  EXPECT_EQ(map->displayScaleFactor, 0.0);
}

// Two texts of a window alike line by line, the centre and zoom to the last digit: the view
// a copy sets is the one written.
void ExpectSameText(const std::string &a, const std::string &b) {
  std::istringstream x(a), y(b);
  std::string p, q;
  int line = 0;
  while (true) {
    const bool more = static_cast<bool>(std::getline(x, p));
    ASSERT_EQ(more, static_cast<bool>(std::getline(y, q))) << "line " << line;
    if (!more) break;
    ++line;
    EXPECT_EQ(p, q) << "line " << line;
  }
}

// ---- Field by field ---------------------------------------------------------------------------

std::string StyleText(const cv::StyleSet &g) {
  char a[256] = "", b[256] = "", c[256] = "", d[256] = "", e[256] = "";
  cv::FormatLineClause(g.linePen, a, sizeof a);
  cv::FormatPenClause(g.borderPen, b, sizeof b);
  cv::FormatBrushClause(g.brush, c, sizeof c);
  cv::FormatSymbolClause(g.symbol, d, sizeof d);
  cv::FormatFontClause(g.font, e, sizeof e);
  return std::string(a) + b + c + d + e;
}

void ExpectSameLayer(const cv::LayerRecord *a, const cv::LayerRecord *b) {
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->table, b->table);
  EXPECT_EQ(a->displayMode, b->displayMode);
  EXPECT_EQ(a->flags, b->flags);
  EXPECT_EQ(StyleText(a->global), StyleText(b->global));
  EXPECT_EQ(a->zoomMin, b->zoomMin);
  EXPECT_EQ(a->zoomMax, b->zoomMax);
  EXPECT_EQ(a->zoomUnit, b->zoomUnit);
  EXPECT_EQ(a->alpha, b->alpha);
  ASSERT_EQ(cv::GetLayerHotlinkCount(a), cv::GetLayerHotlinkCount(b));
  for (int i = 0; i < cv::GetLayerHotlinkCount(a); ++i) {
    const cv::MapHotlink *x = cv::GetLayerHotlink(a, i), *y = cv::GetLayerHotlink(b, i);
    EXPECT_STREQ(x->expression, y->expression);
    EXPECT_EQ(x->mode, y->mode);
    EXPECT_EQ(x->relative, y->relative);
    EXPECT_EQ(x->enabled, y->enabled);
  }
}

void ExpectSameMap(const cv::MapWindowRecord *a, const cv::MapWindowRecord *b) {
  EXPECT_TRUE(cv::CoordSysEqualWithAffine(&a->cs, &b->cs, 0));
  // The centre goes through the projection's arithmetic once: equal to far below a pixel.
  const double tolerance = (a->view.x2 - a->view.x1) * 1e-9;
  EXPECT_NEAR(a->view.x1, b->view.x1, tolerance);
  EXPECT_NEAR(a->view.y1, b->view.y1, tolerance);
  EXPECT_NEAR(a->view.x2, b->view.x2, tolerance);
  EXPECT_NEAR(a->view.y2, b->view.y2, tolerance);
  EXPECT_NEAR(a->zoom, b->zoom, a->zoom * 1e-12);
  for (auto f : {&cv::MapWindowRecord::coordFormat, &cv::MapWindowRecord::distanceFormat,
                 &cv::MapWindowRecord::areaFormat}) {
    EXPECT_EQ((a->*f).unit, (b->*f).unit);
    EXPECT_EQ((a->*f).displayMode, (b->*f).displayMode);
  }
  EXPECT_EQ(a->distanceMethod, b->distanceMethod);
  EXPECT_EQ(a->resizeMode, b->resizeMode);
  EXPECT_EQ(a->statusDisplay, b->statusDisplay);
  EXPECT_EQ(a->scrollBars, b->scrollBars);
  EXPECT_EQ(a->autoscroll, b->autoscroll);
  EXPECT_EQ(a->smartPan, b->smartPan);
  EXPECT_EQ(a->moveNodesSet, b->moveNodesSet);
  EXPECT_EQ(a->moveNodes, b->moveNodes);
  EXPECT_EQ(a->displayScaleFactor, b->displayScaleFactor);
  EXPECT_EQ(a->clip.on, b->clip.on);
  EXPECT_EQ(a->clip.mode, b->clip.mode);
  EXPECT_EQ(a->clientWidth, b->clientWidth);
  EXPECT_EQ(a->clientHeight, b->clientHeight);
  EXPECT_EQ(cv::GetMapLayerIndex(a, a->editable), cv::GetMapLayerIndex(b, b->editable));
  EXPECT_EQ(a->cosmetic->alpha, b->cosmetic->alpha);
  EXPECT_EQ(a->cosmetic->flags & ~cv::kLayerEditable, b->cosmetic->flags & ~cv::kLayerEditable);
  ASSERT_EQ(cv::GetMapLayerCount(a), cv::GetMapLayerCount(b));
  for (int i = 0; i < cv::GetMapLayerCount(a); ++i) {
    SCOPED_TRACE(i);
    ExpectSameLayer(cv::GetMapLayer(a, i), cv::GetMapLayer(b, i));
  }
}

// Every setting this build keeps for a map, away from its defaults; the window closed and
// the copy's statements run: a map with the same records, the same answers, the same
// cosmetic objects and clip region.
TEST_F(MapCopyStatements, EverySettingComesBack) {
  RunStatement("Dim clipShape As Object");  // kept from an earlier test when there was one
  for (const char *s : {
           "Map From places, states, countries Width 6 Units \"in\" Height 4 Units \"in\"",
           "Set Map CoordSys Earth Projection 9, 62, \"m\", -96, 23, 29.5, 45.5, 0, 0",
           "Set CoordSys Earth",
           "Set Map Center (-97.25, 38.5) Zoom 2100 Units \"km\" Preserve Scale Display Scale",
           "Set Map Distance Units \"nmi\" Area Units \"hectare\" XY Units \"degree\" Display Decimal Off",
           "Set Map Distance Type Spherical Move Nodes 1",
           "Set Map Layer 1 Display Off Arrows On Nodes On Centroids On Zoom (10, 4000) Units \"km\" Off",
           "Set Map Layer 2 Display Global Global Line (3, 5, 255) Pen (2, 2, 16711680) "
           "Brush (8, 65280, 255) Symbol (35, 255, 14) Font (\"Arial\", 1, 10, 0) Alpha 128",
           "Set Map Layer 2 Activate Using \"http://maps/\" + name On Objects Relative Path On, "
           "Using \"notes/\" + name On Labels Enable Off",
           "Set Map Layer 3 Selectable Off Zoom (0, 20000) Units \"mi\" On Display Value",
           "Create Point (-100, 38) Symbol (34, 16711680, 18)",
           "Create Text \"say \"\"when\"\"\" (-104, 43) (-80, 46)",
           "Set Map Layer 2 Editable On",
           "Set Map Layer 0 Alpha 90",
           "Set Window FrontWindow() ScrollBars On Autoscroll Off Smart Pan On Title \"Plains, \"\"as seen\"\"\"",
           "Create Ellipse Into Variable clipShape (-110, 32) (-86, 44)",
           "Set Map Clipping Object clipShape Using Overlay",
       }) {
    unsigned error = 0;
    ASSERT_EQ(RunStatement(s, &error), 1) << s << " error " << error;
  }
  const std::string first = Id(FrontMap());
  const std::string text = PrintValue("WindowInfo(" + first + ", 15)");
  ASSERT_EQ(text.rfind("Map From", 0), 0u) << text;
  // The answers the functions give of the original.
  std::vector<std::string> answers;
  auto collect = [&answers](const std::string &w) {
    answers.clear();
    for (int code : {1, 3, 4, 9, 10, 11, 12, 13, 14, 15, 17, 19, 20, 21, 23, 24})
      answers.push_back(PrintValue("ZarareVave(" + w + ", " + std::to_string(code) + ")"));
    for (int layer : {1, 2, 3})
      for (int code : {1, 4, 5, 6, 9, 11, 12, 31, 34, 35, 36, 39})
        answers.push_back(PrintValue("LayerInfo(" + w + ", " + std::to_string(layer) + ", " + std::to_string(code) + ")"));
    return answers;
  };
  const std::vector<std::string> before = collect(first);
  cv::MapWindowRecord *original = FrontMapRecord();
  std::string secondText;
  {
    // A second window from the text beside the original: the records side by side.
    unsigned error = 0;
    ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
    ASSERT_NE(Id(FrontMap()), first);
    ExpectSameMap(original, FrontMapRecord());
    const std::vector<std::string> after = collect(Id(FrontMap()));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i], before[i]) << "answer " << i;
    // The copy's copy says the same, cosmetic objects and clip region included.
    secondText = PrintValue("WindowInfo(" + Id(FrontMap()) + ", 15)");
    ExpectSameText(secondText, text);
    // Its clip region is on, in the same mode.
    EXPECT_EQ(PrintValue("ZarareVave(" + Id(FrontMap()) + ", 24)"), "on");
    EXPECT_EQ(PrintValue("ZarareVave(" + Id(FrontMap()) + ", 23)"), "2");
  }
  // With both windows closed, the text alone makes the map again, under its own title.
  ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  ASSERT_EQ(RunStatement("Close Window " + first), 1);
  ASSERT_EQ(RunStatement(text), 1);
  ExpectSameText(PrintValue("WindowInfo(FrontWindow(), 15)"), text);
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 1)"), "Plains, \"as seen\"");
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 23)"), "2");
}

// Names and texts holding double quotes read back as themselves: a table whose file name
// holds one, a HotLink file name and a window title with quotes.
TEST_F(MapCopyStatements, QuotesRoundTrip) {
  const std::string dir = cvtest::FreshFolder("quotes");
  const std::string copy = cvtest::CopyFixtureTable("us/states", dir);
  const std::string quotedPath = dir + "/my\"states.tab";
  for (const char *ext : {".tab", ".dat", ".map", ".id"})
    std::rename((copy.substr(0, copy.size() - 4) + ext).c_str(),
                (quotedPath.substr(0, quotedPath.size() - 4) + ext).c_str());
  std::string literal = "\"";
  for (char c : quotedPath) literal += c == '"' ? std::string("\"\"") : std::string(1, c);
  literal += "\"";
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Open Table " + literal, &error), 1) << error;
  const std::string alias = PrintValue("TableInfo(0, 1)");
  ASSERT_EQ(RunStatement("Map From " + alias + ", places", &error), 1) << error;
  ASSERT_EQ(RunStatement("Set Map Layer 1 Activate Using \"docs/a \"\"quoted\"\" name.pdf\" On Objects", &error), 1)
      << error;
  ASSERT_EQ(RunStatement("Set Window FrontWindow() Title \"\"\"Quoted\"\" map\"", &error), 1) << error;
  const std::string first = Id(FrontMap());
  const std::string hotlink = PrintValue("LayerInfo(" + first + ", 1, 34)");
  EXPECT_NE(hotlink.find('"'), std::string::npos) << hotlink;
  const std::string text = PrintValue("WindowInfo(" + first + ", 15)");
  EXPECT_EQ(text.rfind("Map From " + alias + ",places \n", 0), 0u) << text;
  ASSERT_EQ(RunStatement("Close Window " + first), 1);
  ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
  EXPECT_EQ(PrintValue("LayerInfo(FrontWindow(), 1, 1)"), alias);
  EXPECT_EQ(PrintValue("LayerInfo(FrontWindow(), 1, 34)"), hotlink);
  EXPECT_EQ(PrintValue("WindowInfo(FrontWindow(), 1)"), "\"Quoted\" map");
  ExpectSameText(PrintValue("WindowInfo(FrontWindow(), 15)"), text);
}

// The map's code 27: the layers with their settings, added on top of another map.
TEST_F(MapCopyStatements, LayersAddedToAnotherMap) {
  ASSERT_EQ(RunStatement("Map From states, places"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 1 Display Global Global Brush (2, 255, 0) Selectable Off "
                   "Activate Using \"http://maps/\" + name On Objects"), 1);
  ASSERT_EQ(RunStatement("Set Map Layer 2 Zoom (0, 800) Units \"mi\" On Editable On"), 1);
  cv::MapWindowRecord *original = FrontMapRecord();
  const std::string layers = PrintValue("ZarareVave(" + Id(FrontMap()) + ", 27)");
  // The view's clause, not the labels' " Position Center".
  EXPECT_EQ(layers.find("Center ("), std::string::npos) << "no view in the layers' text";
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  unsigned error = 0;
  ASSERT_EQ(RunStatement(layers, &error), 1) << layers << " error " << error;
  cv::MapWindowRecord *other = FrontMapRecord();
  ASSERT_NE(other, original);
  ASSERT_EQ(cv::GetMapLayerCount(other), 3);
  for (int i : {0, 1}) {
    SCOPED_TRACE(i);
    ExpectSameLayer(cv::GetMapLayer(original, i), cv::GetMapLayer(other, i));
  }
  EXPECT_EQ(other->editable, cv::GetMapLayer(other, 1));
}

// A thematic layer goes with the layers: its Shade statement follows the Add Map, and the
// layer settings after it count it among the layers, as the map holds them.
TEST_F(MapCopyStatements, LayersAddedToAnotherMapKeepTheirTheme) {
  ASSERT_EQ(RunStatement("Map From states, places"), 1);
  ASSERT_EQ(RunStatement("Shade states With area_sqdeg Ranges 0:20 Brush (2, 255, 16777215), "
                         "20:1000 Brush (2, 65280, 16777215)"),
            1);
  ASSERT_EQ(RunStatement("Set Map Layer 2 Display Global Global Brush (2, 16711680, 0)"), 1);
  cv::MapWindowRecord *original = FrontMapRecord();
  ASSERT_EQ(cv::GetMapLayerCount(original), 3);
  const std::string id = Id(FrontMap());
  const std::string layers = PrintValue("ZarareVave(" + id + ", 27)");
  EXPECT_NE(layers.find("shade 1 with area_sqdeg"), std::string::npos) << layers;
  ASSERT_EQ(RunStatement("Map From countries"), 1);
  const std::string other = Id(FrontMap());
  unsigned error = 0;
  ASSERT_EQ(RunStatement(layers, &error), 1) << layers << " error " << error;
  ASSERT_EQ(PrintValue("ZarareVave(" + other + ", 9)"), "4");
  EXPECT_EQ(PrintValue("ZarareVave(" + other + ", 16)"), "1");
  for (int layer : {1, 2, 3})
    for (int code : {1, 9, 12, 24}) {
      const std::string at = std::to_string(layer) + ", " + std::to_string(code) + ")";
      EXPECT_EQ(PrintValue("LayerInfo(" + other + ", " + at), PrintValue("LayerInfo(" + id + ", " + at)) << at;
    }
  EXPECT_EQ(PrintValue("LayerInfo(" + other + ", 4, 1)"), "countries");
}

// What the text holds and which workspace version it asks for, a case a row.
TEST_F(MapCopyStatements, TextAndVersionByCase) {
  struct Case {
    const char *table;     // the map's one layer
    const char *setup;     // run on the map
    const char *contains;  // in the clone's text (empty: nothing asked)
    const char *absent;    // not in it (empty: nothing asked)
    int version;           // the version the text asks for
  } cases[] = {
      {"countries", "Set Map Layer 1 Display Graphic", "  Layer 1\n    Display Graphic\n", "    Zoom (", 400},
      {"countries", "Set Map Layer 1 Zoom (0, 100000) Units \"mi\" On", "    Zoom (0, 100000) Units \"mi\"\n", "", 400},
      {"countries", "Set Map Layer 1 Zoom (5, 100000) Units \"km\" Off", "    Zoom (5, 100000) Units \"km\" Off\n", "",
       400},
      {"countries", "Set Map Layer 1 Activate Using \"a\" On Objects",
       "    Activate Using \"a\" On Objects Relative Path Off\n", "", 600},
      {"countries", "Set Map Layer 1 Activate Using \"a\", Using \"b\" On Labels Enable Off",
       "    Activate Using \"a\" On Labels Objects Relative Path Off,\n"
       "             Using \"b\" On Labels Relative Path Off Enable Off\n",
       "", 900},
      {"countries", "Set Map Layer 1 Alpha 10", "   Alpha 10\n", "", 950},
      {"countries", "Set Map Move Nodes 0", "  Move Nodes 0\n", "", 550},
      {"countries", "Set Map XY Units \"degree\" Display Grid", "    Display Grid\n", "", 650},
      {"countries", "Set Map Layer 1 Global Pen (15, 2, 0)", "Pen (15,2,0)", "", 450},
      // A projected map measures on the sphere unless told otherwise: Cartesian is written,
      // spherical is not.
      {"states", "Set Map Distance Type Cartesian", "  Distance Type Cartesian", "", 550},
      {"states", "Set Map Distance Type Spherical", "", "Distance Type", 400},
      {"countries", "Set Map Distance Type Spherical", "", "Distance Type", 400},
      // Turned into longitude and latitude, it measures spherically: no Cartesian is written
      // that would be refused when read back.
      {"states", "Set Map Distance Type Cartesian\nSet Map CoordSys Earth Projection 1, 104", "", "Distance Type",
       400},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setup);
    ASSERT_EQ(RunStatement(std::string("Map From ") + c.table), 1);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(c.setup, &error), 1) << error;
    cv::ResetRequiredWorkspaceVersion();
    std::string text;
    ASSERT_EQ(cv::MapWindowStatementsText(FrontMap(), FrontMapRecord(), cv::kWindowCloneFlags, &text), 1);
    if (c.contains[0]) {
      EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    }
    if (c.absent[0]) {
      EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
    }
    EXPECT_EQ(cv::GetRequiredWorkspaceVersion(), c.version) << text;
    // Every case reads back.
    ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
    cv::CloseAllAppWindows();
  }
}

// New maps measure by the preferred method as far as their system allows it; once new maps
// are preferred Cartesian, a spherical map says so in its text (it would come back
// Cartesian otherwise), and every text reads back to the method it was written with.
TEST_F(MapCopyStatements, NewMapsMeasureByThePreferredMethod) {
  // The preferences as the other tests have them afterwards: none unless there were.
  struct Restore {
    bool had = cv::PreferenceRecordAsStored() != nullptr;
    std::int16_t value = 0;
    ~Restore() {
      if (had) cv::SetPreference(&value, cv::kPrefMap, cv::kPrefMapDistanceMethod, 2);
      else cv::FreePreferences();
    }
  } restore;
  if (restore.had) ASSERT_TRUE(cv::GetPreference(&restore.value, cv::kPrefMap, cv::kPrefMapDistanceMethod, 2));
  else ASSERT_EQ(cv::AllocPreferences(), 1);
  struct Case {
    std::int16_t preferred;
    const char *table;
    const char *setup;     // run on the new map, or empty
    int method;            // the map's method
    const char *written;   // the clause in its text, or empty for none
  } cases[] = {
      {0, "states", "", 0, ""},
      {0, "countries", "", 0, ""},
      {1, "states", "", 1, "  Distance Type Cartesian"},
      // Longitude and latitude allow the sphere only.
      {1, "countries", "", 0, "  Distance Type Spherical"},
      {1, "states", "Set Map Distance Type Spherical", 0, "  Distance Type Spherical"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.table) + " preferred " + std::to_string(c.preferred) + " " + c.setup);
    ASSERT_TRUE(cv::SetPreference(&c.preferred, cv::kPrefMap, cv::kPrefMapDistanceMethod, 2));
    ASSERT_EQ(RunStatement(std::string("Map From ") + c.table), 1);
    if (c.setup[0]) { ASSERT_EQ(RunStatement(c.setup), 1); }
    EXPECT_EQ(cv::MapDistanceMethod(FrontMapRecord()), c.method);
    EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 20)"), std::to_string(c.method));
    std::string text;
    ASSERT_EQ(cv::MapWindowStatementsText(FrontMap(), FrontMapRecord(), cv::kWindowCloneFlags, &text), 1);
    if (c.written[0]) EXPECT_NE(text.find(c.written), std::string::npos) << text;
    else EXPECT_EQ(text.find("Distance Type"), std::string::npos) << text;
    // Read back under either preference, the copy measures alike.
    for (std::int16_t now : {std::int16_t{0}, std::int16_t{1}}) {
      if (now != c.preferred && !c.written[0]) continue;
      ASSERT_TRUE(cv::SetPreference(&now, cv::kPrefMap, cv::kPrefMapDistanceMethod, 2));
      unsigned error = 0;
      ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
      EXPECT_EQ(cv::MapDistanceMethod(FrontMapRecord()), c.method) << "read back preferring " << now;
      ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
    }
    cv::CloseAllAppWindows();
  }
}

// A long layer list breaks after the sixth name only when three or more names follow.
TEST_F(MapCopyStatements, LayerListBreaks) {
  struct Case {
    int layers;
    bool breaks;
  } cases[] = {{7, false}, {8, false}, {9, true}};
  for (const Case &c : cases) {
    std::string from = "Map From states";
    for (int i = 1; i < c.layers; ++i) from += ", states";
    ASSERT_EQ(RunStatement(from), 1);
    std::string text;
    ASSERT_EQ(cv::MapWindowStatementsText(FrontMap(), FrontMapRecord(), cv::kWindowCloneFlags, &text), 1);
    const std::string first = text.substr(0, text.find("\n  Width"));
    EXPECT_EQ(first.find("states,\n  states") != std::string::npos, c.breaks) << first;
    unsigned error = 0;
    ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
    EXPECT_EQ(cv::GetMapLayerCount(FrontMapRecord()), c.layers);
    cv::CloseAllAppWindows();
  }
}

// Under a size limit a text that would go past it is not written at all, and the write
// says why: leaving the cosmetic region out would lose it without a word. Without the
// limit the whole text, clip region included, reads back.
TEST_F(MapCopyStatements, SizeLimitFailsInsteadOfDroppingPieces) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
  std::string region = "Create Region 1 2000";
  for (int i = 0; i < 2000; ++i) {
    const double a = i * 6.283185307179586 / 2000;
    region += " (" + std::to_string(-98 + 10 * std::cos(a)) + ", " + std::to_string(39 + 6 * std::sin(a)) + ")";
  }
  unsigned error = 0;
  ASSERT_EQ(RunStatement(region, &error), 1) << error;
  RunStatement("Dim clipShape As Object");  // kept from an earlier test when there was one
  ASSERT_EQ(RunStatement("Create Ellipse Into Variable clipShape (-110, 32) (-86, 44)"), 1);
  ASSERT_EQ(RunStatement("Set Map Clipping Object clipShape"), 1);
  std::string whole, limited;
  ASSERT_EQ(cv::MapWindowStatementsText(FrontMap(), FrontMapRecord(), cv::kWindowCloneFlags, &whole), 1);
  cv::ClearErrors();
  EXPECT_EQ(cv::MapWindowStatementsText(FrontMap(), FrontMapRecord(), cv::kWindowCloneFlags | cv::kMapWriteBelow32K,
                                        &limited),
            0);
  ASSERT_FALSE(cvtest::PostedErrors().empty());
  EXPECT_EQ(cvtest::PostedErrors()[0].id, cv::kMsgMapTextTooLong);
  EXPECT_EQ(cvtest::PostedErrors()[0].arg2, "32767");
  cv::ClearErrors();
  EXPECT_TRUE(limited.empty());
  EXPECT_GT(whole.size(), 32767u);
  EXPECT_NE(whole.find("Create Region  1\n"), std::string::npos);
  EXPECT_NE(whole.find("Set Map Clipping Object TempClipObject"), std::string::npos);
  ASSERT_EQ(RunStatement(whole, &error), 1) << error;
  EXPECT_EQ(PrintValue("ZarareVave(FrontWindow(), 24)"), "on");
}

// For a workspace: the writer's text goes into the open file at its place, and a
// maximised map keeps the zoom while it is maximised and gets its Preserve Scale in the
// statement the workspace runs after maximising.
TEST_F(MapCopyStatements, WorkspaceFileAndMaximisedWindow) {
  ASSERT_EQ(RunStatement("Map From states"), 1);
  ASSERT_EQ(RunStatement("Set Map Preserve Scale"), 1);
  std::string expected;
  char buffer[256] = "";
  ASSERT_EQ(cv::WriteMapWindowText(FrontMap(), FrontMapRecord(), &expected, 2, buffer, 0), 1);
  EXPECT_NE(expected.find("  Preserve Zoom Display Zoom\n"), std::string::npos) << expected;
  EXPECT_STREQ(buffer, "Set Map Window %s Preserve Scale\n");
  EXPECT_NE(expected.find("  Position ("), std::string::npos);
  EXPECT_NE(expected.find("Units \"in\" Max\n"), std::string::npos);
  const std::string tail = "Dim WorkspaceMaximizedWindow As Integer\nWorkspaceMaximizedWindow = Frontwindow()\n";
  EXPECT_EQ(expected.substr(expected.size() - tail.size()), tail);

  const int file = cv::NewTempVFile(nullptr);
  ASSERT_GT(file, 0);
  int changed = 0;
  ASSERT_NE(cv::VFileOpenStream(file, cv::kVFileCreate, &changed), 0);
  ASSERT_GE(cv::VFilePutText(const_cast<char *>("!Workspace\n"), file), 0);
  char again[256] = "";
  ASSERT_EQ(cv::WriteMapWindow(FrontMap(), FrontMapRecord(), file, 2, again, 0), 1);
  cv::VFileClose(file);
  char path[cv::kMaxPath] = "";
  cv::VFileGetPath(file, path);
  // The file's lines end as its character set ends them.
  std::string written = cvtest::ReadWhole(path);
  written.erase(std::remove(written.begin(), written.end(), '\r'), written.end());
  EXPECT_EQ(written, "!Workspace\n" + expected);
  cv::VFileDeleteFile(file);
  cv::VFileFree(file);
}

namespace map_copy_statements_test {

// The centre and zoom lines of a map's text.
std::string MapCopyViewLines(const std::string &text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("  Center (", 0) == 0 || line.rfind("  Zoom ", 0) == 0) out += line + "\n";
  return out;
}

}  // namespace map_copy_statements_test

// A map's text run again gives the same text to the last digit, and again after that: the
// view the statements set is not drawn back from its rounded rectangle. A zoom given alone
// keeps the centre as it was, however far the map is zoomed out.
TEST_F(MapCopyStatements, CentreAndZoomComeBackBitForBit) {
  using map_copy_statements_test::MapCopyViewLines;
  const struct {
    const char *setUp;
    const char *alsoRun;   // run on the first map; its centre must not move
  } cases[] = {
      {"Map From places", ""},
      {"Map From places Width 6.666666666666667 Units \"in\" Height 5 Units \"in\"",
       "Set Map Zoom 19790.238929987256 Units \"mi\""},
      {"Map From states", "Set Map Zoom 3 Units \"km\""},
      {"Map From places, states", "Set Map Center (33.136253499999945, 2.764524499999993)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.setUp);
    unsigned error = 0;
    ASSERT_EQ(RunStatement(c.setUp, &error), 1) << error;
    const std::string before = MapCopyViewLines(PrintValue("WindowInfo(FrontWindow(), 15)"));
    if (c.alsoRun[0]) {
      ASSERT_EQ(RunStatement(c.alsoRun, &error), 1) << error;
      const std::string after = MapCopyViewLines(PrintValue("WindowInfo(FrontWindow(), 15)"));
      if (std::string(c.alsoRun).find("Zoom") != std::string::npos) {
        EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n')));
      }
    }
    std::string text = PrintValue("WindowInfo(FrontWindow(), 15)");
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
      ASSERT_EQ(RunStatement(text, &error), 1) << text << " error " << error;
      const std::string again = PrintValue("WindowInfo(FrontWindow(), 15)");
      EXPECT_EQ(MapCopyViewLines(again), MapCopyViewLines(text));
      EXPECT_EQ(again, text);
      text = again;
    }
    ASSERT_EQ(RunStatement("Close Window FrontWindow()"), 1);
  }
}

}  // namespace
