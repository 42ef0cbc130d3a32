// Drawing and measuring point symbols of every kind: vector symbols from the vector set,
// TrueType symbols as one character of their font (centred, optionally raised, turned about
// the symbol's point), bitmap symbols from the custom symbol table; a symbol that cannot be
// drawn falls back to vector symbol 32.
#include <cmath>
#include <cstring>

#include "foundation/charset.h"
#include "render/custom_symbols.h"
#include "render/object_drawing.h"
#include "coordsys/display_transform.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "render/text_output.h"

namespace cv {

namespace {

// Read only by DrawFontSymbol. DrawSymbolStyle and DrawSymbolInDisplay set it for one call and
// then put the old value back.
bool g_raise = true;
bool g_symbolFontPreferred = false;
// -1 means not yet asked, 0 that the face is not available, 1 that it is.
int g_symbolFontChecked = -1;
// While this is 0, SymbolHalfExtent reports 0 by 0 for TrueType symbols.
FwObject g_measureWindow = 0;

// A row applies when both face and code match; the character is then lifted by its ascent divided
// by divisor.
struct RaiseRow {
  const char *face;
  int code;
  int divisor;
};
const RaiseRow kRaiseTable[2] = {{kSymbolFontFace, 55, 2}, {kSymbolFontFace, 68, 2}};

// The one-entry metrics cache of TrueType symbols.
struct MetricsCache {
  FwObject window = 0;
  // Part of the key, because the pixel sizes of one font change with the display scale.
  double scale = 0;
  FontStyle font{};
  int ascent = 0, descent = 0, width = 0;
  std::uint8_t character = 0;
  bool valid = false;
} g_metrics;

// The last answer of IsFontRealized.
struct RealizedCache {
  FwObject window = 0;
  FontStyle font{};
  bool answer = false;
  bool valid = false;
} g_realized;

// 0 means no raise, so callers must test the result before dividing by it.
int RaiseDivisor(const SymbolStyle *s) {
  for (const RaiseRow &row : kRaiseTable)
    if (std::strcmp(s->font.faceName, row.face) == 0 && s->code == row.code) return row.divisor;
  return 0;
}

// Both drawing and measuring pass through here, so a vector symbol replaced by a font character is
// also measured as one. The caller's symbol is left unchanged.
SymbolStyle Converted(const SymbolStyle *symbol) {
  SymbolStyle s = *symbol;
  if (symbol->kind == kSymbolVector && CheckSymbolFont()) LegacySymbolToFontSymbol(symbol, &s);
  return s;
}

// Returns 0 without drawing when the code is 32 or below or the face is not realised, which lets
// DrawSymbolAtPoint choose the fallback.
int DrawFontSymbol(FwObject window, const IntPoint *p, const SymbolStyle *s) {
  if (s->code <= 32) return 0;
  FontStyle font;
  SymbolFontToFontStyle(&font, s);
  int W, A, D;
  GetFontSymbolMetrics(window, &font, static_cast<std::uint8_t>(s->code), &A, &D, &W);
  if (!IsFontRealized(window, &font)) return 0;
  // This is the top left corner of the character cell. With width 9, ascent 10 and descent 3 at
  // point (100,100) it is (95,93); a raise with divisor 2 moves it to (95,88).
  double cx = p->x - (W + 1) / 2, cy = p->y - (A + D + 1) / 2;
  int divisor = g_raise ? RaiseDivisor(s) : 0;
  if (divisor) cy -= A / divisor;
  if (s->rotation != 0) {
    // The corner is turned about the symbol's point, with y flipped so that angles run
    // counter-clockwise. Rotation is in tenths of a degree: 900 takes the corner (95,93) to
    // (93,105).
    double dx = cx - p->x, dy = -(cy - p->y);
    double dist = std::hypot(dx, dy);
    double a = std::atan2(dy, dx) + s->rotation * M_PI / 1800.0;
    cx = std::lround(p->x + dist * std::cos(a));
    cy = std::lround(p->y - dist * std::sin(a));
  }
  // Needed even after measuring, since the metrics are taken without rotation and a cached answer
  // selects no font at all.
  SelectFontIfChanged(window, &font, s->rotation);
  DrawSymbolChar(window, static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy),
                 static_cast<std::uint8_t>(s->code));
  return 1;
}

// Keeps the symbol's size and colour and replaces only its code.
void DrawDefaultVector(FwObject window, const IntPoint *p, const SymbolStyle *s) {
  int w, h;
  VectorSymbolScale(s->pointSize, &w, &h, GetDisplayScale());
  DrawVectorSymbol(window, kDefaultVectorSymbolCode, s->color, p->x, p->y, w, h);
}

}  // namespace

