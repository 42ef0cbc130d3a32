// Placement of windows: inches to screen pixels and back at the screen's resolution, the
// cascade position of new document windows, and the Window menu's Tile and Cascade.
// A window's rectangle is its client area in the document area's coordinates, its place that
// of its frame. Headless the frame draws no borders; on a display Tile and Cascade take the
// display's borders and title bar from the sizes they give, so that the framed windows fill
// their cells without overlapping.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/statements/statement_files.h"

#include "foundation/system_services.h"
#include "foundation/message_ids.h"
#include "foundation/screen_metrics.h"
#include "windows/windows_internal.h"
#include "platform/registry/registry.h"

namespace cv {

namespace {

int g_cascadeIndex = 0;
int g_iconArrangements = 0;

double Ppi(int key) {
  // A calibrated screen size stands for the screen's own.
  std::int32_t cx = 0, cy = 0;
  if (GetCalibratedPixelsPerInch(&cx, &cy)) return key == kFwAttrPixelsPerInchX ? cx : cy;
  double v = static_cast<double>(GetWinAttr(kFwApplication, key));
  return v > 0 ? v : 96.0;
}

int Step(int key, int fallback) {
  int v = static_cast<int>(GetWinAttr(kFwApplication, key));
  return v > 0 ? v : fallback;
}

// A window placed in a cell of the document area: the cell holds its frame.
void MoveIntoCell(FwObject window, int left, int top, int right, int bottom) {
  const int across = std::max(0, static_cast<int>(GetWinAttr(kFwApplication, kFwAttrDocumentFrameWidth)));
  const int down = std::max(0, static_cast<int>(GetWinAttr(kFwApplication, kFwAttrDocumentFrameHeight)));
  MoveAppWindow(window, left, top, std::max(1, right - left - across), std::max(1, bottom - top - down));
}

// Before Tile and Cascade, as an MDI frame does: a maximised window is restored, so that
// the windows are arranged side by side; minimised ones stay icons and are not arranged.
void RestoreMaximisedWindows() {
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c))
    if (IsActivationType(r->type) && GetAppWindowShowState(r->window) == 2) SetAppWindowShowState(r->window, 0);
}

bool IsArranged(const AppWindowRecord *r) {
  return IsActivationType(r->type) && GetAppWindowShowState(r->window) != 1;
}

int SaturatingAdd(int a, int b) {
  long long s = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(s, INT_MIN, INT_MAX));
}

}  // namespace

int InchesToPixelsX(double inches) { return static_cast<int>(std::lround(inches * Ppi(kFwAttrPixelsPerInchX))); }
int InchesToPixelsY(double inches) { return static_cast<int>(std::lround(inches * Ppi(kFwAttrPixelsPerInchY))); }
double PixelsToInchesX(int pixels) { return pixels / Ppi(kFwAttrPixelsPerInchX); }
double PixelsToInchesY(int pixels) { return pixels / Ppi(kFwAttrPixelsPerInchY); }

void GetDocumentArea(int rect[4]) {
  rect[0] = rect[1] = 0;
  FwObject frame = static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame));
  int fr[4] = {0, 0, 0, 0};
  if (frame && FwObjectExists(frame)) GetWinOuterRect(frame, fr);
  if (fr[2] > fr[0] && fr[3] > fr[1]) {
    rect[2] = fr[2] - fr[0];
    rect[3] = fr[3] - fr[1];
    return;
  }
  rect[2] = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenWidth));
  rect[3] = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenHeight));
  if (rect[2] <= 0) rect[2] = 1920;
  if (rect[3] <= 0) rect[3] = 1080;
}

void ResetCascade() { g_cascadeIndex = 0; }

namespace {
bool g_dropPending = false;
int g_dropX = 0, g_dropY = 0;
}  // namespace

void SetPendingDropPoint(int x, int y) {
  g_dropPending = true;
  g_dropX = x;
  g_dropY = y;
}

void ClearPendingDropPoint() { g_dropPending = false; }

bool TakePendingDropPoint(int *x, int *y) {
  if (!g_dropPending) return false;
  g_dropPending = false;
  if (x) *x = g_dropX;
  if (y) *y = g_dropY;
  return true;
}

