// Grids opened as raster images: the grid engine opens the file, the raster engine draws it
// with the grid's colour inflections (minimum blue, maximum red unless the grid says
// otherwise), its display mode, and its cells without value transparent or in the null
// colour. Cell values are those gdallocationinfo read (scripts/make_grid_fixtures.sh).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "foundation/message_ids.h"
#include "grid_engine_support.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "rasters/raster_engine.h"
#include "rasters_support.h"
#include "platform/resources/resources.h"
#include "test_support.h"

namespace {
namespace grid_image_drawing_test {

// A grid table's raster record with its grid open as an image, closed at the end of the scope.
struct GridImage {
  cv::RasterTableRecord record;
  int result = 0;
  explicit GridImage(const std::string &path) {
    record.kind = cv::kRasterGrid;
    result = cv::OpenRasterImage(path.c_str(), &record);
  }
  ~GridImage() {
    if (record.image) cv::CloseRasterImage(&record);
  }
  GridImage(const GridImage &) = delete;
  GridImage &operator=(const GridImage &) = delete;
  cv::RasterImageState *state() const { return record.image; }
};

// Rounded to the nearest, halves to the even neighbour (10.5 over 9..18 is 42.5 of red: 42).
std::uint32_t Channel(double from, double to, double t) {
  return static_cast<std::uint32_t>(std::nearbyint(from + (to - from) * t));
}

// The colour (0xRRGGBB) of a value between two inflections blended.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, double t) {
  return (Channel((a >> 16) & 255, (b >> 16) & 255, t) << 16) | (Channel((a >> 8) & 255, (b >> 8) & 255, t) << 8) |
         Channel(a & 255, b & 255, t);
}

// The grid drawn one pixel a cell onto a white target: 0xRRGGBB of each cell, row by row.
std::vector<std::uint32_t> DrawCells(cv::RasterImageState *state, const cv::IntRect &source) {
  const int w = source.x2 - source.x1, h = source.y2 - source.y1;
  cv::FwObject target = cv::CreateImageDrawTarget(w, h);
  const cv::IntRect destination{0, 0, w, h};
  std::vector<std::uint32_t> out;
  if (cv::DrawRasterImage(state, &source, 0, target, &destination, 0, 0, nullptr, nullptr, 0, 50, 50, 255) == 1) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(cv::GetDrawPixel(target, x, y));
  }
  cv::DestroyDrawTarget(target);
  return out;
}

void SetBlockColour(unsigned char *block, int i, std::uint32_t colour) {
  unsigned char *c = block + cv::CV_GRID_INFLECTION_COLOURS_AT + 4 * i;
  c[0] = static_cast<unsigned char>(colour);
  c[1] = static_cast<unsigned char>(colour >> 8);
  c[2] = static_cast<unsigned char>(colour >> 16);
  c[3] = 0;
}

bool Posted(unsigned id) {
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    if (e.id == id) return true;
  return false;
}

// Continuous grids of two formats: every cell in the colour of its value on the default ramp,
// the cells without value not drawn.
TEST(GridImageDrawing, ACellIsDrawnInTheColourOfItsValueOnTheInflectionRamp) {
  for (const char *name : {"heights.asc", "heights_f32.tif", "heights.img"}) {
    SCOPED_TRACE(name);
    cvtest::GridReference ref;
    ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture(std::string(name) + ".ref"), &ref));
    GridImage grid(cvtest::GridFixture(name));
    ASSERT_EQ(grid.result, 1);
    ASSERT_NE(grid.state(), nullptr);
    EXPECT_NE(grid.state()->grid, nullptr);
    EXPECT_EQ(grid.record.classified, 0);
    EXPECT_EQ(grid.state()->width, ref.columns);
    EXPECT_EQ(grid.state()->height, ref.rows);
    const std::vector<std::uint32_t> cells = DrawCells(grid.state(), {0, 0, ref.columns, ref.rows});
    ASSERT_EQ(cells.size(), ref.cells.size());
    int nulls = 0;
    for (const cvtest::GridReference::Cell &c : ref.cells) {
      SCOPED_TRACE(testing::Message() << "cell " << c.column << " " << c.row);
      const std::uint32_t drawn = cells[static_cast<std::size_t>(c.row) * ref.columns + c.column];
      if (c.none) {
        EXPECT_EQ(drawn, 0xFFFFFFu);   // the white target shows through
        ++nulls;
        continue;
      }
      const double t = (c.value - ref.minimum) / (ref.maximum - ref.minimum);
      EXPECT_EQ(drawn, Blend(0x0000FF, 0xFF0000, t));
    }
    EXPECT_EQ(nulls, 2);
    EXPECT_TRUE(cvtest::PostedErrors().empty());
  }
}

