// Images of several formats opened through the engine library: their properties, their
// pixels as GDAL reads them (references made by scripts/make_raster_fixtures.sh), their
// georeference, and files that are no images.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "foundation/message_ids.h"
#include "rasters_support.h"
#include "test_support.h"

namespace {
namespace raster_image_files_test {

using rastertest::DataPath;
using rastertest::OpenImage;

// Opens each raster fixture, asks the engine for its properties, colours or georeference, and
// compares the answers with values written here or with lines of pixels.txt. Such a line holds a
// file name, a pixel's column and row, and then its sample values as text. Most tests go through
// OpenImage, whose result and state must be checked before the state is used. Failures are judged
// by the messages in cvtest::PostedErrors; a failed pixel read or drawing is turned into a message
// with ReportRasterError before the list is examined.
struct Kind {
  const char *file;
  int width, height, bits, colourKind;
};

// Both the open state and the separate info query must agree with the table. rgba.tif is expected
// with the same 24 bits and kind as rgb.tif, so a fourth band does not change what is reported.
TEST(RasterImageFiles, OpenGivesEachFormatsSizeAndKind) {
  const Kind kinds[] = {
      {"grey.tif", 120, 80, 8, 1},    {"rgb.tif", 120, 80, 24, 3},    {"rgba.tif", 120, 80, 24, 3},
      {"palette.png", 120, 80, 8, 2}, {"photo.jpg", 120, 80, 24, 3},  {"area.asc", 60, 40, 8, 1},
      {"mask.tif", 64, 48, 1, 0},     {"gcps.tif", 120, 80, 8, 1},
  };
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.file);
    OpenImage im(DataPath(k.file));
    ASSERT_EQ(im.result, 1);
    // The lines below dereference the state, so a null one has to end the test here.
    ASSERT_NE(im.state(), nullptr);
    EXPECT_EQ(im.state()->width, k.width);
    EXPECT_EQ(im.state()->height, k.height);
    EXPECT_EQ(im.state()->bitsPerPixel, k.bits);
    EXPECT_EQ(im.state()->colourKind, k.colourKind);
    cv::RasterImageInfo info;
    EXPECT_EQ(cv::GetRasterImageInfo(im.state(), &info), 1);
    EXPECT_EQ(info.width, k.width);
    EXPECT_EQ(info.bitsPerPixel, k.bits);
  }
  EXPECT_TRUE(cvtest::PostedErrors().empty());
}

TEST(RasterImageFiles, CloseFreesTheStateAndClearsTheRecord) {
  cv::RasterTableRecord record;
  // The record is opened directly because the test makes both close calls itself and looks at the
  // record between them.
  ASSERT_EQ(cv::OpenRasterImage(DataPath("rgb.tif").c_str(), &record), 1);
  ASSERT_NE(record.image, nullptr);
  EXPECT_EQ(cv::CloseRasterImage(&record), 1);
  EXPECT_EQ(record.image, nullptr);
  // The first close left a null image in the record, so a repeated close returns 0 and posts one
  // message instead of freeing the state twice.
  EXPECT_EQ(cv::CloseRasterImage(&record), 0);
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].id, 1955u);
}

// The palette of palette.png, as the script wrote it.
std::uint32_t PaletteColour(int i) {
  // Red and green wrap at 256 while blue falls as the index rises: index 10 gives 370 % 256 = 114,
  // 910 % 256 = 142 and 245. The index must stay within 0 to 255 for blue to remain a valid byte.
  return cv::RgbToColor((i * 37) % 256, (i * 91) % 256, 255 - i);
}

