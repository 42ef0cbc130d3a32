// Whole tables drawn: the countries of the world and the counties of the United States, read
// from their map files and drawn in their own styles through a longitude/latitude view, then
// compared with the committed reference pictures (data/*.png) within a small tolerance.
// scripts/make_drawing_references.sh draws the references again for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/style_clause.h"
#include "tables/map_file/map_file.h"
#include "foundation/vfile.h"
#include "render/object_drawing.h"
#include "foundation/paths.h"
#include "test_support.h"

namespace {

struct Picture {
  const char *table;      // fixture base name
  const char *reference;  // data/<name>.png
  double x1, y1, x2, y2;  // the view in degrees
  int width, height;
  std::uint32_t rows;
};

// Draws every row of a table; answers the number of objects drawn.
int DrawTable(cv::FwObject target, const Picture &p) {
  const std::string base = cvtest::FixturePath(p.table);
  cv::MapFileState st;
  cv::MapHeaderImage image;
  if (cv::OpenMapFile(&st, &image, 0, (base + ".map").c_str(), -1) != 1) return -1;
  cv::BeginMapFileUse(&st, &image, cv::kVFileRead, nullptr);
  cv::RowPositionFile ids;
  if (cv::OpenRowPositionFile(&ids, 0, (base + ".id").c_str(), 1) != 1) return -1;
  cv::CoordSys display;
  cv::DblRect view{p.x1, p.y1, p.x2, p.y2};
  cv::CopyCoordSysCentred(&display, &image.coordSys, &view);
  cv::IntRect dev{0, 0, p.width, p.height};
  cv::SetDisplayCoordSys(&display, &dev, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &image.coordSys);

  cv::MapReadSession s;
  cv::BeginMapRead(&s, &st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  int drawn = 0;
  for (std::uint32_t row = 1; row <= p.rows; ++row) {
    int code = 0;
    if (cv::ReadMapObjectOfRow(&s, &st, row, 1, cv::GetRowPosition, &ids, nullptr, nullptr, o,
                               &code) != 1)
      continue;
    cv::StyleSet styles = cv::InitialStyles();
    cv::GetObjectLinePen(o, &styles.linePen);
    cv::GetObjectBorderPen(o, &styles.borderPen);
    cv::GetObjectBrush(o, &styles.brush);
    // The tables carry plain white fills: a palette by row shows the regions apart, with the
    // hatched patterns in every fourth.
    static const std::uint32_t kPalette[6] = {0xF4D6A0, 0xB8D8B0, 0xA8C8E8, 0xE8B8C8, 0xD8D0A8, 0xC8B8E0};
    styles.brush.pattern = row % 4 == 0 ? 3 + int(row / 4 % 6) : 2;
    styles.brush.foreColor = kPalette[row % 6];
    styles.brush.backColor = 0xFFFFFF;
    drawn += cv::DrawObject(target, o, &ctx, &styles, 0, 0, 0, 0);
  }
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::CloseRowPositionFile(&ids, 0);
  cv::EndMapFileUse(&st, &image);
  cv::FreeMapFile(&st);
  cv::FreeRegionScratch();
  cv::ClearErrors();
  return drawn;
}

class FixtureDrawing : public ::testing::TestWithParam<Picture> {};

TEST_P(FixtureDrawing, MatchesItsReferencePicture) {
  const Picture p = GetParam();
  cv::FwObject target = cv::CreateImageDrawTarget(p.width, p.height);
  int drawn = DrawTable(target, p);
  ASSERT_GT(drawn, 100);
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/render/data/" + p.reference;
  if (std::getenv("CV_REGENERATE_REFERENCES")) {
    ASSERT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  std::string out = cvtest::TempDir() + "/" + p.reference;
  cv::WriteDrawTargetPng(target, out.c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  ASSERT_NE(expected, 0) << ref;
  int w = 0, h = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  ASSERT_EQ(w, p.width);
  ASSERT_EQ(h, p.height);
  // Rounding in the transforms may move an edge by a pixel: allow a few differing pixels,
  // none of them far off.
  long differing = 0, inked = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = cv::GetDrawPixel(target, x, y), b = cv::GetDrawPixel(expected, x, y);
      if (a != 0xFFFFFF) ++inked;
      if (a != b) ++differing;
    }
  EXPECT_LT(differing, long(w) * h / 200) << "see " << out;
  EXPECT_GT(inked, long(w) * h / 5);
  cv::DestroyDrawTarget(expected);
  cv::DestroyDrawTarget(target);
}

// Compares a target with a committed reference picture (or writes it when asked to).
void ExpectLikeReference(cv::FwObject target, const char *name, long allowed) {
  const std::string ref = std::string(CV_SOURCE_DIR) + "/core/tests/render/data/" + name;
  if (std::getenv("CV_REGENERATE_REFERENCES")) {
    ASSERT_EQ(cv::WriteDrawTargetPng(target, ref.c_str()), 1);
  }
  std::string out = cvtest::TempDir() + "/" + name;
  cv::WriteDrawTargetPng(target, out.c_str());
  cv::FwObject expected = cv::LoadPngDrawTarget(ref.c_str());
  ASSERT_NE(expected, 0) << ref;
  int w = 0, h = 0, tw = 0, th = 0;
  cv::GetDrawTargetSize(expected, &w, &h);
  cv::GetDrawTargetSize(target, &tw, &th);
  ASSERT_EQ(w, tw);
  ASSERT_EQ(h, th);
  long differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      differing += cv::GetDrawPixel(target, x, y) != cv::GetDrawPixel(expected, x, y);
  EXPECT_LE(differing, allowed) << "see " << out;
  cv::DestroyDrawTarget(expected);
}

// Every pen pattern of the shipped file along the same zigzag, and every brush pattern, in
// one sheet: the look of the line styles and fills for a person to check.
TEST(StyleSheets, PenAndBrushPatterns) {
  cv::InitUserFolders();
  ASSERT_EQ(cv::LoadPenPatterns(), 1);
  ASSERT_EQ(cv::PenPatternCount(), 118);
  const int cols = 4, cellW = 220, cellH = 36;
  const int penRows = (117 + cols - 1) / cols;
  const int brushCols = 12, brushCell = 40;
  const int brushRows = (cv::HighestBrushPattern() - 1 + brushCols - 1) / brushCols;
  cv::FwObject sheet =
      cv::CreateImageDrawTarget(cols * cellW, penRows * cellH + brushRows * brushCell + 8);
  for (int p = 1; p < 118; ++p) {
    int cx = ((p - 1) % cols) * cellW, cy = ((p - 1) / cols) * cellH;
    cv::FwPen pen{p % 2 ? 2 : 1, p, 0, p % 3 ? 0x202020u : 0xFFFFFFFFu};
    cv::SetPen(sheet, &pen);
    cv::IntPoint path[4] = {{cx + 8, cy + 24}, {cx + 80, cy + 12}, {cx + 140, cy + 24}, {cx + 210, cy + 12}};
    cv::DrawStyledOpenPath(sheet, path, 4);
  }
  int top = penRows * cellH + 8;
  for (int b = 2; b <= cv::HighestBrushPattern(); ++b) {
    int i = b - 2;
    int x = (i % brushCols) * brushCell * 3 / 2, y = top + (i / brushCols) * brushCell;
    cv::ApplyBrushStyle(sheet, cv::BrushStyle{b, 0x1F4E9A, 0xF0E0A0, 0});
    cv::FwPen pen{1, 2, 0, 0};
    cv::SetPen(sheet, &pen);
    cv::IntRect r{x + 4, y + 4, x + 52, y + 36};
    cv::DrawStyledRectangle(sheet, &r);
  }
  ExpectLikeReference(sheet, "style_sheet.png", 0);
  cv::DestroyDrawTarget(sheet);
  cv::FreePenPatterns();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FixtureDrawing,
    ::testing::Values(Picture{"world/countries", "countries.png", -180, -90, 180, 90, 720, 360, 177},
                      Picture{"us/counties", "counties.png", -125, 24, -66, 50, 1024, 560, 3230}));

}  // namespace
