// The items of a graph made with a template, worked with the mouse as a user works them:
// a click selects the title, subtitle, footnote, legend or plot area; a drag moves the
// selected item, a drag of a handle resizes the legend or the plot area; the item stays
// inside the window and never gets narrower than 25 pixels, and where it was put is kept
// by Set Graph Frame in workspaces and templates. A graph made without a template keeps
// none of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "graph_support.h"
#include "windows/graph/graph_template.h"
#include "windows/graph/graph_window.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {

class GraphKitItems : public ::testing::Test {
 protected:
  void SetUp() override {
    graphtest::PrepareDrawing();
    folder_ = cvtest::FreshFolder("graph-kit-items");
    graphtest::MakeTable(folder_, "sales", {"north", "south"},
                         {{"Jan", {5, 12}}, {"Feb", {20, 9}}, {"Mar", {11, 17}}});
    ASSERT_EQ(graphtest::RunStatement("Graph label, north, south From sales"), 1);
    template_ = folder_ + "/plain.3tf";
    ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), template_), 1);
    cv::CloseAllAppWindows();
  }
  void TearDown() override {
    cv::ForgetDialogAnswers();
    cv::CloseAllAppWindows();
    graphtest::RunStatement("Close All");
    cv::ClearErrors();
  }
  // A graph of sales made with the template, with a subtitle, a footnote and its legend.
  cv::GraphWindowRecord *MakeKitGraph() {
    EXPECT_EQ(graphtest::RunStatement("Graph label, north, south From sales Using \"" + template_ + "\" Series In Columns"), 1);
    EXPECT_EQ(graphtest::RunStatement("Set Graph Title \"Sales\" Subtitle \"By month\" Footnote \"Source: the shops\" Legend On"),
              1);
    return graphtest::FrontRecord();
  }
  static void Mouse(std::uint32_t code, int x, int y) {
    cv::WindowEvent e{};
    e.code = code;
    e.position = static_cast<std::uint32_t>(x & 0xFFFF) | (static_cast<std::uint32_t>(y & 0xFFFF) << 16);
    cv::DispatchWindowEvent(graphtest::FrontGraph(), &e);
  }
  static void Drag(int x1, int y1, int x2, int y2) {
    Mouse(cv::kEvMouseDown, x1, y1);
    Mouse(cv::kEvMouseMove, (x1 + x2) / 2, (y1 + y2) / 2);
    Mouse(cv::kEvMouseMove, x2, y2);
    Mouse(cv::kEvMouseUp, x2, y2);
  }
  static bool Inside(const cv::IntRect &r, int x, int y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }
  // An item's rectangle in the window's pixels: left, top, right, bottom.
  static cv::IntRect Pixels(const cv::GraphWindowRecord *g, int item) {
    const cv::IntRect w = cv::KitItemRect(g, item);
    const cv::IntPoint a = cv::GraphToDevice(g, w.x1, w.y2), b = cv::GraphToDevice(g, w.x2, w.y1);
    return cv::IntRect{a.x, a.y, b.x, b.y};
  }
  // Queues the answers and runs the menu command; every answer must have been used.
  int Answer(const std::string &answers, int command) {
    const std::string path = folder_ + "/answers" + std::to_string(++answerFiles_) + ".txt";
    cvtest::WriteWhole(path, answers);
    EXPECT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
    const int ok = graphtest::RunStatement("Run Menu Command " + std::to_string(command));
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u) << answers;
    cv::ForgetDialogAnswers();
    return ok;
  }
  std::string folder_, template_;
  int answerFiles_ = 0;
};

