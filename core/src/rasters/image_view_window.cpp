// The image view of the two image tool windows: layout, zoom, margin, scrolling, the
// pixel under the pointer and the drawing of the visible part with its control points.
#include "rasters/image_view_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "rasters/raster_images.h"
#include "render/text_output.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"

namespace cv {

namespace {

int Width(const IntRect &r) { return r.x2 - r.x1; }
int Height(const IntRect &r) { return r.y2 - r.y1; }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A window of 0 gives control 0, which the callers skip, so layout, zoom and scrolling also run on
// the record alone when there is no window.
FwObject Control(FwObject window, int id) { return window ? GetDlgCtl(window, id) : 0; }

// The largest origin a limited move may reach (never below 0).
int OriginLimit(int imageSize, int margin, int visible) { return std::max(0, imageSize + margin - visible); }

// The range is set before the position, and only for an enabled bar. A disabled bar still gets its
// position.
void ShowBar(FwObject window, int id, int enabled, int position) {
  FwObject bar = Control(window, id);
  if (!bar) return;
  if (enabled) SetCtlRange(bar, 0, kImageViewScrollScale);
  SetCtlPos(bar, position);
  EnableWin(bar, enabled);
}

// A null rect invalidates the whole window.
void Invalidate(FwObject window, const IntRect *rect) {
  if (!window) return;
  if (!rect) {
    InvalidateWindow(window, nullptr);
    return;
  }
  const int r[4] = {rect->x1, rect->y1, rect->x2, rect->y2};
  InvalidateWindow(window, r);
}

// The part of a scroll common to both directions: the origin moved from `from` to `to`.
void AfterScroll(FwObject window, ImageViewWindowRecord *r, int dx, int dy) {
  // The caller has already stored the new origin. The visible part and the bar positions are both
  // derived from it, so they are refreshed here before anything moves on screen.
  UpdateVisibleExtent(window, r);
  SetViewScrollPositions(window, r);
  if (!window) return;
  // dx and dy are in image pixels and become screen pixels here, held to one view size because a
  // longer shift leaves nothing to keep. The contents move against the origin: at zoom 1 an origin
  // 10 pixels further right shifts the picture 20 screen pixels left.
  const int sx = Clamp(ImageToScreen(dx, r->zoom), -Width(r->view), Width(r->view));
  const int sy = Clamp(ImageToScreen(dy, r->zoom), -Height(r->view), Height(r->view));
  const int rect[4] = {r->view.x1, r->view.y1, r->view.x2, r->view.y2};
  ScrollWindowContents(window, rect, -sx, -sy);
  Invalidate(window, &r->view);
}

// Steps are in image pixels. With 200 visible a line is 20 and a page 180, so a page keeps a tenth
// of the old view in sight. The floor of 1 keeps very small views moving.
int ScrolledOrigin(int origin, int visible, int imageSize, int margin, int code, int position) {
  const int line = std::max(visible / 10, 1);
  const int page = std::max(visible - visible / 10, 1);
  const int limit = OriginLimit(imageSize, margin, visible);
  // Codes 1 and 2 step a line back and forward, 3 and 4 a page. The limit applies to the result,
  // so an origin the thumb has put at 150 with a limit of 100 comes back to 100 even on a step
  // forward. An unknown code returns the origin, which the callers take as no movement.
  switch (code) {
    case 1: return std::max(0, std::min(origin - line, limit));
    case 2: return std::max(0, std::min(origin + line, limit));
    case 3: return std::max(0, std::min(origin - page, limit));
    case 4: return std::max(0, std::min(origin + page, limit));
    case 5:
      // The thumb's position goes straight to the origin, without the limit.
      return static_cast<int>(std::lround(static_cast<double>(position) * (imageSize + margin) /
                                          kImageViewScrollScale));
    default: return origin;
  }
}

}  // namespace

// Each zoom step doubles or halves: a length of 5 becomes 20 at zoom 2 and 1 at zoom -2.
int ImageToScreen(int length, int zoom) {
  if (zoom >= 0) return length * (1 << zoom);
  return length >> -zoom;
}

// When enlarged, the fraction is dropped, so all screen offsets within one image pixel give that
// pixel: at zoom 2, offsets 4 to 7 all give 1.
int ScreenToImage(int length, int zoom) {
  if (zoom >= 0) return length >> zoom;
  return length * (1 << -zoom);
}

// The margin is kept in image pixels, so it must be recomputed after every zoom change to stay
// about the same width on screen, and before the ranges and limits that use it. Other window types
// keep the margin they have.
void UpdateMargin(ImageViewWindowRecord *r) {
  if (!r || r->windowType != kWinRasterRegistration) return;
  if (r->zoom > 0) r->margin = std::max(kImageViewMarginPixels >> r->zoom, 1);
  else if (r->zoom < 0) r->margin = kImageViewMarginPixels << -r->zoom;
  else r->margin = kImageViewMarginPixels;
}

// Laying out starts the view afresh at zoom 0 and the image's top left corner, dropping the user's
// place. The view lies one pixel inside the frame on each side.
void LayoutImageViewFrame(FwObject window, ImageViewWindowRecord *r, const IntRect &frame) {
  if (!r) return;
  r->frame = frame;
  r->view = IntRect{frame.x1 + 1, frame.y1 + 1, frame.x2 - 1, frame.y2 - 1};
  r->originX = r->originY = 0;
  r->zoom = 0;
  UpdateMargin(r);
  // The ranges come before the positions because they decide whether each bar is enabled, and
  // SetViewScrollPositions updates only enabled bars.
  SetViewScrollRanges(window, r);
  UpdateVisibleExtent(window, r);
  SetViewScrollPositions(window, r);
}

void LayoutImageView(FwObject window, ImageViewWindowRecord *r) {
  if (!r) return;
  int h[4] = {0, 0, 0, 0}, v[4] = {0, 0, 0, 0};
  if (FwObject bar = Control(window, kImageViewHBar)) GetWinOuterRect(bar, h);
  if (FwObject bar = Control(window, kImageViewVBar)) GetWinOuterRect(bar, v);
  // The frame spans from the horizontal bar's left to its right and from the vertical
  // bar's top to its bottom.
  LayoutImageViewFrame(window, r, IntRect{h[0], v[1], h[2], v[3]});
}

void UpdateVisibleExtent(FwObject, ImageViewWindowRecord *r) {
  if (!r) return;
  // Adding s - 1 rounds up when enlarged, so an image pixel cut by the view's edge is still drawn.
  // A view 101 wide at zoom 2 needs 26 image pixels, drawn 104 wide. The outer max gives an empty
  // part when the origin lies beyond the image.
  const int s = r->zoom > 0 ? 1 << r->zoom : 1;
  r->partWidth = std::max(0, std::min(r->imageWidth - r->originX, ScreenToImage(Width(r->view) + s - 1, r->zoom)));
  r->partHeight =
      std::max(0, std::min(r->imageHeight - r->originY, ScreenToImage(Height(r->view) + s - 1, r->zoom)));
  r->drawnWidth = ImageToScreen(r->partWidth, r->zoom);
  r->drawnHeight = ImageToScreen(r->partHeight, r->zoom);
}

void SetViewScrollRanges(FwObject window, ImageViewWindowRecord *r) {
  if (!r) return;
  // Rounded down, unlike partWidth: a view 101 wide at zoom 2 counts 25 visible pixels. Scroll
  // steps and origin limits use these figures.
  r->visibleWidth = ScreenToImage(Width(r->view), r->zoom);
  r->visibleHeight = ScreenToImage(Height(r->view), r->zoom);
  auto one = [&](int imageSize, int viewSize, std::int32_t *thumb, std::int16_t *enabled,
                 std::int32_t *position, int id) {
    // Image and margin are compared with the view in screen pixels. If they fit, the bar is
    // disabled; otherwise the thumb takes the view's share of the total, so a view showing a
    // quarter of it gets a quarter of the scale.
    const int total = ImageToScreen(imageSize + r->margin, r->zoom);
    if (total <= viewSize) {
      *thumb = 0;
      *enabled = 0;
      *position = 1;
      ShowBar(window, id, 0, 1);
      return;
    }
    *thumb = static_cast<std::int32_t>(static_cast<long long>(viewSize) * kImageViewScrollScale / total);
    *enabled = 1;
    // The position shown here is still the one from before; callers follow with
    // SetViewScrollPositions to bring it up to date.
    ShowBar(window, id, 1, *position);
  };
  one(r->imageWidth, Width(r->view), &r->hThumb, &r->hEnabled, &r->hPos, kImageViewHBar);
  one(r->imageHeight, Height(r->view), &r->vThumb, &r->vEnabled, &r->vPos, kImageViewVBar);
}

void SetViewScrollPositions(FwObject window, ImageViewWindowRecord *r) {
  if (!r) return;
  // The position is the origin's share of image plus margin, the reverse of what ScrolledOrigin
  // does with a thumb position. The product is formed in 64 bits so that a large origin cannot
  // overflow it.
  const int w = r->imageWidth + r->margin, h = r->imageHeight + r->margin;
  if (r->hEnabled) r->hPos = w > 0 ? static_cast<int>(static_cast<long long>(kImageViewScrollScale) * r->originX / w) : 0;
  if (r->vEnabled) r->vPos = h > 0 ? static_cast<int>(static_cast<long long>(kImageViewScrollScale) * r->originY / h) : 0;
  if (r->hEnabled) ShowBar(window, kImageViewHBar, 1, r->hPos);
  if (r->vEnabled) ShowBar(window, kImageViewVBar, 1, r->vPos);
}

void EnableZoomButtons(FwObject window, const ImageViewWindowRecord *r) {
  if (!window || !r) return;
  if (FwObject in = Control(window, 6)) EnableWin(in, r->zoom < kImageViewMaxZoom);
  if (FwObject out = Control(window, 7)) EnableWin(out, r->zoom > kImageViewMinZoom);
}

void ZoomImageIn(FwObject window, ImageViewWindowRecord *r) {
  if (!r || r->zoom >= kImageViewMaxZoom) return;
  const int beforeW = r->visibleWidth, beforeH = r->visibleHeight;
  ++r->zoom;
  UpdateMargin(r);
  // Moving the origin by half the new visible size keeps the centre in place. From zoom 0 to 1 a
  // view 400 wide goes from 400 visible pixels to 200, and the origin moves on by 100.
  r->originX += ScreenToImage(Width(r->view) + 1, r->zoom) / 2;
  r->originY += ScreenToImage(Height(r->view) + 1, r->zoom) / 2;
  if (r->originX + beforeW > r->imageWidth + r->margin)
    r->originX = std::max(0, r->imageWidth + r->margin - beforeW);
  if (r->originY + beforeH > r->imageHeight + r->margin)
    r->originY = std::max(0, r->imageHeight + r->margin - beforeH);
  Invalidate(window, nullptr);
  SetViewScrollRanges(window, r);
  UpdateVisibleExtent(window, r);
  SetViewScrollPositions(window, r);
  EnableZoomButtons(window, r);
}

void ZoomImageOut(FwObject window, ImageViewWindowRecord *r) {
  if (!r || r->zoom <= kImageViewMinZoom) return;
  --r->zoom;
  UpdateMargin(r);
  const int w = ScreenToImage(Width(r->view) + 1, r->zoom), h = ScreenToImage(Height(r->view) + 1, r->zoom);
  // Going back a quarter of the new visible size keeps the centre: 400 visible pixels instead of
  // 200 move the origin back by 100. When the whole image fits, the upper limit is 0 and the
  // origin returns to 0.
  r->originX = std::min(std::max(r->originX - w / 4, 0), std::max(r->imageWidth - w + r->margin, 0));
  r->originY = std::min(std::max(r->originY - h / 4, 0), std::max(r->imageHeight - h + r->margin, 0));
  Invalidate(window, nullptr);
  SetViewScrollRanges(window, r);
  UpdateVisibleExtent(window, r);
  SetViewScrollPositions(window, r);
  EnableZoomButtons(window, r);
}

void ScrollViewHorizontal(FwObject window, ImageViewWindowRecord *r, int code, int position) {
  if (!r) return;
  const int to = ScrolledOrigin(r->originX, r->visibleWidth, r->imageWidth, r->margin, code, position);
  // At either end of the range a step changes nothing, so no redraw is asked for.
  if (to == r->originX) return;
  const int change = to - r->originX;
  r->originX = to;
  AfterScroll(window, r, change, 0);
}

void ScrollViewVertical(FwObject window, ImageViewWindowRecord *r, int code, int position) {
  if (!r) return;
  const int to = ScrolledOrigin(r->originY, r->visibleHeight, r->imageHeight, r->margin, code, position);
  if (to == r->originY) return;
  const int change = to - r->originY;
  r->originY = to;
  AfterScroll(window, r, 0, change);
}

void CentreViewOn(FwObject window, ImageViewWindowRecord *r, int pixelX, int pixelY) {
  if (!r) return;
  // The visible size must already be set by SetViewScrollRanges. Near an edge the limit wins and
  // the pixel ends up off centre.
  r->originX = Clamp(pixelX - r->visibleWidth / 2, 0, OriginLimit(r->imageWidth, r->margin, r->visibleWidth));
  r->originY = Clamp(pixelY - r->visibleHeight / 2, 0, OriginLimit(r->imageHeight, r->margin, r->visibleHeight));
  UpdateVisibleExtent(window, r);
  SetViewScrollPositions(window, r);
  Invalidate(window, nullptr);
}

// The test is the flag left by TrackRegistrationPointer, not the position given, so that function
// must have seen the same position first. On false the pixel is left untouched; a null pixel only
// asks the question.
bool ViewPointToImagePixel(const ImageViewWindowRecord *r, IntPoint position, IntPoint *pixel) {
  if (!r || !r->pointerOverImage) return false;
  if (pixel) {
    pixel->x = r->originX + ScreenToImage(position.x - r->view.x1, r->zoom);
    pixel->y = r->originY + ScreenToImage(position.y - r->view.y1, r->zoom);
  }
  return true;
}

// The result is the top left corner of the enlarged pixel, and it may lie outside the view, so
// drawing code has to clip.
IntPoint ImagePixelToView(const ImageViewWindowRecord *r, int pixelX, int pixelY) {
  if (!r) return IntPoint{0, 0};
  return IntPoint{r->view.x1 + ImageToScreen(pixelX - r->originX, r->zoom),
                  r->view.y1 + ImageToScreen(pixelY - r->originY, r->zoom)};
}

void TrackRegistrationPointer(FwObject window, ImageViewWindowRecord *r, IntPoint position) {
  if (!r) return;
  // The area tested is the drawn image, not the whole view, so the margin and the empty background
  // do not count. The cursor is set only when the pointer crosses the border.
  const bool over = position.x >= r->view.x1 && position.x < r->view.x1 + r->drawnWidth &&
                    position.y >= r->view.y1 && position.y < r->view.y1 + r->drawnHeight;
  if (over != (r->pointerOverImage != 0)) {
    if (window) SetWinCursor(window, over ? kImageViewCursor : 0);
    r->pointerOverImage = over ? 1 : 0;
  }
}

// ---- Drawing ----------------------------------------------------------------------------------

void DrawRegistrationCross(FwObject target, int x, int y) {
  if (!target) return;
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  // White goes first and reaches further than the blue laid over it, leaving an outline that
  // stands out on dark and light images alike.
  FwPen white{3, 2, 0, 0xFFFFFF};
  SetPen(target, &white);
  DrawLine(target, x, y - 6, x, y + 7);
  DrawLine(target, x - 6, y, x + 7, y);
  FwPen blue{1, 2, 0, 0x0000FF};
  SetPen(target, &blue);
  DrawLine(target, x, y - 5, x, y + 5);
  DrawLine(target, x - 5, y, x + 5, y);
  SetDrawTools(target, &saved);
}

void DrawControlPointMark(FwObject window, ImageViewWindowRecord *r, const ControlPoint &point) {
  FwObject target = window ? GetOffscreenTarget(window) : 0;
  if (!target || !r) return;
  const IntPoint at = ImagePixelToView(r, point.pixelX, point.pixelY);
  IntRect clip{0, 0, 0, 0};
  GetClipRect(target, &clip);
  // A point scrolled out of sight still gets drawn, so the clip keeps its cross and label off the
  // controls around the view. The former clip is put back at the end.
  SetClipRect(target, &r->view);
  DrawRegistrationCross(target, at.x, at.y);
  int leading = 0, ascent = 0, descent = 0;
  GetFontMetricsEx(target, &leading, &ascent, &descent);
  TextOutEx(target, at.x, at.y + ascent + 7, point.label, static_cast<int>(std::strlen(point.label)));
  SetClipRect(target, &clip);
}

void DrawImageView(FwObject window, ImageViewWindowRecord *r) {
  FwObject target = window ? GetOffscreenTarget(window) : 0;
  if (!target || !r) return;
  // One drawing of the picture, copied to the screen at its end: the desktop shows a
  // window's picture anew only once it hears of such a copy, so the marks of points added
  // would otherwise wait for the next zoom to be seen.
  if (!BeginOffscreenDraw(window, 0)) return;
  SetWaitCursor(1);
  FwDrawTools saved{};
  GetDrawTools(target, &saved);
  FwPen none{0, 1, 0, 0};
  SetPen(target, &none);
  // The background fills the whole frame, covering what earlier drawing left where the image does
  // not reach.
  FwBrush background{2, GetInterfaceColour(15)};
  SetBrush(target, &background);
  DrawIntRect(target, &r->frame);
  SetDrawTools(target, &saved);
  if (r->image && r->partWidth > 0 && r->partHeight > 0) {
    // Source is in image pixels, destination in screen pixels. When enlarged, the destination can
    // run past the view by part of an image pixel, hence the clip to the view.
    const IntRect source{r->originX, r->originY, r->originX + r->partWidth, r->originY + r->partHeight};
    const IntRect destination{r->view.x1, r->view.y1, r->view.x1 + r->drawnWidth, r->view.y1 + r->drawnHeight};
    IntRect clip{0, 0, 0, 0};
    GetClipRect(target, &clip);
    SetClipRect(target, &r->view);
    const std::uint32_t c = r->display.transparentColour;
    // Exchanges the lowest and third bytes and drops the top one: 0x112233 becomes 0x332211.
    const std::uint32_t swapped = (c & 0x00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
    DrawRasterImage(r->image, &source, window, target, &destination, 0, swapped, nullptr, nullptr,
                    r->display.grey, r->display.contrast, r->display.brightness, r->display.alpha);
    SetClipRect(target, &clip);
  }
  // Marks come after the image so that they lie on top of it.
  if (r->windowType == kWinRasterRegistration)
    for (const ControlPoint &p : r->points) DrawControlPointMark(window, r, p);
  SetWaitCursor(0);
  EndOffscreenDraw(window, 1);
}

}  // namespace cv
