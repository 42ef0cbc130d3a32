// Graph templates: the input is a template file another program (or a person) wrote,
// given to a graph of a small table through the Using clause. Only its Set Graph
// statements may run; whatever it does, the graph and the table are closed after it. The
// wizard's reading of the template's chart (for its thumbnail and its checks) reads it too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/error_stack.h"
#include "windows/graph/graph_kit_types.h"
#include "windows/graph/graph_template.h"
#include "harness_support.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "windows/registry/window_registry.h"

namespace {

bool g_tableMade = false;

void MakeTable() {
  if (g_tableMade) return;
  const std::string folder = cvfuzz::TempDir();
  cv::RunStatementQuiet(("Create Table t (label Char(8), a Float, b Float) File \"" + folder + "/t.tab\"\n"
                         "Insert Into t (label, a, b) Values (\"x\", 1, 2)\n"
                         "Insert Into t (label, a, b) Values (\"y\", -3, 5)\n"
                         "Commit Table t\nClose Table t")
                            .c_str(),
                        0);
  cv::ClearErrors();
  g_tableMade = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  MakeTable();
  const std::string path = cvfuzz::WriteInputFile("input.3tf", data, size);
  cv::GraphSettings chart;
  if (cv::GraphTemplateChart(path, &chart)) cv::ValidateKitGraphShape(cv::KitTypeOfChart(chart), 2, 2, false);
  const std::string folder = cvfuzz::TempDir();
  cv::RunStatementQuiet(("Open Table \"" + folder + "/t.tab\"").c_str(), 0);
  for (const char *orientation : {"", " Series In Columns Link Selection"})
    cv::RunStatementQuiet(("Graph label, a, b From t Using \"" + path + "\"" + orientation).c_str(), 0);
  cv::ClearErrors();
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cvfuzz::EndInput();
  return 0;
}