void SetSymbolRaise(bool on) { g_raise = on; }
void SetSymbolMeasureWindow(FwObject window) { g_measureWindow = window; }
void SetSymbolFontPreferred(bool on) {
  g_symbolFontPreferred = on;
  // Forgets the earlier answer, so the next CheckSymbolFont looks for the face again.
  g_symbolFontChecked = -1;
}
void ResetSymbolFontCheck() { g_symbolFontChecked = -1; }

bool CheckSymbolFont() {
  // The face is looked up once and remembered until a reset. The preference is applied afterwards,
  // so it never alters the remembered answer.
  if (g_symbolFontChecked < 0) {
    char realised[64];
    g_symbolFontChecked = RealizeFaceName(kSymbolFontFace, realised, sizeof realised) ? 1 : 0;
  }
  return g_symbolFontChecked == 1 && g_symbolFontPreferred;
}

bool IsSymbolFontName(const char name[kFaceNameSize]) {
  char own[kFaceNameSize];
  CopyFontName(kSymbolFontFace, own);
  // Every byte of the field counts, including those after the end of the text, so name must have
  // been filled in the same way as own.
  return std::memcmp(name, own, kFaceNameSize) == 0;
}

bool LegacySymbolToFontSymbol(const SymbolStyle *vector, SymbolStyle *font) {
  if (vector->kind != kSymbolVector) return false;
  SymbolStyle s{};
  s.kind = kSymbolFont;
  // Font codes sit one higher than vector codes: vector 32 becomes character 33, the first that
  // DrawFontSymbol accepts.
  s.code = static_cast<std::int16_t>(vector->code + 1);
  s.pointSize = vector->pointSize;
  // The all-ones colour becomes 0, which is black.
  s.color = vector->color == 0xFFFFFFFFu ? 0 : vector->color;
  s.rotation = 0;
  CopyFontName(kSymbolFontFace, s.font.faceName);
  *font = s;
  return true;
}

void SymbolFontToFontStyle(FontStyle *font, const SymbolStyle *symbol) {
  // Both caches compare font styles byte by byte, so leftover bytes would make equal fonts look
  // different.
  std::memset(font, 0, sizeof *font);
  font->foreColor = symbol->color & 0xFFFFFF;
  font->pointSize = symbol->pointSize;
  font->style = symbol->font.style & (kFontBold | kFontItalic | kFontShadow);
  CopyFontName(symbol->font.faceName, font->faceName);
  // Halo wins over border, and border over an opaque background. A border is expressed as a halo
  // with a black back colour, because the style mask above drops its own bit.
  if (symbol->font.halo) {
    font->halo = 1;
    font->backColor = 0xFFFFFF;
  } else if (symbol->font.style & kFontBorder) {
    font->halo = 1;
    font->backColor = 0;
  } else if (symbol->font.opaque) {
    font->backColor = symbol->font.backColor;
  }
}

// Only the last measurement is kept. A hit returns without selecting the font, so callers may not
// rely on it being selected afterwards.
void GetFontSymbolMetrics(FwObject window, const FontStyle *font, std::uint8_t character,
                          int *ascent, int *descent, int *width) {
  if (g_metrics.valid && g_metrics.window == window && g_metrics.scale == GetDisplayScale() &&
      std::memcmp(&g_metrics.font, font, sizeof *font) == 0 && g_metrics.character == character) {
    *ascent = g_metrics.ascent;
    *descent = g_metrics.descent;
    *width = g_metrics.width;
    return;
  }
  SelectFontIfChanged(window, font, 0);
  int a = 0, d = 0;
  GetFontMetricsEx(window, nullptr, &a, &d);
  char text[2] = {static_cast<char>(character), 0};
  int w = TextExtentEx(window, text, 1);
  g_metrics.window = window;
  g_metrics.scale = GetDisplayScale();
  g_metrics.font = *font;
  g_metrics.character = character;
  g_metrics.ascent = a;
  g_metrics.descent = d;
  g_metrics.width = w;
  g_metrics.valid = true;
  *ascent = a;
  *descent = d;
  *width = w;
}

