// Fuzz target of the .TAB definition reader: the input is a whole definition file. It is
// read for its field definitions (the plain native form read directly, else the Definition
// Table section run as statements, the old keyword form and the metadata section), its metadata section is read on its own, a raster section it holds
// is read into its record and written again, and it is opened as a table (whose data file
// is missing, or the definition refused). Whatever the bytes, the readers refuse with an
// error or accept, and nothing is left open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/file_kinds.h"
#include "harness_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "rasters/raster_tables.h"
#include "tables/definition/table_definition.h"
#include "tables/metadata/table_metadata.h"
#include "foundation/vfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  const std::string path = cvfuzz::WriteInputFile("fuzz.tab", data, size);
  int tab = cv::NewVFileHandleUnchecked(path.c_str(), cv::kKindTable);
  if (tab) {
    int count = 0;
    cv::FieldDef *fields = cv::ReadFieldDefsFromTab(tab, nullptr, &count);
    cv::FreeFieldDefIndexes(&fields, count);
    if (cv::VFileOpenStream(tab, cv::kVFileRead, nullptr)) {
      cv::MetadataNode *tree = cv::NewMetadataNode();
      if (tree && cv::ReadMetadataSection(tree, tab, "  ", 1)) {
        std::string text = cv::MetadataSectionText(tree, "");
        (void)text;
      }
      cv::FreeMetadataTree(tree);
      cv::VFileClose(tab);
    }
    cv::VFileFree(tab);
  }
  cv::OpenContext context{};
  context.mode = 1;
  context.storage = cv::NewTableStorage();
  context.tabFile = cv::NewVFileHandleUnchecked(path.c_str(), cv::kKindTable);
  if (context.storage && context.tabFile && cv::RunTableDefinitionFile(&context) && context.rasterInfo) {
    context.storage->rasterInfo = context.rasterInfo;
    context.rasterInfo = nullptr;
    std::string section;
    cv::WriteRasterSection(context.storage, &section, 0);
  }
  cv::FreeOpenContextParts(&context);
  if (context.tabFile) cv::VFileFree(context.tabFile);
  cv::FreeTableStorage(context.storage);
  cv::OpenTableByFile(path.c_str(), "fuzzed", 1, 0, 1, 1);
  cv::CloseAllTables();
  cvfuzz::EndInput();
  return 0;
}
