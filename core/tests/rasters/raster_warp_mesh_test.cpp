// The warp mesh of a reprojected image: how many pieces an edge needs, the one-cell mesh of
// an image in the map's own system, and the bound that every device pixel's interpolated
// image position keeps to the exact transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "rasters/raster_drawing.h"
#include "foundation/units.h"

namespace {
namespace raster_warp_mesh_test {

cv::CoordSysParams Wgs84(int units, const double proj[6]) {
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  cv::GetDatumParams(104, &p.datum);
  p.units = static_cast<std::uint16_t>(units);
  for (int i = 0; i < 6; ++i) p.proj[i] = proj ? proj[i] : 0.0;
  return p;
}

// An image's system: pixels to coordinates through x = x0 + px * size, y = y0 - py * size.
cv::CoordSys ImageSystem(int type, const cv::CoordSysParams &params, double x0, double y0, double size) {
  cv::CoordSys cs{};
  cv::MakeCoordSys(&cs, type, &params);
  double affine[12] = {size, 0, x0, 0, -size, y0};
  cv::InvertAffineCoefficients(affine, affine + 6);
  cv::SetCoordSysAffine(&cs, affine, 0);
  return cs;
}

cv::CoordSys LonLatDisplay(const cv::IntRect &device, const cv::DblRect &view) {
  cv::CoordSys cs{};
  const cv::CoordSysParams p = Wgs84(cv::kUnitDegree, nullptr);
  cv::MakeDisplayCoordSys(&cs, cv::kProjLongLat, &p, &device, &view);
  return cs;
}

// A 400 x 300 image of 30 m pixels in UTM zone 32 north, near 45.1 N 11.5 E: east of the
// zone's meridian, where north turns against the image's columns.
cv::CoordSys UtmImage() {
  const double utm[6] = {9, 0, 0.9996, 500000, 0, 0};
  return ImageSystem(cv::kProjTransverseMercator, Wgs84(cv::kUnitMeter, utm), 694000, 5000000, 30);
}

// The image position the mesh interpolates for a device point inside its bounds.
cv::DblPoint Interpolate(const cv::RasterWarpMesh &m, const double *v, double x, double y) {
  const double *source = v + 2 * cv::RasterWarpMeshVertexCount(m);
  const double x1 = m.displayBounds[0], y1 = m.displayBounds[1];
  const double cw = (m.displayBounds[2] - x1) / m.columns, ch = (m.displayBounds[3] - y1) / m.rows;
  const int c = std::clamp(static_cast<int>((x - x1) / cw), 0, m.columns - 1);
  const int r = std::clamp(static_cast<int>((y - y1) / ch), 0, m.rows - 1);
  auto vertex = [&](const double *block, int cc, int rr) {
    const std::size_t i = 2 * (static_cast<std::size_t>(rr) * (m.columns + 1) + cc);
    return cv::DblPoint{block[i], block[i + 1]};
  };
  const cv::DblPoint d00 = vertex(v, c, r), d11 = vertex(v, c + 1, r + 1);
  const double fx = (x - d00.x) / (d11.x - d00.x), fy = (y - d00.y) / (d11.y - d00.y);
  const cv::DblPoint s00 = vertex(source, c, r), s10 = vertex(source, c + 1, r), s01 = vertex(source, c, r + 1),
                     s11 = vertex(source, c + 1, r + 1);
  return {(s00.x * (1 - fx) + s10.x * fx) * (1 - fy) + (s01.x * (1 - fx) + s11.x * fx) * fy,
          (s00.y * (1 - fx) + s10.y * fx) * (1 - fy) + (s01.y * (1 - fx) + s11.y * fx) * fy};
}

TEST(RasterWarpMesh, AnExactlyLinearEdgeTakesOneSegment) {
  // Image and map in longitude/latitude: the mapping is affine along every edge.
  const cv::CoordSys image = ImageSystem(cv::kProjLongLat, Wgs84(cv::kUnitDegree, nullptr), 8.9, 45.2, 0.0005);
  const cv::CoordSys display = LonLatDisplay({0, 0, 640, 480}, {8.9, 45.0, 9.2, 45.2});
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &image);
  for (const bool horizontal : {true, false}) {
    double error = -1;
    EXPECT_EQ(cv::ChooseEdgeSegments(&ctx, 0, 640, 17, horizontal, &error), 1) << horizontal;
    EXPECT_LT(error, 1e-6);
  }
}

TEST(RasterWarpMesh, ABendingEdgeTakesMorePiecesAndStaysWithinAPixel) {
  // A 30 m image far from its zone's meridian seen over a wide longitude/latitude view: the
  // grid lines of UTM bend across the map.
  const double utm[6] = {9, 0, 0.9996, 500000, 0, 0};
  const cv::CoordSys image = ImageSystem(cv::kProjTransverseMercator, Wgs84(cv::kUnitMeter, utm), 100000, 6500000, 30);
  const cv::CoordSys display = LonLatDisplay({0, 0, 1000, 800}, {2.0, 56.0, 16.0, 60.0});
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &image);
  double error = -1;
  const int n = cv::ChooseEdgeSegments(&ctx, 0, 1000, 400, true, &error);
  EXPECT_GT(n, 1);
  EXPECT_LE(n, 800);
  EXPECT_LE(error, 1.0);
}