namespace {
// The next window takes a place of the cascade (or of a drop): made at its default size,
// it is cut to fit the document area it opens in.
bool g_fitPending = false;

// The rectangle (left, top, right, bottom) cut to fit the document area, its frame included.
void CutToDocumentArea(int rect[4]) {
  constexpr int kSmallest = 100;
  int a[4];
  GetDocumentArea(a);
  // The window's frame (borders and title bar on a display) counts.
  const int across = std::max(0, static_cast<int>(GetWinAttr(kFwApplication, kFwAttrDocumentFrameWidth)));
  const int down = std::max(0, static_cast<int>(GetWinAttr(kFwApplication, kFwAttrDocumentFrameHeight)));
  const int right = a[2] - across, bottom = a[3] - down;
  // An area too small for the smallest window (a frame not laid out yet) cuts nothing.
  if (right - rect[0] < kSmallest || bottom - rect[1] < kSmallest) return;
  rect[2] = std::min(rect[2], right);
  rect[3] = std::min(rect[3], bottom);
}

// The windows cut to fit while the frame is laid out, each with the rectangle it was given.
struct KeptFit {
  FwObject window;
  int rect[4];
};
std::vector<KeptFit> g_keptFits;
bool g_fittingEnded = false;
constexpr std::size_t kMostKeptFits = 16;

}  // namespace

bool BringIntoDocumentArea(int rect[4]) {
  constexpr int kSmallest = 100;
  int a[4];
  GetDocumentArea(a);
  // An area too small for the smallest window (a frame not laid out yet) moves nothing.
  if (a[2] - a[0] < kSmallest || a[3] - a[1] < kSmallest) return false;
  // A window of which any part shows can be reached and moved by the user.
  if (rect[2] > a[0] && rect[3] > a[1] && rect[0] < a[2] && rect[1] < a[3]) return false;
  const int width = rect[2] - rect[0], height = rect[3] - rect[1];
  const int left = std::max(a[0], std::min(rect[0], a[2] - width));
  const int top = std::max(a[1], std::min(rect[1], a[3] - height));
  rect[0] = left;
  rect[1] = top;
  rect[2] = SaturatingAdd(left, width);
  rect[3] = SaturatingAdd(top, height);
  return true;
}

bool PlacedByWorkspaceInFrame(FwObject window) {
  return IsLoadingWorkspace() && GetWinParent(window) == static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame));
}

bool FitNewWindowInDocumentArea(int rect[4], bool document) {
  if (!g_fitPending || !document) return false;
  g_fitPending = false;
  CutToDocumentArea(rect);
  return true;
}

void KeepFittingDocumentArea(FwObject window) {
  if (g_fittingEnded || !FwObjectExists(window)) return;
  // Windows gone since are forgotten; a run without a display keeps no more than a few.
  g_keptFits.erase(std::remove_if(g_keptFits.begin(), g_keptFits.end(),
                                  [](const KeptFit &k) { return !FwObjectExists(k.window) || !GetWindowRecord(k.window); }),
                   g_keptFits.end());
  if (g_keptFits.size() >= kMostKeptFits) return;
  KeptFit k{window, {}};
  GetWinOuterRect(window, k.rect);
  g_keptFits.push_back(k);
}

void DocumentAreaPlaced() {
  for (KeptFit &k : g_keptFits) {
    if (!FwObjectExists(k.window) || !GetWindowRecord(k.window) || GetAppWindowShowState(k.window) != 0) continue;
    int rect[4];
    GetWinOuterRect(k.window, rect);
    // Placed by the user or a statement since: it stays as placed.
    if (!std::equal(rect, rect + 4, k.rect)) continue;
    CutToDocumentArea(rect);
    if (std::equal(rect, rect + 4, k.rect)) continue;
    MoveAppWindow(k.window, rect[0], rect[1], rect[2] - rect[0], rect[3] - rect[1]);
    GetWinOuterRect(k.window, k.rect);
  }
}

void EndDocumentAreaFitting(bool ended) {
  g_fittingEnded = ended;
  g_keptFits.clear();
  g_keptFits.shrink_to_fit();
}

