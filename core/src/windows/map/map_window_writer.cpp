// The statements that recreate a map window: Map From its written layers (or Add Map
// Layer for the layers alone), the window's size and interaction settings, one Set Map
// with the coordinate system, view and units, a second Set Map with every layer's
// settings (display mode and style override, selectable, arrows/nodes/centroids, zoom
// layering, alpha, HotLinks), the cosmetic objects, the editable layer and the clip
// region. The text reads back through the interpreter to a map with the same records.
//
// The centre is written in the map's own coordinates: Set Map reads a Center in the
// system its own CoordSys clause gives. Numbers are written in their shortest exact form,
// so a view, zoom or range comes back bit for bit. Names and texts go through the
// statement quoting, so that a name holding a quote reads back as itself.
#include "windows/map/map_window_writer.h"
#include "windows/workspace_table_statements.h"
#include "windows/redistrict/redistricter.h"
#include "rasters/raster_tables.h"
#include "windows/map/label_settings.h"

#include <cmath>
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "object_handle.h"
#include "objects/object_record.h"
#include "interchange/object_text.h"
#include "settings/preferences.h"
#include "foundation/res_string.h"
#include "tables/rows/row_fetch.h"
#include "language/interpreter/statement_text.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_snap_state.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

// Statement skeletons of the resource file.
enum WriterText : unsigned {
  kTextAddMapLayer = 6223,
  kTextMapFrom = 6561,
  kTextLayerName = 6566,
  kTextNameListBreak = 6568,
  kTextPosition = 6563,
  kTextSize = 6589,
  kTextSetMap = 6567,
  kTextCoordSys = 6571,
  kTextCenter = 6564,
  kTextZoom = 6558,
  kTextPreserveDisplay = 6559,
  kTextScale = 6235,
  kTextZoomWord = 6236,
  kTextPosition2 = 6237,
  kTextDistanceType = 6591,
  kTextSpherical = 7320,
  kTextLayer = 6531,
  kTextDisplay = 6581,
  kTextDisplayGlobal = 6572,
  kTextDisplayValue = 6573,
  kTextDisplayGraphic = 6575,
  kTextDisplayOff = 6576,
  kTextGlobalStyles = 6557,
  kTextSelectableOff = 6555,
  kTextSelectableOn = 6556,
  kTextArrowsOn = 6544,
  kTextCentroidsOn = 6580,
  kTextNodesOn = 6562,
  kTextLayerZoom = 6554,
  kTextZoomOff = 6583,
};

int g_requiredVersion = 0;
int g_writingCopy = 0;
// The layers of the last map written, in the order of their numbers.
std::vector<const LayerRecord *> g_writtenLayers;

std::string Printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char *format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// A resource skeleton formatted with text arguments (numbers are formatted before, in
// their exact form).
std::string Res(unsigned id) { return LoadResString(id); }
std::string ResF(unsigned id, const char *a, const char *b = "", const char *c = "", const char *d = "") {
  char text[1024];
  std::snprintf(text, sizeof text, LoadResString(id), a, b, c, d);
  return text;
}

std::string Number(double d) { return RoundTripDoubleText(d); }

std::string Quoted(const char *text) {
  char quoted[600] = "\"\"";
  if (!QuoteStatementLiteral(text, quoted, sizeof quoted)) {
    ClearErrors();
    return "\"\"";
  }
  return quoted;
}

std::string UnitText(int unit) {
  char text[64] = "";
  UnitKeyword(unit, text, sizeof text);
  return Quoted(text);
}

// A table name as the statements read it: a plain name as it stands, anything else
// (blanks, quotes, a leading digit) as a quoted literal.
std::string NameText(const char *name) {
  bool plain = name[0] != 0 && !(name[0] >= '0' && name[0] <= '9');
  for (const char *p = name; *p && plain; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    plain = c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
            c >= 0x80;
  }
  return plain ? std::string(name) : Quoted(name);
}

