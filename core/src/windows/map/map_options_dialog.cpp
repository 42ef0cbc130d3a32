// The Map Options dialog (menu commands 802 and 808 of a map window): units, coordinate
// system and coordinate display, status-bar display, resize behaviour, distance method,
// scroll bars, autoscroll, clip mode and the raster reprojection choices. It changes
// nothing itself: on OK it composes the Set Map / Set Window statements for what changed
// and runs them as typed statements, so they are echoed, recorded and checked as such.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kOptionsDialog = 3641;
constexpr unsigned kRasterDialog = 4171;

enum Control : int {
  kCtlXYUnit = 4, kCtlDistanceUnit = 5, kCtlAreaUnit = 6, kCtlStatusFirst = 7, kCtlResizeFirst = 10,
  kCtlScrollBars = 12, kCtlProjection = 13, kCtlHelp = 14, kCtlAutoscroll = 15, kCtlMethodFirst = 17,
  kCtlClipFirst = 20, kCtlDisplayFirst = 23, kCtlRaster = 26,
};
enum RasterControl : int { kRasReprojectFirst = 4, kRasResampleFirst = 7, kRasHelp = 99 };

struct OptionsState {
  std::uint16_t ok = 0;
  std::uint16_t scrollBars = 0, autoscroll = 0;
  std::uint8_t coordDisplay = 0, statusDisplay = 0, resizeMode = 0;
  std::uint16_t xyUnit = 0, distanceUnit = 0, areaUnit = 0;
  std::uint32_t method = 0;
  int sphericalAllowed = 1, cartesianAllowed = 1;
  CoordSys cs{};
  std::int16_t clipMode = 0;
  std::uint16_t reprojection = 0, resampling = 0;
};

int Checked(FwObject dialog, int first, int count) {
  for (int i = 0; i < count; ++i)
    if (IsCtlChecked(GetDlgCtl(dialog, first + i))) return i;
  return 0;
}

int UnitSetOfXY(const CoordSys *cs) { return GetCoordSysProjection(cs) == kProjNonEarth ? 3 : 2; }

// The coordinate units a map of the system offers: an earth map degrees and the unit of
// its system (none more for a longitude/latitude one), a non-earth map the linear units.
void FillXYUnits(FwObject dialog, const OptionsState *s) {
  FillUnitCombo(dialog, kCtlXYUnit, UnitSetOfXY(&s->cs), s->xyUnit, CoordSysUnits(&s->cs));
}

void AllowedMethods(OptionsState *s) {
  int method = 0;
  s->sphericalAllowed = s->cartesianAllowed = 0;
  CheckDistanceMethod(&method, &s->cs, &s->sphericalAllowed, &s->cartesianAllowed, 0);
}

void ShowMethods(FwObject dialog, OptionsState *s) {
  EnableWin(GetDlgCtl(dialog, kCtlMethodFirst), s->sphericalAllowed);
  EnableWin(GetDlgCtl(dialog, kCtlMethodFirst + 1), s->cartesianAllowed);
  if (!s->sphericalAllowed && s->method == 0) s->method = 1;
  if (!s->cartesianAllowed && s->method == 1) s->method = 0;
  CheckRadioInGroup(dialog, kCtlMethodFirst + static_cast<int>(s->method), kCtlMethodFirst, kCtlMethodFirst + 1);
}

void EnableResampling(FwObject dialog) {
  const bool on = Checked(dialog, kRasReprojectFirst, 3) != 0;
  EnableWin(GetDlgCtl(dialog, kRasResampleFirst), on);
  EnableWin(GetDlgCtl(dialog, kRasResampleFirst + 1), on);
}

int RasterOptionsProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OptionsState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CheckRadioInGroup(dialog, kRasReprojectFirst + s->reprojection, kRasReprojectFirst, kRasReprojectFirst + 2);
    CheckRadioInGroup(dialog, kRasResampleFirst + s->resampling, kRasResampleFirst, kRasResampleFirst + 1);
    EnableResampling(dialog);
  } else if (event->code == kFwEventCommand) {
    const int id = static_cast<int>(event->param);
    if (id == 1) {
      s->reprojection = static_cast<std::uint16_t>(Checked(dialog, kRasReprojectFirst, 3));
      s->resampling = static_cast<std::uint16_t>(Checked(dialog, kRasResampleFirst, 2));
      CloseDialogWindow(dialog);
    } else if (id == 2) {
      CloseDialogWindow(dialog);
    } else if (id >= kRasReprojectFirst && id < kRasReprojectFirst + 3) {
      EnableResampling(dialog);
    } else if (id == kRasHelp) {
      ShowHelpById(1, GetCurrentDialogId());
    }
  }
  return 0;
}

