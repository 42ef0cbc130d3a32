// Bounded little-endian reads over the bytes of a worksheet file or record, shared by the
// Lotus and Excel readers: a read that would run past the end gives 0 (or an empty text)
// and reads nothing outside the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "tables/formats/worksheet/worksheet.h"

namespace cv {

struct WorksheetBytes {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
  unsigned U8(std::size_t at) const { return Has(at, 1) ? data[at] : 0; }
  unsigned U16(std::size_t at) const { return Has(at, 2) ? data[at] | (data[at + 1] << 8) : 0; }
  std::uint32_t U32(std::size_t at) const {
    return Has(at, 4) ? static_cast<std::uint32_t>(data[at]) | (static_cast<std::uint32_t>(data[at + 1]) << 8) |
                            (static_cast<std::uint32_t>(data[at + 2]) << 16) |
                            (static_cast<std::uint32_t>(data[at + 3]) << 24)
                      : 0;
  }
  double F64(std::size_t at) const {
    if (!Has(at, 8)) return 0;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | data[at + static_cast<std::size_t>(i)];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  // A NUL-ended text at `at`, within the bytes (at most the worksheet's text limit).
  std::string Text(std::size_t at) const {
    std::string out;
    while (Has(at, 1) && data[at] && out.size() <= kWorksheetTextLimit) out += static_cast<char>(data[at++]);
    return out;
  }
};

}  // namespace cv
