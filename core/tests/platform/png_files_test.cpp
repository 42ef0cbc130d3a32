// PNG files of the image file layer, read back with libpng: eight-bit RGB, or RGBA for
// pixels with their opacity, every pixel as given (row stride honoured), the resolution in the pHYs chunk in pixels per metre (none
// without a resolution), and no file left behind by a write that fails.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_files/image_files.h"
#include "test_support.h"

namespace {

// Writes pictures held as 32-bit words through WriteImageFile and decodes the files with libpng
// itself, so the writer is checked by an independent reader. Read packs the decoded bytes back
// into the word layout of the source, which lets the tests compare pixels directly. The source
// rows are wider than the picture, so an index into the source uses the stride and one into the
// result the plain width. A test must see ok before it trusts the other fields, and the pixel
// count before it indexes.
struct ReadPng {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  bool hasPhys = false;
  png_uint_32 xPerMetre = 0, yPerMetre = 0;
  int unit = -1;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, 0xAARRGGBB for RGBA
};

ReadPng Read(const std::string &path) {
  ReadPng r;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. Both structures are released and the
  // file closed, and an empty result is returned because r may be half filled.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ReadPng{};
  }
  png_init_io(png, f);
  // The identity transform leaves samples as stored, so bit depth and colour type describe the
  // file itself and not a converted copy.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  r.width = png_get_image_width(png, info);
  r.height = png_get_image_height(png, info);
  r.bitDepth = png_get_bit_depth(png, info);
  r.colourType = png_get_color_type(png, info);
  r.hasPhys = png_get_pHYs(png, info, &r.xPerMetre, &r.yPerMetre, &r.unit) != 0;
  png_bytepp rows = png_get_rows(png, info);
  const bool alpha = r.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  // A file of another colour type or depth leaves pixels empty, which the callers notice by the
  // count.
  if ((r.colourType == PNG_COLOR_TYPE_RGB || alpha) && r.bitDepth == 8)
    for (png_uint_32 y = 0; y < r.height; ++y)
      for (png_uint_32 x = 0; x < r.width; ++x) {
        // A pixel takes 3 bytes in the order red, green, blue, or 4 with opacity last. The bytes
        // 24 3C 28 (hex) become 0x243C28; an opacity moves to the top byte.
        const png_byte *p = rows[y] + (alpha ? 4 : 3) * x;
        r.pixels.push_back((alpha ? static_cast<std::uint32_t>(p[3]) << 24 : 0u) |
                           static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]);
      }
  // The rows belong to the info structure and are freed here, so the pixels must have been copied
  // out before.
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  r.ok = true;
  return r;
}

// A 7 x 5 picture inside rows of 9 words (the last two of each row not part of it).
std::vector<std::uint32_t> Picture() {
  // Every word starts as filler, and the loops overwrite only 7 of each 9. A writer that took rows
  // as 7 words apart would put filler into the picture. The largest channel values are 216, 240
  // and 200, so none spills into its neighbour.
  std::vector<std::uint32_t> words(9 * 5, 0xDEADBE);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      words[static_cast<std::size_t>(y) * 9 + x] = static_cast<std::uint32_t>((x * 36) << 16 | (y * 60) << 8 | (x + y) * 20);
  return words;
}

TEST(PngFiles, RgbPixelsAndResolutionReadBack) {
  const std::vector<std::uint32_t> words = Picture();
  cv::ImagePixels image;
  image.width = 7;
  image.height = 5;
  image.pixels = words.data();
  image.strideWords = 9;
  image.xResolution = 300;
  image.yResolution = 150;
  const std::string path = cvtest::FreshFolder("png") + "/a.png";
  // Starts as non-zero so that the 0 expected below must have been stored by the call.
  int error = 1;
  ASSERT_EQ(cv::WriteImageFile(path.c_str(), cv::kImagePng, image, nullptr, &error), 1);
  EXPECT_EQ(error, 0);
  const ReadPng r = Read(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.width, 7u);
  EXPECT_EQ(r.height, 5u);
  EXPECT_EQ(r.bitDepth, 8);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB);
  ASSERT_TRUE(r.hasPhys);
  EXPECT_EQ(r.unit, PNG_RESOLUTION_METER);
  EXPECT_EQ(r.xPerMetre, 11811u);  // 300 / 0.0254, rounded
  // 150 / 0.0254 is 5905.5, so this value also shows rounding to nearest; cutting off would give
  // 5905. The two resolutions differ so that swapped axes would be caught.
  EXPECT_EQ(r.yPerMetre, 5906u);
  ASSERT_EQ(r.pixels.size(), 35u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(r.pixels[static_cast<std::size_t>(y) * 7 + x], words[static_cast<std::size_t>(y) * 9 + x])
          << x << "," << y;
}