TEST(RasterWarpMesh, AnIdentityMeshIsOneCellFromTheDeviceToTheSourceCorners) {
  const cv::IntRect source{10, 20, 110, 70}, device{-5, 3, 395, 203};
  cv::RasterWarpMesh *m = cv::BuildIdentityMesh(&source, &device);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->columns, 1);
  EXPECT_EQ(m->rows, 1);
  EXPECT_EQ(m->displayBounds[0], -5);
  EXPECT_EQ(m->clip[3], 203);
  EXPECT_EQ(m->source[2], 110);
  const double *v = cv::RasterWarpMeshVertices(m);
  const std::vector<double> expected{-5, 3, 395, 3, -5, 203, 395, 203, 10, 20, 110, 20, 10, 70, 110, 70};
  EXPECT_EQ(std::vector<double>(v, v + 16), expected);
  cv::DeleteRasterWarpMesh(m);
}

TEST(RasterWarpMesh, EveryDevicePixelOfAUtmImageInALonLatMapIsWithinOneImagePixel) {
  const double utm[6] = {9, 0, 0.9996, 500000, 0, 0};
  struct Case {
    cv::CoordSys image;
    cv::IntRect device;
    cv::DblRect view;
  };
  const Case cases[] = {
      // The whole image in view, and a close view of a corner of it.
      {UtmImage(), {0, 0, 400, 300}, {11.4266946986, 45.025, 11.6533053014, 45.145}},
      {UtmImage(), {0, 0, 320, 240}, {11.46, 45.10, 11.50, 45.13}},
      // 2 km pixels over 800 x 600 km from the Rhone to Croatia: the image's rows bend.
      {ImageSystem(cv::kProjTransverseMercator, Wgs84(cv::kUnitMeter, utm), 200000, 5300000, 2000),
       {0, 0, 1024, 768},
       {4.5, 41.8, 16.2, 48.2}},
  };
  for (const Case &k : cases) {
    const cv::CoordSys &image = k.image;
    const cv::CoordSys display = LonLatDisplay(k.device, k.view);
    cv::DisplayContext ctx;
    cv::InitCoordTransform(&ctx, &display, &image);
    const cv::IntRect region{0, 0, 400, 300};
    cv::RasterWarpMesh *m = nullptr;
    ASSERT_EQ(cv::BuildRasterWarpMesh(&ctx, &region, &m), 1);
    const double *v = cv::RasterWarpMeshVertices(m);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(m->source[2], 400);
    double worst = 0;
    int tested = 0;
    for (int y = std::max(m->displayBounds[1], k.device.y1); y < std::min(m->displayBounds[3], k.device.y2); ++y)
      for (int x = std::max(m->displayBounds[0], k.device.x1); x < std::min(m->displayBounds[2], k.device.x2); ++x) {
        const cv::DblPoint d{x + 0.5, y + 0.5};
        cv::DblPoint exact{};
        cv::MapDisplayToSource(&d, &exact, &ctx);
        const cv::DblPoint mesh = Interpolate(*m, v, d.x, d.y);
        worst = std::max({worst, std::fabs(mesh.x - exact.x), std::fabs(mesh.y - exact.y)});
        ++tested;
      }
    EXPECT_GT(tested, 10000);
    EXPECT_LE(worst, 1.0);
    // The same systems, view and rectangle keep the mesh made before.
    cv::RasterWarpMesh *before = m;
    ASSERT_EQ(cv::BuildRasterWarpMesh(&ctx, &region, &m), 1);
    EXPECT_EQ(m, before);
    cv::DeleteRasterWarpMesh(m);
  }
}

}  // namespace raster_warp_mesh_test
}  // namespace
