// A GeoTIFF in UTM drawn by map windows and saved as PNG, held to GDAL's reprojection of the
// same file (core/tests/rasters/data, made by scripts/make_raster_warp_references.sh): every
// pixel of the test image tells its own position, so each device pixel is checked to show an
// image pixel at most one off the one GDAL shows there; in the image's own system the
// picture is exact. A view beside the image draws nothing; a workspace brings the picture
// back pixel for pixel; printing, layout frames and the other picture types show it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_tables.h"
#include "rasters/raster_engine.h"
#include "test_support.h"
#include "windows/registry/window_registry.h"

namespace {
namespace raster_layer_drawing_test {

namespace fs = std::filesystem;

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/";
// The views of scripts/make_raster_warp_references.sh.
const cv::DblRect kLonLatView{11.4266946986, 45.025, 11.6533053014, 45.145};
const cv::DblRect kUtmView{697000, 4994000, 703000, 4998500};
const char *kUtm = "CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0";

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;   // 0x00RRGGBB
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

bool ReadPicture(const std::string &path, Picture *out) {
  const std::string bytes = cvtest::ReadWhole(path);
  return !bytes.empty() && cv::DecodeImageBytes(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(),
                                                &out->width, &out->height, &out->pixels);
}

// The image pixel a pattern colour stands for; false for a colour not of the pattern.
bool PatternPixel(std::uint32_t argb, int *x, int *y) {
  const int r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
  if (b < 64 || b > 81 || (b - 64) % 16 > 1) return false;
  *x = r + 256 * ((b - 64) / 16);
  *y = g + 256 * ((b - 64) % 16);
  return *x < 400 && *y < 300;
}

class RasterLayerDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetErrorReportMode(2);
    cv::ClearErrors();
    folder_ = cvtest::FreshFolder("raster_layer_drawing");
    fs::copy_file(kData + "utm_pattern.tif", folder_ + "/pattern.tif", fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run("Register Table \"" + folder_ + "/pattern.tif\" Type \"Raster\" ControlPoints (694000, 5000000) (0, 0), "
                  "(706000, 5000000) (400, 0), (694000, 4991000) (0, 300) " + kUtm + " Into \"" + folder_ +
                  "/pattern.tab\""),
              "");
    ASSERT_EQ(Run("Open Table \"" + folder_ + "/pattern.tab\" As pattern"), "");
    // 400 x 300 pixels.
    ASSERT_EQ(Run("Map From pattern Width 300 Units \"pt\" Height 225 Units \"pt\""), "");
    window_ = cv::GetTopWindowOfType(cv::kWinMap);
    map_ = cv::GetMapRecord(window_);
    ASSERT_NE(map_, nullptr);
    ASSERT_EQ(map_->clientWidth, 400);
    ASSERT_EQ(map_->clientHeight, 300);
  }
  void TearDown() override {
    cv::CloseAllAppWindows();
    cv::CloseAllTables();
    cv::ClearErrors();
    cv::SetErrorReportMode(1);
  }
  // "" when the statement ran clean, else what it posted.
  static std::string Run(const std::string &text) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(text.c_str(), 0);
    std::string posted;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) posted += std::to_string(e.id) + " " + e.arg1 + " " + e.arg2 + "\n";
    cv::ClearErrors();
    return ok ? posted : "failed: " + posted;
  }
  // "" when the statement ran and posted nothing but warnings.
  static std::string RunWarned(const std::string &text) {
    cv::ClearErrors();
    const int ok = cv::RunStatementQuiet(text.c_str(), 0);
    const bool warnings = cv::GetErrorStack()->postCount == 0 || cv::OnlyWarningsPosted();
    std::string posted;
    for (const cvtest::PostedError &e : cvtest::PostedErrors()) posted += std::to_string(e.id) + " " + e.arg1 + "\n";
    cv::ClearErrors();
    return ok && warnings ? "" : "failed: " + posted;
  }
  void ShowView(const cv::DblRect &view) {
    cv::SetMapViewRect(window_, map_, &view, 1, 0);
    ASSERT_NEAR(map_->view.x1, view.x1, 1e-9 * std::fabs(view.x1) + 1e-12);
    ASSERT_NEAR(map_->view.y2, view.y2, 1e-9 * std::fabs(view.y2) + 1e-12);
    ASSERT_NEAR(map_->view.x2, view.x2, 1e-9 * std::fabs(view.x2) + 1e-12);
    ASSERT_NEAR(map_->view.y1, view.y1, 1e-9 * std::fabs(view.y1) + 1e-12);
  }
  Picture Save(const std::string &name, const std::string &type = "PNG") {
    const std::string path = folder_ + "/" + name;
    EXPECT_EQ(Run("Save Window " + std::to_string(static_cast<long long>(window_)) + " As \"" + path +
                  "\" Type \"" + type + "\""),
              "");
    Picture p;
    EXPECT_TRUE(ReadPicture(path, &p)) << path;
    return p;
  }
  std::string folder_;
  cv::FwObject window_ = 0;
  cv::MapWindowRecord *map_ = nullptr;
};

