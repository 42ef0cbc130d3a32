// The Change View dialog (menu command 805 of a map window): the centre of the view in the
// coordinate display units, the zoom in the map's distance unit and the scale (map distance
// per paper unit of the window's width), with the centre also as an MGRS reference when the
// map shows grid references. With the map preference for scales as ratios set, the scale
// is the n of "1 : n" instead (the paper distance taken in the map's distance unit). Zoom
// and scale follow each other as the user types; the one typed last is the one asked for.
// The dialog changes nothing itself: on OK it runs the Set Map statement of what changed as
// a typed statement, preceded by the map's CoordSys when the centre changed, so that the
// centre is read in the map's own system.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "settings/preferences.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kChangeViewDialog = 3580;

enum Control : int {
  kCtlZoom = 4,
  kCtlZoomUnit = 5,
  kCtlScale = 7,
  kCtlScaleUnits = 8,
  kCtlCentreX = 9,
  kCtlCentreY = 10,
  kCtlCentreUnit = 11,
  kCtlHelp = 13,
  kCtlMgrs = 17,
};

enum class Asked { kNothing, kZoom, kScale };

struct ChangeView {
  MapWindowRecord *map = nullptr;
  int displayUnit = 0;      // the units the centre is shown in
  int mapUnit = 0;          // the units of the map's coordinates (affine part applied)
  int paperUnit = kUnitInch;
  double paperWidth = 0;    // the window's width in the paper unit
  bool ratio = false;       // the scale as the n of 1 : n
  double paperInMap = 1;    // one paper unit in the map's distance unit
  bool mgrs = false;
  bool filling = false;     // the dialog writes its own fields: not the user's typing
  Asked asked = Asked::kNothing;
  std::string shownX, shownY;   // the centre as first shown
  // What OK found.
  bool ok = false;
  bool centreChanged = false;
  double x = 0, y = 0, zoom = 0, scale = 0;
};

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", v);
  return text;
}

std::string Field(FwObject dialog, int id) {
  char text[256] = "";
  GetDialogText(dialog, id, text, sizeof text);
  return text;
}

void SetField(FwObject dialog, ChangeView *v, int id, const std::string &text) {
  v->filling = true;
  SetDialogText(dialog, id, text.c_str());
  v->filling = false;
}

std::string UnitWord(int unit) {
  char word[64] = "";
  UnitKeyword(unit, word, sizeof word);
  return word;
}

// The scale shown for a zoom and the zoom of a scale typed: map distance per paper unit, or
// with the ratio preference the same distance with the paper's part in the map's unit.
double ScaleOfZoom(const ChangeView *v, double zoom) {
  if (!(v->paperWidth > 0)) return 0;
  return zoom / v->paperWidth / (v->ratio ? v->paperInMap : 1);
}
double ZoomOfScale(const ChangeView *v, double scale) {
  return scale * v->paperWidth * (v->ratio ? v->paperInMap : 1);
}

// The centre between the display units and the map's own coordinates (affine applied).
double ToDisplay(const ChangeView *v, double c) {
  if (v->displayUnit == v->mapUnit || v->mapUnit == kUnitDegree || v->displayUnit == kUnitDegree) return c;
  double out = c;
  ConvertUnits(&out, v->displayUnit, c, v->mapUnit);
  return out;
}
double FromDisplay(const ChangeView *v, double c) {
  if (v->displayUnit == v->mapUnit || v->mapUnit == kUnitDegree || v->displayUnit == kUnitDegree) return c;
  double out = c;
  ConvertUnits(&out, v->mapUnit, c, v->displayUnit);
  return out;
}

// The MGRS reference of a centre in display units; empty when there is none.
std::string MgrsOf(const ChangeView *v, double x, double y) {
  const CoordSys *cs = &v->map->cs;
  DblPoint shown{FromDisplay(v, x), FromDisplay(v, y)}, pre{}, g{};
  ApplyInverseAffine(&shown, &pre, cs, 1);
  PreAffineToGeographic(&pre, &g, cs, 1);
  char text[kMgrsTextSize] = "";
  if (ConvertToMGRS(g.x, g.y, cs, kUnitDegree, 5, text, sizeof text) != kMgrsOk) return "";
  return text;
}

