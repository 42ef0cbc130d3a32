// The image registration window: its opening (with the default points and the question of
// an image without registration), its controls and events, the point list with each
// point's residual, the point and units dialogs, the projection choice, and the closing
// that hands the points over to the set-up.
#include "rasters/image_registration_window.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "rasters/image_registration.h"
#include "rasters/image_window_answers.h"
#include "interchange/interchange_file.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/fw_display.h"
#include "platform/framework/fw_menus.h"
#include "rasters/raster_images.h"
#include "foundation/res_string.h"
#include "windows/tool_windows/tool_windows.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"

namespace cv {

namespace {

// HandleControl and UpdateButtons find the controls by these numbers, and CreateControls builds
// the controls from the definitions of kRegistrationTemplate, so a number changed here has to
// change in that template too.
enum : int {
  kCtlOk = 4, kCtlCancel = 5, kCtlZoomIn = 6, kCtlZoomOut = 7, kCtlEdit = 8, kCtlUnits = 9,
  kCtlProjection = 10, kCtlDelete = 11, kCtlShow = 12, kCtlList = 13, kCtlHint = 18,
  kCtlNewPoint = 19, kCtlHelp = 20, kCtlTool = 21,
};
constexpr unsigned kTextApplicationTitle = 3772;
// The tool as GetCurrentMapTool reports it. kControlPointToolCommand is the command that selects
// the same tool, so the two values cannot stand in for each other.
constexpr int kControlPointTool = 24;
constexpr unsigned kControlPointToolCommand = 1730;
constexpr unsigned kSelectToolCommand = 1701;
// The point dialog's controls.
enum : int { kPtLabel = 4, kPtX = 5, kPtY = 6, kPtPixelX = 7, kPtPixelY = 8, kPtHelp = 9 };

// The one registration window, 0 while there is none. OpenRegistrationWindow refuses a second one
// while it is set, and both ways of closing clear it before the completion runs.
FwObject g_window = 0;
// A copy of the record's view rectangle for callers outside, taken in CreateControls before and
// again after the layout.
IntRect g_viewRect{0, 0, 0, 0};

// Null for no window, for a window of another type and for one whose typeRecord was already
// detached. The last case is what keeps late events of a closing window away from a record about
// to be freed.
ImageViewWindowRecord *RecordOf(FwObject window) {
  AppWindowRecord *r = window ? GetWindowRecord(window) : nullptr;
  return r && r->type == kWinRasterRegistration ? static_cast<ImageViewWindowRecord *>(r->typeRecord) : nullptr;
}

// A set-up counts as having a coordinate system as soon as its bytes differ from those of a
// default CoordSys.
bool HasCoordSys(const ControlPointSetup *setup) {
  static const CoordSys kNone{};
  return setup && std::memcmp(&setup->cs, &kNone, sizeof kNone) != 0;
}

bool IsNonEarth(const CoordSys *cs) { return GetCoordSysProjection(cs) == kProjNonEarth; }

// Three corners of a unit square, not in a line, so a transform can be fitted through them. Pixel
// rows grow downwards and map y upwards: map x is the pixel x and map y is 1 minus the pixel y, so
// pixel (0, 1) lies at map (0, 0). The labels stay empty; a caller that wants them numbers the
// points itself.
void DefaultPoints(ControlPoint out[3]) {
  const int pixels[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  const double maps[3][2] = {{0, 1}, {1, 1}, {0, 0}};
  for (int i = 0; i < 3; ++i) {
    out[i] = ControlPoint{};
    out[i].pixelX = pixels[i][0];
    out[i].pixelY = pixels[i][1];
    out[i].mapX = out[i].displayX = maps[i][0];
    out[i].mapY = out[i].displayY = maps[i][1];
  }
}

// The set-up owns its array. The old one is deleted before the copy, so points must not point into
// setup->points. A count of 0 leaves a null array.
void ReplaceSetupPoints(ControlPointSetup *setup, const ControlPoint *points, int count) {
  delete[] setup->points;
  setup->points = count > 0 ? new ControlPoint[static_cast<std::size_t>(count)] : nullptr;
  for (int i = 0; i < count; ++i) setup->points[i] = points[i];
  setup->count = static_cast<std::int16_t>(count);
}

// The other pair of a point from the pair it was given in.
void CompleteFromMap(ControlPoint *p, const CoordSys *cs) {
  // A NonEarth plane has no degrees, so the display pair simply repeats the map pair.
  if (IsNonEarth(cs)) {
    p->displayX = p->mapX;
    p->displayY = p->mapY;
    return;
  }
  const DblPoint in{p->mapX, p->mapY};
  DblPoint out{};
  CoordsToGeographic(&in, &out, cs, 1);
  p->displayX = out.x;
  p->displayY = out.y;
}

// The inverse of CompleteFromMap, for coordinates typed in degrees. It has no branch for NonEarth
// systems.
void CompleteFromDegrees(ControlPoint *p, const CoordSys *cs) {
  const DblPoint in{p->displayX, p->displayY};
  DblPoint out{};
  GeographicToCoords(&in, &out, cs, 1);
  p->mapX = out.x;
  p->mapY = out.y;
}

std::string Number(double value, int unit, int decimals) {
  FieldFormat format{static_cast<std::uint16_t>(unit), static_cast<std::int16_t>(decimals), 0};
  char text[100] = {};
  FormatDisplayNumber(value, &format, text, sizeof text);
  return text;
}

// The crosshair of the map windows serves the image too: put away while the list or a
// dialog works (it comes back after the next drawing), and after it is switched on the first
// move of the pointer only arms it, so that it never starts where the pointer no longer is.
struct ImageCrosshair {
  // Set only when HideCrosshair really switched a visible crosshair off, so a crosshair the user
  // had off does not appear after a dialog.
  bool restoreAfterDraw = false;
  bool armed = false;
} g_crosshair;

constexpr unsigned kTextCrosshairKey = 2148;

void HideCrosshair() {
  // A second call before the next paint returns here and leaves restoreAfterDraw as the first call
  // set it.
  if (!IsCrosshairOn()) return;
  SetCrosshair(0);
  g_crosshair.restoreAfterDraw = true;
  g_crosshair.armed = false;
  // The paint this asks for is what switches the crosshair on again; without it the crosshair
  // would stay away until something else redrew the window.
  if (g_window) InvalidateWindow(g_window, nullptr);
}

// The key is a letter from the resources, compared without regard to case. Values from 256 up are
// turned away first because toupper is defined only for the range of an unsigned char.
bool IsCrosshairKey(std::uintptr_t key) {
  const char *text = LoadResString(kTextCrosshairKey);
  if (key >= 256 || !text || !text[0]) return false;
  return std::toupper(static_cast<unsigned char>(text[0])) == std::toupper(static_cast<int>(key));
}

// From here the user's key decides. A pending restore is dropped, otherwise the next paint could
// switch on a crosshair that the user has switched off again in the meantime.
void ToggleCrosshair() {
  g_crosshair.restoreAfterDraw = false;
  g_crosshair.armed = false;
  SetCrosshair(IsCrosshairOn() ? 0 : 1);
}

void MovePointer(FwObject window, ImageViewWindowRecord *r, IntPoint at) {
  TrackRegistrationPointer(window, r, at);
  if (!IsCrosshairOn()) return;
  // Outside the image only the drawn lines go. The switch stays on and the crosshair stays armed,
  // so it follows again as soon as the pointer returns to the image.
  if (!r->pointerOverImage) {
    EraseCrosshair(window);
    return;
  }
  if (!g_crosshair.armed) {
    g_crosshair.armed = true;
    return;
  }
  ShowCrosshairAt(window, at);
}

// The window goes: its crosshair with it, the switch as the user left it.
void EndImageCrosshair(FwObject window) {
  // The switch is shared with the map windows, so a crosshair put away for a dialog has to be
  // switched on again here: no further paint of this window will do it.
  EraseCrosshair(window);
  if (g_crosshair.restoreAfterDraw) SetCrosshair(1);
  g_crosshair = ImageCrosshair{};
}

// The row in the list is also the index into r->points. It is -1 without a list, and callers check
// it against the number of points before they use it.
int SelectedPoint(FwObject window) {
  FwObject list = GetDlgCtl(window, kCtlList);
  return list ? GetListSelIndex(list) : -1;
}

// Reads the state from the list itself, so it has to run again after each change of the selection
// made by code, as the callers of SetListSel do.
void UpdateButtons(FwObject window, ImageViewWindowRecord *r) {
  const int selected = SelectedPoint(window);
  const bool any = selected >= 0 && selected < static_cast<int>(r->points.size());
  for (int id : {kCtlEdit, kCtlDelete, kCtlShow})
    if (FwObject c = GetDlgCtl(window, id)) EnableWin(c, any ? 1 : 0);
  SetDialogText(window, kCtlHint, LoadResString(any ? kTextHintPoint : kTextHintNoPoint));
  EnableZoomButtons(window, r);
  // The tool button is live only while a map window is in front and the control-point tool is not
  // already the current one.
  if (FwObject c = GetDlgCtl(window, kCtlTool)) {
    const FwObject front = GetFrontDocWindow();
    EnableWin(c, front && GetMapRecord(front) && GetCurrentMapTool() != kControlPointTool ? 1 : 0);
  }
}

// The list is rebuilt as a whole, not row by row: the fit runs over all points, so a change to one
// of them can change the residual of every other.
void FillPointList(FwObject window, ImageViewWindowRecord *r) {
  HideCrosshair();
  FwObject list = GetDlgCtl(window, kCtlList);
  if (!list) return;
  // Read before ClearList, and set again at the end if that row still exists.
  const int selected = GetListSelIndex(list);
  ClearList(list);
  const int n = static_cast<int>(r->points.size());
  // At least one element, so that residuals.data() points at storage for an empty list too.
  std::vector<double> residuals(static_cast<std::size_t>(n > 0 ? n : 1), 0.0);
  double t[12];
  // With fewer than three points, or points without a usable fit, this is false and the rows show
  // dashes in place of a residual.
  const bool fitted = ControlPointResiduals(r->points.data(), n, residuals.data(), t) != 0;
  // One switch picks the pair and its format: in degrees the display pair with six decimals,
  // otherwise the map pair in the chosen unit with two.
  const int unit = r->degrees ? static_cast<int>(kUnitDegree) : r->units;
  for (int i = 0; i < n; ++i) {
    const ControlPoint &p = r->points[static_cast<std::size_t>(i)];
    std::string text = p.label;
    text += '\t';
    text += Number(r->degrees ? p.displayX : p.mapX, unit, r->degrees ? 6 : 2);
    text += '\t';
    text += Number(r->degrees ? p.displayY : p.mapY, unit, r->degrees ? 6 : 2);
    text += '\t' + std::to_string(p.pixelX) + '\t' + std::to_string(p.pixelY) + '\t';
    // The residual in image pixels.
    char residual[32] = "-----";
    if (fitted) std::snprintf(residual, sizeof residual, "%.2f", residuals[static_cast<std::size_t>(i)]);
    text += residual;
    // FitTextToTabStops takes a writable, zero-terminated buffer, hence the copy out of the
    // string.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    FitTextToTabStops(buffer.data(), kTextPointTabStops);
    AddListItem(list, -1, buffer.data());
  }
  if (selected >= 0 && selected < n) SetListSel(list, selected, 1);
  UpdateButtons(window, r);
}

// ---- The point dialog -----------------------------------------------------------------------

struct PointDialog {
  // The dialog works on its own copy of the point. RunControlPointDialog hands that copy back only
  // when confirmed is set, so Cancel leaves the caller's point as it was.
  ImageViewWindowRecord *record = nullptr;
  ControlPoint point;
  bool confirmed = false;
};

// OK only while both coordinates read as numbers (as the user's number format writes them).
void EnablePointOk(FwObject dialog) {
  // A null target only asks whether the text can be read as a number.
  const bool numbers = GetDialogDouble(dialog, kPtX, nullptr) && GetDialogDouble(dialog, kPtY, nullptr);
  if (FwObject ok = GetDlgCtl(dialog, 1)) EnableWin(ok, numbers ? 1 : 0);
}

int PointDialogProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<PointDialog *>(GetWinData(dialog));
  if (!d) return 0;
  ImageViewWindowRecord *r = d->record;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kPtLabel, d->point.label);
    LimitDialogText(dialog, kPtLabel, 31);
    SetDialogLong(dialog, kPtPixelX, d->point.pixelX);
    SetDialogLong(dialog, kPtPixelY, d->point.pixelY);
    // The fields show the pair the list shows, degrees or map units, and OK reads them back under
    // the same flag.
    SetDialogDouble(dialog, kPtX, r->degrees ? d->point.displayX : d->point.mapX);
    SetDialogDouble(dialog, kPtY, r->degrees ? d->point.displayY : d->point.mapY);
    FocusDialogControl(dialog, kPtX);
    EnablePointOk(dialog);
    return 1;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (id == kPtX || id == kPtY) {
    EnablePointOk(dialog);
    return 1;
  }
  if (id == kPtHelp) {
    ShowHelpById(1, kControlPointDialog);
    return 1;
  }
  if (id == 2) {
    EndFwDialog(dialog, kFwCancel);
    return 1;
  }
  if (id != 1) return 0;
  // The entries are gathered in a copy. Each check that fails returns 1 with the dialog still open
  // and d->point unchanged.
  ControlPoint p = d->point;
  GetDialogText(dialog, kPtLabel, p.label, sizeof p.label);
  std::int32_t px = 0, py = 0;
  if (!GetDialogLongInRange(dialog, kPtPixelX, &px, 0, r->imageWidth)) return 1;
  if (!GetDialogLongInRange(dialog, kPtPixelY, &py, 0, r->imageHeight)) return 1;
  double x = 0, y = 0;
  if (!GetDialogDouble(dialog, kPtX, &x) || !GetDialogDouble(dialog, kPtY, &y)) return 1;
  p.pixelX = px;
  p.pixelY = py;
  // Only the typed pair is taken from the dialog and the other one is worked out from it, so that
  // the two always describe the same place.
  if (r->degrees) {
    p.displayX = x;
    p.displayY = y;
    CompleteFromDegrees(&p, &r->cs);
  } else {
    p.mapX = x;
    p.mapY = y;
    CompleteFromMap(&p, &r->cs);
  }
  d->point = p;
  d->confirmed = true;
  EndFwDialog(dialog, kFwOk);
  return 1;
}

// Runs the point dialog on a point; true when confirmed (the point then holds the entry).
bool RunControlPointDialog(ImageViewWindowRecord *r, ControlPoint *point, unsigned caption) {
  HideCrosshair();
  PointDialog d;
  d.record = r;
  d.point = *point;
  FwDialogTemplate t;
  // A template that cannot be loaded counts as a cancelled dialog.
  if (!LoadDialogTemplate(kControlPointDialog, &t)) return false;
  t.title = LoadResString(caption);
  OpenDefinitionDialog(&t, 0, PointDialogProc, &d);
  if (d.confirmed) *point = d.point;
  return d.confirmed;
}

void EditPoint(FwObject window, ImageViewWindowRecord *r, int index, unsigned caption) {
  // Without a selected row the index is -1, so Enter or a double click on an empty list ends here.
  if (index < 0 || index >= static_cast<int>(r->points.size())) return;
  ControlPoint p = r->points[static_cast<std::size_t>(index)];
  if (!RunControlPointDialog(r, &p, caption)) return;
  r->points[static_cast<std::size_t>(index)] = p;
  FillPointList(window, r);
  InvalidateWindow(window, nullptr);
}

void NewPointAt(FwObject window, ImageViewWindowRecord *r, int pixelX, int pixelY) {
  ControlPoint p{};
  p.pixelX = pixelX;
  p.pixelY = pixelY;
  std::snprintf(p.label, sizeof p.label, "%s",
                ExpandResText(kTextPointLabel, {std::to_string(r->points.size() + 1)}).c_str());
  // The map position starts at (0, 0); the display pair has to be derived from it, because the
  // dialog may show degrees. The label carries the next number, so with three points in the list
  // this one becomes number 4.
  CompleteFromMap(&p, &r->cs);
  if (!RunControlPointDialog(r, &p, kTextNewPointCaption)) return;
  r->points.push_back(p);
  FillPointList(window, r);
  // The new point becomes the selected one, so the next click in the image moves it rather than
  // adding another. FillPointList updated the buttons for the old selection, which is why
  // UpdateButtons runs once more.
  SetListSel(GetDlgCtl(window, kCtlList), static_cast<int>(r->points.size()) - 1, 1);
  UpdateButtons(window, r);
  InvalidateWindow(window, nullptr);
}

// A new point at pixel (0, 0) and map (0, 0) without the dialog, selected.
void AppendPlainPoint(FwObject window, ImageViewWindowRecord *r) {
  FwObject list = GetDlgCtl(window, kCtlList);
  // The old selection goes first, so that FillPointList does not carry it over and the new row
  // ends up as the one selected.
  SetListSel(list, -1, 0);
  ControlPoint p{};
  std::snprintf(p.label, sizeof p.label, "%s",
                ExpandResText(kTextPointLabel, {std::to_string(r->points.size() + 1)}).c_str());
  CompleteFromMap(&p, &r->cs);
  r->points.push_back(p);
  FillPointList(window, r);
  SetListSel(list, static_cast<int>(r->points.size()) - 1, 1);
  UpdateButtons(window, r);
  InvalidateWindow(window, nullptr);
}

void DeletePoint(FwObject window, ImageViewWindowRecord *r) {
  const int index = SelectedPoint(window);
  if (index < 0 || index >= static_cast<int>(r->points.size())) return;
  const std::string text = ExpandResText(kMsgDeletePoint, {r->points[static_cast<std::size_t>(index)].label});
  HideCrosshair();
  // The application's title as the caption, OK and Cancel with a question icon.
  if (ShowFwMessageBox(window, text.c_str(), LoadResString(kTextApplicationTitle), 0x21) != kFwOk) return;
  r->points.erase(r->points.begin() + index);
  // Cleared before the refill. FillPointList restores the selected row by its number, and after
  // the erase that number belongs to the point that followed the deleted one.
  SetListSel(GetDlgCtl(window, kCtlList), -1, 0);
  FillPointList(window, r);
  InvalidateWindow(window, nullptr);
}

// ---- Units and projection -------------------------------------------------------------------

struct UnitsDialog {
  // A whole window record serves as the carrier, but RunUnitsDialog fills only cs, units and
  // degrees, and only units and degrees are taken back.
  ImageViewWindowRecord working;
  bool confirmed = false;
};

int UnitsDialogProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<UnitsDialog *>(GetWinData(dialog));
  if (!d) return 0;
  ImageViewWindowRecord &w = d->working;
  const int u = CoordSysUnits(&w.cs);
  // A projected system offers degrees and its own unit; a system already in degrees and a NonEarth
  // plane offer just their own. In a metre system row 0 is therefore degrees and row 1 metres,
  // while in a NonEarth plane row 0 is the plane's unit. It is worked out on each event, so
  // filling and reading the list agree on the rows.
  const bool twoEntries = !IsNonEarth(&w.cs) && u != kUnitDegree;
  if (event->code == kFwEventCreate) {
    FwObject list = GetDlgCtl(dialog, 4);
    char name[64] = {};
    if (twoEntries) {
      UnitName(kUnitDegree, name, sizeof name);
      AddListItem(list, -1, name);
    }
    UnitName(u, name, sizeof name);
    AddListItem(list, -1, name);
    SetListSel(list, twoEntries && !w.degrees ? 1 : 0, 1);
    return 1;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (id == 4) {
    const int index = GetListSelIndex(GetDlgCtl(dialog, 4));
    if (twoEntries && index == 0) {
      w.units = kUnitDegree;
      w.degrees = 1;
    } else {
      // Reached for the system's own unit, and also when no row is selected.
      w.units = static_cast<std::int16_t>(u);
      w.degrees = u == kUnitDegree ? 1 : 0;
    }
    return 1;
  }
  if (id == 1) {
    d->confirmed = true;
    EndFwDialog(dialog, kFwOk);
    return 1;
  }
  if (id == 2) {
    EndFwDialog(dialog, kFwCancel);
    return 1;
  }
  return 0;
}

void RunUnitsDialog(FwObject window, ImageViewWindowRecord *r) {
  auto d = std::make_unique<UnitsDialog>();
  d->working.cs = r->cs;
  d->working.units = r->units;
  d->working.degrees = r->degrees;
  HideCrosshair();
  OpenTemplateDialog(8, kUnitsDialog, 0, UnitsDialogProc, d.get());
  if (!d->confirmed) return;
  // The points need no conversion here: each holds both its map and its display pair, and the new
  // setting only decides which of them the list shows.
  r->units = d->working.units;
  r->degrees = d->working.degrees;
  FillPointList(window, r);
}

// The points keep their place on the ground: each is taken through degrees from the old
// system into the new one.
void ConvertRegistrationPoints(ImageViewWindowRecord *r, const CoordSys *from, const CoordSys *to) {
  for (ControlPoint &p : r->points) {
    // Between a plane and the earth there is no conversion, so the map numbers stay as they are
    // and only the display pair is derived again. A point at (100, 200) in a plane is still at
    // (100, 200) in the new system.
    if (IsNonEarth(from) || IsNonEarth(to)) {
      CompleteFromMap(&p, to);
      continue;
    }
    const DblPoint in{p.mapX, p.mapY};
    DblPoint degrees{}, out{};
    CoordsToGeographic(&in, &degrees, from, 1);
    GeographicToCoords(&degrees, &out, to, 1);
    p.mapX = out.x;
    p.mapY = out.y;
    // The map pair is now in the new system, so the display pair has to be derived with that
    // system, not with the old one.
    CompleteFromMap(&p, to);
  }
}

void ChooseProjection(FwObject window, ImageViewWindowRecord *r) {
  // The choice is made on a copy, so a cancelled dialog leaves the record's system alone.
  CoordSys chosen = r->cs;
  int changed = 0;
  HideCrosshair();
  if (!PickCoordSys(&chosen, 1, &changed)) return;
  // Kept because the points are still in the old system when r->cs changes, and their conversion
  // needs both.
  const CoordSys old = r->cs;
  r->cs = chosen;
  // The Bounds a NonEarth choice was given are the plane's, kept for the .TAB.
  ControlPointSetup plane;
  // KeepControlPointPlaneBounds works on a set-up, so a temporary one carries the chosen system.
  // When it answers 0 the record's bounds are reset as well, so that those of an earlier choice do
  // not survive.
  plane.cs = chosen;
  r->planeBounds = KeepControlPointPlaneBounds(&plane) ? plane.planeBounds : DblRect{1, 1, 0, 0};
  // The unit follows the new system; a choice made earlier in the units dialog is dropped.
  r->units = static_cast<std::int16_t>(CoordSysUnits(&r->cs));
  r->degrees = r->units == kUnitDegree ? 1 : 0;
  ConvertRegistrationPoints(r, &old, &r->cs);
  FillPointList(window, r);
}

// ---- Window ---------------------------------------------------------------------------------

// The control-point tool is offered while a map window is there to click.
void ChooseControlPointTool() {
  const FwObject front = GetFrontDocWindow();
  if (!front || !GetMapRecord(front)) return;
  // The command is disabled whenever a registration window closes, so it has to be enabled before
  // it can be used to select the tool.
  EnableFwMenuCommand(kControlPointToolCommand, 1);
  SetCurrentToolByCommand(kControlPointToolCommand);
}

void CreateControls(FwObject window, ImageViewWindowRecord *r) {
  g_viewRect = r->view;
  if (r->owner) AddWindowTable(true, window, r->owner);
  FwDialogTemplate t;
  if (LoadDialogTemplate(kRegistrationTemplate, &t))
    for (const FwControlDef &def : t.controls)
      if (def.id != 3) CreateCtlFromDef(window, &def);
  LayoutImageView(window, r);
  g_viewRect = r->view;
  // A system measured in degrees has no other pair to show, whatever the flag of the set-up said.
  if (r->units == kUnitDegree) r->degrees = 1;
  // The rows are text with tabs between the columns, so the stops belong to the list before
  // FillPointList fills it.
  SetListTabStops(window, kCtlList, kTextPointTabStops);
  AddRasterImageToWindow(r->image ? r->image->image : nullptr, window);
  EnableOffscreenDrawing(window);
  ChooseControlPointTool();
  HideCrosshair();
  FillPointList(window, r);
}

void HandleControl(FwObject window, ImageViewWindowRecord *r, int id, int notification) {
  switch (id) {
    // OK and Cancel return at once: a successful close frees r, and the button update below would
    // read it.
    case kCtlOk: CloseRegistrationWindow(window, 1); return;
    case kCtlCancel: CloseRegistrationWindow(window, 0); return;
    case kCtlZoomIn: ZoomImageIn(window, r); break;
    case kCtlZoomOut: ZoomImageOut(window, r); break;
    case kCtlEdit: EditPoint(window, r, SelectedPoint(window), kTextEditPointCaption); break;
    case kCtlUnits: RunUnitsDialog(window, r); break;
    case kCtlProjection: ChooseProjection(window, r); break;
    case kCtlDelete: DeletePoint(window, r); break;
    case kCtlShow: {
      const int i = SelectedPoint(window);
      if (i >= 0 && i < static_cast<int>(r->points.size()))
        CentreViewOn(window, r, r->points[static_cast<std::size_t>(i)].pixelX,
                     r->points[static_cast<std::size_t>(i)].pixelY);
      break;
    }
    case kCtlList:
      // Other notifications of the list, such as a changed selection, only reach the button update
      // at the end.
      if (notification == kFwNotifyDoubleClick) EditPoint(window, r, SelectedPoint(window), kTextEditPointCaption);
      break;
    case kCtlNewPoint: AppendPlainPoint(window, r); break;
    case kCtlHelp: ShowHelpById(1, kRegistrationTemplate); break;
    case kCtlTool: ChooseControlPointTool(); break;
    default: break;
  }
  // The record is looked up again through the window, so nothing is updated if the window lost it
  // while a dialog ran.
  if (RecordOf(window)) UpdateButtons(window, r);
}

void MouseDown(FwObject window, ImageViewWindowRecord *r, IntPoint at) {
  TrackRegistrationPointer(window, r, at);
  IntPoint pixel{};
  if (!ViewPointToImagePixel(r, at, &pixel)) return;
  const int selected = SelectedPoint(window);
  // The selection decides what a click means: with no point selected it makes a new one, otherwise
  // it offers the clicked pixel as the new place of the selected point and keeps its map position.
  if (selected < 0 || selected >= static_cast<int>(r->points.size())) {
    NewPointAt(window, r, pixel.x, pixel.y);
    return;
  }
  ControlPoint p = r->points[static_cast<std::size_t>(selected)];
  p.pixelX = pixel.x;
  p.pixelY = pixel.y;
  if (RunControlPointDialog(r, &p, kTextEditPointCaption)) r->points[static_cast<std::size_t>(selected)] = p;
  FillPointList(window, r);
  InvalidateWindow(window, nullptr);
}

void FreeRecord(ImageViewWindowRecord *r) { delete r; }

}  // namespace

