// Resolutions written into the files whose GDAL drivers keep none: the PNG physical-size
// chunk (pHYs, pixels per metre, inserted after the header chunk), the JFIF density of a
// JPEG (dots per inch in the APP0 segment GDAL's encoder writes first) and the pixels per
// metre of a BMP's information header.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace cv {

namespace {

std::uint32_t Crc32(const unsigned char *p, std::size_t n) {
  static std::uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutBig32(unsigned char *p, std::uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// The bytes of a regular file, as many as it held when opened: a device or a pipe under
// the name (one that never ends) is not read at all.
bool ReadAll(const char *path, std::vector<unsigned char> *bytes) {
  std::FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  bytes->resize(static_cast<std::size_t>(st.st_size));
  bool ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size() && !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteAll(const char *path, const std::vector<unsigned char> &bytes) {
  std::FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool Patch(const char *path, long offset, const unsigned char *bytes, std::size_t n) {
  std::FILE *f = std::fopen(path, "r+b");
  if (!f) return false;
  bool ok = std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(bytes, 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

std::uint32_t PerMetre(double dpi) { return static_cast<std::uint32_t>(std::lround(dpi / 0.0254)); }

}  // namespace

int StampPngResolution(const char *path, double x, double y) {
  std::vector<unsigned char> bytes;
  if (!ReadAll(path, &bytes) || bytes.size() < 33 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return 0;
  unsigned char chunk[21];
  PutBig32(chunk, 9);
  std::memcpy(chunk + 4, "pHYs", 4);
  PutBig32(chunk + 8, PerMetre(x));
  PutBig32(chunk + 12, PerMetre(y));
  chunk[16] = 1;  // the unit is the metre
  PutBig32(chunk + 17, Crc32(chunk + 4, 13));
  bytes.insert(bytes.begin() + 33, chunk, chunk + sizeof chunk);
  return WriteAll(path, bytes) ? 1 : 0;
}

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