TEST_F(GraphKitItems, ATemplateGraphShowsItsTextsAndLegendWhereThePlotLeavesThemRoom) {
  cv::GraphWindowRecord *g = MakeKitGraph();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.subtitle.text, "By month");
  EXPECT_EQ(g->s.footnote.text, "Source: the shops");
  const cv::IntRect title = cv::KitItemRect(g, cv::kKitTitle), subtitle = cv::KitItemRect(g, cv::kKitSubtitle);
  const cv::IntRect footnote = cv::KitItemRect(g, cv::kKitFootnote), legend = cv::KitItemRect(g, cv::kKitLegend);
  const cv::IntRect plot = cv::KitItemRect(g, cv::kKitPlot);
  for (const cv::IntRect &r : {title, subtitle, footnote, legend, plot}) {
    EXPECT_LT(r.x1, r.x2);
    EXPECT_LT(r.y1, r.y2);
  }
  // World units, y up: the subtitle under the title, the plot under both, the footnote
  // under the plot, the legend right of it.
  EXPECT_LE(subtitle.y2, title.y1);
  EXPECT_LE(plot.y2, subtitle.y1);
  EXPECT_LE(footnote.y2, plot.y1);
  EXPECT_LE(plot.x2, legend.x1);
  // A graph made without a template reads the kit's clauses and keeps nothing of them.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Subtitle \"x\" Footnote \"y\" Legend On Frame Title (0, 0) (100, 100)"), 1);
  cv::GraphWindowRecord *plain = graphtest::FrontRecord();
  EXPECT_EQ(plain->s.subtitle.text, "");
  EXPECT_EQ(plain->s.legendShown, 0);
  EXPECT_EQ(plain->s.frames[cv::kKitTitle].placed, 0);
}

// A legend of more entries than the window is high goes on in further columns inside the
// window, its first entries as much in view as its last, in half the width at most (the
// plot keeps the other half), and keeps those columns where the user drags it; a legend
// that fits keeps one column.
TEST_F(GraphKitItems, ALegendTallerThanTheWindowFlowsIntoColumns) {
  std::vector<std::pair<std::string, std::vector<double>>> rows;
  for (int i = 1; i <= 60; ++i) rows.push_back({"row " + std::to_string(i), {static_cast<double>(i)}});
  graphtest::MakeTable(folder_, "many", {"value"}, rows);
  ASSERT_EQ(graphtest::RunStatement("Graph label, value From many Using \"" + template_ + "\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Legend On"), 1);
  cv::GraphWindowRecord *g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->series.size(), 61u);
  const cv::IntRect client = g->device, legend = Pixels(g, cv::kKitLegend);
  EXPECT_GE(legend.y1, client.y1);
  EXPECT_LE(legend.y2, client.y2);
  EXPECT_GE(legend.x1, (client.x1 + client.x2) / 2 - 2);
  EXPECT_LE(legend.x2, client.x2);
  const cv::IntRect plot = Pixels(g, cv::kKitPlot);
  EXPECT_GT(plot.x2 - plot.x1, (client.x2 - client.x1) / 4);
  EXPECT_GT(g->s.legendRoom, 0);
  int oneColumn = 0, height = 0, columns = 0;
  cv::MeasureGraphLegend(cv::GetOffscreenTarget(graphtest::FrontGraph()), g, &oneColumn, &height);
  cv::MeasureGraphLegend(cv::GetOffscreenTarget(graphtest::FrontGraph()), g, &columns, &height, g->s.legendRoom);
  EXPECT_GT(columns, oneColumn * 3 / 2);
  EXPECT_LE(height, client.y2 - client.y1);
  // Dragged lower, it keeps its columns.
  Drag(legend.x1 + 2, legend.y1 + 2, legend.x1 - 20, legend.y1 + 10);
  EXPECT_EQ(g->selectedItem, cv::kKitLegend);
  const cv::IntRect put = Pixels(g, cv::kKitLegend);
  EXPECT_LE(std::abs((put.x2 - put.x1) - (legend.x2 - legend.x1)), 1);
  EXPECT_LE(std::abs((put.y2 - put.y1) - (legend.y2 - legend.y1)), 1);
  // Three entries fit: one column.
  cv::GraphWindowRecord *few = MakeKitGraph();
  int fewWidth = 0, fewColumns = 0;
  cv::MeasureGraphLegend(cv::GetOffscreenTarget(graphtest::FrontGraph()), few, &fewWidth, &height);
  cv::MeasureGraphLegend(cv::GetOffscreenTarget(graphtest::FrontGraph()), few, &fewColumns, &height, few->s.legendRoom);
  EXPECT_EQ(fewColumns, fewWidth);
}

