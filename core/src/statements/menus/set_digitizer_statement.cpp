// Set Digitizer: switches digitizing with the tablet on or off (Set Digitizer Mode On|Off,
// the word Mode may be left out), as the map window's digitizer key does; or sets the
// tablet up from control points, as the setup dialog does:
//
//   Set Digitizer (x, y) (a, b) [Label "name"] [, ...] CoordSys ... [Units "u"]
//     [Width w] [Height h] [Resolution rx, ry] [Button first, second] [Mode On|Off]
//
// (x, y) is a point's map position in the statement's units (the system's own unless
// Units names others), (a, b) where it lies on the tablet in counts. Every clause is read
// before the setup changes; the transform is fitted from the points, and digitizing is
// switched only when Mode says so.
#include <algorithm>
#include <cstring>
#include <string>

#include "clause_parsers.h"
#include "coordsys.h"
#include "digitizer.h"
#include "error_stack.h"
#include "interpreter.h"
#include "keywords.h"
#include "memory_handle.h"
#include "res_string.h"
#include "token.h"
#include "units.h"

namespace cv {

namespace {

constexpr unsigned kTextPointName = 3230;
constexpr int kPointNameLimit = 30;

// The first and second On/Off form: Mode is read already when modeWord is set.
int RunSwitchForm(bool modeWord) {
  int on = -1;
  if (IsKeyword(kKwOn)) on = 1;
  else if (IsKeyword(kKwOff)) on = 0;
  if (on < 0) {
    ReportSyntaxError(modeWord ? kKwOn : kKwOpenParen);
    return 0;
  }
  NextToken();
  if (IsCompileMode()) return 1;
  // Off always succeeds; On succeeds only when digitizing is on afterwards (what stopped it
  // was posted).
  const int now = SetDigitizerActive(on);
  return on ? now : 1;
}

struct StatementPoint {
  double x = 0, y = 0;
  std::int32_t u = 0, v = 0;
  std::string name;
};

int ReadControlPoint(StatementPoint *p, int number) {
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

int RunControlPointForm() {
  std::vector<StatementPoint> points;
  for (;;) {
    StatementPoint p;
    if (!ReadControlPoint(&p, static_cast<int>(points.size()) + 1)) return 0;
    points.push_back(std::move(p));
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (!IsKeyword(kKwCoordsys)) {
    ReportSyntaxError(kKwCoordsys);
    return 0;
  }
  NextToken();
  std::int16_t projection = 0;
  CoordSys cs{};
  if (!ParseCoordSysClause(&projection, &cs, nullptr)) return 0;
  const int systemUnits = IsCompileMode() ? 0 : CoordSysUnits(&cs);
  int statementUnits = systemUnits;
  DigitizerSetup setup;
  int mode = -1;
  for (;;) {
    if (IsKeyword(kKwUnits)) {
      std::int16_t unit = 0;
      // Linear units or degrees: the points may be given in longitude and latitude.
      if (!ParseUnitName(-1, &unit, 1)) return 0;
      if (!IsCompileMode()) {
        if (!IsLinearUnit(unit) && unit != kUnitDegree) {
          PostError(4, kMsgLinearUnitRequired, nullptr, nullptr);
          return 0;
        }
        statementUnits = unit;
      }
    } else if (IsKeyword(kKwWidth)) {
      NextToken();
      if (!ParseLongClause(&setup.size[0])) return 0;
    } else if (IsKeyword(kKwHeight)) {
      NextToken();
      if (!ParseLongClause(&setup.size[1])) return 0;
    } else if (IsKeyword(kKwResolution)) {
      NextToken();
      if (!ParseLongClause(&setup.resolution[0]) || !ExpectKeyword(kKwComma) ||
          !ParseLongClause(&setup.resolution[1]))
        return 0;
    } else if (IsKeyword(kKwButton)) {
      NextToken();
      std::int16_t first = 0, second = 0;
      if (!ParseShortClause(&first) || !ExpectKeyword(kKwComma) || !ParseShortClause(&second)) return 0;
      setup.primaryButton = first;
      setup.secondaryButton = second;
    } else if (IsKeyword(kKwMode)) {
      NextToken();
      if (IsKeyword(kKwOn)) mode = 1;
      else if (IsKeyword(kKwOff)) mode = 0;
      else {
        ReportSyntaxError(kKwOn);
        return 0;
      }
      NextToken();
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  setup.cs = cs;
  setup.geographic = statementUnits == kUnitDegree;
  for (const StatementPoint &p : points) {
    ControlPointRecord r;
    const DblPoint given{p.x, p.y};
    DblPoint map = given, degrees = given;
    ConvertPointBetweenUnits(&map, systemUnits, &given, statementUnits, &cs);
    ConvertPointBetweenUnits(&degrees, kUnitDegree, &given, statementUnits, &cs);
    r.mapX = map.x;
    r.mapY = map.y;
    r.longitude = degrees.x;
    r.latitude = degrees.y;
    r.tabletX = p.u;
    r.tabletY = p.v;
    std::strncpy(r.name, p.name.c_str(), sizeof r.name - 1);
    setup.points.push_back(r);
  }
  return StoreDigitizerSetup(setup, mode);
}

int RunSetDigitizerStatement(int) {
  NextToken();  // past "digitizer"
  if (IsKeyword(kKwMode)) {
    NextToken();
    return RunSwitchForm(true);
  }
  if (IsKeyword(kKwOn) || IsKeyword(kKwOff)) return RunSwitchForm(false);
  return RunControlPointForm();
}

}  // namespace

void InstallSetDigitizerStatement() {
  RegisterStatementHandler(kDispatchSet, kKwDigitizer, RunSetDigitizerStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
