// Font styles become logical fonts at an angle and are selected into windows; each window
// remembers the style and angle last selected into it. Also the resolutions sizes are
// converted through, the application's display scale, the box behind opaque text and the
// reselection cache of font symbols (a font is made again only when the request changed).
#include <cmath>
#include <cstring>
#include <map>

#include "render/drawing.h"
#include "render/fonts.h"
#include "render/font_internal.h"

namespace cv {

namespace {

struct WindowFont {
  FontStyle font;
  std::int16_t angle;
};
std::map<FwObject, WindowFont> g_windowFonts;

double g_screenX = 96, g_screenY = 96;
bool g_printerActive = false;
double g_printerX = 600, g_printerY = 600;
bool g_exportActive = false;
double g_exportX = 96, g_exportY = 96;
double g_displayScale = 1.0;
bool g_trueTypeOnly = false;
bool g_refitting = false;
char g_defaultFace[kFaceNameSize] = "Arial";

// The reselection cache: one window and the display scale after its last selection.
FwObject g_lastWindow = 0;
double g_lastScale = 1.0;

double LogFontResolution() {
  if (g_printerActive) return g_printerY;
  if (g_exportActive) return g_exportY;
  return g_screenY * g_displayScale;
}

}  // namespace

// ---- Resolutions and the display scale -------------------------------------------------------

void SetScreenResolution(double dpiX, double dpiY) {
  if (dpiX > 0) g_screenX = dpiX;
  if (dpiY > 0) g_screenY = dpiY;
}
double ScreenResolutionX() { return g_screenX; }
double ScreenResolutionY() { return g_screenY; }
void SetPrinterMetrics(bool active, double dpiX, double dpiY) {
  g_printerActive = active;
  if (dpiX > 0) g_printerX = dpiX;
  if (dpiY > 0) g_printerY = dpiY;
}
bool IsPrinterMetricsActive() { return g_printerActive; }
double PrinterResolutionY() { return g_printerY; }
void SetExportDevice(bool active, double dpiX, double dpiY) {
  g_exportActive = active;
  if (dpiX > 0) g_exportX = dpiX;
  if (dpiY > 0) g_exportY = dpiY;
}
bool IsExportActive() { return g_exportActive; }
double ExportResolutionX() { return g_exportX; }
double ExportResolutionY() { return g_exportY; }

double GetDisplayScale() { return g_displayScale; }
void SetDisplayScale(double scale) {
  if (!g_exportActive) g_displayScale = scale;
}
void ResetDisplayScale() { SetDisplayScale(1.0); }

double ReferenceToScreenScale(int vertical, double value) {
  double screen = vertical ? g_screenY : g_screenX;
  double printer = vertical ? g_printerY : g_printerX;
  return printer > 0 ? screen * g_displayScale / printer * value : value;
}

void SetTrueTypeOnly(bool on) { g_trueTypeOnly = on; }
void SetPreferredDefaultFace(const char *face) { CopyFontName(face ? face : "", g_defaultFace); }

// ---- Logical fonts ---------------------------------------------------------------------------

void MakeLogFont(FwObject, const FontStyle *font, int angle, FwLogFont *out) {
  std::memset(out, 0, sizeof *out);
  FontListEntry *e = const_cast<FontListEntry *>(FindFontListEntry(font->faceName));
  if (e) {
    *out = e->logFontHeader;
    if ((e->flags & kFaceNotTrueType) && !(e->flags & kFaceFirstUse)) e->flags &= ~kFaceNotTrueType;
  } else {
    e = EnterFirstUse(font->faceName);
    out->charSet = e->logFontHeader.charSet;
    out->pitchAndFamily = 0x22;
  }
  double r = LogFontResolution();
  auto height = static_cast<std::int32_t>(std::trunc(-(r * font->pointSize / 72.0 + 0.5)));
  out->height = height == 0 ? -1 : height;
  out->width = 0;
  out->escapement = out->orientation = angle;
  out->outPrecision = g_trueTypeOnly ? 7 : 0;
  if (e->fontType == 0) out->width = static_cast<std::int32_t>(std::trunc(0.5 * -out->height));
  out->quality = 1;
  out->weight = (font->style & kFontBold) ? 700 : 400;
  out->italic = (font->style & kFontItalic) ? 1 : 0;
  out->underline = (font->style & kFontUnderline) ? 1 : 0;
  out->strikeOut = (font->style & kFontStrikeout) ? 1 : 0;
  std::memset(out->faceName, 0, sizeof out->faceName);
  std::memcpy(out->faceName, font->faceName, kFaceNameSize);
  out->faceName[31] = 0;
}

void LogFontToFontStyle(const FwLogFont *lf, FontStyle *font) {
  std::memset(font, 0, sizeof *font);
  if (lf->weight == 700) font->style |= kFontBold;
  if (lf->italic) font->style |= kFontItalic;
  if (lf->underline) font->style |= kFontUnderline;
  if (lf->strikeOut) font->style |= kFontStrikeout;
  CopyFontName(lf->faceName, font->faceName);
  double r = LogFontResolution();
  font->pointSize = static_cast<std::int16_t>(std::fabs(std::trunc(lf->height * 72.0 / r)));
  FontListEntry *e = const_cast<FontListEntry *>(FindFontListEntry(lf->faceName));
  if (e && e->logFontHeader.charSet != lf->charSet) e->logFontHeader.charSet = lf->charSet;
}

// ---- Selection ----------------------------------------------------------------------------------

void SelectFontStyleAngle(FwObject window, const FontStyle *font, int angle) {
  if (!font || !HasDrawSurface(window)) return;
  FontStyle copy = *font;
  if (copy.pointSize < 1) copy.pointSize = 1;
  if (copy.pointSize > 999) copy.pointSize = 999;
  FwLogFont lf;
  MakeLogFont(window, &copy, angle, &lf);
  SelectWinFont(window, &lf, copy.foreColor, copy.backColor, copy.opaque);
  g_windowFonts[window] = WindowFont{*font, static_cast<std::int16_t>(angle)};
  if (!g_refitting && g_displayScale != 1.0) {
    FontStyle realised;
    if (GetRealizedFontStyle(window, &realised) && realised.pointSize > copy.pointSize) {
      g_refitting = true;
      FontStyle fit = *font;
      EnsureRotatableFont(window, &fit);
      SelectFontStyleAngle(window, &fit, angle);
      g_refitting = false;
    }
  }
}

void SelectFontStyle(FwObject window, const FontStyle *font) { SelectFontStyleAngle(window, font, 0); }

void SelectFontStyleUnscaled(FwObject window, const FontStyle *font) {
  double keep = g_displayScale;
  g_displayScale = 1.0;
  SelectFontStyle(window, font);
  g_displayScale = keep;
}

bool GetSelectedFontStyle(FwObject window, FontStyle *font, std::int16_t *angle) {
  auto it = g_windowFonts.find(window);
  if (it == g_windowFonts.end() || !HasDrawSurface(window)) return false;
  if (font) *font = it->second.font;
  if (angle) *angle = it->second.angle;
  return true;
}

void ForgetWindowFont(FwObject window) {
  g_windowFonts.erase(window);
  if (g_lastWindow == window) g_lastWindow = 0;
}

bool GetRealizedFontStyle(FwObject window, FontStyle *font) {
  FwLogFont lf;
  std::uint32_t text = 0, back = 0;
  int opaque = 0;
  if (!GetWinFont(window, &lf, &text, &back, &opaque)) return false;
  FontStyle f;
  LogFontToFontStyle(&lf, &f);
  char realised[64];
  RealizeFaceName(lf.faceName, realised, sizeof realised);
  CopyFontName(realised, f.faceName);
  f.foreColor = text;
  f.backColor = back;
  f.opaque = static_cast<std::uint8_t>(opaque);
  auto it = g_windowFonts.find(window);
  if (it != g_windowFonts.end()) {
    f.halo = it->second.font.halo;
    f.allCaps = it->second.font.allCaps;
    f.expanded = it->second.font.expanded;
    f.style |= it->second.font.style & kFontShadow;
  }
  *font = f;
  return true;
}

int SmallestFontSize(FwObject window, const FontStyle *font) {
  FontStyle one = *font;
  one.pointSize = 1;
  SelectFontStyle(window, &one);
  FontStyle realised;
  if (!GetRealizedFontStyle(window, &realised)) return 1;
  return realised.pointSize;
}

bool EnsureRotatableFont(FwObject window, FontStyle *font) {
  std::int16_t size = font->pointSize;
  double fraction = font->sizeFraction;
  auto attempt = [&]() {
    FontStyle trial = *font;
    trial.pointSize = 24;
    bool keep = g_trueTypeOnly;
    g_trueTypeOnly = true;
    SelectFontStyle(window, &trial);
    g_trueTypeOnly = keep;
    FontStyle realised;
    if (GetRealizedFontStyle(window, &realised)) {
      realised.foreColor = font->foreColor;
      realised.backColor = font->backColor;
      realised.opaque = font->opaque;
      CopyFontName(realised.faceName, font->faceName);
      font->style = (font->style & ~0x0Fu) | (realised.style & 0x0Fu);
    }
    return FontCanRotate(font);
  };
  bool ok = attempt();
  if (!ok) {
    CopyFontName(g_defaultFace, font->faceName);
    ok = attempt();
  }
  font->pointSize = size;
  font->sizeFraction = fraction;
  return ok;
}

void FillTextBox(FwObject window, const IntRect *rect, int angle, std::uint32_t color) {
  FwDrawTools keep;
  GetDrawTools(window, &keep);
  FwPen pen{0, 1, 0, 0};
  FwBrush brush{2, color};
  SetPen(window, &pen);
  SetBrush(window, &brush);
  if (angle % 3600 == 0) {
    IntRect r{rect->x1, rect->y1, rect->x2 + 1, rect->y2 + 1};
    DrawIntRect(window, &r);
  } else {
    double a = angle * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
    double w = rect->x2 - rect->x1, h = rect->y2 - rect->y1;
    double x = rect->x1, y = rect->y1;
    IntPoint p[4] = {
        {rect->x1, rect->y1},
        {static_cast<std::int32_t>(std::lround(x + w * c)), static_cast<std::int32_t>(std::lround(y - w * s))},
        {static_cast<std::int32_t>(std::lround(x + w * c + h * s)),
         static_cast<std::int32_t>(std::lround(y - w * s + h * c))},
        {static_cast<std::int32_t>(std::lround(x + h * s)), static_cast<std::int32_t>(std::lround(y + h * c))}};
    DrawPolygon(window, p, 4);
  }
  SetDrawTools(window, &keep);
}

void SelectFontIfChanged(FwObject window, const FontStyle *font, std::int16_t angle) {
  FontStyle recorded;
  std::int16_t recordedAngle = 0;
  if (!GetSelectedFontStyle(window, &recorded, &recordedAngle)) {
    // A window that has never had a font selected still has a surface: select.
    if (!HasDrawSurface(window)) return;
  } else if (std::memcmp(&recorded, font, sizeof(FontStyle)) == 0 && recordedAngle == angle &&
             GetDisplayScale() == g_lastScale && window == g_lastWindow) {
    return;
  }
  SelectFontStyleAngle(window, font, angle);
  g_lastScale = GetDisplayScale();
  g_lastWindow = window;
}

}  // namespace cv
