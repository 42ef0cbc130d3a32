// A large image drawn shrunk and reprojected holds a band of its blocks at a time, not the
// whole image: after each drawing of a 3,000 x 3,000 RGB GeoTIFF (27 MB of pixels) into a
// longitude/latitude map, by the nearest neighbour and by cubic convolution, GDAL keeps at
// most a few megabytes of its decoded blocks, and the picture is drawn.
#include <gtest/gtest.h>

#include <gdal.h>
#include <cpl_string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "raster_table_support.h"
#include "test_support.h"

namespace {
namespace raster_drawing_memory_test {

constexpr int kSide = 3000;

bool MakeImage(const std::string &path) {
  GDALAllRegister();
  GDALDriverH gtiff = GDALGetDriverByName("GTiff");
  char **options = CSLSetNameValue(nullptr, "TILED", "YES");
  GDALDatasetH ds = gtiff ? GDALCreate(gtiff, path.c_str(), kSide, kSide, 3, GDT_Byte, options) : nullptr;
  CSLDestroy(options);
  if (!ds) return false;
  std::vector<std::uint8_t> row(kSide);
  bool ok = true;
  for (int band = 1; band <= 3 && ok; ++band)
    for (int r = 0; r < kSide && ok; ++r) {
      for (int c = 0; c < kSide; ++c) row[c] = static_cast<std::uint8_t>((c * band + r) / 12);
      ok = GDALRasterIO(GDALGetRasterBand(ds, band), GF_Write, 0, r, kSide, 1, row.data(), kSide, 1, GDT_Byte, 0, 0) ==
           CE_None;
    }
  GDALClose(ds);
  return ok;
}

TEST(RasterDrawingMemory, AShrunkReprojectedDrawingKeepsABandOfTheImagesBlocks) {
  const std::string folder = cvtest::FreshFolder("raster-drawing-memory");
  const std::string image = folder + "/big.tif";
  ASSERT_TRUE(MakeImage(image));
  ASSERT_EQ(cvtest::RunText("Register Table \"" + image +
                              "\" Type \"Raster\" ControlPoints (694000, 5000000) (0, 0), (706000, 5000000) (3000, 0), "
                              "(694000, 4991000) (0, 3000) CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, "
                              "500000, 0 Into \"" + folder + "/big.tab\""),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/big.tab\" As big"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From big Width 512 Units \"pt\" Height 384 Units \"pt\""), 1)
      << cvtest::FirstErrorText();
  const GIntBig kept = GIntBig{16} << 20;   // the whole image is 27 MB
  EXPECT_LE(GDALGetCacheUsed64(), kept);
  for (const char *resampling : {"NearestNeighbor", "CubicConvolution"}) {
    SCOPED_TRACE(resampling);
    ASSERT_EQ(cvtest::RunText(std::string("Set Map CoordSys Earth Projection 1, 104 Image Reprojection Always "
                                            "Resampling ") + resampling),
              1)
        << cvtest::FirstErrorText();
    EXPECT_LE(GDALGetCacheUsed64(), kept);
    const std::string png = folder + "/" + resampling + ".png";
    ASSERT_EQ(cvtest::RunText("Save Window FrontWindow() As \"" + png + "\" Type \"PNG\""), 1)
        << cvtest::FirstErrorText();
    EXPECT_LE(GDALGetCacheUsed64(), kept);
    // The picture holds the image: its middle pixel is the image's colour, not the background.
    GDALDatasetH saved = GDALOpen(png.c_str(), GA_ReadOnly);
    ASSERT_NE(saved, nullptr);
    const int w = GDALGetRasterXSize(saved), h = GDALGetRasterYSize(saved);
    std::uint8_t rgb[3] = {255, 255, 255};
    for (int b = 0; b < 3; ++b)
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(saved, b + 1), GF_Read, w / 2, h / 2, 1, 1, &rgb[b], 1, 1, GDT_Byte, 0, 0),
                CE_None);
    GDALClose(saved);
    EXPECT_FALSE(rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255);
  }
  cvtest::RunText("Close All");
  cv::ClearErrors();
}

}  // namespace raster_drawing_memory_test
}  // namespace
