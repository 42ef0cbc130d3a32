// The Rotate command (rotate_command.h) and its rotation-point tool.
//
// The point is kept geographic, so it stays where it was on the earth when the window's
// system changes between runs; the dialog shows it in the window's system. While the user
// picks the point on the map the dialog is closed and the state (2) remembers that the
// next start of the command reopens it rather than beginning afresh.
#include "windows/map/rotate_command.h"

#include <cstdio>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "windows/map/map_window.h"
#include "foundation/numbers.h"
#include "object_handle.h"
#include "objects/object_processing.h"
#include "tables/open_tables.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "rect.h"
#include "windows/map/selected_objects.h"

namespace cv {

namespace {

constexpr unsigned kRotateDialog = 6230;
enum RotateControl : int {
  kRotAngle = 4, kRotX = 5, kRotY = 6, kRotCentre = 7, kRotKeepPoint = 8, kRotPick = 11, kRotHelp = 12,
};

RotateState &State() {
  static RotateState *s = new RotateState;
  return *s;
}

// Remembered between runs: the angle, the flag, the window and the point.
struct Remembered {
  double angle = 0;
  std::int16_t recomputePoint = 1;
  FwObject window = 0;
  DblPoint point{};
  bool hasPoint = false;
};
Remembered &Memory() {
  static Remembered *m = new Remembered;
  return *m;
}

void ShowNumber(FwObject dialog, int id, double d) {
  char text[64];
  FormatDouble12(d, text, sizeof text);
  SetDialogText(dialog, id, text);
}

bool ReadNumber(FwObject dialog, int id, double *out) {
  char text[128] = "";
  GetDialogText(dialog, id, text, sizeof text);
  if (!text[0]) return false;
  double d = 0;
  char *end = ParseDoubleEx(text, &d, 1);
  if (!end) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *out = d;
  return true;
}

void ShowPoint(FwObject dialog, const RotateState &s) {
  DblPoint p{};
  GeographicToCoords(&s.point, &p, &s.cs, 1);
  ShowNumber(dialog, kRotX, p.x);
  ShowNumber(dialog, kRotY, p.y);
}

// The angle and the point as typed; false when any does not read as a number.
bool ReadValues(FwObject dialog, RotateState *s) {
  double angle = 0, x = 0, y = 0;
  if (!ReadNumber(dialog, kRotAngle, &angle) || !ReadNumber(dialog, kRotX, &x) || !ReadNumber(dialog, kRotY, &y))
    return false;
  s->angle = angle;
  const DblPoint p{x, y};
  CoordsToGeographic(&p, &s->point, &s->cs, 1);
  return true;
}

void RestoreTool(const RotateState &s) { SetCurrentMapTool(s.previousTool); }

int RotateOptionsProc(FwObject dialog, FwEvent *event) {
  RotateState &s = State();
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    s.previousTool = GetCurrentMapTool();
    SetCtlChecked(GetDlgCtl(dialog, kRotKeepPoint), s.recomputePoint ? 0 : 1);
    ShowNumber(dialog, kRotAngle, s.angle);
    ShowPoint(dialog, s);
  } else if (event->code == kFwEventCommand) {
    switch (static_cast<int>(event->param)) {
      case kFwOk:
        if (!ReadValues(dialog, &s)) break;  // OK is disabled then
        RestoreTool(s);
        s.state = 1;
        CloseDialogWindow(dialog);
        return 0;
      case kFwCancel:
        RestoreTool(s);
        s.state = 0;
        CloseDialogWindow(dialog);
        return 0;
      case kRotCentre:
        if (ComputeRotationCentre(&s)) ShowPoint(dialog, s);
        break;
      case kRotKeepPoint:
        s.recomputePoint = IsCtlChecked(GetDlgCtl(dialog, kRotKeepPoint)) ? 0 : 1;
        break;
      case kRotPick:
        if (!ReadValues(dialog, &s)) break;
        SetCurrentMapTool(kMapToolRotatePoint);
        s.state = 2;
        CloseDialogWindow(dialog);
        return 0;
      case kRotHelp: ShowHelpById(1, GetCurrentDialogId()); break;
      default: break;
    }
  } else if (event->code == kFwEventDestroyed) {
    if (s.state != 2) SetCurrentMapTool(s.previousTool);
    return 0;
  }
  // OK only when the three values read as numbers.
  RotateState probe = s;
  const bool readable = ReadValues(dialog, &probe);
  EnableWin(GetDlgCtl(dialog, 1), readable ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, kRotPick), readable ? 1 : 0);
  return 0;
}

std::string CoordSysStatement(const CoordSys &cs) {
  char text[1024] = "";
  CoordSysToText(&cs, text, sizeof text, 1);
  return std::string("Set ") + text;
}

}  // namespace

