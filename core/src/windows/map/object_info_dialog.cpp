// The information dialog of one object. The dialog shows the object converted into the
// map's coordinates (and distances, areas in the map's units); every field keeps the text
// it was shown with, and on OK only the fields whose text the user changed count. Which
// group changed decides the new geometry: new bounds win, else a moved centre moves the
// bounds, else a new width or height keeps the centre. The edited object is written back
// into its row as one undo step; nothing is written when OK cannot be taken (a value that
// does not read or lies out of range keeps the dialog open) or the layer may not be edited.
#include "windows/map/object_info_dialog.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "coordsys/display_transform.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "windows/graph/graph_window.h"
#include "dialogs/help.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_style_dialog.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_tools.h"
#include "objects/object_operations.h"
#include "objects/object_processing.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/statements/statement_files.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"
#include "dialogs/unit_fields.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr int kCtlHelp = 3;
constexpr std::size_t kMaxInfoText = 2048;

// Where the controls of a type's dialog are (0: the dialog has no such control).
struct InfoLayout {
  int x1 = 0;              // bounds: x1, y1, x2, y2 at x1 .. x1 + 3
  int centre = 0;          // centre x, y
  int width = 0, height = 0;
  int style = 0;           // the style button (pen, brush or symbol)
};

InfoLayout LayoutOf(int type) {
  InfoLayout l;
  switch (type) {
    case kObjPolyline: l.x1 = 4; l.centre = 8; l.style = 20; break;
    case kObjRegion: l.x1 = 4; l.centre = 8; l.style = 20; break;
    case kObjRect: l.x1 = 4; l.centre = 8; l.width = 10; l.height = 11; l.style = 22; break;
    case kObjRoundrect: l.x1 = 4; l.centre = 8; l.width = 10; l.height = 11; l.style = 22; break;
    case kObjEllipse: l.centre = 4; l.width = 6; l.height = 7; l.style = 12; break;
    case kObjArc: l.centre = 4; l.width = 6; l.height = 7; l.style = 16; break;
    case kObjMultipoint: l.x1 = 4; l.centre = 8; l.style = 20; break;
    case kObjCollection: l.x1 = 4; l.centre = 8; break;
    case kObjFrame: l.x1 = 4; l.centre = 8; l.width = 10; l.height = 11; break;
    case kObjPoint: l.style = 6; break;
    case kObjLine: l.style = 14; break;
    default: break;
  }
  return l;
}

struct InfoRecord {
  FwObject window = 0;
  MapWindowRecord *map = nullptr;
  LayerRecord *layer = nullptr;
  LayoutRecord *sheet = nullptr;  // the layout window's record (no map, no layer then)
  ObjectRecord *object = nullptr;
  DisplayContext ctx{};
  CoordSys tableCs{};      // the system of the object's table
  CoordSys cs{};           // the window's system, without its window mapping
  int csUnit = 0, distUnit = 0, areaUnit = 0, method = 0;
  // A layout: its paper units in one inch of its table's coordinates (the fields show and
  // take paper units, the table keeps inches).
  double paperPerInch = 1;
  bool editable = false;
  bool accepted = false;
  InfoLayout layout;
  // The text each field was shown with.
  std::map<int, std::string> shown;
  // Working styles and whether a picker changed them.
  PenStyle pen{};
  StyleSet region{};
  SymbolStyle symbol{};
  FontStyle font{};
  PenStyle partPen{};
  SymbolStyle partSymbol{};
  bool styleChanged = false;
  int textFlagsJustify = 0, textFlagsSpacing = 0, textFlagsLabelLine = 0;
  // A frame: the map whose zoom OK sets (after the frame's row is written) so that it
  // shows at the scale asked or kept; no map, no zoom.
  FwObject frameMap = 0;
  double frameMapZoom = 0;
};

std::string FormatNumber(double v) {
  char buffer[64];
  if (!std::isfinite(v)) v = 0;
  if (std::fabs(v) < 1e-12) v = 0;
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

// A layout shows its objects on its page in its paper units.
DblPoint TableToMap(const InfoRecord &rec, IntPoint p) {
  if (!rec.map) {
    const DblPoint in{static_cast<double>(p.x), static_cast<double>(p.y)};
    DblPoint out{};
    InternalToCoords(&in, &out, &rec.tableCs, 1);
    return DblPoint{out.x * rec.paperPerInch, out.y * rec.paperPerInch};
  }
  DblPoint pixel{};
  IntPointsToDisplay(&p, &pixel, &rec.ctx, 1);
  DblPoint out{};
  MapPixelToCoords(rec.map, pixel.x, pixel.y, &out);
  return out;
}

IntPoint MapToTable(const InfoRecord &rec, DblPoint p) {
  if (!rec.map) {
    const DblPoint inches{p.x / rec.paperPerInch, p.y / rec.paperPerInch};
    DblPoint in{};
    CoordsToInternal(&inches, &in, &rec.tableCs, 1);
    return IntPoint{static_cast<std::int32_t>(std::lround(in.x)), static_cast<std::int32_t>(std::lround(in.y))};
  }
  double px = 0, py = 0;
  MapCoordsToPixel(rec.map, &p, &px, &py);
  const DblPoint pixel{px, py};
  IntPoint out{};
  DisplayDblToWorldIntPoints(&pixel, &out, &rec.ctx, 1);
  return out;
}

DblRect RectToMap(const InfoRecord &rec, const IntRect &r) {
  const DblPoint a = TableToMap(rec, IntPoint{r.x1, r.y1}), b = TableToMap(rec, IntPoint{r.x2, r.y2});
  return DblRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

IntRect RectToTable(const InfoRecord &rec, const DblRect &r) {
  const IntPoint a = MapToTable(rec, DblPoint{r.x1, r.y1}), b = MapToTable(rec, DblPoint{r.x2, r.y2});
  return IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

double Distance(const InfoRecord &rec, DblPoint a, DblPoint b) {
  int used = 0;
  return ComputeDistance(&a, &b, &rec.cs, rec.distUnit, rec.csUnit, rec.method, &used, 1);
}

// The rectangle an object's geometry is given by: the ellipse's of an arc, the bounds of
// the others.
IntRect GeometryRect(const ObjectRecord *o) { return o->type == kObjArc ? o->u.arc.ellipseRect : o->mbr; }

DblPoint CentreOf(const InfoRecord &rec, const ObjectRecord *o, const DblRect &bounds) {
  if (o->type == kObjPolyline || o->type == kObjRegion || o->type == kObjMultipoint || o->type == kObjCollection) {
    IntPoint c{};
    if (GetObjectCentroid(o, &c)) return TableToMap(rec, c);
  }
  return DblPoint{(bounds.x1 + bounds.x2) / 2, (bounds.y1 + bounds.y2) / 2};
}

double WidthOf(const InfoRecord &rec, const DblRect &r) {
  const double cy = (r.y1 + r.y2) / 2;
  return Distance(rec, DblPoint{r.x1, cy}, DblPoint{r.x2, cy});
}
double HeightOf(const InfoRecord &rec, const DblRect &r) {
  const double cx = (r.x1 + r.x2) / 2;
  return Distance(rec, DblPoint{cx, r.y1}, DblPoint{cx, r.y2});
}

void Show(FwObject dialog, InfoRecord *rec, int id, const std::string &text) {
  if (!id) return;
  SetDialogText(dialog, id, text.c_str());
  // What the control holds now is what the user saw (an edit may keep less).
  char buffer[kMaxInfoText + 1] = "";
  GetDialogText(dialog, id, buffer, sizeof buffer);
  rec->shown[id] = buffer;
}

void ShowNumber(FwObject dialog, InfoRecord *rec, int id, double v) { Show(dialog, rec, id, FormatNumber(v)); }

std::string MethodText(const InfoRecord &rec) {
  const bool cartesian = GetCoordSysProjection(&rec.cs) == kProjNonEarth ||
                         (rec.method == kMeasureCartesian && GetCoordSysProjection(&rec.cs) != kProjLongLat);
  const char *t = LoadResString(cartesian ? kMsgDistanceCartesian : kMsgDistanceSpherical);
  return t ? t : "";
}

std::string UnitAbbreviationText(int unit) {
  char abbr[32] = "";
  UnitAbbreviation(unit, abbr, sizeof abbr);
  return abbr;
}

std::string Measure(const InfoRecord &rec, unsigned message, double value, int unit) {
  const std::string v = FormatNumber(value) + " " + UnitAbbreviationText(unit) + " " + MethodText(rec);
  const char *format = LoadResString(message);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format ? format : "%s", v.c_str());
  return buffer;
}

std::string Count(unsigned message, long n) {
  const char *format = LoadResString(message);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format ? format : "%ld", n);
  return buffer;
}

void ShowSample(FwObject dialog, int id, BitmapRecord *sample) {
  if (!sample || !id) {
    if (sample) FreeBitmapRecord(&sample);
    return;
  }
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &sample);
  else SetButtonBitmap(dialog, id, &sample, 0, 0, kButtonPush);
  FreeBitmapRecord(&sample);
}

