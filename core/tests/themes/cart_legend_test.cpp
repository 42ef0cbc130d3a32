// Cartographic legends through the interpreter on the fixture tables: frames for a theme
// layer and for plain layers, the legend functions, the placement of frames (flowed in
// columns or lines, in a grid, at their own places), the statements refused whole, the
// changes of Alter, Set and Remove, the legend following its map, the picture, and the
// workspace text that makes the legend again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "themes/cart_legend.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"
#include "legend_windows_support.h"
#include "test_support.h"
#include "theme_pictures_support.h"
#include "windows/registry/window_registry.h"

namespace {

std::vector<std::string> g_cartOut;
void CartEcho(const char *text) { g_cartOut.push_back(text); }

int CartRun(const std::string &text, unsigned *error = nullptr) {
  cv::ClearErrors();
  cv::SetErrorReportMode(2);
  const int ok = cv::RunStatementQuiet(text.c_str(), 0);
  if (error) *error = cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0;
  cv::ClearErrors();
  return ok;
}

std::string CartEval(const std::string &expression) {
  g_cartOut.clear();
  cv::MessageEchoSink previous = cv::SetMessageEchoSink(CartEcho);
  unsigned error = 0;
  const int ok = CartRun("Print " + expression, &error);
  cv::SetMessageEchoSink(previous);
  if (!ok) return "error " + std::to_string(error);
  return g_cartOut.empty() ? "" : g_cartOut.back();
}

std::string CartId(cv::FwObject w) { return std::to_string(static_cast<long long>(w)); }

cv::CartLegendRecord *CartOnly() {
  const std::vector<cv::FwObject> all = themetest::CartLegendWindows();
  return all.size() == 1 ? cv::GetCartLegendRecord(all[0]) : nullptr;
}

// Layer 1 a ranges theme of states, 2 states, 3 countries.
class CartLegend : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::InitUserFolders();
    cv::SetScreenResolution(96, 96);
    cv::ResetDisplayScale();
    cv::InitFonts();
    cv::LoadVectorSymbols();
    if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
    for (const char *t : {"world/countries.tab", "us/states.tab"})
      ASSERT_EQ(CartRun("Open Table \"" + cvtest::FixturePath(t) + "\""), 1) << t;
    ASSERT_EQ(CartRun("Map From states, countries"), 1);
    ASSERT_EQ(CartRun("Shade 1 With area_sqdeg Ranges 0 : 1.5 Brush (2, 16711680, 16777215), "
                      "1.5 : 10 Brush (2, 65280, 16777215), 10 : 200.25 Brush (2, 255, 16777215)"),
              1);
    map_ = cv::GetTopWindowOfType(cv::kWinMap);
    ASSERT_NE(map_, 0);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  // A legend of the theme and of countries with two rows of its own.
  int MakeLegend(const std::string &clauses = "Portrait") {
    unsigned error = 0;
    const int ok = CartRun("Create Cartographic Legend From Window " + CartId(map_) + " " + clauses +
                               " Frame From Layer 1 Border Pen (1, 2, 0)"
                               " Frame From Layer 3 Title \"World\" Subtitle \"of %layer%\" Border Pen (1, 2, 0)"
                               " Style Font (\"Arial\", 0, 8, 0) NoRefresh"
                               " Text \"Land\" Region Pen (1, 2, 0) Brush (2, 65280, 16777215)"
                               " Text \"Coast\\nline\" Line Pen (2, 2, 255)",
                           &error);
    last_error_ = error;
    return ok;
  }
  cv::FwObject map_ = 0;
  unsigned last_error_ = 0;
};

TEST(CartLegendTexts, Placeholders) {
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"%layer%", "states"},
      {"Legend of %layer% and %layer%", "Legend of states and states"},
      {"\\%layer% stays", "%layer% stays"},
      {"no placeholder", "no placeholder"},
      {"%lay", "%lay"},
  };
  for (const Case &c : cases) EXPECT_EQ(cv::ReplaceCartPlaceholder(c.text, "%layer%", "states"), c.expected) << c.text;
  EXPECT_EQ(cv::ReplaceCartPlaceholder(std::string(300, 'x'), "%layer%", "s").size(), 255u);
}

