/*
 * Builds the small tables and the drawing setup the graph tests run on, going through ordinary
 * statements, and finds the graph windows that those statements open.
 */
#include "graph_support.h"

#include <gtest/gtest.h>

#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "foundation/paths.h"
#include "render/symbols.h"
#include "windows/registry/window_registry.h"

namespace graphtest {

void MakeTable(const std::string &folder, const std::string &name, const std::vector<std::string> &columns,
               const std::vector<std::pair<std::string, std::vector<double>>> &rows) {
  // Each statement is put together as text and run as a user would type it. A failed assertion
  // leaves only this helper, and the test goes on without the table.
  std::string create = "Create Table " + name + " (label Char(12)";
  for (const std::string &c : columns) create += ", " + c + " Float";
  create += ") File \"" + folder + "/" + name + ".tab\"";
  ASSERT_EQ(RunStatement(create), 1) << create;
  for (const auto &row : rows) {
    std::string insert = "Insert Into " + name + " (label";
    for (const std::string &c : columns) insert += ", " + c;
    insert += ") Values (\"" + row.first + "\"";
    for (double v : row.second) insert += ", " + std::to_string(v);
    insert += ")";
    ASSERT_EQ(RunStatement(insert), 1) << insert;
  }
  // Committed so that a later Rollback returns to these rows.
  ASSERT_EQ(RunStatement("Commit Table " + name), 1);
}

cv::FwObject FrontGraph() { return cv::GetTopWindowOfType(cv::kWinGraph); }
// Fetched anew at each call; a record goes with its window, so don't keep it past closing.
cv::GraphWindowRecord *FrontRecord() { return cv::GetGraphRecord(FrontGraph()); }

int CountGraphs() {
  int n = 0;
  cv::WindowCursor cursor;
  while (cv::AppWindowRecord *r = cv::NextWindowRecord(&cursor)) n += r->type == cv::kWinGraph && !r->closing;
  return n;
}

void PrepareDrawing() {
  cv::InitUserFolders();
  cv::SetScreenResolution(96, 96);
  cv::ResetDisplayScale();
  cv::InitFonts();
  cv::LoadVectorSymbols();
  if (cv::PenPatternCount() == 0) cv::LoadPenPatterns();
}

}  // namespace graphtest