// Overwrites whatever labels the points had, counting from 1. A null array or a count of 0 does
// nothing.
void RenumberControlPoints(ControlPoint *points, int count) {
  for (int i = 0; points && i < count; ++i)
    std::snprintf(points[i].label, sizeof points[i].label, "%s",
                  ExpandResText(kTextPointLabel, {std::to_string(i + 1)}).c_str());
}

int ControlPointResiduals(const ControlPoint *points, int count, double *residuals, double out[12]) {
  // An affine transform has six unknowns and each point gives two equations, so three points are
  // the least that can settle it.
  if (!points || count < 3) return 0;
  // The digitizer's fit does the work, with the image pixel in the role of the tablet position.
  std::vector<ControlPointRecord> records(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    records[static_cast<std::size_t>(i)].tabletX = points[i].pixelX;
    records[static_cast<std::size_t>(i)].tabletY = points[i].pixelY;
    records[static_cast<std::size_t>(i)].mapX = points[i].mapX;
    records[static_cast<std::size_t>(i)].mapY = points[i].mapY;
  }
  DigitizerTransform transform;
  if (!ComputeDigitizerTransform(records.data(), count, &transform)) return 0;
  // How far, in image pixels, each point's pixel lies from where the fit puts its map position.
  const double *t = transform.t;
  // Coefficients 6 to 11 lead from map to pixel. The default points give u = mapX and v = 1 -
  // mapY, so map (1, 1) comes back to pixel (1, 0) with residual 0. A miss of 3 pixels across and
  // 4 down gives 5. Three points are always met exactly, so residuals tell something only from the
  // fourth point on.
  for (int i = 0; residuals && i < count; ++i) {
    const double u = t[6] * points[i].mapX + t[7] * points[i].mapY + t[8];
    const double v = t[9] * points[i].mapX + t[10] * points[i].mapY + t[11];
    residuals[i] = std::hypot(u - points[i].pixelX, v - points[i].pixelY);
  }
  // All twelve coefficients go out; CloseRegistrationWindow passes them on to SetCoordSysAffine.
  // Both residuals and out may be null.
  if (out) std::memcpy(out, transform.t, sizeof transform.t);
  return 1;
}

