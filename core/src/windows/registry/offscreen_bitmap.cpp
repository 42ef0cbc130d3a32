// Offscreen bitmaps: maps, layouts, legends and 3D windows draw into an image surface of
// the drawing layer that belongs to the window, with a pending region (the union of the
// rectangles still to redraw) and a nestable begin/end around drawing. Headless, the
// bitmap is the window's picture: it can be saved or compared at any time. In a batch run
// a map's picture is drawn when something looks at it (its readers come through
// BringWindowPictureUpToDate), not at each statement that changes the map.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/graphics/graphics.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/windows_internal.h"

namespace cv {

namespace {

bool g_allowed = true;
bool g_onDemand = false;          // map pictures drawn when looked at (batch runs)
FwObject g_drawingWindow = 0;
int g_depth = 0;
int g_lead = 0, g_interval = 300;
bool g_captureSwitch = false;
bool g_refresh = false;           // the drawing in progress may be shown before its end
std::uint32_t g_lastCopy = 0;     // framework clock, hundredths of a second

std::uint32_t NowHundredths() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() / 10);
}

void Union(AppWindowRecord *r, const IntRect &add) {
  if (add.x2 <= add.x1 || add.y2 <= add.y1) return;
  if (!r->hasPending) {
    r->pending = add;
    r->hasPending = true;
    return;
  }
  r->pending.x1 = std::min(r->pending.x1, add.x1);
  r->pending.y1 = std::min(r->pending.y1, add.y1);
  r->pending.x2 = std::max(r->pending.x2, add.x2);
  r->pending.y2 = std::max(r->pending.y2, add.y2);
}

void DropBitmap(AppWindowRecord *r) {
  if (r->bitmap) DestroyDrawTarget(r->bitmap);
  r->bitmap = 0;
  r->bitmapWidth = r->bitmapHeight = 0;
  r->hasOffscreen = 0;
}

}  // namespace

void SetOffscreenAllowed(bool allowed) { g_allowed = allowed; }

void EnableOffscreenDrawing(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  r->offscreenWanted = 1;
  CreateOffscreenBitmap(window, nullptr);
}

int CreateOffscreenBitmap(FwObject window, const int *given) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !g_allowed) return 0;
  int rect[4];
  if (given) std::copy(given, given + 4, rect);
  else GetWindowClientRect(window, rect);
  int w = std::max(1, rect[2] - rect[0]), h = std::max(1, rect[3] - rect[1]);
  bool hadOld = r->hasOffscreen != 0;
  FwObject target = CreateImageDrawTarget(w, h);
  if (!target && hadOld) {
    // Give the old bitmap's memory back first, then try once more.
    DropBitmap(r);
    hadOld = false;
    target = CreateImageDrawTarget(w, h);
  }
  if (!target) return r->hasOffscreen;
  if (hadOld) DropBitmap(r);
  ClearDrawTarget(target, r->background >= 0 ? static_cast<std::uint32_t>(r->background) : 0xFFFFFFu);
  r->bitmap = target;
  r->bitmapWidth = w;
  r->bitmapHeight = h;
  r->hasOffscreen = 1;
  r->scrollOriginX = r->scrollOriginY = 0;
  // A new bitmap holds nothing yet: all of it must be drawn.
  r->hasPending = false;
  Union(r, IntRect{0, 0, w, h});
  return 1;
}

int ResizeOffscreenBitmap(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->offscreenWanted) return 0;
  int rect[4];
  GetWindowClientRect(window, rect);
  if (r->hasOffscreen && rect[2] - rect[0] == r->bitmapWidth && rect[3] - rect[1] == r->bitmapHeight)
    return 1;
  CreateOffscreenBitmap(window, rect);
  return 0;
}

void ReleaseOffscreenBitmap(FwObject window) {
  auto *r = static_cast<AppWindowRecord *>(FwObjectExists(window) ? GetWinData(window) : nullptr);
  if (!r || r->window != window) return;
  if (g_drawingWindow == window) {
    g_drawingWindow = 0;
    g_depth = 0;
    g_refresh = false;
  }
  DropBitmap(r);
  r->hasPending = false;
}

int HasOffscreenBitmap(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  return r ? r->hasOffscreen : 0;
}

void SetWindowPicturesOnDemand(bool on) { g_onDemand = on; }
bool AreWindowPicturesOnDemand() { return g_onDemand; }

void BringWindowPictureUpToDate(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->pictureOutOfDate || g_depth > 0) return;
  // The paint clears the mark before it draws, so its own reads of the bitmap come back
  // here and find nothing to do.
  PaintWindowNow(window);
}

FwObject GetOffscreenTarget(FwObject window) {
  BringWindowPictureUpToDate(window);
  return GetOffscreenMeasuringSurface(window);
}

FwObject GetOffscreenMeasuringSurface(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  return r && r->hasOffscreen ? r->bitmap : 0;
}

