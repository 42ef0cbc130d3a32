// Graph windows as a user drives them with statements: Graph ... From and what it refuses,
// Set Graph clause by clause (and all or nothing), graphs following edits of their table
// and closing with it, the workspace statements read back into the same graph, templates
// (Using, Restore, Series In Columns) and Link Selection in both directions.
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "graph_support.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "tables/open_tables.h"
#include "platform/graphics/graphics.h"
#include "queries/queries.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace {

// Fixture for the tests below: each starts from an open table "sales" in a fresh folder, with the
// rows Jan 5/12, Feb 20/9 and Mar 11/17 under north/south. The expected numbers in the tests are
// worked out from these six values, so changing one here breaks assertions far below.
class GraphStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to run before a graph is opened: it fixes the screen at 96 dots an inch, on which the
    // pixel widths checked later depend, and loads the fonts and symbols used in drawing.
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-statements");
    graphtest::MakeTable(folder_, "sales", {"north", "south"},
                         {{"Jan", {5, 12}}, {"Feb", {20, 9}}, {"Mar", {11, 17}}});
  }
  void TearDown() override {
    // Windows go before the tables they show, and the errors last of all, so that a test which
    // provokes refusals hands the next one no windows, tables or errors.
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
    cv::ClearErrors();
  }
  std::string folder_;
};