void ShowStyles(FwObject dialog, InfoRecord *rec) {
  const ObjectRecord *o = rec->object;
  switch (o->type) {
    case kObjPoint: case kObjMultipoint:
      ShowSample(dialog, rec->layout.style, DrawSymbolSample(dialog, rec->layout.style, &rec->symbol));
      break;
    case kObjLine: case kObjArc: case kObjPolyline:
      ShowSample(dialog, rec->layout.style, DrawPenSample(dialog, rec->layout.style, &rec->pen));
      break;
    case kObjRegion: case kObjRect: case kObjRoundrect: case kObjEllipse:
      ShowSample(dialog, rec->layout.style, DrawBrushSample(dialog, rec->layout.style, &rec->region));
      break;
    case kObjText:
      ShowSample(dialog, 5, DrawFontSample(dialog, 5, &rec->font));
      ShowSample(dialog, 21, DrawPenSample(dialog, 21, &rec->pen));
      break;
    case kObjCollection:
      ShowSample(dialog, 20, DrawBrushSample(dialog, 20, &rec->region));
      ShowSample(dialog, 21, DrawPenSample(dialog, 21, &rec->partPen));
      ShowSample(dialog, 22, DrawSymbolSample(dialog, 22, &rec->partSymbol));
      break;
    default:
      break;
  }
}

// The windows a frame may show: map, browser, graph (one made without a template), message,
// Info, statistics, cartographic legend and 3D map windows.
bool FrameMayShow(const AppWindowRecord *r) {
  if (r->closing) return false;
  switch (r->type) {
    case kWinMap: case kWinBrowser: case kWinMessage: case kWinInfo: case kWinStatistics: case kWin3DMap:
    case kWinCartLegend:
      return true;
    case kWinGraph: {
      const GraphWindowRecord *g = GetGraphRecord(r->window);
      return g && g->templatePath.empty();
    }
    default:
      return false;
  }
}

constexpr int kFrameWindowList = 12;
constexpr int kFrameScale = 14;
constexpr int kFrameScaleUnits = 15;
constexpr int kFrameScaleLabel = 49;

void FillFrameWindows(FwObject dialog, const InfoRecord *rec) {
  FwObject list = GetDlgCtl(dialog, kFrameWindowList);
  if (!list) return;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (!FrameMayShow(r)) continue;
    char title[kWindowTitleSize + 8] = "";
    GetWindowTitle(r->type, r->window, title, sizeof title);
    const int index = AddListItem(list, -1, title);
    if (index < 0) continue;
    SetListItemData(list, index, static_cast<std::intptr_t>(r->window));
    if (FrameWindowKey(r->window) == rec->object->u.frame.frameWindow) SetListSel(list, index, 1);
  }
}

// The window chosen in the list (0 none).
FwObject ChosenFrameWindow(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, kFrameWindowList);
  const int index = list ? GetListSelIndex(list) : -1;
  return index < 0 ? 0 : static_cast<FwObject>(GetListItemData(list, index));
}

// The map a window is, with its zoom; null for any other window.
MapWindowRecord *FramedMap(FwObject window, double *zoom) {
  int type = 0;
  FwObject w = window ? FindFramedWindow(FrameWindowKey(window), &type) : 0;
  MapWindowRecord *map = w && type == kWinMap ? GetMapRecord(w) : nullptr;
  if (map) {
    DblPoint centre{};
    GetMapCentreZoom(map, &centre, zoom);
  }
  return map;
}

// The scale of the frame's map: the map's distance units one paper unit of the frame's
// width shows. The field is open only while the window chosen is a map.
void ShowFrameScale(FwObject dialog, InfoRecord *rec, FwObject window, double width) {
  double zoom = 0;
  MapWindowRecord *map = FramedMap(window, &zoom);
  const bool open = map && width > 0 && rec->editable;
  Show(dialog, rec, kFrameScale, map && width > 0 ? FormatNumber(zoom / width) : std::string());
  SetDialogText(dialog, kFrameScaleUnits, map ? UnitAbbreviationText(map->distanceFormat.unit).c_str() : "");
  if (FwObject c = GetDlgCtl(dialog, kFrameScale)) EnableWin(c, open ? 1 : 0);
}