TEST_F(RasterLayerDrawing, AUtmImageInALonLatMapIsWithinOnePixelOfGdalsWarp) {
  ASSERT_EQ(Run("Set Map CoordSys Earth Projection 1, 104 Image Reprojection Always Resampling NearestNeighbor"), "");
  ASSERT_NO_FATAL_FAILURE(ShowView(kLonLatView));
  const Picture ours = Save("lonlat.png");
  Picture gdal;
  ASSERT_TRUE(ReadPicture(kData + "warp_lonlat.png", &gdal));
  ASSERT_EQ(ours.width, gdal.width);
  ASSERT_EQ(ours.height, gdal.height);
  int compared = 0, offByMore = 0, missing = 0, extra = 0;
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x) {
      int ox = 0, oy = 0, gx = 0, gy = 0;
      const bool drawn = PatternPixel(ours.At(x, y), &ox, &oy);
      const bool shown = PatternPixel(gdal.At(x, y), &gx, &gy);
      if (drawn && shown) {
        ++compared;
        if (std::abs(ox - gx) > 1 || std::abs(oy - gy) > 1) ++offByMore;
      } else if (shown) {
        ++missing;
      } else if (drawn) {
        ++extra;
      }
    }
  // The image covers about a third of the view; its outline may differ by a pixel.
  EXPECT_GT(compared, 30000);
  EXPECT_EQ(offByMore, 0);
  EXPECT_LT(missing + extra, 2 * (ours.width + ours.height));
}

TEST_F(RasterLayerDrawing, InTheImagesOwnSystemThePictureIsExact) {
  for (const char *mode : {"None", "Always"}) {
    ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection " + mode + " Resampling NearestNeighbor"), "");
    ASSERT_NO_FATAL_FAILURE(ShowView(kUtmView));
    const Picture ours = Save(std::string("identity_") + mode + ".png");
    Picture gdal;
    ASSERT_TRUE(ReadPicture(kData + "warp_identity.png", &gdal));
    ASSERT_EQ(ours.width, gdal.width);
    int differ = 0;
    for (int y = 0; y < ours.height; ++y)
      for (int x = 0; x < ours.width; ++x) differ += ours.At(x, y) != gdal.At(x, y);
    EXPECT_EQ(differ, 0) << mode;
    // The other picture types draw the same.
    const Picture bmp = Save(std::string("identity_") + mode + ".bmp", "BMP");
    EXPECT_TRUE(bmp.pixels == ours.pixels) << mode;
    EXPECT_EQ(map_->rasterReprojection, std::string(mode) == "Always" ? 1 : 0);
  }
}

