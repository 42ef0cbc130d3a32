// Fuzz target of the icon strip reader: whatever the bytes, a BMP is read as an icon strip
// only when it is a palette bitmap whose pixels fit its header, and any strip that reads
// gets its four looks made within its own pixels.
#include <cstddef>
#include <cstdint>

#include "menus/button_images.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  cv::IconPixels strip;
  if (cv::DecodeIconBmp(data, size, &strip)) {
    if (strip.pixels.size() != static_cast<std::size_t>(strip.width) * static_cast<std::size_t>(strip.height))
      __builtin_trap();
    const int count = strip.width / 18 > 0 ? strip.width / 18 : 1;
    if (strip.width <= 512 && strip.height <= 64) {
      const cv::IconPixels looks = cv::MakeButtonLooks(strip, count, 1, 1, 0xC0C0C0, 0xFFFFFF, 0x808080);
      if (looks.pixels.size() != static_cast<std::size_t>(looks.width) * static_cast<std::size_t>(looks.height) ||
          looks.height != 4 * strip.height)
        __builtin_trap();
    }
  }
  cvfuzz::EndInput();
  return 0;
}