int IsRegistrationWindowOpen() { return g_window != 0 ? 1 : 0; }
FwObject GetRegistrationWindow() { return g_window; }
ImageViewWindowRecord *GetRegistrationRecord() { return RecordOf(g_window); }

int GetRegistrationViewRect(IntRect *out) {
  if (!out) return 0;
  *out = g_viewRect;
  return 1;
}

// An answer of 0 means that the completion was not called and will not be, so the context still
// belongs to the caller. An answer of 1 means it has run already or will run when the window
// closes. The record keeps the set-up and context pointers without copying, so both must last
// until then.
int OpenRegistrationWindow(RasterImageState *image, ControlPointSetup *setup, TableRecord *owner,
                           ImageWindowCompletion completion, void *context, int noWindow) {
  if (g_window) {
    PostError(4, kMsgRegistrationOpen, nullptr, nullptr);
    return 0;
  }
  if (!setup) return 0;
  auto *r = new ImageViewWindowRecord;
  r->windowType = kWinRasterRegistration;
  r->image = image;
  r->completion = completion;
  r->context = context;
  r->setup = setup;
  r->owner = owner;
  RasterImageInfo info;
  if (!GetRasterImageInfo(image, &info)) {
    FreeRecord(r);
    return 0;
  }
  r->imageWidth = info.width;
  r->imageHeight = info.height;
  // A context that is not null is taken to be a RasterRegistrationJob. The completion frees it, so
  // job must not be used after completion has been called.
  auto *job = static_cast<RasterRegistrationJob *>(context);
  const bool hasPoints = setup->count > 0 && setup->points;
  const bool hasCs = HasCoordSys(setup);
  if (hasPoints || hasCs) {
    // Without a window nobody can add the missing points, so the default three replace what there
    // is. With a window the few points are kept and the user adds the rest.
    if (setup->count < 3 && noWindow) {
      ControlPoint defaults[3];
      DefaultPoints(defaults);
      ReplaceSetupPoints(setup, defaults, 3);
    }
    r->points.assign(setup->points, setup->points + setup->count);
    RenumberControlPoints(r->points.data(), static_cast<int>(r->points.size()));
    if (hasCs) {
      // Points are typed in the system itself, not through the pixel transform it carries.
      r->cs = setup->cs;
      r->cs.flags &= ~(kCsHasRecordAffine | kCsDisplay);
      r->planeBounds = setup->planeBounds;
      r->degrees = (setup->flags & kControlPointsDegrees) ? 1 : 0;
    } else {
      LoadDefaultCoordSys(&r->cs);
    }
    r->units = static_cast<std::int16_t>(CoordSysUnits(&r->cs));
  } else {
    // The answers follow the order of the buttons: 0 opens the image unregistered, 1 registers it,
    // 2 cancels. Without a question it is 1 with a window and 0 without one.
    int answer = 1;
    if (noWindow || completion == WriteAndOpenRasterTable) {
      answer = 0;
      if (!noWindow) {
        std::string base = job ? job->tabPath : std::string();
        const std::size_t slash = base.find_last_of('/');
        if (slash != std::string::npos) base = base.substr(slash + 1);
        const std::string text = ExpandResText(kMsgOpenUnregistered, {base});
        answer = ShowButtonBox(LoadResString(kTextOpenUnregistered), LoadResString(kTextRegister),
                               LoadResString(kMsgCancelButton), text.c_str());
        // Cancel, Esc or the close box, or nobody there to answer: the open ends with
        // nothing written (the .TAB prepared for it goes). Only the user's own choice
        // ends it quietly; a run left unanswered is told what the image lacks.
        const bool answered = LastButtonBoxAnswered();
        if (answer == 2 || !answered) {
          if (job && job->userCancelled && (answered || IsFwDisplayOpen())) *job->userCancelled = 1;
          FreeRecord(r);
          if (completion) completion(context, 0);
          return 1;
        }
      }
    }
    // An unregistered image gets a NonEarth plane in feet and the default points, which makes one
    // pixel one unit: pixel (10, 5) falls at map (10, -4).
    if (answer == 0) {
      CoordSysParams params;
      ClearCoordSysParams(&params);
      SetNonEarthParams(&params, kUnitFoot, 1);
      MakeCoordSys(&setup->cs, kProjNonEarth, &params);
      setup->flags &= ~kControlPointsDegrees;
      ControlPoint defaults[3];
      DefaultPoints(defaults);
      RenumberControlPoints(defaults, 3);
      ReplaceSetupPoints(setup, defaults, 3);
      FreeRecord(r);
      if (completion) completion(context, 1);
      return 1;
    }
    // Nothing is known of the image and the user wants to register it: the window starts with no
    // points, in the default coordinate system, with entry in degrees.
    LoadDefaultCoordSys(&r->cs);
    r->degrees = 1;
    r->units = kUnitDegree;
  }
  if (job && job->raster) r->display = job->raster->display;
  else r->display = RasterDisplaySettings{};
  // Only a set-up that came with points or a coordinate system gets here without a window; the
  // unregistered case has returned above.
  if (noWindow) {
    FreeRecord(r);
    if (completion) completion(context, 1);
    return 1;
  }
  FwDialogTemplate t;
  // The size used when the template cannot be loaded, 660 by 470. With a template the corner stays
  // at (40, 40) and its width and height are taken.
  int rect[4] = {40, 40, 700, 510};
  if (LoadDialogTemplate(kRegistrationTemplate, &t)) {
    rect[2] = rect[0] + t.rect[2] - t.rect[0];
    rect[3] = rect[1] + t.rect[3] - t.rect[1];
  }
  // A path without a slash works too: find_last_of then answers npos, and npos + 1 wraps to 0,
  // which keeps the whole name.
  const std::string name = job ? job->imagePath.substr(job->imagePath.find_last_of('/') + 1) : std::string();
  const std::string title = ExpandResText(kTextRegistrationTitle, {name});
  FwObject window = CreateToolWindow(kWinRasterRegistration, r, title.c_str(), rect);
  if (!window) {
    FreeRecord(r);
    return 0;
  }
  r->window = window;
  // Set before CreateControls, since HideCrosshair invalidates the window through it and the map
  // tool hooks answer from it.
  g_window = window;
  CreateControls(window, r);
  ShowAppWindow(window, 1);
  ActivateAppWindow(window);
  WorkImageWindowAnswers(window, kRegistrationTemplate, kCtlCancel);
  return 1;
}

