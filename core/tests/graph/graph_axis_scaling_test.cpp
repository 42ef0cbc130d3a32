// Axis scaling of graphs: the automatic minimum, maximum, units and crossing for worked
// ranges, values the user fixed staying as given, and the axes of graphs made by the
// Graph statement over tables of known values (bars stand on zero, one row staggers).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "graph_support.h"
#include "windows/graph/graph_window.h"
#include "foundation/paths.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

struct ScalingCase {
  const char *what;
  double low, high;
  double minimum, maximum, major, minor, cross;
};

class GraphAxisScaling : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-scaling");
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
  }
  std::string folder_;
};

TEST_F(GraphAxisScaling, AutomaticScalingOfWorkedRanges) {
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
  axis.autoFlags = cv::kAxisAutoAll & ~(cv::kAxisAutoMin | cv::kAxisAutoMajor);
  axis.majorUnit = 25;
  cv::ScaleGraphAxis(&axis);
  EXPECT_EQ(axis.minimum, 3);
  EXPECT_EQ(axis.majorUnit, 25);
  EXPECT_NEAR(axis.minorUnit, 12.5, 1e-9);
  EXPECT_NEAR(axis.maximum, 87.5, 1e-9);
  EXPECT_EQ(axis.cross, 3);

  cv::GraphAxisRecord flat;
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
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->rowCount, 3);
  ASSERT_EQ(g->series.size(), 3u);
  EXPECT_EQ(g->s.type, cv::kGraphBar);
  EXPECT_EQ(g->s.valueAxis.minimum, 0);
  EXPECT_EQ(g->s.valueAxis.maximum, 20);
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
  EXPECT_EQ(g->s.labelAxis.maximum, 1);
  EXPECT_EQ(g->s.labelAxis.staggered, 1);
  EXPECT_EQ(g->s.labelAxis.vertical, 0);
  EXPECT_EQ(g->s.valueAxis.vertical, 1);
}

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

}  // namespace
