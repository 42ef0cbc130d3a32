// GML feature files: the input is the file. Its layers are listed, then each (at most
// eight) is imported into a native table, as GML and as an XML feature file, once with
// the current styles and once with the styles the features carry, and the tables are
// closed again. Damage must fail the import and leave no table behind. With CV_FUZZ_SHOW
// set, each import's result is shown on standard error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "interchange/gml_import.h"
#include "harness_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"

namespace {

constexpr int kFileTypeGml = 81;
constexpr int kFileTypeXml = 88;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  // The layers' systems come from the projection file beside the library, found through
  // the support folders as the application's start finds it.
  static const int folders = cv::InitUserFolders();
  (void)folders;
  if (size > (1u << 20)) return 0;
  const std::string path = cvfuzz::WriteInputFile("input.gml", data, size);
  const std::string target = cvfuzz::TempDir() + "/gml_layer.tab";
  for (int type : {kFileTypeGml, kFileTypeXml}) {
    std::vector<std::string> layers;
    cv::ListGmlLayers(path.c_str(), type, &layers);
    cv::ClearErrors();
    // An empty name: the file's only layer (refused when it holds several).
    layers.insert(layers.begin(), std::string());
    for (std::size_t i = 0; i < layers.size() && i < 9; ++i) {
      cv::GmlImportOptions o;
      o.layer = layers[i];
      o.styleAuto = (i % 2) == 0;
      const int imported = cv::ImportGmlFile(path.c_str(), target.c_str(), type, o);
      if (std::getenv("CV_FUZZ_SHOW")) {
        char why[1024] = "";
        if (!imported) cv::FetchErrorText(1, why, sizeof why);
        std::fprintf(stderr, "layer \"%s\": %d %s\n", o.layer.c_str(), imported, why);
      }
      cv::CloseAllTables();
      cv::ClearErrors();
    }
  }
  // Nothing is to be written beside the input (a schema GDAL would guess).
  std::error_code ec;
  std::filesystem::remove(cvfuzz::TempDir() + "/input.gfs", ec);
  cvfuzz::EndInput();
  return 0;
}
