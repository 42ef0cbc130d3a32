// Drawing source rectangles into pixel buffers: against GDAL's own resampling (references
// made by scripts/make_raster_fixtures.sh), through warp meshes, with the display
// adjustments, and stopped by the break callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gdal.h>

#include "foundation/error_stack.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_interrupt.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_drawing.h"
#include "rasters/raster_images.h"
#include "rasters_support.h"
#include "test_support.h"

namespace {
namespace raster_image_drawing_test {

using rastertest::DataPath;
using rastertest::OpenImage;
using rastertest::Render;

std::uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
         (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

// The pixel GDAL's rendering of a file gives, as the engine shows it.
std::uint32_t Expected(const std::string &file, const std::string &raw, std::size_t i, std::size_t n) {
  auto band = [&](int b) { return static_cast<std::uint8_t>(raw[b * n + i]); };
  if (file == "rgb.tif") return Argb(255, band(0), band(1), band(2));
  if (file == "rgba.tif") return Argb(band(3), band(0), band(1), band(2));
  if (file == "palette.png") {
    const int v = band(0);
    return Argb(255, (v * 37) % 256, (v * 91) % 256, 255 - v);
  }
  const int v = band(0);   // grey.tif: nodata 0
  return v ? Argb(255, v, v, v) : 0;
}

TEST(RasterImageDrawing, SourceRectanglesMatchGdalsResampling) {
  const auto lines = rastertest::ReferenceLines("draws.txt");
  ASSERT_GE(lines.size(), 10u);
  for (const auto &w : lines) {
    SCOPED_TRACE(w[0] + " " + w[1] + " " + w[8]);
    OpenImage im(DataPath(w[0]));
    ASSERT_EQ(im.result, 1);
    const int sx = std::atoi(w[2].c_str()), sy = std::atoi(w[3].c_str());
    const int sw = std::atoi(w[4].c_str()), sh = std::atoi(w[5].c_str());
    const int ow = std::atoi(w[6].c_str()), oh = std::atoi(w[7].c_str());
    const bool cubic = w[1] == "cubic";
    int ok = 0;
    const auto pixels = Render(im.state(), {sx, sy, sx + sw, sy + sh}, ow, oh,
                               cubic ? CV_RASTER_CUBIC : CV_RASTER_NEAREST, &ok);
    ASSERT_EQ(ok, 1);
    const std::string raw = cvtest::ReadWhole(DataPath(w[8]));
    const std::size_t n = static_cast<std::size_t>(ow) * oh;
    ASSERT_GE(raw.size(), n);
    int wrong = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (pixels[i] != Expected(w[0], raw, i, n) && ++wrong == 1) ADD_FAILURE() << i << " " << std::hex << pixels[i] << " " << Expected(w[0], raw, i, n);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(RasterImageDrawing, ASourceReachingPastTheImageLeavesTheRestTransparent) {
  OpenImage im(DataPath("rgb.tif"));
  // Half the source left of the image: the left half of the buffer stays transparent, the
  // right half is the image's left half.
  const auto half = Render(im.state(), {-60, 0, 60, 80}, 240, 160);
  const auto inside = Render(im.state(), {0, 0, 60, 80}, 120, 160);
  int wrong = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x) {
      const std::uint32_t want = x < 120 ? 0u : inside[y * 120 + x - 120];
      if (half[y * 240 + x] != want) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // Wholly outside: nothing drawn, and no failure.
  int ok = 0;
  const auto none = Render(im.state(), {200, 0, 300, 80}, 50, 40, CV_RASTER_CUBIC, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(std::count(none.begin(), none.end(), 0u), 50 * 40);
}

// A mesh of columns x rows cells over the device rectangle whose image points are an affine
// function of the device points.
struct Mesh {
  cv::RasterWarpMesh record;
  std::vector<double> vertices;
  Mesh(int w, int h, int columns, int rows, double ax, double bx, double cx, double ay, double by, double cy,
       int resampling) {
    record.displayBounds[2] = w;
    record.displayBounds[3] = h;
    record.columns = columns;
    record.rows = rows;
    record.resampling = resampling;
    const std::size_t n = cv::RasterWarpMeshVertexCount(record);
    vertices.resize(4 * n);
    for (int r = 0; r <= rows; ++r)
      for (int c = 0; c <= columns; ++c) {
        const std::size_t k = static_cast<std::size_t>(r) * (columns + 1) + c;
        const double x = static_cast<double>(w) * c / columns, y = static_cast<double>(h) * r / rows;
        vertices[2 * k] = x;
        vertices[2 * k + 1] = y;
        vertices[2 * (n + k)] = ax + bx * x + cx * y;
        vertices[2 * (n + k) + 1] = ay + by * x + cy * y;
      }
  }
};

std::vector<std::uint32_t> RenderMesh(cv::RasterImageState *s, const Mesh &m, CvRasterRect source, int w, int h,
                                      int *ok) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  CvRasterWarpMesh warp{};
  std::copy(m.record.displayBounds, m.record.displayBounds + 4, warp.displayBounds);
  warp.columns = m.record.columns;
  warp.rows = m.record.rows;
  warp.resampling = m.record.resampling;
  CvRasterDrawRequest r{};
  r.source = source;
  r.destination = {0, 0, w, h};
  r.pixels = pixels.data();
  r.stride = w;
  r.contrast = r.brightness = 50;
  r.alpha = 255;
  r.mesh = &warp;
  r.meshVertices = m.vertices.data();
  *ok = rastertest::EngineOps()->draw(s->image, &r);
  return pixels;
}

TEST(RasterImageDrawing, AnAffineMeshDrawsAsPlainScaling) {
  OpenImage im(DataPath("rgb.tif"));
  // Twice the size, upside down: device (x, y) shows image (x / 2, 80 - y / 2).
  const Mesh mesh(240, 160, 4, 3, 0, 0.5, 0, 80, 0, -0.5, CV_RASTER_NEAREST);
  int ok = 0;
  const auto warped = RenderMesh(im.state(), mesh, {0, 0, 120, 80}, 240, 160, &ok);
  ASSERT_EQ(ok, 1);
  const auto plain = Render(im.state(), {0, 0, 120, 80}, 240, 160);
  int wrong = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 240; ++x)
      if (warped[y * 240 + x] != plain[(159 - y) * 240 + x]) ++wrong;
  EXPECT_EQ(wrong, 0);
}

// The bytes this process has read from files so far (the kernel's count).
std::int64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::int64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

// An RGB GeoTIFF of side x side pixels whose pixels say where they are: red the column of 8
// pixels, green the row of 8, blue the sum, so a sample taken from a wrong row or column shows.
std::uint32_t Pattern(int x, int y) { return Argb(255, (x / 8) % 251, (y / 8) % 241, ((x / 8) + (y / 8)) % 256); }

void MakePatternImage(const std::string &path, int side) {
  GDALAllRegister();
  GDALDriverH gtiff = GDALGetDriverByName("GTiff");
  GDALDatasetH ds = gtiff ? GDALCreate(gtiff, path.c_str(), side, side, 3, GDT_Byte, nullptr) : nullptr;
  ASSERT_NE(ds, nullptr);
  std::vector<std::uint8_t> row(side);
  for (int band = 0; band < 3; ++band)
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) row[x] = static_cast<std::uint8_t>(Pattern(x, y) >> (16 - 8 * band));
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(ds, band + 1), GF_Write, 0, y, side, 1, row.data(), side, 1, GDT_Byte,
                             0, 0),
                CE_None);
    }
  GDALClose(ds);
}

