// Which part of an image a map window's painted rectangle needs, where it lands, and which
// mesh carries it there: a warp mesh when the systems differ, a one-cell mesh in the map's
// own system only when the map always reprojects.
#include <gtest/gtest.h>

#include <cstdlib>

#include "coordsys/coordsys.h"
#include "coordsys/display_transform.h"
#include "windows/map/map_window.h"
#include "rasters/raster_drawing.h"
#include "foundation/units.h"

namespace {
namespace raster_layer_plan_test {

cv::CoordSysParams Utm32() {
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  cv::GetDatumParams(104, &p.datum);
  p.units = cv::kUnitMeter;
  const double proj[6] = {9, 0, 0.9996, 500000, 0, 0};
  for (int i = 0; i < 6; ++i) p.proj[i] = proj[i];
  return p;
}

// The 400 x 300 image of 30 m pixels whose top-left corner is at (494000, 5000000).
cv::CoordSys ImageSystem() {
  cv::CoordSys cs{};
  const cv::CoordSysParams p = Utm32();
  cv::MakeCoordSys(&cs, cv::kProjTransverseMercator, &p);
  double affine[12] = {30, 0, 494000, 0, -30, 5000000};
  cv::InvertAffineCoefficients(affine, affine + 6);
  cv::SetCoordSysAffine(&cs, affine, 0);
  return cs;
}

// A map in the image's own system: 400 x 300 pixels over the given view.
cv::DisplayContext SameSystemContext(const cv::CoordSys &image, const cv::DblRect &view) {
  cv::CoordSys display{};
  const cv::CoordSysParams p = Utm32();
  const cv::IntRect device{0, 0, 400, 300};
  cv::MakeDisplayCoordSys(&display, cv::kProjTransverseMercator, &p, &device, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &image);
  return ctx;
}

TEST(RasterLayerPlan, ARectangleBesideTheImageDrawsNothing) {
  const cv::CoordSys image = ImageSystem();
  // The view shows the image from device x 100 on: the first 60 columns lie left of it.
  const cv::DisplayContext ctx = SameSystemContext(image, {491000, 4991000, 503000, 5000000});
  struct Case {
    cv::IntRect device;
    bool draws;
  } const cases[] = {
      {{0, 0, 60, 300}, false},     // entirely left of the image
      {{0, -400, 400, -200}, false},  // above it
      {{0, 0, 400, 300}, true},
      {{95, 10, 120, 20}, true},   // across its left edge
  };
  for (const Case &c : cases) {
    cv::RasterLayerPlan plan;
    EXPECT_EQ(cv::PlanRasterLayerDrawing(&ctx, 400, 300, &c.device, &plan), c.draws) << c.device.x1;
  }
}

TEST(RasterLayerPlan, TheSourceIsClippedToTheImageAndLandsPixelForPixel) {
  const cv::CoordSys image = ImageSystem();
  // Half the image at twice its size: each image pixel covers 2 x 2 device pixels.
  const cv::DisplayContext ctx = SameSystemContext(image, {497000, 4994000, 503000, 4998500});
  const cv::IntRect device{0, 0, 400, 300};
  cv::RasterLayerPlan plan;
  ASSERT_TRUE(cv::PlanRasterLayerDrawing(&ctx, 400, 300, &device, &plan));
  // One image pixel more on each side than the view shows, its device rectangle exactly
  // twice as large: not a pixel stretched.
  EXPECT_EQ(plan.source.x1, 99);
  EXPECT_EQ(plan.source.y1, 49);
  EXPECT_EQ(plan.source.x2, 301);
  EXPECT_EQ(plan.source.y2, 201);
  EXPECT_EQ(plan.destination.x1, -2);
  EXPECT_EQ(plan.destination.y1, -2);
  EXPECT_EQ(plan.destination.x2, 402);
  EXPECT_EQ(plan.destination.y2, 302);
  EXPECT_FALSE(plan.transform);
  // A view reaching past the image's right edge takes the source up to the edge only.
  const cv::DisplayContext wide = SameSystemContext(image, {500000, 4991000, 512000, 5000000});
  ASSERT_TRUE(cv::PlanRasterLayerDrawing(&wide, 400, 300, &device, &plan));
  EXPECT_EQ(plan.source.x2, 400);
  EXPECT_EQ(plan.destination.x2, 200);
}

TEST(RasterLayerPlan, TheMapsOwnSystemTakesAOneCellMeshOnlyWhenAlwaysReprojected) {
  const cv::CoordSys image = ImageSystem();
  const cv::DisplayContext ctx = SameSystemContext(image, {494000, 4991000, 506000, 5000000});
  const cv::IntRect device{0, 0, 400, 300};
  cv::RasterLayerPlan plan;
  ASSERT_TRUE(cv::PlanRasterLayerDrawing(&ctx, 400, 300, &device, &plan));
  auto *layer = static_cast<cv::LayerRecord *>(std::calloc(1, sizeof(cv::LayerRecord)));
  for (const int mode : {0, 1, 2}) {
    cv::RasterWarpMesh *identity = nullptr;
    cv::IntRect destination{};
    const cv::RasterWarpMesh *mesh =
        cv::ChooseRasterLayerMesh(&ctx, plan, mode, 1, &device, layer, &identity, &destination);
    if (mode == 1) {
      ASSERT_NE(mesh, nullptr);
      EXPECT_EQ(mesh, identity);
      EXPECT_EQ(mesh->columns * mesh->rows, 1);
      EXPECT_EQ(mesh->resampling, 1);
      EXPECT_EQ(mesh->source[2], plan.source.x2);
      EXPECT_EQ(mesh->displayBounds[2], plan.destination.x2);
    } else {
      EXPECT_EQ(mesh, nullptr) << mode;
    }
    EXPECT_EQ(layer->rasterMesh, nullptr);
    cv::DeleteRasterWarpMesh(identity);
  }
  std::free(layer);
}

TEST(RasterLayerPlan, AnotherSystemDrawsThroughTheLayersWarpMeshInEveryMode) {
  const cv::CoordSys image = ImageSystem();
  cv::CoordSys display{};
  cv::CoordSysParams p;
  cv::SetDefaultCoordSysParams(&p);
  cv::GetDatumParams(104, &p.datum);
  const cv::IntRect device{0, 0, 400, 300};
  const cv::DblRect view{8.90, 44.98, 9.12, 45.16};
  cv::MakeDisplayCoordSys(&display, cv::kProjLongLat, &p, &device, &view);
  cv::DisplayContext ctx;
  cv::InitCoordTransform(&ctx, &display, &image);
  cv::RasterLayerPlan plan;
  ASSERT_TRUE(cv::PlanRasterLayerDrawing(&ctx, 400, 300, &device, &plan));
  EXPECT_TRUE(plan.transform);
  auto *layer = static_cast<cv::LayerRecord *>(std::calloc(1, sizeof(cv::LayerRecord)));
  for (const int mode : {0, 1, 2}) {
    cv::RasterWarpMesh *identity = nullptr;
    cv::IntRect destination{};
    const cv::RasterWarpMesh *mesh =
        cv::ChooseRasterLayerMesh(&ctx, plan, mode, 0, &device, layer, &identity, &destination);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, layer->rasterMesh);
    EXPECT_EQ(identity, nullptr);
    EXPECT_EQ(mesh->reprojection, mode);
    // Only the painted rectangle is drawn.
    EXPECT_GE(destination.x1, 0);
    EXPECT_LE(destination.x2, 400);
    EXPECT_EQ(mesh->clip[2], destination.x2);
  }
  cv::FreeRasterWarpMesh(layer);
  EXPECT_EQ(layer->rasterMesh, nullptr);
  std::free(layer);
}

}  // namespace raster_layer_plan_test
}  // namespace