void ShowMgrsOfCentre(FwObject dialog, ChangeView *v) {
  if (!v->mgrs) return;
  double x = 0, y = 0;
  if (!GetDialogDouble(dialog, kCtlCentreX, &x) || !GetDialogDouble(dialog, kCtlCentreY, &y)) return;
  SetField(dialog, v, kCtlMgrs, MgrsOf(v, x, y));
}

// A reference typed into the MGRS field moves the centre; one that cannot be read leaves
// the centre as it was (and, when the field is left, the field shows it again).
bool TakeMgrs(FwObject dialog, ChangeView *v) {
  const std::string text = Field(dialog, kCtlMgrs);
  const CoordSys *cs = &v->map->cs;
  DblPoint g{};
  if (text.empty() || ConvertFromMGRS(text.c_str(), cs, kUnitDegree, &g) != kMgrsOk) return false;
  DblPoint pre{}, shown{};
  GeographicToPreAffineNoDatum(&g, &pre, cs, 1);
  ApplyAffine(&pre, &shown, cs, 1);
  SetField(dialog, v, kCtlCentreX, Number(ToDisplay(v, shown.x)));
  SetField(dialog, v, kCtlCentreY, Number(ToDisplay(v, shown.y)));
  return true;
}

void Fill(FwObject dialog, ChangeView *v) {
  MapWindowRecord *map = v->map;
  DblPoint centre{}, shown{};
  double zoom = 0;
  GetMapCentreZoom(map, &centre, &zoom);
  ApplyAffine(&centre, &shown, &map->cs, 1);
  v->shownX = Number(ToDisplay(v, shown.x));
  v->shownY = Number(ToDisplay(v, shown.y));
  SetField(dialog, v, kCtlCentreX, v->shownX);
  SetField(dialog, v, kCtlCentreY, v->shownY);
  SetField(dialog, v, kCtlZoom, Number(zoom));
  SetField(dialog, v, kCtlScale, Number(ScaleOfZoom(v, zoom)));
  char line[160];
  std::snprintf(line, sizeof line, LoadResString(kMsgUnitLine), UnitWord(map->distanceFormat.unit).c_str());
  SetDialogText(dialog, kCtlZoomUnit, line);
  if (v->ratio) std::snprintf(line, sizeof line, "%s", LoadResString(kMsgRatioLine));
  else
    std::snprintf(line, sizeof line, LoadResString(kMsgScaleLine), UnitWord(map->distanceFormat.unit).c_str(),
                  UnitWord(v->paperUnit).c_str());
  SetDialogText(dialog, kCtlScaleUnits, line);
  std::snprintf(line, sizeof line, LoadResString(kMsgUnitLine), UnitWord(v->displayUnit).c_str());
  SetDialogText(dialog, kCtlCentreUnit, line);
  if (v->mgrs) ShowMgrsOfCentre(dialog, v);
  EnableWin(GetDlgCtl(dialog, kCtlMgrs), v->mgrs ? 1 : 0);
}

// Typing the zoom gives the scale and the other way round, each keeping its partner whole
// while what was typed is not (yet) a number above zero.
void FollowEdit(FwObject dialog, ChangeView *v, int id) {
  v->asked = id == kCtlZoom ? Asked::kZoom : Asked::kScale;
  double typed = 0;
  if (!GetDialogDouble(dialog, id, &typed) || !(typed > 0) || !(v->paperWidth > 0)) return;
  if (id == kCtlZoom) SetField(dialog, v, kCtlScale, Number(ScaleOfZoom(v, typed)));
  else SetField(dialog, v, kCtlZoom, Number(ZoomOfScale(v, typed)));
}