// Answers 1 when the window was closed. A confirmation with too few points, or with points that
// allow no transform, shows a message and answers 0; the window then stays open with everything in
// place.
int CloseRegistrationWindow(FwObject window, int confirmed) {
  ImageViewWindowRecord *r = RecordOf(window);
  if (!r) return 0;
  // Only a confirmed closing writes to the set-up; a cancelled one leaves it as it was when the
  // window opened.
  if (confirmed) {
    const int n = static_cast<int>(r->points.size());
    if (n < 3) {
      ShowAlertBox(LoadResString(kMsgRegistrationFewPoints));
      return 0;
    }
    double t[12];
    if (!ControlPointResiduals(r->points.data(), n, nullptr, t)) {
      ShowAlertBox(LoadResString(kMsgRegistrationNoTransform));
      return 0;
    }
    // The fit goes into the coordinate system as its pixel transform. This has to come before the
    // system is copied to the set-up, or the copy would lack it.
    SetCoordSysAffine(&r->cs, t, 1);
    ReplaceSetupPoints(r->setup, r->points.data(), n);
    r->setup->cs = r->cs;
    r->setup->planeBounds = r->planeBounds;
    r->setup->flags |= kControlPointsTransformValid;
    if (r->degrees) r->setup->flags |= kControlPointsDegrees;
    else r->setup->flags &= ~kControlPointsDegrees;
  }
  // The crosshair is erased while the window still exists.
  EndImageCrosshair(window);
  // Cleared before the completion runs, so the completion no longer finds a registration window
  // open.
  g_window = 0;
  EnableFwMenuCommand(kControlPointToolCommand, 0);
  // The control-point tool has no use without the window and its command is now disabled, so the
  // select tool takes over.
  if (GetCurrentMapTool() == kControlPointTool) SetCurrentToolByCommand(kSelectToolCommand);
  // A Cancel (or the close box) of the window's own user, not the run's: the caller says
  // nothing of what the registration lacks.
  auto *job = static_cast<RasterRegistrationJob *>(r->context);
  // Has to happen before the completion, which frees the job.
  if (!confirmed && job && job->userCancelled && !IsImageWindowCancelledByRun()) *job->userCancelled = 1;
  // The record stays with the window until its completion ran.
  if (AppWindowRecord *a = GetWindowRecord(window)) a->typeRecord = nullptr;
  // The record was detached first, so a kEvDestroyed raised by this call finds none and cannot run
  // the completion or free the record a second time.
  CloseAppWindow(window);
  if (r->completion) r->completion(r->context, confirmed);
  FreeRecord(r);
  return 1;
}

