// The print options of a window, from the print dialog's Options button: how large the
// picture is on the page (the window's size, fitted to the page, filling it, or a size of
// the user's), for maps also the printed scale, for browsers the rows printed. Each dialog
// edits a copy of the job's page settings; OK puts the copy in their place, Cancel drops it.
// Sizes are typed in paper units and kept in the printer's device pixels, clamped to at
// least 1 and at most 10000 inches. A field typed updates the others as the user types;
// its number is checked again on OK, where one that is not positive keeps the dialog open.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "output/window_print.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "settings/preferences.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kCtlHelp = 99;
constexpr std::int32_t kAllRows = 0x7fffffff;

// Controls of the browser options (1720).
constexpr int kCtlAllRows = 13, kCtlRowRange = 14, kCtlFirstRow = 15, kCtlLastRow = 16;
// Of the graph options (1721): fit modes 0..3 are the buttons 13..16.
constexpr int kCtlGraphSameSize = 13, kCtlGraphCustom = 16, kCtlGraphWidth = 17,
              kCtlGraphWidthUnit = 18, kCtlGraphHeight = 19, kCtlGraphHeightUnit = 20;
// Of the map options (1722).
constexpr int kCtlKeepProportions = 13, kCtlStretch = 14, kCtlMapSameSize = 15, kCtlMapFit = 16,
              kCtlMapCustom = 17, kCtlMapWidth = 18, kCtlMapWidthUnit = 19, kCtlMapHeight = 20,
              kCtlMapHeightUnit = 21, kCtlScaleLabel = 22, kCtlScale = 23, kCtlScaleUnit = 24;
// Of the 3D map options (1745).
constexpr int kCtl3DFit = 13, kCtl3DCustom = 14, kCtl3DWidth = 15, kCtl3DHeight = 16,
              kCtl3DWidthUnit = 17, kCtl3DHeightUnit = 18;

constexpr double kMinInches = 1, kMaxInches = 10000;

struct OptionsState {
  PrintSettings work{};
  unsigned dialog = 0;
  int paperUnit = kUnitInch;
  bool filling = false;    // the dialog writes its own fields: not the user's typing
  bool accepted = false;
  bool typed[3] = {};      // width, height, scale fields typed since they were shown
  // Maps: the view's width in the map's distance unit, and the scale as a ratio.
  double zoom = 0;
  int mapUnit = kUnitMile;
  bool ratio = false;
  double paperInMap = 1;   // one paper unit in the map's distance unit
};

std::string Number(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

std::string UnitWord(int unit) {
  char word[64] = "";
  UnitKeyword(unit, word, sizeof word);
  return word;
}

void SetField(FwObject dialog, OptionsState *st, int id, const std::string &text) {
  st->filling = true;
  SetDialogText(dialog, id, text.c_str());
  st->filling = false;
}

void ShowSize(FwObject dialog, OptionsState *st, int id, int pixels, int resolution) {
  SetField(dialog, st, id, Number(PrintSizeFromPixels(pixels, st->paperUnit, resolution)));
}

// The number typed into a field, quietly: false while it is no positive number yet.
bool TypedPositive(FwObject dialog, int id, double *out) {
  char text[64] = "";
  GetDialogText(dialog, id, text, sizeof text);
  char *end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v) || v <= 0) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

int WindowWidth(const PrintSettings &s) { return std::max(1, s.windowWidth); }
int WindowHeight(const PrintSettings &s) { return std::max(1, s.windowHeight); }

// The height that keeps the window's proportions for an image width, and the other way.
int HeightForWidth(const PrintSettings &s, int width) {
  return static_cast<int>(std::lround(static_cast<double>(width) * WindowHeight(s) / WindowWidth(s)));
}
int WidthForHeight(const PrintSettings &s, int height) {
  return static_cast<int>(std::lround(static_cast<double>(height) * WindowWidth(s) / WindowHeight(s)));
}

void SetUnitLabels(FwObject dialog, const OptionsState &st, int widthUnit, int heightUnit) {
  const std::string word = UnitWord(st.paperUnit);
  SetDialogText(dialog, widthUnit, word.c_str());
  SetDialogText(dialog, heightUnit, word.c_str());
}

