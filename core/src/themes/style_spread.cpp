// Colour and size spreads of a series of styles. A colour spread in RGB steps each
// component by a truncated integer step; in HSV it steps hue, saturation and value as
// doubles, taking the shorter way round the hue circle. The ends keep their colours
// exactly; only the styles between them are quantised to multiples of 16.
#include "themes/style_spread.h"

#include <cmath>

#include "foundation/numbers.h"

namespace cv {

namespace {

std::uint32_t PackRGB(int r, int g, int b) { return PackRGBQuantized(r, g, b); }

int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

// Copies the part of the tag's kind.
void CopyPart(StyleSet *to, const StyleSet *from, std::uint32_t tag) {
  switch (tag) {
    case 11: to->linePen = from->linePen; break;
    case 12: to->brush = from->brush; break;
    case 14: to->symbol = from->symbol; break;
    case 15: to->font = from->font; break;
    default: break;
  }
}

bool KnownTag(std::uint32_t tag) { return tag == 11 || tag == 12 || tag == 14 || tag == 15; }

// The RGB segment from colour a (at position `from`) towards b over `steps` steps, filling
// positions from+1 .. to (each a + k x step, the step a truncated 16-bit integer).
void RgbSegment(std::uint32_t a, std::uint32_t b, int steps, int first, int last, int base, StyleSet *out,
                int which, std::uint32_t tag) {
  // The step count is the divisor below, so a segment with no steps writes nothing.
  if (steps <= 0) return;
  // Integer division drops the remainder toward zero: from 0 to 255 over 4 steps the step is 63,
  // so the positions between get 63, 126 and 189, which PackRGB turns into 64, 128 and 192. A
  // component difference is at most 255 either way, so it fits 16 bits.
  const std::int16_t sr = static_cast<std::int16_t>((Red(b) - Red(a)) / steps);
  const std::int16_t sg = static_cast<std::int16_t>((Green(b) - Green(a)) / steps);
  const std::int16_t sb = static_cast<std::int16_t>((Blue(b) - Blue(a)) / steps);
  for (int k = first; k <= last; ++k) {
    const int i = k - base;
    SetStyleSetColor(&out[k], PackRGB(Red(a) + i * sr, Green(a) + i * sg, Blue(a) + i * sb), which, tag);
  }
}

// Takes the same parameters as RgbSegment so that SpreadColors can call either through one
// variable; k runs over positions in out, and k - base counts the steps away from colour a.
void HsvSegment(std::uint32_t a, std::uint32_t b, int steps, int first, int last, int base, StyleSet *out,
                int which, std::uint32_t tag) {
  if (steps <= 0) return;
  double ha, sa, va, hb, sb, vb;
  ColorToHsv(a, &ha, &sa, &va);
  ColorToHsv(b, &hb, &sb, &vb);
  // Adding a full turn to the smaller hue keeps the step under half a circle. From 350 to 10 the
  // second hue becomes 370 and the spread climbs 20 degrees through 360; HsvToRgb folds anything
  // past 360 back. Hues exactly 180 apart are left as they are.
  if (hb - ha > 180) ha += 360;
  else if (ha - hb > 180) hb += 360;
  const double dh = (hb - ha) / steps, ds = (sb - sa) / steps, dv = (vb - va) / steps;
  for (int k = first; k <= last; ++k) {
    const int i = k - base;
    // HsvToRgb leaves its output alone when the hue falls in none of its six sectors, so the
    // colour needs a start value.
    std::uint32_t c = 0;
    HsvToRgb(ha + i * dh, sa + i * ds, va + i * dv, &c);
    SetStyleSetColor(&out[k], c, which, tag);
  }
}

int SizeOf(const StyleSet *s, std::uint32_t tag) {
  switch (tag) {
    case 11: return s->linePen.lineWidth;
    case 14: return s->symbol.pointSize;
    case 15: return s->font.pointSize;
    default: return 0;
  }
}

void SetSize(StyleSet *s, std::uint32_t tag, int size) {
  switch (tag) {
    case 11: s->linePen.lineWidth = static_cast<std::int16_t>(size); break;
    case 14: s->symbol.pointSize = static_cast<std::int16_t>(size); break;
    case 15: s->font.pointSize = static_cast<std::int16_t>(size); break;
    default: break;
  }
}

}  // namespace

std::uint32_t PackRGBQuantized(int red, int green, int blue) {
  auto q = [](int c) {
    // Adding 8 before the integer division rounds to the nearest multiple of 16: 247 gives 240,
    // while 248 gives 256, which the next line turns into 255. Full intensity therefore survives
    // as 255, the one result that is no multiple of 16.
    int v = (c + 8) / 16 * 16;
    if (v > 254) v = 255;
    if (v < 0) v = 0;
    return static_cast<std::uint32_t>(v);
  };
  return q(red) * 65536u + q(green) * 256u + q(blue);
}

void ColorToHsv(std::uint32_t colour, double *hue, double *saturation, double *value) {
  const double r = Red(colour) / 255.0, g = Green(colour) / 255.0, b = Blue(colour) / 255.0;
  const double v = std::fmax(r, std::fmax(g, b));
  const double m = std::fmin(r, std::fmin(g, b));
  double h = 0, s = 0;
  // Black would divide by zero here, and a grey has v equal to m and would do so below; both keep
  // hue 0, and black keeps saturation 0 too.
  if (v > 0) {
    s = (v - m) / v;
    if (s > 0) {
      const double d = v - m;
      const double rc = (v - r) / d, gc = (v - g) / d, bc = (v - b) / d;
      // Comparing doubles for equality works because v and m are copies of one of the three
      // components. The result is in sixths of the circle: for pure blue r equals m and gc is 1,
      // so h is 4, or 240 degrees.
      if (r == v) h = g == m ? 5 + bc : 1 - gc;
      else if (g == v) h = b == m ? 1 + rc : 3 - bc;
      else h = r == m ? 3 + gc : 5 - rc;
      h *= 60;
    }
  }
  *hue = h;
  *saturation = s;
  *value = v;
}

void HsvToRgb(double hue, double saturation, double value, std::uint32_t *colour) {
  // A hue of 360, as ColorToHsv gives for pure red, wraps to 0 and lands in sector 0; 420 gives x
  // = 1, sector 1 with f = 0, which is yellow at full saturation and value.
  const double x = std::fmod(hue, 360.0) / 60.0;
  const int i = RoundToInt(std::floor(x));
  const double f = x - i;
  const double V = value * 255.0;
  const int p = RoundToInt(V * (1 - saturation));
  const int q = RoundToInt(V * (1 - f * saturation));
  const int t = RoundToInt(V * (1 - (1 - f) * saturation));
  const int v = RoundToInt(V);
  switch (i) {
    case 0: *colour = PackRGBQuantized(v, t, p); break;
    case 1: *colour = PackRGBQuantized(q, v, p); break;
    case 2: *colour = PackRGBQuantized(p, v, t); break;
    case 3: *colour = PackRGBQuantized(p, q, v); break;
    case 4: *colour = PackRGBQuantized(t, p, v); break;
    case 5: *colour = PackRGBQuantized(v, p, q); break;
    default: break;
  }
}

std::uint32_t GetStyleSetColor(const StyleSet *s, int which, std::uint32_t tag) {
  const bool fore = which == 0 || which == 1;
  switch (tag) {
    case 11: return s->linePen.color;
    case 12: return fore ? s->brush.foreColor : s->brush.backColor;
    case 14: return s->symbol.color;
    case 15: return fore ? s->font.foreColor : s->font.backColor;
    default: return 0;
  }
}

void SetStyleSetColor(StyleSet *s, std::uint32_t colour, int which, std::uint32_t tag) {
  const bool fore = which == 0 || which == 1;
  switch (tag) {
    case 11: s->linePen.color = colour; break;
    case 12:
      if (fore) {
        s->brush.foreColor = colour;
      } else {
        s->brush.backColor = colour;
        // A brush given a back colour also stops being transparent; setting the fore colour leaves
        // that flag alone.
        s->brush.transparent = 0;
      }
      break;
    case 14: s->symbol.color = colour; break;
    case 15:
      if (fore) s->font.foreColor = colour;
      else s->font.backColor = colour;
      break;
    default: break;
  }
}

int SpreadColors(const StyleSet *first, const StyleSet *last, const StyleSet *middle, std::uint32_t tag, int n,
                 int mode, int which, int inflectAt, StyleSet *out) {
  if (n < 1 || !KnownTag(tag) || !first || !last || !out) return 0;
  // Whole parts are copied first, so the styles between take every attribute but the colour from
  // first. With n = 1 the loop does not run and out[0] takes last's part.
  for (int k = 0; k < n - 1; ++k) CopyPart(&out[k], first, tag);
  CopyPart(&out[n - 1], last, tag);
  if (n < 3) return 1;
  const std::uint32_t a = GetStyleSetColor(first, which, tag);
  const std::uint32_t b = GetStyleSetColor(last, which, tag);
  auto segment = mode == kSpreadRgb ? RgbSegment : HsvSegment;
  // The bend needs both a position inside the series and a middle style; otherwise one segment
  // runs straight from first to last.
  if (inflectAt >= 1 && inflectAt < n && middle) {
    const std::uint32_t m = GetStyleSetColor(middle, which, tag);
    segment(a, m, inflectAt, 1, inflectAt - 1, 0, out, which, tag);
    segment(m, b, n - inflectAt, inflectAt, n - 2, inflectAt - 1, out, which, tag);
  } else {
    segment(a, b, n - 1, 1, n - 2, 0, out, which, tag);
  }
  return 1;
}

int SpreadSizes(const StyleSet *first, const StyleSet *last, std::uint32_t tag, int n, int mode, StyleSet *out) {
  if (n < 1 || !KnownTag(tag) || !first || !last || !out) return 0;
  for (int k = 0; k < n - 1; ++k) CopyPart(&out[k], first, tag);
  CopyPart(&out[n - 1], last, tag);
  // With n = 1 each of the three divisors below would be zero.
  if (n < 2) return 1;
  const double s1 = SizeOf(first, tag), s2 = SizeOf(last, tag);
  // The loop includes the last position, where each formula reaches a fraction of 1 and so lands
  // on last's own size.
  for (int k = 1; k <= n - 1; ++k) {
    double size;
    switch (mode) {
      // From 1 to 9 with n = 4 the fractions are 0.41, 0.73 and 1, so the sizes run 1, 4, 7, 9:
      // growth is quickest at the start.
      case kSpreadSizeSqrt: size = s1 + (s2 - s1) * (std::sqrt(k + 1.0) - 1) / (std::sqrt(static_cast<double>(n)) - 1); break;
      case kSpreadSizeEven: size = s1 + k * (s2 - s1) / (n - 1); break;
      case kSpreadSizeLog: size = s1 + (s2 - s1) * (std::log10(k + 10.0) - 1) / (std::log10(n + 9.0) - 1); break;
      // An unknown mode leaves the copied sizes: first's everywhere but at the end.
      default: continue;
    }
    SetSize(&out[k], tag, RoundToInt(size));
  }
  return 1;
}

}  // namespace cv
