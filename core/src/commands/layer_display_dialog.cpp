// Layer Control's Display button: the display options of one working layer (template 4491
// for a vector layer, 4490 for an image or grid layer) on a private edit copy: the style
// override and its styles, the zoom range shown in the map's distance unit, arrows, nodes,
// centroids and transparency, and an image layer's own display settings, set in the image
// adjustment window over this dialog. OK puts the copy into the working layer; Cancel
// leaves it.
#include "commands/layer_display_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "rasters/image_adjustment_window.h"
#include "tables/open_tables.h"
#include "rasters/raster_images.h"
#include "rasters/raster_tables.h"
#include "foundation/res_string.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "webservices/wms/wms_tables.h"

namespace cv {

namespace {

constexpr unsigned kVectorDialog = 4491;
constexpr unsigned kImageDialog = 4490;
constexpr unsigned kTitleFormat = 2062;   // "%s Display"

enum DisplayControl : int {
  kCtlOverride = 7, kCtlZoomLimited = 9, kCtlZoomMin = 11, kCtlUnitMin = 12, kCtlZoomMax = 14, kCtlUnitMax = 15,
  kCtlArrows = 16, kCtlNodes = 17, kCtlCentroids = 18, kCtlRegionStyle = 20, kCtlLineStyle = 21, kCtlSymbol = 22,
  kCtlFont = 23, kCtlImageStyles = 24, kCtlHelp = 25, kCtlTransparency = 29,
};

// The web map layer's picture the adjustment window previews: its whole bounds at this size.
constexpr int kWmsPreviewSize = 500;

// The part of a layer the dialog edits.
struct EditCopy {
  std::uint8_t displayMode;
  std::uint32_t flags;
  StyleSet global;
  double zoomMin, zoomMax;  // in the dialog's unit
  std::uint16_t zoomUnit;
  std::int16_t alpha;
  // An image layer's display settings: its own, else the table's; edited marks a change made
  // in the adjustment window.
  RasterDisplaySettings raster;
  bool rasterEdited;
};

struct DisplayState {
  LayerRecord *layer;
  MapWindowRecord *map;
  EditCopy edit;
  bool visible;
  bool vector;
  bool accepted = false;
  // While the adjustment window shows the layer's settings: the table's own, put back when
  // it closes.
  RasterDisplaySettings tableDisplay{};
  RasterTableRecord *previewed = nullptr;
  // A web map layer's preview: the image opened on its table's record while the window
  // shows it (the record's own put back after), and whether the layer holds a fetched one.
  bool wmsOpened = false;
  RasterImageState *wmsSaved = nullptr;
  bool wmsRequested = false;
};

bool IsImage(const LayerRecord *l) { return l->table && (IsRasterOrGridTable(l->table) || IsWmsTable(l->table)); }

std::string Number(double d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", d);
  return text;
}

void Refresh(FwObject dialog, DisplayState *s) {
  const EditCopy &e = s->edit;
  const bool override = e.displayMode == kLayerDisplayGlobal;
  SetCtlChecked(GetDlgCtl(dialog, kCtlOverride), override);
  for (int id : {int{kCtlRegionStyle}, int{kCtlLineStyle}, int{kCtlSymbol}, int{kCtlFont}})
    EnableWin(GetDlgCtl(dialog, id), override && s->vector);
  if (FwObject styles = GetDlgCtl(dialog, kCtlImageStyles)) EnableWin(styles, override && !s->vector);
  const bool limited = (e.flags & kLayerZoomLayering) != 0;
  SetCtlChecked(GetDlgCtl(dialog, kCtlZoomLimited), limited);
  for (int id = 10; id <= 15; ++id) EnableWin(GetDlgCtl(dialog, id), limited);
  SetWinText(GetDlgCtl(dialog, kCtlZoomMin), limited ? Number(e.zoomMin).c_str() : "");
  SetWinText(GetDlgCtl(dialog, kCtlZoomMax), limited ? Number(e.zoomMax).c_str() : "");
  SetCtlChecked(GetDlgCtl(dialog, kCtlArrows), (e.flags & kLayerArrows) != 0);
  SetCtlChecked(GetDlgCtl(dialog, kCtlNodes), (e.flags & kLayerNodes) != 0);
  SetCtlChecked(GetDlgCtl(dialog, kCtlCentroids), (e.flags & kLayerCentroids) != 0);
  const int percent = static_cast<int>(std::lround((255 - e.alpha) / 2.55));
  SetWinText(GetDlgCtl(dialog, kCtlTransparency), std::to_string(percent).c_str());
}

void ToggleFlag(DisplayState *s, std::uint32_t bit) { s->edit.flags ^= bit; }

// The adjustment window closed: what it kept becomes the layer's settings, and the table
// shows its own again.
int RestoreRasterPreview(void *context, int keep) {
  auto *s = static_cast<DisplayState *>(context);
  RasterTableRecord *raster = s ? s->previewed : nullptr;
  if (!raster) return 0;
  if (keep) {
    CopyRasterDisplaySettings(&s->edit.raster, &raster->display);
    s->edit.rasterEdited = true;
  }
  const RasterDisplaySettings &own = s->tableDisplay;
  CopyRasterDisplaySettingsBack(&own, &raster->display);
  SetRasterColorMode(raster->image, own.grey ? 0 : 1);
  SetRasterBrightnessContrast(raster->image, own.contrast, own.brightness);
  SetRasterTransparency(raster->image, own.transparency, own.transparentColour);
  if (s->wmsOpened) {
    if (raster->image) CloseRasterImage(raster);
    raster->image = s->wmsSaved;
    s->wmsSaved = nullptr;
    s->wmsOpened = false;
  }
  s->previewed = nullptr;
  return 1;
}

// A web map layer's picture for the adjustment window: the layer's whole bounds fetched
// small (once while the dialog is open) and opened on its table's record in place of what
// the record holds.
bool OpenWmsPreview(DisplayState *s, RasterTableRecord *raster, char *path, int size) {
  s->wmsRequested = true;
  if (!GetWmsTableHooks().preview(s->layer, kWmsPreviewSize, kWmsPreviewSize, path, size)) {
    ReportErrors(0);
    return false;
  }
  RasterImageState *saved = raster->image;
  raster->image = nullptr;
  if (!OpenRasterImage(path, raster)) {
    raster->image = saved;
    ReportErrors(0);
    return false;
  }
  s->wmsSaved = saved;
  s->wmsOpened = true;
  return true;
}

void ReleaseWmsPreview(DisplayState *s) {
  if (s->wmsRequested) GetWmsTableHooks().releaseLayer(s->layer);
  s->wmsRequested = false;
}

// The image adjustment window on the layer's settings, this dialog its parent.
void AdjustImageStyles(FwObject dialog, DisplayState *s) {
  TableRecord *table = s->layer->table;
  RasterTableRecord *raster = GetTableRasterRecord(table);
  if (!raster || IsGridTable(table)) return;
  char path[1024] = {};
  if (IsWmsTable(table)) {
    if (!OpenWmsPreview(s, raster, path, static_cast<int>(sizeof path))) return;
  } else {
    if (!raster->image) return;
    GetTableFileName(table, path, sizeof path);
  }
  s->tableDisplay = raster->display;
  s->previewed = raster;
  CopyRasterDisplaySettingsBack(&s->edit.raster, &raster->display);
  if (!OpenImageAdjustWindow(raster, path, RestoreRasterPreview, s, dialog)) RestoreRasterPreview(s, 0);
}

bool ReadNumber(FwObject dialog, int id, double *out) {
  char text[64] = "";
  GetWinText(GetDlgCtl(dialog, id), text, sizeof text);
  char *end = nullptr;
  const double d = std::strtod(text, &end);
  if (end == text || !std::isfinite(d)) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *out = d;
  return true;
}

int DisplayProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<DisplayState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    char name[40] = "";
    GetLayerName(s->layer, name, 33);
    char title[128];
    std::snprintf(title, sizeof title, LoadResString(kTitleFormat), name);
    SetWinText(dialog, title);
    char unit[48] = "";
    UnitAbbreviation(s->edit.zoomUnit, unit, 41);
    SetWinText(GetDlgCtl(dialog, kCtlUnitMin), unit);
    SetWinText(GetDlgCtl(dialog, kCtlUnitMax), unit);
    const bool cosmetic = (s->layer->flags & kLayerCosmetic) != 0;
    const bool derived = IsThemeLayer(s->layer);
    // A grid is drawn by its theme's colours: it has no override styles to switch to.
    const bool grid = s->layer->table && IsGridTable(s->layer->table);
    for (int id : {int{kCtlZoomLimited}, int{kCtlOverride}})
      EnableWin(GetDlgCtl(dialog, id), !cosmetic && (id != kCtlOverride || (!derived && !grid)));
    for (int id : {int{kCtlArrows}, int{kCtlNodes}, int{kCtlCentroids}})
      EnableWin(GetDlgCtl(dialog, id), !cosmetic && !derived && s->vector);
    EnableWin(GetDlgCtl(dialog, kCtlTransparency), s->vector);
    Refresh(dialog, s);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  EditCopy &e = s->edit;
  switch (event->param) {
    case kFwOk:
      s->accepted = true;
      CloseDialogWindow(dialog);
      return 0;
    case kFwCancel:
      CloseDialogWindow(dialog);
      return 0;
    case kCtlOverride:
      if (e.displayMode == kLayerDisplayGlobal) e.displayMode = s->visible ? kLayerDisplayGraphic : kLayerDisplayOff;
      else e.displayMode = kLayerDisplayGlobal;
      break;
    case kCtlZoomLimited: ToggleFlag(s, kLayerZoomLayering); break;
    case kCtlArrows: ToggleFlag(s, kLayerArrows); break;
    case kCtlNodes: ToggleFlag(s, kLayerNodes); break;
    case kCtlCentroids: ToggleFlag(s, kLayerCentroids); break;
    case kCtlZoomMin:
    case kCtlZoomMax: {
      double d = 0;
      if (ReadNumber(dialog, static_cast<int>(event->param), &d)) {
        (event->param == kCtlZoomMin ? e.zoomMin : e.zoomMax) = d;
        e.flags |= kLayerZoomLayering;
      }
      return 0;  // the text stays as typed
    }
    case kCtlTransparency: {
      double d = 0;
      if (!ReadNumber(dialog, kCtlTransparency, &d)) return 0;
      d = d < 0 ? 0 : d > 100 ? 100 : d;
      e.alpha = static_cast<std::int16_t>(std::lround(255 - d * 2.55));
      return 0;
    }
    case kCtlRegionStyle: {
      std::uint32_t changed = 0;
      PickRegionStyle(&e.global, &changed, 0xE00038, 0);
      break;
    }
    case kCtlLineStyle: {
      std::uint32_t changed = 0;
      PickLineStyle(&e.global.linePen, &changed, 16391, 0);
      break;
    }
    case kCtlSymbol: {
      std::uint32_t changed = 0;
      PickSymbolStyle(&e.global.symbol, &changed, 0xFF0001C1, 0);
      break;
    }
    case kCtlFont: {
      std::uint32_t changed = 0;
      ChooseTextStyle(&e.global.font, &changed, 0x1FBA00, 0, 0);
      break;
    }
    case kCtlImageStyles:
      if (e.displayMode == kLayerDisplayGlobal && !s->vector) AdjustImageStyles(dialog, s);
      return 0;
    case kCtlHelp:
      ShowHelpById(1, kImageDialog);
      return 0;
    default:
      return 0;
  }
  Refresh(dialog, s);
  return 0;
}

}  // namespace

