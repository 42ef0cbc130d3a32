// The drawing layer on image surfaces: pixels of fills and lines, colours crossing from the
// system's 0x00RRGGBB, hatched brushes with and without background, raster operations and
// their reversibility, clipping to rectangles and regions, opacity, bitmaps, file surfaces,
// and the region helpers of the runtime.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "platform/framework/framework.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/text.h"
#include "foundation/rect_regions.h"
#include "test_support.h"

namespace {

using cv::FwObject;

// Draws known shapes on small in-memory surfaces and compares single pixels with exact 0x00RRGGBB
// values; pixels nothing was drawn on read back white, 0xFFFFFF. Image owns one draw target from
// construction to destruction, and its helpers replace the target's pen or brush for the draw
// calls that follow. Raster operation, clip, opacity and smoothing are also state of the target,
// so what a draw call gives depends on the calls made before it. The transparent-fill attribute
// belongs to the application instead and outlives the Image that was drawn with it. File surfaces
// are judged by the bytes they leave on disk, which are read once the target is destroyed.
struct Image {
  FwObject obj;
  Image(int w = 64, int h = 64) : obj(cv::CreateImageDrawTarget(w, h)) {}
  ~Image() { cv::DestroyDrawTarget(obj); }
  std::uint32_t At(int x, int y) const { return cv::GetDrawPixel(obj, x, y); }
  void Pen(int width, int pattern, std::uint32_t color) {
    cv::FwPen p{width, pattern, 0, color};
    cv::SetPen(obj, &p);
  }
  void Brush(int pattern, std::uint32_t color) {
    cv::FwBrush b{pattern, color};
    cv::SetBrush(obj, &b);
  }
};

TEST(Graphics, PolygonsCoverPixelCentresInside) {
  Image im;
  // A pen of pattern 1 leaves the outline out, so the pixels along the edges show the fill alone.
  im.Pen(1, 1, 0);
  im.Brush(2, 0xFF0000);
  // Coordinates name the corners between pixels, and a pixel is filled when its centre is inside.
  // The centres of pixels 10 and 19 lie at 10.5 and 19.5, within 10 to 20, while that of pixel 20
  // lies at 20.5, outside. The square is therefore 10 pixels wide, not 11.
  cv::IntPoint sq[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  cv::DrawPolygon(im.obj, sq, 4);
  EXPECT_EQ(im.At(10, 10), 0xFF0000u);
  EXPECT_EQ(im.At(19, 19), 0xFF0000u);
  EXPECT_EQ(im.At(20, 15), 0xFFFFFFu);  // the right edge stays outside
  EXPECT_EQ(im.At(15, 20), 0xFFFFFFu);
  EXPECT_EQ(im.At(9, 15), 0xFFFFFFu);
}

TEST(Graphics, ColoursKeepTheirChannels) {
  Image im;
  // The first colour has three different bytes, so red and blue changing places would read back as
  // 0x563412. The pure colours then show which single channel went astray.
  for (std::uint32_t c : {0x123456u, 0xFF0000u, 0x00FF00u, 0x0000FFu}) {
    im.Pen(1, 1, 0);
    im.Brush(2, c);
    cv::IntRect r{0, 0, 8, 8};
    cv::DrawIntRect(im.obj, &r);
    EXPECT_EQ(im.At(4, 4), c);
  }
}

TEST(Graphics, OnePixelLinesRunThroughPixelCentres) {
  Image im;
  im.Pen(1, 2, 0x0000FF);
  // The line must fill row 30 alone. If it ran along the border between two rows, its single pixel
  // of width would be shared with a neighbour, which the checks of rows 29 and 31 would catch.
  cv::DrawLine(im.obj, 5, 30, 40, 30);
  EXPECT_EQ(im.At(20, 30), 0x0000FFu);
  EXPECT_EQ(im.At(20, 29), 0xFFFFFFu);
  EXPECT_EQ(im.At(20, 31), 0xFFFFFFu);
  im.Pen(5, 2, 0x00FF00);
  // Five pixels centred on row 10 cover rows 8 to 12, so both outermost rows are checked, and row
  // 14 is clear of the line.
  cv::DrawLine(im.obj, 5, 10, 40, 10);
  EXPECT_EQ(im.At(20, 8), 0x00FF00u);
  EXPECT_EQ(im.At(20, 12), 0x00FF00u);
  EXPECT_EQ(im.At(20, 14), 0xFFFFFFu);
  // Pattern 1 draws nothing.
  im.Pen(3, 1, 0xFF0000);
  cv::DrawLine(im.obj, 5, 50, 40, 50);
  EXPECT_EQ(im.At(20, 50), 0xFFFFFFu);
}

TEST(Graphics, HatchedBrushesWithAndWithoutBackground) {
  std::uint8_t bits[8];
  ASSERT_EQ(cv::GetBrushPatternBits(3, bits), 1);  // horizontal lines in row 7
  EXPECT_EQ(bits[7], 0xFF);
  // Only a brush that has an 8 x 8 bitmap answers 1. The solid brush 2 has none, and a number
  // above the highest pattern is refused in the same way.
  EXPECT_EQ(cv::GetBrushPatternBits(2, bits), 0);
  EXPECT_EQ(cv::GetBrushPatternBits(cv::HighestBrushPattern() + 1, bits), 0);
  Image im;
  im.Pen(1, 1, 0);
  // A red ground over the whole image gives the transparent hatch further down something to let
  // through; on white a wrongly opaque fill would be harder to tell.
  im.Brush(2, 0xFF0000);
  cv::IntRect all{0, 0, 64, 64};
  cv::DrawIntRect(im.obj, &all);
  // Opaque: clear bits take the background colour.
  im.Brush(3, 0x000000);
  cv::SetBackColor(im.obj, 0x00FF00);
  // This attribute is set on the application and not on the target, so it holds for later drawing
  // on other targets too. The test ends by putting it back to 0.
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrFillTransparent, 0);
  cv::IntRect r{0, 0, 16, 16};
  cv::DrawIntRect(im.obj, &r);
  EXPECT_EQ(im.At(3, 7), 0x000000u);
  EXPECT_EQ(im.At(3, 6), 0x00FF00u);
  // The pattern repeats every 8 rows: row 15 is row 7 again (15 % 8 = 7), and row 6 has no bits
  // set.
  EXPECT_EQ(im.At(3, 15), 0x000000u);
  // Transparent: the red underneath shows through.
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrFillTransparent, 1);
  // Columns 32 to 47 were not touched by the opaque hatch, so the red ground is still there.
  cv::IntRect r2{32, 0, 48, 16};
  cv::DrawIntRect(im.obj, &r2);
  EXPECT_EQ(im.At(35, 7), 0x000000u);
  EXPECT_EQ(im.At(35, 6), 0xFF0000u);
  cv::SetWinAttr(cv::kFwApplication, cv::kFwAttrFillTransparent, 0);
}