TEST(RasterImageFiles, PixelColoursAreGdalsValues) {
  int checked = 0;
  for (const auto &w : rastertest::ReferenceLines("pixels.txt")) {
    const std::string &file = w[0];
    if (file == "photo.jpg" || file == "rgb16.tif") continue;   // compared below with a tolerance
    SCOPED_TRACE(file + " " + w[1] + " " + w[2]);
    OpenImage im(DataPath(file));
    ASSERT_EQ(im.result, 1);
    const cv::IntPoint at{std::atoi(w[1].c_str()), std::atoi(w[2].c_str())};
    // The top byte lies outside the three colour bytes, so where colours are compared exactly, a
    // call that returns 1 without writing its output is noticed.
    std::uint32_t colour = 0x12345678;
    ASSERT_EQ(cv::GetRasterPixelColor(im.state(), &at, &colour), 1);
    std::uint32_t expected;
    if (file == "rgb.tif" || file == "rgba.tif") {
      expected = cv::RgbToColor(std::atoi(w[3].c_str()), std::atoi(w[4].c_str()), std::atoi(w[5].c_str()));
    } else if (file == "palette.png") {
      expected = PaletteColour(std::atoi(w[3].c_str()));
    } else if (file == "mask.tif") {
      // The reference holds the mask's raw sample, and any nonzero one must show as full white.
      expected = std::atoi(w[3].c_str()) ? 0xFFFFFFu : 0;
    } else if (file == "area.asc") {
      // Numbers stretched from the grid's smallest to its largest value; nodata reads black.
      if (w[3] == "-9999") {
        expected = 0;
      } else {
        // The stretched shade is not recomputed here; a data cell only has to differ from the
        // black kept for nodata. The line is counted and left at once, since there is no expected
        // colour to compare.
        EXPECT_NE(colour, 0u);
        ++checked;
        continue;
      }
    } else {
      // Files not named above are taken as single band grey, so a sample of 100 must read as 100
      // in red, green and blue.
      const int v = std::atoi(w[3].c_str());
      expected = cv::RgbToColor(v, v, v);
    }
    EXPECT_EQ(colour, expected);
    ++checked;
  }
  // Without this count an empty or shortened pixels.txt would let the loop pass with nothing
  // compared.
  EXPECT_GT(checked, 30);
}

// Colour bands of 16 bits a sample show in their colours, the three bands stretched alike
// from the smallest to the largest value of any of them (as gdal_translate -scale makes
// them bytes), the alpha band's transparent pixels transparent; not every value above 255
// white.
TEST(RasterImageFiles, SixteenBitColourBandsAreStretchedAsGdalDoes) {
  int checked = 0;
  for (const char *file : {"rgb16.tif", "rgba16.tif"}) {
    OpenImage im(DataPath(file));
    ASSERT_EQ(im.result, 1) << file;
    for (const auto &w : rastertest::ReferenceLines("pixels.txt")) {
      // Both files are held to the lines of rgb16.tif, so the one with alpha must show the same
      // colours as the one without.
      if (w[0] != "rgb16.tif") continue;
      SCOPED_TRACE(std::string(file) + " " + w[1] + " " + w[2]);
      const cv::IntPoint at{std::atoi(w[1].c_str()), std::atoi(w[2].c_str())};
      std::uint32_t colour = 0x12345678;
      ASSERT_EQ(cv::GetRasterPixelColor(im.state(), &at, &colour), 1);
      const int expected[3] = {std::atoi(w[3].c_str()), std::atoi(w[4].c_str()), std::atoi(w[5].c_str())};
      // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x0A141E unpacks to 10,
      // 20, 30.
      const int got[3] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                          static_cast<int>(colour & 0xFF)};
      // One step either way is allowed for rounding in the stretch, so a reference of 128 accepts
      // 127 to 129.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 1) << "band " << i + 1;
      ++checked;
    }
  }
  // Seven reference lines for each of two files; a line added for rgb16.tif raises this number by
  // two.
  EXPECT_EQ(checked, 14);
}

TEST(RasterImageFiles, JpegPixelsAreCloseToGdals) {
  OpenImage im(DataPath("photo.jpg"));
  ASSERT_EQ(im.result, 1);
  for (const auto &w : rastertest::ReferenceLines("pixels.txt")) {
    if (w[0] != "photo.jpg") continue;
    const cv::IntPoint at{std::atoi(w[1].c_str()), std::atoi(w[2].c_str())};
    std::uint32_t colour = 0;
    ASSERT_EQ(cv::GetRasterPixelColor(im.state(), &at, &colour), 1);
    EXPECT_EQ(colour, cv::RgbToColor(std::atoi(w[3].c_str()), std::atoi(w[4].c_str()), std::atoi(w[5].c_str())));
  }
}