// A large image turned across the map: its picture is too large to keep whole, so each band
// of destination rows samples rows of it that earlier bands read (an image turned by less
// than a right angle, or by more so that the bands climb the image), or, when whole rows of
// a band's reach are more than the image cache allows, the part it samples read for it
// alone. Every drawn pixel is the image's pixel under its position. The image's pixels say
// where they are: red the column of 8 pixels, green the row of 8, blue the sum, so a sample
// taken from a wrong row or column of the picture shows.
TEST(RasterImageDrawing, ATurnedImageTooLargeToKeepIsSampledWhereEachPositionFalls) {
  constexpr int kSide = 2400;
  const std::string folder = cvtest::FreshFolder("raster-turned-image");
  const std::string path = folder + "/turned.tif";
  MakePatternImage(path, kSide);
  OpenImage im(path);
  ASSERT_EQ(im.result, 1);
  struct Case {
    double degrees;
    std::int64_t imageCacheKb;   // 0: the default
  };
  // 11 MB holds the part of the image each band samples but not its whole rows at 30 and 80
  // degrees; the default holds all the bands need.
  for (const Case c : {Case{30, 0}, Case{80, 0}, Case{150, 0}, Case{30, 11 * 1024}, Case{80, 11 * 1024}}) {
    SCOPED_TRACE(std::to_string(c.degrees) + " degrees, image cache " + std::to_string(c.imageCacheKb) + " KB");
    if (c.imageCacheKb) rastertest::EngineOps()->setCacheSizes(1 << 20, c.imageCacheKb);
    // Device (x, y) shows the image point turned about the middle of both.
    const double a = c.degrees * 3.141592653589793 / 180, co = std::cos(a), si = std::sin(a);
    const double m = kSide / 2.0;
    const Mesh mesh(kSide, kSide, 8, 8, m - co * m + si * m, co, -si, m - si * m - co * m, si, co, CV_RASTER_NEAREST);
    int ok = 0;
    const std::int64_t before = BytesReadSoFar();
    const auto pixels = RenderMesh(im.state(), mesh, {0, 0, kSide, kSide}, kSide, kSide, &ok);
    const std::int64_t read = BytesReadSoFar() - before;
    if (c.imageCacheKb) cv::SetRasterCacheSizes();
    ASSERT_EQ(ok, 1) << cvtest::FirstErrorText();
    // Held rows are read once: the file (17 MB) once and a little over, however the bands'
    // reaches overlap.
    if (!c.imageCacheKb) { EXPECT_LT(read, 3 * kSide * kSide * 5 / 4) << read; }
    int wrong = 0, drawn = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        const double ix = m - co * m + si * m + co * px - si * py, iy = m - si * m - co * m + si * px + co * py;
        const std::uint32_t got = pixels[static_cast<std::size_t>(y) * kSide + x];
        // Positions within a hair of a pixel's edge may fall either side of it.
        auto near = [](double v) { return std::fabs(v / 8 - std::round(v / 8)) < 0.002; };
        if (ix < 0.01 || iy < 0.01 || ix > kSide - 0.01 || iy > kSide - 0.01 || near(ix) || near(iy)) continue;
        ++drawn;
        if (got != Pattern(static_cast<int>(ix), static_cast<int>(iy)) && ++wrong <= 3)
          ADD_FAILURE() << x << "," << y << " shows " << std::hex << got << " for image " << std::dec << ix << ","
                        << iy;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, kSide * kSide / 2);
  }
}