TEST(Graphics, ExclusiveOrDrawingIsReversible) {
  Image im;
  im.Pen(1, 1, 0);
  im.Brush(2, 0x336699);
  // The ground covers only the left half, so each operation is tried on two colours: the samples
  // at x = 10 lie on 0x336699 and those at x = 40 on white. All four are inside the rectangle
  // drawn below.
  cv::IntRect base{0, 0, 32, 64};
  cv::DrawIntRect(im.obj, &base);
  std::uint32_t before[4] = {im.At(10, 10), im.At(40, 10), im.At(10, 50), im.At(40, 50)};
  // Each of these operations undoes itself when repeated with the same tools. With d the pixel and
  // p the pen, (d ^ p) ^ p = d, ~~d = d, and ~(~(d ^ p) ^ p) = d.
  for (int op : {cv::kRopXorPen, cv::kRopNot, cv::kRopNotXorPen}) {
    cv::SetRasterOp(im.obj, op);
    im.Pen(3, 2, 0xF0F0F0);
    im.Brush(2, 0x0F0F0F);
    cv::IntRect r{5, 5, 50, 55};
    cv::DrawIntRect(im.obj, &r);
    if (op == cv::kRopXorPen) {
      // Worked through, 0x336699 ^ 0x0F0F0F = 0x3C6996. On the outline the pen is combined with
      // the already filled pixel, which gives 0x3C6996 ^ 0xF0F0F0 = 0xCC9966.
      EXPECT_EQ(im.At(10, 10), 0x336699u ^ 0x0F0F0Fu);
      EXPECT_EQ(im.At(40, 50), 0xFFFFFFu ^ 0x0F0F0Fu);
      // The outline, in the pen colour, over the fill.
      EXPECT_EQ(im.At(5, 30), 0x336699u ^ 0x0F0F0Fu ^ 0xF0F0F0u);
    }
    if (op == cv::kRopNot) {
      // The inversion ignores the brush colour: 0x336699 becomes 0xCC9966. The mask clears the top
      // byte, which GetDrawPixel leaves at zero.
      EXPECT_EQ(im.At(10, 10), 0xFFFFFFu & ~0x336699u);
    }
    // The second pass must use the same rectangle, pen, brush and operation as the first, or the
    // two would not cancel out.
    cv::DrawIntRect(im.obj, &r);
    EXPECT_EQ(im.At(10, 10), before[0]) << op;
    EXPECT_EQ(im.At(40, 10), before[1]) << op;
    EXPECT_EQ(im.At(10, 50), before[2]) << op;
    EXPECT_EQ(im.At(40, 50), before[3]) << op;
    // The first leg runs through (30, 30), which lies on the left ground, so before[0] is the
    // right value to compare with although it was sampled at (10, 10).
    cv::IntPoint line[3] = {{0, 0}, {60, 60}, {0, 60}};
    cv::DrawPolyline(im.obj, line, 3);
    cv::DrawPolyline(im.obj, line, 3);
    EXPECT_EQ(im.At(30, 30), before[0]) << op;
  }
  cv::SetRasterOp(im.obj, cv::kRopCopyPen);
}