void FillFields(FwObject dialog, InfoRecord *rec) {
  const ObjectRecord *o = rec->object;
  const InfoLayout &l = rec->layout;
  const DblRect bounds = RectToMap(*rec, GeometryRect(o));
  if (l.x1) {
    ShowNumber(dialog, rec, l.x1, bounds.x1);
    ShowNumber(dialog, rec, l.x1 + 1, bounds.y1);
    ShowNumber(dialog, rec, l.x1 + 2, bounds.x2);
    ShowNumber(dialog, rec, l.x1 + 3, bounds.y2);
  }
  if (l.centre) {
    const DblPoint c = CentreOf(*rec, o, bounds);
    ShowNumber(dialog, rec, l.centre, c.x);
    ShowNumber(dialog, rec, l.centre + 1, c.y);
  }
  if (l.width) ShowNumber(dialog, rec, l.width, WidthOf(*rec, bounds));
  if (l.height) ShowNumber(dialog, rec, l.height, HeightOf(*rec, bounds));
  switch (o->type) {
    case kObjPoint: {
      const DblPoint p = TableToMap(*rec, IntPoint{o->u.point.x, o->u.point.y});
      ShowNumber(dialog, rec, 4, p.x);
      ShowNumber(dialog, rec, 5, p.y);
      break;
    }
    case kObjLine: {
      const DblPoint a = TableToMap(*rec, IntPoint{o->u.line.x1, o->u.line.y1});
      const DblPoint b = TableToMap(*rec, IntPoint{o->u.line.x2, o->u.line.y2});
      ShowNumber(dialog, rec, 4, a.x);
      ShowNumber(dialog, rec, 5, a.y);
      ShowNumber(dialog, rec, 6, b.x);
      ShowNumber(dialog, rec, 7, b.y);
      ShowNumber(dialog, rec, 8, Distance(*rec, a, b));
      SetDialogText(dialog, 45, (UnitAbbreviationText(rec->distUnit) + " " + MethodText(*rec)).c_str());
      break;
    }
    case kObjArc:
      ShowNumber(dialog, rec, 8, o->u.arc.startAngle / 10.0);
      ShowNumber(dialog, rec, 9, o->u.arc.endAngle / 10.0);
      break;
    case kObjPolyline: {
      std::uint16_t smooth = 0;
      GetObjectAttr(o, kAttrSmoothed, &smooth);
      if (FwObject c = GetDlgCtl(dialog, 12)) SetCtlChecked(c, smooth ? 1 : 0);
      std::int32_t nodes = 0;
      GetObjectAttr(o, kAttrDistinctNodes, &nodes);
      SetDialogText(dialog, 10,
                    Measure(*rec, kMsgInfoLength,
                            ComputeObjectLength(o, &rec->tableCs, rec->distUnit, rec->method, 0),
                            rec->distUnit)
                        .c_str());
      SetDialogText(dialog, 11, Count(kMsgInfoNodes, nodes).c_str());
      SetDialogText(dialog, 13, Count(kMsgInfoSections, o->u.poly.sectionCount).c_str());
      break;
    }
    case kObjRegion: {
      int cartesian = 0;
      SetDialogText(dialog, 10,
                    Measure(*rec, kMsgInfoArea,
                            ComputeObjectArea(o, &rec->tableCs, rec->areaUnit, rec->method, &cartesian),
                            rec->areaUnit)
                        .c_str());
      SetDialogText(dialog, 11,
                    Measure(*rec, kMsgInfoPerimeter,
                            ComputeObjectPerimeter(o, &rec->tableCs, rec->distUnit, rec->method, 0),
                            rec->distUnit)
                        .c_str());
      std::int32_t nodes = 0;
      GetObjectAttr(o, kAttrDistinctNodes, &nodes);
      SetDialogText(dialog, 12, Count(kMsgInfoNodes, nodes).c_str());
      SetDialogText(dialog, 13, Count(kMsgInfoPolygons, o->u.poly.sectionCount).c_str());
      break;
    }
    case kObjRoundrect: {
      const IntPoint a{o->mbr.x1, o->mbr.y1}, b{o->mbr.x1 + o->u.roundrect.cornerWidth / 2, o->mbr.y1};
      ShowNumber(dialog, rec, 12, Distance(*rec, TableToMap(*rec, a), TableToMap(*rec, b)));
      break;
    }
    case kObjMultipoint:
      SetDialogText(dialog, 10, Count(kMsgInfoPoints, o->u.multipoint.nodeCount).c_str());
      break;
    case kObjCollection: {
      const ObjectRecord *region = o->partHandles[kPartRegion];
      const ObjectRecord *pline = o->partHandles[kPartPolyline];
      const ObjectRecord *points = o->partHandles[kPartMultipoint];
      int cartesian = 0;
      if (region)
        SetDialogText(dialog, 10,
                      Measure(*rec, kMsgInfoArea,
                              ComputeObjectArea(region, &rec->tableCs, rec->areaUnit, rec->method, &cartesian),
                              rec->areaUnit)
                          .c_str());
      if (pline) {
        SetDialogText(dialog, 11,
                      Measure(*rec, kMsgInfoLength,
                              ComputeObjectLength(pline, &rec->tableCs, rec->distUnit, rec->method, 0),
                              rec->distUnit)
                          .c_str());
        std::uint16_t smooth = 0;
        GetObjectAttr(pline, kAttrSmoothed, &smooth);
        if (FwObject c = GetDlgCtl(dialog, 12)) SetCtlChecked(c, smooth ? 1 : 0);
      }
      if (points) SetDialogText(dialog, 13, Count(kMsgInfoPoints, points->u.multipoint.nodeCount).c_str());
      // Only the parts present have a style to edit.
      if (!region) if (FwObject c = GetDlgCtl(dialog, 20)) EnableWin(c, 0);
      if (!pline) {
        if (FwObject c = GetDlgCtl(dialog, 21)) EnableWin(c, 0);
        if (FwObject c = GetDlgCtl(dialog, 12)) EnableWin(c, 0);
      }
      if (!points) if (FwObject c = GetDlgCtl(dialog, 22)) EnableWin(c, 0);
      break;
    }
    case kObjText: {
      const char *text = GetTextObjectString(o);
      std::string shown;
      // The edit shows line breaks as the desktop does.
      for (const char *p = text ? text : ""; *p; ++p) {
        if (*p == '\n') shown += '\r';
        shown += *p;
      }
      Show(dialog, rec, 4, shown);
      IntPoint anchor{};
      GetObjectAttr(o, kAttrTextAnchor, &anchor);
      const DblPoint a = TableToMap(*rec, anchor);
      ShowNumber(dialog, rec, 6, a.x);
      ShowNumber(dialog, rec, 7, a.y);
      ShowNumber(dialog, rec, 17, o->u.text.angle / 10.0);
      CheckRadioInGroup(dialog, 8 + rec->textFlagsJustify % 3, 8, 10);
      CheckRadioInGroup(dialog, 11 + rec->textFlagsSpacing % 3, 11, 13);
      CheckRadioInGroup(dialog, 14 + rec->textFlagsLabelLine % 3, 14, 16);
      break;
    }
    case kObjFrame:
      SetDialogText(dialog, kFrameScaleLabel,
                    ExpandResText(kMsgInfoFrameScaleLabel, {UnitAbbreviationText(rec->distUnit)}).c_str());
      FillFrameWindows(dialog, rec);
      ShowFrameScale(dialog, rec, ChosenFrameWindow(dialog), WidthOf(*rec, bounds));
      break;
    default:
      break;
  }
}