// A drawing by the nearest neighbour at a lower density than the one before (the view zoomed
// out, a window saved smaller than shown) samples the finer picture that drawing kept and
// reads nothing more of the file; each pixel is the image's within one cell of that picture.
TEST(RasterImageDrawing, AZoomedOutDrawingSamplesTheFinerPictureKeptBefore) {
  constexpr int kSide = 2400;
  const std::string folder = cvtest::FreshFolder("raster-zoomed-out");
  MakePatternImage(folder + "/zoomed.tif", kSide);
  OpenImage im(folder + "/zoomed.tif");
  ASSERT_EQ(im.result, 1);
  int ok = 0;
  // Three image pixels a device pixel, then five, through meshes of the whole image.
  const Mesh fine(800, 800, 4, 4, 0, 3, 0, 0, 0, 3, CV_RASTER_NEAREST);
  RenderMesh(im.state(), fine, {0, 0, kSide, kSide}, 800, 800, &ok);
  ASSERT_EQ(ok, 1);
  const Mesh coarse(480, 480, 4, 4, 0, 5, 0, 0, 0, 5, CV_RASTER_NEAREST);
  const std::int64_t before = BytesReadSoFar();
  const auto pixels = RenderMesh(im.state(), coarse, {0, 0, kSide, kSide}, 480, 480, &ok);
  EXPECT_LT(BytesReadSoFar() - before, 64 * 1024);
  ASSERT_EQ(ok, 1);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 480; ++x) {
      const double ix = 5 * (x + 0.5), iy = 5 * (y + 0.5);
      const std::uint32_t got = pixels[static_cast<std::size_t>(y) * 480 + x];
      bool near = false;
      for (int dy = -3; dy <= 3 && !near; ++dy)
        for (int dx = -3; dx <= 3 && !near; ++dx)
          near = got == Pattern(std::clamp(static_cast<int>(ix) + dx, 0, kSide - 1),
                                std::clamp(static_cast<int>(iy) + dy, 0, kSide - 1));
      if (!near && ++wrong <= 3) ADD_FAILURE() << x << "," << y << " shows " << std::hex << got;
    }
  EXPECT_EQ(wrong, 0);
}