bool IsFontRealized(FwObject window, const FontStyle *font) {
  if (g_realized.valid && g_realized.window == window &&
      std::memcmp(&g_realized.font, font, sizeof *font) == 0)
    return g_realized.answer;
  char realised[64];
  // The realised name must match the requested one, otherwise a substitute face would pass. Only
  // the first 22 characters are compared.
  bool answer = RealizeFaceName(font->faceName, realised, sizeof realised) &&
                std::strncmp(realised, font->faceName, 22) == 0;
  g_realized.window = window;
  g_realized.font = *font;
  g_realized.answer = answer;
  g_realized.valid = true;
  return answer;
}

void SymbolCharToUtf8(const char *face, std::uint8_t character, char out[8]) {
  // Symbol faces keep their characters at U+F000 to U+F0FF. That range takes three bytes in UTF-8:
  // character 0x41 becomes U+F041, written EF 81 81.
  std::uint32_t u = 0xF000u + character;
  if (!FaceHasChar(face, u)) {
    char one[2] = {static_cast<char>(character), 0};
    std::string utf8;
    CharsetToUtf8(SystemCharset(), one, 1, &utf8);
    // Writes at most seven bytes and the terminating zero, which is what out can hold.
    std::snprintf(out, 8, "%s", utf8.c_str());
    return;
  }
  out[0] = static_cast<char>(0xE0 | (u >> 12));
  out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (u & 0x3F));
  out[3] = 0;
}

// Returns 1 when a symbol or its fallback was drawn and 0 when nothing was.
int DrawSymbolAtPoint(FwObject window, const IntPoint *point, const SymbolStyle *symbol) {
  SymbolStyle s = Converted(symbol);
  switch (s.kind) {
    case kSymbolVector: {
      int w, h;
      VectorSymbolScale(s.pointSize, &w, &h, GetDisplayScale());
      DrawVectorSymbol(window, s.code, s.color, point->x, point->y, w, h);
      return 1;
    }
    case kSymbolBitmap:
      if (DrawBitmapSymbol(window, &s, point)) return 1;
      // Codes 1 to 31 get no fallback: if the bitmap cannot be drawn, the point stays empty.
      if (s.code >= 1 && s.code <= 31) return 0;
      DrawDefaultVector(window, point, &s);
      return 1;
    case kSymbolFont: {
      // Tested here as well, because a 0 from DrawFontSymbol would otherwise bring up the default
      // symbol for a blank character.
      if (s.code <= 32) return 0;
      if (DrawFontSymbol(window, point, &s)) return 1;
      DrawDefaultVector(window, point, &s);
      return 1;
    }
    default:
      return 0;
  }
}

int DrawSymbolStyle(FwObject window, const IntRect *rect, const SymbolStyle *symbol) {
  SetDisplayScale(1.0);
  SymbolStyle s = Converted(symbol);
  if (s.kind == kSymbolVector) {
    int w, h;
    // Size 0 means fit the rectangle: the shorter side sets both width and height.
    if (s.pointSize == 0) {
      int side = std::min(rect->x2 - rect->x1, rect->y2 - rect->y1);
      w = h = side;
    } else {
      VectorSymbolScale(s.pointSize, &w, &h, 1.0);
    }
    IntRect e;
    VectorSymbolExtent(s.code, &e, w, h);
    // Centre the extent: its middle goes to the rectangle's middle.
    std::int32_t cx = (rect->x1 + rect->x2) / 2 - (e.x1 + e.x2) / 2;
    // The extent's y grows upwards, so its middle is added here but subtracted for x. With an
    // extent from 6 to -2 in a rectangle from 0 to 20, cy is 12 and the strokes span 6 to 14,
    // centred on 10.
    std::int32_t cy = (rect->y1 + rect->y2) / 2 + (e.y1 + e.y2) / 2;
    DrawVectorSymbol(window, s.code, s.color, cx, cy, w, h);
    return 1;
  }
  if (s.pointSize == 0) s.pointSize = ScreenResolutionX() >= 100 ? 12 : 10;
  IntPoint c{(rect->x2 - rect->x1 + 1) / 2 + rect->x1, (rect->y2 - rect->y1 + 1) / 2 + rect->y1};
  bool keep = g_raise;
  // A raised character would sit off centre in the rectangle.
  g_raise = false;
  int r = DrawSymbolAtPoint(window, &c, &s);
  g_raise = keep;
  return r;
}