TEST_F(CartLegend, CreateAndReadThroughFunctions) {
  ASSERT_EQ(MakeLegend(), 1) << last_error_;
  ASSERT_EQ(themetest::CartLegendWindows().size(), 1u);
  const std::string w = CartId(themetest::CartLegendWindows()[0]);
  // The legend is the front window a program names.
  EXPECT_EQ(CartEval("FrontWindow() = " + w), "T");
  struct Case {
    std::string expression;
    std::string expected;
  } cases[] = {
      {"LegendInfo(" + w + ", 1) = " + CartId(map_), "T"},
      {"LegendInfo(" + w + ", 2)", "1"},
      {"LegendInfo(" + w + ", 3)", "2"},
      {"LegendInfo(" + w + ", 4)", "0"},
      {"LegendFrameInfo(" + w + ", 1, 1)", "2"},
      {"LegendFrameInfo(" + w + ", 2, 1)", "1"},
      {"LegendFrameInfo(" + w + ", 2, 2)", "3"},
      {"LegendFrameInfo(" + w + ", 2, 3)", "F"},
      {"LegendFrameInfo(" + w + ", 2, 8)", "World"},
      {"LegendFrameInfo(" + w + ", 2, 10)", "of countries"},
      {"LegendFrameInfo(" + w + ", 1, 13)", "0"},
      {"LegendFrameInfo(" + w + ", 2, 13)", "2"},
      {"LegendFrameInfo(" + w + ", 1, 15)", ""},
      {"LegendStyleInfo(" + w + ", 2, 1, 1)", "Land"},
      {"LegendStyleInfo(" + w + ", 2, 2, 1)", "Coast\nline"},
      {"LegendInfo(" + CartId(map_) + ", 1)", "error 4112"},
      {"LegendFrameInfo(" + w + ", 0, 1)", "error 4120"},
      {"LegendStyleInfo(" + w + ", 1, 1, 1)", "error 4128"},
      {"LegendStyleInfo(" + w + ", 2, 0, 1)", "error 4113"},
      {"LegendInfo(" + w + ", 9)", "error 644"},
  };
  for (const Case &c : cases) EXPECT_EQ(CartEval(c.expression), c.expected) << c.expression;
}

// A style row's sample read as an object: its kind and styles those of the row, standing
// inside its frame in the legend's inches; a collection row gives one collection.
TEST_F(CartLegend, StyleRowSamplesAreObjects) {
  unsigned error = 0;
  ASSERT_EQ(CartRun("Create Cartographic Legend From Window " + CartId(map_) +
                        " Frame From Layer 3 Title \"Samples\" Style NoRefresh"
                        " Text \"Land\" Region Pen (1, 2, 0) Brush (2, 65280, 16777215)"
                        " Text \"Coast\" Line Pen (2, 2, 255)"
                        " Text \"Town\" Symbol (35, 16711680, 12)"
                        " Text \"All\" Collection Symbol (34, 255, 10) Line Pen (1, 2, 0)"
                        " Region Pen (1, 2, 0) Brush (2, 255, 16777215)",
                    &error),
            1)
      << error;
  const std::string w = CartId(themetest::CartLegendWindows()[0]);
  ASSERT_EQ(CartRun("Set CoordSys NonEarth Units \"in\" Bounds (0, 0) (600, 600)"), 1);
  ASSERT_EQ(CartRun("Set Paper Units \"in\""), 1);
  auto sample = [&](int row) { return "LegendStyleInfo(" + w + ", 1, " + std::to_string(row) + ", 3)"; };
  const std::string frameX = "LegendFrameInfo(" + w + ", 1, 4)", frameY = "LegendFrameInfo(" + w + ", 1, 5)";
  const std::string frameR = frameX + " + LegendFrameInfo(" + w + ", 1, 6)";
  const std::string frameB = frameY + " - LegendFrameInfo(" + w + ", 1, 7)";
  struct Case {
    std::string expression;
    std::string expected;
  } cases[] = {
      // Rectangle 8, line 3, point 5, collection 12, with the row's styles.
      {"ObjectInfo(" + sample(1) + ", 1)", "8"},
      {"ObjectInfo(" + sample(2) + ", 1)", "3"},
      {"ObjectInfo(" + sample(3) + ", 1)", "5"},
      {"ObjectInfo(" + sample(4) + ", 1)", "12"},
      {"StyleAttr(ObjectInfo(" + sample(1) + ", 3), 2)", "65,280"},
      {"StyleAttr(ObjectInfo(" + sample(2) + ", 2), 4)", "255"},
      {"StyleAttr(ObjectInfo(" + sample(3) + ", 2), 1)", "35"},
      // The collection's region, polyline and multipoint parts.
      {"ObjectInfo(ObjectInfo(" + sample(4) + ", 8), 1)", "7"},
      {"ObjectInfo(ObjectInfo(" + sample(4) + ", 9), 1)", "4"},
      {"ObjectInfo(ObjectInfo(" + sample(4) + ", 10), 1)", "11"},
      // Each sample inside its frame, the rows one below the other.
      {"ObjectGeography(" + sample(1) + ", 1) > " + frameX + " And ObjectGeography(" + sample(1) + ", 3) < " +
           frameR,
       "T"},
      {"ObjectGeography(" + sample(1) + ", 4) < " + frameY + " And ObjectGeography(" + sample(4) + ", 2) > " +
           frameB,
       "T"},
      {"ObjectGeography(" + sample(2) + ", 2) < ObjectGeography(" + sample(1) + ", 2)", "T"},
      {"CentroidY(" + sample(3) + ") < ObjectGeography(" + sample(2) + ", 2)", "T"},
      {"LegendStyleInfo(" + w + ", 1, 5, 3)", "error 4113"},
  };
  for (const Case &c : cases) EXPECT_EQ(CartEval(c.expression), c.expected) << c.expression;
}