// A window of the grid, shown three times larger: each cell covers 3 x 3 device pixels.
TEST(GridImageDrawing, AWindowOfTheGridIsDrawnScaled) {
  cvtest::GridReference ref;
  ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture("heights.asc.ref"), &ref));
  GridImage grid(cvtest::GridFixture("heights.asc"));
  ASSERT_EQ(grid.result, 1);
  std::vector<std::uint32_t> pixels =
      rastertest::Render(grid.state(), {1, 1, 4, 3}, 9, 6, CV_RASTER_CUBIC);   // cells never blended
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int column = 1 + x / 3, row = 1 + y / 3;
      const cvtest::GridReference::Cell &c = ref.cells[static_cast<std::size_t>(row) * ref.columns + column];
      SCOPED_TRACE(testing::Message() << "pixel " << x << " " << y);
      const std::uint32_t argb = pixels[static_cast<std::size_t>(y) * 9 + x];
      if (c.none) {
        EXPECT_EQ(argb >> 24, 0u);   // cell (1, 2)
      } else {
        EXPECT_EQ(argb, 0xFF000000u | Blend(0x0000FF, 0xFF0000, (c.value - 9) / 9));
      }
    }
  }
}

// The null display: set at open from the grid (transparent), then a colour, then transparent
// again; the table's display block keeps what the grid said at open.
TEST(GridImageDrawing, CellsWithoutValueAreTransparentOrInTheNullColour) {
  GridImage grid(cvtest::GridFixture("heights.asc"));
  ASSERT_EQ(grid.result, 1);
  EXPECT_EQ(grid.record.display.colourSet, 1);
  EXPECT_EQ(grid.record.display.transparency, 1);
  EXPECT_EQ(grid.record.display.transparentColour, 0xFFFFFFu);
  const cv::IntRect nullCell{3, 0, 4, 1}, valueCell{0, 0, 1, 1};
  const std::uint32_t value = Blend(0x0000FF, 0xFF0000, 3.5 / 9);   // 12.5
  EXPECT_EQ(DrawCells(grid.state(), nullCell), std::vector<std::uint32_t>{0xFFFFFFu});
  ASSERT_EQ(cv::SetGridNullColor(grid.state(), 0x00C000), 1);
  EXPECT_EQ(DrawCells(grid.state(), nullCell), std::vector<std::uint32_t>{0x00C000u});
  EXPECT_EQ(DrawCells(grid.state(), valueCell), std::vector<std::uint32_t>{value});
  ASSERT_EQ(cv::ApplyGridNullDisplay(&grid.record, 0, 0x102030), 1);
  EXPECT_EQ(grid.record.display.transparency, 0);
  EXPECT_EQ(grid.record.display.transparentColour, 0x102030u);
  EXPECT_EQ(DrawCells(grid.state(), nullCell), std::vector<std::uint32_t>{0x102030u});
  ASSERT_EQ(cv::ApplyGridNullDisplay(&grid.record, 1, 0x102030), 1);
  EXPECT_EQ(grid.record.display.transparency, 1);
  EXPECT_EQ(DrawCells(grid.state(), nullCell), std::vector<std::uint32_t>{0xFFFFFFu});
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

// The grid's own inflections, taken again when its display changes; the display mode picks
// blended colours or steps.
TEST(GridImageDrawing, TheGridsInflectionsAndDisplayModeColourTheCells) {
  GridImage grid(cvtest::GridFixture("heights.asc"));
  ASSERT_EQ(grid.result, 1);
  cv::GridEngine *engine = cv::GetGridEngine();
  ASSERT_NE(engine, nullptr);
  auto *handle = static_cast<cv::CvGridHandle>(grid.state()->grid);
  unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE] = {};
  const std::uint16_t count = 3;
  const double values[3] = {9, 13.5, 18};
  std::memcpy(block, &count, 2);
  std::memcpy(block + 8, values, sizeof values);
  SetBlockColour(block, 0, 0x000000);
  SetBlockColour(block, 1, 0x00FF00);
  SetBlockColour(block, 2, 0xFFFFFF);
  ASSERT_EQ(engine->ops->setInflections(handle, block), 1);
  // Cells (0,0) 12.5, (2,1) 13.5, (5,0) 18, (3,1) 15.
  const cv::IntRect row0{0, 0, 6, 1}, row1{0, 1, 6, 2};
  ASSERT_EQ(cv::SetGridDisplayMode(grid.state(), CV_RASTER_GRID_BLEND), 1);
  std::vector<std::uint32_t> first = DrawCells(grid.state(), row0), second = DrawCells(grid.state(), row1);
  ASSERT_EQ(first.size(), 6u);
  ASSERT_EQ(second.size(), 6u);
  EXPECT_EQ(first[0], Blend(0x000000, 0x00FF00, 3.5 / 4.5));
  EXPECT_EQ(second[2], 0x00FF00u);
  EXPECT_EQ(first[5], 0xFFFFFFu);
  EXPECT_EQ(second[3], Blend(0x00FF00, 0xFFFFFF, 1.5 / 4.5));
  ASSERT_EQ(cv::SetGridDisplayMode(grid.state(), CV_RASTER_GRID_STEPS), 1);
  first = DrawCells(grid.state(), row0);
  second = DrawCells(grid.state(), row1);
  EXPECT_EQ(first[0], 0x000000u);
  EXPECT_EQ(second[2], 0x00FF00u);
  EXPECT_EQ(second[3], 0x00FF00u);
  EXPECT_EQ(first[5], 0xFFFFFFu);
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

// A classified grid: the record says so, and each class is drawn in its colour-table colour.
TEST(GridImageDrawing, AClassifiedGridIsFlaggedAndDrawnInItsClassColours) {
  cvtest::GridReference ref;
  ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture("classes.tif.ref"), &ref));
  GridImage grid(cvtest::GridFixture("classes.tif"));
  ASSERT_EQ(grid.result, 1);
  EXPECT_EQ(grid.record.classified, 1);
  const std::uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  const std::vector<std::uint32_t> cells = DrawCells(grid.state(), {0, 0, 4, 3});
  ASSERT_EQ(cells.size(), ref.cells.size());
  for (const cvtest::GridReference::Cell &c : ref.cells) {
    SCOPED_TRACE(testing::Message() << "cell " << c.column << " " << c.row);
    ASSERT_FALSE(c.none);
    EXPECT_EQ(cells[static_cast<std::size_t>(c.row) * 4 + c.column], colours[static_cast<int>(c.value)]);
  }
  // A continuous grid is not flagged.
  GridImage heights(cvtest::GridFixture("heights.asc"));
  EXPECT_EQ(heights.record.classified, 0);
}

