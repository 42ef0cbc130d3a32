// The program-wide colour palette shared by the colour controls, and its colour file: a
// marker word, a count and that many colours (0x00BBGGRR), little-endian. The palette
// holds the colours of the file followed by 15 custom slots. The count is checked before
// it is used: a count whose palette would not fit the signed 16-bit palette count, or a
// file shorter than its count says, leaves the palette as it was.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "charset.h"
#include "error_stack.h"
#include "programs.h"

namespace cv {

namespace {

constexpr std::uint32_t kBuiltinColors[16] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
    0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000, 0xC0C0C0, 0x808080};
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr int kMaxPaletteCount = 32767;

std::vector<std::uint32_t> g_palette;

void MakeBuiltinPalette() {
  g_palette.assign(std::begin(kBuiltinColors), std::end(kBuiltinColors));
  g_palette.resize(g_palette.size() + kCustomColorSlots, kWhite);
}

}  // namespace

int ReadColorTable(const std::uint8_t *data, std::size_t size, const char *name) {
  if (size < 4 || GetU16(data) != kColorFileMarker) {
    PostError(4, kMsgColorFileDamaged, name, nullptr);
    return 0;
  }
  const std::int16_t n = GetI16(data + 2);
  // n + 15 must still be a valid signed 16-bit count.
  if (n < 0 || n > kMaxPaletteCount - kCustomColorSlots) {
    PostError(4, kMsgColorFileDamaged, name, nullptr);
    return 0;
  }
  if (size - 4 < 4u * static_cast<std::size_t>(n)) {
    PostError(4, kMsgColorFileShort, name, nullptr);
    return 0;
  }
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(n) + kCustomColorSlots, kWhite);
  for (int i = 0; i < n; ++i) colors[static_cast<std::size_t>(i)] = GetU32(data + 4 + 4 * i);
  g_palette.swap(colors);
  return 1;
}

int LoadColorFile(const char *path) {
  if (g_palette.empty()) MakeBuiltinPalette();
  if (!path) return 0;
  std::string os = SystemToUtf8(path);
  std::FILE *f = std::fopen(os.c_str(), "rb");
  if (!f) return 0;
  // The file holds at most 32767 colours: read no more than that could need.
  std::vector<std::uint8_t> data(4 + 4u * kMaxPaletteCount + 1);
  std::size_t got = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  return ReadColorTable(data.data(), got, path);
}

int WriteColorTable(std::vector<std::uint8_t> *out) {
  const int stored = static_cast<int>(g_palette.size()) - kCustomColorSlots;
  if (stored < 0) return 0;
  out->assign(4 + 4u * static_cast<std::size_t>(stored), 0);
  PutU16(out->data(), kColorFileMarker);
  PutU16(out->data() + 2, static_cast<std::uint16_t>(stored));
  for (int i = 0; i < stored; ++i) PutU32(out->data() + 4 + 4 * i, g_palette[static_cast<std::size_t>(i)]);
  return 1;
}

int SaveColorFile(const char *path) {
  if (!path) return 0;
  if (g_palette.empty()) MakeBuiltinPalette();
  std::vector<std::uint8_t> bytes;
  WriteColorTable(&bytes);
  std::string os = SystemToUtf8(path);
  // Written beside and renamed over: a failed write leaves the old file whole.
  std::string temporary = os + ".tmp";
  std::FILE *f = std::fopen(temporary.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (ok) ok = std::rename(temporary.c_str(), os.c_str()) == 0;
  if (!ok) {
    std::remove(temporary.c_str());
    PostError(4, kMsgColorFileNotWritten, path, nullptr);
    return 0;
  }
  return 1;
}

int PaletteColorCount() {
  if (g_palette.empty()) MakeBuiltinPalette();
  return static_cast<int>(g_palette.size());
}

std::uint32_t ColorFileColor(int index) {
  if (index < 0 || index >= static_cast<int>(g_palette.size())) return 0;
  return g_palette[static_cast<std::size_t>(index)];
}

int SetColorFileColor(int index, std::uint32_t color) {
  if (g_palette.empty()) MakeBuiltinPalette();
  if (index < 0 || index >= static_cast<int>(g_palette.size())) return 0;
  g_palette[static_cast<std::size_t>(index)] = color;
  return 1;
}

void FreeColorFilePalette() {
  g_palette.clear();
  g_palette.shrink_to_fit();
}

}  // namespace cv
