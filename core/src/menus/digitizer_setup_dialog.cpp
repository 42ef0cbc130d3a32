// The digitizer setup dialog and its control-point dialogs. The dialog works on a copy of
// the stored setup (or on a fresh one when the tablet is not the one it was made with);
// OK stores the copy, computes the transform and tries to switch digitizing on, Cancel
// leaves everything as it was. Each point keeps both coordinate pairs: the pair the user
// typed and the other one computed through the setup's coordinate system, so that the unit
// choice only changes what the list shows.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "dialogs/help.h"
#include "windows/map/map_window.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

// Both point dialogs run through one procedure, so their templates must give a control the same
// id. Which of the two is shown depends on whether a point is being added or edited.
constexpr unsigned kSetupDialog = 3740;
constexpr unsigned kNewPointDialog = 3760;
constexpr unsigned kEditPointDialog = 3770;
// Counted without the terminating zero: the OK handler's buffer holds 31 characters for a
// 30-character name.
constexpr int kNameLimit = 30;

enum SetupControl : int {
  kCtlList = 4,
  kCtlAdd = 5,
  kCtlRemove = 6,
  kCtlEdit = 7,
  kCtlClear = 8,
  kCtlUnit = 9,
  kCtlProjection = 10,
  kCtlButtons = 11,
  kCtlXHeading = 12,
  kCtlYHeading = 13,
  kCtlTabletHeading = 14,
  kCtlHelp = 15,
};

// These ids overlap those of the setup dialog: 4 is the name field here but the point list there.
// Each dialog procedure must therefore stay with its own set.
enum PointControl : int {
  kCtlName = 4,
  kCtlX = 5,
  kCtlY = 6,
  kCtlXUnit = 7,
  kCtlYUnit = 8,
  kCtlTablet = 9,
  kCtlDigitize = 11,
  kCtlPointHelp = 12,
};

// Everything the setup dialog and its point dialogs change before OK. It lives on the stack of
// RunDigitizerSetupDialog, and the stored digitizer state is written only after the dialog has
// ended with ok set.
struct SetupDialog {
  MapWindowRecord *map = nullptr;
  TabletFacts facts;
  // The point being added or edited. It is a copy, so a cancelled point dialog leaves the list of
  // points untouched.
  ControlPointRecord edit;
  std::vector<ControlPointRecord> points;
  int primary = 1, secondary = 2;
  int unit = kUnitDegree;
  bool editing = false;
  // Selects the pair that is shown and typed: longitude and latitude when true, map coordinates
  // when false. The unit above follows from it and from the coordinate system, so the two must
  // change together.
  bool geographic = true;
  CoordSys cs{};
  bool ok = false;
  bool pointOk = false;
};

// The dialog procedures receive only a window and an event, so they find their data here. It is
// null while no setup dialog runs, and the procedures then ignore their events.
SetupDialog *g_setup = nullptr;

std::string Abbreviation(int unit) {
  char text[64] = {};
  UnitAbbreviation(unit, text, sizeof text);
  return text;
}

// A system of the same projection and parameters, without the scale and affine parts a
// stored setup's system carries: the one points are typed in.
void PlainCoordSys(const CoordSys *from, CoordSys *out) {
  CoordSysParams params{};
  GetCoordSysParams(from, &params);
  MakeCoordSys(out, GetCoordSysProjection(from), &params);
}

bool IsNonEarthSystem(const CoordSys *cs) { return GetCoordSysProjection(cs) == kProjNonEarth; }

// The other pair of a point from the one it was entered in.
void CompletePoint(ControlPointRecord *p, const CoordSys *cs, bool geographic) {
  // The flag names the pair taken as input; the other pair is overwritten. Calling this with the
  // wrong flag would replace what the user typed by values computed from a stale pair.
  if (geographic) {
    const DblPoint in{p->longitude, p->latitude};
    DblPoint out{};
    GeographicToCoords(&in, &out, cs, 1);
    p->mapX = out.x;
    p->mapY = out.y;
  } else {
    const DblPoint in{p->mapX, p->mapY};
    DblPoint out{};
    CoordsToGeographic(&in, &out, cs, 1);
    p->longitude = out.x;
    p->latitude = out.y;
  }
}

