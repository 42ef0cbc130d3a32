// The control-point list shared by Set Digitizer and the raster section of a table
// definition (control_point_reader.h).
#include "rasters/control_point_reader.h"

#include <algorithm>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kTextPointName = 3230;
constexpr int kPointNameLimit = 30;

int ReadOnePoint(ReadControlPoint *p, int number) {
  if (!ParsePointClause(&p->x, &p->y) || !ParseIntPairClause(&p->u, &p->v)) return 0;
  if (IsKeyword(kKwLabel)) {
    NextToken();
    char *text = nullptr;
    if (!ParseTextHandleClause(&text, 1)) return 0;
    p->name = text ? text : "";
    ffree2(&text);
  } else {
    p->name = ExpandResText(kTextPointName, {std::to_string(number)});
  }
  if (p->name.size() > static_cast<std::size_t>(kPointNameLimit)) p->name.resize(kPointNameLimit);
  return 1;
}

void GrowBounds(IntRect *r, std::int32_t u, std::int32_t v, bool first) {
  if (first) {
    *r = IntRect{u, v, u, v};
    return;
  }
  r->x1 = std::min(r->x1, u);
  r->y1 = std::min(r->y1, v);
  r->x2 = std::max(r->x2, u);
  r->y2 = std::max(r->y2, v);
}

// A definition's system places its pixels by the points' transform, not by bounds, and
// an Earth system is written without them. A NonEarth plane keeps the Bounds it was
// registered with (planeBounds, for the map made from it); read without them, or for an
// Earth system, the system takes its default bounds.
int ReadDefinitionCoordSys(CoordSys *cs, DblRect *planeBounds) {
  std::int16_t type = 0;
  CoordSysParams params{};
  int hasBounds = 0;
  DblRect given{};
  if (!ParseCoordSysParams(&type, &params, &given, &hasBounds, 1)) return 0;
  if (IsCompileMode()) return 1;
  DblRect bounds{};
  if (type == kProjNonEarth && hasBounds) {
    bounds = given;
    *planeBounds = given;
  } else {
    GetDefaultCoordSysBounds(type, &params, &bounds);
  }
  if (!(bounds.x2 > bounds.x1) || !(bounds.y2 > bounds.y1)) bounds = DblRect{-1e9, -1e9, 1e9, 1e9};
  MakeCoordSysBounded(cs, type, &params, &bounds);
  return 1;
}

}  // namespace

int ReadControlPointClauses(ControlPointClauses *out, int form) {
  const bool definition = form == kControlPointsDefinition;
  if (!definition || IsKeyword(kKwOpenParen)) {
    for (;;) {
      ReadControlPoint p;
      if (!ReadOnePoint(&p, static_cast<int>(out->points.size()) + 1)) return 0;
      GrowBounds(&out->deviceBounds, p.u, p.v, out->points.empty());
      out->points.push_back(std::move(p));
      if (!IsKeyword(kKwComma)) break;
      NextToken();
    }
  }
  if (IsKeyword(kKwCoordsys)) {
    NextToken();
    std::int16_t projection = 0;
    if (!definition) {
      if (!ParseCoordSysClause(&projection, &out->cs, nullptr)) return 0;
    } else if (!ReadDefinitionCoordSys(&out->cs, &out->planeBounds)) {
      return 0;
    }
    out->coordSysGiven = 1;
  } else if (!out->points.empty()) {
    ReportSyntaxError(kKwCoordsys);
    return 0;
  }
  out->systemUnits = IsCompileMode() || !out->coordSysGiven ? 0 : CoordSysUnits(&out->cs);
  out->statementUnits = out->systemUnits;
  for (;;) {
    if (IsKeyword(kKwUnits)) {
      std::int16_t unit = 0;
      // Linear units or degrees: the points may be given in longitude and latitude.
      if (!ParseUnitName(-1, &unit, 1)) return 0;
      if (!IsCompileMode()) {
        if (!IsLinearUnit(unit) && unit != kUnitDegree) {
          PostError(4, kMsgNotLinearUnit, nullptr, nullptr);
          return 0;
        }
        out->statementUnits = unit;
      }
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      if (!ParseLongClause(&out->size[0])) return 0;
    } else if (IsKeyword(kKwHeight)) {
      NextToken();
      if (!ParseLongClause(&out->size[1])) return 0;
    } else if (IsKeyword(kKwResolution)) {
      NextToken();
      if (!ParseLongClause(&out->resolution[0]) || !ExpectKeyword(kKwComma) ||
          !ParseLongClause(&out->resolution[1]))
        return 0;
    } else if (IsKeyword(kKwButton)) {
      NextToken();
      if (!ParseShortClause(&out->buttons[0]) || !ExpectKeyword(kKwComma) || !ParseShortClause(&out->buttons[1]))
        return 0;
    } else if (!definition && IsKeyword(kKwMode)) {
      NextToken();
      if (IsKeyword(kKwOn)) out->mode = 1;
      else if (IsKeyword(kKwOff)) out->mode = 0;
      else {
        ReportSyntaxError(kKwOn);
        return 0;
      }
      NextToken();
    } else {
      return 1;
    }
  }
}

void ControlPointPositions(const ControlPointClauses &c, int i, DblPoint *map, DblPoint *degrees) {
  const ReadControlPoint &p = c.points[static_cast<std::size_t>(i)];
  const DblPoint given{p.x, p.y};
  *map = given;
  *degrees = given;
  ConvertPointBetweenUnits(map, c.systemUnits, &given, c.statementUnits, &c.cs);
  ConvertPointBetweenUnits(degrees, kUnitDegree, &given, c.statementUnits, &c.cs);
}

}  // namespace cv