// An image whose first row is its southern one (control points that mirror it, as a south-up
// file's georeference gives) is drawn mirrored: each row lands where its points put it.
TEST_F(RasterLayerDrawing, AnImageRegisteredSouthUpIsDrawnMirrored) {
  const cv::DblRect whole{694000, 4991000, 706000, 5000000};
  ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection None Resampling NearestNeighbor"), "");
  ASSERT_NO_FATAL_FAILURE(ShowView(whole));
  const Picture upright = Save("upright.png");
  fs::copy_file(kData + "utm_pattern.tif", folder_ + "/mirrored.tif", fs::copy_options::overwrite_existing);
  ASSERT_EQ(Run("Register Table \"" + folder_ + "/mirrored.tif\" Type \"Raster\" ControlPoints (694000, 4991000) (0, 0), "
                "(706000, 4991000) (400, 0), (694000, 5000000) (0, 300) " + kUtm + " Into \"" + folder_ +
                "/mirrored.tab\""),
            "");
  ASSERT_EQ(Run("Open Table \"" + folder_ + "/mirrored.tab\" As mirrored"), "");
  cv::CloseAllAppWindows();
  ASSERT_EQ(Run("Map From mirrored Width 300 Units \"pt\" Height 225 Units \"pt\""), "");
  window_ = cv::GetTopWindowOfType(cv::kWinMap);
  map_ = cv::GetMapRecord(window_);
  ASSERT_NE(map_, nullptr);
  for (const char *mode : {"None", "Always"}) {
    ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection " + mode + " Resampling NearestNeighbor"), "");
    ASSERT_NO_FATAL_FAILURE(ShowView(whole));
    const Picture mirrored = Save(std::string("mirrored_") + mode + ".png");
    ASSERT_EQ(mirrored.width, upright.width);
    ASSERT_EQ(mirrored.height, upright.height);
    int differ = 0;
    for (int y = 0; y < mirrored.height; ++y)
      for (int x = 0; x < mirrored.width; ++x) differ += mirrored.At(x, y) != upright.At(x, upright.height - 1 - y);
    EXPECT_EQ(differ, 0) << mode;
  }
}

TEST_F(RasterLayerDrawing, TheLayersTransparentColourIsLeftOutWhileItUsesItsOwnSettings) {
  ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection None Resampling NearestNeighbor"), "");
  ASSERT_NO_FATAL_FAILURE(ShowView(kUtmView));
  // Image pixel (150, 100) lands on device pixels (100..101, 100..101); its right neighbour
  // on (102..103, 100..101).
  const std::uint32_t colour = 150u << 16 | 100u << 8 | 64u;
  ASSERT_EQ(Run("Set Map Layer 1 Transparency On Color " + std::to_string(colour)), "");
  cv::LayerRecord *layer = cv::GetMapLayer(map_, 0);
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->flags & cv::kLayerOwnRasterDisplay);
  const Picture own = Save("own.png");
  for (const int x : {100, 101})
    for (const int y : {100, 101}) EXPECT_EQ(own.At(x, y), 0xFFFFFFu) << x << "," << y;
  EXPECT_EQ(own.At(102, 100), 151u << 16 | 100u << 8 | 64u);
  // Its own settings kept but not in use: the table's, which leave nothing out.
  layer->flags &= ~cv::kLayerOwnRasterDisplay;
  const Picture table = Save("table.png");
  EXPECT_EQ(table.At(100, 100), colour);
  EXPECT_EQ(table.At(101, 101), colour);
}

TEST_F(RasterLayerDrawing, ATranslucentImageShowsWhatLiesBelow) {
  ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection None Resampling NearestNeighbor"), "");
  ASSERT_NO_FATAL_FAILURE(ShowView(kUtmView));
  ASSERT_EQ(Run("Set Map Layer 1 Alpha 128"), "");
  const Picture half = Save("half.png");
  // Image pixel (150, 100) at device (100, 100), half over the white paper.
  const int image[3] = {150, 100, 64};
  for (int c = 0; c < 3; ++c) {
    const int got = (half.At(100, 100) >> (16 - 8 * c)) & 255;
    const int expected = (image[c] * 128 + 255 * 127) / 255;
    EXPECT_NEAR(got, expected, 2) << c;
  }
}