TEST_F(GraphStatements, GraphRefusesWhatItCannotChart) {
  // A table with a numeric column but no rows, for the case that must be refused for want of data
  // and not of a column.
  graphtest::MakeTable(folder_, "empty", {"v"}, {});
  ASSERT_EQ(graphtest::RunStatement("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" ReadOnly"), 1);
  struct Case {
    std::string statement;
    unsigned error;
  } cases[] = {
      {"Graph label, north From nosuch", 311},
      {"Graph label, label From sales", 430},      // no numeric column after the first
      {"Graph label, v From empty", 430},          // no rows
      {"Graph label From sales", 430},             // no value series at all
      {"Graph label, north From sales Using \"" + folder_ + "/none.3tf\"", 1476},
      {"Graph label, north From sales Using \"x\" Series In", 301},
      {"Graph label, north From sales Using \"x\" Link", 301},
  };
  // 35 columns of 177 rows are 6195 values, beyond the 6144 a graph holds; 34 are 6018.
  std::string wide = "Graph name";
  // Adds 33 value columns, which with the label column make 34. The label counts towards the
  // limit: 34 * 177 = 6018 passes, and the one further column added below gives 35 * 177 = 6195,
  // which is refused.
  for (int i = 1; i < 34; ++i) wide += ", area_deg * " + std::to_string(i);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    unsigned error = 0;
    EXPECT_EQ(graphtest::RunStatement(c.statement, &error), 0);
    EXPECT_EQ(error, c.error);
    // A refusal must leave no window behind, not even an empty one.
    EXPECT_EQ(graphtest::FrontGraph(), 0);
  }
  unsigned error = 0;
  EXPECT_EQ(graphtest::RunStatement(wide + ", area_deg * 40 From countries", &error), 0);
  EXPECT_EQ(error, 429u);
  EXPECT_EQ(graphtest::RunStatement(wide + " From countries", &error), 1);
  ASSERT_NE(graphtest::FrontRecord(), nullptr);
  // The label column is series[0], so 33 value columns give 34 entries.
  EXPECT_EQ(graphtest::FrontRecord()->series.size(), 34u);
}

// A graph made with a template is not held to the 6144 values of a plain graph: with a
// series for each row it takes up to 1000 rows, with Series In Columns up to 8000.
TEST_F(GraphStatements, TemplateGraphsTakeTheirOwnNumberOfRows) {
  // The smallest useful template: the heading line, then a Set Graph statement. The type is Line,
  // which leaves only the number of rows to decide whether a case is refused.
  cvtest::WriteWhole(folder_ + "/line.3tf", "!graph template 1\nSet Graph Type Line\n");
  const std::string tpl = " Using \"" + folder_ + "/line.3tf\"";
  ASSERT_EQ(graphtest::RunStatement("Open Table \"" + cvtest::FixturePath("us/counties.tab") + "\" ReadOnly"), 1);
  // The counties table is opened read-only, so its rows are copied to a table that can grow. The
  // copy holds 3230 rows and two more inserts bring it to 9690, enough to cut 8000 rows from and
  // itself beyond the limit of 8000.
  ASSERT_EQ(graphtest::RunStatement("Select * From counties Into copy NoSelect"), 1);
  ASSERT_EQ(graphtest::RunStatement("Commit Table copy As \"" + folder_ + "/many.tab\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Open Table \"" + folder_ + "/many.tab\" As many"), 1);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(graphtest::RunStatement("Insert Into many Select * From counties"), 1);
  // Makes one query table for each boundary: 1000 is the last size accepted with a series for each
  // row, 1001 the first refused, and 8000 the last accepted with Series In Columns.
  for (const char *n : {"1000", "1001", "8000"})
    ASSERT_EQ(graphtest::RunStatement(std::string("Select * From many Where RowID <= ") + n + " Into rows" + n + " NoSelect"), 1);
  struct Case {
    std::string statement;
    unsigned error;        // 0: a graph of `rows` rows is made
    std::int32_t rows;
    std::string argument;  // the number the message names
  } cases[] = {
      {"Graph name, area_sqdeg From counties", 429, 0, ""},
      {"Graph name, area_sqdeg, fips From rows1000" + tpl, 0, 1000, ""},
      {"Graph name, area_sqdeg, fips From rows1001" + tpl, 1487, 0, "1000"},
      {"Graph name, area_sqdeg, fips From counties" + tpl + " Series In Columns", 0, 3230, ""},
      {"Graph name, area_sqdeg From rows8000" + tpl + " Series In Columns", 0, 8000, ""},
      {"Graph name, area_sqdeg From many" + tpl + " Series In Columns", 1488, 0, "8000"},
  };
  // The expected error also decides the expected result: 0 means the statement returns 1 and makes
  // a graph, anything else means it returns 0. The first case has no template and fails on values,
  // since two columns of 3230 rows are 6460, above 6144.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.statement);
    unsigned error = 0;
    std::string text;
    EXPECT_EQ(graphtest::RunStatement(c.statement, &error, &text), c.error ? 0 : 1) << text;
    EXPECT_EQ(error, c.error) << text;
    if (c.error) {
      EXPECT_EQ(graphtest::FrontGraph(), 0);
      if (!c.argument.empty()) {
        EXPECT_NE(text.find(c.argument), std::string::npos) << text;
      }
    } else {
      ASSERT_NE(graphtest::FrontRecord(), nullptr);
      // rowIds holds one entry for each table row in both orientations. With a series for each
      // row, rowCount would be the number of value columns instead, so it could not be compared
      // with the rows here.
      EXPECT_EQ(graphtest::FrontRecord()->rowIds.size(), static_cast<std::size_t>(c.rows));
    }
    // Without this the graph of one case would still be in front when the next expects a refusal,
    // and the check that FrontGraph() is 0 would fail.
    cv::CloseAllAppWindows();
  }
}

TEST_F(GraphStatements, GraphMakesAWindowOfTheColumnsWithTheirTitles) {
  // Asks for a quoted title, an expression and a repeated character column in one statement. The
  // size is given in inches so that the window can be checked in pixels at the end.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north \"North sales\", south * 2, label From sales "
                           "Width 5 Units \"in\" Height 3 Units \"in\""),
            1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  // A character column after the first is no series.
  ASSERT_EQ(g->series.size(), 3u);
  EXPECT_EQ(g->series[1].text.text, "North sales");
  // An expression without a title of its own is named by its text with the spaces taken out:
  // "south * 2" becomes "south*2".
  EXPECT_EQ(g->series[2].text.text, "south*2");
  EXPECT_EQ(g->s.title.text, "Graph of sales");
  EXPECT_EQ(g->s.labelAxis.title.text, "label");
  EXPECT_EQ(g->s.valueAxis.title.text, "");
  // The arguments are the row, counted from 1, and then the index in series, where 0 is the label.
  // Row 2 is Feb and series 2 is south * 2, so 9 * 2 = 18.
  EXPECT_EQ(cv::GraphValue(g, 2, 2), 18);
  EXPECT_EQ(cv::GraphRowLabel(g, 3), "Mar");
  int rect[4] = {0, 0, 0, 0};
  cv::GetWindowClientRect(graphtest::FrontGraph(), rect);
  // 5 inches at 96 dots an inch are 480 pixels. The width asked for is that of the client area,
  // without the window's frame.
  EXPECT_EQ(rect[2] - rect[0], 480);
}