TEST(Graphics, OtherRasterOperations) {
  // Each expected value is what a 0x00FF00 fill leaves on a 0x336699 ground. Masking gives
  // 0x006600, merging 0x33FF99, and the inverted copy 0xFF00FF.
  struct Case {
    int op;
    std::uint32_t expected;
  } cases[] = {{cv::kRopBlack, 0}, {cv::kRopWhite, 0xFFFFFF}, {cv::kRopMaskPen, 0x00FF00 & 0x336699},
               {cv::kRopMergePen, 0x00FF00 | 0x336699}, {cv::kRopNop, 0x336699},
               {cv::kRopNotCopyPen, 0xFFFFFF & ~0x00FF00u}};
  for (const Case &c : cases) {
    Image im(16, 16);
    im.Pen(1, 1, 0);
    im.Brush(2, 0x336699);
    cv::IntRect all{0, 0, 16, 16};
    cv::DrawIntRect(im.obj, &all);
    // The operation is chosen only after the ground is drawn; set earlier, it would combine the
    // ground with the white of the new image.
    cv::SetRasterOp(im.obj, c.op);
    im.Brush(2, 0x00FF00);
    cv::DrawIntRect(im.obj, &all);
    EXPECT_EQ(im.At(8, 8), c.expected) << c.op;
  }
}

