// Chart types of graphs made with a template: our chart kinds in the template format's
// numbering and back, the data shapes each type refuses, and what hangs on a type (the
// link to the selection, the kit commands that apply, the name a template is proposed
// under); then the same rules as a user meets them: a template whose chart cannot show
// the data makes no graph, a pie follows no selection, the graph's own dialogs refuse a
// graph made with a template, and such a graph starts with the default texts.
#include <gtest/gtest.h>

#include <string>

#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "windows/graph/graph_kit_types.h"
#include "graph_support.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "platform/framework/fw_menus.h"
#include "foundation/res_string.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace graph_kit_types_test {

// The five parameters share one type, so the compiler cannot catch a swapped pair: the order is
// type, stacked, overlapped, rotated, 3D. Chart(kGraphBar, 1, 0, 0, 1) is a stacked 3D bar chart.
// Settings not named here keep their defaults.
cv::GraphSettings Chart(std::int16_t type, std::int16_t stacked, std::int16_t overlapped, std::int16_t rotated,
                        std::int16_t show3d) {
  cv::GraphSettings s;
  s.type = type;
  s.stacked = stacked;
  s.overlapped = overlapped;
  s.rotated = rotated;
  s.show3d = show3d;
  return s;
}

// Each row is checked in both directions: chart to type and name text, then type back to chart and
// once more to a type. A kind added to one mapping but not to the other fails here.
TEST(GraphKitTypes, EveryChartKindHasItsTypeAndComesBackFromIt) {
  const struct {
    const char *name;
    cv::GraphSettings chart;
    // A major and a minor number. For flat bars, areas and lines the major picks the kind and the
    // minor is 1 when stacked; every 3D chart has major 0, and its kind moves into the minor, 0 or
    // 1 for bars, 8 for area, 11 for line.
    cv::KitChartType type;
    // True for flat rotated bars alone. The type has no room for the direction: bars across and
    // columns are both {2, 0}, so it travels beside the type.
    bool horizontal;
    // Resource id of the proposed template name. Direction counts: {2, 0} gives 4215 across and
    // 4213 upright, while the 3D rows share 4211.
    unsigned nameText;
  } cases[] = {
      {"bars across", Chart(cv::kGraphBar, 0, 0, 1, 0), {2, 0}, true, 4215},
      {"columns", Chart(cv::kGraphBar, 0, 0, 0, 0), {2, 0}, false, 4213},
      {"stacked columns", Chart(cv::kGraphBar, 1, 0, 0, 0), {2, 1}, false, 4213},
      {"overlapped bars", Chart(cv::kGraphBar, 0, 1, 1, 0), {2, 2}, true, 4215},
      {"area", Chart(cv::kGraphArea, 0, 0, 0, 0), {1, 0}, false, 4212},
      {"stacked area", Chart(cv::kGraphArea, 1, 0, 0, 0), {1, 1}, false, 4212},
      {"line", Chart(cv::kGraphLine, 0, 0, 0, 0), {3, 0}, false, 4217},
      {"stacked line", Chart(cv::kGraphLine, 1, 0, 0, 0), {3, 1}, false, 4217},
      {"pie", Chart(cv::kGraphPie, 0, 0, 0, 0), {5, 0}, false, 4216},
      {"XY", Chart(cv::kGraphXY, 0, 0, 0, 0), {5, 1}, false, 4219},
      {"3D columns", Chart(cv::kGraphBar, 0, 0, 0, 1), {0, 0}, false, 4211},
      {"3D stacked bars", Chart(cv::kGraphBar, 1, 0, 0, 1), {0, 1}, false, 4211},
      {"3D area", Chart(cv::kGraphArea, 0, 0, 0, 1), {0, 8}, false, 4211},
      {"3D line", Chart(cv::kGraphLine, 0, 0, 0, 1), {0, 11}, false, 4211},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so a conversion that never writes its output
    // fails.
    bool horizontal = !c.horizontal;
    EXPECT_EQ(cv::KitTypeOfChart(c.chart, &horizontal), c.type);
    EXPECT_EQ(horizontal, c.horizontal);
    EXPECT_EQ(cv::KitTemplateNameText(c.type, c.horizontal), c.nameText);
    // Back to our kind: the same type and flags (the rotation only tells bars apart).
    cv::GraphSettings back = Chart(cv::kGraphPie, 1, 1, 1, 1);
    // The target starts as a pie with every flag set, so the conversion has to clear flags as well
    // as set them. A plain line, for instance, must bring stacked and overlapped back from 1 to 0.
    ASSERT_TRUE(cv::ChartKindOfKitType(c.type, c.horizontal, &back));
    EXPECT_EQ(back.type, c.chart.type);
    EXPECT_EQ(back.stacked, c.chart.stacked);
    EXPECT_EQ(back.overlapped, c.chart.overlapped);
    EXPECT_EQ(back.show3d, c.chart.show3d);
    if (c.chart.type == cv::kGraphBar && !c.chart.show3d) {
      EXPECT_EQ(back.rotated, c.chart.rotated);
    }
    // Encoding the result again catches a loss the field checks let through, since rotated is not
    // compared for areas, lines, pies, XY or 3D charts.
    EXPECT_EQ(cv::KitTypeOfChart(back), c.type);
  }
  // Types no chart kind of ours draws: nothing is set.
  for (cv::KitChartType t : {cv::KitChartType{0, 13}, cv::KitChartType{0, 15}, cv::KitChartType{4, 0},
                             cv::KitChartType{5, 3}, cv::KitChartType{5, 4}, cv::KitChartType{5, 17},
                             cv::KitChartType{1, 5}, cv::KitChartType{9, 0}}) {
    SCOPED_TRACE(std::to_string(t.major) + "/" + std::to_string(t.minor));
    // A stacked line differs from a default chart, so a partial write before the refusal would
    // show in type or stacked.
    cv::GraphSettings s = Chart(cv::kGraphLine, 1, 0, 0, 0);
    EXPECT_FALSE(cv::ChartKindOfKitType(t, false, &s));
    EXPECT_EQ(s.type, cv::kGraphLine);
    EXPECT_EQ(s.stacked, 1);
  }
  // Names cover more types than the charts that can be drawn: {5, 4} was refused just above, yet
  // it has a name, the same 4219 as XY {5, 1}.
  EXPECT_EQ(cv::KitTemplateNameText({0, 14}, false), 4220u);
  EXPECT_EQ(cv::KitTemplateNameText({4, 2}, false), 4218u);
  EXPECT_EQ(cv::KitTemplateNameText({5, 4}, false), 4219u);
  EXPECT_EQ(cv::KitTemplateNameText({5, 17}, false), 4214u);
}