std::string Number(double value, int unit, int decimals) {
  FieldFormat format{static_cast<std::uint16_t>(unit), static_cast<std::int16_t>(decimals), 0};
  char text[100] = {};
  FormatDisplayNumber(value, &format, text, sizeof text);
  return text;
}

// Longitude and latitude are shown in degrees with six decimals whatever unit is passed; map
// coordinates use the passed unit with two.
std::string CoordinateText(double value, bool geographic, int unit) {
  return Number(value, geographic ? kUnitDegree : unit, geographic ? 6 : 2);
}

// Brings the unit list, the geographic flag and the unit into line with the current coordinate
// system. It must run after each change of the system, and before code that relies on the flag,
// since the flag may be forced here.
void RefreshUnitChoice(FwObject dialog, SetupDialog *s) {
  const int u = CoordSysUnits(&s->cs);
  const bool nonEarth = IsNonEarthSystem(&s->cs);
  // A system measured in degrees offers only degrees, and a non-earth system has no longitude and
  // latitude to offer. Otherwise the user's earlier choice stands.
  if (u == kUnitDegree) s->geographic = true;
  else if (nonEarth) s->geographic = false;
  FwObject combo = GetDlgCtl(dialog, kCtlUnit);
  ClearList(combo);
  char name[64] = {};
  if (!nonEarth) {
    UnitName(kUnitDegree, name, sizeof name);
    AddListItem(combo, -1, name);
  }
  if (u != kUnitDegree) {
    UnitName(u, name, sizeof name);
    AddListItem(combo, -1, name);
  }
  // Degrees are added first, so with two entries index 0 means geographic and index 1 the system's
  // own unit. The handler of the unit control reads the index by the same order. A single entry is
  // simply selected.
  SetListSel(combo, CountListItems(combo) == 2 && !s->geographic ? 1 : 0, 1);
  s->unit = s->geographic ? kUnitDegree : u;
  EnableWin(GetDlgCtl(dialog, kCtlProjection), nonEarth ? 0 : 1);
}

}  // namespace

// An index of an existing row replaces that row in place; Rebuild passes -1 while it fills an
// empty list from top to bottom.
void FormatControlPointItem(FwObject list, const ControlPointRecord &p, int index, bool geographic, int unit,
                            bool residualValid, const TabletFacts &facts) {
  std::string text = p.name;
  text += '\t';
  text += CoordinateText(geographic ? p.longitude : p.mapX, geographic, unit);
  text += '\t';
  text += CoordinateText(geographic ? p.latitude : p.mapY, geographic, unit);
  text += '\t';
  // Without a computed transform the residual in the record means nothing, so dashes stand in its
  // column.
  text += residualValid ? Number(p.residual, facts.paperUnit, facts.decimals) : std::string("-----");
  // The fitting step below works on a writable, zero-terminated buffer, hence the copy of the
  // string.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(0);
  FitTextToTabStops(buffer.data(), kMsgListTabStops);
  if (index >= 0 && index < CountListItems(list)) RemoveListItem(list, index);
  AddListItem(list, index, buffer.data());
}

