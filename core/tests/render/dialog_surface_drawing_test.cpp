// The dialogs' samples drawn for real: the line, fill, symbol and font samples of the style
// dialogs and the bitmap copies of the pickers, rendered into Cairo images through the
// drawing layer's dialog drawing, written as PNG files and checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_drawing.h"
#include "render/fonts.h"
#include "platform/graphics/graphics.h"
#include "render/style_records.h"
#include "render/symbols.h"
#include "test_support.h"

namespace {
namespace dialog_surface_drawing_test {

using namespace cv;
// The drawing layer also has a function DrawRect: the dialogs' rectangle by its tag.
using DRect = struct cv::DrawRect;

FwObject TargetOf(const BitmapRecord *r) { return r ? static_cast<FwObject>(r->bitmap) : 0; }

// Pixels of the colour within the rectangle.
int CountColour(FwObject t, std::uint32_t colour, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x)
      if ((GetDrawPixel(t, x, y) & 0xFFFFFF) == colour) ++n;
  return n;
}

// Pixels far from the background (anti-aliased ink counts).
int CountInk(FwObject t, std::uint32_t background, int w, int h) {
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = GetDrawPixel(t, x, y) & 0xFFFFFF;
      int d = 0;
      for (int k = 0; k < 24; k += 8) {
        const int a = static_cast<int>((p >> k) & 0xFF), b = static_cast<int>((background >> k) & 0xFF);
        d += a > b ? a - b : b - a;
      }
      if (d > 200) ++n;
    }
  return n;
}

// Into the folder CV_TEST_IMAGES names, to look at them, else the test's own folder.
void SavePng(const BitmapRecord *r, const char *name) {
  const char *keep = std::getenv("CV_TEST_IMAGES");
  const std::string path = (keep && *keep ? std::string(keep) : cvtest::TempDir()) + "/" + name;
  EXPECT_EQ(WriteDrawTargetPng(TargetOf(r), path.c_str()), 1) << path;
}