// The controls that follow the text and the label line choice.
void EnableTextControls(FwObject dialog, const InfoRecord *rec) {
  if (rec->object->type != kObjText || !rec->editable) return;
  if (FwObject c = GetDlgCtl(dialog, 21)) EnableWin(c, rec->textFlagsLabelLine != 0);
  char buffer[kMaxInfoText + 1] = "";
  GetDialogText(dialog, 4, buffer, sizeof buffer);
  if (FwObject c = GetDlgCtl(dialog, 17)) EnableWin(c, std::strlen(buffer) < 256);
}

void DisableEdits(FwObject dialog, const InfoRecord *rec) {
  if (rec->editable) return;
  for (int id = 4; id <= 22; ++id)
    if (FwObject c = GetDlgCtl(dialog, id)) EnableWin(c, 0);
}

// The field's number when the user changed its text: 1 changed (v set), 0 unchanged, -1
// a text that does not read or lies outside min..max (reported; the dialog stays open).
int ReadChanged(FwObject dialog, const InfoRecord *rec, int id, double *v, double min = -1e300, double max = 1e300) {
  if (!id) return 0;
  const auto it = rec->shown.find(id);
  char buffer[kMaxInfoText + 1] = "";
  GetDialogText(dialog, id, buffer, sizeof buffer);
  if (it != rec->shown.end() && it->second == buffer) return 0;
  double value = 0;
  if (!GetDialogDoubleInRange(dialog, id, &value, min, max)) return -1;
  *v = value;
  return 1;
}

bool Changed(int r) { return r == 1; }

// The new rectangle of a rectangle-based object from the bounds, centre and size fields;
// -1 when a field does not read, 0 unchanged, 1 changed.
int ReadGeometry(FwObject dialog, const InfoRecord *rec, const DblRect &old, const DblPoint &oldCentre, DblRect *out) {
  const InfoLayout &l = rec->layout;
  *out = old;
  double b[4] = {old.x1, old.y1, old.x2, old.y2};
  int boundsChanged = 0;
  if (l.x1)
    for (int i = 0; i < 4; ++i) {
      const int r = ReadChanged(dialog, rec, l.x1 + i, &b[i]);
      if (r < 0) return -1;
      boundsChanged |= r;
    }
  DblPoint c = oldCentre;
  int centreChanged = 0;
  if (l.centre) {
    const int rx = ReadChanged(dialog, rec, l.centre, &c.x), ry = ReadChanged(dialog, rec, l.centre + 1, &c.y);
    if (rx < 0 || ry < 0) return -1;
    centreChanged = rx | ry;
  }
  double w = 0, h = 0;
  const int rw = ReadChanged(dialog, rec, l.width, &w, 0, 1e300);
  const int rh = ReadChanged(dialog, rec, l.height, &h, 0, 1e300);
  if (rw < 0 || rh < 0) return -1;
  if (boundsChanged) {
    *out = DblRect{std::min(b[0], b[2]), std::min(b[1], b[3]), std::max(b[0], b[2]), std::max(b[1], b[3])};
    return 1;
  }
  if (centreChanged) {
    *out = old;
    OffsetDblRect(out, c.x - oldCentre.x, c.y - oldCentre.y);
    if (!l.width || (!Changed(rw) && !Changed(rh))) return 1;
  }
  if (Changed(rw) || Changed(rh)) {
    // The extent as a distance along x or y through the rectangle's centre, which stays.
    DblRect r = *out;
    const double cx = (r.x1 + r.x2) / 2, cy = (r.y1 + r.y2) / 2;
    int used = 0;
    if (Changed(rw) && w > 0) {
      DblPoint p0{r.x1, cy}, p1{r.x2, cy};
      if (p0.x == p1.x) p1.x += 1;
      SetSegmentLength(&p0, &p1, &rec->cs, w, rec->distUnit, rec->csUnit, rec->method, &used, 1, 1);
      r.x1 = std::min(p0.x, p1.x);
      r.x2 = std::max(p0.x, p1.x);
    }
    if (Changed(rh) && h > 0) {
      DblPoint p0{cx, r.y1}, p1{cx, r.y2};
      if (p0.y == p1.y) p1.y += 1;
      SetSegmentLength(&p0, &p1, &rec->cs, h, rec->distUnit, rec->csUnit, rec->method, &used, 1, 0);
      r.y1 = std::min(p0.y, p1.y);
      r.y2 = std::max(p0.y, p1.y);
    }
    *out = r;
    return 1;
  }
  return centreChanged ? 1 : 0;
}

// Fits the object's nodes (polyline, region, multipoint, collection) into a new rectangle
// of the table's grid; an object of no width or height is only moved.
void FitObjectToRect(ObjectRecord *o, const IntRect &to) {
  const IntRect from = o->mbr;
  if (from.x1 == from.x2 || from.y1 == from.y2 || to.x1 == to.x2 || to.y1 == to.y2) {
    OffsetObject(o, to.x1 - from.x1, to.y1 - from.y1);
    return;
  }
  CoordTransform mapping;
  InitRectMappingTransform(&mapping, &from, &to);
  TransformObject(o, &mapping);
}