namespace {

// Refills the whole dialog from the points: headings, rows with fresh residuals, and the buttons
// that depend on the selection. One point affects the fit and so the residual of all the others,
// which is why no single row is updated alone.
void Rebuild(FwObject dialog, SetupDialog *s) {
  const std::string abbreviation = Abbreviation(s->unit);
  SetDialogText(dialog, kCtlXHeading, ExpandResText(kMsgXHeading, {abbreviation}).c_str());
  SetDialogText(dialog, kCtlYHeading, ExpandResText(kMsgYHeading, {abbreviation}).c_str());
  FwObject list = GetDlgCtl(dialog, kCtlList);
  // Read before the list is cleared, because clearing loses the selection.
  int selected = GetListSelIndex(list);
  SuspendListRedraw(list);
  ClearList(list);
  DigitizerTransform t;
  const bool fitted = ComputeDigitizerTransform(s->points.data(), static_cast<int>(s->points.size()), &t) != 0;
  for (ControlPointRecord &p : s->points) {
    if (fitted) ComputeControlPointResidual(&p, t, 1);
    FormatControlPointItem(list, p, -1, s->geographic, s->unit, fitted, s->facts);
  }
  ResumeListRedraw(list);
  const int count = static_cast<int>(s->points.size());
  // Keeps the selection inside a shortened list. With three points and the last one removed, index
  // 2 becomes 1; with the only point removed, 0 becomes -1, nothing is selected, and Edit and
  // Remove are disabled.
  if (selected >= count) selected = count - 1;
  if (selected >= 0) SetListSel(list, selected, 1);
  EnableWin(GetDlgCtl(dialog, kCtlEdit), selected >= 0 ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, kCtlRemove), selected >= 0 ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, kCtlClear), count > 0 ? 1 : 0);
}

// ---- The control point's coordinates (3760 new, 3770 edit) ------------------------------------

void ShowTabletPosition(FwObject dialog, const SetupDialog *s) {
  // Paper units serve the display only; the record keeps the tablet's raw counts, which the
  // transform is computed from.
  double paper[2];
  TabletToPaperUnits(s->facts, s->edit.tabletX, s->edit.tabletY, paper);
  const std::string text = Number(paper[0], s->facts.paperUnit, s->facts.decimals) + ", " +
                           Number(paper[1], s->facts.paperUnit, s->facts.decimals) + " " +
                           Abbreviation(s->facts.paperUnit);
  SetDialogText(dialog, kCtlTablet, text.c_str());
}

// OK is available only while both coordinate fields can be read as numbers.
void EnablePointOk(FwObject dialog) {
  double x = 0, y = 0;
  const bool numbers = GetDialogDouble(dialog, kCtlX, &x) && GetDialogDouble(dialog, kCtlY, &y);
  EnableWin(GetDlgCtl(dialog, 1), numbers ? 1 : 0);
}

int ControlPointDialogProc(FwObject dialog, FwEvent *event) {
  SetupDialog *s = g_setup;
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    LimitEditText(GetDlgCtl(dialog, kCtlName), kNameLimit);
    SetDialogText(dialog, kCtlName, s->edit.name);
    const std::string abbreviation = Abbreviation(s->unit);
    SetDialogText(dialog, kCtlXUnit, abbreviation.c_str());
    SetDialogText(dialog, kCtlYUnit, abbreviation.c_str());
    // Only an edited point has coordinates to show; for a new one the fields are left alone.
    if (s->editing) {
      const double x = s->geographic ? s->edit.longitude : s->edit.mapX;
      const double y = s->geographic ? s->edit.latitude : s->edit.mapY;
      SetDialogText(dialog, kCtlX, CoordinateText(x, s->geographic, s->unit).c_str());
      SetDialogText(dialog, kCtlY, CoordinateText(y, s->geographic, s->unit).c_str());
    }
    ShowTabletPosition(dialog, s);
    // Comes after the fields are filled, so that an edited point starts with OK enabled.
    EnablePointOk(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlX:
    case kCtlY: EnablePointOk(dialog); return 0;
    // A new capture changes only the working copy; if the capture is cancelled, the earlier tablet
    // position stays.
    case kCtlDigitize: {
      std::int32_t x = 0, y = 0;
      if (RunCapturePointDialog(s->facts, &x, &y)) {
        s->edit.tabletX = x;
        s->edit.tabletY = y;
        ShowTabletPosition(dialog, s);
      }
      return 0;
    }
    case kCtlPointHelp: ShowHelpById(1, GetFwDialogTemplateId(dialog)); return 0;
    case kFwOk: {
      double x = 0, y = 0;
      // Fields that do not hold numbers keep the dialog open and the record unchanged.
      if (!GetDialogDouble(dialog, kCtlX, &x) || !GetDialogDouble(dialog, kCtlY, &y)) return 0;
      char name[kNameLimit + 1] = {};
      GetDialogText(dialog, kCtlName, name, sizeof name);
      // Clears the whole field first, so that nothing of a longer earlier name remains behind the
      // new one.
      std::memset(s->edit.name, 0, sizeof s->edit.name);
      strcpyn(s->edit.name, name, kNameLimit + 1);
      if (s->geographic) {
        s->edit.longitude = x;
        s->edit.latitude = y;
      } else {
        s->edit.mapX = x;
        s->edit.mapY = y;
      }
      // Needs the typed pair already in the record, and computes the other from it before the
      // point is accepted.
      CompletePoint(&s->edit, &s->cs, s->geographic);
      s->pointOk = true;
      CloseDialogWindow(dialog);
      return 0;
    }
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: return 0;
  }
}

