// The custom symbol table and bitmap symbols: folders and their images, kinds by size and
// depth, damaged BMP files refused, the cache of 50 images, sizes, transparency and the
// override colour; a sheet of every kind of symbol for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "byte_order.h"
#include "render/custom_symbols.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "test_support.h"
#include "text_support.h"

namespace {

const std::string kFolder = std::string(CV_SOURCE_DIR) + "/core/tests/render/data/custom_symbols";

using Bytes = std::vector<std::uint8_t>;

// An 8-bit BMP of w x h, palette 0 white, 1 black; pixel rows all index 1 except a white
// border. extra pads the file at its end.
Bytes Bmp8(int w, int h, std::size_t extra = 0, int bits = 8) {
  int colours = bits <= 8 ? (1 << bits) : 0;
  int stride = ((w * bits + 31) / 32) * 4;
  Bytes f(54 + 4 * colours + static_cast<std::size_t>(stride) * h + extra, 0);
  f[0] = 'B';
  f[1] = 'M';
  cv::PutU32(f.data() + 2, static_cast<std::uint32_t>(f.size()));
  cv::PutU32(f.data() + 10, static_cast<std::uint32_t>(54 + 4 * colours));
  cv::PutU32(f.data() + 14, 40);
  cv::PutU32(f.data() + 18, static_cast<std::uint32_t>(w));
  cv::PutU32(f.data() + 22, static_cast<std::uint32_t>(h));
  cv::PutU16(f.data() + 26, 1);
  cv::PutU16(f.data() + 28, static_cast<std::uint16_t>(bits));
  if (colours) {
    f[54] = f[55] = f[56] = 255;   // entry 0 white
  }
  std::uint8_t *rows = f.data() + 54 + 4 * colours;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
      if (bits == 8) rows[y * stride + x] = 1;
  return f;
}

void WriteFile(const std::string &path, const Bytes &b) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

class CustomSymbols : public ::testing::Test {
 protected:
  void SetUp() override { texttest::PrepareTextServices(); }
  void TearDown() override { cv::FreeCustomSymbols(); }
  cv::SymbolStyle ByName(const char *name, int size = 12) {
    cv::SymbolStyle s{};
    s.kind = cv::kSymbolBitmap;
    s.pointSize = static_cast<std::int16_t>(size);
    cv::SetBitmapSymbolName(&s, name);
    return s;
  }
};

TEST_F(CustomSymbols, DamagedBmpFilesAreRefused) {
  struct Case {
    const char *what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  Bytes good = Bmp8(8, 8);
  cases.push_back({"short", Bytes(good.begin(), good.begin() + 40)});
  Bytes rows = good;
  rows.resize(rows.size() - 10);
  cases.push_back({"pixel rows past the end", rows});
  Bytes offset = good;
  cv::PutU32(offset.data() + 10, 100000);
  cases.push_back({"pixel offset past the end", offset});
  Bytes into = good;
  cv::PutU32(into.data() + 10, 60);   // inside the colour table
  cases.push_back({"pixel offset inside the colour table", into});
  Bytes huge = good;
  cv::PutU32(huge.data() + 18, 0x7FFFFFFF);
  cases.push_back({"width beyond every file", huge});
  Bytes negative = good;
  cv::PutU32(negative.data() + 18, static_cast<std::uint32_t>(-8));
  cases.push_back({"negative width", negative});
  Bytes bits = good;
  cv::PutU16(bits.data() + 28, 7);
  cases.push_back({"bit count 7", bits});
  Bytes rle = good;
  cv::PutU32(rle.data() + 30, 1);
  cases.push_back({"compressed", rle});
  Bytes info = good;
  cv::PutU32(info.data() + 14, 12);
  cases.push_back({"old info header", info});
  for (const auto &c : cases) {
    cv::BitmapImageInfo i{};
    const char *why = nullptr;
    EXPECT_FALSE(cv::ReadBmpBytes(c.bytes.data(), c.bytes.size(), &i, &why)) << c.what;
    EXPECT_NE(why, nullptr) << c.what;
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    EXPECT_FALSE(cv::DecodeImageBytes(c.bytes.data(), c.bytes.size(), &w, &h, &px)) << c.what;
  }
  // The header's dimensions decide what is read, not the file's size: a file with more
  // bytes than its rows reads only its rows.
  Bytes padded = Bmp8(8, 8, 500);
  cv::BitmapImageInfo i{};
  ASSERT_TRUE(cv::ReadBmpBytes(padded.data(), padded.size(), &i, nullptr));
  EXPECT_EQ(i.bits.size(), 8u * 8u);
  std::vector<std::uint32_t> px;
  ASSERT_TRUE(cv::DecodeBmpPixels(i, &px));
  EXPECT_EQ(px.size(), 64u);
  EXPECT_EQ(px[0], 0xFFFFFFu);
  EXPECT_EQ(px[9], 0x000000u);
}

TEST_F(CustomSymbols, KindsBySizeAndDepth) {
  struct Case {
    const char *what;
    Bytes bytes;
    int kind;
  } cases[] = {
      {"8 bits, small", Bmp8(16, 16), cv::kImageBmp},
      {"24 bits", Bmp8(16, 16, 0, 24), cv::kImageRaster},
      {"131,072 bytes", Bmp8(16, 16, 131072 - Bmp8(16, 16).size()), cv::kImageRaster},
      {"131,071 bytes", Bmp8(16, 16, 131071 - Bmp8(16, 16).size()), cv::kImageBmp},
  };
  for (const auto &c : cases) {
    cv::BitmapImageInfo i{};
    ASSERT_TRUE(cv::ReadBmpBytes(c.bytes.data(), c.bytes.size(), &i, nullptr)) << c.what;
    EXPECT_EQ(i.imageKind, c.kind) << c.what;
  }
}

TEST_F(CustomSymbols, FoldersAndNames) {
  ASSERT_EQ(cv::InitCustomSymbols(kFolder.c_str()), 1);
  EXPECT_EQ(cv::CustomSymbolFolderCount(), 2);
  EXPECT_EQ(cv::FolderImageCount(1), 5);
  char name[64];
  ASSERT_TRUE(cv::GetSymbolFolderDisplayName(2, name, sizeof name));
  EXPECT_STREQ(name, "Sub");
  ASSERT_TRUE(cv::GetSymbolFolderDisplayName(1, name, sizeof name));
  EXPECT_STREQ(name, "Custom Symbols");
  // Sorted by name: ellipse, flag, photo, pin, star.
  cv::BitmapImageInfo info{};
  ASSERT_TRUE(cv::GetImageByIndex(1, 3, &info));
  EXPECT_STREQ(info.fileName, "pin.bmp");
  // A name found in two folders: the lower folder id.
  std::uint16_t folder = 0;
  int index = -1;
  ASSERT_TRUE(cv::FindImageByName("pin.bmp", &info, &index, &folder));
  EXPECT_EQ(folder, 1);
  EXPECT_EQ(index, 3);
  cv::SymbolStyle s = ByName("pin.bmp");
  ASSERT_TRUE(cv::SymbolCodeFromName(&s));
  EXPECT_EQ(s.code, 35);
  ASSERT_TRUE(cv::SymbolNameFromCode(&s));
  EXPECT_STREQ(s.bitmapName, "pin.bmp");
  EXPECT_EQ(s.code, 0);
  cv::SymbolStyle photo = ByName("photo.bmp");
  EXPECT_TRUE(cv::IsRasterBitmapSymbol(&photo));
  EXPECT_TRUE(cv::IsTransparentRasterBitmapSymbol(&photo));
  // Names written where letter case does not count find the file all the same.
  ASSERT_TRUE(cv::FindImageByName("PIN.BMP", &info, &index, &folder));
  EXPECT_STREQ(info.fileName, "pin.bmp");
  EXPECT_EQ(folder, 1);
  cv::SymbolStyle upper = ByName("Pin.Bmp");
  EXPECT_TRUE(cv::SymbolCodeFromName(&upper));
  cv::SymbolStyle missing = ByName("nothing.bmp");
  EXPECT_FALSE(cv::SymbolCodeFromName(&missing));
  EXPECT_EQ(missing.code, 31);
  // A root that does not exist leaves no table.
  EXPECT_EQ(cv::ReloadCustomSymbols((kFolder + "/none").c_str()), 0);
  EXPECT_FALSE(cv::HasCustomSymbolTable());
  EXPECT_TRUE(cv::TakeCustomSymbolsChanged());
  EXPECT_FALSE(cv::TakeCustomSymbolsChanged());
}

TEST_F(CustomSymbols, Sizes) {
  ASSERT_EQ(cv::InitCustomSymbols(kFolder.c_str()), 1);
  struct Case {
    const char *name;
    std::uint32_t flags;
    int width, height;
  } cases[] = {
      {"pin.bmp", 0, 16, 16},                        // 12 points, drawn square
      {"photo.bmp", 0, 32, 16},                      // proportions kept (30 x 15)
      {"pin.bmp", cv::kBitmapNativeSize, 20, 10},    // its own size
      {"nothing.bmp", 0, 16, 16},                    // not found: the point size
  };
  for (const auto &c : cases) {
    cv::SymbolStyle s = ByName(c.name);
    s.bitmapFlags = c.flags;
    int w = 0, h = 0;
    cv::BitmapSymbolPixelSize(&s, 1.0, &h, &w);
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
  // While printing, the native size grows by the output pixel factor.
  cv::SetPrintScaleFactor(3);
  cv::SymbolStyle s = ByName("pin.bmp");
  s.bitmapFlags = cv::kBitmapNativeSize;
  int w = 0, h = 0;
  cv::BitmapSymbolPixelSize(&s, 1.0, &h, &w);
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 30);
  cv::SetPrintScaleFactor(0);
}

TEST_F(CustomSymbols, TransparencyAndOverrideColour) {
  ASSERT_EQ(cv::InitCustomSymbols(kFolder.c_str()), 1);
  cv::FwObject t = cv::CreateImageDrawTarget(60, 60);
  cv::ClearDrawTarget(t, 0x00FF00);
  cv::SymbolStyle s = ByName("star.bmp", 30);   // 40 x 40 pixels
  cv::IntPoint p{30, 30};
  ASSERT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 1);
  // White is left out: the green stays at the corners; the star's black is there.
  EXPECT_EQ(cv::GetDrawPixel(t, 11, 11), 0x00FF00u);
  EXPECT_EQ(cv::GetDrawPixel(t, 30, 12), 0x000000u);
  // With the background shown, white covers the green.
  s.bitmapFlags = cv::kBitmapShowBackground;
  cv::DrawSymbolAtPoint(t, &p, &s);
  EXPECT_EQ(cv::GetDrawPixel(t, 11, 11), 0xFFFFFFu);
  // Override colour: the black pixels in the symbol's colour.
  cv::ClearDrawTarget(t, 0x00FF00);
  s.bitmapFlags = cv::kBitmapOverrideColor;
  s.color = 0xFF0000;
  cv::DrawSymbolAtPoint(t, &p, &s);
  EXPECT_EQ(cv::GetDrawPixel(t, 30, 12), 0xFF0000u);
  EXPECT_EQ(cv::GetDrawPixel(t, 11, 11), 0x00FF00u);
  // A symbol whose image is missing falls back to vector symbol 32 in its colour.
  cv::SymbolStyle missing = ByName("nothing.bmp");
  missing.color = 0x0000FF;
  cv::ClearDrawTarget(t, 0xFFFFFF);
  EXPECT_EQ(cv::DrawSymbolAtPoint(t, &p, &missing), 1);
  EXPECT_EQ(cv::GetDrawPixel(t, 30, 30), 0x0000FFu);
  cv::DestroyDrawTarget(t);
}

TEST_F(CustomSymbols, TheCacheKeepsFiftyImages) {
  std::string dir = cvtest::TempDir() + "/many";
  std::string mk = "mkdir -p '" + dir + "'";
  ASSERT_EQ(std::system(mk.c_str()), 0);
  for (int i = 0; i < 51; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/s%02d.bmp", i);
    WriteFile(dir + name, Bmp8(4, 4));
  }
  ASSERT_EQ(cv::InitCustomSymbols(dir.c_str()), 1);
  cv::FwObject t = cv::CreateImageDrawTarget(20, 20);
  cv::IntPoint p{10, 10};
  for (int i = 0; i < 51; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "s%02d.bmp", i);
    cv::SymbolStyle s = ByName(name);
    ASSERT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 1) << name;
    if (i == 0) {
      EXPECT_STREQ(cv::ImageCacheSlotName(0), "s00.bmp");
    }
  }
  EXPECT_STREQ(cv::ImageCacheSlotName(0), "s50.bmp");   // the 51st replaced the first
  EXPECT_EQ(cv::ImageCacheNext(), 1);
  cv::DestroyDrawTarget(t);
}