// The cases run one after another on the same graph, so settings pile up and their order matters:
// Stacked, switched on by the second case, is switched off again by the third. Each case pairs
// clauses with a predicate that reads the record. Statements count series and wedges from 1 while
// the vectors count from 0, so Series 2 is series[1] and Wedge 3 is wedges[2], for which the wedge
// list has to grow to three.
TEST_F(GraphStatements, SetGraphChangesEachSetting) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  struct Case {
    const char *clauses;
    bool (*holds)(const cv::GraphWindowRecord *);
  } cases[] = {
      {"Type Pie", [](const cv::GraphWindowRecord *r) { return r->s.type == cv::kGraphPie; }},
      {"Type XY Stacked Droplines", [](const cv::GraphWindowRecord *r) {
         return r->s.type == cv::kGraphXY && r->s.stacked == 1 && r->s.droplines == 1;
       }},
      {"Stacked Off Rotated Off Show3D On Overlapped", [](const cv::GraphWindowRecord *r) {
         return !r->s.stacked && !r->s.rotated && r->s.show3d && r->s.overlapped;
       }},
      {"Overlap 55 Gutter 0 Angle 360", [](const cv::GraphWindowRecord *r) {
         return r->s.overlap == 55 && r->s.gutter == 0 && r->s.angle == 360;
       }},
      {"Title \"Sales\" Font (\"Arial\", 1, 14, 255)", [](const cv::GraphWindowRecord *r) {
         return r->s.title.text == "Sales" && r->s.title.font.pointSize == 14 && r->s.title.font.foreColor == 255;
       }},
      {"Value Axis Min 2 Max Auto Major Unit 4 Minor Tick Cross Major Grid On Pen (2, 2, 128)",
       [](const cv::GraphWindowRecord *r) {
         const cv::GraphAxisRecord &a = r->s.valueAxis;
         return a.minimum == 2 && !(a.autoFlags & cv::kAxisAutoMin) && (a.autoFlags & cv::kAxisAutoMax) &&
                a.majorUnit == 4 && a.minorTick == cv::kTickCross && a.majorGrid == 1 && a.majorGridPen.color == 128;
       }},
      {"Label Axis Labels None Title \"Month\" Cross 2 Major Tick Inside", [](const cv::GraphWindowRecord *r) {
         const cv::GraphAxisRecord &a = r->s.labelAxis;
         return a.labelPlacement == 0 && a.title.text == "Month" && a.cross == 2 && a.majorTick == cv::kTickInside;
       }},
      {"Series 2 Title \"N\" Brush (2, 65280, 0) Symbol (34, 255, 12)", [](const cv::GraphWindowRecord *r) {
         return r->series[1].text.text == "N" && r->series[1].brush.foreColor == 65280 &&
                r->series[1].symbol.code == 34;
       }},
      {"Wedge 3 Brush (2, 255, 0)", [](const cv::GraphWindowRecord *r) {
         return r->wedges.size() == 3 && r->wedges[2].brush.foreColor == 255;
       }},
      {"Legend Title \"Key\" Subtitle \"by month\" Range Font (\"Arial\", 0, 7, 0)",
       [](const cv::GraphWindowRecord *r) {
         return r->s.legendTitle == "Key" && r->s.legendSubtitle == "by month" && r->s.legendEntryFont.pointSize == 7;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    EXPECT_EQ(graphtest::RunStatement(std::string("Set Graph ") + c.clauses), 1);
    // The pointer g was taken before the loop: Set Graph changes the record in place, so the same
    // pointer shows each new setting.
    EXPECT_TRUE(c.holds(g));
  }
}

// Each case opens with a valid Title clause and has the faulty clause after it. If clauses were
// applied as they are read, the title would already be "Changed" when the fault is met; finding
// "Graph of sales" shows that nothing is kept from a refused statement.
TEST_F(GraphStatements, SetGraphChangesNothingWhenAClauseIsRefused) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  struct Case {
    const char *clauses;
    unsigned error;
  } cases[] = {
      {"Title \"Changed\" Type Donut", 593},
      {"Title \"Changed\" Value Axis Major Tick Sideways", 594},
      {"Title \"Changed\" Value Axis Minor Pen (1, 2, 0)", 595},
      {"Title \"Changed\" Label Axis Labels Below", 596},
      {"Title \"Changed\" Gutter 101", 0},
      {"Title \"Changed\" Angle -1", 0},
      {"Title \"Changed\" Series 9 Title \"x\"", 766},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.clauses);
    unsigned error = 0;
    EXPECT_EQ(graphtest::RunStatement(std::string("Set Graph ") + c.clauses, &error), 0);
    // An expected error of 0 means that the code is not compared; the statement must still be
    // refused. It is used for the values out of range, Gutter 101 and Angle -1.
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(g->s.title.text, "Graph of sales");
    EXPECT_EQ(g->s.gutter, 10);
  }
  // Without a graph window there is nothing to set.
  cv::CloseAppWindow(graphtest::FrontGraph());
  // From here g must not be used, since the window it belongs to has been closed.
  unsigned error = 0;
  EXPECT_EQ(graphtest::RunStatement("Set Graph Type Bar", &error), 0);
  EXPECT_NE(error, 0u);
}