int HandleRasterRegistrationEvent(FwObject window, WindowEvent *event, void **) {
  ImageViewWindowRecord *r = RecordOf(window);
  if (!event) return 0;
  switch (event->code) {
    case kEvPaint:
      if (r) {
        RealizeRasterPalette(window);
        // The picture comes first and the crosshair after it, otherwise the image would cover the
        // lines.
        DrawImageView(window, r);
        // The picture was drawn again under the crosshair; one put away for list or dialog
        // work comes back.
        if (g_crosshair.restoreAfterDraw) {
          g_crosshair.restoreAfterDraw = false;
          g_crosshair.armed = false;
          SetCrosshair(1);
        } else {
          RedrawCrosshair(window);
        }
      }
      return 1;
    case kEvMouseDown:
      // The position packs x in the low and y in the high 16 bits, both signed. The casts keep the
      // sign: a low half of 0xFFFF is x = -1, just left of the window, not 65535.
      if (r) MouseDown(window, r, IntPoint{static_cast<std::int16_t>(event->position & 0xFFFF),
                                             static_cast<std::int16_t>(event->position >> 16)});
      return 1;
    case kEvMouseMove:
      if (r) MovePointer(window, r, IntPoint{static_cast<std::int16_t>(event->position & 0xFFFF),
                                             static_cast<std::int16_t>(event->position >> 16)});
      return 1;
    case kEvKey:
      // Enter edits the selected point, like a double click in the list.
      if (r && event->param1 == 13) EditPoint(window, r, SelectedPoint(window), kTextEditPointCaption);
      else if (r && IsCrosshairKey(event->param1)) ToggleCrosshair();
      return 1;
    case kEvVScroll:
      if (r) ScrollViewVertical(window, r, static_cast<int>(event->param1), static_cast<int>(event->param2));
      return 1;
    case kEvHScroll:
      if (r) ScrollViewHorizontal(window, r, static_cast<int>(event->param1), static_cast<int>(event->param2));
      return 1;
    case kEvControl:
      if (r) HandleControl(window, r, static_cast<int>(event->param1 & 0xFFFF), static_cast<int>(event->param2));
      return 1;
    case kEvClose:
      if (r) CloseRegistrationWindow(window, 0);
      return 1;
    case kEvDestroyed:
      // Closed from outside (all windows at once): the registration is cancelled.
      if (r) {
        // Detached as in CloseRegistrationWindow, so that the completion runs once whichever way
        // the window goes.
        if (AppWindowRecord *a = GetWindowRecord(window)) a->typeRecord = nullptr;
        if (g_window == window) {
          EndImageCrosshair(window);
          g_window = 0;
        }
        // A window destroyed from outside cannot be asked for its points, so the completion gets a
        // cancellation and the set-up stays untouched.
        if (r->completion) r->completion(r->context, 0);
        FreeRecord(r);
      }
      return DocWindowDefaultEvent(window, event, nullptr);
    case kEvNotification: {
      // The table registered is going away: the registration with it.
      const auto *n = reinterpret_cast<const WindowNotification *>(event->param2);
      if (r && n && n->notice == kNoticeTableRemoved) CloseRegistrationWindow(window, 0);
      return 1;
    }
    case kEvToolChanged:
      // The control-point tool button follows the current tool.
      if (r) UpdateButtons(window, r);
      return 1;
    case kEvCommand:
      return DocWindowDefaultEvent(window, event, nullptr);
    default:
      return DocWindowDefaultEvent(window, event, nullptr);
  }
}