// The contrasting mark: its own colour over pixels it stands out on, the pixel inverted
// over one of nearly its colour; smoothed edges blend the two as a smoothed copy would.
TEST(Graphics, TheContrastingMarkShowsOverItsOwnColour) {
  // The mark is always 0xFF0000. Over 0xE03030, which is close to it, the pixel is inverted:
  // 0xFFFFFF - 0xE03030 = 0x1FCFCF. Over 0x336699 and white the mark keeps its own red.
  const struct {
    std::uint32_t under, expected;
  } cases[] = {{0xFF0000, 0x00FFFF}, {0xE03030, 0x1FCFCF}, {0x336699, 0xFF0000}, {0xFFFFFF, 0xFF0000}};
  for (const auto &c : cases) {
    Image im(16, 16);
    im.Pen(1, 1, 0);
    im.Brush(2, c.under);
    cv::IntRect all{0, 0, 16, 16};
    cv::DrawIntRect(im.obj, &all);
    // SetRasterOp answers the operation it replaces, and a new target starts with the plain copy.
    EXPECT_EQ(cv::SetRasterOp(im.obj, cv::kRopContrastPen), cv::kRopCopyPen);
    EXPECT_EQ(cv::GetRasterOp(im.obj), cv::kRopContrastPen);
    im.Brush(2, 0xFF0000);
    cv::IntRect mark{4, 4, 12, 12};
    cv::DrawIntRect(im.obj, &mark);
    EXPECT_EQ(im.At(8, 8), c.expected) << std::hex << c.under;
    EXPECT_EQ(im.At(1, 1), c.under) << std::hex << c.under;
  }
  // Smoothed: a slanted edge leaves pixels between the fill and the mark's colour.
  Image im(32, 32);
  im.Pen(1, 1, 0);
  im.Brush(2, 0xFFFFFF);
  cv::IntRect all{0, 0, 32, 32};
  cv::DrawIntRect(im.obj, &all);
  // Smoothing is switched on after the ground is filled, so the ground stays pure white and every
  // blended pixel counted below comes from the triangle.
  cv::SetSmoothingMode(im.obj, 2);
  cv::SetRasterOp(im.obj, cv::kRopContrastPen);
  im.Brush(2, 0x0000FF);
  cv::IntPoint triangle[3] = {{2, 2}, {30, 9}, {2, 30}};
  cv::DrawPolygon(im.obj, triangle, 3);
  int between = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const std::uint32_t p = im.At(x, y);
      // The comparison adds 1 for a pixel that is neither ground nor mark. Blue stands out on
      // white, so no pixel is inverted and only the edges can yield such colours.
      between += p != 0xFFFFFF && p != 0x0000FF;
    }
  EXPECT_GT(between, 10);
  cv::SetRasterOp(im.obj, cv::kRopCopyPen);
  // A file has no pixels to tell apart: the mark is the pen's own red there.
  const std::string path = cvtest::TempDir() + "/contrast.svg";
  cv::FwObject svg = cv::CreateFileDrawTarget(cv::kSurfaceSvg, path.c_str(), 100, 100);
  ASSERT_NE(svg, 0);
  cv::SetRasterOp(svg, cv::kRopContrastPen);
  cv::FwPen pen{1, 1, 0, 0};
  cv::SetPen(svg, &pen);
  cv::FwBrush red{2, 0xFF0000};
  cv::SetBrush(svg, &red);
  cv::IntRect mark{10, 10, 60, 60};
  cv::DrawIntRect(svg, &mark);
  // The target is destroyed before the file is read, so that the SVG is complete by then.
  cv::DestroyDrawTarget(svg);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("fill:rgb(100%,0%,0%)"), std::string::npos) << text;
  // "difference" is the name of an SVG blend mode; its absence shows that the mark was written as
  // a plain fill.
  EXPECT_EQ(text.find("difference"), std::string::npos) << text;
}

TEST(Graphics, ClipRectanglesAndRegions) {
  Image im;
  im.Pen(1, 1, 0);
  im.Brush(2, 0x0000FF);
  cv::IntRect clip{10, 10, 20, 20};
  cv::SetClipRect(im.obj, &clip);
  cv::IntRect got;
  cv::GetClipRect(im.obj, &got);
  EXPECT_EQ(got.x1, 10);
  EXPECT_EQ(got.x2, 20);
  cv::FwClipState saved;
  // The clip is saved, removed and put back. The fill of the whole image then proves that the
  // restored clip works: x = 15 is painted and x = 25 is not.
  cv::GetClipState(im.obj, &saved);
  cv::SetClipRect(im.obj, nullptr);
  cv::SetClipState(im.obj, &saved);
  cv::IntRect all{0, 0, 64, 64};
  cv::DrawIntRect(im.obj, &all);
  EXPECT_EQ(im.At(15, 15), 0x0000FFu);
  EXPECT_EQ(im.At(25, 15), 0xFFFFFFu);
  cv::SetClipRect(im.obj, nullptr);
  // An L-shaped region.
  cv::FwRegion a = cv::CreateRectRgn(30, 30, 60, 40);
  cv::FwRegion b = cv::CreateRectRgn(30, 30, 40, 60);
  // The destination may also be a source: a takes in b and becomes the L, while b stays a region
  // of its own that must still be deleted.
  EXPECT_EQ(cv::CombineRgn(a, a, b, cv::kRgnOr), cv::kRgnComplex);
  cv::SetClipRegion(im.obj, a);
  im.Brush(2, 0xFF00FF);
  cv::DrawIntRect(im.obj, &all);
  EXPECT_EQ(im.At(55, 35), 0xFF00FFu);
  EXPECT_EQ(im.At(35, 55), 0xFF00FFu);
  // This point is inside the bounding box of the L but in neither bar, so clipping to the box
  // alone would paint it.
  EXPECT_EQ(im.At(55, 55), 0xFFFFFFu);
  // The clip comes off before the region is deleted, so the target is never left clipped to a
  // region that is gone.
  cv::SetClipRegion(im.obj, nullptr);
  cv::DeleteObject(a);
  cv::DeleteObject(b);
}

