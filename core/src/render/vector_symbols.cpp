// The vector symbol set: read once from the vector symbol file (the start finds it, the first
// symbol drawn or measured reads it), or the built-in one-symbol set (a square) when no file
// can be read; its strokes are interpreted here.
// Every offset of the file is checked before use: inside the file, after the offset table,
// never decreasing. A damaged file leaves the built-in set and says why.
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "byte_order.h"
#include "render/drawing.h"
#include "foundation/error_stack.h"
#include "render/fonts.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "render/symbols.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kMaxVectorFileLength = 4 * 1024 * 1024;

struct VectorSet {
  std::vector<std::uint8_t> data;
  std::vector<std::uint32_t> offsets;   // N + 1
  int count = 0;
};
VectorSet g_set;
IntPoint *g_points = nullptr;   // the work buffer of 200 device points
// The file the start found, read when a symbol is first drawn or measured.
bool g_deferred = false;
std::string g_deferredPath;

void EnsureSymbols();

const std::uint8_t kBuiltinStrokes[16] = {0xFF, 0x01, 0x00, 0xFF, 0xE2, 0xE2, 0xE2, 0x1E,
                                           0x1E, 0x1E, 0x1E, 0xE2, 0xE2, 0xE2, 0xFF, 0xFF};

std::int32_t RoundAway(double v) { return static_cast<std::int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

const std::uint32_t kPenColours[9] = {0, 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                      0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};

// Why a file is refused (the second argument of the message).
const char *CheckFile(const std::uint8_t *bytes, int length, VectorSet *out) {
  if (length < 32) return "shorter than its header";
  int n = bytes[31] ? bytes[31] : 95;
  long need = 32L + 5L * n + 4;
  if (length < need) return "offset table cut short";
  out->offsets.resize(static_cast<std::size_t>(n) + 1);
  std::uint32_t previous = 0;
  for (int i = 0; i <= n; ++i) {
    std::uint32_t off = GetU32(bytes + 32 + 5 * i);
    if (off > static_cast<std::uint32_t>(length)) return "an offset lies past the end";
    if (i > 0 && off < previous) return "offsets decrease";
    previous = off;
    out->offsets[static_cast<std::size_t>(i)] = off;
  }
  out->count = n;
  out->data.assign(bytes, bytes + length);
  return nullptr;
}

void StrokeRun(FwObject window, const IntPoint *pts, int n, bool fill) {
  if (n <= 0) return;
  if (fill)
    DrawStyledPolygon(window, pts, n);
  else
    DrawStyledOpenPath(window, pts, n);
}

}  // namespace

int SetDefaultVectorSymbols() {
  FreeVectorSymbols();
  g_set.data.assign(48, 0);
  g_set.data[31] = 1;
  std::memcpy(g_set.data.data() + 32, kBuiltinStrokes, 16);
  g_set.offsets = {32, 48};
  g_set.count = 1;
  return 1;
}

void FreeVectorSymbols() {
  g_set = VectorSet{};
  g_deferred = false;
}

void FreeVectorSymbolBuffer() {
  delete[] g_points;
  g_points = nullptr;
}

int VectorSymbolCount() {
  EnsureSymbols();
  return g_set.count;
}

int LoadVectorSymbolBytes(const std::uint8_t *bytes, int length, const char *name) {
  FreeVectorSymbols();
  VectorSet set;
  const char *why = bytes ? CheckFile(bytes, length, &set) : "empty";
  if (why) {
    // A warning: whatever draws goes on with the built-in square, and the statement that
    // happened to read the file first does not fail for it.
    PostError(1, kMsgVectorSymbolFileDamaged, name ? name : "", why);
    return 0;
  }
  g_set = std::move(set);
  return 1;
}

int ReadVectorSymbolFile(const char *path) {
  FreeVectorSymbols();
  int h = NewVFileHandle(path, kVectorSymbolFileKind);
  if (!h) return 0;
  std::vector<std::uint8_t> bytes;
  bool opened = VFileOpenBinary(h, kVFileRead, nullptr) >= 0;
  bool tooLong = false;
  if (opened) {
    std::uint8_t chunk[65536];
    // The length the open saw ends the reading (not one more read to find the end).
    const int length = VFileLength(h);
    for (;;) {
      int got = VFileRead(h, chunk, sizeof chunk);
      if (got <= 0) break;
      bytes.insert(bytes.end(), chunk, chunk + got);
      if (length > 0 && static_cast<int>(bytes.size()) >= length) break;
      if (static_cast<int>(bytes.size()) > kMaxVectorFileLength) {
        tooLong = true;
        break;
      }
    }
    VFileClose(h);
  }
  VFileFree(h);
  if (!opened) return 0;
  if (tooLong) {
    PostError(1, kMsgVectorSymbolFileDamaged, path, "too long");
    return 0;
  }
  return LoadVectorSymbolBytes(bytes.data(), static_cast<int>(bytes.size()), path);
}

int LoadVectorSymbols() {
  if (!g_points) {
    g_points = new (std::nothrow) IntPoint[kVectorSymbolPoints + 1];
    if (!g_points) return 0;
  }
  FreeVectorSymbols();
  char name[kMaxPath];
  SetKindExtensionSized(name, kMaxPath, LoadResString(kMsgProductFileName), kVectorSymbolFileKind);
  if (LocateSupportFile(name, kVectorSymbolFileKind, 0) && ReadVectorSymbolFile(name)) {
    SetKnownFolder(4, name);
    return 1;
  }
  return SetDefaultVectorSymbols();
}