void RaiseVersionForCoordSys(const CoordSys *cs) {
  switch (GetCoordSysProjection(cs)) {
    case 27: RequireWorkspaceVersion(550); break;
    case 28: RequireWorkspaceVersion(600); break;
    case 29: case 30: RequireWorkspaceVersion(650); break;
    case 31: RequireWorkspaceVersion(700); break;
    case 32: RequireWorkspaceVersion(900); break;
    default: break;
  }
  if (GetCoordSysProjection(cs) == kProjNonEarth) return;
  int datum = 0;
  if (!FindDatumNumber(&cs->params.datum, &datum)) return;
  auto in = [datum](int a, int b) { return datum >= a && datum <= b; };
  if (in(115, 150) || in(1004, 1011)) RequireWorkspaceVersion(600);
  else if (in(151, 152) || in(1012, 1014)) RequireWorkspaceVersion(700);
  else if (in(1015, 1016)) RequireWorkspaceVersion(750);
  else if (in(153, 154) || in(1017, 1019)) RequireWorkspaceVersion(800);
  else if (datum == 1020) RequireWorkspaceVersion(900);
  else if (in(155, 156)) RequireWorkspaceVersion(950);
}

// The CoordSys clause of a system. A non-earth system keeps its bounds: without them the
// reader would make up others and every coordinate would land elsewhere on the grid.
int CoordSysClause(const CoordSys *cs, int withBounds, std::string *out) {
  char text[1024] = "";
  const int bounded = withBounds || GetCoordSysProjection(cs) == kProjNonEarth;
  // Bounds that are not numbers would make a clause no reader takes back: refused here.
  if (bounded) {
    DblRect r{};
    GetCoordSysBoundsInUnits(cs, &r, CoordSysUnits(cs));
    if (!std::isfinite(r.x1) || !std::isfinite(r.y1) || !std::isfinite(r.x2) || !std::isfinite(r.y2)) {
      std::string corners = "(";
      corners.append(Number(r.x1)).append(", ").append(Number(r.y1)).append(") (").append(Number(r.x2)).append(", ").append(Number(r.y2)).append(")");
      PostError(4, kMsgBoundsNotFinite, corners.c_str(), nullptr);
      return 0;
    }
  }
  if (!CoordSysToText(cs, text, sizeof text, bounded)) return 0;
  *out = text;
  return 1;
}

// The text grows piece by piece. Under a size limit (a destination that cannot hold
// more) a piece that would take it past the limit makes the whole write fail: leaving the
// piece out would lose labels, objects or the clip region without a word.
struct Writer {
  std::string *out;
  long base;
  int flags;
  long over = 0;  // the limit a piece went past, 0 while none did
  FwObject window = 0;
  bool Fits(std::size_t, long limit32, long limit64) {
    const long position = base + static_cast<long>(out->size());
    if ((flags & kMapWriteBelow32K) && position >= limit32) over = 32767;
    else if ((flags & kMapWriteBelow64K) && position >= limit64) over = 65535;
    else return true;
    return false;
  }
};

std::string WindowTitle(FwObject window) {
  char title[kWindowTitleSize + 8] = "";
  if (window) GetWindowTitle(kWinMap, window, title, sizeof title);
  return title;
}

std::string StyleClauses(const LayerRecord *l) {
  // Pen, brush, symbol, line and font, as the layer's override holds them.
  std::string s;
  char clause[512];
  RequireWorkspaceVersionForStyle(l->global.borderPen);
  if (FormatPenClause(l->global.borderPen, clause, sizeof clause)) s += std::string(" ") + clause;
  if (FormatBrushClause(l->global.brush, clause, sizeof clause)) s += std::string(" ") + clause;
  if (FormatSymbolClause(l->global.symbol, clause, sizeof clause)) s += std::string(" ") + clause;
  RequireWorkspaceVersionForStyle(l->global.linePen);
  if (FormatLineClause(l->global.linePen, clause, sizeof clause)) s += std::string(" ") + clause;
  if (FormatFontClause(l->global.font, clause, sizeof clause)) s += std::string(" ") + clause;
  return s;
}

