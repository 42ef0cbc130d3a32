// Axis scaling of graphs: the automatic minimum, maximum, units and crossing for worked
// ranges, values the user fixed staying as given, and the axes of graphs made by the
// Graph statement over tables of known values (bars stand on zero, one row staggers).
// Graphs of one row, or of rows all of one value, get a scale to show their values on,
// their rows' labels, and tick labels clear of the axis titles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graph_support.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/graph/graph_window.h"
#include "foundation/paths.h"
#include "windows/registry/window_registry.h"

namespace {

// One worked range: low and high go in, the other five are the values expected back.
struct ScalingCase {
  const char *what;
  // These are written into the axis's own minimum and maximum before the call, because
  // ScaleGraphAxis reads the data range from the same fields it then overwrites with the scale.
  double low, high;
  double minimum, maximum, major, minor, cross;
};

// Gives each test prepared drawing and a new folder for its tables, and leaves no window or table
// open for the next one.
class GraphAxisScaling : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-scaling");
  }
  // Runs even when an ASSERT leaves a test early, so graphs that a failed case left open are still
  // closed. Windows go first, then the tables they draw from.
  void TearDown() override {
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
  }
  std::string folder_;
};

TEST_F(GraphAxisScaling, AutomaticScalingOfWorkedRanges) {
  // In each row the minor unit is half the major one, and the ends fall on multiples of the minor
  // unit, not always of the major: -3 to 7 with units 5 and 2.5 gives -5 to 7.5. The axes cross at
  // 0 when the scale contains it, otherwise at the minimum, as with -50 to -10, which cross at
  // -50.
  const ScalingCase cases[] = {
      {"3 to 87", 3, 87, 0, 90, 10, 5, 0},
      {"0.2 to 0.9", 0.2, 0.9, 0.2, 0.9, 0.1, 0.05, 0.2},
      {"all negative", -50, -10, -50, -10, 5, 2.5, -50},
      {"across zero", -3, 7, -5, 7.5, 5, 2.5, 0},
      {"a large range", 120, 98000, 0, 100000, 10000, 5000, 0},
      {"under one step of five", 1, 2.5, 1, 2.5, 0.5, 0.25, 1},
  };
  for (const ScalingCase &c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each case, since the call leaves its results in the record. The flags keep
    // their defaults, under which all five values are worked out.
    cv::GraphAxisRecord axis;
    axis.minimum = c.low;
    axis.maximum = c.high;
    cv::ScaleGraphAxis(&axis);
    EXPECT_NEAR(axis.minimum, c.minimum, 1e-9);
    EXPECT_NEAR(axis.maximum, c.maximum, 1e-9);
    EXPECT_NEAR(axis.majorUnit, c.major, 1e-9);
    EXPECT_NEAR(axis.minorUnit, c.minor, 1e-9);
    EXPECT_NEAR(axis.cross, c.cross, 1e-9);
  }
}

TEST_F(GraphAxisScaling, ValuesTheUserFixedStayAndADegenerateRangeIsLeftAlone) {
  cv::GraphAxisRecord axis;
  axis.minimum = 3;
  axis.maximum = 87;
  // A cleared flag marks a value as fixed. Here the minimum and major unit are fixed, while the
  // maximum, minor unit and crossing are still worked out, and must follow from the fixed values.
  axis.autoFlags = cv::kAxisAutoAll & ~(cv::kAxisAutoMin | cv::kAxisAutoMajor);
  axis.majorUnit = 25;
  cv::ScaleGraphAxis(&axis);
  EXPECT_EQ(axis.minimum, 3);
  EXPECT_EQ(axis.majorUnit, 25);
  // Half of the fixed major unit: 25 / 2.
  EXPECT_NEAR(axis.minorUnit, 12.5, 1e-9);
  // 87 goes up to the next multiple of the minor unit: 7 * 12.5 = 87.5.
  EXPECT_NEAR(axis.maximum, 87.5, 1e-9);
  // Zero lies outside 3 to 87.5, so the axes cross at the fixed minimum.
  EXPECT_EQ(axis.cross, 3);

  cv::GraphAxisRecord flat;
  // A range of no width gives no step to work from. The major unit of 7 is a marker: finding it
  // unchanged shows that the call wrote no unit of its own.
  flat.minimum = flat.maximum = 4;
  flat.majorUnit = 7;
  cv::ScaleGraphAxis(&flat);
  EXPECT_EQ(flat.minimum, 4);
  EXPECT_EQ(flat.maximum, 4);
  EXPECT_EQ(flat.majorUnit, 7);
}