// A bent mesh (its cells unlike one another) over a picture kept whole, by the nearest
// neighbour: each device pixel shows the image pixel under its cell's bilinear position, and
// the pixels whose positions fall off the image on either side stay transparent.
TEST(RasterImageDrawing, ABentMeshShowsTheImagePixelUnderEachCellsPosition) {
  constexpr int kSide = 300, kWidth = 320, kHeight = 240, kColumns = 5, kRows = 4;
  const std::string folder = cvtest::FreshFolder("raster-bent-mesh");
  MakePatternImage(folder + "/bent.tif", kSide);
  OpenImage im(folder + "/bent.tif");
  ASSERT_EQ(im.result, 1);
  auto imageX = [](double x, double y) { return -30 + 0.9 * x + 0.0006 * x * y; };
  auto imageY = [](double x, double y) { return 20 + 0.85 * y + 0.0004 * x * x; };
  Mesh mesh(kWidth, kHeight, kColumns, kRows, 0, 0, 0, 0, 0, 0, CV_RASTER_NEAREST);
  const std::size_t n = cv::RasterWarpMeshVertexCount(mesh.record);
  for (std::size_t k = 0; k < n; ++k) {
    const double x = mesh.vertices[2 * k], y = mesh.vertices[2 * k + 1];
    mesh.vertices[2 * (n + k)] = imageX(x, y);
    mesh.vertices[2 * (n + k) + 1] = imageY(x, y);
  }
  int ok = 0;
  const auto pixels = RenderMesh(im.state(), mesh, {0, 0, kSide, kSide}, kWidth, kHeight, &ok);
  ASSERT_EQ(ok, 1) << cvtest::FirstErrorText();
  const double cellW = static_cast<double>(kWidth) / kColumns, cellH = static_cast<double>(kHeight) / kRows;
  int wrong = 0, drawn = 0, clear = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const int c = static_cast<int>(px / cellW), r = static_cast<int>(py / cellH);
      const double u = px / cellW - c, v = py / cellH - r;
      auto at = [&](int cc, int rr, int k) {
        return mesh.vertices[2 * (n + static_cast<std::size_t>(rr) * (kColumns + 1) + cc) + k];
      };
      double pos[2];
      for (int k = 0; k < 2; ++k)
        pos[k] = (at(c, r, k) * (1 - u) + at(c + 1, r, k) * u) * (1 - v) +
                 (at(c, r + 1, k) * (1 - u) + at(c + 1, r + 1, k) * u) * v;
      const double ix = pos[0], iy = pos[1];
      const std::uint32_t got = pixels[static_cast<std::size_t>(y) * kWidth + x];
      auto near = [](double w) { return std::fabs(w / 8 - std::round(w / 8)) < 0.01; };
      if (std::fabs(ix) < 0.01 || std::fabs(ix - kSide) < 0.01 || near(ix) || near(iy)) continue;
      if (ix < 0 || ix > kSide) {
        ++clear;
        if (got != 0u && ++wrong <= 3) ADD_FAILURE() << x << "," << y << " drawn off the image: " << std::hex << got;
        continue;
      }
      ++drawn;
      if (got != Pattern(static_cast<int>(ix), static_cast<int>(iy)) && ++wrong <= 3)
        ADD_FAILURE() << x << "," << y << " shows " << std::hex << got << " for image " << std::dec << ix << "," << iy;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(drawn, kWidth * kHeight / 2);
  EXPECT_GT(clear, kHeight * 10);
}