// The limits are tested from both sides where they matter: {0, 8} fails with one group and passes
// with two, {5, 17} fails with two and passes with three. A missing series is reported before a
// type's own limit, so a pie with 0 series gives 1479 and not 1486.
TEST(GraphKitTypes, EachTypeRefusesTheShapesItCannotShow) {
  const struct {
    cv::KitChartType type;
    int series, groups;
    // Id of the refusal message; 0 means the type can show the shape.
    unsigned message;
  } cases[] = {
      {{2, 0}, 0, 5, 1479},  {{2, 0}, 3, 0, 1480},  {{2, 0}, 1, 1, 0},     {{4, 0}, 1, 1, 0},
      {{7, 2}, 1, 1, 0},     {{0, 8}, 1, 1, 1484},  {{0, 8}, 1, 2, 0},     {{0, 11}, 3, 1, 1484},
      {{0, 13}, 1, 5, 1485}, {{0, 14}, 5, 1, 1485}, {{0, 15}, 2, 2, 0},    {{0, 0}, 1, 1, 0},
      {{1, 0}, 4, 1, 1483},  {{1, 1}, 4, 2, 0},     {{3, 0}, 4, 1, 1484},  {{3, 1}, 1, 2, 0},
      {{5, 0}, 2, 4, 1486},  {{5, 0}, 1, 4, 0},     {{5, 3}, 6, 3, 1481},  {{5, 4}, 6, 2, 0},
      {{5, 17}, 6, 2, 1482}, {{5, 17}, 6, 3, 0},    {{5, 1}, 6, 1, 0},     {{5, 0}, 0, 1, 1479},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.type.major) + "/" + std::to_string(c.type.minor) + " " + std::to_string(c.series) +
                 "x" + std::to_string(c.groups));
    EXPECT_EQ(cv::KitGraphShapeMessage(c.type, c.series, c.groups), c.message);
    // Without reporting nothing is posted; with it, the message.
    cv::ClearErrors();
    // The result runs opposite to KitGraphShapeMessage: 1 accepts and 0 refuses. A pie of 2 series
    // and 4 groups has message 1486, so this returns 0.
    EXPECT_EQ(cv::ValidateKitGraphShape(c.type, c.series, c.groups, false), c.message == 0 ? 1 : 0);
    EXPECT_EQ(cv::GetErrorStack()->postCount, 0u);
    EXPECT_EQ(cv::ValidateKitGraphShape(c.type, c.series, c.groups, true), c.message == 0 ? 1 : 0);
    // The first entry is read only when something was posted. Otherwise 0 stands in for the id,
    // which makes an accepted shape fail if it posts anything.
    EXPECT_EQ(cv::GetErrorStack()->postCount ? cv::GetErrorStack()->entries[0].id : 0u, c.message);
    cv::ClearErrors();
  }
}

