// Translator data sets (GeoPackage, GeoJSON, KML): the input's first byte picks the format
// (its value modulo three: GPKG, GeoJSON, LIBKML), the rest is the data set's file. Its
// first layer is registered as a translator table, the table opened as a user opens it
// (every feature loaded into the cache) and its rows fetched (bounded) with their columns
// and objects. A damaged data set must fail the registration or the open with an error,
// and leave no table behind. With CV_FUZZ_SHOW set, each input's outcome is shown on
// standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"
#include "platform/vector_sources/vector_sources.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"

namespace {
namespace fuzz_translator_table {

constexpr int kMaxRows = 60;
constexpr int kMaxColumns = 8;

struct Format {
  const char *driver;
  const char *file;
};
const Format kFormats[] = {{"GPKG", "fuzz.gpkg"}, {"GeoJSON", "fuzz.geojson"}, {"LIBKML", "fuzz.kml"}};

void IgnoreOutput(const char *) {}

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

// A layer name as a string literal of a statement: quotes doubled, line ends dropped.
std::string Quoted(const std::string &name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += "\"\"";
    else if (c != '\n' && c != '\r' && c != '\0') out += c;
  }
  return out + "\"";
}

int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 1 || size > (1u << 20)) return 0;
  cv::SetMessageWindowSink(IgnoreOutput);
  const Format &f = kFormats[data[0] % 3];
  const std::string path = cvfuzz::WriteInputFile(f.file, data + 1, size - 1);
  // The layer's name as the library gives it: the schema the registration names.
  std::string layer;
  std::string why;
  if (cv::vec::VectorSource *source = cv::vec::OpenVectorSource(f.driver, path, {}, &why)) {
    if (cv::vec::VectorLayerCount(source) > 0) layer = cv::vec::VectorLayerName(source, 0);
    cv::vec::CloseVectorSource(source);
  } else if (std::getenv("CV_FUZZ_SHOW")) {
    std::fprintf(stderr, "%s: not opened: %s\n", f.driver, why.c_str());
  }
  if (!layer.empty()) {
    const std::string tab = cvfuzz::TempDir() + "/fuzz_translator.tab";
    const bool opened = cv::RunTypedStatement(("Register Table \"" + path + "\" Type \"FME\" Format \"" + f.driver +
                                               "\" Schema " + Quoted(layer) + " Into \"" + tab + "\"")
                                                  .c_str()) &&
                        cv::RunTypedStatement(("Open Table \"" + tab + "\" As FuzzTranslator").c_str());
    cvfuzz::ShowOutcome(f.driver, "FuzzTranslator");
    if (opened) {
      cvfuzz::WalkTableRows("FuzzTranslator", kMaxRows, kMaxColumns,
                            {"Print CentroidX(FuzzTranslator.obj) + ObjectGeography(FuzzTranslator.obj, 1)"});
      Run("Fme Refresh Table FuzzTranslator");
    }
  }
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_translator_table
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_translator_table::TestOneInput(data, size);
}
