// The image view shared by the two image tool windows: the registration window (type 21)
// and the image adjustment window (type 23). Each shows one raster image outside a map,
// in a view rectangle between two scroll bars (controls 1 and 2), zoomed by powers of two
// from 2^-5 to 2^5 and scrolled on a 0..1000 scale. The registration window may scroll a
// margin of 25 screen pixels past the image and draws its control points as crosses.
//
// Both windows keep their state in one ImageViewWindowRecord, the window's type record.
// The arithmetic below works on the record alone; a null window skips the window work
// (scroll bars, invalidation), so the view can be computed before the window exists.
#pragma once

#include <cstdint>
#include <vector>

#include "coordsys/coordsys.h"
#include "platform/framework/framework_app.h"
#include "rasters/raster_tables.h"
#include "rect.h"

namespace cv {

struct RasterImageState;
struct TableRecord;

constexpr int kImageViewMaxZoom = 5;
constexpr int kImageViewMinZoom = -5;
constexpr int kImageViewMarginPixels = 25;   // screen pixels the registration view may pass the image
constexpr int kImageViewScrollScale = 1000;
constexpr int kImageViewHBar = 1, kImageViewVBar = 2;
constexpr int kImageViewCursor = 138;

// Called when the window closes: (context, confirmed).
using ImageWindowCompletion = int (*)(void *context, int confirmed);

struct ImageViewWindowRecord {
  RasterImageState *image = nullptr;
  IntRect view{0, 0, 0, 0};     // where the image is drawn
  IntRect frame{0, 0, 0, 0};    // spanned by the two scroll bars
  std::int32_t imageWidth = 0, imageHeight = 0;
  std::int32_t originX = 0, originY = 0;   // image pixel at the view's top-left corner
  std::int32_t zoom = 0;
  std::int32_t visibleWidth = 0, visibleHeight = 0;   // the view in image pixels
  std::int32_t drawnWidth = 0, drawnHeight = 0;       // screen size of the part drawn
  std::int32_t partWidth = 0, partHeight = 0;         // image pixels drawn
  std::int32_t hThumb = 0, vThumb = 0;                // thumb sizes (0..1000) of enabled bars
  std::int32_t hPos = 0, vPos = 0;                    // bar positions (0..1000)
  std::int16_t hEnabled = 0, vEnabled = 0;
  ImageWindowCompletion completion = nullptr;
  void *context = nullptr;
  std::int32_t windowType = 0;
  std::int16_t pointerOverImage = 0;
  std::int16_t sampleRedraw = 0, picking = 0;
  std::int32_t margin = 0;
  RasterTableRecord *raster = nullptr;     // window 23: the record adjusted
  RasterDisplaySettings display;           // what the image is drawn with
  char imagePath[260] = {};
  std::vector<ControlPoint> points;        // window 21: the working control points
  std::int16_t units = 0;
  std::int16_t degrees = 0;                // coordinates shown and typed in degrees
  CoordSys cs{};                           // window 21: the working system
  DblRect planeBounds{1, 1, 0, 0};         // window 21: a NonEarth system's Bounds (x1 > x2: none)
  std::int32_t bitsPerPixel = 0, colourKind = 0;
  FwObject parent = 0;
  ControlPointSetup *setup = nullptr;      // window 21: the set-up being edited
  TableRecord *owner = nullptr;
  FwObject window = 0;
  // Window 23: the picked pixel and the flags carried in the display block's spare words.
  std::int32_t pickedX = 0, pickedY = 0;
  std::int16_t pointPicked = 0;
};

// Lengths between the screen and the image at a zoom.
int ImageToScreen(int length, int zoom);
int ScreenToImage(int length, int zoom);

// Reads the scroll bars' rectangles into the frame and view rectangles and resets origin
// and zoom. The rectangles may instead be given (frame = the bars' extent).
void LayoutImageView(FwObject window, ImageViewWindowRecord *r);
void LayoutImageViewFrame(FwObject window, ImageViewWindowRecord *r, const IntRect &frame);
void UpdateVisibleExtent(FwObject window, ImageViewWindowRecord *r);
void UpdateMargin(ImageViewWindowRecord *r);
void ZoomImageIn(FwObject window, ImageViewWindowRecord *r);
void ZoomImageOut(FwObject window, ImageViewWindowRecord *r);
void SetViewScrollRanges(FwObject window, ImageViewWindowRecord *r);
void SetViewScrollPositions(FwObject window, ImageViewWindowRecord *r);
// code: 1, 2 a line back and forward, 3, 4 a page, 5 the thumb at position.
void ScrollViewHorizontal(FwObject window, ImageViewWindowRecord *r, int code, int position);
void ScrollViewVertical(FwObject window, ImageViewWindowRecord *r, int code, int position);
void CentreViewOn(FwObject window, ImageViewWindowRecord *r, int pixelX, int pixelY);
// The image pixel under a client point, while the pointer is over the image.
bool ViewPointToImagePixel(const ImageViewWindowRecord *r, IntPoint position, IntPoint *pixel);
// The client point of an image pixel.
IntPoint ImagePixelToView(const ImageViewWindowRecord *r, int pixelX, int pixelY);
// Window 21: notes whether the pointer is over the image; the cursor follows.
void TrackRegistrationPointer(FwObject window, ImageViewWindowRecord *r, IntPoint position);

// Drawing into the window's drawing target.
void DrawImageView(FwObject window, ImageViewWindowRecord *r);
void DrawControlPointMark(FwObject window, ImageViewWindowRecord *r, const ControlPoint &point);
void DrawRegistrationCross(FwObject target, int x, int y);

// Enables the zoom buttons (6 in, 7 out) by the zoom.
void EnableZoomButtons(FwObject window, const ImageViewWindowRecord *r);

}  // namespace cv
