// A map window saved as an image is the map a user sees without the marks of the
// selection: the window-sized PNG that Save Window writes has the window's own picture of
// its layers pixel for pixel, and a larger export draws the same view over the bigger image.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "map_support.h"
#include "windows/map/map_window.h"
#include "platform/graphics/graphics.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

using namespace maptest;

namespace {

class MapOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareDrawing();
    OpenFixtureTables();
  }
  void TearDown() override { CloseAll(); }
};

long CountPixels(cv::FwObject target, std::uint32_t colour, bool equal) {
  int w = 0, h = 0;
  cv::GetDrawTargetSize(target, &w, &h);
  long n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (((cv::GetDrawPixel(target, x, y) & 0xFFFFFFu) == colour) == equal) ++n;
  return n;
}

TEST_F(MapOutput, SavedImagesAreTheMapsPicture) {
  ASSERT_EQ(RunStatement("Map From countries Width 6 Units \"in\" Height 3 Units \"in\""), 1);
  cv::FwObject window = FrontMap();
  ASSERT_NE(window, 0);
  cv::FwObject bitmap = cv::GetOffscreenTarget(window);
  ASSERT_NE(bitmap, 0);
  int w = 0, h = 0;
  cv::GetDrawTargetSize(bitmap, &w, &h);
  std::vector<std::uint32_t> layers;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) layers.push_back(cv::GetDrawPixel(bitmap, x, y) & 0xFFFFFFu);
  // The window marks the selection; what is saved does not.
  ASSERT_EQ(RunStatement("Select * From countries Where name = \"Brazil\""), 1);
  const long red = CountPixels(bitmap, 0xFF0000, true);
  EXPECT_GT(red, 50);

  const std::string same = cvtest::TempDir() + "/map_same.png";
  unsigned error = 0;
  ASSERT_EQ(RunStatement("Save Window " + Id(window) + " As \"" + same + "\" Type \"PNG\"", &error), 1)
      << error;
  cv::FwObject saved = cv::LoadPngDrawTarget(same.c_str());
  ASSERT_NE(saved, 0);
  int sw = 0, sh = 0;
  cv::GetDrawTargetSize(saved, &sw, &sh);
  ASSERT_EQ(sw, w);
  ASSERT_EQ(sh, h);
  long differing = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((cv::GetDrawPixel(saved, x, y) & 0xFFFFFFu) != layers[static_cast<std::size_t>(y) * w + x])
        ++differing;
  EXPECT_EQ(differing, 0);
  cv::DestroyDrawTarget(saved);

  // Twice the size: the map is drawn (not a blank image of the right size), still without
  // the selection's marks.
  const std::string big = cvtest::TempDir() + "/map_big.png";
  ASSERT_EQ(RunStatement("Save Window " + Id(window) + " As \"" + big + "\" Type \"PNG\" Width 6 Height 3 Units \"in\" Resolution 192",
                   &error),
            1)
      << error;
  cv::FwObject large = cv::LoadPngDrawTarget(big.c_str());
  ASSERT_NE(large, 0);
  int lw = 0, lh = 0;
  cv::GetDrawTargetSize(large, &lw, &lh);
  EXPECT_EQ(lw, 2 * w);
  EXPECT_EQ(lh, 2 * h);
  EXPECT_EQ(CountPixels(large, 0xFF0000, true), 0);
  EXPECT_GT(CountPixels(large, 0xFFFFFF, false), CountPixels(bitmap, 0xFFFFFF, false));
  cv::DestroyDrawTarget(large);
}

