// The value list of a CoordSys clause (the numbers after "Earth Projection", and the
// fields of a projection-file line): projection type, datum or custom datum, units,
// projection parameters, and in the list form an affine part and bounds. The language's
// clause parser reads the list; this layer gives it meaning, and installs itself as the
// parser's builder when the library loads.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr int kAffineInList = 1000;
constexpr int kBoundsInList = 2000;
constexpr int kCustomDatum = 999;
constexpr int kCustomDatumSeven = 9999;

struct FieldList {
  const double *numbers;
  const char *const *texts;  // null entry: a number field
  int count;
};

void PostNumberText(unsigned id, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  PostError(4, id, text, nullptr);
}

// A number as the user wrote it, for a message about a value out of range.
void PostValueText(unsigned id, double number) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", number);
  PostError(4, id, text, nullptr);
}

const char *FieldText(const FieldList &f, int i) {
  return i < f.count && f.texts ? f.texts[i] : nullptr;
}

// A number field. A field past the end reads as 0: the caller compares the count of
// fields it used with the count given and reports too few values there. A text field
// counts when it holds a number and nothing else. Infinities and values that are not
// numbers are refused: no coordinate system can be made of them.
int ReadNumber(const FieldList &f, int i, double *out) {
  *out = 0;
  if (i >= f.count) return 1;
  const char *text = FieldText(f, i);
  if (!text) {
    if (!std::isfinite(f.numbers[i])) {
      char shown[40];
      std::snprintf(shown, sizeof shown, "%g", f.numbers[i]);
      PostError(4, kMsgClauseNumberExpected, shown, nullptr);
      return 0;
    }
    *out = f.numbers[i];
    return 1;
  }
  char *end = nullptr;
  double v = std::strtod(text, &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text || !end || *end || !std::isfinite(v)) {
    PostError(4, kMsgClauseNumberExpected, text, nullptr);
    return 0;
  }
  *out = v;
  return 1;
}

// A whole-number field (projection type, datum, ellipsoid), its fraction dropped. A value
// outside the 16-bit range the record keeps it in is refused with the caller's message
// (invalidId) rather than wrapped round: 65537 is not projection 1.
int ReadWhole(const FieldList &f, int i, unsigned invalidId, int *out) {
  double d = 0;
  if (!ReadNumber(f, i, &d)) return 0;
  if (!(d > -32769.0 && d < 32768.0)) {
    PostValueText(invalidId, d);
    return 0;
  }
  *out = static_cast<int>(d);
  return 1;
}

}  // namespace

int ReadClauseUnits(const char *text, double number, int *unit) {
  int id = -1;
  char shown[100];
  if (text) {
    if (!UnitFromKeyword(text, &id)) id = -1;
    std::snprintf(shown, sizeof shown, "%s", text);
  } else {
    // A unit number is kept in 16 bits; a value beyond them (or not a number at all) is
    // no unit, and is refused rather than converted.
    std::snprintf(shown, sizeof shown, "%g", number);
    id = number > -32769.0 && number < 32768.0 ? static_cast<std::int16_t>(number) : -1;
  }
  if (id < 0 || !IsLinearUnit(id)) {
    PostError(4, kMsgNotLinearUnit, shown, nullptr);
    return 0;
  }
  *unit = id;
  return 1;
}

namespace {

// The units of a projection's coordinates (or of an affine part above them) are a length
// on the plane. Degrees are the units of longitude and latitude: everywhere a distance in
// degrees meets a coordinate system it is taken as a position on the earth, so a plane
// measured in them would have no bounds and no place for any object.
int ReadProjectedUnits(const char *text, double number, int *unit) {
  int id = kUnitMeter;
  if (!ReadClauseUnits(text, number, &id)) return 0;
  if (id == kUnitDegree) {
    char shown[100];
    if (text)
      std::snprintf(shown, sizeof shown, "%s", text);
    else
      std::snprintf(shown, sizeof shown, "%g", number);
    PostError(4, kMsgNotLinearUnit, shown, nullptr);
    return 0;
  }
  *unit = id;
  return 1;
}

}  // namespace

int ReadClauseDatum(const double *numbers, const char *const *texts, int count, int first,
                    int datum, DatumBlock *block) {
  FieldList f{numbers, texts, count};
  ClearDatumBlock(block);
  int ellipsoid = 0;
  if (!ReadWhole(f, first, kMsgInvalidEllipsoid, &ellipsoid)) return 0;
  if (!IsValidEllipsoidNumber(ellipsoid)) {
    PostNumberText(kMsgInvalidEllipsoid, ellipsoid);
    return 0;
  }
  double *shifts[] = {&block->dX, &block->dY, &block->dZ, &block->rX,
                      &block->rY, &block->rZ, &block->scale, &block->primeMeridian};
  const int n = datum == kCustomDatumSeven ? 8 : 3;
  for (int i = 0; i < n; ++i)
    if (!ReadNumber(f, first + 1 + i, shifts[i])) return 0;
  block->ellipsoid = static_cast<std::uint8_t>(ellipsoid);
  return 1;
}

// The datum number GDAL and later desktop versions give web maps' Mercator (type 10).
constexpr int kWebMercatorDatum = 157;

