// Resolutions written into the files whose GDAL drivers keep none: the JFIF density of a
// JPEG (dots per inch in the APP0 segment GDAL's encoder writes first) and the pixels per
// metre of a BMP's information header.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/image_files/image_files_internal.h"

namespace cv {

namespace {

bool Patch(const char *path, long offset, const unsigned char *bytes, std::size_t n) {
  std::FILE *f = std::fopen(path, "r+b");
  if (!f) return false;
  bool ok = std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

std::uint32_t PerMetre(double dpi) { return static_cast<std::uint32_t>(std::lround(dpi / 0.0254)); }

}  // namespace

int StampJpegResolution(const char *path, double x, double y) {
  unsigned char head[18] = {};
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return 0;
  bool read = std::fread(head, 1, sizeof head, f) == sizeof head;
  std::fclose(f);
  if (!read || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF || head[3] != 0xE0 ||
      std::memcmp(head + 6, "JFIF", 5) != 0)
    return 0;
  const long xi = std::lround(x), yi = std::lround(y);
  if (xi < 1 || xi > 65535 || yi < 1 || yi > 65535) return 1;  // beyond what JFIF holds
  unsigned char density[5] = {1, static_cast<unsigned char>(xi >> 8), static_cast<unsigned char>(xi),
                              static_cast<unsigned char>(yi >> 8), static_cast<unsigned char>(yi)};
  return Patch(path, 13, density, sizeof density) ? 1 : 0;
}

int StampBmpResolution(const char *path, double x, double y) {
  unsigned char values[8];
  for (int i = 0; i < 4; ++i) {
    values[i] = static_cast<unsigned char>(PerMetre(x) >> (8 * i));
    values[4 + i] = static_cast<unsigned char>(PerMetre(y) >> (8 * i));
  }
  return Patch(path, 38, values, sizeof values) ? 1 : 0;
}

}  // namespace cv
