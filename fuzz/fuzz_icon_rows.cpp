// Fuzz target of the icon pictures of resource files (the built-in strips and a program's
// icon resource file): the bytes are split into lines as a block's lines, and a picture
// that reads holds exactly its width times height pixels, within the bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "menus/button_images.h"
#include "harness_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 1 << 20) return 0;
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) lines.push_back(line);
  cv::IconPixels picture;
  if (cv::DecodeIconRows(lines, &picture)) {
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 4096 || picture.height > 4096 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
      __builtin_trap();
  }
  cvfuzz::EndInput();
  return 0;
}