std::string HotlinkClauses(const LayerRecord *l) {
  const int count = GetLayerHotlinkCount(l);
  if (count < 1) return {};
  std::string s = "    Activate";
  bool disabled = false;
  for (int i = 0; i < count; ++i) {
    const MapHotlink *h = GetLayerHotlink(l, i);
    if (!h) break;
    s += Printf("%*sUsing %s", i == 0 ? 1 : 13, " ", h->expression[0] ? h->expression : "\"\"");
    s += Printf(" On%s%s Relative Path %s", h->mode == 0 || h->mode == 2 ? " Labels" : "",
                h->mode == 1 || h->mode == 2 ? " Objects" : "", h->relative ? "On" : "Off");
    if (!h->enabled) {
      s += " Enable Off";
      disabled = true;
    }
    s += i + 1 < count ? ",\n" : "\n";
  }
  RequireWorkspaceVersion(count > 1 || disabled ? 900 : 600);
  return s;
}

// The clauses of one written layer inside the second Set Map statement.
void LayerBlock(Writer *w, const LayerRecord *l, int number, int *editable) {
  std::string &out = *w->out;
  const std::size_t checkpoint = out.size();
  out += Printf(LoadResString(kTextLayer), number);
  std::string display = Res(kTextDisplay);
  switch (l->displayMode) {
    case kLayerDisplayOff: display += Res(kTextDisplayOff); break;
    case kLayerDisplayGraphic: display += Res(kTextDisplayGraphic); break;
    case kLayerDisplayGlobal: display += Res(kTextDisplayGlobal); break;
    case kLayerDisplayValue: display += Res(kTextDisplayValue); break;
    default: break;
  }
  out += display;
  out += ResF(kTextGlobalStyles, StyleClauses(l).c_str() + 1);
  if ((l->flags & kLayerEditable) || (l->owner && l->owner->editable == l)) *editable = number;
  // An image's layer starts with Selectable off: one made selectable says so.
  if (!(l->flags & kLayerSelectable)) out += Res(kTextSelectableOff);
  else if (l->table && IsImageRasterTable(l->table)) out += Res(kTextSelectableOn);
  if (l->flags & kLayerArrows) out += Res(kTextArrowsOn);
  if (l->flags & kLayerCentroids) out += Res(kTextCentroidsOn);
  if (l->flags & kLayerNodes) out += Res(kTextNodesOn);
  if (l->zoomMin != 0 || l->zoomMax != 100000 || (l->flags & kLayerZoomLayering))
    out += ResF(kTextLayerZoom, Number(l->zoomMin).c_str(), Number(l->zoomMax).c_str(),
                UnitText(l->zoomUnit).c_str(), (l->flags & kLayerZoomLayering) ? "" : LoadResString(kTextZoomOff));
  if (!w->Fits(checkpoint, 32767, 65535)) return;
  if (l->labels) {
    const std::size_t before = out.size();
    const std::string labels = LabelClauseText(l->labels, l->owner);
    // Labels made of a column the exit workspace leaves out: the layer keeps the labels a
    // new layer has.
    if (l->table && NamesLeftOutColumn(l->table, labels)) {
      NoteLeftOutOfExitWorkspace(kTextLeftOutLabels, l->table->name, WindowTitle(w->window).c_str());
    } else {
      out += "   " + labels;
      w->Fits(before, 32767, 65535);
    }
  }
  if (l->alpha != 255) {
    const std::size_t before = out.size();
    out += Printf("   Alpha %hd\n", l->alpha);
    if (w->Fits(before, 32767, 65535)) RequireWorkspaceVersion(950);
  }
  // A grid layer's colour inflections, and an image or grid layer shown with its own
  // display settings.
  std::string inflect;
  if (l->table && BuildGridInflectClause(l->table, &inflect)) {
    const std::size_t at = out.size();
    out += inflect;
    w->Fits(at, 32767, 65535);
  }
  // Relief asked before the grid was shaded too: the workspace run again asks it again.
  if (l->table && IsGridTable(l->table) && IsTableGridReliefAsked(l->table)) {
    const std::size_t at = out.size();
    out += "    Relief On\n";
    w->Fits(at, 32767, 65535);
  }
  std::string image;
  if ((l->flags & kLayerOwnRasterDisplay) && BuildRasterDisplayClause(l->rasterDisplay, 1, &image)) {
    const std::size_t before = out.size();
    out += image;
    w->Fits(before, 32767, 65535);
  }
  const std::size_t before = out.size();
  out += HotlinkClauses(l);
  w->Fits(before, 32767, 65535);
}