// Pixels with their opacity: RGBA, each opacity and colour as given (a clear pixel keeps its
// colour). The formats without such a form refuse them and write nothing.
TEST(PngFiles, PixelsWithOpacityReadBackAsRgba) {
  std::vector<std::uint32_t> words = Picture();
  // The top byte of each word is still zero, so the or sets the opacity alone. Word 1, 0x240014,
  // gets 37 and becomes 0x25240014; no two of the 45 words share an opacity.
  for (std::size_t i = 0; i < words.size(); ++i) words[i] |= static_cast<std::uint32_t>((i * 37) % 256) << 24;
  cv::ImagePixels image;
  image.width = 7;
  image.height = 5;
  image.pixels = words.data();
  image.strideWords = 9;
  // This flag gives the top byte its meaning as opacity and makes the file RGBA; the tests that
  // leave it alone expect plain RGB.
  image.alpha = true;
  const std::string folder = cvtest::FreshFolder("png");
  ASSERT_EQ(cv::WriteImageFile((folder + "/alpha.png").c_str(), cv::kImagePng, image), 1);
  const ReadPng r = Read(folder + "/alpha.png");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB_ALPHA);
  EXPECT_EQ(r.bitDepth, 8);
  ASSERT_EQ(r.pixels.size(), 35u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(r.pixels[static_cast<std::size_t>(y) * 7 + x], words[static_cast<std::size_t>(y) * 9 + x])
          << x << "," << y;
  for (const cv::ImageFileFormat other : {cv::kImageBmp, cv::kImagePsd}) {
    const std::string path = folder + "/alpha." + std::to_string(other);
    EXPECT_EQ(cv::WriteImageFile(path.c_str(), other, image), 0) << other;
    struct stat st;
    // A non-zero answer from stat means that no file exists, so the refusal left nothing behind.
    EXPECT_NE(stat(path.c_str(), &st), 0) << other;
  }
}

TEST(PngFiles, NoResolutionNoPhysChunk) {
  const std::vector<std::uint32_t> words = Picture();
  cv::ImagePixels image;
  image.width = 7;
  image.height = 5;
  image.pixels = words.data();
  image.strideWords = 9;
  const std::string path = cvtest::FreshFolder("png") + "/b.png";
  ASSERT_EQ(cv::WriteImageFile(path.c_str(), cv::kImagePng, image), 1);
  const ReadPng r = Read(path);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.hasPhys);
  EXPECT_EQ(r.pixels.size(), 35u);
}

TEST(PngFiles, FailedWriteLeavesNoFile) {
  const std::vector<std::uint32_t> words = Picture();
  cv::ImagePixels image;
  image.width = 7;
  image.height = 5;
  image.pixels = words.data();
  image.strideWords = 9;
  // The folders on this path do not exist and the writer is not expected to create them, so the
  // write must fail and answer 0.
  const std::string path = cvtest::FreshFolder("png") + "/no/such/folder/c.png";
  EXPECT_EQ(cv::WriteImageFile(path.c_str(), cv::kImagePng, image), 0);
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);
}

// Pictures of the kinds windows save, large enough for the compressor's runs and matches to
// span rows and its buffers: every pixel reads back as it was written.
TEST(PngFiles, LargePicturesOfEveryKindReadBackExactly) {
  // A row is 613 * 3 = 1839 bytes, so the whole picture is some 388,000 bytes before compression,
  // many times the 32 KiB window of deflate.
  const int width = 613, height = 211;
  struct Kind {
    const char *name;
    std::uint32_t (*pixel)(int x, int y);
  };
  // The kinds range from one endless run to noise with hardly a repeat, so the compressor meets
  // long matches, short ones and almost none.
  const Kind kinds[] = {
      {"one colour", [](int, int) { return 0x3366CCu; }},
      {"bands of rows", [](int, int y) { return (y / 7) % 2 ? 0xFFFFFFu : 0x102030u; }},
      {"columns", [](int x, int) { return static_cast<std::uint32_t>((x % 5) * 0x101010); }},
      {"blocks", [](int x, int y) { return static_cast<std::uint32_t>(((x / 9 + y / 4) * 0x2F1D0B) & 0xFFFFFF); }},
      {"noise", [](int x, int y) {
         // The noise is computed from x and y alone with wrapping unsigned arithmetic, so every
         // run tests the same picture and the comparison needs no stored copy.
         std::uint32_t v = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
         v ^= v >> 13;
         return (v * 0x9E3779B1u) & 0xFFFFFFu;
       }},
  };
  const std::string folder = cvtest::FreshFolder("png");
  for (const Kind &kind : kinds) {
    // Three extra words end each row and are filled by the same function with x past the width, so
    // a wrong stride shifts the later rows.
    std::vector<std::uint32_t> words(static_cast<std::size_t>(width + 3) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width + 3; ++x) words[static_cast<std::size_t>(y) * (width + 3) + x] = kind.pixel(x, y);
    cv::ImagePixels image;
    image.width = width;
    image.height = height;
    image.pixels = words.data();
    image.strideWords = width + 3;
    const std::string path = folder + "/" + kind.name + ".png";
    ASSERT_EQ(cv::WriteImageFile(path.c_str(), cv::kImagePng, image), 1) << kind.name;
    const ReadPng r = Read(path);
    ASSERT_TRUE(r.ok) << kind.name;
    ASSERT_EQ(r.pixels.size(), static_cast<std::size_t>(width) * height) << kind.name;
    // Differences are counted and checked once per kind, so a broken picture gives one message
    // instead of up to 129,343.
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        wrong += r.pixels[static_cast<std::size_t>(y) * width + x] != words[static_cast<std::size_t>(y) * (width + 3) + x];
    EXPECT_EQ(wrong, 0) << kind.name;
  }
}

}  // namespace
