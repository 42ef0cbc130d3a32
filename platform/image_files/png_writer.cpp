// PNG files through libpng: RGB (RGBA when the pixels carry their opacity, an 8-bit palette
// image when one is asked), eight bits a sample, no interlacing, the resolution in
// the physical-size chunk (pHYs, pixels per metre) when one is given. libpng reports a
// failure by jumping back to the setjmp in WritePngRows, whose frame holds nothing that
// needs destroying; the buffers live in the caller. libpng is opened on first use
// (platform/deferred_libraries).
#include <png.h>
#include <zlib.h>  // the strategy's constant only

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/deferred_libraries/deferred_library.h"
#include "platform/image_files/image_files_internal.h"

namespace cv {

namespace {

#define CV_PNG_FUNCTIONS(X)                                                                   \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct)             \
  X(png_init_io) X(png_set_IHDR) X(png_set_compression_strategy) X(png_set_filter) X(png_set_longjmp_fn) X(png_set_pHYs) X(png_set_PLTE) \
  X(png_write_end) X(png_write_info) X(png_write_row)
CV_DEFERRED_FUNCTIONS(PngFunctions, CV_PNG_FUNCTIONS);

constinit DeferredTable<PngFunctions> pngLibrary(CV_PNG_SONAME);

const PngFunctions &Png() { return pngLibrary.Get(); }

// Where libpng jumps back to on an error (what png_jmpbuf gives, through the table).
std::jmp_buf &JumpBuffer(png_structp png) {
  return *Png().png_set_longjmp_fn(png, &std::longjmp, sizeof(std::jmp_buf));
}

void OnPngError(png_structp png, png_const_charp) { std::longjmp(JumpBuffer(png), 1); }
void OnPngWarning(png_structp, png_const_charp) {}

png_uint_32 PerMetre(double dpi) { return static_cast<png_uint_32>(std::lround(dpi / 0.0254)); }

// With a palette asked, index holds the picture's palette image (a byte a pixel) and
// colours the palette.
bool WritePngRows(std::FILE *file, const ImagePixels &im, std::vector<png_byte> *row,
                  const std::vector<std::uint8_t> &index, std::vector<png_color> &colours) {
  const bool indexed = im.palette != kImagePaletteNone && !im.alpha;
  png_structp png = Png().png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png) return false;
  png_infop info = Png().png_create_info_struct(png);
  if (!info || setjmp(JumpBuffer(png))) {
    Png().png_destroy_write_struct(&png, &info);
    return false;
  }
  Png().png_init_io(png, file);
  Png().png_set_IHDR(png, info, static_cast<png_uint_32>(im.width), static_cast<png_uint_32>(im.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : im.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Rows filtered against the row above only: window pictures are mostly runs of one
  // colour repeated down the page, which that filter turns into zeros. Against libpng's
  // trial of every filter on every row, a sparse map comes out a few per cent larger and a
  // dense one (thousands of small fills) about a fifth larger, in less than half the time.
  Png().png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  // Those zeros, and the runs of one colour along a row, are what deflate finds; its search
  // of the last 32 KB for longer matches costs twice to three times the time for what
  // window pictures gain by it: a map of fills and lines comes out the same size or smaller
  // with runs alone, a large reprojected image a tenth to half larger (measured on 4,096 x
  // 3,072 saves: 0.06-0.08 s against 0.15-0.30 s).
  Png().png_set_compression_strategy(png, Z_RLE);
  if (im.xResolution > 0 && im.yResolution > 0)
    Png().png_set_pHYs(png, info, PerMetre(im.xResolution), PerMetre(im.yResolution), PNG_RESOLUTION_METER);
  if (indexed) Png().png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  Png().png_write_info(png, info);
  for (int y = 0; y < im.height && indexed; ++y)
    Png().png_write_row(png, const_cast<png_byte *>(index.data() + static_cast<std::size_t>(y) * im.width));
  for (int y = 0; y < im.height && !indexed; ++y) {
    const std::uint32_t *in = im.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(im.strideWords);
    png_byte *out = row->data();
    const int samples = im.alpha ? 4 : 3;
    for (int x = 0; x < im.width; ++x, out += samples) {
      out[0] = static_cast<png_byte>(in[x] >> 16);
      out[1] = static_cast<png_byte>(in[x] >> 8);
      out[2] = static_cast<png_byte>(in[x]);
      if (im.alpha) out[3] = static_cast<png_byte>(in[x] >> 24);
    }
    Png().png_write_row(png, row->data());
  }
  Png().png_write_end(png, nullptr);
  Png().png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

const char *PngFailure() { return pngLibrary.library().failure().c_str(); }

int WritePngFile(const char *path, const ImagePixels &image, int *libraryError) {
  if (!pngLibrary.Ready()) {
    *libraryError = kImageLibraryMissing;
    return 0;
  }
  // The format holds sides up to 2^31 - 1; our pixel counts never come near.
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * (image.alpha ? 4 : 3));
  std::FILE *file = std::fopen(path, "wb");
  if (!file) return 0;
  std::vector<std::uint8_t> index;
  std::vector<std::uint32_t> palette;
  if (image.palette != kImagePaletteNone && !image.alpha) ReducePalette(image, image.palette, &index, &palette);
  std::vector<png_color> colours(palette.size());
  for (std::size_t i = 0; i < palette.size(); ++i)
    colours[i] = png_color{static_cast<png_byte>(palette[i] >> 16), static_cast<png_byte>(palette[i] >> 8),
                           static_cast<png_byte>(palette[i])};
  bool ok = WritePngRows(file, image, &row, index, colours);
  ok = std::fclose(file) == 0 && ok;
  if (!ok) RemoveFailedImage(path);
  return ok ? 1 : 0;
}

}  // namespace cv
