// Files that are not what they claim, opened through the grid engine: each is refused, or
// opens and answers every question with a result (0 where it cannot be read), never a crash
// or an allocation the size of what a forged header claims.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rasters/grid_engine.h"
#include "foundation/message_ids.h"
#include "grid_engine_support.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "foundation/error_stack.h"
#include "test_support.h"

namespace {
namespace grid_engine_bad_input_test {

struct Case {
  const char *name;     // the file name (its extension picks GDAL's first guess)
  std::string bytes;
  int opens;            // 0 refused, 1 refused or opened (GDAL's choice), 2 opened
};

// heights_f32.tif claiming 65000 x 65000 cells (its strips then no longer fit).
std::string ForgedTiffSize() {
  std::string b = cvtest::ReadWhole(cvtest::GridFixture("heights_f32.tif"));
  auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (b.size() < 8 || b.compare(0, 2, "II") != 0) return b;
  const std::size_t ifd = u32(4);
  const unsigned entries = u16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    if ((u16(e) == 256 || u16(e) == 257) && u16(e + 2) == 3) {   // width, length as SHORT
      b[e + 8] = static_cast<char>(65000 & 0xFF);
      b[e + 9] = static_cast<char>(65000 >> 8);
    }
  }
  return b;
}

std::string Prefix(const std::string &file, std::size_t n) {
  const std::string bytes = cvtest::ReadWhole(cvtest::GridFixture(file));
  return bytes.substr(0, std::min(n, bytes.size()));
}

// Asks an open grid everything a caller may ask.
void AskEverything(cv::CvGridEngine *ops, cv::CvGridHandle h) {
  std::int32_t columns = 0, rows = 0, type = 0, present = 0;
  EXPECT_EQ(ops->getDimensions(h, &columns, &rows), 1);
  EXPECT_GT(columns, 0);
  EXPECT_GT(rows, 0);
  EXPECT_EQ(ops->getGridType(h, &type), 1);
  char wkt[4096];
  double b[4];
  ops->getCoordSysInfo(h, wkt, sizeof wkt, &b[0], &b[1], &b[2], &b[3]);
  ops->startRead(h);
  for (std::int32_t r = 0; r < std::min(rows, 8); ++r)
    for (std::int32_t c = 0; c < std::min(columns, 8); ++c) {
      double v = 0;
      std::uint8_t none = 0;
      ops->getContinuousValue(h, c, r, &v, &none);
    }
  double v = 0;
  std::uint8_t none = 0;
  ops->getContinuousValue(h, columns - 1, rows - 1, &v, &none);
  EXPECT_EQ(ops->getContinuousValue(h, columns, 0, &v, &none), 0);
  ops->endRead(h);
  double lo = 0, hi = 0;
  if (static_cast<std::int64_t>(columns) * rows <= (1 << 22)) ops->getValueRange(h, &lo, &hi);
  unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE];
  if (static_cast<std::int64_t>(columns) * rows <= (1 << 22)) ops->getInflections(h, block);
  ops->containHillshade(h, &present);
}