// The cosmetic objects: each drawn again by Create into the cosmetic layer, made the
// editable layer while they are written. *whole: every object is in the text.
int CosmeticObjects(Writer *w, MapWindowRecord *map, int editable, bool *written, bool *whole) {
  std::string &out = *w->out;
  const std::size_t checkpoint = out.size();
  std::string alpha;
  if (map->cosmetic && map->cosmetic->alpha != 255) {
    alpha = Printf("   Alpha %hd\n", map->cosmetic->alpha);
    RequireWorkspaceVersion(950);
  }
  TableRecord *table = GetMapCosmeticTable(map);
  int count = 0;
  int ok = 1;
  bool flattened = false;
  if (table) {
    CoordSys cs{};
    GetMapCosmeticCoordSys(map, &cs);
    RowCursor cursor;
    if (RowCursorOpen(&cursor, table)) {
      ObjectHandle handle = nullptr;
      ObjectRecord *object = nullptr;
      ok = NewObject(&handle, &object, kObjPoint, 0);
      while (ok && RowCursorNext(&cursor, 1, object)) {
        if (count == 0) {
          std::string clause;
          if (!CoordSysClause(&cs, 1, &clause)) {
            ok = 0;
            break;
          }
          out += "Set " + clause + "\nSet Map Layer 0 Editable\n" + alpha;
        }
        std::string text;
        // Objects of kinds that have no statement form are passed over.
        if (WriteObjectText(&text, object, &cs, kObjectTextStatement)) {
          out += "Create " + text;
          if (object->type == kObjMultipoint || object->type == kObjCollection) RequireWorkspaceVersion(650);
        } else {
          *whole = false;
        }
        // No Create statement carries Z or M values: an object holding them comes back
        // flat, so the workspace does not keep it whole, and the user hears so once.
        if (ObjectHasZ(object) || ObjectHasM(object)) {
          if (!flattened && !WritingWindowCopy())
            PostError(kSeverityWarning, kMsgMapCosmeticHeightsNotKept, WindowTitle(w->window).c_str(), nullptr);
          flattened = true;
          *whole = false;
        }
        ++count;
      }
      FreeObject(&handle);
      RowCursorClose(&cursor);
    }
  }
  if (!ok) return 0;
  *written = count > 0;
  if (count > 0) {
    if (editable < 0) out += "Set Map Layer 0 Editable Off\n" + alpha;
    out += "Set CoordSys Earth\n";
  } else if (!alpha.empty()) {
    out += "Set Map Layer 0\n" + alpha;
  }
  w->Fits(checkpoint, 31231, 63999);
  return 1;
}

int Clipping(Writer *w, MapWindowRecord *map) {
  if (!IsMapClippingOn(map)) return 1;
  const ObjectRecord *object = nullptr;
  CoordSys cs{};
  if (!GetMapClipObject(map, &object, &cs) || !object) return 1;
  std::string &out = *w->out;
  const std::size_t checkpoint = out.size();
  std::string clause, text;
  if (!CoordSysClause(&cs, 1, &clause)) return 0;
  if (!WriteObjectText(&text, object, &cs, kObjectTextStatement, "TempClipObject")) return 0;
  out += "Set " + clause + "\nDim TempClipObject As Object\nCreate " + text + "Set Map Clipping Object TempClipObject";
  std::int16_t preferred = 0;
  if (!GetPreference(&preferred, kPrefMap, 314, 2)) preferred = 0;
  if (map->clip.mode == kClipDisplayPolyObj) out += " Using Display PolyObj";
  else if (map->clip.mode == kClipOverlay) out += " Using Overlay";
  else if (map->clip.mode != preferred) out += " Using Display All";
  out += "\nUnDim TempClipObject\n";
  // The clip object is written in its own system; the one in force goes back to the default.
  out += "Set CoordSys Earth\n";
  if (w->Fits(checkpoint, 31743, 64511)) RequireWorkspaceVersion(600);
  return 1;
}

}  // namespace