TEST_F(GraphAxisScaling, GraphsOfTablesScaleTheirAxesFromTheirValues) {
  graphtest::MakeTable(folder_, "sales", {"north", "south"},
                       {{"Jan", {5, 12}}, {"Feb", {20, 9}}, {"Mar", {11, 17}}});
  // A bar graph of values from 5 to 20 starts at zero.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  // The same record is read again after each Set Graph below, so those statements must change the
  // graph in place and not replace its record.
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->rowCount, 3);
  // The label column counts as a series too: it is series 0, with north and south after it.
  ASSERT_EQ(g->series.size(), 3u);
  EXPECT_EQ(g->s.type, cv::kGraphBar);
  EXPECT_EQ(g->s.valueAxis.minimum, 0);
  EXPECT_EQ(g->s.valueAxis.maximum, 20);
  // In a chart of rows the label axis counts row numbers from 1, one major step for each row.
  EXPECT_EQ(g->s.labelAxis.minimum, 1);
  EXPECT_EQ(g->s.labelAxis.maximum, 3);
  EXPECT_EQ(g->s.labelAxis.majorUnit, 1);
  // A line graph does not: its axis starts at the lowest value's step.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Line"), 1);
  EXPECT_NEAR(g->s.valueAxis.minimum, 5, 1e-9);
  EXPECT_NEAR(g->s.valueAxis.maximum, 20, 1e-9);
  // Stacked, the running sums of a row count: 20 + 9 = 29 gives 0..30 by 5.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Bar Stacked"), 1);
  EXPECT_EQ(g->s.valueAxis.minimum, 0);
  EXPECT_NEAR(g->s.valueAxis.maximum, 30, 1e-9);
  EXPECT_NEAR(g->s.valueAxis.majorUnit, 5, 1e-9);
}