// The answer 1 says that the click was taken, even if the user then cancelled the point dialog.
int AddPointFromMap(FwObject mapWindow, const DblPoint *mapPoint) {
  ImageViewWindowRecord *r = RecordOf(g_window);
  if (!r) {
    PostError(4, kMsgRegistrationNoWindow, nullptr, nullptr);
    return 0;
  }
  const MapWindowRecord *map = mapWindow ? GetMapRecord(mapWindow) : nullptr;
  if (!map || !mapPoint) return 0;
  // The clicked position in the working system: through degrees unless either is NonEarth.
  DblPoint at = *mapPoint;
  // If either system is NonEarth, the map window's numbers are used as they are.
  if (!IsNonEarth(&map->cs) && !IsNonEarth(&r->cs)) {
    DblPoint degrees{};
    CoordsToGeographic(mapPoint, &degrees, &map->cs, 1);
    GeographicToCoords(&degrees, &at, &r->cs, 1);
  }
  FwObject list = GetDlgCtl(g_window, kCtlList);
  const int selected = SelectedPoint(g_window);
  int index = selected;
  ControlPoint p{};
  // A selected point keeps its label and pixel and only gets a new map position; otherwise a new
  // point starts at pixel (0, 0).
  if (selected >= 0 && selected < static_cast<int>(r->points.size())) {
    p = r->points[static_cast<std::size_t>(selected)];
  } else {
    std::snprintf(p.label, sizeof p.label, "%s",
                  ExpandResText(kTextPointLabel, {std::to_string(r->points.size() + 1)}).c_str());
    // From here -1 stands for a new point, whatever the list answered.
    index = -1;
  }
  p.mapX = at.x;
  p.mapY = at.y;
  CompleteFromMap(&p, &r->cs);
  if (RunControlPointDialog(r, &p, index >= 0 ? kTextEditPointCaption : kTextNewPointCaption)) {
    if (index >= 0) {
      r->points[static_cast<std::size_t>(index)] = p;
    } else {
      r->points.push_back(p);
      index = static_cast<int>(r->points.size()) - 1;
    }
  }
  FillPointList(g_window, r);
  // The point stays selected, so the next click in the image gives this same point its pixel:
  // first the map, then the picture completes a pair.
  if (index >= 0) SetListSel(list, index, 1);
  UpdateButtons(g_window, r);
  InvalidateWindow(g_window, nullptr);
  return 1;
}