int RequireWorkspaceVersion(int version) {
  if (version > g_requiredVersion) g_requiredVersion = version;
  return version;
}
int GetRequiredWorkspaceVersion() { return g_requiredVersion; }
void ResetRequiredWorkspaceVersion() { g_requiredVersion = 0; }
void RequireWorkspaceVersionForStyle(const PenStyle &pen) {
  if (pen.lineWidth >= 10) RequireWorkspaceVersion(450);
}

void SetWritingWindowCopy(int on) { g_writingCopy = on ? 1 : 0; }
int WritingWindowCopy() { return g_writingCopy; }

int IsTableWrittenToWorkspace(const TableRecord *table, int savingQueries) {
  if (!table) return 0;
  // A query the exit workspace leaves out takes its windows and layers with it.
  if (IsLeftOutOfExitWorkspace(table)) return 0;
  if (savingQueries && table->query.text) return 1;
  return IsRegularTable(table);
}

int WrittenMapLayerNumber(const LayerRecord *layer) {
  for (std::size_t k = 0; k < g_writtenLayers.size(); ++k)
    if (g_writtenLayers[k] == layer) return static_cast<int>(k) + 1;
  return 0;
}

int IsLayerWrittenToWorkspace(const LayerRecord *layer, int savingQueries) {
  if (!layer || (layer->flags & kLayerCosmetic)) return 0;
  // A thematic layer is not a table of the Map From list: its Shade statement makes it.
  if (layer->theme) return 0;
  return IsTableWrittenToWorkspace(layer->table, savingQueries);
}