const RotateState &GetRotateState() { return State(); }

void ForgetRotateState() {
  State() = RotateState{};
  Memory() = Remembered{};
}

int ComputeRotationCentre(RotateState *state) {
  OperationRows rows;
  if (!TakeSelectedRows(&rows)) return 0;
  CoordSys cs{};
  if (!GetTableCoordSys(rows.table, &cs)) return 0;
  IntRect bounds{};
  SetEmptyIntRect(&bounds);
  IntPoint anchor{};
  std::int32_t n = 0;
  ForEachSelectedObject(
      &rows,
      [&](const ObjectRecord &o) {
        UnionIntRect(&bounds, &o.mbr);
        GetObjectAnchorPoint(&o, &anchor);
        return 1;
      },
      &n);
  if (n == 0) return 0;
  IntPoint centre = anchor;
  if (n >= 2) IntRectCenterSafe(&bounds, &centre);
  IntPointsToGeographicNoDatum(&centre, &state->point, &cs, 1);
  return 1;
}

std::int16_t RunRotateObjectsCommand(FwObject window) {
  RotateState &s = State();
  Remembered &m = Memory();
  if (s.state != 2) {
    s = RotateState{};
    s.angle = m.angle;
    s.recomputePoint = m.recomputePoint;
    s.point = m.point;
    // A point kept from a window of another kind (or none yet) is found anew.
    const bool sameKind = m.window && window && GetMapRecord(m.window) && GetMapRecord(window);
    if (s.recomputePoint || !m.hasPoint || !sameKind) ComputeRotationCentre(&s);
    s.window = window;
    if (const MapWindowRecord *map = GetMapRecord(window)) s.cs = map->cs;
    else GetCurrentCoordSys(&s.cs);
  }
  if (!window) return 0;
  s.state = 0;
  RunDialog(kDialogKindModal, kRotateDialog, kDialogStyle, RotateOptionsProc, nullptr);
  if (s.state != 1) return 1;
  m.angle = s.angle;
  m.recomputePoint = s.recomputePoint;
  m.window = window;
  m.point = s.point;
  m.hasPoint = true;

  CoordSys saved{};
  GetCurrentCoordSys(&saved);
  const MapWindowRecord *mapRecord = GetMapRecord(window);
  const bool map = mapRecord != nullptr;
  DblPoint p{};
  if (map) {
    // The window's system with its own grid: the map's record has none, and bounds read
    // from it would round the point and every node to kilometres.
    char clause[1024] = "";
    MapCoordSysClauseText(mapRecord, clause, sizeof clause);
    RunStatementText((std::string("Set ") + clause).c_str(), 0);
    GeographicToCoords(&s.point, &p, &s.cs, 1);
  } else {
    GeographicToCoords(&s.point, &p, &saved, 1);
  }
  char x[64], y[64], text[400];
  FormatDouble12(p.x, x, sizeof x);
  FormatDouble12(p.y, y, sizeof y);
  std::snprintf(text, sizeof text, "Update %s set obj = RotateAtPoint(obj, %g, CreatePoint(%s,%s))", "Selection",
                s.angle, x, y);
  const int ok = RunStatementText(text, 0);
  if (map) RunStatementQuiet(CoordSysStatement(saved).c_str(), 0);
  return static_cast<std::int16_t>(ok);
}

int HandleRotatePointTool(FwObject window, WindowEvent *event) {
  RotateState &s = State();
  if (!event) return 0;
  switch (event->code) {
    case kEvMouseDown: {
      const IntPoint device{static_cast<std::int32_t>(event->position & 0xFFFFu),
                            static_cast<std::int32_t>((event->position >> 16) & 0xFFFFu)};
      DblPoint mapPoint{};
      const MapWindowRecord *map = GetMapRecord(window);
      if (map && MouseToMapPointF(window, &device, &mapPoint)) CoordsToGeographic(&mapPoint, &s.point, &map->cs, 1);
      SetCurrentMapTool(s.previousTool);
      RunRotateObjectsCommand(window);
      return 1;
    }
    case kEvKey:
      if (event->param1 != 27) return 0;
      SetCurrentMapTool(s.previousTool);
      RunRotateObjectsCommand(window);
      return 1;
    case kEvRepeatTool:
      SetCurrentMapTool(s.previousTool);
      s.state = 0;
      return 1;
    default:
      return 0;
  }
}

namespace {

int DispatchTools(FwObject window, WindowEvent *event) {
  if (GetCurrentMapTool() == kMapToolRotatePoint && State().state == 2) return HandleRotatePointTool(window, event);
  return 0;
}

}  // namespace

void InstallRotatePointTool() {
  MapToolHandlers().Add(DispatchTools);
}

}  // namespace cv