TEST_F(GraphKitItems, TheMouseSelectsMovesAndResizesItems) {
  cv::GraphWindowRecord *g = MakeKitGraph();
  ASSERT_NE(g, nullptr);
  const cv::IntRect client = g->device;
  // The title: selected by a click, moved by a drag, kept where it was dropped.
  cv::IntRect title = Pixels(g, cv::kKitTitle);
  Drag((title.x1 + title.x2) / 2, (title.y1 + title.y2) / 2, (title.x1 + title.x2) / 2 - 40,
       (title.y1 + title.y2) / 2 + 30);
  EXPECT_EQ(g->selectedItem, cv::kKitTitle);
  EXPECT_EQ(g->s.frames[cv::kKitTitle].placed, 1);
  cv::IntRect moved = Pixels(g, cv::kKitTitle);
  EXPECT_LE(std::abs(moved.x1 - (title.x1 - 40)), 1);
  EXPECT_LE(std::abs(moved.y1 - (title.y1 + 30)), 1);
  // The legend dragged far beyond the window stops at its right and bottom edges.
  const cv::IntRect legend = Pixels(g, cv::kKitLegend);
  Drag(legend.x1 + 2, legend.y1 + 2, client.x2 + 300, client.y2 + 300);
  EXPECT_EQ(g->selectedItem, cv::kKitLegend);
  cv::IntRect put = Pixels(g, cv::kKitLegend);
  EXPECT_LE(std::abs(put.x2 - (client.x2 - 1)), 1);
  EXPECT_LE(std::abs(put.y2 - (client.y2 - 1)), 1);
  EXPECT_LE(std::abs((put.x2 - put.x1) - (legend.x2 - legend.x1)), 1);
  // The plot area: selected in its empty part, then its bottom right handle pulled in.
  cv::IntRect plot = Pixels(g, cv::kKitPlot);
  int ex = -1, ey = -1;
  for (int y = plot.y1 + 3; y < plot.y2 - 3 && ex < 0; y += 3)
    for (int x = plot.x1 + 3; x < plot.x2 - 3 && ex < 0; x += 3)
      if (cv::GraphSeriesAtPoint(g, x, y) == 0 && !Inside(Pixels(g, cv::kKitTitle), x, y) &&
          !Inside(Pixels(g, cv::kKitLegend), x, y)) {
        ex = x;
        ey = y;
      }
  ASSERT_GE(ex, 0);
  Mouse(cv::kEvMouseDown, ex, ey);
  Mouse(cv::kEvMouseUp, ex, ey);
  EXPECT_EQ(g->selectedItem, cv::kKitPlot);
  Drag(plot.x2, plot.y2, plot.x2 - 50, plot.y2 - 20);
  cv::IntRect smaller = Pixels(g, cv::kKitPlot);
  EXPECT_LE(std::abs(smaller.x1 - plot.x1), 1);
  EXPECT_LE(std::abs(smaller.x2 - (plot.x2 - 50)), 1);
  EXPECT_LE(std::abs(smaller.y2 - (plot.y2 - 20)), 1);
  // Its right middle handle pulled past the left edge: 25 pixels wide, no less.
  Drag(smaller.x2, (smaller.y1 + smaller.y2) / 2, smaller.x1 - 80, (smaller.y1 + smaller.y2) / 2);
  cv::IntRect narrow = Pixels(g, cv::kKitPlot);
  EXPECT_LE(std::abs((narrow.x2 - narrow.x1) - 25), 1);
  EXPECT_LE(std::abs(narrow.x1 - smaller.x1), 1);
  // A click where no item lies selects nothing.
  Mouse(cv::kEvMouseDown, client.x1 + 1, client.y1 + 1);
  Mouse(cv::kEvMouseUp, client.x1 + 1, client.y1 + 1);
  EXPECT_EQ(g->selectedItem, cv::kKitNone);
}