TEST(RasterImageFiles, APixelOutsideTheImageFailsWithTheEnginesCode) {
  OpenImage im(DataPath("grey.tif"));
  ASSERT_EQ(im.result, 1);
  // Columns of this 120 wide image run from 0 to 119, so 120 is the first one outside.
  const cv::IntPoint outside{120, 0};
  std::uint32_t colour = 7;
  EXPECT_EQ(cv::GetRasterPixelColor(im.state(), &outside, &colour), 0);
  // A failed read leaves the caller's colour as it was.
  EXPECT_EQ(colour, 7u);
  // The failure is kept with the image until it is reported; the read and the report together may
  // post just one message, with the error code as its text argument.
  cv::ReportRasterError(im.state()->image);
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].id, 1957u);
  EXPECT_EQ(cvtest::PostedErrors()[0].arg1, std::to_string(CV_RASTER_ERROR_ARGUMENT));
}

TEST(RasterImageFiles, GeoreferenceGivesTheTransformOrTheControlPoints) {
  {
    OpenImage im(DataPath("grey.tif"));
    cv::RasterGeoInfo *info = nullptr;
    ASSERT_EQ(cv::GetRasterGeoInfo(im.state(), &info), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->hasTransform);
    EXPECT_DOUBLE_EQ(info->transform[0], -2400000.0);
    EXPECT_DOUBLE_EQ(info->transform[3], 3200000.0);
    // Pixel width is the extent over the columns: 120 columns lead from -2400000 to 2300000. The
    // row step is negative because rows run downwards, 80 steps of -37500 from 3200000 to 200000.
    EXPECT_DOUBLE_EQ(info->transform[1], 4700000.0 / 120);
    EXPECT_DOUBLE_EQ(info->transform[5], -3000000.0 / 80);
    EXPECT_EQ(info->pointCount, 0);
    EXPECT_NE(std::strstr(info->wkt, "Albers"), nullptr);
    cv::FreeRasterGeoInfo(info);
  }
  {
    OpenImage im(DataPath("gcps.tif"));
    cv::RasterGeoInfo *info = nullptr;
    ASSERT_EQ(cv::GetRasterGeoInfo(im.state(), &info), 1);
    EXPECT_FALSE(info->hasTransform);
    ASSERT_EQ(info->pointCount, 4);
    // Pixel 120 is the right edge of the last column, 119, so control points are measured to pixel
    // edges.
    EXPECT_DOUBLE_EQ(info->points[1].pixel, 120);
    EXPECT_DOUBLE_EQ(info->points[1].x, -66);
    EXPECT_DOUBLE_EQ(info->points[2].y, 24);
    EXPECT_NE(std::strstr(info->wkt, "WGS"), nullptr);
    cv::FreeRasterGeoInfo(info);
  }
  {
    // A JPEG placed by its world file.
    OpenImage im(DataPath("photo.jpg"));
    cv::RasterGeoInfo *info = nullptr;
    ASSERT_EQ(cv::GetRasterGeoInfo(im.state(), &info), 1);
    EXPECT_TRUE(info->hasTransform);
    // A world file gives the centre of the upper left pixel, and the transform its corner, half a
    // pixel away; that arithmetic on decimal text calls for a tolerance.
    EXPECT_NEAR(info->transform[0], -2400000.0, 1e-6);
    EXPECT_NEAR(info->transform[5], -37500.0, 1e-6);
    cv::FreeRasterGeoInfo(info);
  }
  {
    OpenImage im(DataPath("palette.png"));
    cv::RasterGeoInfo *info = nullptr;
    ASSERT_EQ(cv::GetRasterGeoInfo(im.state(), &info), 1);
    EXPECT_FALSE(info->hasTransform);
    // An image without georeference still succeeds and yields an info record, whose wkt is an
    // empty string and not null, so it can be searched without a check.
    EXPECT_STREQ(info->wkt, "");
    cv::FreeRasterGeoInfo(info);
  }
}