TEST(RasterImageDrawing, AMeshLeavesWhatItDoesNotCoverTransparent) {
  OpenImage im(DataPath("rgb.tif"));
  // Device pixels map to image points left of the image for x < 40.
  const Mesh mesh(100, 50, 2, 2, -40, 1, 0, 10, 0, 1, CV_RASTER_CUBIC);
  int ok = 0;
  const auto pixels = RenderMesh(im.state(), mesh, {0, 0, 120, 80}, 100, 50, &ok);
  ASSERT_EQ(ok, 1);
  for (int y = 0; y < 50; ++y) {
    EXPECT_EQ(pixels[y * 100 + 39], 0u);
    EXPECT_EQ(pixels[y * 100 + 45] >> 24, 255u) << y;
  }
}

TEST(RasterImageDrawing, CubicMeshesAgreeWithGdalsCubicWithinALevel) {
  OpenImage im(DataPath("rgb.tif"));
  // The draw_7 reference: the whole image at twice its size by cubic convolution.
  const Mesh mesh(240, 160, 3, 2, 0, 0.5, 0, 0, 0, 0.5, CV_RASTER_CUBIC);
  int ok = 0;
  const auto pixels = RenderMesh(im.state(), mesh, {0, 0, 120, 80}, 240, 160, &ok);
  ASSERT_EQ(ok, 1);
  const std::string raw = cvtest::ReadWhole(DataPath("draw_7.raw"));
  const std::size_t n = 240 * 160;
  ASSERT_EQ(raw.size(), 3 * n);
  int far = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (int b = 0; b < 3; ++b) {
      const int mine = (pixels[i] >> (16 - 8 * b)) & 0xFF;
      if (std::abs(mine - static_cast<std::uint8_t>(raw[b * n + i])) > 2) ++far;
    }
  }
  EXPECT_LT(far, static_cast<int>(n) / 50);   // image edges are extended differently
}

TEST(RasterImageDrawing, ACubicMeshShrinkingTheImageKeepsItsFlatAreas) {
  OpenImage im(DataPath("rgb.tif"));
  // The draw_10 reference: the whole image at a quarter of its size by cubic convolution.
  const Mesh mesh(30, 20, 2, 2, 0, 4, 0, 0, 0, 4, CV_RASTER_CUBIC);
  int ok = 0;
  const auto pixels = RenderMesh(im.state(), mesh, {0, 0, 120, 80}, 30, 20, &ok);
  ASSERT_EQ(ok, 1);
  const std::string raw = cvtest::ReadWhole(DataPath("draw_10.raw"));
  const int w = 30, h = 20;
  const std::size_t n = static_cast<std::size_t>(w) * h;
  ASSERT_EQ(raw.size(), 3 * n);
  auto ref = [&](int x, int y) { return Expected("rgb.tif", raw, static_cast<std::size_t>(y) * w + x, n); };
  int flat = 0, wrong = 0;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x) {
      bool uniform = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) uniform = uniform && ref(x + dx, y + dy) == ref(x, y);
      if (!uniform) continue;
      ++flat;
      if (pixels[static_cast<std::size_t>(y) * w + x] != ref(x, y)) ++wrong;
    }
  EXPECT_GT(flat, 50);
  EXPECT_EQ(wrong, 0);
}

