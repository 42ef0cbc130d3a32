// What the graph tests share: a small table of their own made in a fresh folder, statements
// run as typed with the first error kept, and the front graph window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "windows/graph/graph_window.h"
#include "statement_support.h"
#include "platform/framework/framework_app.h"

namespace graphtest {

using cvtest::RunStatement;
// Creates and opens table `name` (columns: label Char(12) then the numeric columns named)
// in the folder, with one row per entry: its label and its values.
void MakeTable(const std::string &folder, const std::string &name, const std::vector<std::string> &columns,
               const std::vector<std::pair<std::string, std::vector<double>>> &rows);
cv::FwObject FrontGraph();
cv::GraphWindowRecord *FrontRecord();
// Graph windows open now.
int CountGraphs();
// Sets up the screen, fonts and symbols the drawings need.
void PrepareDrawing();

}  // namespace graphtest