int CheckClauseBounds(double x1, double y1, double x2, double y2) {
  const double w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
  if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) return 1;
  char text[128];
  std::snprintf(text, sizeof text, "(%.15g, %.15g) (%.15g, %.15g)", x1, y1, x2, y2);
  PostError(4, kMsgBoundsWithoutArea, text, nullptr);
  return 0;
}

int BuildCoordSysFromClause(const double *numbers, const char *const *texts, int count,
                            std::int16_t *type, CoordSysParams *params, DblRect *bounds,
                            int *hasBounds, int *fieldsUsed) {
  FieldList f{numbers, texts, count};
  if (hasBounds) *hasBounds = 0;
  int raw = 0;
  if (!ReadWhole(f, 0, kMsgInvalidProjectionType, &raw)) return 0;
  ClearCoordSysParams(params);
  bool boundsFollow = false;
  if (raw >= kBoundsInList) {
    raw -= kBoundsInList;
    boundsFollow = true;
  }
  if (raw >= kAffineInList) {
    raw -= kAffineInList;
    params->affineFlags |= 1;
  }
  if (!IsValidProjectionType(raw)) {
    PostNumberText(kMsgInvalidProjectionType, raw);
    return 0;
  }
  // A type whose projection this build cannot compute would leave the record converting as
  // longitude and latitude under the type's name: a session, map or table taking it would
  // give and store degrees as if they were the projection's coordinates.
  if (!IsProjectionTypeSupported(raw)) {
    PostNumberText(kMsgProjectionNotAvailable, raw);
    return 0;
  }
  int next = 1;
  if (raw == kProjNonEarth) {
    int unit = kUnitMeter;
    if (next < count && !ReadClauseUnits(FieldText(f, next), numbers[next], &unit)) return 0;
    SetNonEarthParams(params, static_cast<std::uint16_t>(unit), 1);
    next = 2;
  } else {
    if (raw == kProjLongLat) {
      const std::uint32_t affine = params->affineFlags;
      SetDefaultCoordSysParams(params);
      params->affineFlags = affine;
    }
    int datum = 0;
    if (!ReadWhole(f, next, kMsgInvalidDatum, &datum)) return 0;
    ++next;
    if (datum == kCustomDatum || datum == kCustomDatumSeven) {
      if (!ReadClauseDatum(numbers, texts, count, next, datum, &params->datum)) return 0;
      next += datum == kCustomDatum ? 4 : 9;
    } else if (datum == kWebMercatorDatum && raw == kProjMercator) {
      // GDAL and later desktop versions write web maps' Mercator with this number: the
      // system "999, 54, 0, 0, 0" names, WGS 84 positions on the projection's sphere.
      // It is no datum of other projections.
      ClearDatumBlock(&params->datum);
      params->datum.ellipsoid = kWebMercatorSphere;
    } else if (!IsValidDatumNumber(datum)) {
      PostNumberText(kMsgInvalidDatum, datum);
      return 0;
    } else {
      GetDatumParams(datum, &params->datum);
    }
    if (raw != kProjLongLat) {
      int unit = kUnitMeter;
      if (next < count && !ReadProjectedUnits(FieldText(f, next), numbers[next], &unit)) return 0;
      params->units = static_cast<std::uint16_t>(unit);
      ++next;
      const int n = ProjectionParamCount(raw);
      for (int i = 0; i < n && i < kProjParamCount; ++i)
        if (!ReadNumber(f, next + i, &params->proj[i])) return 0;
      next += n;
    }
  }
  if (params->affineFlags & 1) {
    int unit = kUnitMeter;
    const bool projected = raw != kProjNonEarth && raw != kProjLongLat;
    if (next < count && !(projected ? ReadProjectedUnits(FieldText(f, next), numbers[next], &unit)
                                    : ReadClauseUnits(FieldText(f, next), numbers[next], &unit)))
      return 0;
    params->affineUnits = static_cast<std::uint16_t>(unit);
    ++next;
    for (int i = 0; i < 6; ++i)
      if (!ReadNumber(f, next + i, &params->affine[i])) return 0;
    next += 6;
    if (!InvertAffineCoefficients(params->affine, params->inverseAffine)) {
      PostError(4, kMsgAffineNotInvertible, nullptr, nullptr);
      return 0;
    }
  }
  if (boundsFollow) {
    double c[4];
    for (int i = 0; i < 4; ++i)
      if (!ReadNumber(f, next + i, &c[i])) return 0;
    if (!CheckClauseBounds(c[0], c[1], c[2], c[3])) return 0;
    next += 4;
    if (bounds) {
      bounds->x1 = c[0] < c[2] ? c[0] : c[2];
      bounds->x2 = c[0] < c[2] ? c[2] : c[0];
      bounds->y1 = c[1] < c[3] ? c[1] : c[3];
      bounds->y2 = c[1] < c[3] ? c[3] : c[1];
      if (hasBounds) *hasBounds = 1;
    }
  }
  *type = static_cast<std::int16_t>(raw);
  // Field numbers count from 1, so the first unused field is one past the last index.
  if (fieldsUsed) *fieldsUsed = next + 1;
  return 1;
}

void InstallCoordSysClauseBuilder() { SetCoordSysClauseBuilder(BuildCoordSysFromClause); }

}  // namespace cv
