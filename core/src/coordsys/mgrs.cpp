// MGRS grid references: a point to its reference text and back. The grid is the
// published Military Grid Reference System on UTM (latitudes -80..84) and UPS (the polar
// caps), on WGS 84: zones, latitude bands, 100 km square letters and the polar letters
// are the standard's. The system's own parts are the datum handling (the point is moved
// to WGS 84 and back), the guards on the input, the text format and the rounding of the
// digits (to the nearest, halves to even).
//
// A remainder that rounds up to a whole 100 km square (99999.6 m at one-metre precision)
// is written as the last unit of its square: wrapping it to zero would name the other
// edge of the square, 100 km away, since the letters are those of the square it lies in.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "coordsys/coordsys.h"
#include "coordsys/projection_internal.h"
#include "foundation/numbers.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr const char *kBands = "CDEFGHJKLMNPQRSTUVWX";  // 8 degrees each from 80 south
constexpr const char *kColumnSets[3] = {"ABCDEFGH", "JKLMNPQR", "STUVWXYZ"};
constexpr const char *kRows = "ABCDEFGHJKLMNPQRSTUV";
constexpr const char *kUpsWestColumns = "JKLPQRSTUXYZ";
constexpr const char *kUpsEastColumns = "ABCFGHJKLPQR";
constexpr const char *kUpsSouthRows = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr const char *kUpsNorthRows = "ABCDEFGHJKLMNP";
constexpr double kSquare = 100000.0;
constexpr double kRowCycle = 2000000.0;
constexpr double kUtmFalseNorthingSouth = 10000000.0;
constexpr double kUpsFalseOrigin = 2000000.0;

struct UpsLetter {
  char letter;
  const char *columns;
  char firstColumn, lastColumn, lastRow;
  double falseEasting, falseNorthing;
  bool north;
};
// The polar letters: columns and rows count from the false easting and northing of the
// lettering.
constexpr UpsLetter kUpsLetters[4] = {
    {'A', kUpsWestColumns, 'J', 'Z', 'Z', 800000, 800000, false},
    {'B', kUpsEastColumns, 'A', 'R', 'Z', 2000000, 800000, false},
    {'Y', kUpsWestColumns, 'J', 'Z', 'P', 800000, 1300000, true},
    {'Z', kUpsEastColumns, 'A', 'J', 'P', 2000000, 1300000, true},
};

int IndexOf(const char *letters, char c) {
  const char *p = std::strchr(letters, c);
  return p && c ? static_cast<int>(p - letters) : -1;
}

// The WGS 84 datum block every conversion passes through.
void Wgs84Datum(DatumBlock *d) { GetDatumParams(104, d); }

void MakeWgs84LongLat(CoordSys *cs) {
  CoordSysParams p;
  SetDefaultCoordSysParams(&p);
  Wgs84Datum(&p.datum);
  MakeCoordSysScaled(cs, kProjLongLat, &p, 1, 1, 0, 0);
}

void MakeUtm(CoordSys *cs, int zone, bool north) {
  CoordSysParams p;
  ClearCoordSysParams(&p);
  Wgs84Datum(&p.datum);
  p.units = kUnitMeter;
  p.proj[0] = zone * 6.0 - 183.0;
  p.proj[1] = 0;
  p.proj[2] = 0.9996;
  p.proj[3] = 500000;
  p.proj[4] = north ? 0 : kUtmFalseNorthingSouth;
  MakeCoordSysScaled(cs, kProjTransverseMercator, &p, 1, 1, 0, 0);
}

void MakeUps(CoordSys *cs, bool north) {
  CoordSysParams p;
  ClearCoordSysParams(&p);
  Wgs84Datum(&p.datum);
  p.units = kUnitMeter;
  p.proj[0] = 0;
  p.proj[1] = north ? 90 : -90;
  p.proj[2] = 0.994;
  p.proj[3] = kUpsFalseOrigin;
  p.proj[4] = kUpsFalseOrigin;
  MakeCoordSysScaled(cs, kProjStereographic, &p, 1, 1, 0, 0);
}

int UtmZone(double lon, double lat) {
  int zone = static_cast<int>(std::floor((lon + 180.0) / 6.0)) + 1;
  if (zone > 60) zone = 1;
  if (zone < 1) zone = 1;
  if (lat >= 56 && lat < 64 && lon >= 0 && lon < 12) zone = lon < 3 ? 31 : 32;
  if (lat >= 72 && lon >= 0 && lon < 42) zone = lon < 9 ? 31 : lon < 21 ? 33 : lon < 33 ? 35 : 37;
  return zone;
}

int BandIndex(double lat) {
  const double clamped = ClampValue(lat, -80.5, 84.5);
  int band = static_cast<int>(std::floor((clamped + 80.0) / 8.0));
  return band < 0 ? 0 : band > 19 ? 19 : band;
}

void WriteDigits(char *out, std::size_t size, long e, long n, int precision) {
  if (precision == 0) {
    out[0] = 0;
    return;
  }
  std::snprintf(out, size, "%0*ld%0*ld", precision, e, precision, n);
}