// The coordinate system of a map fitted to a raster belongs to the raster while images
// are not reprojected: the user is told so and nothing changes.
void ChooseProjection(FwObject dialog, OptionsState *s, bool rasterFit) {
  if (rasterFit && s->reprojection == 0) {
    char name[256] = "";
    int code = 0;
    const bool named = FindCoordSysName(&s->cs, name, sizeof name, &code) != 0;
    ShowMessage("%s", LoadResString(named ? kMsgRasterSystemNamed : kMsgRasterSystemUnnamed));
    return;
  }
  int changed = 0;
  CoordSys chosen = s->cs;
  if (!PickCoordSys(&chosen, 1, &changed) || !changed) return;
  s->cs = chosen;
  s->xyUnit = static_cast<std::uint16_t>(CoordSysUnits(&s->cs));
  FillXYUnits(dialog, s);
  AllowedMethods(s);
  ShowMethods(dialog, s);
}

int MapOptionsProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<OptionsState *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    FillXYUnits(dialog, s);
    FillUnitCombo(dialog, kCtlDistanceUnit, 4, s->distanceUnit, -1);
    FillUnitCombo(dialog, kCtlAreaUnit, 5, s->areaUnit, -1);
    CheckRadioInGroup(dialog, kCtlStatusFirst + s->statusDisplay, kCtlStatusFirst, kCtlStatusFirst + 2);
    CheckRadioInGroup(dialog, kCtlResizeFirst + s->resizeMode, kCtlResizeFirst, kCtlResizeFirst + 1);
    CheckRadioInGroup(dialog, kCtlClipFirst + s->clipMode, kCtlClipFirst, kCtlClipFirst + 2);
    CheckRadioInGroup(dialog, kCtlDisplayFirst + s->coordDisplay, kCtlDisplayFirst, kCtlDisplayFirst + 2);
    SetCtlChecked(GetDlgCtl(dialog, kCtlScrollBars), s->scrollBars);
    SetCtlChecked(GetDlgCtl(dialog, kCtlAutoscroll), s->autoscroll);
    ShowMethods(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      s->xyUnit = GetUnitComboSelection(dialog, kCtlXYUnit, UnitSetOfXY(&s->cs));
      s->distanceUnit = GetUnitComboSelection(dialog, kCtlDistanceUnit, 4);
      s->areaUnit = GetUnitComboSelection(dialog, kCtlAreaUnit, 5);
      s->statusDisplay = static_cast<std::uint8_t>(Checked(dialog, kCtlStatusFirst, 3));
      s->resizeMode = static_cast<std::uint8_t>(Checked(dialog, kCtlResizeFirst, 2));
      s->clipMode = static_cast<std::int16_t>(Checked(dialog, kCtlClipFirst, 3));
      s->coordDisplay = static_cast<std::uint8_t>(Checked(dialog, kCtlDisplayFirst, 3));
      s->method = static_cast<std::uint32_t>(Checked(dialog, kCtlMethodFirst, 2));
      // A method the system does not allow is never chosen (its button is disabled).
      if (s->method == 1 && !s->cartesianAllowed) s->method = 0;
      if (s->method == 0 && !s->sphericalAllowed) s->method = 1;
      s->scrollBars = IsCtlChecked(GetDlgCtl(dialog, kCtlScrollBars)) ? 1 : 0;
      s->autoscroll = IsCtlChecked(GetDlgCtl(dialog, kCtlAutoscroll)) ? 1 : 0;
      s->ok = 1;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      s->ok = 0;
      CloseDialogWindow(dialog);
      break;
    // No raster layer can be shown in this build, so no map is fitted to one.
    case kCtlProjection: ChooseProjection(dialog, s, false); break;
    case kCtlRaster:
      RunDialog(kDialogKindModal, kRasterDialog, kDialogStyle, RasterOptionsProc, s);
      break;
    case kCtlHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

// A statement piece from its skeleton, always ending in one blank so pieces join.
std::string Formatted(unsigned id, const char *argument) {
  char text[600];
  std::snprintf(text, sizeof text, LoadResString(id), argument);
  std::string s = text;
  if (s.empty() || s.back() != ' ') s += ' ';
  return s;
}

std::string UnitWord(int unit) {
  char word[40] = "";
  UnitKeyword(unit, word, sizeof word);
  return word;
}

OptionsState StateOf(FwObject, const MapWindowRecord *map) {
  OptionsState s;
  s.scrollBars = map->scrollBars;
  s.autoscroll = map->autoscroll ? 1 : 0;
  s.coordDisplay = static_cast<std::uint8_t>(map->coordFormat.displayMode);
  s.statusDisplay = map->statusDisplay;
  s.resizeMode = map->resizeMode;
  s.xyUnit = map->coordFormat.unit;
  s.distanceUnit = map->distanceFormat.unit;
  s.areaUnit = map->areaFormat.unit;
  s.method = map->distanceMethod;
  MapCoordSysForText(map, &s.cs);
  s.clipMode = map->clip.mode;
  s.reprojection = map->rasterReprojection;
  s.resampling = map->rasterResampling;
  AllowedMethods(&s);
  return s;
}

}  // namespace