// Applies the dialog to the object; -1 when OK cannot be taken (the dialog stays open),
// else whether anything changed.
int ApplyFields(FwObject dialog, InfoRecord *rec) {
  ObjectRecord *o = rec->object;
  int changed = rec->styleChanged ? 1 : 0;
  const IntRect geometry = GeometryRect(o);
  const DblRect oldRect = RectToMap(*rec, geometry);
  const DblPoint oldCentre = CentreOf(*rec, o, oldRect);
  switch (o->type) {
    case kObjPoint: {
      DblPoint p = TableToMap(*rec, IntPoint{o->u.point.x, o->u.point.y});
      const int rx = ReadChanged(dialog, rec, 4, &p.x), ry = ReadChanged(dialog, rec, 5, &p.y);
      if (rx < 0 || ry < 0) return -1;
      if (rx || ry) {
        const IntPoint q = MapToTable(*rec, p);
        o->u.point.x = q.x;
        o->u.point.y = q.y;
        o->mbr = IntRect{q.x, q.y, q.x, q.y};
        changed = 1;
      }
      if (rec->styleChanged) o->u.point.symbol = rec->symbol;
      break;
    }
    case kObjLine: {
      DblPoint a = TableToMap(*rec, IntPoint{o->u.line.x1, o->u.line.y1});
      DblPoint b = TableToMap(*rec, IntPoint{o->u.line.x2, o->u.line.y2});
      const int r[4] = {ReadChanged(dialog, rec, 4, &a.x), ReadChanged(dialog, rec, 5, &a.y),
                        ReadChanged(dialog, rec, 6, &b.x), ReadChanged(dialog, rec, 7, &b.y)};
      double length = 0;
      const int rl = ReadChanged(dialog, rec, 8, &length, 0, 1e300);
      if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || rl < 0) return -1;
      bool moved = r[0] || r[1] || r[2] || r[3];
      // A new length moves the end along the line; a length of 0 is no line and ignored.
      if (rl && length > 0 && (a.x != b.x || a.y != b.y)) {
        int used = 0;
        SetSegmentLength(&a, &b, &rec->cs, length, rec->distUnit, rec->csUnit, rec->method, &used, 0, 0);
        moved = true;
      }
      if (moved) {
        const IntPoint p = MapToTable(*rec, a), q = MapToTable(*rec, b);
        o->u.line = LineTail{p.x, p.y, q.x, q.y};
        o->mbr = IntRect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
        changed = 1;
      }
      if (rec->styleChanged) o->pen = rec->pen;
      break;
    }
    case kObjArc: {
      double start = o->u.arc.startAngle / 10.0, end = o->u.arc.endAngle / 10.0;
      const int rs = ReadChanged(dialog, rec, 8, &start, 0, 360), re = ReadChanged(dialog, rec, 9, &end, 0, 360);
      if (rs < 0 || re < 0) return -1;
      DblRect r{};
      const int rg = ReadGeometry(dialog, rec, oldRect, oldCentre, &r);
      if (rg < 0) return -1;
      if (rs || re) {
        o->u.arc.startAngle = static_cast<std::int16_t>(std::lround(start * 10));
        o->u.arc.endAngle = static_cast<std::int16_t>(std::lround(end * 10));
        changed = 1;
      }
      if (rg) {
        o->u.arc.ellipseRect = RectToTable(*rec, r);
        changed = 1;
      }
      if (rs || re || rg) ComputeArcBounds(o);
      if (rec->styleChanged) o->pen = rec->pen;
      break;
    }
    case kObjText: {
      char buffer[kMaxInfoText + 1] = "";
      GetDialogText(dialog, 4, buffer, sizeof buffer);
      DblPoint anchor{};
      IntPoint oldAnchor{};
      GetObjectAttr(o, kAttrTextAnchor, &oldAnchor);
      anchor = TableToMap(*rec, oldAnchor);
      const int rx = ReadChanged(dialog, rec, 6, &anchor.x), ry = ReadChanged(dialog, rec, 7, &anchor.y);
      double angle = o->u.text.angle / 10.0;
      int ra = 0;
      if (std::strlen(buffer) < 256) ra = ReadChanged(dialog, rec, 17, &angle, -360, 360);
      if (rx < 0 || ry < 0 || ra < 0) return -1;
      if (rec->shown[4] != buffer) {
        std::string text;
        for (const char *p = buffer; *p; ++p)
          if (*p != '\r') text += *p;
        if (!text.empty() && SetTextObjectString(o, text.c_str())) changed = 1;
      }
      if (rx || ry) {
        const IntPoint q = MapToTable(*rec, anchor);
        OffsetObject(o, q.x - oldAnchor.x, q.y - oldAnchor.y);
        changed = 1;
      }
      if (ra) {
        long tenths = std::lround(angle * 10) % 3600;
        if (tenths < 0) tenths += 3600;
        const std::int16_t a = static_cast<std::int16_t>(tenths);
        SetObjectAttr(o, kAttrTextAngle, &a);
        changed = 1;
      }
      std::uint16_t justify = 0, spacing = 0, line = 0;
      GetObjectAttr(o, kAttrTextJustify, &justify);
      GetObjectAttr(o, kAttrTextSpacing, &spacing);
      GetObjectAttr(o, kAttrTextLabelLine, &line);
      const std::uint16_t nj = static_cast<std::uint16_t>(rec->textFlagsJustify);
      const std::uint16_t ns = static_cast<std::uint16_t>(rec->textFlagsSpacing);
      const std::uint16_t nl = static_cast<std::uint16_t>(rec->textFlagsLabelLine);
      if (nj != justify || ns != spacing || nl != line) {
        SetObjectAttr(o, kAttrTextJustify, &nj);
        SetObjectAttr(o, kAttrTextSpacing, &ns);
        SetObjectAttr(o, kAttrTextLabelLine, &nl);
        changed = 1;
      }
      if (rec->styleChanged) {
        o->u.text.font = rec->font;
        o->pen = rec->pen;
      }
      break;
    }
    case kObjFrame: {
      const std::uint32_t oldWindow = o->u.frame.frameWindow;
      DblRect r{};
      const int rg = ReadGeometry(dialog, rec, oldRect, oldCentre, &r);
      if (rg < 0) return -1;
      double scale = 0;
      const int rs = ReadChanged(dialog, rec, kFrameScale, &scale, 0, 1e300);
      if (rs < 0) return -1;
      // With no window picked in the list (the frame shows one the list does not offer, a
      // theme legend) the frame keeps what it shows.
      const FwObject picked = ChosenFrameWindow(dialog);
      const FwObject chosen = picked ? picked : FindFramedWindow(o->u.frame.frameWindow, nullptr);
      if (picked && FrameWindowKey(picked) != o->u.frame.frameWindow) {
        int type = 0;
        GetWindowTypeAndData(chosen, &type, nullptr);
        o->u.frame.frameWindow = FrameWindowKey(chosen);
        o->u.frame.frameValue513 = static_cast<std::uint32_t>(type);
        changed = 1;
      }
      if (rg) {
        o->mbr = RectToTable(*rec, r);
        changed = 1;
      }
      // The map the frame shows keeps its scale when the frame's width changes, or takes
      // the scale entered (0 is no scale and ignored).
      double zoom = 0;
      if (MapWindowRecord *map = FramedMap(chosen, &zoom)) {
        const double width = WidthOf(*rec, RectToMap(*rec, o->mbr)), oldWidth = WidthOf(*rec, oldRect);
        const bool sameMap = FrameWindowKey(chosen) == oldWindow;
        double perUnit = 0;
        if (rs && scale > 0) perUnit = scale;
        else if (rg && width != oldWidth && oldWidth > 0) perUnit = zoom / oldWidth;
        if (perUnit > 0 && width > 0 && (rs || sameMap)) {
          rec->frameMap = map->window;
          rec->frameMapZoom = perUnit * width;
        }
      }
      break;
    }
    case kObjRoundrect: case kObjRect: case kObjEllipse: case kObjPolyline: case kObjRegion:
    case kObjMultipoint: case kObjCollection: {
      DblRect r{};
      const int rg = ReadGeometry(dialog, rec, oldRect, oldCentre, &r);
      if (rg < 0) return -1;
      double radius = 0;
      const int rr = o->type == kObjRoundrect ? ReadChanged(dialog, rec, 12, &radius, 0, 1e300) : 0;
      if (rr < 0) return -1;
      if (rg) {
        const IntRect to = RectToTable(*rec, r);
        if (o->type == kObjRect || o->type == kObjRoundrect || o->type == kObjEllipse) {
          o->mbr = to;
        } else {
          FitObjectToRect(o, to);
        }
        changed = 1;
      }
      if (rr) {
        double dx = 0, dy = 0;
        const IntPoint corner{o->mbr.x1, o->mbr.y1};
        if (radius > 0 && SetIntSegmentLength(&corner, radius, &dx, &dy, &rec->tableCs, rec->distUnit,
                                              rec->method)) {
          // The radius's extents are coordinates of the table; the corners are kept in
          // its integer grid.
          DblPoint c{};
          IntPointsToCoords(&corner, &c, &rec->tableCs, 1);
          const DblPoint ends[2] = {{c.x + dx, c.y}, {c.x, c.y + dy}};
          IntPoint grid[2] = {};
          CoordsToIntPoints(ends, grid, &rec->tableCs, 2);
          const auto diameter = [](std::int64_t a, std::int64_t b) {
            return static_cast<std::int32_t>(std::min<std::int64_t>(2 * (a > b ? a - b : b - a), INT32_MAX));
          };
          o->u.roundrect.cornerWidth = diameter(grid[0].x, corner.x);
          o->u.roundrect.cornerHeight = diameter(grid[1].y, corner.y);
        } else {
          o->u.roundrect.cornerWidth = o->u.roundrect.cornerHeight = 0;
        }
        changed = 1;
      }
      if (o->type == kObjPolyline || (o->type == kObjCollection && o->partHandles[kPartPolyline])) {
        FwObject c = GetDlgCtl(dialog, 12);
        ObjectRecord *pline = o->type == kObjPolyline ? o : o->partHandles[kPartPolyline];
        std::uint16_t smooth = 0;
        GetObjectAttr(pline, kAttrSmoothed, &smooth);
        const std::uint16_t now = c && IsCtlChecked(c) ? 1 : 0;
        if (now != smooth) {
          SetObjectAttr(pline, kAttrSmoothed, &now);
          changed = 1;
        }
      }
      if (rec->styleChanged) {
        if (o->type == kObjPolyline) {
          o->pen = rec->pen;
        } else if (o->type == kObjMultipoint) {
          o->u.multipoint.symbol = rec->symbol;
        } else if (o->type == kObjCollection) {
          if (ObjectRecord *p = o->partHandles[kPartRegion]) {
            p->pen = rec->region.borderPen;
            p->brush = rec->region.brush;
          }
          if (ObjectRecord *p = o->partHandles[kPartPolyline]) p->pen = rec->partPen;
          if (ObjectRecord *p = o->partHandles[kPartMultipoint]) p->u.multipoint.symbol = rec->partSymbol;
        } else {
          o->pen = rec->region.borderPen;
          o->brush = rec->region.brush;
        }
      }
      break;
    }
    default:
      break;
  }
  if (changed) NormalizeObject(o, 0);
  return changed;
}

