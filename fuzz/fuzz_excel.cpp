// Fuzz target of the Excel reader: the bytes are a workbook (a compound document or a bare
// BIFF file), taken through the worksheet harness.
#include "worksheet_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return RunWorksheetInput(data, size, cv::ReadExcelWorkbook, "fuzz.xls", cv::kSourceKindExcel);
}