void NextCascadePosition(int *x, int *y) {
  g_fitPending = true;
  // A window dropped on the document area opens where it was dropped.
  if (g_dropPending) {
    g_dropPending = false;
    if (x) *x = g_dropX;
    if (y) *y = g_dropY;
    return;
  }
  bool any = false;
  for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(GetWindowList()->first)); r; r = r->next)
    if (IsActivationType(r->type)) any = true;
  if (!any) g_cascadeIndex = 0;
  int area[4];
  GetDocumentArea(area);
  if (x) *x = area[0] + 5 + Step(kFwAttrCascadeX, 24) * g_cascadeIndex;
  if (y) *y = area[1] + 5 + Step(kFwAttrCascadeY, 24) * g_cascadeIndex;
  g_cascadeIndex = (g_cascadeIndex + 1) % 5;
}

bool GetWindowPlacementInches(FwObject window, double *x, double *y, double *w, double *h) {
  if (!FwObjectExists(window)) return false;
  int r[4];
  GetWinOuterRect(window, r);
  if (x) *x = PixelsToInchesX(r[0]);
  if (y) *y = PixelsToInchesY(r[1]);
  if (w) *w = PixelsToInchesX(r[2] - r[0]);
  if (h) *h = PixelsToInchesY(r[3] - r[1]);
  return true;
}

bool GetWindowNormalPlacementInches(FwObject window, double *x, double *y, double *w, double *h) {
  const AppWindowRecord *r = FwObjectExists(window) ? GetWindowRecord(window) : nullptr;
  if (!r || GetAppWindowShowState(window) != 2 || r->restoreWidth <= 0 || r->restoreHeight <= 0)
    return GetWindowPlacementInches(window, x, y, w, h);
  if (x) *x = PixelsToInchesX(r->restoreX);
  if (y) *y = PixelsToInchesY(r->restoreY);
  if (w) *w = PixelsToInchesX(r->restoreWidth);
  if (h) *h = PixelsToInchesY(r->restoreHeight);
  return true;
}

int CheckWindowPlacementInches(double inches, int vertical, int size, const char *word) {
  // A statement checked before it runs has no values yet (nor units to read them in).
  if (IsCompileMode()) return 1;
  const double perInch = Ppi(vertical ? kFwAttrPixelsPerInchY : kFwAttrPixelsPerInchX);
  const double low = size ? kMinWindowPixels / perInch : -kMaxWindowOffsetPixels / perInch;
  const double high = (size ? kMaxWindowPixels : kMaxWindowOffsetPixels) / perInch;
  // Not a number fails both tests.
  if (inches >= low && inches <= high) return 1;
  char text[160];
  std::snprintf(text, sizeof text, "%s %g (%.4g to %.6g inches)", word ? word : "", inches, low, high);
  PostError(4, kMsgValueOutOfRange, text, nullptr);
  return 0;
}

void SetWindowPlacementInches(FwObject window, const double *x, const double *y,
                              const double *w, const double *h) {
  if (!FwObjectExists(window)) return;
  if (GetAppWindowShowState(window) != 0) SetAppWindowShowState(window, 0);
  int r[4];
  GetWinOuterRect(window, r);
  int left = x ? InchesToPixelsX(*x) : r[0];
  int top = y ? InchesToPixelsY(*y) : r[1];
  int width = w ? InchesToPixelsX(*w) : r[2] - r[0];
  int height = h ? InchesToPixelsY(*h) : r[3] - r[1];
  width = std::clamp(width, 0, 16777216);
  height = std::clamp(height, 0, 16777216);
  int right = SaturatingAdd(left, width), bottom = SaturatingAdd(top, height);
  // A workspace written on a larger screen may name a place beyond this one's document
  // area: the window comes back where the user can see it, at its size.
  if (PlacedByWorkspaceInFrame(window)) {
    int rect[4] = {right - width, bottom - height, right, bottom};
    if (BringIntoDocumentArea(rect)) {
      right = rect[2];
      bottom = rect[3];
    }
  }
  MoveAppWindow(window, right - width, bottom - height, width, height);
}