// OK: the fields typed must hold positive numbers (a message, and the dialog stays open).
bool TypedFieldsValid(FwObject dialog, OptionsState *st, const int ids[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!st->typed[i] || !ids[i]) continue;
    double v = 0;
    if (!GetDialogPositiveDouble(dialog, ids[i], &v)) return false;
  }
  return true;
}

// The common answers: OK keeps the copy, Cancel drops it, Help opens the dialog's help.
int CommonCommand(FwObject dialog, OptionsState *st, int id) {
  switch (id) {
    case kFwOk:
      st->accepted = true;
      CloseDialogWindow(dialog);
      return 1;
    case kFwCancel: CloseDialogWindow(dialog); return 1;
    case kCtlHelp: ShowHelpById(1, st->dialog); return 1;
    default: return 0;
  }
}

// ---- Browsers: the rows printed ---------------------------------------------------------------

void ShowRow(FwObject dialog, OptionsState *st, int id, std::int32_t row, std::int32_t unset) {
  SetField(dialog, st, id, row == unset ? std::string() : std::to_string(row));
}

// A row number typed: a whole number from 1 is kept and chooses the range; anything else
// empties the field, and the row falls back to its default.
void TakeRow(FwObject dialog, OptionsState *st, int id) {
  char text[32] = "";
  GetDialogText(dialog, id, text, sizeof text);
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  const bool valid = end != text && *end == '\0' && v >= 1 && v <= kAllRows;
  std::int32_t &row = id == kCtlFirstRow ? st->work.firstRow : st->work.lastRow;
  if (valid) {
    row = static_cast<std::int32_t>(v);
    st->work.rowRange = 1;
    CheckRadioInGroup(dialog, kCtlRowRange, kCtlAllRows, kCtlRowRange);
    return;
  }
  row = id == kCtlFirstRow ? 1 : kAllRows;
  if (text[0]) SetField(dialog, st, id, "");
}

int BrowserOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<OptionsState *>(GetWinData(dialog));
  if (!st) return 0;
  PrintSettings &w = st->work;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    // A browser prints over the whole printable area, page after page.
    GetPrintableArea(&w, &w.imageWidth, &w.imageHeight, nullptr, nullptr);
    CheckRadioInGroup(dialog, w.rowRange ? kCtlRowRange : kCtlAllRows, kCtlAllRows, kCtlRowRange);
    ShowRow(dialog, st, kCtlFirstRow, w.rowRange ? w.firstRow : 1, w.rowRange ? 0 : 1);
    ShowRow(dialog, st, kCtlLastRow, w.lastRow, kAllRows);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (CommonCommand(dialog, st, id)) return 0;
  switch (id) {
    case kCtlAllRows:
      w.rowRange = 0;
      w.firstRow = 1;
      w.lastRow = kAllRows;
      CheckRadioInGroup(dialog, kCtlAllRows, kCtlAllRows, kCtlRowRange);
      SetField(dialog, st, kCtlFirstRow, "");
      SetField(dialog, st, kCtlLastRow, "");
      break;
    case kCtlRowRange:
      w.rowRange = 1;
      CheckRadioInGroup(dialog, kCtlRowRange, kCtlAllRows, kCtlRowRange);
      break;
    case kCtlFirstRow:
    case kCtlLastRow:
      if (event->a == kFwNotifyChange && !st->filling) TakeRow(dialog, st, id);
      break;
    default: break;
  }
  return 0;
}

// ---- Graphs: fit mode and size ----------------------------------------------------------------

void UpdateGraphPrintSize(FwObject dialog, OptionsState *st, bool show) {
  ComputePrintOptions(&st->work);
  if (!show) return;
  CheckRadioInGroup(dialog, kCtlGraphSameSize + st->work.fitMode, kCtlGraphSameSize, kCtlGraphCustom);
  ShowSize(dialog, st, kCtlGraphWidth, st->work.imageWidth, st->work.xResolution);
  ShowSize(dialog, st, kCtlGraphHeight, st->work.imageHeight, st->work.yResolution);
  st->typed[0] = st->typed[1] = false;
}

int GraphOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<OptionsState *>(GetWinData(dialog));
  if (!st) return 0;
  PrintSettings &w = st->work;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetUnitLabels(dialog, *st, kCtlGraphWidthUnit, kCtlGraphHeightUnit);
    UpdateGraphPrintSize(dialog, st, true);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (id == kFwOk) {
    static const int kFields[3] = {kCtlGraphWidth, kCtlGraphHeight, 0};
    if (!TypedFieldsValid(dialog, st, kFields)) return 0;
  }
  if (CommonCommand(dialog, st, id)) return 0;
  if (id >= kCtlGraphSameSize && id <= kCtlGraphCustom) {
    const int mode = id - kCtlGraphSameSize;
    if (mode != w.fitMode) {
      w.fitMode = static_cast<std::int16_t>(mode);
      UpdateGraphPrintSize(dialog, st, true);
    }
    return 0;
  }
  if ((id == kCtlGraphWidth || id == kCtlGraphHeight) && event->a == kFwNotifyChange && !st->filling) {
    // Each side on its own: the other keeps its size.
    double v = 0;
    st->typed[id == kCtlGraphWidth ? 0 : 1] = true;
    if (!TypedPositive(dialog, id, &v)) return 0;
    if (id == kCtlGraphWidth) w.imageWidth = PrintSizeToPixels(v, st->paperUnit, w.xResolution);
    else w.imageHeight = PrintSizeToPixels(v, st->paperUnit, w.yResolution);
    w.fitMode = 3;
    CheckRadioInGroup(dialog, kCtlGraphCustom, kCtlGraphSameSize, kCtlGraphCustom);
  }
  return 0;
}

// ---- Maps: proportions, size and printed scale ------------------------------------------------

// The map's printed scale in map distance per paper unit: the view's width over the
// image's width on paper (the view fills the image across).
double PrintedScale(const OptionsState &st) {
  const double width = PrintSizeFromPixels(std::max(1, st.work.imageWidth), st.paperUnit,
                                           st.work.xResolution);
  return width > 0 ? st.zoom / width : 0;
}

void ShowMapFields(FwObject dialog, OptionsState *st, int except) {
  const PrintSettings &w = st->work;
  if (except != kCtlMapWidth) ShowSize(dialog, st, kCtlMapWidth, w.imageWidth, w.xResolution);
  if (except != kCtlMapHeight) ShowSize(dialog, st, kCtlMapHeight, w.imageHeight, w.yResolution);
  if (except != kCtlScale) {
    const double scale = PrintedScale(*st);
    SetField(dialog, st, kCtlScale, Number(st->ratio ? scale / st->paperInMap : scale));
  }
}

void UpdateMapPrintSize(FwObject dialog, OptionsState *st, bool show) {
  PrintSettings &w = st->work;
  if (w.fitMode != 3) ComputePrintOptions(&w);
  if (!show) return;
  const int mode = w.fitMode == 0 ? kCtlMapSameSize : w.fitMode == 3 ? kCtlMapCustom : kCtlMapFit;
  CheckRadioInGroup(dialog, mode, kCtlMapSameSize, kCtlMapCustom);
  CheckRadioInGroup(dialog, w.stretch ? kCtlStretch : kCtlKeepProportions, kCtlKeepProportions, kCtlStretch);
  ShowMapFields(dialog, st, 0);
  st->typed[0] = st->typed[1] = st->typed[2] = false;
}

void TakeMapField(FwObject dialog, OptionsState *st, int id) {
  PrintSettings &w = st->work;
  double v = 0;
  st->typed[id == kCtlMapWidth ? 0 : id == kCtlMapHeight ? 1 : 2] = true;
  if (!TypedPositive(dialog, id, &v)) return;
  const bool keep = !w.stretch;
  if (id == kCtlMapWidth) {
    w.imageWidth = PrintSizeToPixels(v, st->paperUnit, w.xResolution);
    if (keep) w.imageHeight = HeightForWidth(w, w.imageWidth);
  } else if (id == kCtlMapHeight) {
    w.imageHeight = PrintSizeToPixels(v, st->paperUnit, w.yResolution);
    if (keep) w.imageWidth = WidthForHeight(w, w.imageHeight);
  } else {
    // The scale's map distance per paper unit gives the image's width on paper.
    const double scale = std::max(1e-9, st->ratio ? v * st->paperInMap : v);
    w.imageWidth = PrintSizeToPixels(st->zoom / scale, st->paperUnit, w.xResolution);
    if (keep) w.imageHeight = HeightForWidth(w, w.imageWidth);
  }
  w.fitMode = 3;
  CheckRadioInGroup(dialog, kCtlMapCustom, kCtlMapSameSize, kCtlMapCustom);
  ShowMapFields(dialog, st, id);
}

int MapOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<OptionsState *>(GetWinData(dialog));
  if (!st) return 0;
  PrintSettings &w = st->work;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetUnitLabels(dialog, *st, kCtlMapWidthUnit, kCtlMapHeightUnit);
    char label[160] = "";
    if (st->ratio) {
      std::snprintf(label, sizeof label, "%s", LoadResString(kMsgPrintScaleRatioLabel));
      SetDialogText(dialog, kCtlScaleUnit, "");
    } else {
      std::snprintf(label, sizeof label, LoadResString(kMsgPrintScaleLabel), UnitWord(st->paperUnit).c_str());
      SetDialogText(dialog, kCtlScaleUnit, UnitWord(st->mapUnit).c_str());
    }
    SetDialogText(dialog, kCtlScaleLabel, label);
    UpdateMapPrintSize(dialog, st, true);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (id == kFwOk) {
    static const int kFields[3] = {kCtlMapWidth, kCtlMapHeight, kCtlScale};
    if (!TypedFieldsValid(dialog, st, kFields)) return 0;
  }
  if (CommonCommand(dialog, st, id)) return 0;
  switch (id) {
    case kCtlKeepProportions:
    case kCtlStretch:
      w.stretch = id == kCtlStretch ? 1 : 0;
      if (w.fitMode == 0) w.fitMode = 2;
      if (w.fitMode == 3 && !w.stretch) w.imageHeight = HeightForWidth(w, w.imageWidth);
      UpdateMapPrintSize(dialog, st, true);
      break;
    case kCtlMapSameSize:
      w.fitMode = 0;
      w.stretch = 0;
      UpdateMapPrintSize(dialog, st, true);
      break;
    case kCtlMapFit:
      w.fitMode = 2;
      UpdateMapPrintSize(dialog, st, true);
      break;
    case kCtlMapCustom:
      w.fitMode = 3;
      UpdateMapPrintSize(dialog, st, true);
      break;
    case kCtlMapWidth:
    case kCtlMapHeight:
    case kCtlScale:
      if (event->a == kFwNotifyChange && !st->filling) TakeMapField(dialog, st, id);
      break;
    default: break;
  }
  return 0;
}

// ---- 3D maps: fitted or a custom size in the window's proportions -----------------------------

void Update3DPrintSize(FwObject dialog, OptionsState *st, bool show) {
  PrintSettings &w = st->work;
  int aw = 1, ah = 1;
  GetPrintableArea(&w, &aw, &ah, nullptr, nullptr);
  const double r = std::min(static_cast<double>(aw) / WindowWidth(w), static_cast<double>(ah) / WindowHeight(w));
  const int fitW = static_cast<int>(std::lround(r * WindowWidth(w)));
  const int fitH = static_cast<int>(std::lround(r * WindowHeight(w)));
  // A custom size the page cannot hold is fitted to it.
  if (w.imageWidth > fitW || w.imageHeight > fitH) w.fitMode = 1;
  if (w.fitMode != 3) {
    w.fitMode = 1;
    w.imageWidth = fitW;
    w.imageHeight = fitH;
  }
  if (!show) return;
  CheckRadioInGroup(dialog, w.fitMode == 3 ? kCtl3DCustom : kCtl3DFit, kCtl3DFit, kCtl3DCustom);
  ShowSize(dialog, st, kCtl3DWidth, w.imageWidth, w.xResolution);
  ShowSize(dialog, st, kCtl3DHeight, w.imageHeight, w.yResolution);
  st->typed[0] = st->typed[1] = false;
}

