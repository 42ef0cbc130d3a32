// Button images: the four looks worked out from an icon strip (embossed disabled looks,
// grey icons, the face colour's complement), strips of the wrong size refused, and buttons
// drawn through the drawing layer in each state and compared pixel by pixel with the frame
// and icon cell of their look.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menus/button_images.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"

namespace {
namespace button_images_test {

using namespace cv;
using DRect = struct cv::DrawRect;

// Colours are written 0xRRGGBB. The first test passes these three in itself, so its expected
// values do not depend on the interface colours; the complement of kFace, for example, is 0xFFFFFF
// - 0xD4D0C8 = 0x2B2F37.
constexpr std::uint32_t kFace = 0xD4D0C8, kLight = 0xFFFFFF, kShade = 0x808080;

// A strip of count cells of 18 x 16 on the grey ground.
IconPixels GroundStrip(int count, int height = 16) {
  IconPixels s;
  s.width = 18 * count;
  s.height = height;
  s.pixels.assign(static_cast<std::size_t>(s.width) * s.height, kIconGround);
  return s;
}

// Pixels lie row by row, and x counts across the whole strip, so a pixel of cell 1 needs 18 added
// to its x. Nothing checks the range; the caller must stay inside the strip.
void Set(IconPixels *s, int x, int y, std::uint32_t c) { s->pixels[static_cast<std::size_t>(y) * s->width + x] = c; }

// The mask drops the top byte, so only the 24 colour bits are compared.
std::uint32_t Pixel(BitmapHandle b, int x, int y) {
  return GetDrawPixel(static_cast<FwObject>(b), x, y) & 0xFFFFFF;
}

// The looks are stacked downwards, 16 rows each: normal from y 0, checked from 16, disabled from
// 32, checked and disabled from 48. The black pixel at (5, 5) is therefore looked up at y 5, 21,
// 37 and 53.
TEST(ButtonImages, LooksOfAStripPixelByPixel) {
  IconPixels strip = GroundStrip(2);
  Set(&strip, 5, 5, 0x000000);   // black: embossed when disabled
  Set(&strip, 8, 5, 0xFF0000);   // red: gone into the face when disabled
  Set(&strip, 10, 5, 0x0000FF);  // blue
  Set(&strip, 12, 5, kFace);     // the face colour itself
  // In the disabled look this pixel lands at (17, 41), and its highlight would fall on (18, 41),
  // the first column of cell 1. That place must still show the face.
  Set(&strip, 17, 9, 0x808080);  // grey at the right edge of cell 0: its highlight spills over
  const IconPixels looks = MakeButtonLooks(strip, 2, 1, 1, kFace, kLight, kShade);
  ASSERT_EQ(looks.width, 36);
  ASSERT_EQ(looks.height, 64);
  // Only the third argument differs from the call above. With 0, pure red and pure blue both come
  // out as 0x555555, which is 255 / 3 = 85 in each channel.
  const IconPixels grey = MakeButtonLooks(strip, 2, 0, 1, kFace, kLight, kShade);
  const struct {
    const char *what;
    const IconPixels *image;
    int x, y;
    std::uint32_t colour;
  } cases[] = {
      {"normal ground is face", &looks, 0, 0, kFace},
      {"normal black", &looks, 5, 5, 0x000000},
      {"normal red", &looks, 8, 5, 0xFF0000},
      {"face colour shown as its complement", &looks, 12, 5, 0x2B2F37},
      {"checked ground dithered", &looks, 0, 16, kFace},
      {"checked ground dithered, next", &looks, 1, 16, 0xFFFFFF},
      {"checked black", &looks, 5, 21, 0x000000},
      {"disabled black is shadow", &looks, 5, 37, kShade},
      {"disabled highlight right of it", &looks, 6, 37, kLight},
      {"disabled red is face", &looks, 8, 37, kFace},
      {"disabled blue is face", &looks, 10, 37, kFace},
      {"checked-disabled black is shadow", &looks, 5, 53, kShade},
      {"checked-disabled highlight", &looks, 6, 53, kLight},
      {"checked-disabled ground is face", &looks, 0, 48, kFace},
      {"spill into the next cell cleared", &looks, 18, 41, kFace},
      {"grey at the edge is shadow", &looks, 17, 41, kShade},
      {"without colour blue is grey", &grey, 10, 5, 0x555555},
      {"without colour red is grey", &grey, 8, 5, 0x555555},
      {"without colour black stays", &grey, 5, 5, 0x000000},
  };
  for (const auto &c : cases) EXPECT_EQ(c.image->At(c.x, c.y), c.colour) << c.what;
}

// Small cells are 18 x 16 and large ones 26 x 24, so 180 and 260 both hold 10 icons. A width of
// 181 is no whole number of cells, and 234 is a whole number (9) but disagrees with the small
// strip. fromFile selects between the file and the resource wording of the message.
TEST(ButtonImages, StripsOfTheWrongSizeAreRefused) {
  // Strips left by another test would shift the icon numbers and the running total expected below.
  FreeButtonImages();
  const struct {
    int smallWidth, smallHeight, largeWidth, largeHeight;
    int fromFile;
    unsigned message;
    int count;
  } cases[] = {
      {180, 16, 260, 24, 0, 0, 10},
      {181, 16, 260, 24, 0, kMsgIconResourceWidth, 0},
      {181, 16, 260, 24, 1, kMsgIconFileWidth, 0},
      {180, 15, 260, 24, 0, kMsgIconResourceHeight, 0},
      {180, 16, 260, 23, 1, kMsgIconFileHeight, 0},
      {180, 16, 234, 24, 0, kMsgIconResourceWidth, 0},  // 10 small cells, 9 large
  };
  int total = 0;
  for (const auto &c : cases) {
    IconPixels small, large;
    small.width = c.smallWidth;
    small.height = c.smallHeight;
    small.pixels.assign(static_cast<std::size_t>(small.width) * small.height, kIconGround);
    large.width = c.largeWidth;
    large.height = c.largeHeight;
    large.pixels.assign(static_cast<std::size_t>(large.width) * large.height, kIconGround);
    // Cleared for each case, so the first error found belongs to this call.
    ClearErrors();
    const int result = AddIconStrip(small, large, c.fromFile, "9001");
    const std::vector<cvtest::PostedError> errors = cvtest::PostedErrors();
    if (c.message) {
      EXPECT_EQ(result, 0) << c.smallWidth;
      // Must stop the test here, because front() on an empty vector is undefined.
      ASSERT_FALSE(errors.empty()) << c.smallWidth;
      EXPECT_EQ(errors.front().id, c.message) << c.smallWidth;
    } else {
      total += c.count;
      EXPECT_EQ(result, total);
      EXPECT_TRUE(errors.empty());
    }
  }
  // Still 10 after five refusals: a refused strip adds no icons.
  EXPECT_EQ(ButtonIconCount(), 10);
  int first = -1;
  // Icon 9 is the last of the ten, and first receives the number of its strip's first icon. The
  // lookups of 10 and -1 try just past either end.
  EXPECT_NE(FindIconStrip(9, &first), nullptr);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(FindIconStrip(10, &first), nullptr);
  EXPECT_EQ(FindIconStrip(-1, &first), nullptr);
  EXPECT_EQ(GetInterfaceColour(24), 0u);
  ClearErrors();
  FreeButtonImages();
}

// The frame of the look (its rings and face) and the icon cell of the state's row, with the
// icon one pixel down and right for the pressed and checked states.
TEST(ButtonImages, ButtonsDrawnInEachStateMatchTheirLook) {
  if (!GetDialogDrawing().createBitmap || !GetDialogDrawing().drawBitmap) GTEST_SKIP() << "no drawing layer";
  FreeButtonImages();
  SetButtonImageStyle(0, 1);
  IconPixels small = GroundStrip(2), large = GroundStrip(2, 24);
  // GroundStrip makes cells 18 wide, but large cells are 26, so the width becomes 2 x 26 = 52 and
  // the pixels are filled again to match.
  large.width = 52;
  large.pixels.assign(52 * 24, kIconGround);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) Set(&small, 18 + x, y, 0x000000);  // a black square, icon 1
  Set(&small, 18 + 13, 6, 0xFF0000);
  ASSERT_EQ(AddIconStrip(small, large, 0, "test"), 2);
  // Taken from the interface colours so that the expected looks use the same colours as the drawn
  // button.
  const std::uint32_t face = GetInterfaceColour(0), light = GetInterfaceColour(1),
                      shade = GetInterfaceColour(2), text = GetInterfaceColour(3);
  const IconPixels looks = MakeButtonLooks(small, 2, 1, 1, face, light, shade);
  const int w = ButtonImageWidth(), h = ButtonImageHeight();
  // The 18 x 16 cell plus three pixels on each side gives 24 x 22.
  ASSERT_EQ(w, 24);
  ASSERT_EQ(h, 22);
  // Frame look and icon row are chosen separately: pressed has its own frame (1) with the normal
  // icon row 0, while disabled keeps the normal frame 0 with icon row 2.
  const struct {
    int state, look, row;
    std::uint32_t outerTopLeft, outerBottomRight;
  } cases[] = {
      {kButtonStateNormal, 0, 0, light, text},
      {kButtonStatePressed, 1, 0, text, light},
      {kButtonStateDisabled, 0, 2, light, text},
      {kButtonStateChecked, 3, 1, text, light},
      {kButtonStateCheckedDisabled, 3, 3, text, light},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(ButtonFrameLook(c.state), c.look) << c.state;
    EXPECT_EQ(ButtonIconRow(c.state), c.row) << c.state;
    BitmapHandle canvas = CreateDialogBitmap(40, 30);
    ASSERT_NE(canvas, 0u);
    DrawSurface *s = BeginDialogDraw(canvas);
    // The icon has no green, so a pixel the button did not touch can be recognised.
    FillDrawRect(s, DRect{0, 0, 40, 30}, 0x00FF00);
    DrawButtonImage(s, 5, 4, 1, c.state);
    EndDialogDraw(s);
    // When this variable names a folder, each state's picture is written there for viewing; an
    // empty value counts as unset.
    const char *keep = std::getenv("CV_TEST_IMAGES");
    if (keep && *keep)
      WriteDrawTargetPng(static_cast<FwObject>(canvas),
                         (std::string(keep) + "/button_" + std::to_string(c.state) + ".png").c_str());
    // Nothing outside the button.
    EXPECT_EQ(Pixel(canvas, 4, 4), 0x00FF00u) << c.state;
    // The button covers x 5 to 28 and y 4 to 25, so x 29 and y 26 are the first places beyond it.
    EXPECT_EQ(Pixel(canvas, 5 + w, 4), 0x00FF00u) << c.state;
    EXPECT_EQ(Pixel(canvas, 5, 4 + h), 0x00FF00u) << c.state;
    // The rings.
    EXPECT_EQ(Pixel(canvas, 5, 4), c.outerTopLeft) << c.state;
    EXPECT_EQ(Pixel(canvas, 5 + w - 1, 4 + h - 1), c.outerBottomRight) << c.state;
    // The icon area compared whole with the cell of its row.
    const int shift = c.state & 1;
    int differing = 0;
    // Covers the 18 x 16 cell of icon 1, whose columns start at 18. With a shift of 1 and row 2,
    // canvas pixel (9, 8) is compared with (18, 32) of the looks. Counting gives one failure a
    // state instead of one a pixel.
    for (int y = 0; y < h - 6; ++y)
      for (int x = 0; x < w - 6; ++x)
        if (Pixel(canvas, 5 + 3 + shift + x, 4 + 3 + shift + y) != looks.At(18 + x, c.row * 16 + y)) ++differing;
    EXPECT_EQ(differing, 0) << c.state;
    DestroyDialogBitmap(canvas);
  }
  // An icon no strip holds draws only the frame.
  BitmapHandle canvas = CreateDialogBitmap(30, 30);
  DrawSurface *s = BeginDialogDraw(canvas);
  DrawButtonImage(s, 0, 0, 7, kButtonStateNormal);
  EndDialogDraw(s);
  EXPECT_EQ(Pixel(canvas, 0, 0), light);
  // (10, 10) lies inside the icon area, so the face colour there shows that no icon was drawn.
  EXPECT_EQ(Pixel(canvas, 10, 10), face);
  DestroyDialogBitmap(canvas);
  FreeButtonImages();
}

TEST(ButtonImages, BmpFilesOfPaletteDepthsOnly) {
  const std::string folder = cvtest::FreshFolder("button-images");
  // A 2 x 1 BMP of the given depth (palette of two entries when it has one).
  auto write = [&](const char *name, int bits) {
    // 54 bytes are the 14-byte file header and the 40-byte info header.
    std::vector<std::uint8_t> b(54, 0);
    // Four bytes an entry: 1024 bytes at 8 bits, 8 bytes at 1 bit, none at 24.
    const int palette = bits <= 8 ? (1 << bits) * 4 : 0;
    // BMP rows are padded to whole 4-byte units: two pixels take 4 bytes at 8 bits and 8 bytes at
    // 24.
    const int stride = ((2 * bits + 31) / 32) * 4;
    const std::uint32_t size = 54 + palette + stride;
    // Writes the low byte first, as BMP requires, whatever the byte order of the machine.
    auto put32 = [&](int at, std::uint32_t v) {
      for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54 + palette);
    put32(14, 40);
    put32(18, 2);
    put32(22, 1);
    b[26] = 1;
    b[28] = static_cast<std::uint8_t>(bits);
    // Has to come before the palette and pixel writes, which lie past the first 54 bytes.
    b.resize(size, 0);
    if (palette) {
      b[54 + 4] = 0xFF;  // entry 1: blue 255
    }
    // The first pixel uses entry 1 and the second stays at entry 0, so they read back as 0x0000FF
    // and black.
    if (bits == 8) b[54 + palette] = 1;
    if (bits == 24) b[54] = 0xFF;
    const std::string path = folder + "/" + name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    // Closed before the path is returned, so the loader finds the whole file on disk.
    std::fclose(f);
    return path;
  };
  IconPixels p;
  ASSERT_TRUE(LoadBmpFile(write("eight.bmp", 8), &p));
  EXPECT_EQ(p.width, 2);
  EXPECT_EQ(p.height, 1);
  EXPECT_EQ(p.At(0, 0), 0x0000FFu);
  EXPECT_EQ(p.At(1, 0), 0x000000u);
  EXPECT_TRUE(LoadBmpFile(write("one.bmp", 1), &p));
  EXPECT_FALSE(LoadBmpFile(write("rgb.bmp", 24), &p));
  EXPECT_FALSE(LoadBmpFile(folder + "/missing.bmp", &p));
}

}  // namespace button_images_test
}  // namespace
