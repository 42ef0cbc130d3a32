// The image view of the image windows: lengths between screen and image, the margin, the
// visible extent, zoom, scroll bars and scrolling, centring and the pixel under a click.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rasters/image_view_window.h"
#include "platform/graphics/graphics.h"
#include "rasters_support.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_registry.h"

namespace {
namespace image_view_window_test {

using cv::ImageViewWindowRecord;

// A view of 400 x 300 screen pixels over an image, laid out without a window.
ImageViewWindowRecord View(int type, int width, int height) {
  ImageViewWindowRecord r;
  r.windowType = type;
  r.imageWidth = width;
  r.imageHeight = height;
  cv::LayoutImageViewFrame(0, &r, cv::IntRect{0, 0, 402, 302});
  return r;
}

TEST(ImageViewWindow, LengthsFollowTheZoom) {
  struct Case {
    int length, zoom, screen, image;
  } const kCases[] = {
      {10, 0, 10, 10}, {10, 1, 20, 5}, {10, 5, 320, 0}, {10, -2, 2, 40}, {100, -5, 3, 3200}, {7, 2, 28, 1},
  };
  for (const Case &c : kCases) {
    EXPECT_EQ(cv::ImageToScreen(c.length, c.zoom), c.screen) << c.length << " at " << c.zoom;
    EXPECT_EQ(cv::ScreenToImage(c.length, c.zoom), c.image) << c.length << " at " << c.zoom;
  }
}

TEST(ImageViewWindow, TheMarginIsTwentyFiveScreenPixelsOfTheRegistrationWindowOnly) {
  struct Case {
    int zoom, margin;
  } const kCases[] = {{0, 25}, {1, 12}, {3, 3}, {5, 1}, {-1, 50}, {-5, 800}};
  for (const Case &c : kCases) {
    ImageViewWindowRecord r;
    r.windowType = cv::kWinRasterRegistration;
    r.zoom = c.zoom;
    cv::UpdateMargin(&r);
    EXPECT_EQ(r.margin, c.margin) << c.zoom;
  }
  ImageViewWindowRecord adjust = View(cv::kWinRasterAdjust, 1000, 800);
  EXPECT_EQ(adjust.margin, 0);
}

TEST(ImageViewWindow, LayoutPutsTheViewOnePixelInsideTheBars) {
  ImageViewWindowRecord r = View(cv::kWinRasterRegistration, 1000, 800);
  EXPECT_EQ(r.view.x1, 1);
  EXPECT_EQ(r.view.y1, 1);
  EXPECT_EQ(r.view.x2, 401);
  EXPECT_EQ(r.view.y2, 301);
  EXPECT_EQ(r.zoom, 0);
  EXPECT_EQ(r.visibleWidth, 400);
  EXPECT_EQ(r.visibleHeight, 300);
  EXPECT_EQ(r.partWidth, 400);
  EXPECT_EQ(r.drawnHeight, 300);
  // Image and margin (1025 by 825 pixels) beyond the view: both bars on, their thumbs the
  // view's share.
  EXPECT_EQ(r.hEnabled, 1);
  EXPECT_EQ(r.hThumb, 400 * 1000 / 1025);
  EXPECT_EQ(r.vThumb, 300 * 1000 / 825);
}

TEST(ImageViewWindow, AnImageSmallerThanTheViewShowsDisabledBars) {
  ImageViewWindowRecord r = View(cv::kWinRasterAdjust, 120, 80);
  EXPECT_EQ(r.hEnabled, 0);
  EXPECT_EQ(r.vEnabled, 0);
  EXPECT_EQ(r.hPos, 1);
  EXPECT_EQ(r.partWidth, 120);
  EXPECT_EQ(r.drawnWidth, 120);
  // Zoomed in twice it fills more than the view: the bars come on.
  cv::ZoomImageIn(0, &r);
  cv::ZoomImageIn(0, &r);
  EXPECT_EQ(r.hEnabled, 1);
  EXPECT_EQ(r.vEnabled, 1);
}

TEST(ImageViewWindow, AThumbAtFiveHundredPutsTheOriginHalfWay) {
  ImageViewWindowRecord r = View(cv::kWinRasterRegistration, 1000, 800);
  cv::ScrollViewHorizontal(0, &r, 5, 500);
  cv::ScrollViewVertical(0, &r, 5, 500);
  EXPECT_EQ(r.originX, 513);  // 1025 / 2 rounded
  EXPECT_EQ(r.originY, 413);  // 825 / 2 rounded
  EXPECT_EQ(r.hPos, 1000 * 513 / 1025);
  // What is left of the image is drawn.
  EXPECT_EQ(r.partWidth, 400);
  EXPECT_EQ(r.partHeight, 300);
}

TEST(ImageViewWindow, LinesAndPagesKeepTheOriginWithinImageAndMargin) {
  struct Case {
    int from, code, to;
  } const kCases[] = {
      {0, 1, 0},       // a line back at the start
      {0, 2, 40},      // a tenth of the 400 visible pixels
      {0, 4, 360},     // a page: the visible extent less its tenth
      {600, 4, 625},   // not beyond image + margin - visible (1025 - 400)
      {625, 2, 625},
      {300, 3, 0},
      {50, 1, 10},
  };
  for (const Case &c : kCases) {
    ImageViewWindowRecord r = View(cv::kWinRasterRegistration, 1000, 800);
    r.originX = c.from;
    cv::ScrollViewHorizontal(0, &r, c.code, 0);
    EXPECT_EQ(r.originX, c.to) << c.from << " code " << c.code;
  }
}

TEST(ImageViewWindow, ZoomKeepsTheCentreAndStopsAtItsLimits) {
  ImageViewWindowRecord r = View(cv::kWinRasterRegistration, 1000, 800);
  cv::ZoomImageIn(0, &r);
  EXPECT_EQ(r.zoom, 1);
  EXPECT_EQ(r.margin, 12);
  EXPECT_EQ(r.originX, 100);  // the centre (200, 150) stays: a view of 200 x 150 from there
  EXPECT_EQ(r.originY, 75);
  EXPECT_EQ(r.visibleWidth, 200);
  for (int i = 0; i < 8; ++i) cv::ZoomImageIn(0, &r);
  EXPECT_EQ(r.zoom, cv::kImageViewMaxZoom);

  ImageViewWindowRecord out = View(cv::kWinRasterRegistration, 1000, 800);
  out.originX = 300;
  out.originY = 300;
  cv::ZoomImageOut(0, &out);
  EXPECT_EQ(out.zoom, -1);
  EXPECT_EQ(out.margin, 50);
  EXPECT_EQ(out.originX, 100);  // 300 less a quarter of the 802 pixels now visible
  EXPECT_EQ(out.originY, 150);
  out.originX = 900;
  cv::ZoomImageOut(0, &out);    // at most image + margin less the 1604 pixels visible
  EXPECT_EQ(out.originX, 0);
  for (int i = 0; i < 8; ++i) cv::ZoomImageOut(0, &out);
  EXPECT_EQ(out.zoom, cv::kImageViewMinZoom);
}

TEST(ImageViewWindow, CentringKeepsTheViewOnImageAndMargin) {
  ImageViewWindowRecord r = View(cv::kWinRasterRegistration, 1000, 800);
  cv::CentreViewOn(0, &r, 500, 400);
  EXPECT_EQ(r.originX, 300);
  EXPECT_EQ(r.originY, 250);
  cv::CentreViewOn(0, &r, 10, 10);
  EXPECT_EQ(r.originX, 0);
  EXPECT_EQ(r.originY, 0);
  cv::CentreViewOn(0, &r, 1000, 800);
  EXPECT_EQ(r.originX, 625);
  EXPECT_EQ(r.originY, 525);
  EXPECT_EQ(r.partWidth, 375);  // the image ends inside the view
}

TEST(ImageViewWindow, AClickHitsThePixelUnderItOnlyOverTheImage) {
  ImageViewWindowRecord r = View(cv::kWinRasterRegistration, 4000, 3000);
  cv::ZoomImageOut(0, &r);
  cv::ZoomImageOut(0, &r);
  r.originX = r.originY = 0;
  cv::UpdateVisibleExtent(0, &r);
  ASSERT_EQ(r.zoom, -2);
  cv::IntPoint pixel{};
  // Not over the image until the pointer was tracked there.
  EXPECT_FALSE(cv::ViewPointToImagePixel(&r, cv::IntPoint{11, 5}, &pixel));
  cv::TrackRegistrationPointer(0, &r, cv::IntPoint{11, 5});
  ASSERT_TRUE(cv::ViewPointToImagePixel(&r, cv::IntPoint{11, 5}, &pixel));
  EXPECT_EQ(pixel.x, 40);  // 10 screen pixels right of the view's left edge, 4 image pixels each
  EXPECT_EQ(pixel.y, 16);
  const cv::IntPoint back = cv::ImagePixelToView(&r, 40, 16);
  EXPECT_EQ(back.x, 11);
  EXPECT_EQ(back.y, 5);
  // Below the image drawn (120 x 80 at a quarter), the pointer is off it.
  ImageViewWindowRecord small = View(cv::kWinRasterRegistration, 120, 80);
  cv::TrackRegistrationPointer(0, &small, cv::IntPoint{50, 90});
  EXPECT_EQ(small.pointerOverImage, 0);
  EXPECT_FALSE(cv::ViewPointToImagePixel(&small, cv::IntPoint{50, 90}, &pixel));
}

TEST(ImageViewWindow, TheVisiblePartIsDrawnWithTheControlPointsOverIt) {
  rastertest::OpenImage image(rastertest::DataPath("rgb.tif"));
  ASSERT_EQ(image.result, 1);
  const int rect[4] = {0, 0, 500, 400};
  const cv::FwObject window = cv::CreateToolWindow(cv::kWinRasterRegistration, nullptr, "view", rect);
  ASSERT_NE(window, 0);
  ASSERT_EQ(cv::CreateOffscreenBitmap(window, nullptr), 1);
  ImageViewWindowRecord r;
  r.windowType = cv::kWinRasterRegistration;
  r.image = image.state();
  r.imageWidth = 120;
  r.imageHeight = 80;
  cv::LayoutImageViewFrame(0, &r, cv::IntRect{10, 10, 412, 312});
  cv::ZoomImageIn(0, &r);  // each image pixel 2 x 2 screen pixels
  r.originX = r.originY = 0;
  cv::UpdateVisibleExtent(0, &r);
  cv::ControlPoint p;
  p.pixelX = 60;
  p.pixelY = 40;
  std::strcpy(p.label, "Point 1");
  r.points.push_back(p);
  const cv::FwObject target = cv::GetOffscreenTarget(window);
  ASSERT_NE(target, 0);
  cv::SetDrawRecording(target, true);
  cv::DrawImageView(window, &r);
  const std::vector<cv::FwDrawCall> calls = cv::TakeDrawRecord(target);
  cv::SetDrawRecording(target, false);
  cv::CloseAppWindow(window);
  // The whole image (120 x 80 at zoom 1) at the view's corner.
  bool picture = false;
  std::vector<std::vector<std::int32_t>> lines;
  std::string text;
  for (const cv::FwDrawCall &c : calls) {
    if (c.op == "DrawImage") {
      picture = true;
      ASSERT_GE(c.args.size(), 4u);
      EXPECT_EQ(c.args[0], 11);
      EXPECT_EQ(c.args[1], 11);
      EXPECT_EQ(c.args[2], 11 + 240);
      EXPECT_EQ(c.args[3], 11 + 160);
    }
    if (c.op == "DrawLine") lines.push_back(c.args);
    if (!c.text.empty()) text += c.text;
  }
  EXPECT_TRUE(picture);
  // The cross at the point's screen position (11 + 120, 11 + 80): white 3 wide, then blue.
  const std::vector<std::vector<std::int32_t>> cross = {
      {131, 85, 131, 98}, {125, 91, 138, 91}, {131, 86, 131, 96}, {126, 91, 136, 91}};
  EXPECT_EQ(lines, cross);
  EXPECT_EQ(text, "Point 1");
}

}  // namespace image_view_window_test
}  // namespace