TEST(Graphics, Regions) {
  // Counted at the start and compared at the end, so regions alive from elsewhere do not matter
  // and only a leak in this test changes the result.
  int live = cv::CountLiveRegions();
  cv::FwRegion a = cv::CreateRectRgn(0, 0, 10, 10);
  cv::FwRegion b = cv::CreateRectRgn(5, 5, 20, 20);
  // CombineRgn writes into a region that already exists, so an empty one is made to receive the
  // results. Each call replaces what d held before.
  cv::FwRegion d = cv::CreateRectRgn(0, 0, 0, 0);
  cv::IntRect box;
  // The squares 0 to 10 and 5 to 20 share 5 to 10, which is a single rectangle and therefore
  // simple.
  EXPECT_EQ(cv::CombineRgn(d, a, b, cv::kRgnAnd), cv::kRgnSimple);
  cv::GetRgnBox(d, &box);
  EXPECT_EQ(box.x1, 5);
  EXPECT_EQ(box.x2, 10);
  // Taking b away from a leaves an L: (2, 8) is in a only, while (7, 7) is in both and drops out.
  // The exclusive or below drops it too, but adds the part in b only, such as (15, 15).
  EXPECT_EQ(cv::CombineRgn(d, a, b, cv::kRgnDiff), cv::kRgnComplex);
  EXPECT_TRUE(cv::PtInRegion(d, 2, 8));
  EXPECT_FALSE(cv::PtInRegion(d, 7, 7));
  EXPECT_EQ(cv::CombineRgn(d, a, b, cv::kRgnXor), cv::kRgnComplex);
  EXPECT_FALSE(cv::PtInRegion(d, 7, 7));
  EXPECT_TRUE(cv::PtInRegion(d, 15, 15));
  cv::FwRegion far = cv::CreateRectRgn(50, 50, 60, 60);
  // An intersection of regions that do not meet is a valid, empty result and has its own answer,
  // distinct from the error a null source gives.
  EXPECT_EQ(cv::CombineRgn(d, a, far, cv::kRgnAnd), cv::kRgnNull);
  EXPECT_EQ(cv::CombineRgn(d, a, nullptr, cv::kRgnOr), cv::kRgnError);
  for (cv::FwRegion r : {a, b, d, far}) cv::DeleteObject(r);
  EXPECT_EQ(cv::CountLiveRegions(), live);
}

TEST(Graphics, RuntimeRegionHelpers) {
  int live = cv::CountLiveRegions();
  cv::IntRect r1{0, 0, 10, 10}, r2{20, 5, 30, 40};
  // With no region to add to, the helper makes a new one that the caller owns. Given a region, it
  // extends that one and returns the same handle.
  cv::FwRegion rg = cv::AddRectToRegion(nullptr, &r1);
  ASSERT_NE(rg, nullptr);
  EXPECT_EQ(cv::AddRectToRegion(rg, &r2), rg);
  cv::ShortRect s;
  cv::RegionBoundsToRect(rg, &s);
  EXPECT_EQ(s.x1, 0);
  EXPECT_EQ(s.y2, 40);
  EXPECT_EQ(s.x2, 30);
  EXPECT_TRUE(cv::PtInRegion(rg, 25, 30));
  // The bounds run from 0 to 30, but x = 15 falls in the gap between the rectangles, so the region
  // has kept both shapes and not merely their box.
  EXPECT_FALSE(cv::PtInRegion(rg, 15, 5));
  // A null region has all-zero bounds; the or of the four coordinates is zero only when each of
  // them is.
  cv::RegionBoundsToRect(nullptr, &s);
  EXPECT_EQ(s.x1 | s.y1 | s.x2 | s.y2, 0);
  cv::FwRegion r = cv::RectToRegion(&r2);
  cv::DeleteGdiObjectIfAny(r);
  cv::DeleteGdiObjectIfAny(nullptr);
  cv::DeleteGdiObjectIfAny(rg);
  EXPECT_EQ(cv::CountLiveRegions(), live);
}