TEST(RasterImageFiles, BadFilesFailCleanly) {
  struct Case {
    const char *file;
    bool opens;      // from its header, failing when its data is read
    int drawError;
  } cases[] = {
      {"bad/truncated.tif", true, CV_RASTER_ERROR_READ},
      {"bad/huge.tif", false, 0},   // 2^30 x 2^30 pixels in one strip: refused, nothing allocated
      {"bad/empty.tif", false, 0},
      {"no-such-file.tif", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    // Messages left by the previous case would otherwise be taken for this file's, as the first
    // entry is examined below.
    cv::ClearErrors();
    OpenImage im(DataPath(c.file));
    if (!c.opens) {
      EXPECT_EQ(im.result, 0);
      EXPECT_EQ(im.state(), nullptr);
      ASSERT_FALSE(cvtest::PostedErrors().empty());
      EXPECT_EQ(cvtest::PostedErrors()[0].id, 1954u);
      continue;
    }
    ASSERT_EQ(im.result, 1);
    // Neither success nor failure, so a drawing that never sets it fails the check for 0.
    int ok = -1;
    // The header alone was enough to open the file; drawing the whole image makes the engine read
    // the pixel data, where the failure must appear.
    rastertest::Render(im.state(), {0, 0, im.state()->width, im.state()->height}, 64, 48, CV_RASTER_NEAREST, &ok);
    EXPECT_EQ(ok, 0);
    cv::ReportRasterError(im.state()->image);
    // The last message is examined from here on, because the report comes after anything the
    // drawing may have posted.
    ASSERT_FALSE(cvtest::PostedErrors().empty());
    if (c.drawError == CV_RASTER_ERROR_READ) {
      // A read GDAL failed names the file and GDAL's reason, not the engine's number.
      EXPECT_EQ(cvtest::PostedErrors().back().id, static_cast<unsigned>(cv::kMsgRasterFileUnreadable));
      EXPECT_EQ(cvtest::PostedErrors().back().arg1, DataPath(c.file));
      EXPECT_NE(cvtest::PostedErrors().back().arg2, "");
    } else {
      EXPECT_EQ(cvtest::PostedErrors().back().id, 1957u);
      EXPECT_EQ(cvtest::PostedErrors().back().arg1, std::to_string(c.drawError));
    }
  }
}

TEST(RasterImageFiles, TheOpenDialogListsTheEnginesFormats) {
  char filter[1024];
  ASSERT_EQ(cv::GetRasterFileFilter(0, filter, sizeof filter), 1);
  const std::string images = filter;
  for (const char *ext : {"*.tif", "*.png", "*.jpg", "*.asc"}) EXPECT_NE(images.find(ext), std::string::npos) << ext;
  ASSERT_EQ(cv::GetRasterFileFilter(1, filter, sizeof filter), 1);
  const std::string grids = filter;
  EXPECT_NE(grids.find("*.asc"), std::string::npos);
  // The grid list is narrower than the image list: *.asc is in both, *.png only among the images.
  EXPECT_EQ(grids.find("*.png"), std::string::npos);
  // A small buffer holds whole patterns only.
  char small[12];
  // Running out of room is no failure. Twelve bytes leave eleven characters beside the terminator,
  // too few for a pair such as *.tif;*.tiff, which has twelve.
  ASSERT_EQ(cv::GetRasterFileFilter(0, small, sizeof small), 1);
  EXPECT_EQ(std::string(small).back() != '.', true);
  EXPECT_LT(std::strlen(small), sizeof small);
  // The file dialog's raster kind takes them.
  char pattern[2048];
  cv::GetKindPattern(44, pattern, sizeof pattern);
  EXPECT_NE(std::string(pattern).find("*.tif"), std::string::npos);
}

TEST(RasterImageFiles, TheOpenDialogsTypeListKeepsEveryKindWithTheEnginesPatterns) {
  // The Open dialog's list of every openable kind, raster images and grids among them.
  char filter[cv::kFilterBufferSize];
  const int entries = cv::BuildFileFilter(filter, sizeof filter, cv::ChooseOpenTypeList(0, true, 1), 1);
  EXPECT_GT(entries, 2);
  EXPECT_TRUE(cvtest::PostedErrors().empty());   // no type left out for want of room
  std::string all;
  // The filter is a run of null-terminated strings closed by an empty one. Stepping over each
  // terminator and joining with a bar turns the entries a and b into a|b|, so a match cannot span
  // two entries.
  for (const char *p = filter; *p; p += std::strlen(p) + 1) all += std::string(p) + "|";
  EXPECT_NE(all.find("*.tif;*.tiff"), std::string::npos) << all;
}

}  // namespace raster_image_files_test
}  // namespace