// These answers depend on the type alone, with no graph or window needed. The menu and link tests
// further down meet the same rules through statements.
TEST(GraphKitTypes, WhatHangsOnTheType) {
  const struct {
    cv::KitChartType type;
    bool links, seriesInRows, seriesOptions, gridScale, view3d;
  } cases[] = {
      {{0, 0}, true, false, true, true, true},     {{0, 11}, true, false, true, true, true},
      {{0, 13}, false, false, false, true, true},  {{0, 15}, false, false, false, true, true},
      {{1, 0}, true, false, true, true, false},    {{2, 1}, true, false, true, true, false},
      {{3, 0}, true, false, true, true, false},    {{4, 0}, true, false, true, false, false},
      {{5, 0}, false, false, true, true, false},   {{5, 1}, true, false, true, true, false},
      {{5, 3}, true, true, true, true, false},     {{5, 4}, true, true, true, true, false},
      {{5, 17}, true, true, true, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.type.major) + "/" + std::to_string(c.type.minor));
    EXPECT_EQ(cv::KitTypeLinksSelection(c.type), c.links);
    // Of the types listed, only {5, 3}, {5, 4} and {5, 17} need each row to be a series.
    EXPECT_EQ(cv::KitTypeNeedsSeriesInRows(c.type), c.seriesInRows);
    // Commands 2003, 2004 and 2006 are series options, grid and scale, and the 3D view. They vary
    // separately: {0, 13} loses only the first, {4, 0} keeps only the first.
    EXPECT_EQ(cv::KitCommandApplies(c.type, 2003), c.seriesOptions);
    EXPECT_EQ(cv::KitCommandApplies(c.type, 2004), c.gridScale);
    EXPECT_EQ(cv::KitCommandApplies(c.type, 2006), c.view3d);
    // The remaining kit commands apply to every type in the table, even to those that lose one of
    // the three above.
    for (long other : {2002L, 2005L, 2007L, 2008L}) EXPECT_TRUE(cv::KitCommandApplies(c.type, other));
  }
}

// Runs the type rules through statements on real tables and graph windows, with template files
// written by the tests themselves.
class GraphKitTypesInUse : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-kit-types");
    graphtest::MakeTable(folder_, "sales", {"north", "south"},
                         {{"Jan", {5, 12}}, {"Feb", {20, 9}}, {"Mar", {11, 17}}});
    // A single row makes a single group under Series In Columns, which is the shape that lines and
    // areas refuse.
    graphtest::MakeTable(folder_, "once", {"north", "south"}, {{"Apr", {4, 8}}});
  }
  // Graph windows go before the tables they were drawn from, and errors are cleared last so that
  // nothing posted while closing reaches the next test.
  void TearDown() override {
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
    cv::ClearErrors();
  }
  // Writes a header line and one Set Graph statement, and returns the path for a Using clause. The
  // settings go in as they are, so any quotes in them must already be balanced.
  std::string Template(const std::string &name, const std::string &settings) {
    const std::string path = folder_ + "/" + name + ".3tf";
    cvtest::WriteWhole(path, "!graph template 1\nSet Graph " + settings + "\n");
    return path;
  }
  std::string folder_;
};

