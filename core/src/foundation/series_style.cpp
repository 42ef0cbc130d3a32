// Automatic series styles: a distinct default style set for each member of a series.
#include "foundation/series_style.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace cv {

namespace {

// Derives a complete style set from a member's number by arithmetic, keeping no record of the
// styles already given out. DefaultStyleForIndex lays down common defaults and then overrides
// either the colours or the pattern, greys and symbol, depending on the caller's colour flag. The
// hooks stored here supply the font, pattern count and device facts, and each is tested for null
// before it is called.
SeriesStyleHooks g_hooks;

constexpr std::uint32_t kBaseColors[12] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF,
                                           0xFFFF00, 0x00FFFF, 0x800000, 0x008000,
                                           0x000080, 0x800080, 0x808000, 0x008080};
constexpr std::uint32_t kGreys[5] = {0x000000, 0x404040, 0x808080, 0xC0C0C0, 0xFFFFFF};
constexpr std::int16_t kMonoShapes[6] = {32, 34, 33, 36, 37, 35};

int CountBrushPatterns() {
  int n = g_hooks.brushPatternCount ? g_hooks.brushPatternCount() : 71;
  return n;
}

// Halves the saturation `times` times (through hue, saturation and value).
std::uint32_t Paler(std::uint32_t rgb, int times) {
  double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  double maxc = std::fmax(r, std::fmax(g, b)), minc = std::fmin(r, std::fmin(g, b));
  double value = maxc;
  double saturation = maxc > 0 ? (maxc - minc) / maxc : 0;
  double hue = 0;
  double delta = maxc - minc;
  if (delta > 0) {
    // Hue is counted in sixths of the circle, from 0 up to 6. Reds leaning to blue come out
    // negative here and are wrapped by adding 6 below, which keeps the sector index from going
    // negative.
    if (maxc == r) hue = std::fmod((g - b) / delta, 6.0);
    else if (maxc == g) hue = (b - r) / delta + 2;
    else hue = (r - g) / delta + 4;
    if (hue < 0) hue += 6;
  }
  // Value stays as it was, so the colour moves towards white, not black: 0xFF0000 halved once has
  // c = 0.5 and m = 0.5 and gives 0xFF8080; halved twice it gives 0xFFBFBF.
  for (int i = 0; i < times; ++i) saturation /= 2;
  double c = value * saturation;
  double x = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  double m = value - c;
  double rr = 0, gg = 0, bb = 0;
  int sector = static_cast<int>(hue) % 6;
  switch (sector) {
    case 0: rr = c; gg = x; break;
    case 1: rr = x; gg = c; break;
    case 2: gg = c; bb = x; break;
    case 3: gg = x; bb = c; break;
    case 4: rr = x; bb = c; break;
    default: rr = c; bb = x; break;
  }
  auto channel = [](double v) {
    int n = static_cast<int>(std::floor(v * 255.0 + 0.5));
    return static_cast<std::uint32_t>(n < 0 ? 0 : n > 255 ? 255 : n);
  };
  return (channel(rr + m) << 16) | (channel(gg + m) << 8) | channel(bb + m);
}

}  // namespace

void SetSeriesStyleHooks(const SeriesStyleHooks &hooks) { g_hooks = hooks; }

void DefaultStyleForIndex(int n, StyleSet *out, int colour) {
  std::memset(out, 0, sizeof *out);
  out->linePen.lineWidth = 1;
  out->linePen.pattern = 2;
  out->linePen.color = 0;
  out->borderPen = out->linePen;
  out->brush.pattern = 2;
  out->brush.foreColor = 0xFFFFFF;
  out->brush.backColor = 0xFFFFFF;
  out->brush.transparent = 0;
  if (g_hooks.defaultFont) g_hooks.defaultFont(&out->font);
  out->symbol.kind = kSymbolVector;
  out->symbol.code = 34;
  out->symbol.color = 0;
  out->symbol.pointSize = 12;
  // This must return before k is formed, since a negative k would index outside the colour table.
  if (n <= 0) {
    out->brush.pattern = 1;
    out->brush.foreColor = 0;
    out->brush.backColor = 0xFFFFFF;
    out->symbol.code = 40;
    return;
  }
  int k = n - 1;
  std::uint32_t color = kBaseColors[k % 12];
  // Members 1 to 12 take the base colours, 13 to 24 one halving and 25 to 36 two; member 37 starts
  // again at full red.
  int paler = (k / 12) % 3;
  if (paler > 0) color = Paler(color, paler);
  int pattern;
  if (n <= 8) {
    pattern = 10 + n;
  } else {
    int cycle = CountBrushPatterns() - 8;
    // With 71 patterns the cycle is 63: members 9 to 71 take 19 to 81, and member 72 returns to
    // 19. The test on cycle avoids a remainder by zero.
    pattern = 19 + (cycle > 0 ? (n - 9) % cycle : 0);
  }
  if (colour) {
    out->linePen.color = color;
    out->brush.foreColor = color;
    out->font.foreColor = color;
    out->symbol.color = color;
  } else {
    out->brush.pattern = pattern;
    out->brush.foreColor = 0;
    out->brush.backColor = 0xFFFFFF;
    out->brush.transparent = 0;
    // The remainder by 4 leaves out the last grey, so a line is not drawn in white; the symbol
    // colours below do use all five.
    out->linePen.color = kGreys[k % 4];
    out->symbol.code = kMonoShapes[k % 6];
    // The grey changes once per round of six shapes, giving 30 distinct symbols before a repeat.
    out->symbol.color = kGreys[(k / 6) % 5];
  }
}

bool IsColorOutput(void *deviceContext) {
  // A preference of 1 or 2 settles the answer without asking the device.
  int mode = g_hooks.colorModePreference ? g_hooks.colorModePreference() : 0;
  if (mode == 1) return false;
  if (mode == 2) return true;
  int bits = g_hooks.colorBits ? g_hooks.colorBits(deviceContext) : 24;
  return bits > 1;
}

}  // namespace cv
