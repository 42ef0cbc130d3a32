// Whole shapefile tables: the input is four 4-byte little-endian lengths a, b, c and d, then
// a bytes of the main file (.shp), b of its index (.shx), c of the attributes (.dbf), d of
// the projection text (.prj) and the rest as the code-page file (.cpg). The shapefile is
// registered as a user registers it (its system taken from the .prj, its set from the .cpg),
// the table opened and every row fetched (bounded) with its columns and object, so files
// that disagree with each other (rows the .dbf lacks, records the index misplaces, a .cpg
// naming no set) are met together. With CV_FUZZ_SHOW set, each input's outcome is shown
// on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"

namespace {
namespace fuzz_shapefile_table {

constexpr int kMaxRows = 80;
constexpr int kMaxColumns = 8;

void IgnoreOutput(const char *) {}

// With CV_FUZZ_SHOW set, how far an input came: the table's rows, or the first error.
void Show(const char *what, const cv::TableRecord *t) {
  if (!std::getenv("CV_FUZZ_SHOW")) return;
  char why[1024] = "";
  if (!t) cv::FetchErrorText(1, why, sizeof why);
  std::fprintf(stderr, "%s: %ld rows %s\n", what, t ? static_cast<long>(cv::GetTableRowCount(t)) : -1L, why);
}

std::uint32_t PartLength(const std::uint8_t *data, std::size_t size, std::size_t at) {
  if (at + 4 > size) return 0;
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::SetMessageWindowSink(IgnoreOutput);
  const char *names[] = {"fuzzshape.shp", "fuzzshape.shx", "fuzzshape.dbf", "fuzzshape.prj", "fuzzshape.cpg"};
  std::size_t at = 16;
  for (int part = 0; part < 5; ++part) {
    std::size_t n = part < 4 ? PartLength(data, size, 4 * static_cast<std::size_t>(part)) : size;
    if (at > size) at = size;
    if (n > size - at) n = size - at;
    cvfuzz::WriteInputFile(names[part], data + at, n);
    at += n;
  }
  const std::string folder = cvfuzz::TempDir();
  const bool opened = cv::RunTypedStatement(("Register Table \"" + folder +
                                             "/fuzzshape.shp\" Type \"SHAPEFILE\" CoordSys Auto Into \"" + folder +
                                             "/fuzzshape.tab\"")
                                                .c_str()) &&
                      cv::RunTypedStatement(("Open Table \"" + folder + "/fuzzshape.tab\" As FuzzShape").c_str());
  Show("shapefile", opened ? cv::FindTable("FuzzShape") : nullptr);
  if (opened) {
    const cv::TableRecord *t = cv::FindTable("FuzzShape");
    const int columns = t ? (t->columnCount < kMaxColumns ? t->columnCount : kMaxColumns) : 0;
    std::string print = "Print ObjectInfo(FuzzShape.obj, 1)";
    for (int c = 1; c <= columns; ++c) print += " + \" \" + FuzzShape.col(" + std::to_string(c) + ")";
    Run("Fetch First From FuzzShape");
    const std::int32_t rows = t ? cv::GetTableRowCount(t) : 0;
    for (int row = 0; row < kMaxRows && row < rows; ++row) {
      Run(print);
      Run("Print CentroidX(FuzzShape.obj) + ObjectGeography(FuzzShape.obj, 1)");
      if (!cv::RunTypedStatement("Fetch Next From FuzzShape")) break;
    }
    Run("Fetch Last From FuzzShape");
    Run(print);
  }
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_shapefile_table
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_shapefile_table::TestOneInput(data, size);
}