TEST(Graphics, ShapesArcsAndPies) {
  Image im(100, 100);
  im.Pen(1, 1, 0);
  im.Brush(2, 0x0000FF);
  cv::IntRect r{0, 0, 100, 100};
  // The pie from the ray to the right to the ray upwards, counter-clockwise: the top-right
  // quarter.
  cv::DrawPie(im.obj, &r, 100, 50, 50, 0);
  EXPECT_EQ(im.At(75, 25), 0x0000FFu);
  EXPECT_EQ(im.At(25, 25), 0xFFFFFFu);
  EXPECT_EQ(im.At(75, 75), 0xFFFFFFu);
  im.Brush(2, 0x00FF00);
  cv::IntRect e{0, 0, 100, 100};
  cv::DrawEllipse(im.obj, &e);
  EXPECT_EQ(im.At(50, 50), 0x00FF00u);
  // The circle has radius 50 around (50, 50). This pixel is about 48 away both across and down,
  // some 67 in a straight line.
  EXPECT_EQ(im.At(2, 2), 0xFFFFFFu);  // outside the circle in the corner
  im.Pen(1, 2, 0xFF0000);
  im.Brush(1, 0);
  cv::DrawArc(im.obj, &e, 0, 50, 50, 100);  // left to bottom, counter-clockwise: lower left
  // The arc has radius 50, and this pixel's centre is 34.5 left of and 35.5 below the middle,
  // about 49.5 away, so the one-pixel line crosses it.
  EXPECT_EQ(im.At(15, 85), 0xFF0000u);
  EXPECT_NE(im.At(50, 0), 0xFF0000u);  // the top is not on it
  cv::DrawRoundRect(im.obj, &e, 40, 40);
  EXPECT_EQ(im.At(0, 50), 0xFF0000u);
  EXPECT_EQ(im.At(1, 1), 0xFFFFFFu);  // the corner is rounded off
}

TEST(Graphics, SmoothingAndOpacity) {
  Image im;
  im.Pen(1, 1, 0);
  im.Brush(2, 0x000000);
  cv::SetSmoothingMode(im.obj, 2);
  cv::IntPoint tri[3] = {{0, 0}, {63, 10}, {0, 20}};
  cv::DrawPolygon(im.obj, tri, 3);
  bool grey = false;
  // The slanted upper edge crosses row 5 near x = 35. One pixel there that is neither black nor
  // white is enough to show smoothing.
  for (int x = 0; x < 64; ++x) {
    std::uint32_t p = im.At(x, 5);
    if (p != 0 && p != 0xFFFFFF) grey = true;
  }
  EXPECT_TRUE(grey);
  cv::SetSmoothingMode(im.obj, 0);
  cv::SetDrawAlpha(im.obj, 128);
  // The rectangle starts at row 40, clear of the triangle, so it blends with pure white. Black at
  // 128 of 255 leaves 255 - 128 = 127, with a little room for rounding.
  cv::IntRect r{0, 40, 64, 64};
  cv::DrawIntRect(im.obj, &r);
  std::uint32_t p = im.At(30, 50);
  EXPECT_NEAR(double(p & 0xFF), 127.0, 2.0);
  cv::SetDrawAlpha(im.obj, 255);
}

// The colours of a target's pixels, counted distinct.
static std::size_t DistinctColours(const Image &im, int width, int height) {
  // The set keeps each colour once, so a result of 2 means that just the two drawn colours are
  // there, with no blend between them.
  std::set<std::uint32_t> seen;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) seen.insert(im.At(x, y));
  return seen.size();
}