// Without Series In Columns each row is a series. One value column of sales then gives 3 series of
// 1 group, which a 3D line refuses with 1484 and a pie with 1486; with the clause it gives 1
// series of 3 groups, and the pie is drawn.
TEST_F(GraphKitTypesInUse, ATemplateWhoseChartCannotShowTheDataMakesNoGraph) {
  const struct {
    const char *settings;
    // The caret marks where the template's path goes, known only once the file is written.
    const char *graph;
    unsigned error;
  } cases[] = {
      {"Type Line", "Graph label, north From once Using \"^\" Series In Columns", 1484},
      {"Type Area Stacked", "Graph label, north, south From once Using \"^\" Series In Columns", 1483},
      {"Type Line Show3D", "Graph label, north From sales Using \"^\"", 1484},
      {"Type Pie", "Graph label, north, south From sales Using \"^\" Series In Columns", 1486},
      {"Type Pie", "Graph label, north From sales Using \"^\"", 1486},
      {"Type Line", "Graph label, north From sales Using \"^\" Series In Columns", 0},
      {"Type Bar", "Graph label, north From once Using \"^\" Series In Columns", 0},
      {"Type Pie", "Graph label, south From sales Using \"^\" Series In Columns", 0},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.settings) + ": " + c.graph);
    // The counter gives every case its own template file, t1, t2 and so on.
    const std::string path = Template("t" + std::to_string(++n), c.settings);
    std::string graph = c.graph;
    // Each statement must contain a caret: without one, find returns npos and replace throws.
    graph.replace(graph.find('^'), 1, path);
    unsigned error = 0;
    EXPECT_EQ(graphtest::RunStatement(graph, &error), c.error == 0 ? 1 : 0);
    EXPECT_EQ(error, c.error);
    // The count shows that a refusal leaves no half-made window behind. It relies on the close at
    // the end of each round, since a graph left from the previous case would be counted too.
    EXPECT_EQ(graphtest::CountGraphs(), c.error == 0 ? 1 : 0);
    cv::CloseAllAppWindows();
  }
}