int DeferVectorSymbols() {
  if (!g_points) {
    g_points = new (std::nothrow) IntPoint[kVectorSymbolPoints + 1];
    if (!g_points) return 0;
  }
  FreeVectorSymbols();
  char name[kMaxPath];
  SetKindExtensionSized(name, kMaxPath, LoadResString(kMsgProductFileName), kVectorSymbolFileKind);
  if (!LocateSupportFile(name, kVectorSymbolFileKind, 0)) return SetDefaultVectorSymbols();
  SetKnownFolder(4, name);
  g_deferredPath = name;
  g_deferred = true;
  return 1;
}

namespace {

// A damaged file read at its first use says so then, apart from the errors of whatever
// statement is using it, and leaves the built-in set.
void EnsureSymbols() {
  if (!g_deferred) return;
  g_deferred = false;
  SavedErrors saved;
  SaveErrors(&saved);
  ClearErrors();
  if (!ReadVectorSymbolFile(g_deferredPath.c_str())) {
    SetKnownFolder(4, "");
    SetDefaultVectorSymbols();
  }
  if (GetErrorStack() && GetErrorStack()->entryCount) ReportErrors(1);
  RestoreErrors(&saved);
}

}  // namespace

void VectorSymbolScale(int size, int *width, int *height, double scale) {
  if (size == 0) size = 12;
  if (size < 1) size = 1;
  if (size > 240) size = 240;
  double rx, ry;
  if (IsPrinterMetricsActive()) {
    rx = ry = PrinterResolutionY();
  } else if (IsExportActive()) {
    rx = ry = ExportResolutionY();
  } else {
    rx = ScreenResolutionX();
    ry = ScreenResolutionY();
  }
  *width = static_cast<int>(std::lround(size * rx * scale / 72.0));
  *height = static_cast<int>(std::lround(size * ry * scale / 72.0));
}

static bool StrokeRange(int code, std::uint32_t *from, std::uint32_t *to) {
  EnsureSymbols();
  if (g_set.count == 0 || code < 32) return false;
  if (code >= 32 + g_set.count) code = 32;
  *from = g_set.offsets[static_cast<std::size_t>(code - 32)];
  *to = g_set.offsets[static_cast<std::size_t>(code - 31)];
  return *from <= *to && *to <= g_set.data.size();
}

void DrawVectorSymbol(FwObject window, int code, std::uint32_t colour, std::int32_t x,
                      std::int32_t y, int width, int height) {
  std::uint32_t from, to;
  if (!StrokeRange(code, &from, &to)) return;
  if (!g_points) {
    g_points = new (std::nothrow) IntPoint[kVectorSymbolPoints + 1];
    if (!g_points) return;
  }
  bool none = colour == 0xFFFFFFFFu;
  std::uint32_t pen0 = none ? 0 : colour & 0xFFFFFF;
  std::uint32_t fill0 = none ? 0x808080 : colour & 0xFFFFFF;
  FwDrawTools keep;
  GetDrawTools(window, &keep);
  auto setPen = [&](int p) {
    FwPen pen{1, 2, 0, 0};
    if (p == 0) pen.color = pen0;
    else if (p <= 8) pen.color = kPenColours[p];
    else if (p == 9) pen = FwPen{0, 1, 0, 0};
    SetPen(window, &pen);
  };
  int fill = -1;   // none
  auto applyFill = [&]() {
    BrushStyle b{2, fill == 0 ? fill0 : kPenColours[fill], 0xFFFFFF, 0};
    ApplyBrushStyle(window, b);
  };
  setPen(0);
  int pending = 0;
  auto flush = [&]() {
    if (pending > 0) {
      if (fill >= 0) applyFill();
      StrokeRun(window, g_points, pending, fill >= 0);
    }
    pending = 0;
  };
  const std::uint8_t *d = g_set.data.data();
  for (std::uint32_t i = from; i + 2 <= to; i += 2) {
    std::uint8_t a = d[i], b = d[i + 1];
    if (a == 255) {
      if (pending > 0) {
        flush();
        setPen(0);
        fill = -1;
      } else {
        setPen(b <= 9 ? b : 10);
      }
      continue;
    }
    if (b == 255) {
      fill = a <= 8 ? a : -1;
      continue;
    }
    if (pending == kVectorSymbolPoints) {
      StrokeRun(window, g_points, pending, false);
      g_points[0] = g_points[pending - 1];
      pending = 1;
    }
    auto sa = static_cast<std::int8_t>(a), sb = static_cast<std::int8_t>(b);
    g_points[pending++] = IntPoint{x + RoundAway(sa * width / 100.0), y - RoundAway(sb * height / 100.0)};
  }
  flush();
  SetDrawTools(window, &keep);
}

void VectorSymbolExtent(int code, IntRect *rect, int width, int height) {
  if (code < 32) {
    *rect = IntRect{0, 0, 0, 0};
    return;
  }
  // left, top (largest y), right, bottom (smallest y)
  IntRect r{256, -256, -256, 256};
  std::uint32_t from, to;
  if (StrokeRange(code, &from, &to)) {
    const std::uint8_t *d = g_set.data.data();
    for (std::uint32_t i = from; i + 2 <= to; i += 2) {
      std::uint8_t a = d[i], b = d[i + 1];
      if (a == 255 || b == 255) continue;
      std::int32_t px = RoundAway(static_cast<std::int8_t>(a) * width / 100.0);
      std::int32_t py = RoundAway(static_cast<std::int8_t>(b) * height / 100.0);
      if (px < r.x1) r.x1 = px;
      if (px > r.x2) r.x2 = px;
      if (py > r.y1) r.y1 = py;
      if (py < r.y2) r.y2 = py;
    }
  }
  *rect = r;
}

}  // namespace cv