struct Adjustment {
  const char *what;
  int grey, contrast, brightness, alpha;
  int inR, inG, inB;
  std::uint32_t out;
};

TEST(RasterImageDrawing, AdjustmentsFollowTheirFormula) {
  const Adjustment cases[] = {
      {"neutral", 0, 50, 50, 255, 232, 164, 16, Argb(255, 232, 164, 16)},
      {"grey", 1, 50, 50, 255, 232, 164, 16, Argb(255, 167, 167, 167)},   // (299*232+587*164+114*16)/1000
      {"brightness 100", 0, 50, 100, 255, 232, 164, 16, Argb(255, 255, 255, 255)},
      {"brightness 75", 0, 50, 75, 255, 100, 20, 0, Argb(255, 228, 148, 128)},
      {"brightness 0", 0, 50, 0, 255, 232, 164, 16, Argb(255, 0, 0, 0)},
      {"contrast 25", 0, 25, 50, 255, 232, 164, 16, Argb(255, 180, 146, 72)},
      {"contrast 75", 0, 75, 50, 255, 160, 120, 16, Argb(255, 192, 112, 0)},
      {"contrast 0", 0, 0, 50, 255, 232, 164, 16, Argb(255, 128, 128, 128)},
      {"alpha 128", 0, 50, 50, 128, 232, 164, 16, Argb(128, 232, 164, 16)},
  };
  for (const Adjustment &c : cases) {
    SCOPED_TRACE(c.what);
    std::uint8_t rgb[3];
    ASSERT_EQ(rastertest::EngineOps()->displayedColour(cv::RgbToColor(c.inR, c.inG, c.inB), c.grey, c.contrast,
                                                        c.brightness, rgb),
              1);
    if (c.alpha == 255) { EXPECT_EQ(cv::RgbToColor(rgb[0], rgb[1], rgb[2]), c.out & 0xFFFFFFu); }
  }
  // The same in drawing: pixel (30, 20) of rgb.tif is (232, 164, 16).
  OpenImage im(DataPath("rgb.tif"));
  for (const Adjustment &c : cases) {
    if (c.inR != 232 || c.inG != 164) continue;
    SCOPED_TRACE(c.what);
    std::uint32_t pixel = 0;
    CvRasterDrawRequest r{};
    r.source = {30, 20, 31, 21};
    r.destination = {0, 0, 1, 1};
    r.pixels = &pixel;
    r.stride = 1;
    r.grey = c.grey;
    r.contrast = c.contrast;
    r.brightness = c.brightness;
    r.alpha = c.alpha;
    r.resampling = CV_RASTER_NEAREST;
    ASSERT_EQ(rastertest::EngineOps()->draw(im.state()->image, &r), 1);
    EXPECT_EQ(pixel, c.out);
  }
}

TEST(RasterImageDrawing, TheTransparentColourAndNodataDrawNothing) {
  OpenImage im(DataPath("rgb.tif"));
  std::vector<std::uint32_t> pixels(120 * 80);
  CvRasterDrawRequest r{};
  r.source = {0, 0, 120, 80};
  r.destination = {0, 0, 120, 80};
  r.pixels = pixels.data();
  r.stride = 120;
  r.contrast = r.brightness = 50;
  r.alpha = 255;
  r.transparencyMode = 1;
  r.transparentColour = 0xE8A410;   // (232, 164, 16)
  r.resampling = CV_RASTER_NEAREST;
  ASSERT_EQ(rastertest::EngineOps()->draw(im.state()->image, &r), 1);
  EXPECT_EQ(pixels[20 * 120 + 30], 0u);
  EXPECT_EQ(pixels[40 * 120 + 60], Argb(255, 240, 200, 10));
  // The grey image's nodata (0) is transparent; the ASCII grid's -9999 too.
  OpenImage grey(DataPath("grey.tif"));
  auto g = Render(grey.state(), {0, 0, 120, 80}, 120, 80);
  EXPECT_EQ(g[0], 0u);
  EXPECT_EQ(g[20 * 120 + 30], Argb(255, 16, 16, 16));
  OpenImage grid(DataPath("area.asc"));
  auto a = Render(grid.state(), {0, 0, 60, 40}, 60, 40);
  EXPECT_EQ(a[0], 0u);
  EXPECT_EQ(a[10 * 60 + 15] >> 24, 255u);
}

