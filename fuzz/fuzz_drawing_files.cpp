// The older drawing files: the first byte of the input chooses the format (its remainder
// of 3: 0 RVX records, 1 LXI entries, 2 IMG records), the rest is the file, imported into
// a native table that is closed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interchange/drawing_imports.h"
#include "foundation/error_stack.h"
#include "harness_support.h"
#include "tables/open_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size < 1 || size > (1u << 20)) return 0;
  const int format = data[0] % 3;
  const char *names[3] = {"input.rvx", "input.lxi", "input.img"};
  const std::string path = cvfuzz::WriteInputFile(names[format], data + 1, size - 1);
  const std::string target = cvfuzz::TempDir() + "/drawing.tab";
  if (format == 0) cv::ImportFileType23(path.c_str(), target.c_str());
  else if (format == 1) cv::ImportFileType24(path.c_str(), target.c_str());
  else cv::ImportFileType25(path.c_str(), target.c_str());
  cv::CloseAllTables();
  cv::ClearErrors();
  cvfuzz::EndInput();
  return 0;
}
