// The pictures of each kind of graph over the countries of many parts (a query of the
// fixture table), drawn by the graph window and compared with committed reference images
// (data/*.png) within a small tolerance, and saved as PNG through Save Window As. Each also
// checks what the chart must put on the picture whatever the reference says.
// scripts/make_graph_references.sh draws the references again for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "graph_support.h"
#include "pdf_support.h"
#include "windows/graph/graph_window.h"
#include "output/window_print.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/graphics/graphics.h"
#include "foundation/series_style.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

class GraphPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    ASSERT_EQ(graphtest::RunStatement("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" ReadOnly"), 1);
    ASSERT_EQ(graphtest::RunStatement("Select name, area_deg, parts * 100 \"parts100\", parts From countries "
                             "Where parts >= 8 Into many"),
              1);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
  }

  static void Make(const std::string &list, const std::string &settings) {
    ASSERT_EQ(graphtest::RunStatement("Graph " + list + " From many Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    if (!settings.empty()) {
      ASSERT_EQ(graphtest::RunStatement("Set Graph " + settings), 1) << settings;
    }
  }

  // Compares the window's picture with its reference; answers the differing pixels.
  static long Compare(const char *name) {
    cv::FwObject bitmap = cv::GetOffscreenTarget(graphtest::FrontGraph());
    EXPECT_NE(bitmap, 0);
    const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/graph/data/" + name;
    if (std::getenv("CV_REGENERATE_REFERENCES")) {
      EXPECT_EQ(cv::WriteDrawTargetPng(bitmap, ref.c_str()), 1);
    }
    const std::string out = cvtest::TempDir() + "/" + name;
    cv::WriteDrawTargetPng(bitmap, out.c_str());
    cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
    EXPECT_NE(expected, 0) << ref;
    if (!expected) return 1L << 30;
    int w = 0, h = 0, tw = 0, th = 0;
    cv::GetDrawTargetSize(expected, &w, &h);
    cv::GetDrawTargetSize(bitmap, &tw, &th);
    EXPECT_EQ(w, tw);
    EXPECT_EQ(h, th);
    long differing = 0;
    for (int y = 0; y < h && y < th; ++y)
      for (int x = 0; x < w && x < tw; ++x) differing += cv::GetDrawPixel(bitmap, x, y) != cv::GetDrawPixel(expected, x, y);
    cv::DestroyDrawTarget(expected);
    if (differing) std::printf("%s: %ld pixels differ; see %s\n", name, differing, out.c_str());
    return differing;
  }

  static long CountColour(std::uint32_t colour) {
    cv::FwObject bitmap = cv::GetOffscreenTarget(graphtest::FrontGraph());
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += cv::GetDrawPixel(bitmap, x, y) == colour;
    return n;
  }

  // The fill colour of series (or wedge) n as the automatic styles give it.
  static std::uint32_t AutomaticFill(int n) {
    cv::StyleSet s{};
    cv::DefaultStyleForIndex(n, &s, graphtest::FrontRecord()->seriesColourMode);
    return s.brush.foreColor;
  }
};

constexpr long kPictureTolerance = 576L * 384 / 200;

struct PictureCase {
  const char *file;
  const char *list;
  const char *settings;
  int filledSeries;   // automatic fills that must show (series 2 and on; 0: none)
};

TEST_F(GraphPictures, EachKindOfGraphDrawsAsItsReference) {
  const PictureCase cases[] = {
      {"bar.png", "name, area_deg, parts100", "", 2},
      {"column.png", "name, area_deg, parts100", "Rotated Off Value Axis Major Grid On", 2},
      {"column_stacked.png", "name, area_deg, parts100", "Rotated Off Stacked", 2},
      {"bar_3d.png", "name, area_deg, parts100", "Show3D Overlapped Overlap 50", 2},
      {"line.png", "name, area_deg, parts100", "Type Line Rotated Off Droplines", 0},
      {"area_stacked.png", "name, area_deg, parts100", "Type Area Rotated Off Stacked", 2},
      {"area_3d.png", "name, area_deg, parts100", "Type Area Rotated Off Show3D", 2},
      {"pie.png", "name, area_deg", "Type Pie Angle 30", 0},
      {"scatter.png", "name, parts, area_deg", "Type XY Rotated Off Value Axis Major Grid On", 0},
  };
  for (const PictureCase &c : cases) {
    SCOPED_TRACE(c.file);
    Make(c.list, c.settings);
    EXPECT_LT(Compare(c.file), kPictureTolerance);
    for (int k = 2; k <= c.filledSeries && k <= 3; ++k) EXPECT_GT(CountColour(AutomaticFill(k)), 200) << k;
    cv::CloseAppWindow(graphtest::FrontGraph());
  }
}

TEST_F(GraphPictures, ATemplateGraphDrawsItsItemsWhereTheyStand) {
  const std::string folder = cvtest::FreshFolder("graph-kit-pictures");
  cvtest::WriteWhole(folder + "/look.3tf", "!graph template 1\nSet Graph Type Bar Rotated Off\n");
  ASSERT_EQ(graphtest::RunStatement("Graph name, area_deg, parts100 From many Using \"" + folder +
                           "/look.3tf\" Series In Columns Width 6 Units \"in\" Height 4 Units \"in\""),
            1);
  const struct {
    const char *file;
    const char *settings;
  } cases[] = {
      {"kit.png", "Title \"Area and parts\" Subtitle \"Countries of eight parts or more\" "
                  "Footnote \"Source: the world fixture\" Legend On Legend Title \"Series\""},
      {"kit_moved.png", "Frame Legend (1000, 12000) (6000, 16000) Frame Area (7000, 2000) (19000, 15000) "
                        "Frame Title (500, 17500) (5000, 19500)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(graphtest::RunStatement(std::string("Set Graph ") + c.settings), 1);
    EXPECT_LT(Compare(c.file), kPictureTolerance);
    // The legend's swatches show inside the legend, in the series' fills.
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    const cv::IntRect legend = cv::KitItemRect(g, cv::kKitLegend);
    const cv::IntPoint a = cv::GraphToDevice(g, legend.x1, legend.y2), b = cv::GraphToDevice(g, legend.x2, legend.y1);
    cv::FwObject bitmap = cv::GetOffscreenTarget(graphtest::FrontGraph());
    for (int k = 2; k <= 3; ++k) {
      long n = 0;
      for (int y = a.y; y <= b.y; ++y)
        for (int x = a.x; x <= b.x; ++x) n += cv::GetDrawPixel(bitmap, x, y) == AutomaticFill(k);
      EXPECT_GT(n, 20) << k;
    }
  }
}

TEST_F(GraphPictures, APieShowsEveryRowInItsWedgeColour) {
  Make("name, area_deg", "Type Pie");
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_EQ(g->wedges.size(), 5u);
  // Antarctica holds most of the area: its wedge is the largest.
  long largest = 0;
  int largestRow = 0;
  for (int row = 1; row <= 5; ++row) {
    const long n = CountColour(g->wedges[static_cast<std::size_t>(row - 1)].brush.foreColor);
    EXPECT_GT(n, 100) << row;
    if (n > largest) {
      largest = n;
      largestRow = row;
    }
  }
  EXPECT_EQ(cv::GraphRowLabel(g, largestRow), "Antarctica");
  // A pie of zeros draws nothing but its title.
  ASSERT_EQ(graphtest::RunStatement("Graph name, area_deg * 0 From many"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie"), 1);
  EXPECT_TRUE(graphtest::FrontRecord()->items.empty());
}

// A wedge too thin to reach from one pixel of the rim to the next (a row of a ten
// millionth of the total, or of a share that rounds its two rim points together) stays a
// sliver: it never covers the pie drawn before it.
TEST_F(GraphPictures, AWedgeThinnerThanAPixelStaysASliver) {
  const std::string folder = cvtest::FreshFolder("graph-pie-sliver");
  graphtest::MakeTable(folder, "slices", {"v"}, {{"big", {1000}}, {"mid", {300}}, {"tiny", {0.0001}}});
  ASSERT_EQ(graphtest::RunStatement("Graph label, v From slices Width 6 Units \"in\" Height 4 Units \"in\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->wedges.size(), 3u);
  const long big = CountColour(g->wedges[0].brush.foreColor);
  const long mid = CountColour(g->wedges[1].brush.foreColor);
  const long tiny = CountColour(g->wedges[2].brush.foreColor);
  EXPECT_GT(big, 3 * mid);
  EXPECT_GT(mid, 1000);
  EXPECT_LT(tiny, 50);
}

// Values whose sum passes the largest double still share the circle as they stand to each
// other: two of 1e308 (whatever their signs) are two halves.
TEST_F(GraphPictures, APieOfHugeValuesSharesItsCircle) {
  const std::string folder = cvtest::FreshFolder("graph-pie-huge");
  const struct {
    const char *table;
    double first, second;
  } cases[] = {{"huge", 1, 1}, {"signs", -1, 1.5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    graphtest::MakeTable(folder, c.table, {"v"}, {{"one", {c.first}}, {"two", {c.second}}});
    ASSERT_EQ(graphtest::RunStatement(std::string("Graph label, v * 1e308 From ") + c.table +
                                      " Width 4 Units \"in\" Height 3 Units \"in\""),
              1);
    ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie"), 1);
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->wedges.size(), 2u);
    const long one = CountColour(g->wedges[0].brush.foreColor), two = CountColour(g->wedges[1].brush.foreColor);
    const double share = static_cast<double>(one) / std::max(1L, one + two);
    const double expected = std::fabs(c.first) / (std::fabs(c.first) + std::fabs(c.second));
    EXPECT_GT(one + two, 5000);
    EXPECT_NEAR(share, expected, 0.03);
    cv::CloseAllAppWindows();
  }
}

// A stack of values whose running sums pass the largest double keeps its value axis, flat
// or in 3D: the axis ends where the values stand (never at infinity), and each series fills
// its own part, the top one standing at the axis's end.
TEST_F(GraphPictures, AStackOfHugeValuesKeepsItsAxis) {
  const std::string folder = cvtest::FreshFolder("graph-stack-huge");
  graphtest::MakeTable(folder, "tall", {"v"}, {{"one", {1}}, {"two", {1.5}}, {"three", {1}}});
  for (const char *settings : {"Type Area Stacked On Show3D Off", "Type Area Stacked On Show3D On"}) {
    SCOPED_TRACE(settings);
    ASSERT_EQ(graphtest::RunStatement("Graph label, v * 1e308, v * 1e308 From tall Width 4 Units \"in\" "
                                      "Height 3 Units \"in\""),
              1);
    ASSERT_EQ(graphtest::RunStatement(std::string("Set Graph ") + settings), 1);
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    const cv::GraphAxisRecord &axis = g->s.valueAxis;
    EXPECT_TRUE(std::isfinite(axis.minimum) && std::isfinite(axis.maximum));
    EXPECT_GT(axis.maximum - axis.minimum, 1e307);
    EXPECT_TRUE(std::isfinite(axis.majorUnit) && axis.majorUnit > 0);
    for (int k : {1, 2}) EXPECT_GT(CountColour(g->series[static_cast<std::size_t>(k)].brush.foreColor), 2000) << k;
    cv::CloseAllAppWindows();
  }
}

// Long row labels take room around a pie, never the pie itself: beside a template's legend
// in a small window, as in a graph of its own, the pie keeps at least half of its plot's
// width and height.
TEST_F(GraphPictures, LongLabelsLeaveThePieItsRoom) {
  const std::string folder = cvtest::FreshFolder("graph-pie-labels");
  cvtest::WriteWhole(folder + "/pie.3tf", "!graph template 1\nSet Graph Type Pie Angle 90 Legend On\n");
  graphtest::MakeTable(folder, "long", {"v"},
                       {{"WWWWWWWWWWWW", {40}}, {"MMMMMMMMMMMM", {30}}, {"WWWWWWWWWWWM", {30}}});
  const std::string using_ = " Using \"" + folder + "/pie.3tf\" Series In Columns";
  const std::string cases[] = {using_ + " Width 4 Units \"in\" Height 3 Units \"in\"",
                               " Width 2.5 Units \"in\" Height 2 Units \"in\""};
  for (const std::string &clauses : cases) {
    SCOPED_TRACE(clauses);
    ASSERT_EQ(graphtest::RunStatement("Graph label, v From long" + clauses), 1);
    ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie"), 1);
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    const cv::IntPoint a = cv::GraphToDevice(g, g->s.plot.x1, g->s.plot.y2);
    const cv::IntPoint b = cv::GraphToDevice(g, g->s.plot.x2, g->s.plot.y1);
    const long side = std::min(b.x - a.x, b.y - a.y) / 2;
    long filled = 0;
    for (std::size_t row = 0; row < 3; ++row) filled += CountColour(g->wedges[row].brush.foreColor);
    // A round pie of half the plot's smaller side across covers pi / 4 of its square.
    EXPECT_GT(filled, side * side * 7 / 10) << side;
    cv::CloseAllAppWindows();
  }
}

// Values beyond the limits the user gave the value axis stop at the plot's edge: no bar,
// area, line or symbol runs over the title or the axis labels.
TEST_F(GraphPictures, ValuesBeyondTheAxisLimitsStayInsideThePlot) {
  const char *cases[] = {
      "Rotated Off Value Axis Max 10",
      "Rotated Off Value Axis Min 60",
      "Rotated On Value Axis Max 10",
      "Rotated Off Show3D Value Axis Max 10",
      "Type Area Rotated Off Value Axis Max 10",
      "Type Line Rotated Off Value Axis Min 60 Max 100",
  };
  for (const char *settings : cases) {
    SCOPED_TRACE(settings);
    Make("name, area_deg", settings);
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    const cv::GraphSeriesRecord &s = g->series[1];
    const std::uint32_t colours[] = {s.brush.foreColor, s.line.color, s.symbol.color};
    // The plot's rectangle on the picture, widened by the depth of 3D bars and by the
    // half of a symbol that a point on its edge shows.
    const cv::IntPoint a = cv::GraphToDevice(g, g->s.plot.x1, g->s.plot.y2 + cv::kGraphDepth);
    const cv::IntPoint b = cv::GraphToDevice(g, g->s.plot.x2 + cv::kGraphDepth, g->s.plot.y1);
    const int margin = 12;
    cv::FwObject bitmap = cv::GetOffscreenTarget(graphtest::FrontGraph());
    int w = 0, h = 0;
    cv::GetDrawTargetSize(bitmap, &w, &h);
    long outside = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x >= a.x - margin && x <= b.x + margin && y >= a.y - margin && y <= b.y + margin) continue;
        const std::uint32_t p = cv::GetDrawPixel(bitmap, x, y) & 0xFFFFFF;
        for (std::uint32_t c : colours) outside += p == (c & 0xFFFFFF) && c != 0;
      }
    EXPECT_EQ(outside, 0);
    cv::CloseAllAppWindows();
  }
}

TEST_F(GraphPictures, ABarGraphOfPartOfItsLabelAxisPlotsOnlyThoseRows) {
  Make("name, area_deg", "Rotated Off Label Axis Min 3 Max 5");
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_EQ(g->items.size(), 3u);
  EXPECT_EQ(g->items[0].row, 3);
  EXPECT_EQ(g->items[2].row, 5);
  // An XY row whose X lies outside the label axis plots no point.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type XY Label Axis Min 2000 Max 5000"), 1);
  g = graphtest::FrontRecord();
  EXPECT_TRUE(g->items.empty());
}

TEST_F(GraphPictures, TheLegendShowsAnEntryPerSeriesOrWedge) {
  Make("name, area_deg, parts100", "");
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  cv::FwObject target = cv::CreateImageDrawTarget(400, 300);
  ASSERT_NE(target, 0);
  int w = 0, h = 0;
  cv::MeasureGraphLegend(target, g, &w, &h);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  auto count = [&](std::uint32_t colour) {
    long n = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) n += cv::GetDrawPixel(target, x, y) == colour;
    return n;
  };
  cv::DrawGraphLegend(target, g, 0, 0);
  EXPECT_GT(count(AutomaticFill(2)), 20);
  EXPECT_GT(count(AutomaticFill(3)), 20);
  // A title and subtitle make it taller.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Legend Title \"Area\" Subtitle \"and parts\""), 1);
  int w2 = 0, h2 = 0;
  cv::MeasureGraphLegend(target, g, &w2, &h2);
  EXPECT_GT(h2, h);
  // A pie's legend has a line for each of its five rows, in the wedges' colours.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie"), 1);
  int w3 = 0, h3 = 0;
  cv::MeasureGraphLegend(target, g, &w3, &h3);
  EXPECT_GT(h3, h2);
  cv::ClearDrawTarget(target, 0xFFFFFF);
  cv::DrawGraphLegend(target, g, 0, 0);
  ASSERT_EQ(g->wedges.size(), 5u);
  for (const cv::GraphWedgeStyle &wedge : g->wedges) EXPECT_GT(count(wedge.brush.foreColor), 20);
  cv::DestroyDrawTarget(target);
}

TEST_F(GraphPictures, SaveWindowAsWritesThePictureAsPng) {
  Make("name, area_deg, parts100", "Rotated Off");
  const std::string out = cvtest::FreshFolder("graph-save") + "/graph.png";
  ASSERT_EQ(graphtest::RunStatement("Save Window FrontWindow() As \"" + out + "\" Type \"PNG\" Width 4 Units \"in\" Height 3 Units \"in\""),
            1);
  cv::FwObject image = cv::LoadPngDrawTarget(out.c_str());
  ASSERT_NE(image, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(image, &w, &h);
  EXPECT_EQ(w, 384);
  EXPECT_EQ(h, 288);
  long fill = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) fill += cv::GetDrawPixel(image, x, y) == AutomaticFill(2);
  EXPECT_GT(fill, 200);
  cv::DestroyDrawTarget(image);
  // The window keeps its own layout.
  int rect[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(graphtest::FrontGraph(), rect);
  EXPECT_EQ(graphtest::FrontRecord()->device.x2, rect[2]);
}

// The window's border frames its own picture: the export's Border in a saved image, the
// printer's on a printed page, each only where it is on; the graph lies inside the frame.
TEST_F(GraphPictures, TheWindowsBorderFramesItsSavedAndPrintedPicture) {
  Make("name, area_deg, parts100", "Rotated Off");
  const std::string folder = cvtest::FreshFolder("graph-border");
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "export border on" : "export border off");
    ASSERT_EQ(graphtest::RunStatement(std::string("Set Window FrontWindow() Export Border ") + (on ? "On" : "Off")), 1);
    const std::string png = folder + (on ? "/on.png" : "/off.png");
    ASSERT_EQ(graphtest::RunStatement("Save Window FrontWindow() As \"" + png +
                                      "\" Type \"PNG\" Width 200 Units \"pt\" Height 100 Units \"pt\" Resolution 72"),
              1);
    cv::FwObject image = cv::LoadPngDrawTarget(png.c_str());
    ASSERT_NE(image, 0);
    int w = 0, h = 0;
    cv::GetDrawTargetSize(image, &w, &h);
    ASSERT_EQ(w, 200);
    ASSERT_EQ(h, 100);
    // Every pixel of the outermost ring is black with the border, none without it.
    long black = 0, ring = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (x != 0 && y != 0 && x != w - 1 && y != h - 1) continue;
        ++ring;
        black += (cv::GetDrawPixel(image, x, y) & 0xFFFFFF) == 0;
      }
    EXPECT_EQ(black, on ? ring : 0);
    // Inside the frame the graph's own white background.
    EXPECT_EQ(cv::GetDrawPixel(image, 1, 50) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(cv::GetDrawPixel(image, 198, 1) & 0xFFFFFF, 0xFFFFFFu);
    cv::DestroyDrawTarget(image);
  }
  // On paper: the frame is the printed picture's outline, a column of ink the picture's
  // whole height at its left; without it the graph's white margin leaves no such column.
  // The last case turns the border on in the print dialog's Advanced options (the box
  // "Print the window's border") from a window whose border is off.
  struct PrintCase {
    const char *name;
    const char *border;
    bool dialog, on;
  };
  const PrintCase prints[] = {
      {"printer border on", "On", false, true},
      {"printer border off", "Off", false, false},
      {"border ticked in the print dialog", "Off", true, true},
  };
  for (const PrintCase &c : prints) {
    SCOPED_TRACE(c.name);
    const bool on = c.on;
    ASSERT_EQ(graphtest::RunStatement(std::string("Set Window FrontWindow() Printer Border ") + c.border), 1);
    const std::string pdf = folder + "/" + std::to_string(&c - prints) + ".pdf";
    if (c.dialog) {
      cv::PushScriptedDialog({cv::kPrintDialog, {cv::FwPress(256), cv::FwPress(1)}, true});
      cv::PushScriptedDialog({cv::kPrintAdvancedDialog, {cv::FwPress(6), cv::FwPress(1)}, true});
    }
    ASSERT_EQ(graphtest::RunStatement("PrintWin Window FrontWindow()" + std::string(c.dialog ? " Interactive" : "") +
                                      " File \"" + pdf + "\""),
              1);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
    outputtest::RenderedPage page;
    ASSERT_TRUE(outputtest::RenderPdf(pdf, &page));
    const int pw = static_cast<int>(page.width), ph = static_cast<int>(page.height);
    auto inked = [&](int x, int y) {
      const std::uint32_t c = page.At(x, y);
      return ((c >> 16) & 255) < 240 || ((c >> 8) & 255) < 240 || (c & 255) < 240;
    };
    int left = pw, top = ph, bottom = -1;
    for (int y = 0; y < ph; ++y)
      for (int x = 0; x < pw; ++x)
        if (inked(x, y)) {
          left = std::min(left, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GT(bottom, top);
    int column = 0;
    for (int y = top; y <= bottom; ++y) column += inked(left, y) ? 1 : 0;
    if (on)
      EXPECT_GT(column, 0.95 * (bottom - top + 1));
    else
      EXPECT_LT(column, 0.5 * (bottom - top + 1));
  }
  // In a layout's frame the frame's own pen is the border: a frame without one shows the
  // graph unframed, whatever the graph's Border says.
  ASSERT_EQ(graphtest::RunStatement("Set Window FrontWindow() Export Border On"), 1);
  ASSERT_EQ(graphtest::RunStatement("Dim framedGraph As Integer"), 1);
  ASSERT_EQ(graphtest::RunStatement("framedGraph = FrontWindow()"), 1);
  ASSERT_EQ(graphtest::RunStatement("Layout"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set CoordSys Layout Units \"in\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Create Frame Into Window FrontWindow() (1, 1) (4, 3) Pen (1, 1, 0) From Window framedGraph"), 1);
  const std::string layout = folder + "/layout.png";
  ASSERT_EQ(graphtest::RunStatement("Save Window FrontWindow() As \"" + layout + "\" Type \"PNG\" Resolution 72"), 1);
  cv::FwObject page = cv::LoadPngDrawTarget(layout.c_str());
  ASSERT_NE(page, 0);
  // The frame's left and top edges (an inch in, 72 pixels), a pixel either side.
  long black = 0;
  for (int d = 71; d <= 73; ++d)
    for (int t = 100; t < 200; ++t) {
      black += (cv::GetDrawPixel(page, d, t) & 0xFFFFFF) == 0;
      black += (cv::GetDrawPixel(page, t, d) & 0xFFFFFF) == 0;
    }
  EXPECT_LT(black, 20);
  cv::DestroyDrawTarget(page);
}

}  // namespace

namespace {

// Where a value of an axis stands on the picture along that axis, read from two of its
// major ticks: the drawn labels say where each value is.
double DeviceAlongAxis(const cv::GraphWindowRecord *g, const cv::GraphAxisRecord &axis,
                       const std::vector<cv::GraphAxisTick> &ticks, double value) {
  const cv::GraphAxisTick *a = nullptr, *b = nullptr;
  for (const cv::GraphAxisTick &t : ticks) {
    if (!t.major) continue;
    if (!a) a = &t;
    else if (std::fabs(t.value - a->value) > 1e-9) b = &t;
  }
  if (!a || !b) return NAN;
  const auto at = [&](const cv::GraphAxisTick &t) {
    const cv::IntRect &r = axis.rect;
    const cv::IntPoint d = axis.vertical
                               ? cv::GraphToDevice(g, r.x1, r.y1 + static_cast<std::int32_t>(std::lround((r.y2 - r.y1) * t.fraction)))
                               : cv::GraphToDevice(g, r.x1 + static_cast<std::int32_t>(std::lround((r.x2 - r.x1) * t.fraction)), r.y1);
    return static_cast<double>(axis.vertical ? d.y : d.x);
  };
  return at(*a) + (value - a->value) / (b->value - a->value) * (at(*b) - at(*a));
}

}  // namespace

// Each point of an XY graph stands where its axis labels put its X and its Y, whichever way
// the graph is turned (a rotated graph runs its label axis down the picture).
TEST_F(GraphPictures, XYPointsStandAtTheirAxisLabels) {
  for (const char *settings : {"Type XY Rotated Off", "Type XY Rotated On"}) {
    SCOPED_TRACE(settings);
    Make("name, parts, area_deg", settings);
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    cv::FwObject bitmap = cv::GetOffscreenTarget(graphtest::FrontGraph());
    const auto xTicks = cv::GraphAxisTicks(g, bitmap, true);
    const auto yTicks = cv::GraphAxisTicks(g, bitmap, false);
    ASSERT_FALSE(g->items.empty());
    for (const cv::GraphItemShape &item : g->items) {
      ASSERT_EQ(item.outline.size(), 4u);
      const double cx = (item.outline[0].x + item.outline[2].x) / 2.0;
      const double cy = (item.outline[0].y + item.outline[2].y) / 2.0;
      const double x = cv::GraphValue(g, item.row, 1), y = cv::GraphValue(g, item.row, item.series);
      const double onX = DeviceAlongAxis(g, g->s.labelAxis, xTicks, x);
      const double onY = DeviceAlongAxis(g, g->s.valueAxis, yTicks, y);
      EXPECT_NEAR(g->s.labelAxis.vertical ? cy : cx, onX, 2.0) << "row " << item.row << " x " << x;
      EXPECT_NEAR(g->s.valueAxis.vertical ? cy : cx, onY, 2.0) << "row " << item.row << " y " << y;
    }
    cv::CloseAppWindow(graphtest::FrontGraph());
  }
}

// A rotated XY graph of wide X values over narrow Y values shows its X labels whole.
TEST_F(GraphPictures, ARotatedXYGraphShowsItsXLabelsWhole) {
  Make("name, area_deg * 1000 \"wide\", parts / 1000 \"narrow\"", "Type XY Rotated On");
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  cv::FwObject bitmap = cv::GetOffscreenTarget(graphtest::FrontGraph());
  int labels = 0;
  for (const cv::GraphAxisTick &t : cv::GraphAxisTicks(g, bitmap, true)) {
    if (!t.major) continue;
    ++labels;
    EXPECT_EQ(t.label.find("..."), std::string::npos) << t.label;
  }
  EXPECT_GE(labels, 2);
}