// One graph stays open through all the edits and g is never fetched again, so each check shows
// that the existing record was brought up to date by the table statement alone.
TEST_F(GraphStatements, GraphsFollowEditsOfTheirTableAndCloseWithIt) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.valueAxis.maximum, 20);
  unsigned error = 0;
  ASSERT_EQ(graphtest::RunStatement("Update sales Set north = 97 Where RowID = 1", &error), 1) << error;
  EXPECT_EQ(cv::GraphValue(g, 1, 1), 97);
  // The automatic maximum is worked out again from the new data: values up to 20 gave 20, and the
  // 97 now in row 1 takes it to 100.
  EXPECT_EQ(g->s.valueAxis.maximum, 100);
  ASSERT_EQ(graphtest::RunStatement("Insert Into sales (label, north) Values (\"Apr\", 3)"), 1);
  EXPECT_EQ(g->rowCount, 4);
  EXPECT_EQ(cv::GraphRowLabel(g, 4), "Apr");
  ASSERT_EQ(graphtest::RunStatement("Delete From sales Where RowID = 2"), 1);
  EXPECT_EQ(g->rowCount, 3);
  // Rows are counted by their place in the graph, not by their id in the table: with Feb deleted,
  // Mar moves from place 3 to place 2.
  EXPECT_EQ(cv::GraphRowLabel(g, 2), "Mar");
  ASSERT_EQ(graphtest::RunStatement("Rollback Table sales"), 1);
  EXPECT_EQ(g->rowCount, 3);
  // The row count is 3 both before and after the rollback (three rows, one added, one deleted), so
  // it proves little. The value does: 97 goes back to the 5 that was committed when the table was
  // made.
  EXPECT_EQ(cv::GraphValue(g, 1, 1), 5);
  ASSERT_EQ(graphtest::RunStatement("Close Table sales"), 1);
  EXPECT_EQ(graphtest::FrontGraph(), 0);
}