// A GeoTIFF of a map window carries where its pixels lie and the map's system: the file's
// geotransform and EPSG code, read back through GDAL, equal what gdalinfo reported for the
// same maps (the committed table of scripts/make_map_geotiff_reference.sh), and the image's
// centre is the map's centre.
TEST_F(MapOutput, GeoTiffOfAMapCarriesItsGeoreference) {
  struct Case {
    const char *name;
    const char *statements[2];
  };
  const Case cases[] = {
      {"albers", {"Map From states Width 4 Units \"in\" Height 3 Units \"in\"", nullptr}},
      {"longlat", {"Map From countries Width 4 Units \"in\" Height 2 Units \"in\"", nullptr}},
      {"longlat_zoomed",
       {"Map From countries Width 4 Units \"in\" Height 3 Units \"in\"",
        "Set Map Center (-98, 39) Zoom 3000 Units \"mi\""}},
  };
  std::ifstream table(std::string(CV_SOURCE_DIR) + "/core/tests/map/data/geotiff_reference.txt");
  ASSERT_TRUE(table.good());
  std::string line;
  int checked = 0;
  GDALAllRegister();
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string name;
    int epsg = 0, width = 0, height = 0;
    double expected[6] = {};
    in >> name >> epsg >> width >> height;
    // A view past the poles is tied by three points (pixel, line, x, y each), never past
    // 90 degrees; any other by a geotransform.
    std::string first;
    in >> first;
    const bool tiePoints = first == "gcps";
    double points[12] = {};
    if (tiePoints) {
      for (double &v : points) in >> v;
    } else {
      expected[0] = std::atof(first.c_str());
      for (int i = 1; i < 6; ++i) in >> expected[i];
    }
    const Case *c = nullptr;
    for (const Case &k : cases)
      if (name == k.name) c = &k;
    ASSERT_NE(c, nullptr) << name;
    SCOPED_TRACE(name);
    for (const char *statement : c->statements) {
      if (statement) {
        ASSERT_EQ(RunStatement(statement), 1) << statement;
      }
    }
    const std::string path = cvtest::TempDir() + "/" + name + ".tif";
    ASSERT_EQ(RunStatement("Save Window " + Id(FrontMap()) + " As \"" + path +
                     "\" Type \"GeoTIFF\" Width 4 Height 3 Resolution 100"),
              1);
    GDALDatasetH ds = GDALOpen(path.c_str(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(GDALGetRasterXSize(ds), width);
    EXPECT_EQ(GDALGetRasterYSize(ds), height);
    double t[6] = {};
    OGRSpatialReferenceH srs = nullptr;
    if (tiePoints) {
      EXPECT_NE(GDALGetGeoTransform(ds, t), CE_None);
      ASSERT_EQ(GDALGetGCPCount(ds), 3);
      const GDAL_GCP *g = GDALGetGCPs(ds);
      for (int i = 0; i < 3; ++i) {
        const double got[4] = {g[i].dfGCPPixel, g[i].dfGCPLine, g[i].dfGCPX, g[i].dfGCPY};
        for (int k = 0; k < 4; ++k)
          EXPECT_NEAR(got[k], points[4 * i + k], 1e-9 * (std::fabs(points[4 * i + k]) + 1)) << i << " " << k;
        EXPECT_LE(std::fabs(g[i].dfGCPY), 90.0) << i;
      }
      ASSERT_TRUE(GDALGCPsToGeoTransform(3, g, t, TRUE));
      srs = GDALGetGCPSpatialRef(ds);
    } else {
      ASSERT_EQ(GDALGetGeoTransform(ds, t), CE_None);
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(t[i], expected[i], 1e-9 * (std::fabs(expected[i]) + 1)) << i;
      srs = GDALGetSpatialRef(ds);
    }
    ASSERT_NE(srs, nullptr);
    const char *code = OSRGetAuthorityCode(srs, nullptr);
    EXPECT_EQ(code ? std::atoi(code) : 0, epsg);
    GDALClose(ds);
    // The image's centre is the map's centre, in the map's own system.
    ASSERT_EQ(RunStatement("Set CoordSys Window " + Id(FrontMap())), 1);
    const double cx = t[0] + t[1] * width / 2, cy = t[3] + t[5] * height / 2;
    EXPECT_EQ(PrintValue("Abs(ZarareVave(" + Id(FrontMap()) + ", 3) - (" + std::to_string(cx) + ")) < " +
                   std::to_string(std::fabs(t[1]))),
              "T");
    EXPECT_EQ(PrintValue("Abs(ZarareVave(" + Id(FrontMap()) + ", 4) - (" + std::to_string(cy) + ")) < " +
                   std::to_string(std::fabs(t[5]))),
              "T");
    ASSERT_EQ(RunStatement("Set CoordSys Earth"), 1);
    CloseAll();
    OpenFixtureTables();
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

}  // namespace

