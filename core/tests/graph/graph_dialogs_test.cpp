// The graph dialogs answered as a batch run answers them (an answers file): the chart type,
// the two axes, the series and the pie wedges of the graph in front, and the graph wizard
// from its template to its columns. Each change arrives through the statement the dialog
// composes; a refused value keeps the dialog open and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "settings/default_directories.h"
#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "app/app.h"
#include "settings/preferences.h"
#include "graph_support.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

class GraphDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-dialogs");
    graphtest::MakeTable(folder_, "sales", {"north", "south"},
                         {{"Jan", {5, 12}}, {"Feb", {20, 9}}, {"Mar", {11, 17}}});
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
    cv::ClearErrors();
    cvtest::TakeShownMessages();
  }
  // Queues the answers and runs the menu command.
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = graphtest::RunStatement("Run Menu Command " + std::to_string(command));
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_;
  int count_ = 0;
};

TEST_F(GraphDialogs, TheChartTypeDialogSetsTypeFlagsAndTitle) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Answer("dialog 1300\nset 6 on\nset 14 off\nset 13 on\nset 18 25\nset 20 \"Sales by month\"\nok\n", 1001), 1);
  EXPECT_EQ(g->s.type, cv::kGraphLine);
  EXPECT_EQ(g->s.rotated, 0);
  EXPECT_EQ(g->s.droplines, 1);
  EXPECT_EQ(g->s.gutter, 25);
  EXPECT_EQ(g->s.title.text, "Sales by month");
  // A gutter of 100 keeps the dialog open: nothing changes.
  Answer("dialog 1300\nset 5 on\nset 18 100\nok\n", 1001);
  EXPECT_EQ(g->s.type, cv::kGraphLine);
  EXPECT_EQ(g->s.gutter, 25);
}

TEST_F(GraphDialogs, ChoicesThatDoNotFitTheDataAreDisabled) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  // One value series: no stacking and no XY.
  Answer("dialog 1300\nset 10 on\nok\n", 1001);
  EXPECT_EQ(g->s.stacked, 0);
  Answer("dialog 1300\nset 8 on\nok\n", 1001);
  EXPECT_EQ(g->s.type, cv::kGraphBar);
  // Two value series allow both.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  g = graphtest::FrontRecord();
  EXPECT_EQ(Answer("dialog 1300\nset 10 on\nok\n", 1001), 1);
  EXPECT_EQ(g->s.stacked, 1);
  EXPECT_EQ(Answer("dialog 1300\nset 8 on\nok\n", 1001), 1);
  EXPECT_EQ(g->s.type, cv::kGraphXY);
}

TEST_F(GraphDialogs, TheAxisDialogsSetLimitsTicksGridAndTitles) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  EXPECT_EQ(Answer("dialog 1340\nset 17 off\nset 22 2\nset 9 on\nset 15 Month\nok\n", 1002), 1);
  EXPECT_EQ(g->s.labelAxis.minimum, 2);
  EXPECT_EQ(g->s.labelAxis.autoFlags & cv::kAxisAutoMin, 0);
  EXPECT_EQ(g->s.labelAxis.majorGrid, 1);
  EXPECT_EQ(g->s.labelAxis.title.text, "Month");
  // The label axis of a chart of rows takes row numbers only.
  Answer("dialog 1340\nset 22 4\nok\n", 1002);
  EXPECT_EQ(g->s.labelAxis.minimum, 2);
  EXPECT_EQ(Answer("dialog 1340\nset 6 Inside\nset 18 off\nset 23 40\nok\n", 1003), 1);
  EXPECT_EQ(g->s.valueAxis.majorTick, cv::kTickInside);
  EXPECT_EQ(g->s.valueAxis.maximum, 40);
}

TEST_F(GraphDialogs, TheSeriesAndWedgeDialogsSetTitlesAndStyles) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  EXPECT_EQ(Answer("dialog 1500\nset 4 south\nset 5 \"The south\"\nok\n", 1004), 1);
  EXPECT_EQ(g->series[2].text.text, "The south");
  EXPECT_EQ(g->series[1].text.text, "north");
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie"), 1);
  const std::uint32_t before = g->wedges.empty() ? 0 : g->wedges[0].brush.foreColor;
  EXPECT_EQ(Answer("dialog 1520\nset 6 off\nok\n", 1004), 1);
  ASSERT_EQ(g->wedges.size(), 3u);
  EXPECT_EQ(g->wedgeColourMode, 0);
  EXPECT_NE(g->wedges[0].brush.foreColor, before);
}