bool RunControlPointDialog(SetupDialog *s, bool editing) {
  s->editing = editing;
  // Only the OK handler sets this, so clearing it here makes Cancel return false even after an
  // earlier accepted point.
  s->pointOk = false;
  RunDialog(8, editing ? kEditPointDialog : kNewPointDialog, kDialogStyle, ControlPointDialogProc, nullptr);
  return s->pointOk;
}

// ---- The setup dialog ---------------------------------------------------------------------------

void AddPoint(FwObject dialog, SetupDialog *s) {
  // The tablet position is captured first and the coordinates are asked for second; giving up at
  // either step adds nothing. The proposed name carries the count plus one, so with two points in
  // the list it carries 3.
  s->edit = ControlPointRecord{};
  const std::string name = ExpandResText(kMsgPointName, {std::to_string(s->points.size() + 1)});
  std::strncpy(s->edit.name, name.c_str(), kNameLimit);
  std::int32_t x = 0, y = 0;
  if (!RunCapturePointDialog(s->facts, &x, &y)) return;
  s->edit.tabletX = x;
  s->edit.tabletY = y;
  if (!RunControlPointDialog(s, false)) return;
  s->points.push_back(s->edit);
  // The new row has to exist before it can be selected. The dialog procedure rebuilds once more
  // afterwards, and that keeps this selection.
  Rebuild(dialog, s);
  SetListSel(GetDlgCtl(dialog, kCtlList), static_cast<int>(s->points.size()) - 1, 1);
}

void EditPoint(FwObject dialog, SetupDialog *s) {
  const int i = GetListSelIndex(GetDlgCtl(dialog, kCtlList));
  // A double click can arrive with no row selected, so the index is checked before it is used.
  if (i < 0 || i >= static_cast<int>(s->points.size())) return;
  s->edit = s->points[static_cast<std::size_t>(i)];
  if (RunControlPointDialog(s, true)) s->points[static_cast<std::size_t>(i)] = s->edit;
}

void ClearPoints(FwObject dialog, SetupDialog *s) {
  // Only a result of 0, the discard button, goes on to delete the points.
  if (ShowButtonMessage(LoadResString(kMsgDiscardButton), LoadResString(kMsgCancelButton), nullptr, "%s",
                        LoadResString(kMsgClearPoints)) != 0)
    return;
  s->points.clear();
  // With no points left to fit, the setup starts again from the map window's own system.
  PlainCoordSys(&s->map->cs, &s->cs);
  RefreshUnitChoice(dialog, s);
}