struct InfoState {
  InfoRecord *rec;
  int changed = 0;
};

void PickStyle(FwObject dialog, InfoRecord *rec, int id) {
  const ObjectRecord *o = rec->object;
  std::uint32_t mask = 0;
  auto take = [&](bool picked) {
    if (picked) rec->styleChanged = true;
    ShowStyles(dialog, rec);
  };
  if (o->type == kObjCollection) {
    if (id == 20) take(PickRegionStyle(&rec->region, &mask, kRegionEnableMask, 0) != 0);
    else if (id == 21) take(PickLineStyle(&rec->partPen, &mask, 7, 0) != 0);
    else if (id == 22) take(PickSymbolStyle(&rec->partSymbol, &mask, 0xFFFFFFFF, 0) != 0);
    return;
  }
  if (o->type == kObjText) {
    if (id == 5) take(ChooseTextStyle(&rec->font, &mask, 0x1FBE00, 0, 0) != 0);
    else if (id == 21) take(PickLineStyle(&rec->pen, &mask, 7, 0) != 0);
    return;
  }
  if (id != rec->layout.style) return;
  switch (o->type) {
    case kObjPoint: case kObjMultipoint:
      take(PickSymbolStyle(&rec->symbol, &mask, 0xFFFFFFFF, 0) != 0);
      break;
    case kObjLine: case kObjArc: case kObjPolyline:
      take(PickLineStyle(&rec->pen, &mask, 7, 0) != 0);
      break;
    default:
      take(PickRegionStyle(&rec->region, &mask, kRegionEnableMask, 0) != 0);
      break;
  }
}