struct Parsed {
  int zone;       // 0: UPS
  char letters[3];
  double easting, northing;  // within the square, metres
  int precision;
};

int ParseReference(const char *text, Parsed *out) {
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  int zoneDigits = 0, zone = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    if (++zoneDigits > 2) return kMgrsBadZone;
    zone = zone * 10 + (*p++ - '0');
  }
  if (zoneDigits && (zone < 1 || zone > 60)) return kMgrsBadZone;
  for (int i = 0; i < 3; ++i) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalpha(c) || c > 127) return kMgrsBadLetters;
    const char upper = static_cast<char>(std::toupper(c));
    if (upper == 'I' || upper == 'O') return kMgrsBadLetters;
    out->letters[i] = upper;
    ++p;
  }
  if (std::isalpha(static_cast<unsigned char>(*p))) return kMgrsBadLetters;  // exactly three
  int count = 0;
  char digits[11];
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    if (count == 10) return kMgrsBadDigits;
    digits[count++] = *p++;
  }
  if (count % 2) return kMgrsBadDigits;
  const int half = count / 2;
  double e = 0, n = 0;
  for (int i = 0; i < half; ++i) {
    e = e * 10 + (digits[i] - '0');
    n = n * 10 + (digits[half + i] - '0');
  }
  const double scale = std::pow(10.0, 5 - half);
  out->zone = zone;
  out->easting = e * scale;
  out->northing = n * scale;
  out->precision = half;
  return kMgrsOk;
}

}  // namespace

// The digits of one coordinate: the remainder in its square at the precision, rounded
// to the nearest unit, halves to even; a remainder that rounds up to the next square is
// kept as the last unit of its own.
long MgrsDigits(double value, int precision) {
  double r = std::fmod(value, kSquare);
  if (r < 0) r += kSquare;
  const double unit = std::pow(10.0, 5 - precision);
  double v = std::nearbyint(r / unit);
  const double limit = std::pow(10.0, precision);
  if (v >= limit) v = limit - 1;
  return static_cast<long>(v);
}

int ConvertToMGRS(double x, double y, const CoordSys *cs, int units, int precision, char *text,
                  int size) {
  if (!text || size <= 0) return kMgrsBadText;
  text[0] = 0;
  if (!cs) return kMgrsNoSystem;
  precision = precision < 0 ? 0 : precision > 5 ? 5 : precision;
  // The point on the datum of cs, then on WGS 84.
  DblPoint p = {x, y}, g;
  DatumBlock datum;
  if (units == kUnitDegree)
    CopyGeographicPoints(&p, &g, cs, 1, &datum);
  else
    CoordsToGeographicDatum(&p, &g, cs, 1, &datum);
  CoordSys wgs;
  MakeWgs84LongLat(&wgs);
  GeographicToCoordsDatum(&g, &g, &wgs, 1, &datum);
  if (!std::isfinite(g.x) || !std::isfinite(g.y)) return kMgrsBadPoint;
  // Longitude guard: a hair beyond 180 is 180; then one turn at most is taken off.
  if ((g.x > 180 && g.x <= 180.000009) || (g.x < -180 && g.x >= -180.000009)) g.x = RoundToMultiple(g.x, 0.0001);
  if (g.x >= -360 && g.x < -180) g.x += 360;
  if (g.x > 180 && g.x <= 360) g.x -= 360;
  // The antimeridian belongs to zone 1, which starts there: +180 is zoned, projected and
  // lettered as -180 (projected from zone 60's neighbour it would lie a whole turn away
  // from zone 1's central meridian).
  if (g.x == 180) g.x = -180;
  // The clamps of the conversion to radians, kept in degrees (a trip through radians
  // would move a central meridian by an ulp, and with it the 100 km column).
  const double lon = ClampValue(g.x, -360.0, 360.0), lat = ClampValue(g.y, -90.0, 90.0);
  char digits[16];
  char out[32];
  if (lat >= -80 && lat <= 84) {
    const int zone = UtmZone(lon, lat);
    const bool north = lat >= 0;
    CoordSys utm;
    MakeUtm(&utm, zone, north);
    DblPoint geo = {lon, lat}, en;
    ProjectPoints(&geo, &en, &utm, 1);
    const int band = BandIndex(lat);
    double e = en.x, n = en.y;
    if (n >= kUtmFalseNorthingSouth) n = kUtmFalseNorthingSouth - 1;  // the standard's adjustments
    if (e == 500000 && zone == 31 && kBands[band] == 'V') e = 499999;
    const int set = (zone - 1) % 6;  // 0..5
    int column = static_cast<int>(std::floor(e / kSquare)) - 1;
    int row = static_cast<int>(std::floor(n / kSquare));
    if (column < 0 || column > 7) column = column < 0 ? 0 : 7;  // far outside the zone
    row = ((row + (set % 2 ? 5 : 0)) % 20 + 20) % 20;
    WriteDigits(digits, sizeof digits, MgrsDigits(en.x, precision), MgrsDigits(en.y, precision), precision);
    std::snprintf(out, sizeof out, "%2.2d%c%c%c%s", zone, kBands[band], kColumnSets[set % 3][column],
                  kRows[row], digits);
  } else {
    const bool north = lat >= 0;
    CoordSys ups;
    MakeUps(&ups, north);
    DblPoint geo = {lon, lat}, en;
    ProjectPoints(&geo, &en, &ups, 1);
    const UpsLetter &L = kUpsLetters[(north ? 2 : 0) + (en.x >= kUpsFalseOrigin ? 1 : 0)];
    const int column = static_cast<int>(std::floor((en.x - L.falseEasting) / kSquare));
    const int row = static_cast<int>(std::floor((en.y - L.falseNorthing) / kSquare));
    const char *rows = L.north ? kUpsNorthRows : kUpsSouthRows;
    if (column < 0 || column >= static_cast<int>(std::strlen(L.columns)) || row < 0 ||
        row >= static_cast<int>(std::strlen(rows)))
      return kMgrsBadPoint;
    WriteDigits(digits, sizeof digits, MgrsDigits(en.x, precision), MgrsDigits(en.y, precision), precision);
    std::snprintf(out, sizeof out, "%c%c%c%s", L.letter, L.columns[column], rows[row], digits);
  }
  std::snprintf(text, static_cast<std::size_t>(size), "%s", out);
  return std::strlen(out) < static_cast<std::size_t>(size) ? kMgrsOk : kMgrsBadText;
}