TEST_F(GraphDialogs, SaveTemplateAsksForANameAndWritesTheTemplate) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Pie Angle 45"), 1);
  const std::string path = folder_ + "/mine.3tf";
  EXPECT_EQ(Answer("dialog 2582\ntype 1152 \"" + path + "\"\nok\n", 2008), 1);
  EXPECT_EQ(cvtest::ReadWhole(path).rfind("!graph template 1\n", 0), 0u);
  ASSERT_EQ(graphtest::RunStatement("Graph label, south From sales Using \"" + path + "\" Series In Columns"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  EXPECT_EQ(g->s.type, cv::kGraphPie);
  EXPECT_EQ(g->s.angle, 45);
  EXPECT_EQ(g->templatePath, path);
}

// Cancelling the save dialog writes nothing: the name it proposed is not taken as chosen.
TEST_F(GraphDialogs, SaveTemplateCancelledWritesNothing) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  const std::string templates = folder_ + "/templates";
  std::filesystem::create_directories(templates);
  cv::SetDefaultDirectory(71, (templates + "/").c_str());
  EXPECT_EQ(Answer("dialog 2582\ncancel\n", 2008), 1);
  EXPECT_TRUE(std::filesystem::is_empty(templates));
}

TEST_F(GraphDialogs, TheWizardComposesAGraphStatementFromTemplateTableAndColumns) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Line Rotated Off"), 1);
  const std::string templates = folder_ + "/templates/";
  std::error_code ec;
  std::filesystem::create_directories(templates + "basic", ec);
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), templates + "basic/lines.3tf"), 1);
  cv::CloseAllAppWindows();
  cv::SetDefaultDirectory(71, templates.c_str());
  const std::string answers =
      "dialog 3561\nset 6 basic\nset 7 lines\npress 5\n"
      "dialog 3560\nset 6 sales\nset 7 south\npress 8\nset 7 north\npress 8\n"
      // Back to the templates and on again: the chosen columns stay.
      "press 4\ndialog 3561\npress 5\ndialog 3560\nset 13 label\nset 15 on\nok\n";
  EXPECT_EQ(Answer(answers, 603), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.type, cv::kGraphLine);
  EXPECT_EQ(g->seriesInRows, 0);
  ASSERT_EQ(g->series.size(), 3u);
  EXPECT_EQ(g->series[1].text.text, "south");
  EXPECT_EQ(g->series[2].text.text, "north");
  EXPECT_NE(g->templatePath.find("basic/lines.3tf"), std::string::npos);
  // Cancelled, nothing is made.
  cv::CloseAllAppWindows();
  EXPECT_EQ(Answer("dialog 3561\ncancel\n", 603), 1);
  EXPECT_EQ(graphtest::FrontGraph(), 0);
}

TEST_F(GraphDialogs, TheWizardTakesANewColumnFromAJoinedTable) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  const std::string templates = folder_ + "/templates/";
  std::error_code ec;
  std::filesystem::create_directories(templates + "basic", ec);
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), templates + "basic/bars.3tf"), 1);
  cv::CloseAllAppWindows();
  cv::SetDefaultDirectory(71, templates.c_str());
  cvtest::CopyFixtureTable("world/countries", folder_);
  cvtest::CopyFixtureTable("world/places", folder_);
  ASSERT_EQ(graphtest::RunStatement("Open Table \"" + folder_ + "/countries.tab\" As countries"), 1);
  ASSERT_EQ(graphtest::RunStatement("Open Table \"" + folder_ + "/places.tab\" As places"), 1);
  // The entry after the numeric columns opens the Update Column dialog for countries:
  // the count of places in each country becomes a new column, offered and taken at once.
  const std::string answers =
      "dialog 3561\npress 5\n"
      "dialog 3560\nset 6 countries\nset 7 \"Update Column...\"\nset 13 name\nset 15 on\nok\n"
      "dialog 6100\nset 6 places\nset 8 Count\nok\n";
  EXPECT_EQ(Answer(answers, 603), 1) << cvtest::TakeShownMessages();
  cv::TableRecord *countries = cv::FindTable("countries");
  ASSERT_NE(countries, nullptr);
  int index = -1;
  EXPECT_TRUE(cv::FindColumn(countries, "Count", &index));
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->series.size(), 2u);
  EXPECT_EQ(g->series[1].text.text, "Count");
  EXPECT_EQ(g->table, countries);
}

