// Fuzz target of colour files: whatever the bytes, reading either refuses them with an
// error (the palette unchanged) or fills the palette from them, and saving writes it back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "harness_support.h"
#include "language/programs/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  cv::FreeColorFilePalette();
  if (cv::ReadColorTable(data, size, "fuzz.clr")) {
    for (int i = 0; i <= cv::PaletteColorCount(); ++i) cv::ColorFileColor(i);
    std::string saved = cvfuzz::TempDir() + "/saved.clr";
    cv::SaveColorFile(saved.c_str());
  }
  cv::FreeColorFilePalette();
  cvfuzz::EndInput();
  return 0;
}
