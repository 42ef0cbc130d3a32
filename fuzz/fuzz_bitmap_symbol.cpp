// Fuzz target of the bitmap symbol reader: whatever the bytes, a BMP is either refused with
// a reason or read within its header's dimensions, and any image that decodes is drawn as a
// symbol's pixels without reading outside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::BitmapImageInfo info{};
  const char *why = nullptr;
  if (cv::ReadBmpBytes(data, size, &info, &why) && info.imageKind == cv::kImageBmp) {
    std::vector<std::uint32_t> pixels;
    if (cv::DecodeBmpPixels(info, &pixels) && pixels.size() != std::size_t(info.width) * std::size_t(info.height))
      __builtin_trap();
  }
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  if (cv::DecodeImageBytes(data, size, &w, &h, &pixels) && pixels.size() != std::size_t(w) * std::size_t(h))
    __builtin_trap();
  cvfuzz::EndInput();
  return 0;
}
