// The CoordSys clause: Earth, NonEarth, Layout, Table and Window forms, with the
// Projection values, the Affine part, the Bounds and SupportMZ.
#include <cmath>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr int kMaxProjectionValues = 29;
CoordSysClauseBuilder g_builder = nullptr;

// One slot per value: a number fills numbers and leaves its text pointer null, a text fills texts
// and points there. The pointers lead into the same struct, so a copy of it would still point at
// the original's texts.
struct ProjectionValues {
  double numbers[kMaxProjectionValues];
  char texts[kMaxProjectionValues][40];
  const char *textPointers[kMaxProjectionValues];
  int count;
};

// Up to 29 comma-separated expressions.
int ReadProjectionValues(ProjectionValues *values) {
  values->count = 0;
  for (;;) {
    if (values->count == kMaxProjectionValues) {
      // One value more than any projection takes: counted so that the caller reports
      // too many values.
      Value v;
      if (!EvaluateClauseValue(&v, 1)) return 0;
      FreeValue(&v);
      return 1;
    }
    int i = values->count;
    Value v;
    if (!EvaluateClauseValue(&v, 1)) return 0;
    values->texts[i][0] = 0;
    values->numbers[i] = 0;
    values->textPointers[i] = nullptr;
    if (IsCompileMode()) {
      // Only read: the values are checked when the statement runs.
    } else if (IsStringTag(v.tag) || v.tag == kTagChar) {
      // The text is copied because v is freed below; the row of 40 bytes bounds what is kept.
      strcpyn(values->texts[i], GetValueString(&v), sizeof values->texts[i]);
      values->textPointers[i] = values->texts[i];
    } else if (!ValueToDouble(&v, &values->numbers[i])) {
      FreeValue(&v);
      return 0;
    }
    FreeValue(&v);
    values->count = i + 1;
    // The list ends at the first token that is not a comma, which is left current for the Affine,
    // Bounds or SupportMZ check that follows.
    if (!IsKeyword(kKwComma)) return 1;
    NextToken();
  }
}

// Units "name": the unit id (any kind of unit but the special ones).
// The units of a plane, a layout or an affine part: a unit of length, never an area.
int ReadUnitsWord(std::int16_t *unit) {
  if (!ExpectKeyword(kKwUnits)) return 0;
  return ParseUnitName(kUnitKindDistance, unit, 0);
}

// Expects params to be initialised already, since it only adds the affine part to them.
int ReadAffine(CoordSysParams *params) {
  NextToken();  // past Affine
  std::int16_t unit = 0;
  if (!ReadUnitsWord(&unit)) return 0;
  double c[6];
  for (int i = 0; i < 6; ++i) {
    // A comma stands before each coefficient, the first included: Units u, a, b, c, d, e, f.
    if (!ExpectKeyword(kKwComma) || !ParseDoubleClause(&c[i])) return 0;
  }
  if (IsCompileMode()) return 1;
  double inverse[6];
  // Inverting before anything is stored means a matrix without an inverse leaves params unchanged.
  if (!InvertAffineCoefficients(c, inverse)) {
    PostError(4, kMsgAffineNotInvertible, nullptr, nullptr);
    return 0;
  }
  std::memcpy(params->affine, c, sizeof c);
  std::memcpy(params->inverseAffine, inverse, sizeof inverse);
  // This bit marks the affine part as present; ParseCoordSysParams tests it before it refuses
  // degrees above a projection.
  params->affineFlags |= 1;
  params->affineUnits = static_cast<std::uint16_t>(unit);
  return 1;
}

// Takes any two opposite corners and sorts them per axis: (10, 5) (2, 8) becomes x 2..10 and y
// 5..8. The corners are checked as typed, before sorting, and bounds is written only once both are
// accepted.
int ReadBounds(DblRect *bounds) {
  NextToken();  // past Bounds
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!ParsePointClause(&x1, &y1) || !ParsePointClause(&x2, &y2)) return 0;
  if (!CheckClauseBounds(x1, y1, x2, y2)) return 0;
  bounds->x1 = x1 < x2 ? x1 : x2;
  bounds->x2 = x1 < x2 ? x2 : x1;
  bounds->y1 = y1 < y2 ? y1 : y2;
  bounds->y2 = y1 < y2 ? y2 : y1;
  return 1;
}

