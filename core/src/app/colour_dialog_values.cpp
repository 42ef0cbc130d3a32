// The RGB and HSV values of the colour dialog, in the dialog's own scales: hue 0..239 in six
// sextants of 40, saturation and value 0..240. Truncation (not rounding) is what the fields
// show, so the same colour always shows the same triple.
#include "app/colour_dialog_values.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace cv {

// Each part is masked to its byte, not clamped, so a part outside 0..255 wraps: 256 would be
// stored as 0.
std::uint32_t PackHsv(int hue, int saturation, int value) {
  return (static_cast<std::uint32_t>(hue & 0xFF) << 16) | (static_cast<std::uint32_t>(saturation & 0xFF) << 8) |
         static_cast<std::uint32_t>(value & 0xFF);
}

// For 0xFF8000 the span is 1 and green lies 0.498 below the maximum, so h is 0.502 and the hue 20.
// Hsv240ToColour turns that triple into 0xFF7F00: truncation can lose a step on the way back.
std::uint32_t ColourToHsv240(std::uint32_t colour, int currentHue) {
  const int r = static_cast<int>((colour >> 16) & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
            b = static_cast<int>(colour & 0xFF);
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const double max = hi / 255.0, min = lo / 255.0;
  const int value = static_cast<int>(240.0 * max);
  // Reached for a largest byte of 0 or 1; it also keeps the division by hi below from dividing by
  // zero.
  if (value == 0) return PackHsv(currentHue, 0, 0);
  // On the integer bytes: (max - min) / max is exact where the fraction is.
  const int saturation = static_cast<int>(240.0 * (hi - lo) / hi);
  // Near-greys such as 0xFFFEFE truncate to 0 too. Past this line span is above zero.
  if (saturation == 0) return PackHsv(currentHue, 0, value);
  const double span = max - min;
  const double rr = (max - r / 255.0) / span, gg = (max - g / 255.0) / span, bb = (max - b / 255.0) / span;
  double h;
  if (r == hi) h = g == lo ? 5 + bb : 1 - gg;
  else if (g == hi) h = b == lo ? 1 + rr : 3 - bb;
  else h = r == lo ? 3 + gg : 5 - rr;
  // Pure red gives h = 5 + 1 = 6, so 240 must wrap to 0.
  const int hue = static_cast<int>(40.0 * h) % 240;
  return PackHsv(hue, saturation, value);
}

std::uint32_t Hsv240ToColour(std::uint32_t hsv) {
  const double s = ((hsv >> 8) & 0xFF) / 240.0, v = (hsv & 0xFF) / 240.0, h = ((hsv >> 16) & 0xFF) / 40.0;
  const int i = static_cast<int>(h);
  const double f = h - i;
  const int V = static_cast<int>(255 * v), p = static_cast<int>(255 * v * (1 - s)),
            q = static_cast<int>(255 * v * (1 - s * f)), t = static_cast<int>(255 * v * (1 - s * (1 - f)));
  int r, g, b;
  switch (i) {
    case 0: r = V, g = t, b = p; break;
    case 1: r = q, g = V, b = p; break;
    case 2: r = p, g = V, b = t; break;
    case 3: r = p, g = q, b = V; break;
    case 4: r = t, g = p, b = V; break;
    default: r = V, g = p, b = q; break;
  }
  // Packed bytes of 241..255 overshoot: a value of 255 gives V = 270, and a saturation of 255
  // makes p negative.
  auto byte = [](int c) { return static_cast<std::uint32_t>(std::clamp(c, 0, 255)); };
  return (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

namespace {
int FieldMax(ColourField field) {
  switch (field) {
    case kFieldHue: return 239;
    case kFieldSaturation: case kFieldValue: return 240;
    default: return 255;
  }
}
}  // namespace

int ClampColourField(ColourField field, const char *text) {
  const int top = FieldMax(field);
  if (!text) return top;
  while (*text == ' ') ++text;
  char *end = nullptr;
  // strtol sets errno only on failure, so an old error would reject a good number.
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  while (end && *end == ' ') ++end;
  // Bad input gives the top even when it is too low: "-5" in a red field becomes 255.
  if (end == text || !end || *end || errno || n < 0 || n > top) return top;
  return static_cast<int>(n);
}

int StepColourField(ColourField field, int value, int delta) {
  const int top = FieldMax(field);
  const int next = value + delta;
  // The second modulo handles negative steps: 0 - 1 gives 239.
  if (field == kFieldHue) return ((next % 240) + 240) % 240;
  return std::clamp(next, 0, top);
}

}  // namespace cv