void TileWindows(int) {
  RestoreMaximisedWindows();
  int a[4];
  GetDocumentArea(a);
  const int L = a[0], T = a[1], R = a[2], B = a[3];
  const int x1 = (2 * L + R) / 3, x2 = (L + 2 * R) / 3, xm = (L + R) / 2, ym = (T + B) / 2;
  int n = 0;
  for (auto *r = static_cast<AppWindowRecord *>(static_cast<void *>(GetWindowList()->first)); r; r = r->next)
    if (IsArranged(r)) ++n;
  n = std::min(n, 6);
  if (n == 0) return;
  const int tiles[6][6][4] = {
      {{L, T, R, B}},
      {{L, T, xm, B}, {xm, T, R, B}},
      {{L, T, xm, B}, {xm, T, R, ym}, {xm, ym, R, B}},
      {{L, T, xm, ym}, {xm, T, R, ym}, {L, ym, xm, B}, {xm, ym, R, B}},
      {{L, T, x1, ym}, {x1, T, x2, ym}, {x2, T, R, ym}, {L, ym, xm, B}, {xm, ym, R, B}},
      {{L, T, x1, ym}, {x1, T, x2, ym}, {x2, T, R, ym}, {L, ym, x1, B}, {x1, ym, x2, B}, {x2, ym, R, B}},
  };
  int placed = 0;
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    if (!IsArranged(r) || placed >= 6) continue;
    const int *t = tiles[n - 1][placed++];
    MoveIntoCell(r->window, t[0], t[1], t[2], t[3]);
  }
}

void CascadeWindows() {
  RestoreMaximisedWindows();
  int a[4];
  GetDocumentArea(a);
  int rect[4] = {a[0], a[1], (a[0] + a[2]) / 2, (a[1] + a[3]) / 2};
  const int sx = Step(kFwAttrCascadeX, 24), sy = Step(kFwAttrCascadeY, 24);
  FwObject front = GetFrontWindow();
  auto place = [&](FwObject w) {
    MoveIntoCell(w, rect[0], rect[1], rect[2], rect[3]);
    rect[0] += sx;
    rect[2] += sx;
    rect[1] += sy;
    rect[3] += sy;
  };
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c))
    if (IsArranged(r) && r->window != front) place(r->window);
  if (front && IsActivationWindow(front) && GetAppWindowShowState(front) != 1) place(front);
}

int IconArrangements() { return g_iconArrangements; }

void ArrangeIcons() {
  ++g_iconArrangements;
  int a[4];
  GetDocumentArea(a);
  const int perRow = std::max(1, (a[2] - a[0]) / kMinimisedIconWidth);
  int placed = 0;
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    if (!IsActivationType(r->type) || GetAppWindowShowState(r->window) != 1) continue;
    const int left = a[0] + (placed % perRow) * kMinimisedIconWidth;
    const int bottom = a[3] - (placed / perRow) * kMinimisedIconHeight;
    // Moved as an icon: the place the window is restored to stays.
    MoveWin(r->window, left, bottom - kMinimisedIconHeight, left + kMinimisedIconWidth, bottom);
    ++placed;
  }
}

// The screen the windows live on: its size and resolution come from the registry's
// "ScreenWidth", "ScreenHeight" and "ScreenDPI" (1920 x 1080 at 96 dots per inch when
// absent or out of range).
void SetupScreenFromRegistry() {
  auto read = [](const char *name, int fallback, int low, int high) {
    PrepareRegistryRead(kHkeyLocalMachine, kCommonSettingsKey, nullptr, fallback, name,
                        kRegReadNumber);
    int v = static_cast<int>(ReadRegistryValue(nullptr, 0));
    return v >= low && v <= high ? v : fallback;
  };
  // The three come from the settings store as it is at the first (one look at its file).
  RegStoreBeginReadMemo();
  int w = read("ScreenWidth", 1920, 320, 32767);
  int h = read("ScreenHeight", 1080, 200, 32767);
  int dpi = read("ScreenDPI", 96, 48, 600);
  RegStoreEndReadMemo();
  SetWinAttr(kFwApplication, kFwAttrScreenWidth, w);
  SetWinAttr(kFwApplication, kFwAttrScreenHeight, h);
  SetWinAttr(kFwApplication, kFwAttrPixelsPerInchX, dpi);
  SetWinAttr(kFwApplication, kFwAttrPixelsPerInchY, dpi);
}

}  // namespace cv