TEST_F(GraphKitTypesInUse, APieFollowsNoSelectionAndTheGraphsOwnDialogsRefuseATemplateGraph) {
  const std::string pie = Template("round", "Type Pie");
  ASSERT_EQ(graphtest::RunStatement("Graph label, south From sales Using \"" + pie + "\" Series In Columns Link Selection"), 1);
  // The statement succeeded although it asked for a link: for a pie the clause is dropped without
  // an error.
  EXPECT_EQ(graphtest::FrontRecord()->linked, 0);
  const std::string bars = Template("bars", "Type Bar Rotated Off");
  ASSERT_EQ(graphtest::RunStatement("Graph label, south From sales Using \"" + bars + "\" Series In Columns Link Selection"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->linked, 1);
  // The chart type, axis and series dialogs of a graph without a template: refused, no
  // dialog opens and nothing changes.
  const struct {
    int command;
    const char *answers;
  } refused[] = {{1001, "dialog 1300\nset 6 on\nok\n"},
                 {1002, "dialog 1340\nset 9 on\nok\n"},
                 {1003, "dialog 1340\nset 9 on\nok\n"},
                 {1004, "dialog 1500\nset 5 \"Other\"\nok\n"}};
  for (const auto &c : refused) {
    SCOPED_TRACE(c.command);
    const std::string answers = folder_ + "/answers" + std::to_string(c.command) + ".txt";
    cvtest::WriteWhole(answers, c.answers);
    ASSERT_TRUE(cv::LoadDialogAnswersFile(answers.c_str()));
    // A dialog that opened would use up answers, so an unchanged count proves that the refusal
    // came first.
    const std::size_t queued = cv::DialogAnswersLeft();
    unsigned error = 0;
    EXPECT_EQ(graphtest::RunStatement("Run Menu Command " + std::to_string(c.command), &error), 0);
    EXPECT_EQ(error, 1477u);
    EXPECT_EQ(cv::DialogAnswersLeft(), queued) << "no dialog opens";
    // The unused answers must go, or they would still be queued when the next case loads its own.
    cv::ForgetDialogAnswers();
  }
  // Both flags are 0 or 1, so a sum of 0 means neither axis got a grid.
  EXPECT_EQ(g->s.labelAxis.majorGrid + g->s.valueAxis.majorGrid, 0);
  // Value columns start at index 1 here: south is the only one graphed, and it is not at 0.
  EXPECT_EQ(g->series[1].text.text, "south");
  EXPECT_EQ(g->s.type, cv::kGraphBar);
  // The menus: the graph's own dialogs off; of the kit's, the 3D view only for 3D charts.
  cv::UpdateGraphMenus(graphtest::FrontGraph(), g);
  EXPECT_EQ(cv::IsFwMenuGroupEnabled(1000), 0);
  EXPECT_EQ(cv::IsFwMenuGroupEnabled(2000), 1);
  EXPECT_TRUE(cv::IsFwMenuCommandEnabled(2004));
  EXPECT_TRUE(cv::IsFwMenuCommandEnabled(2003));
  EXPECT_FALSE(cv::IsFwMenuCommandEnabled(2006));
  // Turning on 3D moves the chart from major 2 to major 0, the one group of types whose 3D view
  // command applies. The menus are updated again before asking, because their state is set by that
  // call.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Show3D On"), 1);
  cv::UpdateGraphMenus(graphtest::FrontGraph(), g);
  EXPECT_TRUE(cv::IsFwMenuCommandEnabled(2006));
  // A graph without a template has its own dialogs and none of the kit's.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  // Both groups switch over with the record passed in, so the menus must be updated whenever
  // another graph comes to the front.
  cv::UpdateGraphMenus(graphtest::FrontGraph(), graphtest::FrontRecord());
  EXPECT_EQ(cv::IsFwMenuGroupEnabled(1000), 1);
  EXPECT_EQ(cv::IsFwMenuGroupEnabled(2000), 0);
}

TEST_F(GraphKitTypesInUse, ATemplateGraphStartsWithTheDefaultTexts) {
  // Every text is set to something no default would produce, so it is plain below whether a text
  // came from the template or from the table.
  const std::string path = Template("titled", "Type Bar Title \"Kept\" Subtitle \"Sub\" Footnote \"Foot\" "
                                              "Legend Title \"Legend\" Label Axis Title \"Along\" Value Axis Title \"Up\"");
  // Each value column a series: the groups are the rows, named by the label column.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales Using \"" + path + "\" Series In Columns"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.title.text, "Graph of sales");
  // The expected text is built from the same resource and arguments (table, label column, an empty
  // part, value column), so the test does not depend on the wording.
  EXPECT_EQ(g->s.subtitle.text, cv::ExpandResText(4205, {"sales", "label", "", "north"}));
  EXPECT_EQ(g->s.footnote.text, cv::ExpandResText(4206, {"sales", "label", "", "north"}));
  EXPECT_EQ(g->s.labelAxis.title.text, "label");
  EXPECT_EQ(g->s.legendTitle, "");
  // With one value column the axis takes that column's name; the graph of north and south below
  // leaves it empty.
  EXPECT_EQ(g->s.valueAxis.title.text, "north");
  // Each row a series: the series are named by the label column, the groups by nothing.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales Using \"" + path + "\""), 1);
  // Each Graph statement opens a new window, so the record is fetched again; the old pointer still
  // belongs to the earlier graph.
  g = graphtest::FrontRecord();
  EXPECT_EQ(g->s.labelAxis.title.text, "");
  // The label column's name moves from the label axis to the legend, because it now names the
  // series.
  EXPECT_EQ(g->s.legendTitle, "label");
  EXPECT_EQ(g->s.valueAxis.title.text, "");
  // Restore keeps the template's texts.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales Using \"" + path + "\" Restore Series In Columns"), 1);
  g = graphtest::FrontRecord();
  EXPECT_EQ(g->s.title.text, "Kept");
  EXPECT_EQ(g->s.subtitle.text, "Sub");
  EXPECT_EQ(g->s.footnote.text, "Foot");
  EXPECT_EQ(g->s.legendTitle, "Legend");
  EXPECT_EQ(g->s.labelAxis.title.text, "Along");
  EXPECT_EQ(g->s.valueAxis.title.text, "Up");
  // The kit's own title clauses reach the items that show them.
  ASSERT_EQ(graphtest::RunStatement("Set Graph TitleGroup \"Months\" TitleSeries \"Shops\" TitleAxisY1 \"Sold\" "
                           "TitleAxisY2 \"Unused\""),
            1);
  // The group title lands on the label axis, the series title on the legend and the first Y title
  // on the value axis. TitleAxisY2 is accepted, and no check here expects it to show.
  EXPECT_EQ(g->s.labelAxis.title.text, "Months");
  EXPECT_EQ(g->s.legendTitle, "Shops");
  EXPECT_EQ(g->s.valueAxis.title.text, "Sold");
  // A graph without a template reads them and shows none.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph TitleGroup \"Months\" TitleSeries \"Shops\""), 1);
  // The statement returns 1, yet the axis still has its default, the label column's name, and not
  // "Months".
  EXPECT_EQ(graphtest::FrontRecord()->s.labelAxis.title.text, "label");
  EXPECT_EQ(graphtest::FrontRecord()->s.legendTitle, "");
}

}  // namespace graph_kit_types_test
}  // namespace