// A target's own smoothing of text and scaled images: none leaves only the colours drawn,
// antialias and the image smoothings blend them with what is below.
TEST(Graphics, TargetSmoothingOfTextAndImages) {
  cv::FwLogFont font{};
  font.height = -24;
  font.weight = 700;
  std::strcpy(font.faceName, "Sans");
  // Left unset (-1), text is smoothed by default, so it is expected to blend just as 1 does; only
  // 0 limits it to ink and ground.
  for (int text : {-1, 0, 1}) {
    Image im(120, 40);
    cv::FwTargetSmoothing smoothing;
    smoothing.text = text;
    cv::SetTargetSmoothing(im.obj, smoothing);
    EXPECT_EQ(cv::GetTargetSmoothing(im.obj).text, text);
    cv::SelectWinFont(im.obj, &font, 0x000000, 0xFFFFFF, 0);
    cv::DrawWinText(im.obj, 4, 4, "Smooth", -1);
    if (text == 0) EXPECT_EQ(DistinctColours(im, 120, 40), 2u) << text;
    else EXPECT_GT(DistinctColours(im, 120, 40), 2u) << text;
  }
  // A 2 x 2 checker grown to 40 x 40: nearest keeps the two colours; low and high blend
  // them; an unset target follows the caller (here: not smooth).
  const std::uint32_t checker[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u};
  const cv::IntRect dest{0, 0, 40, 40};
  for (int image : {-1, 0, 1, 2}) {
    Image im(40, 40);
    cv::FwTargetSmoothing smoothing;
    smoothing.image = image;
    cv::SetTargetSmoothing(im.obj, smoothing);
    // The final false is the caller's own wish for smoothing. It counts only while the target's
    // image setting is -1; settings 1 and 2 override it and blend.
    cv::DrawImagePixels(im.obj, checker, 2, 2, &dest, false);
    if (image <= 0) EXPECT_EQ(DistinctColours(im, 40, 40), 2u) << image;
    else EXPECT_GT(DistinctColours(im, 40, 40), 2u) << image;
  }
}

// A window's display quality is its own, and asks its targets for smoothing only while
// enhanced rendering is on.
TEST(Graphics, WindowSmoothingIsKeptPerWindow) {
  const cv::FwObject a = cv::CreateFwObject(1, 0), b = cv::CreateFwObject(1, 0);
  // Only a is changed; b shows that the settings are not shared and that a new window starts with
  // enhanced rendering and image smoothing at 0.
  cv::SetWindowSmoothing(a, 1, 1, 2, 1);
  EXPECT_EQ(cv::GetEnhancedRendering(a), 1);
  EXPECT_EQ(cv::GetTextSmoothing(a), 1);
  EXPECT_EQ(cv::GetImageSmoothing(a), 2);
  EXPECT_EQ(cv::GetVectorSmoothing(a), 1);
  EXPECT_EQ(cv::GetEnhancedRendering(b), 0);
  EXPECT_EQ(cv::GetImageSmoothing(b), 0);
  cv::FwTargetSmoothing on = cv::WindowTargetSmoothing(a);
  EXPECT_EQ(on.vector, 1);
  EXPECT_EQ(on.text, 1);
  EXPECT_EQ(on.image, 2);
  cv::SetWindowSmoothing(a, 0, 1, 2, 1);
  cv::FwTargetSmoothing off = cv::WindowTargetSmoothing(a);
  // With enhanced rendering off, vector smoothing is asked to be none (0), whereas text and images
  // become unset (-1) and so follow the target's default and the caller.
  EXPECT_EQ(off.vector, 0);
  EXPECT_EQ(off.text, -1);
  EXPECT_EQ(off.image, -1);
  EXPECT_EQ(cv::GetImageSmoothing(a), 2);  // kept for when it is on again
  cv::DestroyFwObject(a);
  cv::DestroyFwObject(b);
}

