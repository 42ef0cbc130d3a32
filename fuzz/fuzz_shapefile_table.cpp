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

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::SetMessageWindowSink(IgnoreOutput);
  const char *const names[] = {"fuzzshape.shp", "fuzzshape.shx", "fuzzshape.dbf", "fuzzshape.prj", "fuzzshape.cpg"};
  cvfuzz::WriteInputParts(data, size, names, 5);
  const std::string folder = cvfuzz::TempDir();
  const bool opened = cv::RunTypedStatement(("Register Table \"" + folder +
                                             "/fuzzshape.shp\" Type \"SHAPEFILE\" CoordSys Auto Into \"" + folder +
                                             "/fuzzshape.tab\"")
                                                .c_str()) &&
                      cv::RunTypedStatement(("Open Table \"" + folder + "/fuzzshape.tab\" As FuzzShape").c_str());
  cvfuzz::ShowOutcome("shapefile", "FuzzShape");
  if (opened) {
    cvfuzz::WalkTableRows("FuzzShape", kMaxRows, kMaxColumns,
                          {"Print CentroidX(FuzzShape.obj) + ObjectGeography(FuzzShape.obj, 1)"});
    Run("Fetch Last From FuzzShape");
    Run(cvfuzz::PrintRowStatement("FuzzShape", kMaxColumns));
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