TEST(RasterImageDrawing, TheBindingPutsThePictureOnTheTarget) {
  OpenImage im(DataPath("rgb.tif"));
  cv::FwObject target = cv::CreateImageDrawTarget(60, 40);
  const cv::IntRect source{0, 0, 120, 80}, destination{0, 0, 60, 40};
  ASSERT_EQ(cv::DrawRasterImage(im.state(), &source, 0, target, &destination, 0, 0, nullptr, nullptr, 0, 50, 50,
                                255),
            1);
  const auto mine = Render(im.state(), {0, 0, 120, 80}, 60, 40);
  EXPECT_EQ(cv::GetDrawPixel(target, 15, 10), mine[10 * 60 + 15] & 0xFFFFFFu);
  EXPECT_EQ(cv::GetDrawPixel(target, 30, 20), mine[20 * 60 + 30] & 0xFFFFFFu);
  cv::DestroyDrawTarget(target);
}

int g_polls = 0;

TEST(RasterImageDrawing, TheBreakCallbackStopsDrawing) {
  OpenImage im(DataPath("rgb.tif"));
  std::vector<std::uint32_t> pixels(400 * 300);
  CvRasterDrawRequest r{};
  r.source = {0, 0, 120, 80};
  r.destination = {0, 0, 400, 300};
  r.pixels = pixels.data();
  r.stride = 400;
  r.contrast = r.brightness = 50;
  r.alpha = 255;
  r.resampling = CV_RASTER_NEAREST;
  g_polls = 0;
  r.breakPoll = [] { return ++g_polls >= 2 ? 1 : 0; };
  EXPECT_EQ(rastertest::EngineOps()->draw(im.state()->image, &r), 0);
  EXPECT_EQ(g_polls, 2);
  EXPECT_EQ(rastertest::EngineOps()->lastError(im.state()->image), CV_RASTER_ERROR_STOPPED);
  EXPECT_NE(pixels[10 * 400 + 100], 0u);     // the first block was drawn
  EXPECT_EQ(pixels[299 * 400 + 100], 0u);    // the last was not
}

TEST(RasterImageDrawing, TheBindingStopsWhenTheUserBreaks) {
  OpenImage im(DataPath("rgb.tif"));
  const cv::IntRect source{0, 0, 120, 80}, destination{0, 0, 120, 80};
  EXPECT_EQ(cv::RasterDrawBreakCallback(), 0);
  cv::RaiseFwTermination();   // every break poll now says stop
  EXPECT_EQ(cv::RasterDrawBreakCallback(), 1);
  EXPECT_EQ(cv::DrawRasterImage(im.state(), &source, 0, 0, &destination, 0, 0, nullptr, nullptr, 0, 50, 50, 255), 0);
  cv::ClearFwTermination();
  // The termination pressed Esc and Ctrl+Break too: taken back, so that no later drawing
  // of this program meets them at its next due poll.
  cv::GetFwAsyncKeyPressed(27);
  cv::GetFwAsyncKeyPressed(3);
  cv::DropFwPendingKeys();
  ASSERT_EQ(cvtest::PostedErrors().size(), 1u);
  EXPECT_EQ(cvtest::PostedErrors()[0].id, 1957u);
  EXPECT_EQ(cvtest::PostedErrors()[0].arg1, std::to_string(CV_RASTER_ERROR_STOPPED));
}