// A web map layer is drawn by its runtime's image, never by the table's file: one whose
// runtime is missing (its description never loaded) draws nothing, not the image.
TEST_F(RasterLayerDrawing, AWebMapLayerWithoutItsRuntimeDrawsNothingOfTheFile) {
  cv::RasterTableRecord *record = cv::GetTableRasterRecord(cv::FindTable("pattern"));
  ASSERT_NE(record, nullptr);
  const std::int32_t kind = record->kind;
  record->kind = cv::kRasterWms;
  const Picture p = Save("wms.png");
  record->kind = kind;
  ASSERT_EQ(p.width, 400);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      int px = 0, py = 0;
      ASSERT_FALSE(PatternPixel(p.At(x, y), &px, &py)) << x << "," << y;
    }
}

TEST_F(RasterLayerDrawing, PrintsAndLayoutFramesShowTheImage) {
  ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection None Resampling NearestNeighbor"), "");
  ASSERT_NO_FATAL_FAILURE(ShowView(kUtmView));
  const std::string map = std::to_string(static_cast<long long>(window_));
  // Printed into a PDF file: the picture goes in as an image of the page.
  const std::string pdf = folder_ + "/map.pdf";
  ASSERT_EQ(Run("PrintWin Window " + map + " File \"" + pdf + "\" Overwrite"), "");
  EXPECT_NE(cvtest::ReadWhole(pdf).find("/Subtype /Image"), std::string::npos);
  // A layout frame of the map, saved as a picture.
  ASSERT_EQ(Run("Layout Width 6 Units \"in\" Height 5 Units \"in\""), "");
  const cv::FwObject layout = cv::GetTopWindowOfType(cv::kWinLayout);
  ASSERT_NE(layout, 0);
  const std::string id = std::to_string(static_cast<long long>(layout));
  ASSERT_EQ(Run("Set CoordSys Layout Units \"in\""), "");
  ASSERT_EQ(Run("Create Frame Into Window " + id + " (1, 1) (5, 4) From Window " + map), "");
  const std::string path = folder_ + "/layout.png";
  ASSERT_EQ(Run("Save Window " + id + " As \"" + path + "\" Type \"PNG\""), "");
  Picture picture;
  ASSERT_TRUE(ReadPicture(path, &picture));
  int pattern = 0;
  for (const std::uint32_t p : picture.pixels) {
    int x = 0, y = 0;
    pattern += PatternPixel(p, &x, &y);
  }
  // The frame's part of the page is the image's (without the drawing, none of it is).
  EXPECT_GT(pattern, 10000);
}

// The engine's drawings counted on their way to the real engine.
int g_engineDraws = 0;
const CvRasterEngine *g_realEngine = nullptr;
long long g_largestDestination = 0;
int CountedDraw(void *image, const CvRasterDrawRequest *request) {
  ++g_engineDraws;
  const CvRasterRect &d = request->destination;
  g_largestDestination = std::max(g_largestDestination, static_cast<long long>(d.right - d.left) * (d.bottom - d.top));
  return g_realEngine->draw(image, request);
}

// The engine's drawings counted while it lives.
struct CountedEngine {
  CvRasterEngine counted{};
  bool ok = false;
  CountedEngine() {
    cv::RasterEngine *engine = cv::GetRasterEngine();
    if (!engine || !engine->ops) return;
    g_realEngine = engine->ops;
    counted = *g_realEngine;
    counted.draw = &CountedDraw;
    cv::UseRasterEngineOperations(&counted);
    g_engineDraws = 0;
    g_largestDestination = 0;
    ok = true;
  }
  ~CountedEngine() {
    if (ok) cv::UseRasterEngineOperations(g_realEngine);
  }
};