// Frames flowed down a column with 0.1 inch between bordered frames, across a line, in a
// grid of columns, and at their own places in a custom legend.
TEST_F(CartLegend, FramesArePlacedByTheArrangement) {
  ASSERT_EQ(MakeLegend("Portrait"), 1) << last_error_;
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  const cv::CartFrame *a = r->frames[0].get(), *b = r->frames[1].get();
  EXPECT_NEAR(a->x, 30.0, 1e-9);
  EXPECT_NEAR(a->y, 570.0, 1e-9);
  EXPECT_GT(a->width, 0.3);
  EXPECT_GT(b->height, 0.3);
  EXPECT_NEAR(b->x, a->x, 1e-9);
  EXPECT_NEAR(b->y, a->y - a->height - 0.1, 1e-9);
  const std::string w = CartId(themetest::CartLegendWindows()[0]);
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Landscape"), 1);
  EXPECT_NEAR(b->y, a->y, 1e-9);
  EXPECT_NEAR(b->x, a->x + a->width + 0.1, 1e-9);
  EXPECT_EQ(CartEval("LegendInfo(" + w + ", 2)"), "2");
  // Two columns of two frames: the grid's cells touch.
  ASSERT_EQ(CartRun("Add Cartographic Frame Window " + w + " Frame From Layer 2"), 1);
  ASSERT_EQ(r->frames.size(), 3u);
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Portrait Columns 2"), 1);
  const cv::CartFrame *c = r->frames[2].get();
  EXPECT_NEAR(b->x, a->x, 1e-9);
  EXPECT_NEAR(b->y, a->y - a->height, 1e-9);
  EXPECT_NEAR(c->x, a->x + std::max(a->width, b->width), 1e-9);
  EXPECT_NEAR(c->y, a->y, 1e-9);
  // Moving a frame makes the legend custom.
  ASSERT_EQ(CartRun("Alter Cartographic Frame Window " + w + " Id 3 Position (40, 500) Units \"in\""), 1);
  EXPECT_NEAR(c->x, 40.0, 1e-9);
  EXPECT_NEAR(c->y, 500.0, 1e-9);
  EXPECT_EQ(CartEval("LegendInfo(" + w + ", 2)"), "3");
}

TEST_F(CartLegend, CustomLegendPlacesFramesAtTheirPositions) {
  unsigned error = 0;
  ASSERT_EQ(CartRun("Create Cartographic Legend Custom Frame From Layer 1 Position (-5, 100) Units \"in\" "
                    "Frame From Layer 3 Position (10, 200) Units \"in\"",
                    &error),
            1)
      << error;
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->arrangement, -1);
  // Pulled into the legend area at its left edge.
  EXPECT_NEAR(r->frames[0]->x, 0.0, 1e-9);
  EXPECT_NEAR(r->frames[0]->y, 100.0, 1e-9);
  EXPECT_NEAR(r->frames[1]->x, 10.0, 1e-9);
  EXPECT_NEAR(r->frames[1]->y, 200.0, 1e-9);
  // A legend made without a size opens 2.5 by 2.5 inches.
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(cv::GetWindowPlacementInches(themetest::CartLegendWindows()[0], &x, &y, &w, &h));
  EXPECT_NEAR(w, 2.5, 0.02);
  EXPECT_NEAR(h, 2.5, 0.02);
}