TEST(GridEngineBadInput, ForgedAndTruncatedGridsFailCleanly) {
  cv::GridEngine *engine = cv::GetGridEngine();
  ASSERT_NE(engine, nullptr);
  cv::CvGridEngine *ops = engine->ops;
  const Case cases[] = {
      {"empty.asc", "", 0},
      {"empty.tif", "", 0},
      {"text.grd", "this is not a grid\n", 0},
      {"header_only.asc", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n", 1},
      {"short.asc", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n4\n", 1},
      {"words.asc", "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\na b\nc d\n", 1},
      {"huge.asc",
       "ncols 2000000000\nnrows 2000000000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n", 1},
      {"negative.asc", "ncols -5\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", 0},
      // Far fewer rows than it claims: each read past the end used to take twice as long
      // as the row before it.
      {"cut_rows.asc", "ncols 2\nnrows 82\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n", 1},
      {"truncated_header.tif", Prefix("heights_f32.tif", 12), 0},
      {"truncated.tif", Prefix("heights_f32.tif", 300), 1},
      {"truncated.img", Prefix("heights.img", 2000), 1},
      {"garbage.img", std::string(4096, '\xA5'), 0},
      {"forged_size.tif", ForgedTiffSize(), 2},
  };
  const std::string folder = cvtest::FreshFolder("grid-bad");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    cvtest::WriteWhole(path, c.bytes);
    cv::CvGridHandle h = nullptr;
    const int opened = ops->openGrid(path.c_str(), nullptr, &h);
    EXPECT_EQ(opened != 0, h != nullptr);
    if (!c.opens) {
      EXPECT_EQ(opened, 0);
      continue;
    }
    // Some of these GDAL refuses outright; the others must answer every question.
    if (c.opens == 2) {
      ASSERT_EQ(opened, 1);
    }
    if (!opened) continue;
    AskEverything(ops, h);
    cv::CvGridRaster *raster = nullptr;
    EXPECT_EQ(ops->getRasterHandle(h, &raster), 1);
    EXPECT_EQ(ops->closeGrid(&h), 1);
  }
}

// A header declaring blocks far larger than its grid (8000 x 8000 cells for 6 x 5: GDAL would
// allocate 256 MB at each read of a cell, again after each read that fails) is refused at the
// open by both engines, which say why; a block GDAL cannot read opens, its cells answer 0 and
// the open says what GDAL said when drawing reads it. Files by scripts/make_damaged_grid_fixtures.py.
TEST(GridEngineBadInput, BlocksFarLargerThanTheGridAreRefusedAtTheOpenSayingWhy) {
  cv::CvGridEngine *ops = cv::GetGridEngine()->ops;
  const std::string bad = std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/bad/";
  const struct {
    std::string file;
    bool opens;
    const char *reason;   // what the open failure says, "" none
  } cases[] = {
      {bad + "oversized_blocks.img", false,
       "its header is damaged: it declares blocks of 8000 x 8000 cells for a grid of 6 x 5 cells"},
      {bad + "false_compression.img", true, ""},
      {cvtest::GridFixture("heights.img"), true, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    cv::CvGridHandle h = nullptr;
    EXPECT_EQ(ops->openGrid(c.file.c_str(), nullptr, &h) != 0, c.opens);
    char why[512] = "x";
    EXPECT_EQ(ops->getOpenFailure(why, sizeof why), 1);
    EXPECT_STREQ(why, c.reason);
    // The raster engine refuses the same file as an image, posting the file and the reason
    // after "Unable to open the raster image".
    cv::ClearErrors();
    cv::RasterTableRecord image;
    image.kind = cv::kRasterImage;
    const int imageOpened = cv::OpenRasterImage(c.file.c_str(), &image);
    EXPECT_EQ(imageOpened != 0, c.opens);
    if (!c.opens) {
      const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
      ASSERT_EQ(posted.size(), 2u);
      EXPECT_EQ(posted[0].id, static_cast<unsigned>(cv::kMsgRasterOpenFailed));
      EXPECT_EQ(posted[1].id, static_cast<unsigned>(cv::kMsgRasterFileNotOpened));
      EXPECT_EQ(posted[1].arg1, c.file);
      EXPECT_EQ(posted[1].arg2,
                "its header is damaged: it declares blocks of 8000 x 8000 pixels for an image of 6 x 5 pixels");
    }
    if (imageOpened) cv::CloseRasterImage(&image);
    cv::ClearErrors();
    if (!h) continue;
    if (c.file.find("false_compression") != std::string::npos) {
      // Nothing GDAL cannot read is made up: every cell and row fails, the first cell's failure
      // stands for its row.
      double v = 7;
      std::uint8_t none = 0;
      for (int column = 0; column < 6; ++column) EXPECT_EQ(ops->getContinuousValue(h, column, 0, &v, &none), 0);
      std::vector<double> values(30);
      std::vector<std::uint8_t> nulls(30);
      EXPECT_EQ(ops->getContinuousRows(h, 0, 5, values.data(), nulls.data()), 0);
    }
    EXPECT_EQ(ops->closeGrid(&h), 1);
  }
}

// A text grid cut short keeps the rows it has: they read as written, and every row past
// the cut (asked for in any order) reads as no value, at once.
TEST(GridEngineBadInput, ACutTextGridReadsItsRowsAndNothingPastThem) {
  cv::CvGridEngine *ops = cv::GetGridEngine()->ops;
  const std::string path = cvtest::FreshFolder("grid-cut") + "/cut.asc";
  cvtest::WriteWhole(path, "ncols 2\nnrows 200\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4\n5 x\n");
  cv::CvGridHandle h = nullptr;
  ASSERT_EQ(ops->openGrid(path.c_str(), nullptr, &h), 1);
  ops->startRead(h);
  const std::int32_t rows[] = {1, 199, 0, 150, 3, 1};
  const double expected[] = {3, 0, 1, 0, 0, 3};
  const int read[] = {1, 0, 1, 0, 0, 1};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    double v = -1;
    std::uint8_t none = 0;
    EXPECT_EQ(ops->getContinuousValue(h, 0, rows[i], &v, &none), read[i]) << rows[i];
    if (read[i]) { EXPECT_EQ(v, expected[i]) << rows[i]; }
  }
  ops->endRead(h);
  EXPECT_EQ(ops->closeGrid(&h), 1);
}

TEST(GridEngineBadInput, HandlesOfTheWrongKindAreRefused) {
  cv::GridEngine *engine = cv::GetGridEngine();
  ASSERT_NE(engine, nullptr);
  cv::CvGridEngine *ops = engine->ops;
  cv::CvGridHandle none = nullptr;
  double v = 0;
  std::uint8_t flag = 0;
  EXPECT_EQ(ops->getContinuousValue(nullptr, 0, 0, &v, &flag), 0);
  EXPECT_EQ(ops->closeGrid(&none), 0);
  EXPECT_EQ(ops->closeGrid(nullptr), 0);
  EXPECT_EQ(ops->closeContinuousGrid(&none), 0);
  EXPECT_EQ(ops->closeForHillshade(&none), 0);
  // A grid open for reading is not written, shaded or closed as a written grid.
  cv::CvGridHandle h = nullptr;
  ASSERT_EQ(ops->openGrid(cvtest::GridFixture("heights.asc").c_str(), nullptr, &h), 1);
  EXPECT_EQ(ops->writeContinuousValue(h, 0, 0, 1), 0);
  EXPECT_EQ(ops->writeNull(h, 0, 0), 0);
  EXPECT_EQ(ops->setHillshade(h, 0, 0, 1), 0);
  EXPECT_EQ(ops->closeContinuousGrid(&h), 0);
  EXPECT_EQ(ops->closeForHillshade(&h), 0);
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(ops->closeGrid(&h), 1);
}

}  // namespace grid_engine_bad_input_test
}  // namespace
