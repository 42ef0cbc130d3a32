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

std::uint32_t Length(const std::uint8_t *data, std::size_t size, std::size_t at) {
  if (at + 4 > size) return 0;
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::SetMessageWindowSink(IgnoreOutput);
  const char *names[] = {"fuzz.tab", "fuzz.dat", "fuzz.id", "fuzz.map"};
  std::size_t at = 12;
  for (int part = 0; part < 4; ++part) {
    std::size_t n = part < 3 ? Length(data, size, 4 * static_cast<std::size_t>(part)) : size;
    if (at > size) at = size;
    if (n > size - at) n = size - at;
    cvfuzz::WriteInputFile(names[part], data + at, n);
    at += n;
  }
  const std::string tab = cvfuzz::TempDir() + "/fuzz.tab";
  if (cv::RunTypedStatement(("Open Table \"" + tab + "\" As FuzzTable").c_str())) {
    const cv::TableRecord *t = cv::FindTable("FuzzTable");
    const int columns = t ? (t->columnCount < kMaxColumns ? t->columnCount : kMaxColumns) : 0;
    std::string print = "Print ObjectInfo(FuzzTable.obj, 1)";
    for (int c = 1; c <= columns; ++c) print += " + \" \" + FuzzTable.col(" + std::to_string(c) + ")";
    Run("Fetch First From FuzzTable");
    const std::int32_t rows = t ? cv::GetTableRowCount(t) : 0;
    for (int row = 0; row < kMaxRows && row < rows; ++row) {
      Run(print);
      Run("Print CentroidX(FuzzTable.obj) + ObjectGeography(FuzzTable.obj, 1)");
      Run("Print ObjectInfo(FuzzTable.obj, 20)");
      if (!cv::RunTypedStatement("Fetch Next From FuzzTable")) break;
    }
    Run("Fetch Last From FuzzTable");
    Run("Fetch Rec 2 From FuzzTable");
    Run(print);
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