TEST_F(GraphStatements, AWorkspaceGivesBackTheSameGraph) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north \"N\", south From sales Width 4 Units \"in\" Height 3 Units \"in\""), 1);
  // A quote inside a string is written twice, so the title is stored as Say "hi". The workspace
  // has to double the quotes again when it writes the title, or the file could not be read back.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Line Droplines Rotated Off Title \"Say \"\"hi\"\"\" Gutter 20 "
                           "Value Axis Min 1 Major Unit 3 Major Grid On Title \"Amount\" "
                           "Series 3 Line (3, 2, 255) Title \"The south\" Legend Title \"Key\""),
            1);
  const std::string path = folder_ + "/session.wor";
  ASSERT_EQ(graphtest::RunStatement("Save Workspace As \"" + path + "\""), 1);
  const std::string first = cvtest::ReadWhole(path);
  EXPECT_NE(first.find("Graph\n  label,\n  north \"N\",\n  south\nFrom sales\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Title \"Say \"\"hi\"\"\""), std::string::npos) << first;
  // Series 2 keeps its style and its title is its alias: nothing is written for it.
  EXPECT_EQ(first.find("Set Graph Series 2"), std::string::npos) << first;
  EXPECT_NE(first.find("Set Graph Series 3"), std::string::npos) << first;
  cv::CloseAllAppWindows();
  // Closes the tables too, so that the workspace has to open sales itself before it can make the
  // graph.
  ASSERT_EQ(graphtest::RunStatement("Close All"), 1);
  unsigned error = 0;
  ASSERT_EQ(graphtest::RunStatement("Run Application \"" + path + "\"", &error), 1) << error << "\n" << first;
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.type, cv::kGraphLine);
  EXPECT_EQ(g->s.title.text, "Say \"hi\"");
  EXPECT_EQ(g->s.gutter, 20);
  EXPECT_EQ(g->s.valueAxis.minimum, 1);
  EXPECT_EQ(g->s.valueAxis.majorUnit, 3);
  EXPECT_EQ(g->series[2].text.text, "The south");
  EXPECT_EQ(g->series[2].line.color, 255u);
  EXPECT_EQ(g->s.legendTitle, "Key");
  ASSERT_EQ(graphtest::RunStatement("Save Workspace As \"" + path + "\""), 1);
  // Saving the restored graph must give the same text, character for character. This also covers
  // settings not checked one by one above: one that was written but lost or altered in reading
  // would make the two files differ.
  EXPECT_EQ(cvtest::ReadWhole(path), first);
}

// WindowInfo of a graph: code 10 names the graphed table, code 15 gives the statements
// that make the same graph again in this session, of a table or of a query's result.
TEST_F(GraphStatements, WindowInfoNamesTheTableAndMakesTheGraphAgain) {
  // The condition north > 6 drops Jan with 5 and keeps Feb with 20 and Mar with 11, hence the two
  // rows expected for this table.
  ASSERT_EQ(graphtest::RunStatement("Select * From sales Where north > 6 Into bigger"), 1);
  struct Case {
    const char *table;
    std::int32_t rows;
  } cases[] = {{"sales", 3}, {"bigger", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.table);
    ASSERT_EQ(graphtest::RunStatement(std::string("Graph label, north From ") + c.table), 1);
    ASSERT_EQ(graphtest::RunStatement("Set Graph Type Line Title \"Again\""), 1);
    EXPECT_EQ(cvtest::EvalValue("WindowInfo(FrontWindow(), 10)"), c.table);
    const std::string text = cvtest::EvalValue("WindowInfo(FrontWindow(), 15)");
    EXPECT_NE(text.find(std::string("From ") + c.table), std::string::npos) << text;
    // Only the windows are closed. The statements from WindowInfo do not have to open a table, so
    // sales and the query's result must stay open for them to run.
    cv::CloseAllAppWindows();
    ASSERT_EQ(graphtest::RunStatement(text), 1) << text;
    cv::GraphWindowRecord *g = graphtest::FrontRecord();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rowCount, c.rows);
    EXPECT_EQ(g->s.type, cv::kGraphLine);
    EXPECT_EQ(g->s.title.text, "Again");
    cv::CloseAllAppWindows();
  }
}

