// Reading bitmap symbol images: BMP files by our own reader, which checks every header field,
// the colour table and the pixel rows against the file's real length before reading them
// (a damaged file is refused, never read past its end), and PNG files through Cairo.
#include "platform/graphics/cairo_library.h"

#include <cstring>

#include "byte_order.h"
#include "render/custom_symbols.h"

namespace cv {

namespace {

// Turns BMP and PNG bytes into rows of 0xRRGGBB pixels, top row first. ParseHeader must accept a
// BMP before anything else touches its table or rows, because the later steps index the bytes
// without checking again. ReadBmpBytes either keeps a small palette image in its packed form,
// which DecodeBmpPixels expands later, or records just its size and kind. DecodeImageBytes goes
// straight from file bytes to pixels and picks the format by signature.
constexpr std::int32_t kMaxDimension = 16384;

struct BmpHeader {
  std::uint32_t pixelOffset;
  std::int32_t width, height;   // height > 0 bottom-up
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t colours;        // colour table entries
  // Bytes per row in the file, including the padding to a multiple of four.
  std::uint64_t stride;
};

// Returns null when the header is usable, otherwise a static text naming the problem. On failure
// the fields of h may be partly filled.
const char *ParseHeader(const std::uint8_t *b, std::size_t n, BmpHeader *h) {
  if (n < 54) return "shorter than its headers";
  if (b[0] != 'B' || b[1] != 'M') return "not a BMP file";
  h->pixelOffset = GetU32(b + 10);
  std::uint32_t infoSize = GetU32(b + 14);
  if (infoSize != 40) return "unknown info header";
  h->width = GetI32(b + 18);
  h->height = GetI32(b + 22);
  if (GetU16(b + 26) != 1) return "planes not 1";
  h->bitCount = GetU16(b + 28);
  h->compression = GetU32(b + 30);
  // INT32_MIN is refused because negating it on the next line would overflow.
  if (h->width <= 0 || h->height == 0 || h->height == INT32_MIN) return "bad dimensions";
  std::int32_t rows = h->height < 0 ? -h->height : h->height;
  if (h->width > kMaxDimension || rows > kMaxDimension) return "dimensions too large";
  switch (h->bitCount) {
    case 1: h->colours = 2; break;
    case 4: h->colours = 16; break;
    case 8: h->colours = 256; break;
    case 16: case 24: case 32: h->colours = 0; break;
    default: return "unsupported bit count";
  }
  if (h->compression != 0) return "compressed";
  // Rounds the row up to whole 32-bit words: 10 pixels at 1 bit give 41 / 32 = 1 word, or 4 bytes;
  // 5 pixels at 24 bits give 151 / 32 = 4 words, or 16 bytes.
  h->stride = ((static_cast<std::uint64_t>(h->width) * h->bitCount + 31) / 32) * 4;
  std::uint64_t tableEnd = 54 + 4ull * h->colours;
  // A colour table may be shorter than the full one when the file says so; the pixel
  // offset must still lie after the headers.
  std::uint32_t used = GetU32(b + 46);
  // An 8-bit file that declares 16 colours has its table end at 54 + 64 = 118 instead of 1078.
  if (h->colours && used && used < h->colours) tableEnd = 54 + 4ull * used;
  // Besides guarding the table, this keeps pixelOffset between 54 and n, so neither the
  // subtraction below nor the callers' pixelOffset - 54 can wrap.
  if (h->pixelOffset < tableEnd || h->pixelOffset > n) return "pixel offset outside the file";
  if (h->stride * static_cast<std::uint64_t>(rows) > n - h->pixelOffset) return "pixel rows cut short";
  return nullptr;
}

std::uint32_t TableColour(const std::uint8_t *table, std::uint32_t entries, std::uint32_t index) {
  // A pixel may hold an index past a shortened table; it becomes black instead of reading beyond
  // the entries.
  if (index >= entries) return 0;
  const std::uint8_t *e = table + 4 * index;
  return (std::uint32_t(e[2]) << 16) | (std::uint32_t(e[1]) << 8) | e[0];
}

// Decodes rows of a validated BMP: table entries given (for 1/4/8 bits).
void DecodeRows(const BmpHeader &h, const std::uint8_t *table, std::uint32_t entries,
                const std::uint8_t *rows, std::vector<std::uint32_t> *pixels) {
  std::int32_t height = h.height < 0 ? -h.height : h.height;
  pixels->assign(static_cast<std::size_t>(h.width) * height, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    // Output runs top-down, so a bottom-up file is read from its last row: with 3 rows, y = 0
    // takes file row 2.
    std::int32_t fileRow = h.height > 0 ? height - 1 - y : y;
    const std::uint8_t *row = rows + h.stride * fileRow;
    std::uint32_t *out = pixels->data() + static_cast<std::size_t>(y) * h.width;
    for (std::int32_t x = 0; x < h.width; ++x) {
      switch (h.bitCount) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        case 1: out[x] = TableColour(table, entries, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
        // Even x takes the high four bits of the byte, odd x the low four.
        case 4: out[x] = TableColour(table, entries, (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15); break;
        case 8: out[x] = TableColour(table, entries, row[x]); break;
        case 16: {
          std::uint16_t v = GetU16(row + 2 * x);
          // Five bits per channel, stretched so that 31 becomes 255 and 16 becomes 131.
          std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          out[x] = ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31);
          break;
        }
        case 24: out[x] = (std::uint32_t(row[3 * x + 2]) << 16) | (std::uint32_t(row[3 * x + 1]) << 8) | row[3 * x]; break;
        case 32: out[x] = (std::uint32_t(row[4 * x + 2]) << 16) | (std::uint32_t(row[4 * x + 1]) << 8) | row[4 * x]; break;
      }
    }
  }
}

struct PngSource {
  const std::uint8_t *bytes;
  std::size_t length, at;
};
// Cairo calls this repeatedly for the next bytes. Since at never passes length, the subtraction
// cannot wrap, and a request beyond the end fails without copying anything.
cairo_status_t ReadPng(void *closure, unsigned char *data, unsigned int length) {
  auto *s = static_cast<PngSource *>(closure);
  if (length > s->length - s->at) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, s->bytes + s->at, length);
  s->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// On failure only readable is changed in info, and why, when given, receives a static text. On
// success why is left alone.
bool ReadBmpBytes(const std::uint8_t *bytes, std::size_t length, BitmapImageInfo *info,
                  const char **why) {
  BmpHeader h{};
  const char *problem = bytes ? ParseHeader(bytes, length, &h) : "empty";
  if (problem) {
    if (why) *why = problem;
    info->readable = false;
    return false;
  }
  info->bitCount = h.bitCount;
  info->width = h.width;
  info->height = h.height < 0 ? -h.height : h.height;
  // Large files and those without a colour table get their dimensions only; header and bits are
  // not filled, and DecodeBmpPixels refuses this kind.
  if (length >= static_cast<std::size_t>(kSmallBmpLimit) || h.colours == 0) {
    info->imageKind = kImageRaster;
    info->readable = true;
    return true;
  }
  info->imageKind = kImageBmp;
  std::uint32_t entries = h.colours;
  // Counts only the entries that fit before the pixels: an offset of 118 leaves (118 - 54) / 4 =
  // 16.
  if (54 + 4ull * entries > h.pixelOffset) entries = (h.pixelOffset - 54) / 4;
  // Skips the 14-byte file header, so header holds the 40-byte info header followed directly by
  // the table.
  info->header.assign(bytes + 14, bytes + 54 + 4ull * entries);
  std::int32_t rows = info->height;
  info->bits.assign(bytes + h.pixelOffset, bytes + h.pixelOffset + h.stride * rows);
  // Keep the orientation: a top-down file's rows are stored bottom-up here.
  if (h.height < 0) {
    std::vector<std::uint8_t> flipped(info->bits.size());
    for (std::int32_t y = 0; y < rows; ++y)
      std::memcpy(flipped.data() + h.stride * y, info->bits.data() + h.stride * (rows - 1 - y), h.stride);
    info->bits.swap(flipped);
    // The height sits at byte 8 of the info header. It must turn positive along with the flip,
    // since DecodeBmpPixels rejects a negative height and would otherwise misread the row order.
    PutU32(info->header.data() + 8, static_cast<std::uint32_t>(rows));
  }
  info->readable = true;
  return true;
}

// Works from the stored header and bits alone, so sizes are checked again here before DecodeRows
// indexes them.
bool DecodeBmpPixels(const BitmapImageInfo &info, std::vector<std::uint32_t> *pixels) {
  if (info.imageKind != kImageBmp || info.header.size() < 40 || !info.readable) return false;
  BmpHeader h{};
  h.width = GetI32(info.header.data() + 4);
  h.height = GetI32(info.header.data() + 8);
  h.bitCount = GetU16(info.header.data() + 14);
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxDimension || h.height > kMaxDimension) return false;
  if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8) return false;
  h.stride = ((static_cast<std::uint64_t>(h.width) * h.bitCount + 31) / 32) * 4;
  if (h.stride * h.height > info.bits.size()) return false;
  // The table length is not stored separately; it follows from what ReadBmpBytes kept after the 40
  // header bytes.
  auto entries = static_cast<std::uint32_t>((info.header.size() - 40) / 4);
  DecodeRows(h, info.header.data() + 40, entries, info.bits.data(), pixels);
  return true;
}