TEST_F(GraphAxisScaling, OneRowGivesALabelAxisOfOnePlaceWithStaggeredLabels) {
  graphtest::MakeTable(folder_, "one", {"v"}, {{"Only", {42}}});
  ASSERT_EQ(graphtest::RunStatement("Graph label, v From one"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Rotated Off"), 1);
  EXPECT_EQ(g->s.labelAxis.minimum, 1);
  // Both ends are 1, so this axis has no width. Anything that places rows along it cannot simply
  // divide by maximum minus minimum.
  EXPECT_EQ(g->s.labelAxis.maximum, 1);
  EXPECT_EQ(g->s.labelAxis.staggered, 1);
  EXPECT_EQ(g->s.labelAxis.vertical, 0);
  EXPECT_EQ(g->s.valueAxis.vertical, 1);
}

// The first value column, x, supplies the label axis here, so that axis is scaled like a value
// axis: 3 to 87 becomes 0 to 90, and not the row numbers 1 to 3.
TEST_F(GraphAxisScaling, AnXYGraphScalesItsLabelAxisOverTheXValues) {
  graphtest::MakeTable(folder_, "pts", {"x", "y"}, {{"a", {3, 0.2}}, {"b", {87, 0.9}}, {"c", {40, 0.5}}});
  ASSERT_EQ(graphtest::RunStatement("Graph label, x, y From pts"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type XY Rotated Off"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_NEAR(g->s.labelAxis.minimum, 0, 1e-9);
  EXPECT_NEAR(g->s.labelAxis.maximum, 90, 1e-9);
  EXPECT_NEAR(g->s.labelAxis.cross, 0, 1e-9);
  EXPECT_NEAR(g->s.valueAxis.minimum, 0.2, 1e-9);
  EXPECT_NEAR(g->s.valueAxis.maximum, 0.9, 1e-9);
  // The axes cross at the label axis's 0 and the value axis's lowest value.
  EXPECT_EQ(g->s.valueAxis.rect.x1, g->s.plot.x1);
  EXPECT_EQ(g->s.labelAxis.rect.y1, g->s.plot.y1);
}

// Edges that only touch do not overlap: x from 0 to 10 and from 10 to 20 gives false. A rectangle
// without width or height overlaps nothing, so a title with an empty box passes.
bool Overlap(const cv::IntRect &a, const cv::IntRect &b) {
  return a.x1 < a.x2 && a.y1 < a.y2 && b.x1 < b.x2 && b.y1 < b.y2 && a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 &&
         b.y1 < a.y2;
}

std::string Box(const cv::IntRect &r) {
  return "(" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ")-(" + std::to_string(r.x2) + ", " +
         std::to_string(r.y2) + ")";
}

TEST_F(GraphAxisScaling, FlatDataGetsAScaleItsLabelsAndTitlesClearOfTheTickLabels) {
  graphtest::MakeTable(folder_, "one", {"v"}, {{"Only", {42}}});
  graphtest::MakeTable(folder_, "big", {"v"}, {{"Only", {42000}}});
  graphtest::MakeTable(folder_, "below", {"v"}, {{"Only", {-0.3}}});
  graphtest::MakeTable(folder_, "zero", {"v"}, {{"Only", {0}}});
  graphtest::MakeTable(folder_, "flat", {"v"}, {{"a", {7}}, {"b", {7}}, {"c", {7}}});
  graphtest::MakeTable(folder_, "pt", {"x", "y"}, {{"p", {3, 5}}});
  graphtest::MakeTable(folder_, "cross", {"v", "w"}, {{"January", {-3000, 2}}, {"February", {7000, 3}}});
  // Two series in one row with the same value, so the data is flat although there is more than one
  // number.
  graphtest::MakeTable(folder_, "pair", {"north", "south"}, {{"Apr", {4, 4}}});
  const std::string kitLine = folder_ + "/line.3tf";
  // The template carries the chart type, so its case needs no Set Graph afterwards and checks the
  // scale as the Graph statement itself leaves it.
  cvtest::WriteWhole(kitLine, "!graph template 1\nSet Graph Type Line Rotated Off\n");
  const struct {
    // A ^ in graph stands for the template's path, known only at run time. Empty settings mean
    // that no Set Graph is run.
    const char *what, *graph, *settings;
    // These must lie within the scale, not at its ends. Bars list 0 as well, because they stand on
    // it.
    std::vector<double> values;       // what the value axis must show
    std::vector<std::string> labels;  // labels the label axis must show
    // False only skips the check; it does not demand that the place be off centre.
    bool centred;                     // the one place along the label axis is in its middle
  } cases[] = {
      {"a line of one row", "label, v From one", "Type Line Rotated Off", {42}, {"Only"}, true},
      {"a line of one row, rotated", "label, v From one", "Type Line", {42}, {"Only"}, true},
      {"a line of one row below zero", "label, v From below", "Type Line Rotated Off", {-0.3}, {"Only"}, true},
      {"a line of one row of zero", "label, v From zero", "Type Line Rotated Off", {0}, {"Only"}, true},
      {"an area of one row", "label, v From one", "Type Area Rotated Off", {42}, {"Only"}, false},
      {"a line of rows of one value", "label, v From flat", "Type Line Rotated Off", {7}, {"a", "b", "c"}, false},
      {"a bar of one row", "label, v From one", "Rotated Off", {0, 42}, {"Only"}, true},
      {"a bar of one row, rotated", "label, v From one", "", {0, 42}, {"Only"}, true},
      {"a bar of one row of a large value", "label, v From big", "Rotated Off", {0, 42000}, {"Only"}, true},
      {"a bar of one row of zero", "label, v From zero", "Rotated Off", {0}, {"Only"}, true},
      {"an XY graph of one point", "label, x, y From pt", "Type XY Rotated Off", {5}, {"3"}, true},
      {"a line across zero", "label, v From cross", "Type Line Rotated Off", {-3000, 7000}, {"January", "February"}, false},
      {"an XY graph across zero", "label, w, v From cross", "Type XY Rotated Off", {-3000, 7000}, {}, false},
      {"a template's line of one value", "label, north, south From pair Using \"^\"", "", {4}, {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string graph = c.graph;
    if (graph.find('^') != std::string::npos) graph.replace(graph.find('^'), 1, kitLine);
    ASSERT_EQ(graphtest::RunStatement("Graph " + graph + " Width 6 Units \"in\" Height 4 Units \"in\""), 1);
    if (*c.settings) {
      ASSERT_EQ(graphtest::RunStatement(std::string("Set Graph ") + c.settings), 1);
    }
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    // The ticks are worked out against this drawing target, so it has to exist before they are
    // asked for.
    cv::FwObject target = cv::GetOffscreenTarget(graphtest::FrontGraph());
    ASSERT_NE(target, 0);
    const cv::GraphAxisRecord &va = g->s.valueAxis, &la = g->s.labelAxis;
    // A scale with room, the values on it.
    EXPECT_GT(va.maximum - va.minimum, cv::kGraphEpsilon) << va.minimum << " .. " << va.maximum;
    for (double v : c.values) {
      EXPECT_LE(va.minimum, v);
      EXPECT_GE(va.maximum, v);
    }
    // The last argument picks the axis: false for the value axis, true for the label axis.
    const std::vector<cv::GraphAxisTick> valueTicks = cv::GraphAxisTicks(g, target, false);
    const std::vector<cv::GraphAxisTick> labelTicks = cv::GraphAxisTicks(g, target, true);
    int labelled = 0;
    for (const cv::GraphAxisTick &t : valueTicks) labelled += !t.label.empty();
    // A single label would show one value but not the distance between values, so two are the
    // least that make a scale readable.
    EXPECT_GE(labelled, 2) << "the value axis shows its scale";
    for (const std::string &label : c.labels) {
      bool found = false;
      for (const cv::GraphAxisTick &t : labelTicks) found = found || t.label == label;
      EXPECT_TRUE(found) << "no tick labelled " << label;
    }
    // Every tick label stands inside the picture, clear of both axis titles.
    for (const std::vector<cv::GraphAxisTick> *ticks : {&valueTicks, &labelTicks}) {
      for (const cv::GraphAxisTick &t : *ticks) {
        if (t.label.empty()) continue;
        SCOPED_TRACE("tick label " + t.label + " " + Box(t.labelBox));
        EXPECT_GE(t.labelBox.x1, 0);
        EXPECT_GE(t.labelBox.y1, 0);
        EXPECT_FALSE(Overlap(t.labelBox, va.title.rect)) << "value axis title " << Box(va.title.rect);
        EXPECT_FALSE(Overlap(t.labelBox, la.title.rect)) << "label axis title " << Box(la.title.rect);
      }
    }
    if (c.centred) {
      // The one place stands in the middle of the label axis, and its point or bar with it.
      bool middle = false;
      // The fraction is the tick's place along the axis, 0.5 being halfway. Minor ticks do not
      // count, as they mark no row or point.
      for (const cv::GraphAxisTick &t : labelTicks) middle = middle || (t.major && std::fabs(t.fraction - 0.5) < 1e-9);
      EXPECT_TRUE(middle);
      ASSERT_FALSE(g->items.empty());
      // The axis ends are converted to device coordinates so that they can be compared with the
      // item outlines.
      const cv::IntPoint a = cv::GraphToDevice(g, la.rect.x1, la.rect.y1), b = cv::GraphToDevice(g, la.rect.x2, la.rect.y2);
      long sum = 0;
      // On a rotated graph the label axis runs vertically, so the place along it is y.
      for (const cv::IntPoint &p : g->items.front().outline) sum += g->s.rotated ? p.y : p.x;
      // The mean of the outline's points is the middle of a bar, or the place of a single point.
      // The casts keep the fraction that integer division would drop.
      const double centre = static_cast<double>(sum) / static_cast<double>(g->items.front().outline.size());
      // Half the sum of the two ends is the middle whichever end comes first. The tolerance of 3
      // device units leaves room for rounding to whole coordinates.
      EXPECT_NEAR(centre, g->s.rotated ? (a.y + b.y) / 2.0 : (a.x + b.x) / 2.0, 3);
    }
    // Closes this graph before the next case makes its own; the tables stay open, as later cases
    // use them again.
    cv::CloseAllAppWindows();
  }
}

}  // namespace