TEST(Graphics, OffScreenBitmaps) {
  cv::FwObject off = cv::BeginBitmapDraw(8, 8);
  cv::FwBrush b{2, 0xABCDEF};
  cv::SetBrush(off, &b);
  cv::FwPen p{1, 1, 0, 0};
  cv::SetPen(off, &p);
  cv::IntRect all{0, 0, 8, 8};
  cv::DrawIntRect(off, &all);
  // Ending the drawing turns the target into a bitmap that the caller must destroy. The target
  // loses its surface here, so DestroyDrawTarget is not called for it.
  cv::FwBitmap bmp = cv::EndBitmapDraw(off);
  ASSERT_NE(bmp, nullptr);
  EXPECT_FALSE(cv::HasDrawSurface(off));
  Image im;
  cv::DrawBitmap(im.obj, bmp, 20, 20);
  // The 8 x 8 bitmap placed at (20, 20) covers 20 to 27 each way, so 23 is inside and 30 beyond
  // it.
  EXPECT_EQ(im.At(23, 23), 0xABCDEFu);
  EXPECT_EQ(im.At(30, 30), 0xFFFFFFu);
  cv::DestroyBitmap(bmp);
}

// Returns at most the first n bytes. The string is cut to the count really read, so a short or
// missing file gives a shorter string that fails the comparison, not one padded with zeros.
std::string Head(const std::string &path, std::size_t n) {
  std::ifstream f(path, std::ios::binary);
  std::string s(n, '\0');
  f.read(&s[0], std::streamsize(n));
  s.resize(std::size_t(f.gcount()));
  return s;
}

TEST(Graphics, FileSurfacesForPrintingAndExport) {
  struct Case {
    int kind;
    const char *name;
    const char *magic;
  } cases[] = {{cv::kSurfacePdf, "out.pdf", "%PDF"},
               {cv::kSurfacePostScript, "out.ps", "%!PS"},
               {cv::kSurfaceSvg, "out.svg", "<?xml"}};
  for (const Case &c : cases) {
    std::string path = cvtest::TempDir() + "/" + c.name;
    cv::FwObject t = cv::CreateFileDrawTarget(c.kind, path.c_str(), 200, 100);
    ASSERT_NE(t, 0) << c.name;
    cv::FwPen p{2, 2, 0, 0xFF0000};
    cv::SetPen(t, &p);
    cv::DrawLine(t, 10, 10, 190, 90);
    // Destroying the target completes the file; its opening bytes are checked only after that.
    cv::DestroyDrawTarget(t);
    EXPECT_EQ(Head(path, std::strlen(c.magic)), c.magic) << c.name;
  }
  // An unknown surface kind and a width of zero both give 0 instead of a target.
  EXPECT_EQ(cv::CreateFileDrawTarget(99, "x", 10, 10), 0);
  EXPECT_EQ(cv::CreateImageDrawTarget(0, 10), 0);
  std::string png = cvtest::TempDir() + "/out.png";
  Image im;
  // Unlike the file surfaces, a PNG is a snapshot of an image target that stays in use afterwards.
  EXPECT_EQ(cv::WriteDrawTargetPng(im.obj, png.c_str()), 1);
  EXPECT_EQ(Head(png, 4), "\x89PNG");
}

TEST(Graphics, RecordingKeepsEveryCallWithItsTools) {
  cv::FwObject t = cv::CreateRecordingDrawTarget(50, 50);
  cv::FwPen p{3, 2, 0, 0x112233};
  cv::SetPen(t, &p);
  cv::IntPoint pts[3] = {{1, 2}, {3, 4}, {5, 6}};
  cv::DrawPolyline(t, pts, 3);
  auto rec = cv::TakeDrawRecord(t);
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(rec[0].op, "SetPen");
  EXPECT_EQ(rec[1].op, "DrawPolyline");
  // The arguments are the number of points followed by each x and y in turn. Every record also
  // carries the pen in force at the call, which is how the width is found on the polyline.
  EXPECT_EQ(rec[1].args, (std::vector<std::int32_t>{3, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(rec[1].pen.width, 3);
  // Taking the record empties it, so a second take without drawing in between finds nothing.
  EXPECT_TRUE(cv::TakeDrawRecord(t).empty());
  cv::DestroyDrawTarget(t);
  // Calls on a target that does not exist do nothing.
  cv::DrawLine(987654, 0, 0, 1, 1);
  // A pixel of an unknown target reads 0, not the white of an untouched image.
  EXPECT_EQ(cv::GetDrawPixel(987654, 0, 0), 0u);
}

}  // namespace
