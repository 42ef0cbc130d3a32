// The framework's small window services: the front top-level window, point conversion
// between windows, the rectangle test, cursors and the clipboard's formats. They hold
// no state a window needs once it is destroyed: a destroyed front window or cursor
// simply stops counting.
#include "platform/framework/fw_window_services.h"

#include <vector>
#include <string>
#include <utility>

#include "platform/framework/framework_app.h"

namespace cv {

namespace {

constexpr int kAttrCursor = 20030;
// Four attributes per bar kind from here: position, page, minimum, maximum.
constexpr int kAttrScrollBase = 20040;

int ScrollKey(int barKind, int field) {
  int k = barKind < 0 || barKind > 2 ? 2 : barKind;
  return kAttrScrollBase + k * 4 + field;
}

struct Services {
  FwObject front = 0;
  FwObject capture = 0;
  // Key: {kind, name} (the name only for kind 0), in the order the formats were put.
  std::vector<std::pair<std::pair<int, std::string>, std::string>> clipboard;
};

Services &S() {
  static Services *s = new Services;
  return *s;
}

std::pair<int, std::string> ClipKey(int kind, const char *name) {
  return {kind, kind == kFwClipboardNamed && name ? std::string(name) : std::string()};
}

// The bytes of a format on the clipboard (null when absent).
std::string *FindClip(const std::pair<int, std::string> &key) {
  for (auto &entry : S().clipboard)
    if (entry.first == key) return &entry.second;
  return nullptr;
}
// A format put: in its place when it was there, else after the others.
void PutClip(const std::pair<int, std::string> &key, std::string bytes) {
  if (std::string *there = FindClip(key)) *there = std::move(bytes);
  else S().clipboard.emplace_back(key, std::move(bytes));
}

// The client origin of a window in screen coordinates: the sum of the rectangles'
// corners up the parent chain. A broken (cyclic) chain stops after a bounded walk.
IntPoint ScreenOrigin(FwObject window) {
  IntPoint o{0, 0};
  FwObject screen = GetWinAttr(kFwApplication, kFwAttrScreen);
  for (int depth = 0; depth < 64 && window != kFwApplication && window != screen &&
                      FwObjectExists(window);
       ++depth) {
    int r[4];
    GetWinOuterRect(window, r);
    o.x += r[0];
    o.y += r[1];
    window = GetWinParent(window);
  }
  return o;
}

}  // namespace

FwObject GetFrontWin() {
  FwObject f = S().front;
  if (f && FwObjectExists(f)) return f;
  FwObject frame = GetFwFrame();
  return frame && FwObjectExists(frame) ? frame : 0;
}

void SetFrontWin(FwObject window) {
  if (window == kFwApplication || FwObjectExists(window)) S().front = window;
}

void TranslateWinPoints(FwObject from, FwObject to, IntPoint *points, int count) {
  if (!points || count <= 0) return;
  IntPoint a = ScreenOrigin(from), b = ScreenOrigin(to);
  // In 64 bits: the difference of two 32-bit origins may not fit 32 bits.
  std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
  std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
  for (int i = 0; i < count; ++i) {
    points[i].x = static_cast<std::int32_t>(points[i].x + dx);
    points[i].y = static_cast<std::int32_t>(points[i].y + dy);
  }
}

bool IsPointInRect(const IntRect *rect, IntPoint p) {
  return rect && p.x >= rect->x1 && p.x < rect->x2 && p.y >= rect->y1 && p.y < rect->y2;
}

void SetWinCursor(FwObject window, int cursor) { SetWinAttr(window, kAttrCursor, cursor); }

int GetWinCursor(FwObject window) { return static_cast<int>(GetWinAttr(window, kAttrCursor)); }

namespace {
FwClipboardExchange g_clipboardExchange;
bool g_refreshingClipboard = false;

void RefreshClipboard() {
  if (!g_clipboardExchange.refresh || g_refreshingClipboard) return;
  g_refreshingClipboard = true;
  g_clipboardExchange.refresh();
  g_refreshingClipboard = false;
}
void ClaimClipboard() {
  if (g_clipboardExchange.claimed) g_clipboardExchange.claimed();
}
}  // namespace

void SetFwClipboardExchange(const FwClipboardExchange &exchange) { g_clipboardExchange = exchange; }

std::vector<FwClipboardFormat> FwClipboardFormats() {
  std::vector<FwClipboardFormat> formats;
  for (const auto &[key, bytes] : S().clipboard) formats.push_back({key.first, key.second, bytes});
  return formats;
}

void ReplaceFwClipboard(const std::vector<FwClipboardFormat> &formats) {
  auto &c = S().clipboard;
  c.clear();
  for (const FwClipboardFormat &f : formats) PutClip(ClipKey(f.kind, f.name.c_str()), f.bytes);
}

bool HasClipboardFormat(int kind, const char *name) {
  if (kind == kFwClipboardNamed && (!name || !*name)) return false;
  RefreshClipboard();
  return FindClip(ClipKey(kind, name)) != nullptr;
}

void SetClipboardFormatData(int kind, const char *name, const void *data, std::size_t size) {
  if (kind == kFwClipboardNamed && (!name || !*name)) return;
  std::string bytes;
  if (data && size) bytes.assign(static_cast<const char *>(data), size);
  PutClip(ClipKey(kind, name), std::move(bytes));
  ClaimClipboard();
}

const void *GetClipboardFormatData(int kind, const char *name, std::size_t *size) {
  RefreshClipboard();
  const std::string *bytes = FindClip(ClipKey(kind, name));
  if (size) *size = bytes ? bytes->size() : 0;
  return bytes ? bytes->data() : nullptr;
}

void EmptyFwClipboard() { S().clipboard.clear(); }

void SetScrollBarPos(FwObject obj, int barKind, int position) {
  SetWinAttr(obj, ScrollKey(barKind, 0), static_cast<std::uint16_t>(position));
}
int GetScrollBarPos(FwObject obj, int barKind) {
  return static_cast<int>(GetWinAttr(obj, ScrollKey(barKind, 0)));
}
void SetScrollBarPage(FwObject obj, int barKind, int page) {
  SetWinAttr(obj, ScrollKey(barKind, 1), page);
}
int GetScrollBarPage(FwObject obj, int barKind) {
  return static_cast<int>(GetWinAttr(obj, ScrollKey(barKind, 1)));
}
void SetScrollBarRange(FwObject obj, int barKind, int minimum, int maximum) {
  SetWinAttr(obj, ScrollKey(barKind, 2), minimum);
  SetWinAttr(obj, ScrollKey(barKind, 3), maximum);
}
void GetScrollBarRange(FwObject obj, int barKind, int *minimum, int *maximum) {
  if (minimum) *minimum = static_cast<int>(GetWinAttr(obj, ScrollKey(barKind, 2)));
  if (maximum) *maximum = static_cast<int>(GetWinAttr(obj, ScrollKey(barKind, 3)));
}

void CaptureFwMouse(FwObject window) {
  if (FwObjectExists(window)) S().capture = window;
}
void ReleaseFwMouse() { S().capture = 0; }
FwObject GetFwMouseCapture() {
  FwObject c = S().capture;
  return c && FwObjectExists(c) ? c : 0;
}

void ResetFwWindowServices() {
  S().front = 0;
  S().capture = 0;
  S().clipboard.clear();
}

}  // namespace cv
