// DXF drawings: the input is the file, text or binary. Every group is read to the end or
// the first error; then the drawing is imported twice into a native table, once plain and
// once with attribute data, handles, elevation and blocks as regions (the blocks, inserts
// and attribute columns of random input), and the tables are closed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interchange/dxf/dxf_import.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "interchange/dxf/dxf_groups.h"
#include "tables/open_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 20)) return 0;
  const std::string path = cvfuzz::WriteInputFile("input.dxf", data, size);
  {
    cv::dxf::GroupReader r;
    if (r.Open(path.c_str())) {
      cv::dxf::Group g;
      std::size_t n = 0;
      while (r.Read(&g) && ++n < 1000000) {
      }
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    cv::DxfImportOptions o;
    o.target = cvfuzz::TempDir() + (pass ? "/rich.tab" : "/plain.tab");
    o.overwrite = true;
    if (pass) {
      o.attributeData = o.blocksAsRegions = true;
      o.storeHandles = o.storeElevation = true;
    }
    cv::ImportDxfFile(path.c_str(), o);
    cv::CloseAllTables();
    cv::ClearErrors();
  }
  cvfuzz::EndInput();
  return 0;
}