void AddPendingUpdate(FwObject window, const int *rect) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->hasOffscreen) return;
  int c[4];
  GetWindowClientRect(window, c);
  if (rect) {
    IntRect a{std::max(rect[0], c[0]), std::max(rect[1], c[1]), std::min(rect[2], c[2]),
              std::min(rect[3], c[3])};
    Union(r, a);
  } else {
    r->hasPending = false;
    Union(r, IntRect{c[0], c[1], std::max(c[2], r->bitmapWidth), std::max(c[3], r->bitmapHeight)});
  }
}

bool GetPendingUpdate(FwObject window, IntRect *rect) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->hasPending) return false;
  if (rect) *rect = r->pending;
  return true;
}

int BeginOffscreenDraw(FwObject window, int allowRefresh) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->hasOffscreen) return GetAppWindowShowState(window) != 1 ? 1 : 0;
  if (g_depth > 0 && g_drawingWindow != window) return 0;  // one window draws at a time
  g_drawingWindow = window;
  if (++g_depth == 1) {
    g_refresh = allowRefresh != 0;
    // Counted from a point one interval less the lead ahead: the first refresh waits
    // twice the interval less the lead.
    g_lastCopy = GetFwTickHundredths() + static_cast<std::uint32_t>(g_interval - g_lead);
    FlushOffscreenDrawIfDue();
  }
  return 1;
}

int EndOffscreenDraw(FwObject window, int copy) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->hasOffscreen) return 0;
  if (g_drawingWindow != window || g_depth == 0) return 0;
  if (--g_depth == 0) {
    g_drawingWindow = 0;
    g_refresh = false;
    if (copy) {
      // The picture is complete: nothing remains to redraw, and the screen shows it.
      r->hasPending = false;
      BlitOffscreen(window);
    }
  }
  return 1;
}

void FlushOffscreenDrawIfDue() {
  if (!g_drawingWindow || !g_refresh) return;
  const std::uint32_t now = GetFwTickHundredths();
  // Signed: the start point lies ahead of the clock until the first interval has passed.
  if (static_cast<std::int32_t>(now - g_lastCopy) < g_interval) return;
  BlitOffscreen(g_drawingWindow);
  g_lastCopy = now;
}

void BlitOffscreen(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->hasOffscreen) return;
  ++r->screenCopies;
  r->lastScreenCopy = GetFwTickHundredths();
}

std::uint32_t GetOffscreenScreenCopies(FwObject window) {
  BringWindowPictureUpToDate(window);
  AppWindowRecord *r = GetWindowRecord(window);
  return r ? r->screenCopies : 0;
}

bool IsOffscreenDrawingWindow(FwObject window) { return window != 0 && g_drawingWindow == window; }
int GetOffscreenDrawDepth() { return g_depth; }

void SetOffscreenFlushTiming(int lead, int interval) {
  g_lead = lead;
  g_interval = interval;
}
void GetOffscreenFlushTiming(int *lead, int *interval) {
  if (lead) *lead = g_lead;
  if (interval) *interval = g_interval;
}

int SaveWindowImage(FwObject window, const char *path) {
  BringWindowPictureUpToDate(window);
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r || !r->hasOffscreen || !path) return 0;
  return WriteDrawTargetPng(r->bitmap, path);
}

// ---- Draw-time capture ------------------------------------------------------------------------

void SetDrawTimeCaptureSwitch(bool on) { g_captureSwitch = on; }

void SetDrawTimeCapture(FwObject window, int on) {
  if (!g_captureSwitch) return;
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  if (on) r->flags |= kWinFlagDrawTimeCapture;
  else r->flags &= ~kWinFlagDrawTimeCapture;
  r->lastDrawTime = 0;
}

bool IsDrawTimeCaptured(FwObject window) {
  AppWindowRecord *r = GetWindowRecord(window);
  return g_captureSwitch && r && (r->flags & kWinFlagDrawTimeCapture);
}

double GetLastDrawTime(FwObject window) {
  if (!IsDrawTimeCaptured(window)) return 0.0;
  // The time of the drawing of the picture as it is now.
  BringWindowPictureUpToDate(window);
  return GetWindowRecord(window)->lastDrawTime / 100.0;
}

std::uint32_t DrawTimeStart(FwObject window, const WindowEvent *e) {
  if (!e || e->code != kEvPaint || !IsDrawTimeCaptured(window)) return 0;
  return NowHundredths();
}

void DrawTimeEnd(FwObject window, const WindowEvent *e, std::uint32_t start) {
  if (!e || e->code != kEvPaint || !IsDrawTimeCaptured(window)) return;
  AppWindowRecord *r = GetWindowRecord(window);
  if (!r) return;
  r->lastDrawTime = NowHundredths() - start;
  // The time in seconds in the bar's draw-time pane, for the window the bar describes.
  if (window != GetFrontDocWindow()) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%lf", r->lastDrawTime / 100.0);
  SetStatusPaneText(kDrawTimePane, seconds);
}

}  // namespace cv