namespace {

// A press of the control-point tool in a map window gives a point its map position.
int ControlPointToolDispatch(FwObject window, WindowEvent *event) {
  // Anything but a press of button 0 with the control-point tool answers 0, which marks the event
  // as not handled here.
  if (event && event->code == kEvMouseDown && event->button == 0 && GetCurrentMapTool() == kControlPointTool) {
    if (const MapWindowRecord *map = GetMapRecord(window)) {
      const int x = static_cast<std::int16_t>(event->position & 0xFFFF);
      const int y = static_cast<std::int16_t>(event->position >> 16);
      DblPoint at{};
      MapPixelToCoords(map, x, y, &at);
      AddPointFromMap(window, &at);
      return 1;
    }
  }
  return 0;
}

}  // namespace

void InstallImageRegistrationWindow() {
  SetWindowTypeHandler(kWinRasterRegistration, HandleRasterRegistrationEvent);
  // If the handler cannot be added, the hooks are left alone too, so the map tools never see half
  // of the installation.
  if (!MapToolHandlers().Add(ControlPointToolDispatch)) return;
  // The present hooks are read, three of them replaced and the whole set written back, so that
  // hooks set by others survive.
  MapToolHooks tools = GetMapToolHooks();
  tools.controlPointToolOpen = IsRegistrationWindowOpen;
  tools.registrationWindow = GetRegistrationWindow;
  tools.registrationViewRect = GetRegistrationViewRect;
  SetMapToolHooks(tools);
}

}  // namespace cv
