// Whole native tables: the input is three 4-byte little-endian lengths a, b and c, then a
// bytes of the definition (.TAB), b bytes of the data file (.DAT), c bytes of the
// row-position file (.ID) and the rest as the map file (.MAP). The table is opened as a
// user opens it and every row fetched (bounded) with its columns and its object reached
// through the row's position, so positions that point anywhere in the map file, rows the
// data file lacks and objects that disagree with their table are all met together.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "language/statements/statement_files.h"
#include "tables/table_record.h"

namespace {
namespace fuzz_native_table {

constexpr int kMaxRows = 120;
constexpr int kMaxColumns = 12;

void IgnoreOutput(const char *) {}

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::SetMessageWindowSink(IgnoreOutput);
  const char *const names[] = {"fuzz.tab", "fuzz.dat", "fuzz.id", "fuzz.map"};
  cvfuzz::WriteInputParts(data, size, names, 4);
  const std::string tab = cvfuzz::TempDir() + "/fuzz.tab";
  if (cv::RunTypedStatement(("Open Table \"" + tab + "\" As FuzzTable").c_str())) {
    cvfuzz::WalkTableRows("FuzzTable", kMaxRows, kMaxColumns,
                          {"Print CentroidX(FuzzTable.obj) + ObjectGeography(FuzzTable.obj, 1)",
                           "Print ObjectInfo(FuzzTable.obj, 20)"});
    Run("Fetch Last From FuzzTable");
    Run("Fetch Rec 2 From FuzzTable");
    Run(cvfuzz::PrintRowStatement("FuzzTable", kMaxColumns));
    Run("Select * From FuzzTable Where ObjectInfo(obj, 1) > 0 Into FuzzSelection");
  }
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_native_table
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_native_table::TestOneInput(data, size);
}