// The trailing parts of an Earth or NonEarth clause.
int ReadAffineAndBounds(CoordSysParams *params, DblRect *bounds, int *hasBounds) {
  // The order is fixed: Affine first, then Bounds. Without a Bounds word hasBounds keeps its
  // value, so bounds that came from the projection list survive.
  if (IsKeyword(kKwAffine) && !ReadAffine(params)) return 0;
  if (IsKeyword(kKwBounds)) {
    DblRect read{};
    if (!ReadBounds(&read)) return 0;
    if (bounds) *bounds = read;
    *hasBounds = 1;
  }
  return 1;
}

void ReadSupportMZ(CoordSysParams *params) {
  if (IsKeyword(kKwSupportmz)) {
    NextToken();
    params->supportMZ = 1;
  }
}

}  // namespace

// Passing null brings back BuildCoordSysParamsFromValues.
void SetCoordSysClauseBuilder(CoordSysClauseBuilder builder) { g_builder = builder; }

int BuildCoordSysParamsFromValues(const double *numbers, const char *const *texts,
                                  int count, std::int16_t *type, CoordSysParams *params,
                                  DblRect *, int *hasBounds, int *expected) {
  if (hasBounds) *hasBounds = 0;
  ClearCoordSysParams(params);
  params->longLatQuadrant = 2;
  // The remainder drops the thousands that mark a list with bounds: 2008 becomes projection 8.
  int projection = count > 0 ? static_cast<int>(numbers[0]) % 1000 : 1;
  *type = static_cast<std::int16_t>(projection);
  if (!IsValidProjectionType(projection)) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", projection);
    PostError(4, kMsgProjectionNotSupported, text, nullptr);
    return 0;
  }
  int datum = count > 1 ? static_cast<int>(numbers[1]) : 0;
  int next = 2;
  if (datum == 999 || datum == 9999) {
    // Explicit datum: ellipsoid and shift, then for 9999 rotations, scale, meridian.
    DatumBlock &d = params->datum;
    ClearDatumBlock(&d);
    // Values past the end of the list read as 0, so a short list never reads beyond the array; the
    // caller rejects it afterwards through expected.
    auto at = [&](int i) { return i < count ? numbers[i] : 0.0; };
    d.ellipsoid = static_cast<std::uint8_t>(at(2));
    d.dX = at(3);
    d.dY = at(4);
    d.dZ = at(5);
    next = 6;
    if (datum == 9999) {
      d.rX = at(6);
      d.rY = at(7);
      d.rZ = at(8);
      d.scale = at(9);
      d.primeMeridian = at(10);
      next = 11;
    }
    // The marker 999 or 9999 itself is stored as the datum number, next to the values given for
    // it.
    d.datumNumber = static_cast<std::uint16_t>(datum);
  } else {
    GetDatumParams(datum, &params->datum);
  }
  // next is the index of the first value after the datum: 2 for a numbered datum, 6 after 999, 11
  // after 9999. Long/lat and non-earth types end there; the others go on with a unit and their
  // parameters. A numbered datum and four parameters need 2 + 1 + 4 = 7 values, so expected
  // becomes 8.
  int needed = next;
  if (projection != kProjLongLat && projection != kProjNonEarth) {
    int unit = kUnitMeter;
    if (next < count) {
      int id = -1;
      // The unit has to be a text value; a number in this place has a null text and is refused as
      // an unknown unit.
      if (texts[next] && *texts[next] && UnitFromKeyword(texts[next], &id)) {
        unit = id;
      } else {
        PostError(4, kMsgUnknownUnit, texts[next] ? texts[next] : "", nullptr);
        return 0;
      }
    }
    params->units = static_cast<std::uint16_t>(unit);
    int n = ProjectionParamCount(projection);
    for (int i = 0; i < n && i < kProjParamCount; ++i)
      params->proj[i] = next + 1 + i < count ? numbers[next + 1 + i] : 0.0;
    needed = next + 1 + n;
  }
  *expected = needed + 1;
  return 1;
}