int Map3DOptionsProc(FwObject dialog, FwEvent *event) {
  auto *st = static_cast<OptionsState *>(GetWinData(dialog));
  if (!st) return 0;
  PrintSettings &w = st->work;
  if (event->code == kFwEventCreate) {
    CenterDialog(dialog);
    SetUnitLabels(dialog, *st, kCtl3DWidthUnit, kCtl3DHeightUnit);
    Update3DPrintSize(dialog, st, true);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  if (id == kFwOk) {
    static const int kFields[3] = {kCtl3DWidth, kCtl3DHeight, 0};
    if (!TypedFieldsValid(dialog, st, kFields)) return 0;
    Update3DPrintSize(dialog, st, false);
  }
  if (CommonCommand(dialog, st, id)) return 0;
  switch (id) {
    case kCtl3DFit:
    case kCtl3DCustom:
      w.fitMode = id == kCtl3DCustom ? 3 : 1;
      Update3DPrintSize(dialog, st, true);
      break;
    case kCtl3DWidth:
    case kCtl3DHeight: {
      if (event->a != kFwNotifyChange || st->filling) break;
      double v = 0;
      st->typed[id == kCtl3DWidth ? 0 : 1] = true;
      if (!TypedPositive(dialog, id, &v)) break;
      if (id == kCtl3DWidth) {
        w.imageWidth = PrintSizeToPixels(v, st->paperUnit, w.xResolution);
        w.imageHeight = HeightForWidth(w, w.imageWidth);
        ShowSize(dialog, st, kCtl3DHeight, w.imageHeight, w.yResolution);
      } else {
        w.imageHeight = PrintSizeToPixels(v, st->paperUnit, w.yResolution);
        w.imageWidth = WidthForHeight(w, w.imageHeight);
        ShowSize(dialog, st, kCtl3DWidth, w.imageWidth, w.xResolution);
      }
      w.fitMode = 3;
      CheckRadioInGroup(dialog, kCtl3DCustom, kCtl3DFit, kCtl3DCustom);
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace

int PrintSizeToPixels(double paperSize, int paperUnit, int resolution) {
  double inches = paperSize;
  if (paperUnit != kUnitInch) ConvertUnits(&inches, kUnitInch, paperSize, paperUnit);
  if (!std::isfinite(inches)) inches = kMaxInches;
  inches = std::clamp(inches, kMinInches, kMaxInches);
  return static_cast<int>(std::lround(inches * std::max(1, resolution)));
}

double PrintSizeFromPixels(int pixels, int paperUnit, int resolution) {
  const double inches = static_cast<double>(pixels) / std::max(1, resolution);
  if (paperUnit == kUnitInch) return inches;
  double out = inches;
  ConvertUnits(&out, paperUnit, inches, kUnitInch);
  return out;
}

bool HasPrintOptionsDialog(int windowType) {
  return windowType == kWinMap || windowType == kWinBrowser || windowType == kWinGraph ||
         windowType == kWin3DMap;
}

int RunPrintOptionsDialog(PrintSettings *settings) {
  if (!settings || !HasPrintOptionsDialog(settings->windowType)) return 0;
  OptionsState st;
  st.work = *settings;
  // The copy prints every page unless the print dialog says otherwise on its own OK.
  st.work.firstPage = 1;
  st.work.lastPage = 0x7fffffff;
  const int paper = GetCurrentUnits(kCurrentPaperUnits);
  st.paperUnit = paper < 0 ? kUnitInch : paper;
  FwEventProc proc = nullptr;
  switch (settings->windowType) {
    case kWinBrowser:
      st.dialog = kBrowserPrintOptionsDialog;
      proc = BrowserOptionsProc;
      break;
    case kWinGraph:
      st.dialog = kGraphPrintOptionsDialog;
      proc = GraphOptionsProc;
      break;
    case kWin3DMap:
      st.dialog = kMap3DPrintOptionsDialog;
      proc = Map3DOptionsProc;
      break;
    default: {
      st.dialog = kMapPrintOptionsDialog;
      proc = MapOptionsProc;
      MapWindowRecord *map = GetMapRecord(settings->window);
      if (!map) return 0;
      DblPoint centre{};
      GetMapCentreZoom(map, &centre, &st.zoom);
      st.mapUnit = map->distanceFormat.unit;
      if (MapScalesAsRatios()) {
        ConvertUnits(&st.paperInMap, st.mapUnit, 1.0, st.paperUnit);
        st.ratio = std::isfinite(st.paperInMap) && st.paperInMap > 0;
      }
      break;
    }
  }
  RunDialog(kDialogKindModal, st.dialog, kDialogStyle, proc, &st);
  if (!st.accepted) return 0;
  *settings = st.work;
  return 1;
}

}  // namespace cv