// Statements refused anywhere leave every legend as it was and make no window.
TEST_F(CartLegend, RefusedStatementsChangeNothing) {
  const std::string create = "Create Cartographic Legend From Window " + CartId(map_);
  struct Refused {
    std::string statement;
    unsigned message;
  } creations[] = {
      {create + " Portrait", 301},
      {create + " Frame From Layer 1 Frame From Layer 1", 4119},
      {create + " Frame From Layer 9", 4120},
      {create + " Frame From Layer 3 Position (1, 1)", 301},
      {create + " Custom Frame From Layer 3", 301},
      {create + " Frame From Layer 3 Using Column nosuchcolumn", 1465},
      {create + " Frame From Layer 3 Using", 1464},
      {create + " Frame From Layer 3 Style Text \"a\" Region Pen (1, 2, 0)", 301},
      {create + " Frame From Layer 3 Style Text \"a\"", 301},
      {create + " Frame From Layer 3 Style NoRefresh", 301},
      {create + " Frame From Layer 3 Style Text \"a\" Collection", 301},
  };
  for (const Refused &c : creations) {
    unsigned error = 0;
    EXPECT_EQ(CartRun(c.statement, &error), 0) << c.statement;
    EXPECT_EQ(error, c.message) << c.statement;
    EXPECT_TRUE(themetest::CartLegendWindows().empty()) << c.statement;
  }
  ASSERT_EQ(MakeLegend(), 1) << last_error_;
  const std::string w = CartId(themetest::CartLegendWindows()[0]);
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  const double x0 = r->frames[1]->x, y0 = r->frames[1]->y;
  Refused changes[] = {
      {"Set Cartographic Legend Window " + w + " Frame Order 3", 4120},
      {"Set Cartographic Legend Window " + w + " Frame Order 1, 1", 4119},
      {"Set Cartographic Legend Window " + w + " Portrait Landscape", 301},
      {"Set Cartographic Legend Window " + w, 301},
      {"Set Cartographic Legend Window " + CartId(map_) + " Align", 4112},
      {"Alter Cartographic Frame Window " + w + " Id 2 Title \"x\" Style Id 9 Text \"y\"", 4113},
      {"Alter Cartographic Frame Window " + w + " Id 2 Title \"x\" Id 2 Title \"y\"", 4119},
      {"Alter Cartographic Frame Window " + w + " Id 2 Title \"x\" Style Id 1 Text \"a\" Id 1 Text \"b\"", 4121},
      {"Alter Cartographic Frame Window " + w + " Id 2 Title \"x\" Style Id 1", 301},
      {"Alter Cartographic Frame Window " + w + " Id 2 Title \"x\" Position (900, 1)", 1450},
      {"Alter Cartographic Frame Window " + w + " Id 3 Title \"x\"", 4120},
      {"Remove Cartographic Frame Window " + w + " Id 1, 5", 4120},
      {"Add Cartographic Frame Window " + w + " Frame From Layer 2 Frame From Layer 3", 4119},
  };
  for (const Refused &c : changes) {
    unsigned error = 0;
    EXPECT_EQ(CartRun(c.statement, &error), 0) << c.statement;
    EXPECT_EQ(error, c.message) << c.statement;
    ASSERT_EQ(themetest::CartLegendWindows().size(), 1u) << c.statement;
    ASSERT_EQ(r->frames.size(), 2u) << c.statement;
    EXPECT_EQ(r->frames[1]->title, "World") << c.statement;
    EXPECT_EQ(r->frames[1]->rows[0].text, "Land") << c.statement;
    EXPECT_EQ(r->frames[1]->x, x0) << c.statement;
    EXPECT_EQ(r->frames[1]->y, y0) << c.statement;
    EXPECT_EQ(r->arrangement, 0) << c.statement;
  }
}