int ConvertFromMGRS(const char *text, const CoordSys *cs, int units, DblPoint *point) {
  if (!text || !point) return kMgrsBadText;
  if (!cs) return kMgrsNoSystem;
  Parsed ref{};
  const int parsed = ParseReference(text, &ref);
  if (parsed != kMgrsOk) return parsed;
  DblPoint geo{};
  if (ref.zone == 0) {
    const UpsLetter *L = nullptr;
    for (const UpsLetter &u : kUpsLetters)
      if (u.letter == ref.letters[0]) L = &u;
    if (!L) return kMgrsBadLetters;
    const char *rows = L->north ? kUpsNorthRows : kUpsSouthRows;
    const int column = IndexOf(L->columns, ref.letters[1]);
    const int row = IndexOf(rows, ref.letters[2]);
    if (column < 0 || ref.letters[1] < L->firstColumn || ref.letters[1] > L->lastColumn || row < 0 ||
        ref.letters[2] > L->lastRow)
      return kMgrsBadLetters;
    const DblPoint en = {L->falseEasting + column * kSquare + ref.easting,
                         L->falseNorthing + row * kSquare + ref.northing};
    CoordSys ups;
    MakeUps(&ups, L->north);
    UnprojectPoints(&en, &geo, &ups, 1);
  } else {
    const int band = IndexOf(kBands, ref.letters[0]);
    if (band < 0) return kMgrsBadLetters;
    if (ref.letters[0] == 'X' && (ref.zone == 32 || ref.zone == 34 || ref.zone == 36)) return kMgrsBadZone;
    const int set = (ref.zone - 1) % 6;
    const int column = IndexOf(kColumnSets[set % 3], ref.letters[1]);
    int row = IndexOf(kRows, ref.letters[2]);
    if (column < 0 || row < 0) return kMgrsBadLetters;
    if (set % 2) row = (row + 15) % 20;
    const bool north = band >= 10;
    CoordSys utm;
    MakeUtm(&utm, ref.zone, north);
    const double bottom = band * 8.0 - 80.0;
    const double top = band == 19 ? 84.0 : bottom + 8.0;
    // The northing of the band's southern edge on the central meridian; the rebuilt
    // northing goes round the 2000 km letter cycle until it lies just above it.
    DblPoint edge = {ref.zone * 6.0 - 183.0, bottom}, edgeXY;
    ProjectPoints(&edge, &edgeXY, &utm, 1);
    const double base = edgeXY.y - kSquare;
    double n = row * kSquare + ref.northing;
    n += kRowCycle * std::ceil((base - n) / kRowCycle);
    const DblPoint en = {(column + 1) * kSquare + ref.easting, n};
    UnprojectPoints(&en, &geo, &utm, 1);
    const double tolerance = 1.0 / std::pow(10.0, ref.precision);
    if (!(geo.y >= bottom - tolerance && geo.y < top + tolerance)) return kMgrsOutsideBand;
  }
  // From WGS 84 onto the datum and into the coordinates of cs.
  DatumBlock wgs;
  Wgs84Datum(&wgs);
  DblPoint xy;
  GeographicToCoordsDatum(&geo, &xy, cs, 1, &wgs);
  if (units == kUnitDegree) {
    DblPoint back;
    CoordsToGeographic(&xy, &back, cs, 1);
    xy = back;
  }
  *point = xy;
  return kMgrsOk;
}

}  // namespace cv
