// The code text: type (plus 1000 with an affine part, plus 2000 with bounds), the datum
// (its number, or 9999, the ellipsoid and the eight numbers of a custom datum) or the
// NonEarth units, the projection's units and parameters, the affine units and the six
// coefficients, then the bounds.
#include "cws/coordsys_code.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "coordsys/coordsys.h"
#include "rect.h"

namespace cv {

// The bounds the CoordSys clause writes (coordsys_clause_text.cpp): the record's bounds as
// the shortest numbers that give its grid back, not the grid's rounding of them.
void GetCoordSysClauseBounds(const CoordSys *cs, DblRect *out);

namespace {

// Appends pieces while they fit with the terminating zero; the first that does not fit
// stops every later one.
class CodeText {
 public:
  CodeText(char *buffer, int size) : buffer_(buffer), size_(size) { buffer_[0] = 0; }
  void Append(const char *piece) {
    if (!ok_) return;
    const std::size_t have = std::strlen(buffer_), add = std::strlen(piece);
    if (have + add + 1 > static_cast<std::size_t>(size_)) {
      ok_ = false;
      return;
    }
    std::memcpy(buffer_ + have, piece, add + 1);
  }
  void Integer(long value, bool comma = true) {
    char piece[32];
    std::snprintf(piece, sizeof piece, comma ? ",%ld" : "%ld", value);
    Append(piece);
  }
  void Number(double value) {
    char piece[48];
    // A value equal to zero (-0 too) is written 0.
    if (value == 0) std::snprintf(piece, sizeof piece, ",0");
    else std::snprintf(piece, sizeof piece, ",%.*g", 14, value);
    Append(piece);
  }
  bool ok() const { return ok_; }

 private:
  char *buffer_;
  int size_;
  bool ok_ = true;
};

bool BoundsDiffer(const CoordSys *cs, int type, const CoordSysParams &params, DblRect *bounds) {
  GetCoordSysClauseBounds(cs, bounds);
  // A bound the grid cannot tell from zero (far below one step of the grid, which holds
  // some 2e9 steps across) is zero: the grid's rounding of a bound given as 0.
  const double spanX = std::fabs(bounds->x2 - bounds->x1), spanY = std::fabs(bounds->y2 - bounds->y1);
  for (double *v : {&bounds->x1, &bounds->x2})
    if (std::fabs(*v) < spanX * 1e-12) *v = 0;
  for (double *v : {&bounds->y1, &bounds->y2})
    if (std::fabs(*v) < spanY * 1e-12) *v = 0;
  if (type == kProjLongLat) {
    // Any bit of difference from the whole earth counts.
    const double whole[4] = {-180, -90, 180, 90};
    const double have[4] = {bounds->x1, bounds->y1, bounds->x2, bounds->y2};
    return std::memcmp(whole, have, sizeof whole) != 0;
  }
  DblRect standard{};
  GetDefaultCoordSysBounds(type, &params, &standard);
  return !NearlyEqualDigits(bounds->x1, standard.x1, 10) || !NearlyEqualDigits(bounds->y1, standard.y1, 10) ||
         !NearlyEqualDigits(bounds->x2, standard.x2, 10) || !NearlyEqualDigits(bounds->y2, standard.y2, 10);
}

}  // namespace

int FormatCoordSysCodeText(const CoordSys *cs, char *buffer, int size, int wantBounds) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!cs) return 0;
  const int type = GetCoordSysProjection(cs);
  if (!IsValidProjectionType(type)) return 0;
  CoordSysParams params{};
  GetCoordSysParams(cs, &params);
  const bool affine = (params.affineFlags & 1u) != 0;
  DblRect bounds{};
  const bool withBounds = wantBounds && BoundsDiffer(cs, type, params, &bounds);

  CodeText text(buffer, size);
  text.Integer(type + (affine ? 1000 : 0) + (withBounds ? 2000 : 0), false);
  if (type == kProjNonEarth) {
    text.Integer(NonEarthUnits(&params));
  } else {
    int datum = 0;
    if (FindDatumNumber(&params.datum, &datum)) {
      text.Integer(datum);
    } else {
      const DatumBlock &d = params.datum;
      text.Integer(9999);
      text.Integer(d.ellipsoid);
      for (double v : {d.dX, d.dY, d.dZ, d.rX, d.rY, d.rZ, d.scale, d.primeMeridian}) text.Number(v);
    }
  }
  if (type >= 2) {
    text.Integer(params.units);
    const int count = ProjectionParamCount(type);
    for (int i = 0; i < count && i < kProjParamCount; ++i) text.Number(params.proj[i]);
  }
  if (affine) {
    text.Integer(params.affineUnits);
    for (double v : params.affine) text.Number(v);
  }
  if (withBounds)
    for (double v : {bounds.x1, bounds.y1, bounds.x2, bounds.y2}) text.Number(v);
  return text.ok() ? 1 : 0;
}

}  // namespace cv