void ChooseProjection(FwObject dialog, SetupDialog *s) {
  int changed = 0;
  CoordSys chosen = s->cs;
  if (!PickCoordSys(&chosen, 0, &changed) || !changed) return;
  s->cs = chosen;
  RefreshUnitChoice(dialog, s);
  // Runs after the unit choice was refreshed, since a new system can force the geographic flag.
  // The pair the flag names is kept and the other is recomputed, so both agree with the new
  // system.
  for (ControlPointRecord &p : s->points) CompletePoint(&p, &s->cs, s->geographic);
}

// Commands that leave the switch by break end in a rebuild, and those that return skip it.
int SetupDialogProc(FwObject dialog, FwEvent *event) {
  SetupDialog *s = g_setup;
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetListTabStops(dialog, kCtlList, kMsgListTabStops);
    SetDialogText(dialog, kCtlTabletHeading,
                  ExpandResText(kMsgResidualHeading, {Abbreviation(s->facts.paperUnit)}).c_str());
    EnableWin(GetDlgCtl(dialog, kCtlButtons), s->facts.buttons > 1 ? 1 : 0);
    RefreshUnitChoice(dialog, s);
    Rebuild(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kCtlAdd: AddPoint(dialog, s); break;
    case kCtlEdit: EditPoint(dialog, s); break;
    // Any notification of the list reaches the rebuild below, which is how Edit and Remove follow
    // the selection.
    case kCtlList:
      if (event->a == kFwNotifyDoubleClick) EditPoint(dialog, s);
      break;
    case kCtlRemove: {
      const int i = GetListSelIndex(GetDlgCtl(dialog, kCtlList));
      if (i >= 0 && i < static_cast<int>(s->points.size())) s->points.erase(s->points.begin() + i);
      break;
    }
    case kCtlClear: ClearPoints(dialog, s); break;
    case kCtlUnit:
      // With a single entry there is nothing to choose, and the flag set by RefreshUnitChoice must
      // stand.
      if (CountListItems(GetDlgCtl(dialog, kCtlUnit)) == 2) {
        s->geographic = GetListSelIndex(GetDlgCtl(dialog, kCtlUnit)) == 0;
        s->unit = s->geographic ? kUnitDegree : CoordSysUnits(&s->cs);
      }
      break;
    case kCtlProjection: ChooseProjection(dialog, s); break;
    case kCtlButtons: {
      int primary = 0, secondary = 0;
      if (RunTabletButtonsDialog(&primary, &secondary)) {
        s->primary = primary;
        s->secondary = secondary;
      }
      break;
    }
    case kCtlHelp: ShowHelpById(1, kSetupDialog); return 0;
    case kFwOk:
      s->ok = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel: CloseDialogWindow(dialog); return 0;
    default: return 0;
  }
  if (IsFwDialog(dialog)) Rebuild(dialog, s);
  return 0;
}

// A stored value of 0 fits any tablet. Resolutions are compared as whole numbers because they are
// stored that way: 1000.5 is stored as 1000 and cut to 1000 again here.
bool SameTablet(const DigitizerState *st, const TabletFacts &f) {
  const std::int32_t now[4] = {f.width, f.height, static_cast<std::int32_t>(f.resolutionX),
                               static_cast<std::int32_t>(f.resolutionY)};
  const std::int32_t stored[4] = {st->setupSize[0], st->setupSize[1], st->setupResolution[0],
                                  st->setupResolution[1]};
  for (int i = 0; i < 4; ++i)
    if (stored[i] != 0 && stored[i] != now[i]) return false;
  return true;
}

}  // namespace