TEST_F(RasterLayerDrawing, ACloseZoomDrawsOnlyThePaintedPixels) {
  CountedEngine engine;
  ASSERT_TRUE(engine.ok);
  for (const char *mode : {"None", "Always"}) {
    ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection " + mode + " Resampling NearestNeighbor"), "");
    // 4 m by 3 m inside image pixel (200, 150), which covers 700000..700030 east and
    // 4995470..4995500 north: one image pixel is 3,000 device pixels wide.
    ASSERT_NO_FATAL_FAILURE(ShowView({700010, 4995481.75, 700014, 4995484.75}));
    g_largestDestination = 0;
    const Picture ours = Save(std::string("close_") + mode + ".png");
    int others = 0;
    for (const std::uint32_t p : ours.pixels) others += p != (200u << 16 | 150u << 8 | 64u);
    EXPECT_EQ(others, 0) << mode;
    EXPECT_GT(g_largestDestination, 0) << mode;
    EXPECT_LE(g_largestDestination, 400 * 300) << mode;
  }
  // Reprojected, the mesh's cells cover the painted rectangle alone.
  ASSERT_EQ(Run("Set Map CoordSys Earth Projection 1, 104 Image Reprojection Always Resampling NearestNeighbor"), "");
  const double lon = 11.54, lat = 45.085, half = 0.00000005;   // about 8 mm across
  ASSERT_NO_FATAL_FAILURE(ShowView({lon - half, lat - half * 0.75 * std::cos(lat * M_PI / 180),
                                    lon + half, lat + half * 0.75 * std::cos(lat * M_PI / 180)}));
  g_largestDestination = 0;
  const Picture ours = Save("close_lonlat.png");
  EXPECT_EQ(ours.At(0, 0), ours.At(399, 299));   // one image pixel fills the view
  const cv::RasterWarpMesh *mesh = cv::GetMapLayer(map_, 0)->rasterMesh;
  ASSERT_NE(mesh, nullptr);
  EXPECT_GE(mesh->displayBounds[0], 0);
  EXPECT_GE(mesh->displayBounds[1], 0);
  EXPECT_LE(mesh->displayBounds[2], 400);
  EXPECT_LE(mesh->displayBounds[3], 300);
  EXPECT_LE(g_largestDestination, 400 * 300);
}

TEST_F(RasterLayerDrawing, AViewBesideTheImageMakesNoEngineCall) {
  CountedEngine engine;
  ASSERT_TRUE(engine.ok);
  ASSERT_EQ(Run(std::string("Set Map ") + kUtm + " Image Reprojection Always Resampling NearestNeighbor"), "");
  struct Case {
    cv::DblRect view;
    int draws;
  } const cases[] = {
      {{680000, 4991000, 692000, 5000000}, 0},   // wholly left of the image, which starts at 694000
      {{694000, 5001000, 706000, 5010000}, 0},   // above it
      {{690000, 4991000, 702000, 5000000}, 1},   // across its left edge
  };
  for (const Case &c : cases) {
    ASSERT_NO_FATAL_FAILURE(ShowView(c.view));
    g_engineDraws = 0;
    const Picture ours = Save("beside.png");
    EXPECT_EQ(g_engineDraws, c.draws) << c.view.x1 << " " << c.view.y1;
    int white = 0;
    for (const std::uint32_t p : ours.pixels) white += p == 0xFFFFFF;
    EXPECT_EQ(white == ours.width * ours.height, c.draws == 0) << c.view.x1;
  }
}

TEST_F(RasterLayerDrawing, AWorkspaceBringsThePictureBackPixelForPixel) {
  ASSERT_EQ(Run("Set Map CoordSys Earth Projection 1, 104 Image Reprojection Always Resampling NearestNeighbor"), "");
  ASSERT_NO_FATAL_FAILURE(ShowView(kLonLatView));
  const Picture before = Save("before.png");
  ASSERT_EQ(RunWarned("Save Workspace As \"" + folder_ + "/session.wor\""), "");
  const std::string text = cvtest::ReadWhole(folder_ + "/session.wor");
  EXPECT_NE(text.find("Image Reprojection Always Resampling NearestNeighbor"), std::string::npos) << text;
  cv::CloseAllAppWindows();
  cv::CloseAllTables();
  ASSERT_EQ(RunWarned("Run Application \"" + folder_ + "/session.wor\""), "");
  window_ = cv::GetTopWindowOfType(cv::kWinMap);
  map_ = cv::GetMapRecord(window_);
  ASSERT_NE(map_, nullptr);
  const Picture after = Save("after.png");
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.height, after.height);
  EXPECT_TRUE(before.pixels == after.pixels);
}

}  // namespace raster_layer_drawing_test
}  // namespace