TEST(DialogSurfaceDrawing, LineSampleDrawsTheCrossInThePenColour) {
  const PenStyle pen{4, 2, 0, 0xFF0000};  // 4 pixels, solid, red
  BitmapRecord *r = MakeLineSample(0, 0, &pen, DRect{0, 0, 80, 40});
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->bitmap, 0u);
  int w = 0, h = 0;
  ASSERT_TRUE(DialogBitmapSize(r->bitmap, &w, &h));
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 40);
  SavePng(r, "line_sample.png");
  const FwObject t = TargetOf(r);
  // The two diagonals cross at the centre; the corners keep the background.
  EXPECT_EQ(GetDrawPixel(t, 40, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_GT(CountColour(t, 0xFF0000, 0, 0, 80, 40), 150);
  EXPECT_NE(GetDrawPixel(t, 1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(GetDrawPixel(t, 40, 2) & 0xFFFFFF, 0xFF0000u);
  // A pen of no pattern draws nothing.
  const PenStyle none{4, 1, 0, 0xFF0000};
  BitmapRecord *empty = MakeLineSample(0, 0, &none, DRect{0, 0, 80, 40});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CountColour(TargetOf(empty), 0xFF0000, 0, 0, 80, 40), 0);
  FreeBitmapRecord(&empty);
  FreeBitmapRecord(&r);
}

TEST(DialogSurfaceDrawing, RegionSampleFillsAndOutlines) {
  StyleSet styles{};
  styles.brush = BrushStyle{2, 0x0000FF, 0xFFFFFF, 0};  // solid blue
  styles.borderPen = PenStyle{2, 2, 0, 0x00FF00};        // 2 pixels, green
  BitmapRecord *r = MakeRegionSample(&styles, DRect{0, 0, 64, 48}, 1, 0xFFFFFF);
  ASSERT_NE(r, nullptr);
  SavePng(r, "region_sample.png");
  const FwObject t = TargetOf(r);
  EXPECT_EQ(GetDrawPixel(t, 40, 30) & 0xFFFFFF, 0x0000FFu);  // inside
  EXPECT_EQ(GetDrawPixel(t, 1, 1) & 0xFFFFFF, 0xFFFFFFu);    // the background outside
  EXPECT_GT(CountColour(t, 0x00FF00, 0, 0, 64, 48), 60);      // the outline
  // A hatched brush leaves background pixels between its lines inside the region.
  styles.brush = BrushStyle{4, 0x000000, 0xFFFF00, 0};
  BitmapRecord *hatched = MakeRegionSample(&styles, DRect{0, 0, 64, 48}, 1, 0xFFFFFF);
  ASSERT_NE(hatched, nullptr);
  SavePng(hatched, "region_hatched.png");
  const int black = CountColour(TargetOf(hatched), 0x000000, 20, 20, 50, 40);
  const int yellow = CountColour(TargetOf(hatched), 0xFFFF00, 20, 20, 50, 40);
  EXPECT_GT(black, 30);
  EXPECT_GT(yellow, 30);
  FreeBitmapRecord(&hatched);
  FreeBitmapRecord(&r);
}

TEST(DialogSurfaceDrawing, SymbolAndFontSamplesPutInkInTheMiddle) {
  ASSERT_EQ(SetDefaultVectorSymbols(), 1);
  SymbolStyle symbol{};
  symbol.kind = kSymbolVector;
  symbol.code = 34;  // a filled circle
  symbol.pointSize = 18;
  symbol.color = 0xFF00FF;
  BitmapRecord *r = MakeSymbolSample(0, 0, &symbol, DRect{0, 0, 48, 48});
  ASSERT_NE(r, nullptr);
  SavePng(r, "symbol_sample.png");
  EXPECT_EQ(GetDrawPixel(TargetOf(r), 24, 24) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(CountColour(TargetOf(r), 0xFF00FF, 0, 0, 48, 4), 0);
  FreeBitmapRecord(&r);

  FontStyle font{};
  CopyFontName("DejaVu Sans", font.faceName);
  font.pointSize = 14;
  font.foreColor = 0x000000;
  BitmapRecord *text = MakeFontSample(&font, DRect{0, 0, 120, 40}, 15);
  ASSERT_NE(text, nullptr);
  SavePng(text, "font_sample.png");
  const std::uint32_t background = GetDrawPixel(TargetOf(text), 0, 0) & 0xFFFFFF;
  EXPECT_GT(CountInk(TargetOf(text), background, 120, 40), 40);
  FreeBitmapRecord(&text);
}

TEST(DialogSurfaceDrawing, BitmapsCopyAndScaleAndRefuseHugeSizes) {
  const BitmapHandle a = CreateDialogBitmap(10, 10);
  ASSERT_NE(a, 0u);
  DrawSurface *s = BeginDialogDraw(a);
  ASSERT_NE(s, nullptr);
  FillDrawRect(s, DRect{0, 0, 10, 10}, 0xFFFFFF);
  FillDrawRect(s, DRect{0, 0, 5, 5}, 0x123456);
  EndDialogDraw(s);
  const BitmapHandle copy = CopyDialogBitmap(a);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(copy), 2, 2) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(copy), 7, 7) & 0xFFFFFF, 0xFFFFFFu);
  // The top-left quarter scaled four times into a bigger bitmap.
  const BitmapHandle big = CreateDialogBitmap(40, 40);
  DrawSurface *b = BeginDialogDraw(big);
  FillDrawRect(b, DRect{0, 0, 40, 40}, 0x000000);
  DrawBitmapPart(b, a, DRect{0, 0, 5, 5}, 10, 10, 20, 20);
  EndDialogDraw(b);
  EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(big), 12, 12) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(big), 28, 28) & 0xFFFFFF, 0x123456u);
  EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(big), 31, 31) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(GetDrawPixel(static_cast<FwObject>(big), 5, 5) & 0xFFFFFF, 0x000000u);
  DestroyDialogBitmap(big);
  DestroyDialogBitmap(copy);
  DestroyDialogBitmap(a);
  EXPECT_EQ(CreateDialogBitmap(0, 10), 0u);
  EXPECT_EQ(CreateDialogBitmap(100000, 100000), 0u);
  // The dialog font keeps the measures the templates are laid out for; a named font is
  // measured for real, bigger for a bigger size.
  const int dialogWidth = MeasureDialogText("Sample", 6);
  EXPECT_GT(dialogWidth, MeasureDialogText("S", 1));
  FontStyle small{}, large{};
  CopyFontName("DejaVu Sans", small.faceName);
  small.pointSize = 10;
  large = small;
  large.pointSize = 20;
  EXPECT_GT(MeasureFontText(&large, "Sample", 6), MeasureFontText(&small, "Sample", 6) + 10);
  int ascent = 0, descent = 0, leading = 0;
  GetFontMetricsOf(&large, &ascent, &descent, &leading);
  EXPECT_GT(ascent, 10);
}

TEST(DialogSurfaceDrawing, TheColourPickerPictureShowsThePalette) {
  const BitmapHandle picture = BuildColourPalette();
  ASSERT_NE(picture, 0u);
  int w = 0, h = 0;
  ASSERT_TRUE(DialogBitmapSize(picture, &w, &h));
  BitmapRecord record{};
  record.bitmap = picture;
  SavePng(&record, "colour_palette.png");
  const FwObject t = static_cast<FwObject>(picture);
  // Every basic colour has a cell of its own, filled with that colour.
  for (std::uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0x000000u}) {
    EXPECT_GT(CountColour(t, colour, 0, 0, w, h), 20) << std::hex << colour;
  }
  FreePaletteBitmaps();  // the palette keeps its picture
}

}  // namespace dialog_surface_drawing_test
}  // namespace