int RunLayerDisplayDialog(MapWindowRecord *map, LayerRecord *layer) {
  if (!map || !layer) return 0;
  DisplayState s{layer, map, {}, layer->displayMode != kLayerDisplayOff, !IsImage(layer)};
  EditCopy &e = s.edit;
  e.displayMode = layer->displayMode;
  e.flags = layer->flags;
  e.global = layer->global;
  e.alpha = layer->alpha;
  e.rasterEdited = false;
  if (!s.vector) {
    if (const RasterDisplaySettings *own = LayerRasterDisplay(layer)) e.raster = *own;
    else InitRasterDisplaySettings(&e.raster, layer->table);
  }
  // The range is shown in the map's distance unit.
  e.zoomUnit = GetMapDistanceUnit(map);
  ConvertUnits(&e.zoomMin, e.zoomUnit, layer->zoomMin, layer->zoomUnit);
  ConvertUnits(&e.zoomMax, e.zoomUnit, layer->zoomMax, layer->zoomUnit);
  RunDialog(kDialogKindModal, s.vector ? kVectorDialog : kImageDialog, kDialogStyle, DisplayProc, &s);
  ReleaseWmsPreview(&s);
  if (!s.accepted) return 0;
  layer->displayMode = e.displayMode;
  layer->flags = e.flags;
  layer->global = e.global;
  layer->alpha = e.alpha;
  // An image shown with the style override shows with display settings of its own, made from
  // the image's own when it has none yet.
  if (!s.vector && e.displayMode == kLayerDisplayGlobal && !IsGridTable(layer->table)) {
    RasterDisplaySettings *own = EnsureLayerRasterDisplay(layer);
    if (own && e.rasterEdited) CopyRasterDisplaySettings(own, &e.raster);
  }
  const bool rangeChanged = e.zoomUnit != layer->zoomUnit || std::fabs(e.zoomMin - layer->zoomMin) > 0 ||
                            std::fabs(e.zoomMax - layer->zoomMax) > 0;
  if (rangeChanged) {
    // Unchanged bounds keep the layer's own unit, so an untouched range writes nothing.
    double oldMin = 0, oldMax = 0;
    ConvertUnits(&oldMin, e.zoomUnit, layer->zoomMin, layer->zoomUnit);
    ConvertUnits(&oldMax, e.zoomUnit, layer->zoomMax, layer->zoomUnit);
    if (oldMin != e.zoomMin || oldMax != e.zoomMax) {
      layer->zoomMin = e.zoomMin;
      layer->zoomMax = e.zoomMax;
      layer->zoomUnit = e.zoomUnit;
    }
  }
  return 1;
}

}  // namespace cv