TEST_F(GraphDialogs, TheWizardOffersNoJoinedColumnWithOneTableOpen) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  const std::string templates = folder_ + "/templates/";
  std::error_code ec;
  std::filesystem::create_directories(templates + "basic", ec);
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), templates + "basic/bars.3tf"), 1);
  cv::CloseAllAppWindows();
  cv::SetDefaultDirectory(71, templates.c_str());
  // Only sales is open: nothing could join it. The entry is not there, so the answer
  // cancels the step and no graph is made.
  const std::string path = folder_ + "/answers-nojoin.txt";
  cvtest::WriteWhole(path, "dialog 3561\npress 5\ndialog 3560\nset 7 \"Update Column...\"\nok\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  graphtest::RunStatement("Run Menu Command 603");
  cv::ForgetDialogAnswers();
  EXPECT_EQ(graphtest::FrontGraph(), 0);
  // The expression entry is there, and its expression must give a number.
  EXPECT_EQ(Answer("dialog 3561\npress 5\ndialog 3560\nset 7 Expression...\nset 15 on\nok\n"
                   "dialog 3570\ntype 7 label\nok\ntype 7 \"north * 2\"\nok\n",
                   603),
            1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->series.size(), 2u);
  EXPECT_EQ(g->series[1].text.text, "north*2");
}

TEST_F(GraphDialogs, TheWizardGraphsTheSelectionAndAPieShowsOneSeries) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  const std::string templates = folder_ + "/templates/";
  std::error_code ec;
  std::filesystem::create_directories(templates + "basic", ec);
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), templates + "basic/bars.3tf"), 1);
  cvtest::WriteWhole(templates + "basic/round.3tf", "!graph template 1\nSet Graph Type Pie Title \"Shares\"\n");
  cv::CloseAllAppWindows();
  // The wizard remembers its template in the preferences: a record of defaults (no file).
  cv::AllocPreferences();
  cv::SetDefaultDirectory(71, templates.c_str());
  ASSERT_EQ(graphtest::RunStatement("Select * From sales Where north > 6"), 1);
  // Two columns make two series, more than a pie shows: the columns step opens again with
  // the choice kept, and one column taken out goes through. No label column: "".
  EXPECT_EQ(Answer("dialog 3561\nset 6 basic\nset 7 round\npress 5\n"
                   "dialog 3560\nset 6 Selection\nset 7 north\npress 8\nset 7 south\npress 8\nset 13 (none)\nok\n"
                   "dialog 3560\nset 10 south\npress 9\nok\n",
                   603),
            1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.type, cv::kGraphPie);
  EXPECT_EQ(g->seriesInRows, 0);
  EXPECT_EQ(g->rowCount, 2);
  ASSERT_EQ(g->series.size(), 2u);
  EXPECT_EQ(g->series[1].text.text, "north");
  EXPECT_EQ(cv::GraphRowLabel(g, 1), "");
  // The next run starts on the template chosen last; a pie's orientation is not asked.
  cv::CloseAllAppWindows();
  const std::string path = folder_ + "/answers-orientation.txt";
  cvtest::WriteWhole(path, "dialog 3561\npress 5\ndialog 3560\nset 6 sales\nset 7 south\npress 8\nset 14 on\nok\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  graphtest::RunStatement("Run Menu Command 603");
  cv::ForgetDialogAnswers();
  EXPECT_EQ(graphtest::FrontGraph(), 0);
  EXPECT_EQ(Answer("dialog 3561\npress 5\ndialog 3560\nset 6 sales\nset 7 south\npress 8\nok\n", 603), 1);
  g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.title.text, "Graph of sales");
  EXPECT_EQ(g->s.type, cv::kGraphPie);
  EXPECT_EQ(g->rowCount, 3);
  cv::FreePreferences();
}

// A double-click on a graph's legend window opens the legend dialog; OK sets the legend's
// title, subtitle and fonts through Set Graph, Cancel changes nothing.
TEST_F(GraphDialogs, TheLegendWindowOpensTheLegendDialog) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  const cv::FwObject graph = cv::GetFrontWindow();
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(graphtest::RunStatement("Create Legend From Window " + std::to_string(static_cast<long long>(graph))), 1);
  const cv::FwObject legend = cv::GetFrontWindow();
  ASSERT_NE(legend, graph);
  struct Case {
    const char *what;
    const char *answers;
    const char *title, *subtitle;
    int entrySize;
  } cases[] = {
      {"OK", "dialog 1380\nset 4 \"Sales\"\nset 5 \"by month\"\npress 8\nok\ndialog 3200\nset 5 14\nok\n",
       "Sales", "by month", 14},
      {"Cancel", "dialog 1380\nset 4 \"Other\"\nset 5 \"\"\ncancel\n", "Sales", "by month", 14},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder_ + "/legend" + std::to_string(++count_) + ".txt";
    cvtest::WriteWhole(path, c.answers);
    ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    cv::WindowEvent click{};
    click.code = cv::kEvDoubleClick;
    click.position = (20u << 16) | 20u;
    cv::DispatchWindowEvent(legend, &click);
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    EXPECT_EQ(g->s.legendTitle, c.title);
    EXPECT_EQ(g->s.legendSubtitle, c.subtitle);
    EXPECT_EQ(g->s.legendEntryFont.pointSize, c.entrySize);
  }
}

}  // namespace
