// Text output with effects. The framework draws plain text in the font style last selected
// into a window; here come the style's effects: all caps and expanded spacing change the
// working text, a halo is stamped around the text in the back colour (or drawn as an
// outline in one call on antialiased surfaces), a shadow is drawn offset in grey, a box
// is painted behind. Extents and metrics grow by what the effects add.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "foundation/mbstring.h"
#include "render/symbols.h"
#include "render/text_output.h"

namespace cv {

namespace {

int g_imageKind = 0;
double (*g_imageScale)(double) = nullptr;

int Len(const char *text, int length) {
  if (!text) return 0;
  return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

// The device unit and the resolution ratio of the output in force.
double ResolutionRatio(bool *scaled) {
  *scaled = true;
  if (IsExportActive()) return ExportResolutionY() / ScreenResolutionY();
  if (IsPrinterMetricsActive()) return PrinterResolutionY() / ScreenResolutionY();
  *scaled = false;
  return 1.0;
}

// A pixel of the screen in pixels of the device drawn on; never less than one pixel, so that
// an image saved smaller than the screen shows its halos and shadows as a thin line instead
// of not at all.
int DeviceUnit() {
  bool scaled;
  double ratio = ResolutionRatio(&scaled);
  if (scaled) return std::max(1, static_cast<int>(std::trunc(ratio)));
  if (PrintPageActive() && g_imageScale && g_imageKind >= 2 && g_imageKind <= 4)
    return std::max(1, static_cast<int>(std::trunc(g_imageScale(1.0))));
  return 1;
}

bool Selected(FwObject window, FontStyle *font, std::int16_t *angle) {
  return GetSelectedFontStyle(window, font, angle);
}

int PlainHeight(FwObject window) {
  int a = 0, d = 0;
  GetFontMetrics(window, nullptr, &a, &d);
  return a + d;
}

}  // namespace

void SetSaveImageScaling(int kind, double (*scale)(double)) {
  g_imageKind = kind;
  g_imageScale = scale;
}

// The text in UTF-8 for the drawing layer: a symbol face takes its characters byte by byte
// from its private range, every other face through the system character set.
static bool ToUtf8(FwObject window, const char *text, int n, std::string *utf8) {
  FontStyle font;
  std::int16_t angle;
  if (GetSelectedFontStyle(window, &font, &angle)) {
    const FontListEntry *e = FindFontListEntry(font.faceName);
    if (e && e->symbolFont && e->logFontHeader.charSet == 2) {
      utf8->clear();
      for (int i = 0; i < n; ++i) {
        char one[8];
        SymbolCharToUtf8(font.faceName, static_cast<std::uint8_t>(text[i]), one);
        *utf8 += one;
      }
      return true;
    }
  }
  return n == 0 || CharsetToUtf8(SystemCharset(), text, static_cast<std::size_t>(n), utf8);
}

void DrawSystemText(FwObject window, std::int32_t x, std::int32_t y, const char *text, int length) {
  int n = Len(text, length);
  std::string utf8;
  if (!ToUtf8(window, text, n, &utf8)) return;
  DrawWinText(window, x, y, utf8.c_str(), static_cast<int>(utf8.size()));
}

int SystemTextExtent(FwObject window, const char *text, int length) {
  int n = Len(text, length);
  if (n == 0) return 0;
  std::string utf8;
  if (!ToUtf8(window, text, n, &utf8)) return 0;
  int w = 0;
  GetWinTextExtent(window, utf8.c_str(), static_cast<int>(utf8.size()), &w, nullptr);
  return w;
}

int GetFontMetrics(FwObject window, int *leading, int *ascent, int *descent) {
  return GetWinFontMetrics(window, leading, ascent, descent);
}

bool FontHasEffects(const FontStyle *font) {
  return (font->style & kFontShadow) || font->halo || font->allCaps || font->expanded;
}

int SpaceOutText(const char *text, int length, char *out, int outSize) {
  if (!text || !out || outSize <= 0) return 0;
  int written = 0, chars = 0;
  const char *p = text;
  while (*p && (length < 0 || chars < length)) {
    // A whole character: a double-byte pair, a UTF-8 sequence with the marks on it.
    int w = WholeCharLength(p);
    if (written + w >= outSize) break;   // the character would not fit
    std::memcpy(out + written, p, static_cast<std::size_t>(w));
    written += w;
    p += w;
    ++chars;
    bool last = !*p || (length >= 0 && chars >= length);
    if (last) break;
    if (written + 1 >= outSize) break;
    out[written++] = ' ';
  }
  out[written] = 0;
  return written;
}

char *PrepareEffectText(const FontStyle *font, const char *text, int length, int *workLength) {
  int n = Len(text, length);
  if (n == 0) return nullptr;
  int size = (font->expanded ? 2 * n : n) + 1;
  auto *work = static_cast<char *>(std::malloc(static_cast<std::size_t>(size)));
  if (!work) return nullptr;
  if (font->expanded) {
    // Counted in characters: a byte length becomes the number of characters it holds.
    int chars = 0;
    std::string bounded(text, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++chars) i += std::max(1, WholeCharLength(bounded.c_str() + i));
    *workLength = SpaceOutText(bounded.c_str(), chars, work, size);
  } else {
    std::memcpy(work, text, static_cast<std::size_t>(n));
    work[n] = 0;
    *workLength = n;
  }
  if (font->allCaps) StringToUpper(work);
  return work;
}

int PlainTextExtent(FwObject window, const char *text, int length) {
  return SystemTextExtent(window, text, length);
}

void GetHaloWidthLimits(int *smallest, int *largest) {
  bool scaled;
  double ratio = ResolutionRatio(&scaled);
  // Scaled down, a halo keeps a width of at least one pixel.
  if (scaled) {
    *smallest = std::max(1, static_cast<int>(std::trunc(1 * ratio)));
    *largest = std::max(1, static_cast<int>(std::trunc(2 * ratio)));
  } else if (PrintPageActive() && g_imageScale && g_imageKind >= 2 && g_imageKind <= 4) {
    *smallest = std::max(1, static_cast<int>(g_imageScale(1.0)));
    *largest = std::max(1, static_cast<int>(g_imageScale(2.0)));
  } else {
    *smallest = 1;
    *largest = 2;
  }
}

int GetHaloWidth(int textHeight) {
  int w = static_cast<int>(std::trunc(textHeight * 0.04));
  int lo, hi;
  GetHaloWidthLimits(&lo, &hi);
  if (w < lo) w = lo;
  if (w > hi) w = hi;
  return w;
}

int GetShadowOffset(int textHeight) {
  int d = static_cast<int>(std::trunc(textHeight * 0.05));
  int unit = DeviceUnit();
  return d > unit ? d : unit;
}

std::uint32_t ShadowColour(const FontStyle *font) {
  bool behind = font->halo || font->opaque;
  std::uint32_t fore = font->foreColor & 0xFFFFFF, back = font->backColor & 0xFFFFFF;
  if (fore != kShadowGrey && !(back == kShadowGrey && behind)) return kShadowGrey;
  if (back != kShadowLightGrey && fore != kShadowLightGrey) return kShadowLightGrey;
  return 0;
}

void GetHaloStamping(FwObject, const FontStyle *font, int textHeight, int *width, int *step) {
  int w = GetHaloWidth(textHeight);
  int s = w;
  if (w > 1 && !IsOutlineFontFace(font->faceName)) {
    s = 1;
    if (w > 3)
      for (s = 2; w / s > 3; ++s) {
      }
  }
  *width = w;
  *step = s < 1 ? 1 : s;
}

void BuildTextEffects(FwTextEffects *out, FwObject window, const FontStyle *font) {
  std::memset(out, 0, sizeof *out);
  out->haloColor = 0xFFFFFF;
  out->boxColor = 0xFFFFFF;
  out->shadowColor = kShadowGrey;
  out->shadowOn = (font->style & kFontShadow) ? 1 : 0;
  out->boxOn = font->opaque ? 1 : 0;
  out->haloOn = font->halo && !font->opaque ? 1 : 0;
  int h = out->haloOn || out->shadowOn ? PlainHeight(window) : 0;
  if (out->haloOn) {
    out->haloWidth = GetHaloWidth(h);
    out->haloColor = font->backColor;
  }
  if (out->shadowOn) {
    out->shadowColor = ShadowColour(font);
    out->shadowDx = out->shadowDy = 2 * out->haloWidth + GetShadowOffset(h);
  }
  if (out->boxOn) {
    out->boxColor = font->backColor;
    out->boxMargin = out->shadowDx + out->haloWidth;
  }
}

void DrawTextExactColour(const FontStyle *font, FwObject window, int length, std::int32_t x,
                         std::int32_t y, const char *text) {
  // Image and file surfaces show every 24-bit colour: the plain text is exact.
  (void)GetDrawableColour(window, font->foreColor);
  DrawSystemText(window, x, y, text, length);
}

void DrawTextWithEffects(const char *text, FwObject window, std::int32_t x, std::int32_t y,
                         int length, const FontStyle *font, int angle, std::uint16_t exactColour) {
  bool smooth = GetSmoothingMode(window) == 2;
  int workLength = Len(text, length);
  char *work = nullptr;
  const char *use = text;
  if (font->allCaps || font->expanded) {
    work = PrepareEffectText(font, text, length, &workLength);
    if (!work) return;
    use = work;
  }
  int h = PlainHeight(window);
  bool shadow = font->style & kFontShadow;
  bool box = font->opaque;
  bool halo = font->halo && !box;
  int w = 0, step = 1;
  if (halo) GetHaloStamping(window, font, h, &w, &step);
  if (shadow) {
    if (!smooth) {
      if (box) DrawSystemText(window, x, y, use, workLength);
      FontStyle shade = *font;
      shade.foreColor = ShadowColour(font);
      shade.opaque = 0;
      SelectFontStyleAngle(window, &shade, angle);
      int d = GetShadowOffset(h) + 2 * (halo ? w : 0);
      DrawSystemText(window, x + d, y + d, use, workLength);
    }
  }
  if (halo && !smooth) {
    FontStyle back = *font;
    back.foreColor = font->backColor;
    back.opaque = 0;
    SelectFontStyleAngle(window, &back, angle);
    for (int py = y;; py = py + step > y + 2 * w ? y + 2 * w : py + step) {
      for (int px = x;; px = px + step > x + 2 * w ? x + 2 * w : px + step) {
        if (!(px == x + w && py == y + w)) DrawSystemText(window, px, py, use, workLength);
        if (px >= x + 2 * w) break;
      }
      if (py >= y + 2 * w) break;
    }
  }
  int offset = halo ? w : 0;
  if (shadow || halo) {
    FontStyle own = *font;
    if (!smooth && shadow && box) own.opaque = 0;
    SelectFontStyleAngle(window, &own, angle);
  }
  if (smooth) {
    FwTextEffects effects;
    BuildTextEffects(&effects, window, font);
    // The box is painted from the effects record, not by the plain output.
    FontStyle plain = *font;
    plain.opaque = 0;
    SelectFontStyleAngle(window, &plain, angle);
    std::string utf8;
    if (ToUtf8(window, use, workLength, &utf8))
      DrawWinTextEffects(window, x + offset, y + offset, utf8.c_str(), static_cast<int>(utf8.size()),
                         0, &effects);
    SelectFontStyleAngle(window, font, angle);
  } else if (exactColour) {
    DrawTextExactColour(font, window, workLength, x + offset, y + offset, use);
  } else {
    DrawSystemText(window, x + offset, y + offset, use, workLength);
  }
  if (shadow && box) SelectFontStyleAngle(window, font, angle);
  std::free(work);
}

void TextOutEx(FwObject window, std::int32_t x, std::int32_t y, const char *text, int length) {
  FontStyle font;
  std::int16_t angle = 0;
  if (Selected(window, &font, &angle) && FontHasEffects(&font))
    DrawTextWithEffects(text, window, x, y, length, &font, angle, 0);
  else
    DrawSystemText(window, x, y, text, length);
}

void TextOutExOpts(FwObject window, std::int32_t x, std::int32_t y, const char *text, int length,
                   int option1, int option2, int option3) {
  FontStyle font;
  std::int16_t angle = 0;
  if (Selected(window, &font, &angle) && FontHasEffects(&font)) {
    DrawTextWithEffects(text, window, x, y, length, &font, angle, 0);
    return;
  }
  int n = Len(text, length);
  std::string utf8;
  if (n > 0 && !CharsetToUtf8(SystemCharset(), text, static_cast<std::size_t>(n), &utf8)) return;
  DrawWinTextOpts(window, x, y, utf8.c_str(), static_cast<int>(utf8.size()), option1, option2, option3);
}

void DrawSymbolChar(FwObject window, std::int32_t x, std::int32_t y, std::uint8_t character) {
  char text[2] = {static_cast<char>(character), 0};
  FontStyle font;
  std::int16_t angle = 0;
  if (Selected(window, &font, &angle) && FontHasEffects(&font)) {
    DrawTextWithEffects(text, window, x, y, 1, &font, angle, 1);
    return;
  }
  if (Selected(window, &font, &angle))
    DrawTextExactColour(&font, window, 1, x, y, text);
  else
    DrawSystemText(window, x, y, text, 1);
}

int EffectTextExtent(FwObject window, const FontStyle *font, const char *text, int length) {
  int workLength = Len(text, length);
  char *work = nullptr;
  const char *use = text;
  if (font->allCaps || font->expanded) {
    work = PrepareEffectText(font, text, length, &workLength);
    if (!work) return 0;
    use = work;
  }
  int width = PlainTextExtent(window, use, workLength);
  std::free(work);
  if (width == 0) return 0;
  int h = PlainHeight(window);
  if (font->style & kFontShadow) width += GetShadowOffset(h);
  if (font->halo && !font->opaque) width += 2 * GetHaloWidth(h);
  return width;
}

void EffectFontMetrics(FwObject window, const FontStyle *font, int *leading, int *ascent,
                       int *descent) {
  int l = 0, a = 0, d = 0;
  GetFontMetrics(window, &l, &a, &d);
  int h = a + d;
  int halo = font->halo && !font->opaque ? GetHaloWidth(h) : 0;
  int shadow = (font->style & kFontShadow) ? GetShadowOffset(h) : 0;
  if (leading) *leading = l;
  if (ascent) *ascent = a + halo;
  if (descent) *descent = d + halo + shadow;
}

int TextExtentEx(FwObject window, const char *text, int length) {
  FontStyle font;
  std::int16_t angle = 0;
  if (Selected(window, &font, &angle) && FontHasEffects(&font))
    return EffectTextExtent(window, &font, text, length);
  return PlainTextExtent(window, text, length);
}

void GetFontMetricsEx(FwObject window, int *leading, int *ascent, int *descent) {
  FontStyle font;
  std::int16_t angle = 0;
  if (Selected(window, &font, &angle) && FontHasEffects(&font))
    EffectFontMetrics(window, &font, leading, ascent, descent);
  else
    GetFontMetrics(window, leading, ascent, descent);
}

}  // namespace cv