// Branches on the current word and consumes the clause it starts. On success projection and params
// are set. In compile mode the values are not known yet, so the tokens are consumed and defaults
// stand in for Projection, Table and Window results.
int ParseCoordSysParams(std::int16_t *projection, CoordSysParams *params, DblRect *bounds,
                        int *hasBounds, int boundsOptional) {
  *hasBounds = 0;
  const ClauseHooks &hooks = GetClauseHooks();
  if (IsKeyword(kKwEarth)) {
    NextToken();
    std::int16_t type = kProjLongLat;
    if (IsKeyword(kKwProjection)) {
      NextToken();
      ProjectionValues values{};
      if (!ReadProjectionValues(&values)) return 0;
      // The list was only read, so the builder is skipped, but the trailing parts must still be
      // consumed to leave the parser after the clause.
      if (IsCompileMode()) {
        SetDefaultCoordSysParams(params);
        if (!ReadAffineAndBounds(params, bounds, hasBounds)) return 0;
        ReadSupportMZ(params);
        *projection = type;
        return 1;
      }
      int expected = 0;
      CoordSysClauseBuilder build = g_builder ? g_builder : BuildCoordSysParamsFromValues;
      int used = values.count < kMaxProjectionValues ? values.count : kMaxProjectionValues;
      DblRect listed{};
      int listedBounds = 0;
      if (!build(values.numbers, values.textPointers, used, &type, params, &listed,
                 &listedBounds, &expected))
        return 0;
      char text[16];
      std::snprintf(text, sizeof text, "%d", type);
      // expected is one past the last value used, so an exact list has count + 1 equal to it.
      // Long/lat with a numbered datum expects 3: two values pass, three are too many and one is
      // too few.
      if (values.count + 1 > expected) {
        PostError(4, kMsgTooManyProjectionValues, text, nullptr);
        return 0;
      }
      if (values.count + 1 < expected) {
        PostError(4, kMsgTooFewProjectionValues, text, nullptr);
        return 0;
      }
      // Bounds in the value list count as given; a Bounds clause after it still wins.
      if (listedBounds) {
        if (bounds) *bounds = listed;
        *hasBounds = 1;
      }
    } else {
      SetDefaultCoordSysParams(params);
    }
    if (!ReadAffineAndBounds(params, bounds, hasBounds)) return 0;
    // An affine part above a projection gives lengths on its plane: degrees there would
    // be taken for longitude and latitude wherever the system's units are converted.
    if (type != kProjLongLat && (params->affineFlags & 1) && params->affineUnits == kUnitDegree) {
      char unitText[48] = "";
      UnitKeyword(kUnitDegree, unitText, sizeof unitText);
      PostError(4, kMsgNotLinearUnit, unitText, nullptr);
      return 0;
    }
    // Default bounds are worked out after the affine part is in params, which are passed along.
    // hasBounds stays 0, so the caller can tell them from given ones.
    if (!*hasBounds && bounds) GetDefaultCoordSysBounds(type, params, bounds);
    ReadSupportMZ(params);
    *projection = type;
    return 1;
  }
  if (IsKeyword(kKwNonearth)) {
    NextToken();
    std::int16_t unit = 0;
    if (!ReadUnitsWord(&unit)) return 0;
    ClearCoordSysParams(params);
    SetNonEarthParams(params, static_cast<std::uint16_t>(unit), 1);
    if (!ReadAffineAndBounds(params, bounds, hasBounds)) return 0;
    // A caller that passes no bounds, or sets boundsOptional, may get a NonEarth clause without
    // them.
    if (bounds && !*hasBounds && !boundsOptional) {
      ReportSyntaxError(kKwBounds);
      return 0;
    }
    ReadSupportMZ(params);
    *projection = kProjNonEarth;
    return 1;
  }
  if (IsKeyword(kKwLayout)) {
    NextToken();
    std::int16_t unit = 0;
    if (!ReadUnitsWord(&unit)) return 0;
    ClearCoordSysParams(params);
    SetNonEarthParams(params, static_cast<std::uint16_t>(unit), 4);
    if (bounds) {
      double limit = 0;
      // A layout takes no Bounds clause; its extent is 1e9 twips either way from the origin,
      // expressed in the clause's unit. In inches that is about 694,444.
      ConvertUnits(&limit, unit, 1e9, kUnitTwip);
      *bounds = DblRect{-limit, -limit, limit, limit};
      *hasBounds = 1;
    }
    *projection = kProjNonEarth;
    return 1;
  }
  if (IsKeyword(kKwTable)) {
    NextToken();
    char name[32];
    if (!ParseNameClause(name)) return 0;
    if (IsCompileMode()) {
      // The table may be opened by an earlier statement of the text.
      SetDefaultCoordSysParams(params);
      *projection = kProjLongLat;
      return 1;
    }
    int mappable = 0;
    CoordSys cs{};
    DblRect extent{};
    // A missing hook counts as a table that is not open.
    if (!hooks.tableCoordSys || !hooks.tableCoordSys(name, &mappable, &cs, &extent)) {
      // Selection with nothing selected is no closed table: the user is told there is none.
      if (StringsEqualNoCase(name, "Selection"))
        PostError(kSeverityWarning, kMsgSelectionNotResolvable, nullptr, nullptr);
      else
        PostError(4, kMsgTableNotOpen, name, nullptr);
      return 0;
    }
    if (!mappable) {
      PostError(4, kMsgTableNotUsable, name, nullptr);
      return 0;
    }
    // Table and Window forms end here: no Affine, Bounds or SupportMZ is read after them, and the
    // source's own extent serves as the bounds.
    GetCoordSysParams(&cs, params);
    *projection = static_cast<std::int16_t>(GetCoordSysProjection(&cs));
    if (bounds) {
      *bounds = extent;
      *hasBounds = 1;
    }
    return 1;
  }
  if (IsKeyword(kKwWindow)) {
    NextToken();
    std::int32_t id = 0;
    if (!ParseLongClause(&id)) return 0;
    if (IsCompileMode()) {
      SetDefaultCoordSysParams(params);
      *projection = kProjLongLat;
      return 1;
    }
    CoordSys cs{};
    DblRect extent{};
    bool known = hooks.isWindowInList && hooks.isWindowInList(id);
    // The id is looked up in the window list before windowCoordSys is asked, so an arbitrary
    // number typed by the user is not passed on to it.
    if (!known || !hooks.windowCoordSys || !hooks.windowCoordSys(id, &cs, &extent)) {
      PostError(4, kMsgNotMapOrLayoutWindow, nullptr, nullptr);
      return 0;
    }
    GetCoordSysParams(&cs, params);
    *projection = static_cast<std::int16_t>(GetCoordSysProjection(&cs));
    if (bounds) {
      *bounds = extent;
      *hasBounds = 1;
    }
    return 1;
  }
  // None of the five form words stands here; the syntax error names Earth.
  ReportSyntaxError(kKwEarth);
  return 0;
}

// Always hands its own rectangle to ParseCoordSysParams, so a NonEarth clause needs its Bounds
// even when the caller passes null for bounds. The outputs are written only after the whole clause
// has parsed.
int ParseCoordSysClause(std::int16_t *projection, CoordSys *cs, DblRect *bounds) {
  CoordSysParams params{};
  DblRect read{};
  int hasBounds = 0;
  std::int16_t type = 0;
  if (!ParseCoordSysParams(&type, &params, &read, &hasBounds)) return 0;
  // In compile mode the parameters may be mere defaults, so cs is emptied instead of being built
  // from them.
  if (cs && IsCompileMode()) *cs = CoordSys{};
  else if (cs) MakeCoordSysBounded(cs, type, &params, &read);
  if (bounds) *bounds = read;
  *projection = type;
  return 1;
}

}  // namespace cv
