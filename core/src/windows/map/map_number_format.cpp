// Numbers shown to the user (coordinates, distances, areas, zooms): rounded to the smaller of
// the format's decimal places and its significant digits for the value's magnitude, written
// fixed or in exponent form, and longitude/latitude as degrees, minutes and seconds. Seconds
// that round up to 60 carry into the minutes, and minutes into the degrees, so that no
// value is shown as 10 deg 59' 60".
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/locale_format.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr int kUnknownPlaces = 50;

int Exponent(double v) { return v == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v)))); }

int PlacesOf(double v, const MapNumberFormat *f) {
  const int bySignificant = f->significant - Exponent(v) - 1;
  return bySignificant < f->decimals ? bySignificant : f->decimals;
}

double RoundToPlaces(double v, int places) {
  if (places == kUnknownPlaces) places = 0;
  const double step = std::pow(10.0, -places);
  if (!(step > 0) || !std::isfinite(step)) return v;
  return std::floor((v + step / 2) / step) * step;
}

void WriteNumber(char *out, int size, double v, int places, bool general) {
  const double a = std::fabs(v);
  if ((a != 0 && a <= 1e-6) || a >= 1e8) {
    int digits = places + Exponent(v);
    if (digits < 0) digits = 0;
    std::snprintf(out, static_cast<std::size_t>(size), "%.*e", digits, v);
  } else if (places < 0 || places == kUnknownPlaces) {
    std::snprintf(out, static_cast<std::size_t>(size), "%.0f", v);
  } else if (general) {
    // No more digits than the buffer holds beside a sign, a point, an exponent and the
    // terminator: a text cut at the buffer's end would show a wrong number.
    const int digits = std::clamp(places, 1, size > 9 ? size - 8 : 1);
    std::snprintf(out, static_cast<std::size_t>(size), "%.*g", digits, v);
  } else {
    std::snprintf(out, static_cast<std::size_t>(size), "%.*f", places, v);
  }
}

}  // namespace

double RoundToPrecision(double value, const MapNumberFormat *format) {
  if (value == 0) return 0;
  return RoundToPlaces(value, PlacesOf(value, format));
}

void FormatDisplayNumber(char *buffer, int size, double value, const MapNumberFormat *format) {
  if (!buffer || size <= 0) return;
  int places = PlacesOf(value, format);
  double r = RoundToPlaces(value, places);
  if (r != 0) places = PlacesOf(r, format);
  char text[128];
  if (format->unit == kUnitDegree && format->displayMode == 1) {
    const bool negative = r < 0;
    double a = std::fabs(r);
    int degrees = static_cast<int>(std::floor(a));
    double m = (a - degrees) * 60;
    int minutes = static_cast<int>(std::floor(m));
    double s = std::fabs((m - minutes) * 60);
    int sp = PlacesOf(s, format);
    s = RoundToPlaces(s, sp);
    if (s != 0) sp = PlacesOf(s, format);
    // Seconds that round up to a whole minute carry, and so do minutes.
    if (s >= 60) {
      s -= 60;
      if (s < 0) s = 0;
      ++minutes;
    }
    if (minutes >= 60) {
      minutes -= 60;
      ++degrees;
    }
    char seconds[32];
    WriteNumber(seconds, sizeof seconds, s, sp, true);
    LocalizeNumberText(seconds, sizeof seconds);
    char degreeText[24];
    std::snprintf(degreeText, sizeof degreeText, "%s%d", negative ? "-" : "", degrees);
    std::snprintf(text, sizeof text, "%s%s %d%s %s%s", degreeText, LoadResString(3199), minutes,
                  LoadResString(7301), seconds, LoadResString(7302));
    strcpyn(buffer, text, size);
    return;
  }
  WriteNumber(text, sizeof text, r, places, false);
  strcpyn(buffer, text, size);
  LocalizeNumberText(buffer, size);
}

}  // namespace cv