// Returns 1 once the setup has been stored, even if digitizing could not be switched on; 0 means
// no map window, no state or Cancel.
int RunDigitizerSetupDialog(FwObject mapWindow) {
  MapWindowRecord *map = GetMapRecord(mapWindow);
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  DigitizerState *st = GetDigitizerState();
  if (!st) return 0;
  SetupDialog s;
  s.map = map;
  s.facts = ReadTabletFacts();
  // Without points, or with another tablet, the old setup is not taken over: the dialog opens with
  // the map's system, geographic entry and buttons 1 and 2.
  if (!st->points.empty() && SameTablet(st, s.facts)) {
    s.geographic = (st->flags & kDigitizerGeographic) != 0;
    PlainCoordSys(&st->coordSys, &s.cs);
    s.primary = st->buttons.primaryButton;
    s.secondary = st->buttons.secondaryButton;
    s.points = st->points;
  } else {
    PlainCoordSys(&map->cs, &s.cs);
  }
  // The pointer refers to a local object, so it is put back as soon as the dialog ends.
  SetupDialog *outer = g_setup;
  g_setup = &s;
  RunDialog(8, kSetupDialog, kDialogStyle, SetupDialogProc, nullptr);
  g_setup = outer;
  if (!s.ok) return 0;
  DigitizerSetup setup;
  setup.points = s.points;
  setup.cs = s.cs;
  setup.geographic = s.geographic;
  setup.primaryButton = s.primary;
  setup.secondaryButton = s.secondary;
  setup.size[0] = s.facts.width;
  setup.size[1] = s.facts.height;
  setup.resolution[0] = static_cast<std::int32_t>(s.facts.resolutionX);
  setup.resolution[1] = static_cast<std::int32_t>(s.facts.resolutionY);
  // A setup left without points switches digitizing off; any other is tried at once.
  StoreDigitizerSetup(setup, setup.points.empty() ? 0 : 1);
  return 1;
}

// The mode decides what follows storing: negative only stores, 0 switches digitizing off, positive
// tries to switch it on. The result is 1 except when there is no state or switching on fails.
int StoreDigitizerSetup(const DigitizerSetup &setup, int mode) {
  DigitizerState *st = GetDigitizerState();
  if (!st) return 0;
  st->points = setup.points;
  // Both start as the plain system, but only coordSys receives the affine part below;
  // setupCoordSys stays as it was chosen.
  st->coordSys = setup.cs;
  st->setupCoordSys = setup.cs;
  // The old transform stops counting at once, so a failed computation below leaves the flag clear
  // and SetDigitizerActive refuses to start.
  st->flags = (st->flags & ~(kDigitizerGeographic | kDigitizerTransformValid)) |
              (setup.geographic ? kDigitizerGeographic : 0u);
  st->buttons.primaryButton = setup.primaryButton;
  st->buttons.secondaryButton = setup.secondaryButton;
  st->setupSize[0] = setup.size[0];
  st->setupSize[1] = setup.size[1];
  st->setupResolution[0] = setup.resolution[0];
  st->setupResolution[1] = setup.resolution[1];
  st->transform = DigitizerTransform{};
  st->pointBounds = IntRect{0, 0, 0, 0};
  if (!st->points.empty()) {
    if (ComputeDigitizerTransform(st->points.data(), static_cast<int>(st->points.size()), &st->transform)) {
      st->flags |= kDigitizerTransformValid;
      // Puts the fit into the system itself, so that ProcessTabletInput can convert tablet counts
      // as if they were internal points of it.
      SetCoordSysAffine(&st->coordSys, st->transform.t, 1);
    }
    // Starts from the first point rather than from zeros, which would pull the corner to the
    // origin. Points at (500, 800) and (2000, 300) give the bounds 500, 300, 2000, 800.
    IntRect bounds{st->points[0].tabletX, st->points[0].tabletY, st->points[0].tabletX, st->points[0].tabletY};
    for (const ControlPointRecord &p : st->points) {
      bounds.x1 = std::min(bounds.x1, p.tabletX);
      bounds.y1 = std::min(bounds.y1, p.tabletY);
      bounds.x2 = std::max(bounds.x2, p.tabletX);
      bounds.y2 = std::max(bounds.y2, p.tabletY);
    }
    st->pointBounds = bounds;
  }
  if (mode < 0) return 1;
  // The comma operator discards the 0 that switching off returns, so storing still reports
  // success.
  return mode ? SetDigitizerActive(1) : (SetDigitizerActive(0), 1);
}

}  // namespace cv