bool DecodeImageBytes(const std::uint8_t *bytes, std::size_t length, int *width, int *height,
                      std::vector<std::uint32_t> *pixels) {
  // Eight bytes are needed for the PNG signature comparison below.
  if (!bytes || length < 8) return false;
  if (bytes[0] == 'B' && bytes[1] == 'M') {
    BmpHeader h{};
    if (ParseHeader(bytes, length, &h)) return false;
    std::uint32_t entries = h.colours;
    if (54 + 4ull * entries > h.pixelOffset) entries = (h.pixelOffset - 54) / 4;
    DecodeRows(h, bytes + 54, entries, bytes + h.pixelOffset, pixels);
    *width = h.width;
    *height = h.height < 0 ? -h.height : h.height;
    return true;
  }
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::memcmp(bytes, kPng, 8) != 0) return false;
  PngSource src{bytes, length, 0};
  cairo_surface_t *s = Cairo().cairo_image_surface_create_from_png_stream(ReadPng, &src);
  // Cairo reports a failed read through the surface's status, not a null pointer, so the surface
  // is destroyed on every path.
  bool ok = Cairo().cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    int w = Cairo().cairo_image_surface_get_width(s), h = Cairo().cairo_image_surface_get_height(s);
    ok = w > 0 && h > 0 && w <= kMaxDimension && h <= kMaxDimension;
    if (ok) {
      Cairo().cairo_surface_flush(s);
      const unsigned char *data = Cairo().cairo_image_surface_get_data(s);
      int stride = Cairo().cairo_image_surface_get_stride(s);
      // Without an alpha format the top byte of a pixel carries no meaning, so such pixels count
      // as opaque.
      bool alpha = Cairo().cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
      pixels->assign(static_cast<std::size_t>(w) * h, 0);
      for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const std::uint32_t *>(data + static_cast<std::size_t>(stride) * y);
        for (int x = 0; x < w; ++x) {
          std::uint32_t p = row[x];
          std::uint32_t a = alpha ? p >> 24 : 255;
          // Transparent pixels read as white (the colour bitmap symbols leave out).
          if (a == 0) p = 0xFFFFFF;
          else if (a < 255) {
            // Cairo stores colours multiplied by alpha; dividing restores them. A channel of 64 at
            // alpha 128 becomes 64 * 255 / 128 = 127.
            auto un = [&](int shift) { return std::min<std::uint32_t>(255, ((p >> shift) & 255) * 255 / a); };
            p = (un(16) << 16) | (un(8) << 8) | un(0);
          }
          (*pixels)[static_cast<std::size_t>(y) * w + x] = p & 0xFFFFFF;
        }
      }
      *width = w;
      *height = h;
    }
  }
  Cairo().cairo_surface_destroy(s);
  return ok;
}

}  // namespace cv
