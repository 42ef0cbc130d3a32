// Fuzz target of the Lotus reader: the bytes are a WK1 or WK3 worksheet, taken through the
// worksheet harness.
#include "worksheet_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return RunWorksheetInput(data, size, cv::ReadLotusWorksheet, "fuzz.wk1", cv::kSourceKindLotus);
}