TEST_F(GraphStatements, TemplatesGiveNewGraphsTheirLook) {
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
  // Sets what the later checks look for: type, stacking, grid, a title that only Restore should
  // carry over, and brushes for two series to show how styles are handed out when rows become
  // series.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Type Area Stacked Title \"Template title\" Value Axis Major Grid On "
                           "Series 2 Brush (2, 255, 0) Series 3 Brush (2, 65280, 0)"),
            1);
  const std::string path = folder_ + "/look.3tf";
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), path), 1);
  cv::CloseAllAppWindows();
  // An area chart needs two places along its label axis: with each row a series, one
  // value column gives it one, and the graph is refused.
  unsigned error = 0;
  EXPECT_EQ(graphtest::RunStatement("Graph label, south From sales Using \"" + path + "\"", &error), 0);
  EXPECT_EQ(error, 1483u);
  EXPECT_EQ(graphtest::CountGraphs(), 0);
  // Without Restore the graph keeps its own titles; with it the template's.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales Using \"" + path + "\""), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.type, cv::kGraphArea);
  EXPECT_EQ(g->s.stacked, 1);
  EXPECT_EQ(g->s.valueAxis.majorGrid, 1);
  EXPECT_EQ(g->s.title.text, "Graph of sales");
  EXPECT_EQ(g->linked, 0);
  // Without Series In Columns each row is a series and each value column a place.
  EXPECT_EQ(g->seriesInRows, 1);
  // The label entry and one series for each of Jan, Feb and Mar make four. The two places are the
  // value columns north and south.
  ASSERT_EQ(g->series.size(), 4u);
  EXPECT_EQ(g->rowCount, 2);
  EXPECT_EQ(g->series[1].text.text, "Jan");
  // The template's styles go by series number, whatever the series stands for: the brush saved for
  // Series 2, then the column north, now fills Jan, and that of Series 3 fills Feb.
  EXPECT_EQ(g->series[1].brush.foreColor, 255u);
  EXPECT_EQ(g->series[2].brush.foreColor, 65280u);
  EXPECT_EQ(cv::GraphRowLabel(g, 2), "south");
  // Place 2 is south and series 3 is Mar, which gives 17. With Series In Columns the same cell is
  // found with the two numbers exchanged, as (3, 2).
  EXPECT_EQ(cv::GraphValue(g, 2, 3), 17);
  ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales Using \"" + path + "\" Restore Series In Columns"), 1);
  g = graphtest::FrontRecord();
  EXPECT_EQ(g->s.title.text, "Template title");
  EXPECT_EQ(g->seriesInRows, 0);
  ASSERT_EQ(g->series.size(), 3u);
  EXPECT_EQ(g->rowCount, 3);
  EXPECT_EQ(cv::GraphValue(g, 3, 2), 17);
  // A workspace gives the graph back with its template, orientation and settings.
  const std::string session = folder_ + "/templated.wor";
  // Changes a title after the template was applied, to show that the workspace keeps later
  // settings on top of those of the template.
  ASSERT_EQ(graphtest::RunStatement("Set Graph Series 2 Title \"Up north\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Save Workspace As \"" + session + "\""), 1);
  const std::string saved = cvtest::ReadWhole(session);
  cv::CloseAllAppWindows();
  ASSERT_EQ(graphtest::RunStatement("Run Application \"" + session + "\""), 1) << saved;
  ASSERT_EQ(graphtest::CountGraphs(), 2) << saved;
  g = graphtest::FrontRecord();
  EXPECT_EQ(g->seriesInRows, 0) << saved;
  EXPECT_EQ(g->series[1].text.text, "Up north") << saved;
  EXPECT_EQ(g->s.stacked, 1);
  // A file that is not a template, or one that holds other statements, is refused.
  cvtest::WriteWhole(folder_ + "/bad.3tf", "Set Graph Type Bar\n");
  // The heading is right but the statement is not a Set Graph. It must be refused before it runs:
  // had Close All been carried out, sales would no longer be found below.
  cvtest::WriteWhole(folder_ + "/sly.3tf", "!graph template 1\nClose All\n");
  for (const char *name : {"bad.3tf", "sly.3tf"}) {
    SCOPED_TRACE(name);
    unsigned error = 0;
    EXPECT_EQ(graphtest::RunStatement("Graph label, north From sales Using \"" + folder_ + "/" + name + "\"", &error), 0);
    EXPECT_EQ(error, static_cast<unsigned>(cv::kMsgGraphTemplateBad));
    EXPECT_NE(cv::FindTable("sales"), nullptr);
  }
}