int InfoDialogProc(FwObject dialog, FwEvent *event) {
  auto *state = static_cast<InfoState *>(GetWinData(dialog));
  if (!state) return 0;
  InfoRecord *rec = state->rec;
  switch (event->code) {
    case kFwEventCreate:
      CenterDialog(dialog);
      FillFields(dialog, rec);
      ShowStyles(dialog, rec);
      DisableEdits(dialog, rec);
      EnableTextControls(dialog, rec);
      break;
    case kFwEventCommand: {
      const int id = static_cast<int>(event->param);
      if (id == 1) {
        if (!rec->editable) {
          CloseDialogWindow(dialog);
          break;
        }
        const int applied = ApplyFields(dialog, rec);
        if (applied < 0) break;
        state->changed = applied;
        rec->accepted = true;
        CloseDialogWindow(dialog);
      } else if (id == 2) {
        CloseDialogWindow(dialog);
      } else if (id == kCtlHelp) {
        ShowHelpById(0, GetCurrentDialogId());
      } else if (rec->object->type == kObjText && id >= 8 && id <= 16) {
        const int group = (id - 8) / 3, first = 8 + group * 3;
        CheckRadioInGroup(dialog, id, first, first + 2);
        if (group == 0) rec->textFlagsJustify = id - first;
        else if (group == 1) rec->textFlagsSpacing = id - first;
        else rec->textFlagsLabelLine = id - first;
        EnableTextControls(dialog, rec);
      } else if (rec->object->type == kObjText && id == 4) {
        EnableTextControls(dialog, rec);
      } else if (rec->object->type == kObjFrame && id == kFrameWindowList) {
        ShowFrameScale(dialog, rec, ChosenFrameWindow(dialog), WidthOf(*rec, RectToMap(*rec, rec->object->mbr)));
      } else if (rec->editable) {
        PickStyle(dialog, rec, id);
      }
      break;
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

unsigned ObjectInfoDialogFor(int type) {
  switch (type) {
    case kObjPoint: return kObjectInfoPoint;
    case kObjLine: return kObjectInfoLine;
    case kObjArc: return kObjectInfoArc;
    case kObjPolyline: return kObjectInfoPolyline;
    case kObjRegion: return kObjectInfoRegion;
    case kObjText: return kObjectInfoText;
    case kObjRect: return kObjectInfoRect;
    case kObjRoundrect: return kObjectInfoRoundRect;
    case kObjEllipse: return kObjectInfoEllipse;
    case kObjMultipoint: return kObjectInfoMultipoint;
    case kObjCollection: return kObjectInfoCollection;
    case kObjFrame: return kObjectInfoFrame;
    default: return 0;
  }
}

namespace {

// Fills what the dialog of the object's type shows from the object; the window's part
// (map or layout) is already in the record.
void PrepareInfoRecord(InfoRecord *rec, ObjectRecord *object) {
  rec->object = object;
  rec->layout = LayoutOf(object->type);
  rec->pen = object->pen;
  rec->region.borderPen = object->pen;
  rec->region.brush = object->brush;
  if (object->type == kObjPoint) rec->symbol = object->u.point.symbol;
  if (object->type == kObjMultipoint) rec->symbol = object->u.multipoint.symbol;
  if (object->type == kObjText) {
    rec->font = object->u.text.font;
    std::uint16_t v = 0;
    GetObjectAttr(object, kAttrTextJustify, &v);
    rec->textFlagsJustify = v % 3;
    GetObjectAttr(object, kAttrTextSpacing, &v);
    rec->textFlagsSpacing = v % 3;
    GetObjectAttr(object, kAttrTextLabelLine, &v);
    rec->textFlagsLabelLine = v % 3;
  }
  if (object->type == kObjCollection) {
    if (const ObjectRecord *p = object->partHandles[kPartRegion]) {
      rec->region.borderPen = p->pen;
      rec->region.brush = p->brush;
    }
    if (const ObjectRecord *p = object->partHandles[kPartPolyline]) rec->partPen = p->pen;
    if (const ObjectRecord *p = object->partHandles[kPartMultipoint]) rec->partSymbol = p->u.multipoint.symbol;
  }
}

// Runs the dialog; 1 when the user changed the object (OK in the editable form).
int RunInfoDialog(InfoRecord *rec) {
  InfoState state{rec};
  const unsigned id = ObjectInfoDialogFor(rec->object->type);
  RunDialog(kDialogKindModal, rec->editable ? id : id + kObjectInfoReadOnlyOffset, kDialogStyle, InfoDialogProc,
            &state);
  return rec->editable && rec->accepted && state.changed ? 1 : 0;
}

}  // namespace

int ShowObjectInfo(FwObject window, LayerRecord *layer, ObjectRecord *object, int editable, int store) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !layer || !layer->table || !object) return 0;
  const unsigned id = ObjectInfoDialogFor(object->type);
  // Frames are objects of layouts only.
  if (!id || object->type == kObjFrame) return 0;
  InfoRecord rec;
  rec.window = window;
  rec.map = map;
  rec.layer = layer;
  rec.tableCs = layer->tableCs;
  rec.editable = editable && (layer->flags & kLayerEditable);
  InitCoordTransform(&rec.ctx, &map->cs, &layer->tableCs);
  MapCoordSysForText(map, &rec.cs);
  rec.csUnit = CoordSysUnits(&rec.cs);
  rec.distUnit = map->distanceFormat.unit;
  rec.areaUnit = map->areaFormat.unit;
  rec.method = MapDistanceMethod(map);
  PrepareInfoRecord(&rec, object);
  if (!RunInfoDialog(&rec)) return 0;
  if (!store) return 1;
  if (!StoreWindowObject(window, object, layer, kOperationEdit)) {
    if (!GetLastErrorCode()) PostError(4, kMsgInfoNotStored, nullptr, nullptr);
    return 0;
  }
  RedrawMapWindow(window);
  return 1;
}

namespace {

// The dialog of a layout object in the layout's paper units. An object of a row (its rowId)
// is written back when the user changed it; a new one (rowId 0) is added as a new row when
// the user pressed OK, changed or not. 1 when something was written, 0 otherwise (posted
// when a write failed).
int RunLayoutObjectInfo(FwObject window, LayoutRecord *l, ObjectRecord *o) {
  const std::int32_t row = static_cast<std::int32_t>(o->rowId);
  // The layout's objects in the paper units its rulers count in, measured in the plane.
  int unit = l->paperUnit;
  double perInch = 0;
  if (IsLinearUnit(unit)) ConvertUnits(&perInch, unit, 1.0, kUnitInch);
  if (!(perInch > 0 && std::isfinite(perInch))) {
    unit = kUnitInch;
    perInch = 1;
  }
  InfoRecord rec;
  rec.window = window;
  rec.sheet = l;
  rec.tableCs = l->tableCs;
  rec.cs = l->tableCs;
  rec.csUnit = unit;
  rec.distUnit = unit;
  rec.areaUnit = AreaUnitOf(unit);
  rec.paperPerInch = perInch;
  rec.method = kMeasureCartesian;
  rec.editable = true;
  PrepareInfoRecord(&rec, o);
  int changed = RunInfoDialog(&rec);
  if (row <= 0) changed = rec.accepted ? 1 : 0;
  if (changed) {
    TableOperationScope operation(kOperationEdit);
    changed = operation.End(StoreRowObject(l->table, row > 0 ? row : 0, o, 1, nullptr, 0));
    if (!changed && !GetLastErrorCode()) PostError(4, kMsgInfoNotStored, nullptr, nullptr);
    if (changed) MarkLayoutChanged(l);
  }
  // The frame's map takes its new zoom once the frame is written (or, for a frame already
  // stored, when only the scale changed); a failed write leaves the map as it was.
  if (rec.accepted && rec.frameMap && (changed || (row > 0 && !GetErrorCode()))) {
    if (MapWindowRecord *map = GetMapRecord(rec.frameMap)) {
      SetMapZoom(rec.frameMap, map, rec.frameMapZoom, map->distanceFormat.unit, nullptr, 1);
      if (!changed) RedrawLayout(window);
    }
  }
  if (changed) RedrawLayout(window);
  return changed;
}

}  // namespace

int ShowSelectedLayoutObjectInfo(FwObject window) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l) return -1;
  const std::vector<std::int32_t> rows = l->table ? SelectedLayoutRows(l) : std::vector<std::int32_t>();
  if (rows.size() != 1) return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  RowCursor cursor;
  if (!NewObject(&handle, &o, kObjPoint, 0)) return 0;
  const bool read = RowCursorOpen(&cursor, l->table) != 0;
  const bool found = read && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(rows[0]), 1, o);
  if (read) RowCursorClose(&cursor);
  if (!found || !ObjectInfoDialogFor(o->type)) {
    FreeObject(&handle);
    return 0;
  }
  o->rowId = static_cast<std::uint32_t>(rows[0]);
  const int changed = RunLayoutObjectInfo(window, l, o);
  FreeObject(&handle);
  return changed || !GetErrorCode() ? 1 : 0;
}