TEST_F(CartLegend, AlterSetAndRemoveChangeTheLegend) {
  ASSERT_EQ(MakeLegend(), 1) << last_error_;
  const std::string w = CartId(themetest::CartLegendWindows()[0]);
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(CartRun("Alter Cartographic Frame Window " + w + " Id 2 Title \"All %layer%\" Font (\"Arial\", 1, 12, 255) "
                    "Border Pen (2, 2, 16711680) Style Id 2 Text \"Shore %kind%\" Line Pen (3, 2, 65280)"),
            1);
  const cv::CartFrame *f = r->frames[1].get();
  EXPECT_EQ(f->title, "All countries");
  EXPECT_EQ(f->titleFont.pointSize, 12);
  EXPECT_EQ(f->border.lineWidth, 2);
  EXPECT_EQ(f->rows[1].text, "Shore lines");
  EXPECT_EQ(f->rows[1].style.linePen.color, 65280u);
  EXPECT_EQ(f->rows[0].text, "Land");
  // Frame order by the present numbers; the legend is arranged again.
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Frame Order 2, 1 Style Size Large"), 1);
  EXPECT_EQ(r->frames[0]->title, "All countries");
  EXPECT_EQ(CartEval("LegendInfo(" + w + ", 4)"), "1");
  EXPECT_NEAR(r->frames[0]->y, 570.0, 1e-9);
  // Redraw Off keeps the window's picture until Redraw On.
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Redraw Off"), 1);
  EXPECT_TRUE(r->redrawOff);
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Redraw"), 1);
  EXPECT_FALSE(r->redrawOff);
  ASSERT_EQ(CartRun("Remove Cartographic Frame Window " + w + " Id 1"), 1);
  ASSERT_EQ(r->frames.size(), 1u);
  EXPECT_EQ(CartEval("LegendFrameInfo(" + w + ", 1, 1)"), "2");
  // Removing the last frame takes the legend down.
  ASSERT_EQ(CartRun("Remove Cartographic Frame Window " + w + " Id 1"), 1);
  EXPECT_TRUE(themetest::CartLegendWindows().empty());
}

// A legend follows its map: a layer leaving the map takes its frame, the last frame
// leaving closes the legend, and the map closing closes it.
TEST_F(CartLegend, LegendFollowsItsMap) {
  ASSERT_EQ(MakeLegend(), 1) << last_error_;
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(CartRun("Remove Map Window " + CartId(map_) + " Layer countries"), 1);
  r = CartOnly();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->frames.size(), 1u);
  EXPECT_TRUE(cv::IsCartThemeFrame(r->frames[0].get()));
  // A theme's legend changed: its frame is measured again and the frames arranged again.
  const double narrow = r->frames[0]->width;
  ASSERT_EQ(CartRun("Set Legend Window " + CartId(map_) + " Layer 1 Title \"A much longer title for the states by area\""), 1);
  EXPECT_GT(r->frames[0]->width, narrow + 0.5);
  ASSERT_EQ(CartRun("Close Window " + CartId(map_)), 1);
  EXPECT_TRUE(themetest::CartLegendWindows().empty());
}

// Frames whose rows follow their layer: one row per style the layer's objects use, made
// again on Refresh; rows given by the program stay.
TEST_F(CartLegend, RowsFromTheLayersStyles) {
  unsigned error = 0;
  ASSERT_EQ(CartRun("Create Cartographic Legend Frame From Layer 3", &error), 1) << error;
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  const cv::CartFrame *f = r->frames[0].get();
  EXPECT_TRUE(f->automatic);
  ASSERT_FALSE(f->rows.empty());
  for (const cv::CartRow &row : f->rows) EXPECT_EQ(row.style.kind, cv::kEntryRegion);
  EXPECT_EQ(f->rows[0].text, "regions");
  const std::string w = CartId(themetest::CartLegendWindows()[0]);
  EXPECT_EQ(CartEval("LegendFrameInfo(" + w + ", 1, 3)"), "T");
  // Rows made from the layer take no style of the program's.
  ASSERT_EQ(CartRun("Alter Cartographic Frame Window " + w + " Id 1 Style Id 1 Region Pen (1, 2, 0) Brush (2, 255, 0)", &error), 0);
  EXPECT_EQ(error, 4114u);
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Refresh"), 1);
  EXPECT_FALSE(r->frames[0]->rows.empty());
}

