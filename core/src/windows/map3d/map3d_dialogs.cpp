// The Create 3D map (7500) and Create prism map (7503) dialogs of a map window (commands
// 817 and 818): each composes one Create Map3D or Create PrismMap statement from its fields
// and runs it as typed once the dialog is gone. A field out of its range says so and keeps
// the dialog open.
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "windows/map3d/map3d_window.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/framework/framework.h"
#include "platform/graphics/graphics.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "dialogs/unit_fields.h"
#include "foundation/units.h"

namespace cv {

namespace {

constexpr unsigned kMap3DDialog = 7500;
constexpr unsigned kPrismDialog = 7503;
constexpr unsigned kTextNone = 2039;
// This caption doubles as a marker: while the prism dialog's expression still equals it, no real
// height has been chosen and OK is refused.
constexpr unsigned kTextExpression = 2041;
// The unit combo is filled and read back with this same set number, so an item's index stands for
// the same unit both times.
constexpr int kUnitSet = 4;
// The create and properties dialogs share these ids. Loops rely on their order: the light fields
// are reached as kLightX + k for k from 0 to 2, and the unit labels run from kUnitLabel1 through
// 27.
enum Map3DControl : int {
  kRoll = 11, kElevation = 12, kLightX = 13, kLightY = 14, kLightZ = 15, kResX = 16, kResY = 17, kScale = 18,
  kUnits = 19, kLightColour = 20, kBackground = 21, kHelp = 24, kUnitLabel1 = 25, kLayer = 50, kValue = 51,
};

// Lives on the stack of RunCreateDialog and reaches the dialog procedure through the window data.
// The statement is to be run only when accepted is set, which happens after every field has passed
// its check.
struct DialogParams {
  FwObject map = 0;
  bool accepted = false;
  std::string statement;
  std::uint32_t light = 0xFFFFFF, background = 0xFFFFFF;
  // Units in the combo before the None entry is appended, which makes it the index of None too.
  int unitItems = 0;
  std::string expression;
  std::vector<int> layers;   // the layer (0-based) of each item of the layer combo
};

// The colour is held as 0xRRGGBB, so 0xFF8000 gives RGB(255,128,0).
std::string Rgb(std::uint32_t c) {
  char text[48];
  std::snprintf(text, sizeof text, "RGB(%u,%u,%u)", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
  return text;
}

std::string Quoted(const std::string &text) {
  std::string out = "\"";
  for (char ch : text) {
    // A quote inside the text is doubled, so that it does not end the literal early: a"b becomes
    // "a""b".
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

void SetText(FwObject dialog, int id, const char *text) { SetDialogText(dialog, id, text); }

// ---- Create 3D map ------------------------------------------------------------------------

bool ComposeMap3D(FwObject dialog, DialogParams *p) {
  double roll = 0, elevation = 0, lx = 0, ly = 0, lz = 0, scale = 0;
  std::int32_t rx = 0, ry = 0;
  // The checks stop at the first field that fails, so one press of OK complains about one field at
  // most, and p keeps its old statement.
  if (!GetDialogDoubleInRange(dialog, kRoll, &roll, 0, 360) || !GetDialogDoubleInRange(dialog, kElevation, &elevation, 0, 90) ||
      !GetDialogDoubleInRange(dialog, kLightX, &lx, -1e300, 1e300) ||
      !GetDialogDoubleInRange(dialog, kLightY, &ly, -1e300, 1e300) ||
      !GetDialogDoubleInRange(dialog, kLightZ, &lz, -1e300, 1e300) ||
      !GetDialogLongInRange(dialog, kResX, &rx, 2, 2147483647) || !GetDialogLongInRange(dialog, kResY, &ry, 2, 2147483647) ||
      !GetDialogDoubleInRange(dialog, kScale, &scale, 0, 1e300))
    return false;
  char text[2048];
  // Roll and elevation are typed as positive numbers and written negated: 45 and 55 give Roll
  // -45.000000 and Elevation -55.000000. Even light coordinates of 1e300, some 309 characters each
  // with %f, leave the three of them under 1000 characters, well within the buffer.
  std::snprintf(text, sizeof text,
                "Create Map3D From Window %ld Camera Roll %f Elevation %f Light Position(%f,%f,%f) Color %s "
                "Resolution(%d,%d) Scale %g Background %s",
                static_cast<long>(p->map), -roll, -elevation, lx, ly, lz, Rgb(p->light).c_str(), static_cast<int>(rx),
                static_cast<int>(ry), scale, Rgb(p->background).c_str());
  p->statement = text;
  // The None entry sits at index unitItems, so choosing it fails this test and the statement gets
  // no Units clause. A unit without a keyword leaves the clause out as well.
  const int chosen = GetComboSelection(dialog, kUnits);
  if (chosen >= 0 && chosen < p->unitItems) {
    char keyword[32] = "";
    if (UnitKeyword(GetUnitComboSelection(dialog, kUnits, kUnitSet), keyword, sizeof keyword))
      p->statement += std::string(" Units ") + Quoted(keyword);
  }
  return true;
}

// Fills the fields with defaults on creation, then serves the buttons. The colour buttons write
// straight into p, which is why ComposeMap3D takes the colours from there and not from controls.
int Map3DDialogProc(FwObject dialog, FwEvent *event) {
  auto *p = static_cast<DialogParams *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    FillUnitCombo(dialog, kUnits, kUnitSet, 0, 0);
    // Counted before None is added; taken afterwards, None would pass for a unit in ComposeMap3D.
    p->unitItems = GetComboCount(dialog, kUnits);
    AddListItem(GetDlgCtl(dialog, kUnits), -1, LoadResString(kTextNone));
    SetComboSelection(dialog, kUnits, p->unitItems);
    // A resolution of 75 is a number of samples a side, not a cell size: on a grid of 300 columns
    // GridSampling steps 300 / 75 = 4 columns, and the surface gets 75 points a row plus one on
    // the right edge.
    const struct {
      int id;
      const char *text;
    } defaults[] = {{kRoll, "45"}, {kElevation, "55"}, {kLightX, "0"}, {kLightY, "0"}, {kLightZ, "1"},
                    {kResX, "75"}, {kResY, "75"}, {kScale, "1"}};
    for (const auto &d : defaults) SetText(dialog, d.id, d.text);
    char unit[32] = "";
    // If the map is gone or its unit has no keyword, unit stays empty and the three labels are
    // blanked.
    if (MapWindowRecord *map = GetMapRecord(p->map)) UnitKeyword(GetMapDistanceUnit(map), unit, sizeof unit);
    for (int id = kUnitLabel1; id < kUnitLabel1 + 3; ++id) SetText(dialog, id, unit);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk:
      // A refused field leaves the dialog open with accepted still false, so the user can correct
      // it and press OK again.
      if (!ComposeMap3D(dialog, p)) break;
      p->accepted = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    case kLightColour: RunColourDialog(&p->light); break;
    case kBackground: RunColourDialog(&p->background); break;
    default: break;
  }
  return 0;
}

// ---- Create prism map ---------------------------------------------------------------------

TableRecord *ChosenLayerTable(FwObject dialog, const DialogParams *p, int *layer) {
  // The combo lists region layers alone, so its index is not the layer's place in the map. With a
  // grid layer first and two region layers after it, layers holds {1, 2} and item 0 means layer 1.
  // The result is null when nothing is selected or the map is gone, and callers must test it
  // before they use the layer number.
  const int i = GetComboSelection(dialog, kLayer);
  MapWindowRecord *map = GetMapRecord(p->map);
  if (!map || i < 0 || i >= static_cast<int>(p->layers.size())) return nullptr;
  *layer = p->layers[static_cast<std::size_t>(i)];
  LayerRecord *l = GetMapLayer(map, *layer);
  return l ? l->table : nullptr;
}

// The value combo: the numeric columns of the chosen layer's table, then the Expression
// entry.
void FillValues(FwObject dialog, DialogParams *p) {
  FwObject combo = GetDlgCtl(dialog, kValue);
  ClearList(combo);
  int layer = 0;
  TableRecord *t = ChosenLayerTable(dialog, p, &layer);
  // Without a table the loop adds nothing, and the combo holds the Expression entry alone.
  for (int c = 0; t && c < t->columnCount; ++c) {
    // Numbers only: a prism's height is one.
    const unsigned tag = t->columns ? t->columns[c].type : 0;
    if (tag != 2 && tag != 3 && tag != 4 && tag != 8 && tag != 39) continue;
    char name[64] = "";
    MakeColumnName(t, c, name, sizeof name);
    if (name[0]) AddListItem(combo, -1, name);
  }
  AddListItem(combo, -1, LoadResString(kTextExpression));
  // The first entry is selected and its text read back, so that p->expression matches what the
  // combo shows. When the table has no numeric column that text is the Expression caption itself,
  // which OK refuses.
  SetListSel(combo, 0, 1);
  char text[256] = "";
  GetListItemText(combo, 0, text, sizeof text);
  p->expression = text;
}

// Keeps p->expression in step with the value combo. A column's name is taken as it stands; the
// last entry opens the expression editor instead.
void ValueChosen(FwObject dialog, DialogParams *p) {
  FwObject combo = GetDlgCtl(dialog, kValue);
  const int i = GetListSelIndex(combo);
  if (i < 0) return;
  char text[256] = "";
  GetListItemText(combo, i, text, sizeof text);
  if (i == GetComboCount(dialog, kValue) - 1) {
    int layer = 0;
    TableRecord *t = ChosenLayerTable(dialog, p, &layer);
    char edited[256];
    // The editor works in this buffer, which starts with the current expression cut to 255
    // characters. If it is cancelled, p->expression stays as it was.
    std::snprintf(edited, sizeof edited, "%s", p->expression.c_str());
    if (t && EditExpression(edited, sizeof edited, &t, 1, 0)) {
      p->expression = edited;
      AddListItem(combo, i, edited);
      SetListSel(combo, i, 1);
    }
    return;
  }
  if (std::strcmp(text, LoadResString(kTextNone)) == 0) p->expression.clear();
  else p->expression = text;
}

// Layer, value and expression hang together here: a new layer refills the values, and the refill
// replaces the expression. OK uses p->expression rather than the combo's text, because an edited
// expression is kept there.
int PrismDialogProc(FwObject dialog, FwEvent *event) {
  auto *p = static_cast<DialogParams *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetText(dialog, kRoll, "45");
    SetText(dialog, kElevation, "55");
    FwObject combo = GetDlgCtl(dialog, kLayer);
    ClearList(combo);
    p->layers.clear();
    MapWindowRecord *map = GetMapRecord(p->map);
    for (int i = 0; map && i < GetMapLayerCount(map); ++i) {
      LayerRecord *l = GetMapLayer(map, i);
      if (!l || !LayerHasRegions(l)) continue;
      char name[64] = "";
      GetLayerName(l, name, sizeof name);
      AddListItem(combo, -1, name);
      // Pushed together with the combo item, so that both lists keep the same length and order;
      // ChosenLayerTable depends on that.
      p->layers.push_back(i);
    }
    if (!p->layers.empty()) SetListSel(combo, 0, 1);
    // Must follow the selection above, since FillValues finds the table through the selected
    // layer.
    FillValues(dialog, p);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk: {
      // No column or edited expression has replaced the caption yet, so there is no height to put
      // after With.
      if (p->expression == LoadResString(kTextExpression)) {
        PostError(4, kMsgBadName, p->expression.c_str(), nullptr);
        ReportErrors(1);
        break;
      }
      double roll = 0, elevation = 0;
      if (!GetDialogDoubleInRange(dialog, kRoll, &roll, 0, 360) ||
          !GetDialogDoubleInRange(dialog, kElevation, &elevation, 0, 90))
        break;
      int layer = 0;
      if (!ChosenLayerTable(dialog, p, &layer)) break;
      char text[2048];
      // The statement counts layers from 1, so the first layer of the map, 0 here, is written as
      // 1.
      std::snprintf(text, sizeof text,
                    "Create PrismMap From Window %ld %d With %s Camera Roll %f Elevation %f Light Color %s Scale 1 "
                    "Background %s",
                    static_cast<long>(p->map), layer + 1, p->expression.c_str(), -roll, -elevation,
                    Rgb(p->light).c_str(), Rgb(p->background).c_str());
      p->statement = text;
      p->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    // An expression made for the previous layer's table is dropped here, as its column names may
    // not exist in the new one.
    case kLayer: FillValues(dialog, p); break;
    case kValue: ValueChosen(dialog, p); break;
    case kLightColour: RunColourDialog(&p->light); break;
    case kBackground: RunColourDialog(&p->background); break;
    default: break;
  }
  return 0;
}

// The dialog is modal, so p outlives it and the statement runs after it has closed. Cancel returns
// 1, because the command was still carried out; otherwise the answer is the statement's own.
int RunCreateDialog(FwObject map, bool prism) {
  DialogParams p;
  p.map = map;
  RunDialog(kDialogKindModal, prism ? kPrismDialog : kMap3DDialog, kDialogStyle, prism ? PrismDialogProc : Map3DDialogProc,
            &p);
  if (!p.accepted) return 1;
  return RunStatementText(p.statement.c_str(), 1);
}

// ---- Properties ----------------------------------------------------------------------------

struct PropertiesParams {
  FwObject window = 0;
  // A snapshot taken before the dialog opens. The procedure uses it to fill the fields and to tell
  // a grid map from a prism map, and does not write to it.
  Map3DSettings settings;
  // Working copies that the colour buttons change. The window sees them when OK sends them on, so
  // Cancel needs no undoing.
  std::uint32_t light = 0xFFFFFF, background = 0xFFFFFF;
  std::string expression;
  bool accepted = false;
};

void SetDouble(FwObject dialog, int id, double v) {
  char text[64];
  // Fifteen digits keep ordinary decimals short: 0.1 is shown as 0.1, where seventeen would show
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.15g", v);
  SetText(dialog, id, text);
}

// Serves two dialog templates, one for grid maps and one for prism maps. The kind decides which
// controls may be touched: light position and resolution for a grid, the value combo for a prism
// map.
int PropertiesProc(FwObject dialog, FwEvent *event) {
  auto *p = static_cast<PropertiesParams *>(GetWinData(dialog));
  const Map3DSettings &s = p->settings;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetDouble(dialog, kScale, s.zScale);
    if (s.kind == kMap3DGrid) {
      for (int k = 0; k < 3; ++k) SetDouble(dialog, kLightX + k, s.lightPosition[k]);
      SetDialogLong(dialog, kResX, s.resolution[0]);
      SetDialogLong(dialog, kResY, s.resolution[1]);
    } else {
      FwObject combo = GetDlgCtl(dialog, kValue);
      ClearList(combo);
      int chosen = -1;
      for (int c = 0; s.table && c < s.table->columnCount; ++c) {
        char name[64] = "";
        MakeColumnName(s.table, c, name, sizeof name);
        if (!name[0]) continue;
        const int at = AddListItem(combo, -1, name);
        if (p->expression == name) chosen = at;
      }
      // The present expression is not a plain column name, so it gets an entry of its own and can
      // be shown as the selected one.
      if (chosen < 0) chosen = AddListItem(combo, -1, p->expression.c_str());
      // Added last, because the OK branch recognises this entry by its being the final index.
      AddListItem(combo, -1, LoadResString(kTextExpression));
      SetListSel(combo, chosen, 1);
    }
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (static_cast<int>(event->param)) {
    case kFwOk: {
      // Collected locally while the fields are checked, so a field that fails further down drops
      // the whole change and leaves the window as it was.
      Map3DChange change;
      if (!GetDialogDoubleInRange(dialog, kScale, &change.zScale, 0, 1e300)) break;
      change.hasScale = true;
      change.hasLightColour = change.hasBackground = true;
      change.lightColour = p->light;
      change.background = p->background;
      if (s.kind == kMap3DGrid) {
        // Sent even when unchanged: ChangeMap3DWindow compares the two numbers with the present
        // ones and rebuilds the surfaces only if one differs.
        if (!GetDialogLongInRange(dialog, kResX, &change.resolution[0], 2, 2147483647) ||
            !GetDialogLongInRange(dialog, kResY, &change.resolution[1], 2, 2147483647) ||
            !GetDialogDoubleInRange(dialog, kLightX, &change.lightPosition[0], -1e300, 1e300) ||
            !GetDialogDoubleInRange(dialog, kLightY, &change.lightPosition[1], -1e300, 1e300) ||
            !GetDialogDoubleInRange(dialog, kLightZ, &change.lightPosition[2], -1e300, 1e300))
          break;
        change.hasResolution = change.hasLightPosition = true;
      } else {
        FwObject combo = GetDlgCtl(dialog, kValue);
        const int i = GetListSelIndex(combo);
        char text[256] = "";
        if (i >= 0) GetListItemText(combo, i, text, sizeof text);
        // With the Expression entry selected, the editor opens at OK, starting from the present
        // expression. Cancelling it, or having no table to edit against, abandons this OK and
        // keeps the dialog open.
        if (i == GetComboCount(dialog, kValue) - 1) {
          std::snprintf(text, sizeof text, "%s", p->expression.c_str());
          TableRecord *t = s.table;
          if (!t || !EditExpression(text, sizeof text, &t, 1, 0)) break;
        }
        // An unchanged expression runs no statement, which spares binding it again and rereading
        // the prisms. The relabelling comes before the other changes, so if the statement fails
        // none of them has been made.
        if (text != p->expression) {
          // Compiled here as typed; bound to the table by the change.
          std::string statement = std::string("Set Map3D Window ") + std::to_string(static_cast<long>(p->window)) +
                                  " Label With " + text;
          if (!RunStatementText(statement.c_str(), 1)) break;
        }
      }
      if (!ChangeMap3DWindow(p->window, &change)) {
        ReportErrors(1);
        break;
      }
      p->accepted = true;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    case kLightColour: RunColourDialog(&p->light); break;
    case kBackground: RunColourDialog(&p->background); break;
    default: break;
  }
  return 0;
}

// ---- View ----------------------------------------------------------------------------------

constexpr int kApply = 28;
// The camera buttons lie in 30 to 49: 30-37 rotate, 38 resets, 40-47 pan, 48 and 49 zoom. ViewProc
// redraws the preview by that range alone, so another camera button needs an id inside it.
constexpr int kReset = 38;
constexpr int kZoomIn = 48, kZoomOut = 49;

constexpr int kPreview = 39;

struct ViewParams {
  FwObject window = 0;
  // The dialog's own camera, which the buttons move. The window keeps its view until ApplyView
  // sends this one.
  Map3DViewCamera camera{};
  // The camera as the dialog opened. Apply does not update it, so Reset goes back to the opening
  // view even after a view has been applied.
  Map3DViewCamera home{};
  FwObject preview = 0;   // the preview's picture, drawn off screen at the control's size
  bool accepted = false;
};

// The scene as the dialog's camera sees it, drawn again and shown in the preview control
// (which keeps a copy of its own). False when it cannot be drawn.
bool UpdatePreview(FwObject dialog, ViewParams *p) {
  // The picture is made on the first call, at the control's size, and drawn over by later calls.
  // RunMap3DViewDialog destroys it once the dialog has closed.
  if (!p->preview) {
    int rect[4] = {0, 0, 0, 0};
    GetControlSize(dialog, kPreview, rect);
    if (rect[2] - rect[0] < 1 || rect[3] - rect[1] < 1) return false;
    p->preview = CreateImageDrawTarget(rect[2] - rect[0], rect[3] - rect[1]);
    if (!p->preview) return false;
  }
  // This borrows the scene's camera and puts it back, so the window's own view is not altered by a
  // preview.
  if (!DrawMap3DViewPreview(p->window, p->camera, p->preview)) return false;
  BitmapHandle copy = CopyDialogBitmap(static_cast<BitmapHandle>(p->preview));
  BitmapRecord *record = MakeBitmapRecord(&copy);
  if (!record) return false;
  // The first call sets up the control as a picture button; later calls only exchange its bitmap.
  if (FindBitmapButton(dialog, kPreview)) ReplaceButtonBitmap(dialog, kPreview, &record);
  else SetButtonBitmap(dialog, kPreview, &record, 0, 0, kButtonPicture);
  FreeBitmapRecord(&record);
  return true;
}

// Sends position, focal point and view-up together. ChangeMap3DWindow refuses a camera standing on
// its focal point or a view-up along the line of sight, and false is returned with the errors
// still to be reported.
bool ApplyView(const ViewParams &p) {
  Map3DChange change;
  change.hasPosition = change.hasFocal = change.hasOrientation = true;
  std::memcpy(change.position, p.camera.position, sizeof change.position);
  std::memcpy(change.focal, p.camera.focal, sizeof change.focal);
  // The size is that of viewUp, since orientation is the longer array: ChangeMap3DWindow reads a
  // clipping range from its elements 6 and 7, which are left here as Map3DChange starts them. The
  // clipping is reset there at the end anyway.
  std::memcpy(change.orientation, p.camera.viewUp, sizeof p.camera.viewUp);
  return ChangeMap3DWindow(p.window, &change) != 0;
}

int ViewCommand(FwObject dialog, ViewParams *p, int id);

int ViewProc(FwObject dialog, FwEvent *event) {
  auto *p = static_cast<ViewParams *>(GetWinData(dialog));
  if (event->code == kFwEventCreate) {
    // A dialog whose preview cannot be made closes at once, changing nothing.
    if (!UpdatePreview(dialog, p)) {
      CloseDialogWindow(dialog);
      return 0;
    }
    CenterDialog(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = static_cast<int>(event->param);
  // The command runs first, so the preview drawn after it shows the moved camera. OK, Cancel and
  // Apply have ids below 30 and skip the redraw, so a dialog that has just been closed is not
  // drawn into.
  const int answer = ViewCommand(dialog, p, id);
  // The camera buttons (rotate, reset, pan, zoom): the preview shows the new view.
  if (id >= 30 && id <= 49) UpdatePreview(dialog, p);
  return answer;
}

int ViewCommand(FwObject dialog, ViewParams *p, int id) {
  // The rotate buttons: elevation and azimuth steps of 5 degrees.
  static const int kTurns[8][2] = {{-5, 0}, {0, -5}, {5, 0}, {0, 5}, {-5, -5}, {-5, 5}, {5, -5}, {5, 5}};
  // The pan buttons: steps of 5 pixels.
  static const int kPans[8][2] = {{0, -5}, {5, 0}, {0, 5}, {-5, 0}, {5, -5}, {-5, -5}, {5, 5}, {-5, 5}};
  if (id >= 30 && id <= 37) {
    // Button 30 holds {-5, 0} and makes one turn; button 37 holds {5, 5} and makes two, elevation
    // first and then azimuth. A zero step is skipped.
    const int *t = kTurns[id - 30];
    if (t[0]) TurnMap3DViewCamera(p->window, &p->camera, 2, t[0]);
    if (t[1]) TurnMap3DViewCamera(p->window, &p->camera, 1, t[1]);
    return 0;
  }
  if (id >= 40 && id <= 47) {
    // The pixels are measured against the 3D window's height, not the preview's: in a window 480
    // pixels high a step of 5 shifts the view by about one per cent of its height.
    PanMap3DViewCamera(p->window, &p->camera, kPans[id - 40][0], kPans[id - 40][1]);
    return 0;
  }
  switch (id) {
    case kReset: p->camera = p->home; break;
    // The two zoom factors are reciprocals, so zooming in and then out restores the view, apart
    // from rounding.
    case kZoomIn: TurnMap3DViewCamera(p->window, &p->camera, 6, 1.2); break;
    case kZoomOut: TurnMap3DViewCamera(p->window, &p->camera, 6, 1 / 1.2); break;
    case kFwOk:
    case kApply:
      // OK and Apply share this step. A refused view is reported and leaves the dialog open in
      // both cases; after a success only OK closes it.
      if (!ApplyView(*p)) {
        ReportErrors(1);
        break;
      }
      if (id == 1) {
        p->accepted = true;
        CloseDialogWindow(dialog);
      }
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
    case kHelp: ShowHelpById(1, GetCurrentDialogId()); break;
    default: break;
  }
  return 0;
}

}  // namespace

// Returns 0 when the window has no 3D scene to read settings from, and otherwise 1, whether the
// user accepted or cancelled, as the changes are made inside the dialog.
int RunMap3DPropertiesDialog(FwObject window) {
  PropertiesParams p;
  p.window = window;
  if (!GetMap3DSettings(window, &p.settings)) return 0;
  // Copied out of the snapshot, so that the edited values can be compared with it or thrown away.
  p.expression = p.settings.expression;
  p.light = p.settings.lightColour;
  p.background = p.settings.background;
  RunDialog(kDialogKindModal, p.settings.kind == kMap3DGrid ? 7501 : 7504, kDialogStyle, PropertiesProc, &p);
  return 1;
}

// Takes the scene's camera as both the working and the home camera, and returns 0 if there is
// none.
int RunMap3DViewDialog(FwObject window) {
  ViewParams p;
  p.window = window;
  if (!GetMap3DViewCamera(window, &p.camera)) return 0;
  p.home = p.camera;
  RunDialog(kDialogKindModal, 7502, kDialogStyle, ViewProc, &p);
  // Freed only after the modal dialog has returned, because its buttons draw into this picture
  // until then. It is zero when the preview could not be made.
  if (p.preview) DestroyDrawTarget(p.preview);
  return 1;
}

int RunCreateMap3DDialog(FwObject map) { return RunCreateDialog(map, false); }
int RunCreatePrismMapDialog(FwObject map) { return RunCreateDialog(map, true); }

}  // namespace cv
