// Fuzz target of the vector symbol file: whatever the bytes, loading either refuses the file
// with an error or accepts it, and then every symbol strokes, measures and centres in a
// sample without reading outside the file or its point buffer.
#include <cstddef>
#include <cstdint>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "platform/graphics/graphics.h"
#include "render/symbols.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  static cv::FwObject target = cv::CreateImageDrawTarget(64, 64);
  if (size > 1 << 20) return 0;
  if (cv::LoadVectorSymbolBytes(data, static_cast<int>(size), "fuzz.FNT")) {
    int n = cv::VectorSymbolCount();
    for (int code = 31; code < 32 + n + 1; ++code) {
      for (std::uint32_t colour : {0x123456u, 0xFFFFFFFFu}) cv::DrawVectorSymbol(target, code, colour, 32, 32, 20, 30);
      cv::IntRect e;
      cv::VectorSymbolExtent(code, &e, 40, 40);
      cv::SymbolStyle s{};
      s.kind = cv::kSymbolVector;
      s.code = static_cast<std::int16_t>(code);
      cv::IntRect sample{0, 0, 40, 20};
      cv::DrawSymbolStyle(target, &sample, &s);
    }
  }
  cvfuzz::EndInput();
  return 0;
}
