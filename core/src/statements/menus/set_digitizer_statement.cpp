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
// switched only when Mode says so (a Mode On that cannot start keeps the setup before).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "rasters/control_point_reader.h"
#include "coordsys/coordsys.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/units.h"

namespace cv {

namespace {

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

int RunControlPointForm() {
  ControlPointClauses read;
  if (!ReadControlPointClauses(&read, kControlPointsStatement)) return 0;
  if (IsCompileMode()) return 1;
  DigitizerSetup setup;
  setup.size[0] = read.size[0];
  setup.size[1] = read.size[1];
  setup.resolution[0] = read.resolution[0];
  setup.resolution[1] = read.resolution[1];
  setup.primaryButton = read.buttons[0];
  setup.secondaryButton = read.buttons[1];
  setup.cs = read.cs;
  setup.geographic = read.statementUnits == kUnitDegree;
  for (int i = 0; i < static_cast<int>(read.points.size()); ++i) {
    const ReadControlPoint &p = read.points[static_cast<std::size_t>(i)];
    ControlPointRecord r;
    DblPoint map{}, degrees{};
    ControlPointPositions(read, i, &map, &degrees);
    r.mapX = map.x;
    r.mapY = map.y;
    r.longitude = degrees.x;
    r.latitude = degrees.y;
    r.tabletX = p.u;
    r.tabletY = p.v;
    std::strncpy(r.name, p.name.c_str(), sizeof r.name - 1);
    setup.points.push_back(r);
  }
  DigitizerState *st = GetDigitizerState();
  if (read.mode != 1 || !st) return StoreDigitizerSetup(setup, read.mode);
  // Mode On checks the new setup against the tablet: when digitizing cannot start, the
  // statement has failed and the setup it replaced comes back.
  const DigitizerState before = *st;
  if (StoreDigitizerSetup(setup, 1)) return 1;
  st->points = before.points;
  st->coordSys = before.coordSys;
  st->setupCoordSys = before.setupCoordSys;
  constexpr std::uint32_t kSetupFlags = kDigitizerGeographic | kDigitizerTransformValid;
  st->flags = (st->flags & ~kSetupFlags) | (before.flags & kSetupFlags);
  st->buttons = before.buttons;
  std::copy(before.setupSize, before.setupSize + 2, st->setupSize);
  std::copy(before.setupResolution, before.setupResolution + 2, st->setupResolution);
  st->transform = before.transform;
  st->pointBounds = before.pointBounds;
  return 0;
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