TEST_F(GraphKitItems, PlacesAreKeptInWorkspacesAndTemplates) {
  cv::GraphWindowRecord *g = MakeKitGraph();
  ASSERT_NE(g, nullptr);
  const cv::IntRect footnote = Pixels(g, cv::kKitFootnote);
  Drag(footnote.x1 + 2, footnote.y1 + 2, footnote.x1 + 62, footnote.y1 - 18);
  ASSERT_EQ(g->s.frames[cv::kKitFootnote].placed, 1);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Frame Area (3000, 3000) (15000, 15000)"), 1);
  const cv::GraphSettings before = g->s;
  const std::string session = folder_ + "/kit.wor";
  ASSERT_EQ(graphtest::RunStatement("Set Window FrontWindow() Title \"Sales: north/south\""), 1);
  ASSERT_EQ(graphtest::RunStatement("Save Workspace As \"" + session + "\""), 1);
  const std::string saved = cvtest::ReadWhole(session);
  // The chart goes into a template beside the workspace, named after it and the window
  // (what a file name cannot hold made underscores).
  const std::string beside = "kit, Sales_ north_south.3tf";
  EXPECT_NE(saved.find("  Using \"" + beside + "\" Restore\n  Series In Columns\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Set Graph"), std::string::npos) << saved;
  const std::string kept = cvtest::ReadWhole(folder_ + "/" + beside);
  EXPECT_NE(kept.find("  Frame Area (3000, 3000) (15000, 15000)\n"), std::string::npos) << kept;
  const std::string look = folder_ + "/kit.3tf";
  ASSERT_EQ(cv::SaveGraphTemplate(graphtest::FrontGraph(), look), 1);
  cv::CloseAllAppWindows();
  ASSERT_EQ(graphtest::RunStatement("Close All"), 1);
  ASSERT_EQ(graphtest::RunStatement("Run Application \"" + session + "\""), 1) << saved;
  g = graphtest::FrontRecord();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->s.subtitle.text, "By month");
  EXPECT_EQ(g->s.legendShown, 1);
  for (int item = cv::kKitTitle; item < cv::kKitItemCount; ++item) {
    SCOPED_TRACE(item);
    EXPECT_EQ(g->s.frames[item].placed, before.frames[item].placed);
    EXPECT_EQ(g->s.frames[item].rect.x1, before.frames[item].rect.x1);
    EXPECT_EQ(g->s.frames[item].rect.y2, before.frames[item].rect.y2);
  }
  EXPECT_EQ(g->s.plotArea.x1, 3000);
  EXPECT_EQ(g->s.plotArea.y2, 15000);
  // A new graph made with the saved template stands its items where they were put;
  // Auto gives an item back to the layout.
  ASSERT_EQ(graphtest::RunStatement("Graph label, south From sales Using \"" + look + "\" Series In Columns"), 1);
  g = graphtest::FrontRecord();
  EXPECT_EQ(g->s.frames[cv::kKitPlot].placed, 1);
  EXPECT_EQ(g->s.plotArea.x2, 15000);
  ASSERT_EQ(graphtest::RunStatement("Set Graph Frame Area Auto"), 1);
  EXPECT_EQ(g->s.frames[cv::kKitPlot].placed, 0);
  EXPECT_NE(g->s.plotArea.x2, 15000);
}

TEST_F(GraphKitItems, AFrameOutsideTheGraphIsRefusedAndChangesNothing) {
  cv::GraphWindowRecord *g = MakeKitGraph();
  ASSERT_NE(g, nullptr);
  const struct {
    const char *clause;
    unsigned error;
  } cases[] = {
      {"Frame Title (0, 0) (20001, 10)", cv::kMsgGraphBadFrame},
      {"Frame Legend (-1, 0) (10, 10)", cv::kMsgGraphBadFrame},
      {"Frame Area (5000, 5000) (4000, 9000)", cv::kMsgGraphBadFrame},
      {"Frame Footnote (100, 900) (200, 800)", cv::kMsgGraphBadFrame},
      {"Frame Axis (0, 0) (10, 10)", 0},
      {"Frame Title (0, 0)", 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clause);
    unsigned error = 0;
    EXPECT_EQ(graphtest::RunStatement(std::string("Set Graph Subtitle \"Changed\" ") + c.clause, &error), 0);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
    EXPECT_NE(error, 0u);
    EXPECT_EQ(g->s.subtitle.text, "By month");
    for (int item = cv::kKitTitle; item < cv::kKitItemCount; ++item) EXPECT_EQ(g->s.frames[item].placed, 0);
    cv::ClearErrors();
  }
}