int WriteMapWindowText(FwObject window, MapWindowRecord *map, std::string *out, int showState,
                       char *maximizedBuffer, int flags, long base) {
  if (!map || !out) return 0;
  const std::size_t start = out->size();
  Writer w{out, base, flags};
  w.window = window;
  const int savingQueries = (flags & kMapWriteQueries) != 0;
  g_writtenLayers.clear();
  std::vector<const LayerRecord *> written;
  for (int i = 0, n = GetMapLayerCount(map); i < n; ++i) {
    const LayerRecord *l = GetMapLayer(map, i);
    if (IsLayerWrittenToWorkspace(l, savingQueries)) written.push_back(l);
  }
  if (written.empty()) {
    // Nothing reopens the map; its cosmetic objects would go with it unsaid.
    if (!(flags & kMapWriteLayersOnly) && MapHasCosmeticObjects(map)) {
      PostError(4, kMsgMapCosmeticNotWritable, WindowTitle(window).c_str(), nullptr);
      return 0;
    }
    return 1;
  }
  RequireWorkspaceVersion(400);

  // The map statement with its layer list.
  std::string &s = *out;
  s += Res(flags & kMapWriteLayersOnly ? kTextAddMapLayer : kTextMapFrom);
  const int count = static_cast<int>(written.size());
  for (int k = 0; k < count; ++k) {
    char name[32] = "";
    GetLayerName(written[static_cast<std::size_t>(k)], name, sizeof name);
    char text[128];
    std::snprintf(text, sizeof text, LoadResString(kTextLayerName), NameText(name).c_str(), k + 1 < count ? ',' : ' ');
    s += text;
    if ((k + 1) % 6 == 0 && count - (k + 1) >= 3) s += Res(kTextNameListBreak);
  }

  if (!(flags & kMapWriteLayersOnly)) {
    s += "\n";
    double x = 0, y = 0, width = 0, height = 0;
    if (window) GetWindowNormalPlacementInches(window, &x, &y, &width, &height);
    if (!(flags & kMapWriteNoPosition)) s += ResF(kTextPosition, Number(x).c_str(), Number(y).c_str());
    s += ResF(kTextSize, Number(width).c_str(), Number(height).c_str(),
              showState == 1 ? "Min" : showState == 2 ? "Max" : "");
    s += Printf("Set Window FrontWindow() ScrollBars %s Autoscroll %s%s", map->scrollBars ? "On" : "Off",
                map->autoscroll ? "On" : "Off", map->smartPan ? " Smart Pan On" : "");
    int snap = 0;
    const bool ownThreshold = window && HasOwnSnapThreshold(window);
    if (window && QuerySnapMode(window, &snap) && (snap || ownThreshold)) {
      RequireWorkspaceVersion(550);
      s += std::string(" Snap Mode ") + (snap ? "On" : "Off");
      int pixels = 0;
      if (ownThreshold && GetSnapThreshold(window, &pixels)) s += Printf(" Threshold %d", pixels);
    }
    if (window) s += WindowSmoothingText(window, (flags & kMapWriteAllSmoothing) != 0, true);
    s += "\n";

    s += Res(kTextSetMap);
    if (map->moveNodesSet) {
      RequireWorkspaceVersion(550);
      s += Printf("  Move Nodes %hd\n", map->moveNodes);
    }
    // Raster layers: how their images are reprojected and resampled, when not the default.
    bool raster = false;
    for (const LayerRecord *l : written) raster = raster || (l->table && l->table->tableType == kTableRaster);
    std::string reprojection;
    if (raster && (map->rasterReprojection != 0 || map->rasterResampling != 1) &&
        BuildImageReprojectionClause(map->rasterReprojection, map->rasterResampling, &reprojection))
      s += reprojection;
    CoordSys system{};
    MapCoordSysForText(map, &system);
    std::string clause;
    if (!CoordSysClause(&system, 0, &clause)) return 0;
    RaiseVersionForCoordSys(&system);
    s += ResF(kTextCoordSys, clause.c_str());
    // The centre and zoom the view was set from, when it still shows them: run again, the
    // text sets the same view and writes the same numbers.
    DblPoint centre{}, mapCentre{};
    double zoom = map->zoom;
    GetMapCentreZoom(map, &centre, &zoom);
    ApplyAffine(&centre, &mapCentre, &map->cs, 1);
    if (!std::isfinite(mapCentre.x) || !std::isfinite(mapCentre.y) || !std::isfinite(zoom)) {
      const std::string at = "(" + Number(mapCentre.x) + ", " + Number(mapCentre.y) + ") " + Number(zoom);
      PostError(4, kMsgPositionNotFinite, at.c_str(), nullptr);
      return 0;
    }
    s += ResF(kTextCenter, Number(mapCentre.x).c_str(), Number(mapCentre.y).c_str());
    s += ResF(kTextZoom, Number(zoom).c_str(), UnitText(map->distanceFormat.unit).c_str());
    std::string preserve = Res(map->resizeMode == 0 ? kTextScale : kTextZoomWord);
    if (maximizedBuffer && map->resizeMode == 0) {
      preserve = Res(kTextZoomWord);
      std::snprintf(maximizedBuffer, 256, "Set Map Window %%s Preserve %s\n", LoadResString(kTextScale));
    }
    const std::string display =
        Res(map->statusDisplay == 0 ? kTextScale : map->statusDisplay == 2 ? kTextPosition2 : kTextZoomWord);
    s += ResF(kTextPreserveDisplay, preserve.c_str(), display.c_str());
    s += "  Distance Units " + UnitText(map->distanceFormat.unit) + " Area Units " + UnitText(map->areaFormat.unit) +
         " XY Units " + UnitText(map->coordFormat.unit) + "\n";
    switch (map->coordFormat.displayMode) {
      case 1: RequireWorkspaceVersion(550); s += "    Display Decimal Off\n"; break;
      case 2: RequireWorkspaceVersion(650); s += "    Display Grid\n"; break;
      default: break;
    }
    // A Cartesian map, or any map once new maps are preferred Cartesian (a spherical one
    // would otherwise come back Cartesian), says its method. The method written is the one
    // the map measures with: a longitude/latitude map measures spherically whatever it was
    // set to before its system changed (Cartesian would only be refused when read back).
    int method = map->distanceMethod, spherical = 0, cartesian = 0;
    CheckDistanceMethod(&method, &system, &spherical, &cartesian, 1);
    if (method != 0 || PreferredDistanceMethod() != 0 || GetRequiredWorkspaceVersion() == 550) {
      RequireWorkspaceVersion(550);
      s += "  " + ResF(kTextDistanceType, LoadResString(kTextSpherical + method)) + "\n";
    }
    if (map->displayScaleFactor > 0) s += "  Container Zoom " + Number(map->displayScaleFactor) + "\n";
  }

  // Themes: the thematic layers are made again by their Shade statements, from the bottom
  // up, each over its base layer as the layers stand by then. The layers' numbers in the
  // settings below count the thematic layers the statements add. Layers added on top of
  // another map take their themes along: they are numbered from the top there as here.
  std::vector<const LayerRecord *> built = written;
  const MapThemeHooks &themeHooks = GetMapThemeHooks();
  if (themeHooks.writeTheme) {
    for (int i = GetMapLayerCount(map) - 1; i >= 0; --i) {
      const LayerRecord *l = GetMapLayer(map, i);
      // The district theme comes back with the Create Redistricter statement of the
      // redistricter's browser, written after the map.
      if (!l || !l->theme || IsRedistrictThemeLayer(l)) continue;
      // The base: the first plain layer below the thematic layer.
      const LayerRecord *base = nullptr;
      for (int j = i + 1; j < GetMapLayerCount(map) && !base; ++j)
        if (!GetMapLayer(map, j)->theme) base = GetMapLayer(map, j);
      auto at = std::find(built.begin(), built.end(), base);
      if (!base || at == built.end()) continue;
      std::string text;
      if (!themeHooks.writeTheme(window, l, static_cast<int>(at - built.begin()), &text)) return 0;
      // A theme of a column the exit workspace leaves out would stop the workspace there.
      if (NamesLeftOutColumn(base->table, text)) {
        NoteLeftOutOfExitWorkspace(kTextLeftOutTheme, base->table->name, WindowTitle(window).c_str());
        continue;
      }
      s += text;
      // The statement puts it over its base and then above the thematic layers there that
      // do not outrank it, which need not be where it stands now.
      std::size_t place = static_cast<std::size_t>(at - built.begin());
      if (themeHooks.layerRank) {
        const int rank = themeHooks.layerRank(l);
        while (place > 0 && themeHooks.layerRank(built[place - 1]) <= rank) --place;
      }
      built.insert(built.begin() + static_cast<std::ptrdiff_t>(place), l);
    }
  }
  // Layers the statements stacked otherwise than the map has them are put back in its order.
  std::vector<const LayerRecord *> ordered = built;
  std::stable_sort(ordered.begin(), ordered.end(), [map](const LayerRecord *a, const LayerRecord *b) {
    return GetMapLayerIndex(map, a) < GetMapLayerIndex(map, b);
  });
  if (ordered != built) {
    std::string order;
    for (const LayerRecord *l : ordered) {
      const auto k = std::find(built.begin(), built.end(), l) - built.begin();
      order += (order.empty() ? "" : ", ") + std::to_string(k + 1);
    }
    s += "Set Map Order " + order + "\n";
    built = ordered;
  }
  if (map->cosmetic && (map->cosmetic->flags & kLayerSelectable) && !(map->cosmetic->flags & kLayerEditable) &&
      map->editable != map->cosmetic)
    s += "Set Map Layer 0 Selectable\n";
  s += Res(kTextSetMap);
  int editable = map->editable == map->cosmetic && map->editable ? 0 : -1;
  // Every layer built, thematic ones too: a thematic layer starts with the styles its base
  // had when its Shade statement ran, which are not the base's styles it is given below.
  for (std::size_t k = 0; k < built.size(); ++k) LayerBlock(&w, built[k], static_cast<int>(k) + 1, &editable);
  g_writtenLayers = built;
  bool cosmeticWritten = false, cosmeticWhole = true;
  if (!(flags & kMapWriteLayersOnly) && !CosmeticObjects(&w, map, editable, &cosmeticWritten, &cosmeticWhole))
    return 0;
  if (editable > 0) s += Printf("Set Map Layer %d Editable\n", editable);
  // Making the cosmetic layer editable for its objects made it selectable too.
  if (cosmeticWritten && editable != 0 && map->cosmetic && !(map->cosmetic->flags & kLayerSelectable))
    s += "Set Map Layer 0 Selectable Off\n";
  if (!Clipping(&w, map)) return 0;

  if (!(flags & kMapWriteLayersOnly)) {
    // The window's own printer and export settings (kept by the output layer).
    if (window) {
      const std::size_t checkpoint = s.size();
      WriteWindowSettingsStatements(window, &s);
      w.Fits(checkpoint, 32767, 65535);
    }
    AppWindowRecord *record = window ? GetWindowRecord(window) : nullptr;
    if (record && record->explicitTitle) {
      char title[101] = "";
      strcpyn(title, record->title, sizeof title);
      s += "Set Window FrontWindow() Title " + StatementTextExpression(title) + "\n";
    }
    // The variable is declared once however many windows are maximised (a second Dim
    // would stop the workspace there); the last one written is maximised at the end.
    if (showState == 2 && !(flags & kMapWriteAlone))
      s += MaximizedWindowVariableText(s);
  }
  if (w.over || !w.Fits(s.size(), 32767, 65535)) {
    out->resize(start);
    PostError(4, kMsgMapTextTooLong, WindowTitle(window).c_str(), std::to_string(w.over).c_str());
    return 0;
  }
  // Once the workspace is on disk it keeps the themes, the edited labels and the cosmetic
  // objects written here (all of them, as they stand now): closing has no more to warn
  // about them until they change again.
  if (!(flags & kMapWriteLayersOnly)) {
    std::vector<LayerRecord *> kept;
    for (const LayerRecord *l : built) kept.push_back(const_cast<LayerRecord *>(l));
    const std::uint32_t cosmetic = cosmeticWritten && cosmeticWhole ? CosmeticObjectsStamp(map) : 0;
    MarkWhenWorkspaceSaved([kept, map, cosmetic] {
      const MapThemeHooks &themes = GetMapThemeHooks();
      for (LayerRecord *l : kept) {
        if (!l->theme) SetLabelEditsSaved(l->labels, true);
        else if (themes.keepTheme) themes.keepTheme(l);
      }
      if (cosmetic) KeepCosmeticObjects(map, cosmetic);
    });
  }
  return 1;
}

int MapWindowStatementsText(FwObject window, MapWindowRecord *map, int flags, std::string *out) {
  if (!out) return 0;
  out->clear();
  // A window written by itself, as a copy: nothing of the program's state is marked saved,
  // and the version the text asks for is its own (what was written before it does not
  // change what it says).
  ResetRequiredWorkspaceVersion();
  const int wasCopy = g_writingCopy;
  SetWritingWindowCopy(1);
  const int ok = WriteMapWindowText(window, map, out, 0, nullptr, flags | kMapWriteAlone);
  SetWritingWindowCopy(wasCopy);
  if (!ok) out->clear();
  return ok;
}

int WriteMapWindow(FwObject window, MapWindowRecord *map, int file, int showState, char *maximizedBuffer,
                   int flags) {
  std::string text;
  const int position = VFileTell(file);
  if (!WriteMapWindowText(window, map, &text, showState, maximizedBuffer, flags, position > 0 ? position : 0))
    return 0;
  if (text.empty()) return 1;
  return VFilePutText(text.data(), file) >= 0;
}

}  // namespace cv
