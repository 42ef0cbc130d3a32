// The older drawing files: the first byte of the input chooses the format (even: RVX
// records, odd: LXI entries), the rest is the file, imported into a native table that is
// closed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "drawing_imports.h"
#include "error_stack.h"
#include "harness_support.h"
#include "open_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 1 || size > (1u << 20)) return 0;
  const bool lxi = (data[0] & 1) != 0;
  const std::string path = cvfuzz::WriteInputFile(lxi ? "input.lxi" : "input.rvx", data + 1, size - 1);
  const std::string target = cvfuzz::TempDir() + "/drawing.tab";
  if (lxi) cv::ImportFileType24(path.c_str(), target.c_str());
  else cv::ImportFileType23(path.c_str(), target.c_str());
  cv::CloseAllTables();
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