// Clicks are sent to the window as events and the result is read from both sides: the table's
// selection, and the pixels of the graph's own drawing. Items count from 0 and rows from 1, so
// item 1 is the bar of row 2.
TEST_F(GraphStatements, LinkedGraphsSelectRowsAndShowTheSelection) {
  const std::string path = folder_ + "/plain.3tf";
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Rotated Off"), 1);
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), path), 1);
  cv::CloseAllAppWindows();
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales Using \"" + path + "\" Link Selection"), 1);
  cv::FwObject w = graphtest::FrontGraph();
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->linked, 1);
  ASSERT_EQ(g->items.size(), 3u);
  // Takes the middle between opposite corners of the item's outline. The shape is read from the
  // record at each call, so the point is right even if the graph has been laid out again.
  auto centre = [&](int item, int *x, int *y) {
    const cv::GraphItemShape &s = g->items[static_cast<std::size_t>(item)];
    *x = (s.outline[0].x + s.outline[2].x) / 2;
    *y = (s.outline[0].y + s.outline[2].y) / 2;
  };
  auto click = [&](int item, bool shift) {
    int x = 0, y = 0;
    centre(item, &x, &y);
    cv::WindowEvent e{};
    e.code = cv::kEvMouseDown;
    // The position packs both coordinates in one number, x in the low 16 bits and y in the high
    // 16. The masks keep one coordinate from spilling into the other.
    e.position = static_cast<std::uint32_t>(x & 0xFFFF) | (static_cast<std::uint32_t>(y & 0xFFFF) << 16);
    e.shift = shift ? 1 : 0;
    cv::DispatchWindowEvent(w, &e);
  };
  // The selection is asked by row id, so the place in the graph is first turned into the id
  // through rowIds.
  auto selected = [&](int row) { return cv::IsRowSelected(g->table, g->rowIds[static_cast<std::size_t>(row - 1)]); };
  // Looks at one pixel on the bar's edge, halfway across and level with corner 0, where a selected
  // item is drawn in the colour 0xFF0000. The middle of the bar would show its fill instead.
  auto highlighted = [&](int item) {
    int x = 0, y = 0;
    centre(item, &x, &y);
    const cv::GraphItemShape &s = g->items[static_cast<std::size_t>(item)];
    return cv::GetDrawPixel(cv::GetOffscreenTarget(w), x, s.outline[0].y) == 0xFF0000;
  };
  // A click selects the bar's row alone; with the modifier it adds one and takes it out again.
  click(1, false);
  EXPECT_TRUE(selected(2));
  EXPECT_FALSE(selected(1));
  EXPECT_TRUE(highlighted(1));
  EXPECT_FALSE(highlighted(0));
  click(2, true);
  EXPECT_TRUE(selected(2));
  EXPECT_TRUE(selected(3));
  click(2, true);
  EXPECT_FALSE(selected(3));
  click(0, false);
  EXPECT_TRUE(selected(1));
  EXPECT_FALSE(selected(2));
  // Rows selected elsewhere show in the graph.
  ASSERT_EQ(graphtest::RunStatement("Select * From sales Where label = \"Mar\""), 1);
  // No event was sent to the graph this time: the Select statement alone must move the highlight
  // from item 0, clicked last, to the bar of Mar.
  EXPECT_TRUE(highlighted(2));
  EXPECT_FALSE(highlighted(0));
  // An unlinked graph neither selects nor shows the selection.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  cv::GraphWindowRecord *plain = graphtest::FrontRecord();
  // The linked graph is still open, so this makes sure that the front record is the new one before
  // its flag is read.
  ASSERT_NE(plain, g);
  EXPECT_EQ(plain->linked, 0);
}

}  // namespace