// Titles and the style column a statement leaves out come from the legend metadata of
// the layer's table.
TEST_F(CartLegend, FrameDefaultsFromTableMetadata) {
  const std::string copy = cvtest::CopyFixtureTable("world/countries", cvtest::FreshFolder("cart_metadata"));
  unsigned error = 0;
  ASSERT_EQ(CartRun("Open Table \"" + copy + "\" As nations", &error), 1) << error;
  for (const char *key : {"SetKey \"\\Legend\\Title\" To \"All %layer%\"", "SetKey \"\\Legend\\Subtitle\" To \"by name\"",
                          "SetKey \"\\Legend\\Column\" To \"name\""})
    ASSERT_EQ(CartRun(std::string("Metadata Table nations ") + key, &error), 1) << key << " " << error;
  ASSERT_EQ(CartRun("Map From nations", &error), 1) << error;
  ASSERT_EQ(CartRun("Create Cartographic Legend Frame From Layer 1", &error), 1) << error;
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->frames[0]->title, "All nations");
  EXPECT_EQ(r->frames[0]->subtitle, "by name");
  EXPECT_EQ(r->frames[0]->styleColumn, "name");
  // What the statement gives wins.
  ASSERT_EQ(CartRun("Add Cartographic Frame Frame From Layer 1 Title \"Own\"", &error), 0);
  EXPECT_EQ(error, 4119u);
}

// The legend saved as an image: the theme's legend in its frame, the style frame's title,
// subtitle, region sample in its brush and line sample in its pen.
TEST_F(CartLegend, LegendPicture) {
  ASSERT_EQ(MakeLegend("Landscape Width 5 Units \"in\" Height 2 Units \"in\""), 1) << last_error_;
  const std::string png = cvtest::TempDir() + "/cart_legend.png";
  unsigned error = 0;
  ASSERT_EQ(CartRun("Save Window " + CartId(themetest::CartLegendWindows()[0]) + " As \"" + png + "\" Type \"PNG\"", &error), 1)
      << error;
  EXPECT_EQ(themetest::CompareWithReferencePicture(png, "cart_legend.png"), 0);
}

// The workspace makes the legend again with its frames, rows, arrangement and place, and
// the picture comes back the same.
TEST_F(CartLegend, WorkspaceMakesTheLegendAgain) {
  ASSERT_EQ(MakeLegend("Portrait Style Size Large"), 1) << last_error_;
  std::string w = CartId(themetest::CartLegendWindows()[0]);
  ASSERT_EQ(CartRun("Add Cartographic Frame Window " + w + " Frame From Layer 2 Title \"States \\%layer%\""), 1);
  ASSERT_EQ(CartRun("Set Cartographic Legend Window " + w + " Portrait Columns 2"), 1);
  const std::string folder = cvtest::FreshFolder("cart_workspace");
  const std::string before = folder + "/before.png", after = folder + "/after.png";
  unsigned error = 0;
  ASSERT_EQ(CartRun("Save Window " + w + " As \"" + before + "\" Type \"PNG\"", &error), 1) << error;
  const std::string path = folder + "/session.wor";
  ASSERT_EQ(CartRun("Save Workspace As \"" + path + "\"", &error), 1) << error;
  const std::string text = cvtest::ReadWhole(path);
  ASSERT_NE(text.find("Create Cartographic Legend"), std::string::npos) << text;
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(CartRun("Run Application \"" + path + "\"", &error), 1) << error << text;
  cv::CartLegendRecord *r = CartOnly();
  ASSERT_NE(r, nullptr) << text;
  ASSERT_EQ(r->frames.size(), 3u) << text;
  EXPECT_EQ(r->columns, 2);
  EXPECT_EQ(r->styleSize, cv::kCartLarge);
  EXPECT_EQ(r->frames[1]->title, "World");
  EXPECT_EQ(r->frames[1]->subtitle, "of countries");
  EXPECT_EQ(r->frames[2]->title, "States %layer%");
  ASSERT_EQ(r->frames[1]->rows.size(), 2u);
  EXPECT_EQ(r->frames[1]->rows[1].text, "Coast\nline");
  EXPECT_FALSE(r->frames[1]->automatic);
  EXPECT_TRUE(r->frames[2]->automatic);
  w = CartId(themetest::CartLegendWindows()[0]);
  ASSERT_EQ(CartRun("Save Window " + w + " As \"" + after + "\" Type \"PNG\"", &error), 1) << error;
  EXPECT_EQ(cvtest::ReadWhole(before), cvtest::ReadWhole(after));
}

}  // namespace