// A working copy of a grid image (the image adjustment window's) draws as the grid does.
TEST(GridImageDrawing, AWorkingCopyDrawsAsTheGrid) {
  GridImage grid(cvtest::GridFixture("heights.asc"));
  ASSERT_EQ(grid.result, 1);
  ASSERT_EQ(cv::SetGridNullColor(grid.state(), 0x00C000), 1);
  const std::vector<std::uint32_t> original = DrawCells(grid.state(), {0, 0, 6, 5});
  ASSERT_EQ(original.size(), 30u);
  cv::RasterImageState *state = grid.state();
  ASSERT_EQ(cv::CloneRasterImage(&state), 1);
  ASSERT_NE(state, grid.state());
  EXPECT_EQ(DrawCells(state, {0, 0, 6, 5}), original);
  EXPECT_EQ(original[3], 0x00C000u);   // cell (3, 0) has no value
  ASSERT_EQ(cv::EndRasterImageClone(&state), 1);
  EXPECT_EQ(state, grid.state());
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

// Closing lets the grid go in both engines; the record keeps no image (the sanitizers check
// that nothing stays allocated). A file no grid reader knows opens nothing.
TEST(GridImageDrawing, ClosingFreesTheGridAndAFailedOpenKeepsNothing) {
  for (int i = 0; i < 3; ++i) {
    cv::RasterTableRecord record;
    record.kind = cv::kRasterGrid;
    ASSERT_EQ(cv::OpenRasterImage(cvtest::GridFixture("heights_f32.tif").c_str(), &record), 1);
    ASSERT_NE(record.image, nullptr);
    EXPECT_EQ(cv::CloseRasterImage(&record), 1);
    EXPECT_EQ(record.image, nullptr);
  }
  EXPECT_TRUE(cvtest::PostedErrors().empty());
  cv::RasterTableRecord record;
  record.kind = cv::kRasterGrid;
  EXPECT_EQ(cv::OpenRasterImage(rastertest::DataPath("pixels.txt").c_str(), &record), 0);
  EXPECT_EQ(record.image, nullptr);
  EXPECT_TRUE(Posted(cv::kMsgRasterOpenFailed));
}

// With the raster engine but no grid engine library: a grid says an engine is missing, an
// image still opens. Run in a process of its own, where neither engine was made yet.
[[noreturn]] void WithoutTheGridEngine(const std::string &folder) {
  int failures = 0;
  cv::SetEngineLibraryFolder(folder);
  cv::ClearErrors();
  cv::RasterTableRecord grid;
  grid.kind = cv::kRasterGrid;
  if (cv::OpenRasterImage(cvtest::GridFixture("heights.asc").c_str(), &grid) != 0 || grid.image) failures |= 1;
  if (!Posted(cv::kMsgRasterEngineUnavailable)) failures |= 2;
  cv::RasterTableRecord image;
  if (cv::OpenRasterImage(rastertest::DataPath("grey.tif").c_str(), &image) != 1) failures |= 4;
  if (image.image) cv::CloseRasterImage(&image);
  std::exit(failures);
}

TEST(GridImageDrawing, WithoutTheGridEngineAGridDoesNotOpen) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string folder = cvtest::FreshFolder("grid-image-raster-only");
  std::filesystem::copy_file(cvtest::GridEngineProgramFolder() + "/cvraster.so", folder + "/cvraster.so");
  EXPECT_EXIT(WithoutTheGridEngine(folder), ::testing::ExitedWithCode(0), "");
}

TEST(GridImageDrawing, TheMessageNamesBothEngines) {
  cv::ResourceModule *module = cv::LoadResourceModule(cv::DefaultResourcePath().c_str());
  ASSERT_NE(module, nullptr);
  const char *text = cv::FindResourceText(module, cv::kMsgRasterEngineUnavailable);
  EXPECT_STREQ(text ? text : "", "The raster or grid engine is not available.");
  cv::FreeResourceModule(module);
}

}  // namespace grid_image_drawing_test
}  // namespace