int ShowNewLayoutObjectInfo(FwObject window, ObjectRecord *object) {
  LayoutRecord *l = GetLayoutRecord(window);
  if (!l || !l->table || !object || !ObjectInfoDialogFor(object->type)) return 0;
  object->rowId = 0;
  return RunLayoutObjectInfo(window, l, object);
}

int ShowObjectInfoAt(FwObject window, IntPoint point, int control) {
  // A label the map shows at the point lies over the objects: it opens its own style dialog
  // (the change is kept as an edited label of its row, the table untouched). Ctrl steps
  // through the objects beneath it.
  if (MapWindowRecord *map = GetMapRecord(window); map && !control) {
    const DblPoint pixel{static_cast<double>(point.x), static_cast<double>(point.y)};
    if (RunLabelStyleDialogAt(window, map, pixel) >= 0) return 1;
  }
  MapHit hit;
  ObjectHandle handle = nullptr;
  if (!PickObjectAtPoint(window, &point, kHitSelectable | kHitObjects, control, kEvDoubleClick, &hit, &handle))
    return 0;
  if (!handle) return 1;
  ObjectRecord *o = LockObject(handle);
  if (o && hit.layer) {
    o->rowId = static_cast<std::uint32_t>(hit.row);
    // A seamless layer's object is a member's, shown but not changed through the layer.
    const bool own = hit.table == hit.layer->table;
    ShowObjectInfo(window, hit.layer, o, own && (hit.layer->flags & kLayerEditable) ? 1 : 0, own ? 1 : 0);
  }
  UnlockObject(handle);
  FreeObject(&handle);
  return 1;
}

int ShowSelectedObjectInfo(FwObject window) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map) return -1;
  // One selected label: its style dialog.
  if (CountSelectedMapLabels(map) == 1 && map->labelEdits) {
    const MapLabelEdits::Selected chosen = map->labelEdits->selected.front();
    if (const std::vector<PlacedLabel> *shown = GetPlacedLabels(map, true))
      for (const PlacedLabel &l : *shown)
        if (l.layer == chosen.layer && l.row == chosen.row &&
            chosen.member == (PlacedLabelMember(l) ? PlacedLabelMember(l) : ""))
          return RunLabelStyleDialogAt(window, map, DblPoint{(l.corners[0].x + l.corners[2].x) / 2,
                                                             (l.corners[0].y + l.corners[2].y) / 2}) >= 0 ? 1 : 0;
    return 0;
  }
  // One selected row of a table the map shows: the editable layer when it shows it,
  // else the first layer that does.
  OperationRows rows;
  if (!GetSelectedOperationRows(&rows) || RowIdListCount(&rows.rows) != 1) return 0;
  LayerRecord *layer = map->editable && map->editable->table == rows.table ? map->editable : nullptr;
  for (int i = 0; !layer && i < GetMapLayerCount(map); ++i) {
    LayerRecord *l = GetMapLayer(map, i);
    if (l && l->table == rows.table) layer = l;
  }
  if (!layer) return 0;
  RowIdCursor ids{};
  const std::int32_t id = RowIdListNext(&rows.rows, 1, &ids);
  RowCursor cursor;
  if (id < 1 || !RowCursorOpen(&cursor, layer->table)) return 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *o = nullptr;
  const bool read = NewObject(&handle, &o, kObjPoint, 0) && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(id), 1, o);
  RowCursorClose(&cursor);
  if (read) {
    o->rowId = static_cast<std::uint32_t>(id);
    ShowObjectInfo(window, layer, o, (layer->flags & kLayerEditable) ? 1 : 0, 1);
  }
  if (handle) FreeObject(&handle);
  return read ? 1 : 0;
}

}  // namespace cv