int DrawSymbolInDisplay(FwObject window, const IntPoint *world, const DisplayContext *ctx,
                        const SymbolStyle *symbol, int raise) {
  // A point past a world map's cut shows where the map draws its longitude.
  const IntPoint at = NodeOnTheMapsTurn(ctx, *world);
  IntPoint d;
  WorldToDisplayPointsClamped(&at, &d, ctx, 1);
  bool keep = g_raise;
  // The raise argument replaces the global setting for this one symbol.
  g_raise = raise != 0;
  int r = DrawSymbolAtPoint(window, &d, symbol);
  g_raise = keep;
  return r;
}

namespace {
struct NodeDraw {
  FwObject window;
  const DisplayContext *ctx;
  const SymbolStyle *symbol;
  int raise;
  int drawn;
};
std::uint16_t DrawAtNode(const IntPoint *point, void *context) {
  auto *n = static_cast<NodeDraw *>(context);
  // The results are combined with OR, so DrawSymbolsAtNodes returns non-zero as soon as one node
  // got its symbol.
  n->drawn |= DrawSymbolInDisplay(n->window, point, n->ctx, n->symbol, n->raise);
  return 1;
}
}  // namespace

int DrawSymbolsAtNodes(FwObject window, const ObjectRecord *r, const DisplayContext *ctx,
                       const SymbolStyle *symbol, int raise) {
  NodeDraw n{window, ctx, symbol, raise, 0};
  ForEachObjectNode(r, DrawAtNode, &n);
  return n.drawn;
}

void SymbolPixelSize(FwObject window, const SymbolStyle *symbol, int *height, int *width) {
  double keep = GetDisplayScale();
  // The size is measured independently of the current display scale, which is put back before
  // returning.
  ResetDisplayScale();
  SymbolStyle s = Converted(symbol);
  int h = 0, w = 0;
  if (s.kind == kSymbolVector) {
    int sw, sh;
    VectorSymbolScale(s.pointSize, &sw, &sh, 1.0);
    IntRect e;
    VectorSymbolExtent(s.code, &e, sw, sh);
    w = e.x2 - e.x1;
    // The top is the larger y in an extent, hence y1 minus y2.
    h = e.y1 - e.y2;
    if (w < 0) w = 0;
    if (h < 0) h = 0;
  } else if (s.kind == kSymbolFont) {
    FontStyle font;
    SymbolFontToFontStyle(&font, &s);
    int a, d;
    GetFontSymbolMetrics(window, &font, static_cast<std::uint8_t>(s.code), &a, &d, &w);
    h = a + d;
  } else if (s.kind == kSymbolBitmap) {
    BitmapSymbolPixelSize(&s, 1.0, &h, &w);
  }
  SetDisplayScale(keep);
  if (height) *height = h;
  if (width) *width = w;
}

// Unlike SymbolPixelSize, this measures at the current display scale. Halves are rounded up, so a
// width of 7 gives 4. Either result pointer may be null.
void SymbolHalfExtent(const SymbolStyle *symbol, int *halfWidth, int *halfHeight) {
  SymbolStyle s = Converted(symbol);
  int hw = 0, hh = 0;
  if (s.kind == kSymbolVector) {
    int w, h;
    VectorSymbolScale(s.pointSize, &w, &h, GetDisplayScale());
    hw = (w + 1) / 2;
    hh = (h + 1) / 2;
  } else if (s.kind == kSymbolBitmap) {
    int w, h;
    BitmapSymbolPixelSize(&s, GetDisplayScale(), &h, &w);
    hw = (w + 1) / 2;
    hh = (h + 1) / 2;
  } else if (s.kind == kSymbolFont && g_measureWindow) {
    FontStyle font;
    SymbolFontToFontStyle(&font, &s);
    int a, d, w;
    GetFontSymbolMetrics(g_measureWindow, &font, static_cast<std::uint8_t>(s.code), &a, &d, &w);
    int h = a + d;
    if (s.rotation != 0) {
      // Half the diagonal of a square is about 0.7 of its side, so this covers the character at
      // any angle: 10 by 20 gives 14 both ways.
      hw = hh = static_cast<int>(std::lround(0.7 * std::max(w, h)));
    } else {
      hw = (w + 1) / 2;
      hh = (h + 1) / 2;
    }
    int divisor = RaiseDivisor(&s);
    // Leaves room for the raise whatever g_raise says. A height of 13 with divisor 2 gives 7 + 6 =
    // 13.
    if (divisor) hh += h / divisor;
  }
  if (halfWidth) *halfWidth = hw;
  if (halfHeight) *halfHeight = hh;
}

}  // namespace cv