namespace {

int ComposeStatements(FwObject window, const MapWindowRecord *map, const OptionsState &s,
                                std::vector<std::string> *out) {
  const OptionsState before = StateOf(window, map);
  const std::string setMap = Formatted(kMsgSetMap, "");
  std::string first = setMap;
  const bool xy = s.xyUnit != before.xyUnit, display = s.coordDisplay != before.coordDisplay;
  if (xy || display) first += Formatted(kMsgXYUnits, UnitWord(s.xyUnit).c_str());
  if (display) first += s.coordDisplay == 0 ? "Display Decimal On " : s.coordDisplay == 1 ? "Display Decimal Off "
                                                                                          : "Display Grid ";
  if (s.distanceUnit != before.distanceUnit) first += Formatted(kMsgDistanceUnits, UnitWord(s.distanceUnit).c_str());
  if (s.areaUnit != before.areaUnit) first += Formatted(kMsgAreaUnits, UnitWord(s.areaUnit).c_str());
  // Any other choice is a change: equal systems would let another datum or other bounds
  // through unnoticed, and the map would stay on the old system.
  if (!CoordSysIdentical(&s.cs, &before.cs)) {
    char clause[554];
    if (!CoordSysToText(&s.cs, clause, sizeof clause, 1)) return 0;
    first += std::string(clause) + " ";
  }
  if (s.reprojection != before.reprojection || s.resampling != before.resampling) {
    first += " Image ";
    static const char *const kReprojection[] = {"None ", "Always ", "Auto "};
    if (s.reprojection != before.reprojection) first += std::string("Reprojection ") + kReprojection[s.reprojection % 3];
    if (s.resampling != before.resampling)
      first += std::string("Resampling ") + (s.resampling ? "NearestNeighbor " : "CubicConvolution ");
  }
  if (first != setMap) out->push_back(first);
  if (s.statusDisplay != before.statusDisplay)
    out->push_back(setMap + Formatted(kMsgStatusDisplay, LoadResString(kMsgWordScale + s.statusDisplay % 3)));
  if (s.resizeMode != before.resizeMode)
    out->push_back(setMap + Formatted(kMsgPreserve, LoadResString(kMsgWordScale + (s.resizeMode ? 1 : 0))));
  if (s.scrollBars != before.scrollBars)
    out->push_back(std::string("Set Window FrontWindow() ScrollBars ") + (s.scrollBars ? "On " : "Off "));
  if (s.autoscroll != before.autoscroll)
    out->push_back(std::string("Set Window FrontWindow() Autoscroll ") + (s.autoscroll ? "On " : "Off "));
  if (s.method != before.method)
    out->push_back(setMap + Formatted(kMsgDistanceType, LoadResString(kMsgSpherical + (s.method ? 1 : 0))));
  if (s.clipMode != before.clipMode) {
    static const char *const kModes[] = {"Display All", "Display PolyObj", "Overlay"};
    out->push_back(std::string("Set Map Clipping using ") + kModes[s.clipMode % 3]);
  }
  return 1;
}

}  // namespace

int MapOptionsDialog(FwObject window, MapWindowRecord *map) {
  if (!map) return 0;
  OptionsState state = StateOf(window, map);
  RunDialog(kDialogKindModal, kOptionsDialog, kDialogStyle, MapOptionsProc, &state);
  if (!state.ok) return 1;
  std::vector<std::string> statements;
  if (!ComposeStatements(window, map, state, &statements)) return 0;
  // Each runs as typed; the first failure stops the rest (its error is the statement's).
  for (const std::string &s : statements)
    if (!RunStatementText(s.c_str(), 1)) return 0;
  return 1;
}

}  // namespace cv