bool TakeAnswers(FwObject dialog, ChangeView *v) {
  const std::string x = Field(dialog, kCtlCentreX), y = Field(dialog, kCtlCentreY);
  v->centreChanged = x != v->shownX || y != v->shownY;
  if (v->centreChanged && (!GetDialogDoubleInRange(dialog, kCtlCentreX, &v->x, -1e300, 1e300) ||
                           !GetDialogDoubleInRange(dialog, kCtlCentreY, &v->y, -1e300, 1e300)))
    return false;
  if (v->asked == Asked::kZoom && !GetDialogPositiveDouble(dialog, kCtlZoom, &v->zoom)) return false;
  if (v->asked == Asked::kScale && !GetDialogPositiveDouble(dialog, kCtlScale, &v->scale)) return false;
  return true;
}

int ChangeViewProc(FwObject dialog, FwEvent *event) {
  auto *v = static_cast<ChangeView *>(GetWinData(dialog));
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      Fill(dialog, v);
      break;
    case kFwEventCommand:
      switch (event->param) {
        case kCtlZoom: case kCtlScale:
          if (event->a == kFwNotifyChange && !v->filling) FollowEdit(dialog, v, event->param);
          break;
        case kCtlCentreX: case kCtlCentreY:
          if (event->a == kFwNotifyChange && !v->filling) ShowMgrsOfCentre(dialog, v);
          break;
        case kCtlMgrs:
          if (v->filling) break;
          if (event->a == kFwNotifyChange) TakeMgrs(dialog, v);
          else if (event->a == kFwNotifyKillFocus && !TakeMgrs(dialog, v)) ShowMgrsOfCentre(dialog, v);
          break;
        case kCtlHelp: ShowHelpById(1, GetCurrentDialogId()); break;
        case kFwOk:
          if (!TakeAnswers(dialog, v)) break;
          v->ok = true;
          CloseDialogWindow(dialog);
          break;
        case kFwCancel: CloseDialogWindow(dialog); break;
        default: break;
      }
      break;
    default:
      break;
  }
  return 0;
}

std::string Formatted(unsigned id, const std::string &a, const std::string &b = "",
                      const std::string &c = "") {
  char text[512];
  std::snprintf(text, sizeof text, LoadResString(id), a.c_str(), b.c_str(), c.c_str());
  return text;
}

}  // namespace

int RunChangeViewDialog(FwObject, MapWindowRecord *map) {
  if (!map) return 0;
  ChangeView v;
  v.map = map;
  v.displayUnit = map->coordFormat.unit;
  v.mapUnit = CoordSysUnits(&map->cs);
  const int paper = GetCurrentUnits(kCurrentPaperUnits);
  v.paperUnit = paper < 0 ? kUnitInch : paper;
  double height = 0;
  WindowPaperSize(map, &v.paperWidth, &height);
  if (MapScalesAsRatios()) {
    ConvertUnits(&v.paperInMap, map->distanceFormat.unit, 1.0, v.paperUnit);
    v.ratio = std::isfinite(v.paperInMap) && v.paperInMap > 0;
  }
  // Grid references stand for the centre of a projected map.
  v.mgrs = map->coordFormat.displayMode == 2 && v.mapUnit != kUnitDegree;
  RunDialog(kDialogKindModal, kChangeViewDialog, kDialogStyle, ChangeViewProc, &v);
  if (!v.ok || (!v.centreChanged && v.asked == Asked::kNothing)) return 1;
  std::string text;
  if (v.centreChanged) {
    char clause[1024];
    if (MapCoordSysClauseText(map, clause, sizeof clause)) text = std::string("Set ") + clause + "\n";
  }
  text += LoadResString(kMsgSetMap);
  if (v.centreChanged) text += Formatted(kMsgCenterClause, Number(FromDisplay(&v, v.x)), Number(FromDisplay(&v, v.y)));
  const std::string mapUnit = UnitWord(map->distanceFormat.unit);
  if (v.asked == Asked::kZoom) text += Formatted(kMsgZoomClause, Number(v.zoom), mapUnit);
  // A ratio is a distance on paper and on the ground in one unit.
  if (v.asked == Asked::kScale)
    text += Formatted(kMsgScaleClause, v.ratio ? mapUnit : UnitWord(v.paperUnit), Number(v.scale), mapUnit);
  return RunStatementText(text.c_str(), 1) ? 1 : 0;
}

}  // namespace cv
