// Little-endian field access and other helpers shared by the map-file sources.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "map_file.h"

namespace cv {

// The blocks an operation that must be able to undo itself has taken from the file, in
// the order they were handed out (a block given back in between leaves the list).
struct MapBlockLog {
  std::vector<std::uint32_t> blocks;
};

// Moves the file's generation on, so that no block buffer trusts its bytes any longer.
void NoteMapFileChange(MapFileState *st);

namespace mapimpl {

inline std::uint16_t GetU16(const std::uint8_t *p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::int16_t GetI16(const std::uint8_t *p) { return static_cast<std::int16_t>(GetU16(p)); }
inline std::uint32_t GetU32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::int32_t GetI32(const std::uint8_t *p) { return static_cast<std::int32_t>(GetU32(p)); }
inline double GetF64(const std::uint8_t *p) {
  std::uint64_t v = GetU32(p) | (static_cast<std::uint64_t>(GetU32(p + 4)) << 32);
  double d;
  std::memcpy(&d, &v, 8);
  return d;
}
inline void PutU16(std::uint8_t *p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::uint8_t *p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutF64(std::uint8_t *p, double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  PutU32(p, static_cast<std::uint32_t>(v));
  PutU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline IntRect GetRect(const std::uint8_t *p) {
  return IntRect{GetI32(p), GetI32(p + 4), GetI32(p + 8), GetI32(p + 12)};
}
inline void PutRect(std::uint8_t *p, const IntRect &r) {
  PutU32(p, static_cast<std::uint32_t>(r.x1));
  PutU32(p + 4, static_cast<std::uint32_t>(r.y1));
  PutU32(p + 8, static_cast<std::uint32_t>(r.x2));
  PutU32(p + 12, static_cast<std::uint32_t>(r.y2));
}

// Index-node entries.
inline IntRect EntryRect(const std::uint8_t *block, int i) { return GetRect(block + 4 + 20 * i); }
inline std::uint32_t EntryChild(const std::uint8_t *block, int i) {
  return GetU32(block + 4 + 20 * i + 16);
}

// Union of two rectangles (plain min/max).
inline IntRect RectUnion(const IntRect &a, const IntRect &b) {
  return IntRect{a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1,
                 a.x2 > b.x2 ? a.x2 : b.x2, a.y2 > b.y2 ? a.y2 : b.y2};
}
inline bool RectsEqual(const IntRect &a, const IntRect &b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
inline IntPoint CenterSafe(const IntRect &r) {
  IntPoint p;
  IntRectCenterSafe(&r, &p);
  return p;
}

}  // namespace mapimpl
}  // namespace cv