// Every kind of symbol at sizes and rotations, with halo and border where they apply.
TEST_F(CustomSymbols, PictureOfSymbols) {
  ASSERT_EQ(cv::InitCustomSymbols(kFolder.c_str()), 1);
  ASSERT_EQ(cv::LoadVectorSymbols(), 1);
  cv::FwObject t = cv::CreateImageDrawTarget(640, 420);
  // The vector symbols 32..67 at 16 points, in one colour, then a row of sizes.
  for (int code = 32; code < 68; ++code) {
    cv::SymbolStyle s{};
    s.kind = cv::kSymbolVector;
    s.code = static_cast<std::int16_t>(code);
    s.pointSize = 16;
    s.color = 0x2060C0;
    cv::IntPoint p{20 + ((code - 32) % 18) * 34, 20 + ((code - 32) / 18) * 34};
    cv::DrawSymbolAtPoint(t, &p, &s);
  }
  int x = 20;
  for (int size : {6, 10, 16, 24, 36, 48}) {
    cv::SymbolStyle s{};
    s.kind = cv::kSymbolVector;
    s.code = 35;
    s.pointSize = static_cast<std::int16_t>(size);
    s.color = 0xE0A000;
    cv::IntPoint p{x + size, 130};
    cv::DrawSymbolAtPoint(t, &p, &s);
    x += 2 * size + 20;
  }
  // Font symbols: plain, rotated, halo, border, shadow, a symbol face.
  struct FontCase {
    const char *face;
    int code, size, rotation, halo, border, shadow;
    std::uint32_t colour;
  } fonts[] = {
      {"DejaVu Sans", 0x41, 24, 0, 0, 0, 0, 0x000000},   {"DejaVu Sans", 0x41, 24, 450, 0, 0, 0, 0x000000},
      {"DejaVu Sans", 0x41, 24, 900, 0, 0, 0, 0x000000}, {"DejaVu Sans", 0xA9, 28, 0, 1, 0, 0, 0xC00000},
      {"DejaVu Sans", 0xAE, 28, 0, 0, 1, 0, 0xFFFF00},   {"DejaVu Serif", 0x2A, 36, 0, 0, 0, 1, 0x008000},
      {"OpenSymbol", 0x34, 28, 0, 0, 0, 0, 0x800080},    {"Liberation Serif", 0xA7, 28, 300, 1, 0, 0, 0x0000C0},
  };
  cv::FwBrush pale{2, 0xB0C8E0};
  cv::FwPen nothing{0, 1, 0, 0};
  cv::SetPen(t, &nothing);
  cv::SetBrush(t, &pale);
  cv::IntRect fontBand{0, 180, 640, 240};
  cv::DrawIntRect(t, &fontBand);
  x = 30;
  for (const auto &f : fonts) {
    cv::SymbolStyle s{};
    s.kind = cv::kSymbolFont;
    s.code = static_cast<std::int16_t>(f.code);
    s.pointSize = static_cast<std::int16_t>(f.size);
    s.rotation = static_cast<std::int16_t>(f.rotation);
    s.color = f.colour;
    cv::CopyFontName(f.face, s.font.faceName);
    s.font.halo = static_cast<std::uint16_t>(f.halo);
    if (f.border) s.font.style |= cv::kFontBorder;
    if (f.shadow) s.font.style |= cv::kFontShadow;
    cv::IntPoint p{x, 210};
    EXPECT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 1) << f.face << " " << f.code;
    x += 72;
  }
  // Bitmap symbols: as drawn, native size, override colour, background, the PNG, the
  // 24-bit picture with its proportions, at several sizes.
  struct BitmapCase {
    const char *name;
    std::uint32_t flags;
    int size;
  } bitmaps[] = {{"pin.bmp", 0, 18},           {"pin.bmp", cv::kBitmapNativeSize, 12},
                 {"star.bmp", cv::kBitmapOverrideColor, 24}, {"star.bmp", cv::kBitmapShowBackground, 24},
                 {"flag.bmp", 0, 30},          {"ellipse.png", 0, 20},
                 {"photo.bmp", 0, 24},         {"flag.bmp", 0, 12}};
  x = 30;
  cv::FwBrush grey{2, 0xD0D0D0};
  cv::FwPen none{0, 1, 0, 0};
  cv::SetPen(t, &none);
  cv::SetBrush(t, &grey);
  cv::IntRect band{0, 270, 640, 330};
  cv::DrawIntRect(t, &band);
  for (const auto &b : bitmaps) {
    cv::SymbolStyle s = ByName(b.name, b.size);
    s.bitmapFlags = b.flags;
    s.color = 0xC00000;
    cv::IntPoint p{x, 300};
    EXPECT_EQ(cv::DrawSymbolAtPoint(t, &p, &s), 1) << b.name;
    x += 72;
  }
  // Samples centred in rectangles: a size-0 vector symbol fills its sample.
  for (int i = 0; i < 4; ++i) {
    cv::SymbolStyle s{};
    s.kind = cv::kSymbolVector;
    s.code = static_cast<std::int16_t>(32 + i);
    s.color = 0x008080;
    cv::IntRect r{20 + i * 80, 350, 80 + i * 80, 410};
    cv::FwPen frame{1, 2, 0, 0x808080};
    cv::FwBrush hollow{1, 0};
    cv::SetPen(t, &frame);
    cv::SetBrush(t, &hollow);
    cv::DrawIntRect(t, &r);
    cv::DrawSymbolStyle(t, &r, &s);
  }
  texttest::ExpectLikeReference(t, "symbols.png", 0.01);
  cv::DestroyDrawTarget(t);
}

}  // namespace