// A drawing handed over band by band (as on a window's or an export's picture) gives the
// pixels of the same drawing into one buffer, by plain scaling and through a mesh.
TEST(RasterImageDrawing, ABandedDrawingGivesTheWholeDrawingsPixels) {
  OpenImage im(DataPath("rgb.tif"));
  constexpr int kW = 240, kH = 700, kBand = 256;
  const Mesh mesh(kW, kH, 3, 5, 2, 0.45, 0.02, 1, 0.01, 0.11, CV_RASTER_NEAREST);
  for (const bool meshed : {false, true}) {
    SCOPED_TRACE(meshed ? "mesh" : "plain scaling");
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(kW) * kH), banded(whole.size(), 0xDEADBEEFu);
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(kW) * kBand);
    CvRasterWarpMesh warp{};
    std::copy(mesh.record.displayBounds, mesh.record.displayBounds + 4, warp.displayBounds);
    warp.columns = mesh.record.columns;
    warp.rows = mesh.record.rows;
    warp.resampling = mesh.record.resampling;
    CvRasterDrawRequest r{};
    r.source = {0, 0, 120, 80};
    r.destination = {0, 0, kW, kH};
    r.stride = kW;
    r.contrast = r.brightness = 50;
    r.alpha = 255;
    if (meshed) {
      r.mesh = &warp;
      r.meshVertices = mesh.vertices.data();
    }
    r.pixels = whole.data();
    ASSERT_EQ(rastertest::EngineOps()->draw(im.state()->image, &r), 1);
    struct Bands {
      std::vector<std::uint32_t> *out;
      int rows = 0;
    } bands{&banded};
    r.pixels = buffer.data();
    r.bandRows = kBand;
    r.rowsContext = &bands;
    r.rowsDone = [](void *context, std::uint32_t *pixels, int32_t first, int32_t count) {
      auto *b = static_cast<Bands *>(context);
      std::copy(pixels, pixels + static_cast<std::size_t>(count) * kW, b->out->begin() + static_cast<std::ptrdiff_t>(first) * kW);
      b->rows += count;
      return int32_t{1};
    };
    ASSERT_EQ(rastertest::EngineOps()->draw(im.state()->image, &r), 1);
    EXPECT_EQ(bands.rows, kH);
    EXPECT_TRUE(banded == whole);
  }
}

TEST(RasterImageDrawing, UnusableRequestsFailWithoutDrawing) {
  OpenImage im(DataPath("rgb.tif"));
  std::uint32_t pixel = 5;
  CvRasterDrawRequest r{};
  r.source = {0, 0, 120, 80};
  r.destination = {0, 0, 1, 1};
  r.pixels = &pixel;
  r.stride = 1;
  r.alpha = 255;
  const CvRasterDrawRequest base = r;
  const char *what[] = {"no pixels", "empty source", "empty destination", "short stride", "mesh without vertices",
                        "a band of fewer rows than the engine's"};
  CvRasterWarpMesh mesh{};
  mesh.columns = mesh.rows = 1;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(what[i]);
    r = base;
    if (i == 0) r.pixels = nullptr;
    if (i == 1) r.source.right = 0;
    if (i == 2) r.destination.right = 0;
    if (i == 3) r.stride = 0;
    if (i == 4) r.mesh = &mesh;
    if (i == 5) {
      r.bandRows = 16;
      r.rowsDone = [](void *, std::uint32_t *, int32_t, int32_t) { return int32_t{1}; };
    }
    EXPECT_EQ(rastertest::EngineOps()->draw(im.state()->image, &r), 0);
    EXPECT_EQ(rastertest::EngineOps()->lastError(im.state()->image), CV_RASTER_ERROR_ARGUMENT);
  }
}

}  // namespace raster_image_drawing_test
}  // namespace