TEST_F(GraphKitItems, TheKitDialogsComposeSetGraphStatements) {
  cv::GraphWindowRecord *g = MakeKitGraph();
  ASSERT_NE(g, nullptr);
  // Titles: every text of the graph in one dialog.
  EXPECT_EQ(Answer("dialog 2005\nset 5 \"Second line\"\nset 6 \"Counted by hand\"\nset 8 Amount\nok\n", 2005), 1);
  EXPECT_EQ(g->s.title.text, "Sales");
  EXPECT_EQ(g->s.subtitle.text, "Second line");
  EXPECT_EQ(g->s.footnote.text, "Counted by hand");
  EXPECT_EQ(g->s.valueAxis.title.text, "Amount");
  // The 3D view: a turn Set Graph would refuse keeps the dialog open.
  EXPECT_EQ(Answer("dialog 2006\nset 4 on\nset 5 400\nok\nset 5 90\nok\n", 2006), 1);
  EXPECT_EQ(g->s.show3d, 1);
  EXPECT_EQ(g->s.angle, 90);
  cvtest::TakeShownMessages();
  // Formatting with nothing selected: every text of the graph, and still nothing selected.
  ASSERT_EQ(g->selectedItem, cv::kKitNone);
  unsigned formatError = 0;
  const std::string formatPath = folder_ + "/format.txt";
  cvtest::WriteWhole(formatPath, "dialog 3200\ntype 5 18\nok\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(formatPath.c_str()));
  EXPECT_EQ(graphtest::RunStatement("Run Menu Command 2007", &formatError), 1) << formatError << cvtest::TakeShownMessages();
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  for (const cv::FontStyle *f : {&g->s.title.font, &g->s.subtitle.font, &g->s.footnote.font, &g->s.legendEntryFont})
    EXPECT_EQ(f->pointSize, 18);
  EXPECT_EQ(g->selectedItem, cv::kKitNone);
  // With the subtitle selected, a double click formats it alone.
  const cv::IntRect subtitle = Pixels(g, cv::kKitSubtitle);
  const int sx = (subtitle.x1 + subtitle.x2) / 2, sy = (subtitle.y1 + subtitle.y2) / 2;
  Mouse(cv::kEvMouseDown, sx, sy);
  Mouse(cv::kEvMouseUp, sx, sy);
  ASSERT_EQ(g->selectedItem, cv::kKitSubtitle);
  const std::string path = folder_ + "/double.txt";
  cvtest::WriteWhole(path, "dialog 3200\ntype 5 11\nok\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(path.c_str()));
  Mouse(cv::kEvDoubleClick, sx, sy);
  EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
  cv::ForgetDialogAnswers();
  EXPECT_EQ(g->s.subtitle.font.pointSize, 11);
  EXPECT_EQ(g->s.title.font.pointSize, 18);
  // Series options need a series: a click on a bar selects its series.
  unsigned error = 0;
  EXPECT_EQ(graphtest::RunStatement("Run Menu Command 2003", &error), 0);
  EXPECT_EQ(error, 1478u);
  ASSERT_FALSE(g->items.empty());
  const cv::GraphItemShape &bar = g->items.back();
  const int bx = (bar.outline[0].x + bar.outline[2].x) / 2, by = (bar.outline[0].y + bar.outline[2].y) / 2;
  const int series = bar.series;
  Mouse(cv::kEvMouseDown, bx, by);
  Mouse(cv::kEvMouseUp, bx, by);
  ASSERT_EQ(g->selectedItem, cv::kKitSeries);
  ASSERT_EQ(g->selectedSeries, series);
  // The dialog opens on the selected series: its title is the one typed.
  EXPECT_EQ(Answer("dialog 1500\nset 5 \"Picked series\"\nok\n", 2003), 1);
  EXPECT_EQ(g->series[static_cast<std::size_t>(series)].text.text, "Picked series");
  // Grid and scale: the value axis.
  EXPECT_EQ(Answer("dialog 1340\nset 9 on\nok\n", 2004), 1);
  EXPECT_EQ(g->s.valueAxis.majorGrid, 1);
  // Chart options: a new chart type drops the selection.
  EXPECT_EQ(Answer("dialog 1300\nset 6 on\nok\n", 2002), 1);
  EXPECT_EQ(g->s.type, cv::kGraphLine);
  EXPECT_EQ(g->selectedItem, cv::kKitNone);
  // A graph made without a template has none of these dialogs.
  ASSERT_EQ(graphtest::RunStatement("Graph label, north From sales"), 1);
  EXPECT_EQ(graphtest::RunStatement("Run Menu Command 2005", &error), 0);
  EXPECT_EQ(error, 1477u);
}

}  // namespace
