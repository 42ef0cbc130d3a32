// Set Map: the view (Center, Zoom, Zoom Entire, Pan, Scale), the map's coordinate system,
// units, distance type, the redraw switch, the layer order, the clip, the node moving
// mode, and the per-layer clauses (display mode and global styles, selectable/editable,
// zoom layering, arrows, nodes, centroids, alpha, HotLinks). Every clause is read and
// checked first, each layer clause into a working copy of its layer; only a statement
// whose clauses are all right is applied: the layers and switches, then the view changes
// in a fixed order, and one redraw follows unless redraw is off (then the need
// accumulates until Redraw On).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "objects/object_operations.h"
#include "language/clauses/clause_parsers.h"
#include "windows/map/draw_stream.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/label_settings.h"
#include "language/expressions/expression.h"
#include "rasters/grid_engine.h"
#include "foundation/numbers.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "objects/object_record.h"
#include "objects/object_values.h"
#include "rasters/raster_tables.h"
#include "render/object_drawing.h"
#include "foundation/message_ids.h"
#include "statements/map/map_statements_internal.h"
#include "tables/table_versions.h"
#include "themes/theme_layers.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

int DistanceUnitsInForce() {
  int unit = GetUnitsInForce(kUnitKindDistance);
  return unit < 0 ? kUnitMile : unit;
}

// A point of the current coordinate system in the map's coordinates (before its affine part).
void CurrentPointToMap(const MapWindowRecord *map, const DblPoint *in, DblPoint *out) {
  CoordSys current;
  if (!GetCurrentCoordSys(&current) || CoordSysEqualWithAffine(&current, &map->cs, 0)) {
    ApplyInverseAffine(in, out, &map->cs, 1);
    return;
  }
  DblPoint g{};
  DatumBlock datum{};
  CoordsToGeographicDatum(in, &g, &current, 1, &datum);
  GeographicToPreAffine(&g, out, &map->cs, 1, &datum);
}

// ---- Layer clauses --------------------------------------------------------------------------

int ParseOnOffWord(int *value) {
  *value = ParseOnOff(1);
  return 1;
}

// One layer clause of the statement: a working copy of what the layer's clauses set,
// started from the layer as it stands (or from an earlier clause of the same statement
// for the same layer), committed with the rest of the statement or dropped with it.
struct LayerEdit {
  LayerRecord *live = nullptr;
  std::uint32_t baseFlags = 0;     // the flags the copy started from
  std::uint8_t displayMode = 0;
  std::uint32_t flags = 0;
  StyleSet global{};
  double zoomMin = 0, zoomMax = 0;
  std::uint16_t zoomUnit = 0;
  std::int16_t alpha = 255;
  LayerHotlinkList *hotlinks = nullptr;  // owned while the statement runs
  bool hotlinksGiven = false;
  LabelSettings *labels = nullptr;       // the working copy of the label settings, owned
  bool labelsGiven = false;
  // The image display clauses given (RasterGiven bits): an image layer takes them into its
  // own display settings at commit, other layers say they do not apply.
  std::uint8_t rasterGiven = 0;
  std::int32_t contrast = 50, brightness = 50, grey = 0, transparency = 0;
  std::uint32_t colour = 0;
  std::int16_t rasterAlpha = 255;
  std::string rasterWord;                // the first image clause's word, for the message
  // A grid layer's colour inflections (Inflect clause): colours 0xRRGGBB at values, or at
  // percentages of the grid's value range, rounded to a multiple of inflectRound.
  bool inflectGiven = false;
  bool inflectPercent = false;
  double inflectRound = 0;
  std::vector<std::pair<std::uint32_t, double>> inflections;
  // A grid layer's relief shading shown or hidden (Relief clause).
  bool reliefGiven = false;
  int relief = 0;
  // Default Zoom: the map's view kept as the table's default view.
  bool defaultZoom = false;
};

enum RasterGiven : std::uint8_t {
  kGivenContrast = 1, kGivenBrightness = 2, kGivenGrey = 4, kGivenTransparency = 8, kGivenColour = 16,
  kGivenAlpha = 32,
};

bool IsImageLayer(const LayerRecord *l) {
  return l && l->table && (IsImageRasterTable(l->table) || IsWmsTable(l->table));
}

bool IsGridLayer(const LayerRecord *l) { return l && l->table && IsGridTable(l->table); }

// Inflect n [By Percent] At colour : number [colour : number]... [Round step]
// [# [Use method]... [#]]: n is bounded to 0..255 (what a grid's inflection block holds);
// with 0 nothing more is read and the inflections stay.
int ParseGridInflectClause(LayerEdit *e, LayerRecord *layer) {
  NextToken();  // past "inflect"
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  n = std::clamp<std::int32_t>(n, 0, kGridBlockMaxInflections);
  if (n == 0) return 1;
  bool percent = false;
  if (IsKeyword(kKwBy)) {
    NextToken();
    if (!ExpectKeyword(kKwPercent)) return 0;
    percent = true;
  }
  if (!ExpectKeyword(kKwAt)) return 0;
  std::vector<std::pair<std::uint32_t, double>> stops;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t colour = 0;
    double at = 0;
    if (!ParseLongClause(&colour) || !ExpectKeyword(kKwColon) || !ParseDoubleClause(&at)) return 0;
    if (!std::isfinite(at)) {
      PostError(4, kMsgClauseValueRange, "Inflect", TokenBuffer());
      return 0;
    }
    stops.emplace_back(static_cast<std::uint32_t>(colour) & 0xFFFFFFu, at);
  }
  double round = 0;
  if (IsKeyword(kKwRound)) {
    NextToken();
    if (!ParseDoubleClause(&round)) return 0;
    if (!std::isfinite(round) || round < 0) round = 0;
  }
  if (IsKeyword(kKwHash)) {
    NextToken();
    while (IsKeyword(kKwUse)) {
      NextToken();
      std::int32_t method = 0;   // how the inflections were spread: kept by grid themes
      if (!ParseLongClause(&method)) return 0;
    }
    if (IsKeyword(kKwHash)) NextToken();
  }
  if (!IsCompileMode()) {
    // The grid must be open, and percentages become values of its range now, so that the
    // statement fails before it changes anything.
    RasterTableRecord *record = GetTableRasterRecord(layer->table);
    if (!record || !record->image) {
      PostError(4, kMsgNoRasterImage, nullptr, nullptr);
      return 0;
    }
    double low = 0, high = 0;
    if (percent && !GetGridValueRange(record->image, &low, &high)) return 0;
    if (percent) {
      for (auto &stop : stops) stop.second = RoundToMultiple(low + (high - low) * stop.second / 100.0, round);
    }
  }
  e->inflectGiven = true;
  e->inflectPercent = percent;
  e->inflectRound = round;
  e->inflections = std::move(stops);
  return 1;
}

// The Inflect clause into the grid's inflection block, drawn from then on.
void ApplyGridInflections(const LayerEdit *e) {
  RasterTableRecord *record = GetTableRasterRecord(e->live->table);
  if (!record || !record->image) return;
  unsigned char block[kGridBlockSize] = {};
  const auto count = static_cast<std::uint16_t>(e->inflections.size());
  std::memcpy(block, &count, 2);
  for (std::size_t i = 0; i < e->inflections.size(); ++i) {
    const std::uint32_t c = e->inflections[i].first;
    std::memcpy(block + 8 + 8 * i, &e->inflections[i].second, 8);
    unsigned char *bgr = block + kGridBlockColoursAt + 4 * i;
    bgr[0] = c & 0xFF;
    bgr[1] = (c >> 8) & 0xFF;
    bgr[2] = (c >> 16) & 0xFF;
  }
  SetGridInflectionBlock(record->image, block);
}

void StartLayerEdit(LayerEdit *e, LayerRecord *layer, const std::vector<LayerEdit> &earlier) {
  e->live = layer;
  const LayerEdit *before = nullptr;
  for (const LayerEdit &x : earlier)
    if (x.live == layer) before = &x;
  if (before) {
    e->displayMode = before->displayMode;
    e->flags = before->flags;
    e->global = before->global;
    e->zoomMin = before->zoomMin;
    e->zoomMax = before->zoomMax;
    e->zoomUnit = before->zoomUnit;
    e->alpha = before->alpha;
    e->hotlinksGiven = before->hotlinksGiven;
    e->hotlinks = CopyLayerHotlinkList(before->hotlinks);
    e->labelsGiven = before->labelsGiven;
    e->labels = CopyLabelSettings(before->labels);
    e->rasterGiven = before->rasterGiven;
    e->contrast = before->contrast;
    e->brightness = before->brightness;
    e->grey = before->grey;
    e->transparency = before->transparency;
    e->colour = before->colour;
    e->rasterAlpha = before->rasterAlpha;
    e->rasterWord = before->rasterWord;
    e->inflectGiven = before->inflectGiven;
    e->inflectPercent = before->inflectPercent;
    e->inflectRound = before->inflectRound;
    e->inflections = before->inflections;
  } else {
    e->displayMode = layer->displayMode;
    e->flags = layer->flags;
    e->global = layer->global;
    e->zoomMin = layer->zoomMin;
    e->zoomMax = layer->zoomMax;
    e->zoomUnit = layer->zoomUnit;
    e->alpha = layer->alpha;
  }
  e->baseFlags = e->flags;
}

// The label settings a working copy's Label clauses change: a copy of the layer's, put in
// place only when the whole statement succeeded.
LabelSettings *WorkingLabels(LayerEdit *e) {
  if (!e->labelsGiven) {
    e->labels = CopyLabelSettings(e->live->labels);
    e->labelsGiven = true;
  }
  return e->labels;
}

void FreeLayerEditParts(LayerEdit *e) {
  FreeLayerHotlinkList(e->hotlinks);
  e->hotlinks = nullptr;
  FreeLabelSettings(&e->labels);
}

// The HotLinks a working copy starts its Activate clause from.
LayerHotlinkList **WorkingHotlinks(LayerEdit *e) {
  if (!e->hotlinksGiven) {
    e->hotlinks = CopyLayerHotlinkList(e->live->hotlinks);
    e->hotlinksGiven = true;
  }
  return &e->hotlinks;
}

int ParseLayerClausesInto(LayerEdit *e) {
  LayerRecord *layer = e->live;
  for (;;) {
    if (IsKeyword(kKwDisplay)) {
      NextToken();
      if (IsKeyword(kKwOff)) e->displayMode = kLayerDisplayOff;
      else if (IsKeyword(kKwGraphic)) e->displayMode = kLayerDisplayGraphic;
      else if (IsKeyword(kKwGlobal)) e->displayMode = kLayerDisplayGlobal;
      else if (IsKeyword(kKwValue)) e->displayMode = kLayerDisplayValue;
      else {
        PostError(4, kMsgBadDisplayWord, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
    } else if (IsKeyword(kKwGlobal)) {
      NextToken();
      ClauseStyleSet styles{};
      styles.linePen = e->global.linePen;
      styles.pen = e->global.borderPen;
      styles.brush = e->global.brush;
      styles.font = e->global.font;
      styles.symbol = e->global.symbol;
      if (!ParseStyleClauses(&styles)) {
        if (!GetErrorCode()) PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
        return 0;
      }
      if (styles.given & 1) e->global.linePen = styles.linePen;
      if (styles.given & 2) e->global.borderPen = styles.pen;
      if (styles.given & 4) e->global.brush = styles.brush;
      if (styles.given & 8) e->global.font = styles.font;
      if (styles.given & 16) e->global.symbol = styles.symbol;
    } else if (IsKeyword(kKwSelectable) || IsKeyword(kKwEditable)) {
      const bool editable = IsKeyword(kKwEditable);
      NextToken();
      int on = 1;
      ParseOnOffWord(&on);
      const std::uint32_t bit = editable ? kLayerEditable : kLayerSelectable;
      // An editable layer is selectable too.
      if (on) e->flags |= bit | (editable ? kLayerSelectable : 0u);
      else e->flags &= ~bit;
      // Only a layer whose rows may be edited can be made editable: checked here, before
      // anything of the statement is applied.
      if (editable && on && !IsCompileMode() && !(layer->flags & kLayerEditable) &&
          !CanLayerBeEditable(layer)) {
        char name[64] = "";
        GetLayerName(layer, name, sizeof name);
        PostError(4, kMsgLayerNotEditable, name, nullptr);
        return 0;
      }
    } else if (IsKeyword(kKwZoom)) {
      NextToken();
      double a = 0, b = 0;
      if (!ParsePointClause(&a, &b)) return 0;
      std::int16_t unit = static_cast<std::int16_t>(DistanceUnitsInForce());
      if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &unit)) return 0;
      const int mapUnit = layer && layer->owner ? GetMapDistanceUnit(layer->owner) : unit;
      if (!CheckZoomRange(a, b, unit, mapUnit)) return 0;
      int on = 1;
      ParseOnOffWord(&on);
      e->zoomMin = std::min(a, b);
      e->zoomMax = std::max(a, b);
      e->zoomUnit = static_cast<std::uint16_t>(unit);
      if (on) e->flags |= kLayerZoomLayering;
      else e->flags &= ~kLayerZoomLayering;
    } else if (IsKeyword(kKwArrows) || IsKeyword(kKwNodes) || IsKeyword(kKwCentroids)) {
      std::uint32_t bit = IsKeyword(kKwArrows) ? kLayerArrows
                          : IsKeyword(kKwNodes) ? kLayerNodes : kLayerCentroids;
      NextToken();
      int on = 1;
      ParseOnOffWord(&on);
      if (on) e->flags |= bit;
      else e->flags &= ~bit;
    } else if (IsKeyword(kKwAlpha) || IsKeyword(kKwTranslucency)) {
      const bool alpha = IsKeyword(kKwAlpha);
      std::string word = TokenBuffer();
      NextToken();
      std::int32_t n = 0;
      if (!ParseLongClause(&n)) return 0;
      if (n < 0 || n > (alpha ? 255 : 100)) {
        std::string value = std::to_string(n);
        PostError(4, kMsgClauseValueRange, word.c_str(), value.c_str());
        return 0;
      }
      e->alpha = static_cast<std::int16_t>(alpha ? n : static_cast<int>(255 - n * 2.55));
      e->rasterAlpha = e->alpha;
      e->rasterGiven |= kGivenAlpha;
    } else if (IsKeyword(kKwLabel)) {
      NextToken();
      LabelSettings *labels = IsCompileMode() ? nullptr : WorkingLabels(e);
      if (!IsCompileMode() && !labels) {
        // Only the layers of tables that can be labelled have label settings.
        PostError(4, kMsgLabelClauseInvalid, nullptr, nullptr);
        return 0;
      }
      LabelSettings scratch;
      if (!ParseLabelClause(labels ? labels : &scratch, layer, layer->owner)) return 0;
    } else if (IsKeyword(kKwInflect)) {
      // Inflections belong to grids.
      if (!IsCompileMode() && !IsGridTable(layer->table)) {
        PostError(4, kMsgRasterClauseNotApplicable, TokenBuffer(), nullptr);
        return 0;
      }
      if (!ParseGridInflectClause(e, layer)) return 0;
    } else if (IsKeyword(kKwRelief)) {
      // A grid shows its relief shading or hides it; other layers have none.
      NextToken();
      e->relief = ParseOnOff(1);
      e->reliefGiven = true;
      if (!IsCompileMode() && !IsGridTable(layer->table)) {
        PostError(4, kMsgRasterClauseNotApplicable, "Relief", nullptr);
        return 0;
      }
    } else if ((IsKeyword(kKwContrast) || IsKeyword(kKwBrightness) || IsKeyword(kKwGrayscale) ||
                IsKeyword(kKwTransparency) || IsKeyword(kKwColor))) {
      // An image's or a grid's display: its contrast, brightness, grey-scale and transparent
      // colour (a grid's cells without value).
      const std::string word = TokenBuffer();
      if (e->rasterWord.empty()) e->rasterWord = word;
      if (IsKeyword(kKwContrast) || IsKeyword(kKwBrightness)) {
        const bool contrast = IsKeyword(kKwContrast);
        NextToken();
        std::int32_t n = 0;
        if (!ParseLongClause(&n)) return 0;
        if (n < 0 || n > 100) {
          const std::string value = std::to_string(n);
          PostError(4, kMsgClauseValueRange, word.c_str(), value.c_str());
          return 0;
        }
        (contrast ? e->contrast : e->brightness) = n;
        e->rasterGiven |= contrast ? kGivenContrast : kGivenBrightness;
      } else if (IsKeyword(kKwColor)) {
        NextToken();
        std::int32_t n = 0;
        if (!ParseLongClause(&n)) return 0;
        e->colour = static_cast<std::uint32_t>(n);
        e->rasterGiven |= kGivenColour;
      } else if (IsKeyword(kKwGrayscale)) {
        NextToken();
        e->grey = ParseOnOff(1);
        e->rasterGiven |= kGivenGrey;
      } else {
        NextToken();
        e->transparency = ParseOnOff(0);
        e->rasterGiven |= kGivenTransparency;
      }
    } else if (IsKeyword(kKwHighlight)) {
      // The highlight's styles or colour switch (older workspaces write them): read whole
      // and left aside, the selection showing as it always does.
      NextToken();
      if (IsKeyword(kKwColor)) {
        NextToken();
        ParseOnOff(1);
      } else {
        ClauseStyleSet ignored{};
        if (!ParseStyleClauses(&ignored)) {
          if (!GetErrorCode()) PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
          return 0;
        }
      }
    } else if (IsKeyword(kKwDefault)) {
      // The map's view becomes the default view of the layer's table, written when the
      // statement is carried out; a table that cannot keep it refuses at once.
      NextToken();
      if (!ExpectKeyword(kKwZoom)) return 0;
      if (!IsCompileMode() && !CanKeepDefaultView(layer)) return 0;
      e->defaultZoom = true;
    } else if (IsKeyword(kKwActivate)) {
      // HotLinks belong to the layers of plain tables.
      if (!IsCompileMode() && ((layer->flags & kLayerCosmetic) || !layer->table)) {
        PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
        return 0;
      }
      NextToken();
      if (!ParseLayerActivateClause(layer, WorkingHotlinks(e))) return 0;
    } else {
      return 1;
    }
  }
}

// The working copy into the live layer; 1 when the map must be drawn again.
int CommitLayerEdit(MapWindowRecord *map, LayerEdit *e) {
  LayerRecord *l = e->live;
  // An image layer's alpha belongs to its display settings, not to the layer.
  const bool image = IsImageLayer(l) || IsGridLayer(l);
  if (image && (e->rasterGiven & kGivenAlpha)) e->alpha = l->alpha;
  int changed = l->displayMode != e->displayMode || std::memcmp(&l->global, &e->global, sizeof l->global) != 0 ||
                l->zoomMin != e->zoomMin || l->zoomMax != e->zoomMax || l->zoomUnit != e->zoomUnit ||
                l->alpha != e->alpha ||
                ((l->flags ^ e->flags) & (kLayerZoomLayering | kLayerArrows | kLayerNodes | kLayerCentroids));
  const bool editableChanged = ((e->flags ^ e->baseFlags) & kLayerEditable) != 0;
  std::uint32_t flags = e->flags;
  // An earlier clause of the statement may have made another layer editable since this
  // copy began: the copy's editable bit counts only when this clause changed it.
  if (!editableChanged) flags = (flags & ~kLayerEditable) | (l->flags & kLayerEditable);
  l->displayMode = e->displayMode;
  l->flags = flags;
  l->global = e->global;
  l->zoomMin = e->zoomMin;
  l->zoomMax = e->zoomMax;
  l->zoomUnit = e->zoomUnit;
  l->alpha = e->alpha;
  if (e->defaultZoom) SetLayerDefaultView(map, l);
  if (e->hotlinksGiven) {
    SetLayerHotlinks(l, e->hotlinks);
    e->hotlinks = nullptr;
  }
  if (e->labelsGiven && e->labels) {
    changed = 1;
    e->labels->owner = l;
    FreeLabelSettings(&l->labels);
    l->labels = e->labels;
    e->labels = nullptr;
  }
  if (e->inflectGiven && IsGridLayer(l)) {
    ApplyGridInflections(e);
    changed = 1;
  }
  // A grid without shading stays as it is: there is nothing to show (Relief Shade makes it).
  if (e->reliefGiven && IsGridLayer(l)) {
    ShowTableGridHillshade(l->table, e->relief);
    changed = 1;
  }
  if (image && e->rasterGiven) {
    RasterDisplaySettings *d = EnsureLayerRasterDisplay(l);
    if (d) {
      if (e->rasterGiven & kGivenContrast) SetRasterContrast(d, e->contrast);
      if (e->rasterGiven & kGivenBrightness) SetRasterBrightness(d, e->brightness);
      if (e->rasterGiven & kGivenGrey) SetRasterGreyFlag(d, e->grey);
      if (e->rasterGiven & kGivenTransparency) SetRasterTransparencyFlag(d, e->transparency);
      if (e->rasterGiven & kGivenColour) SetRasterTransparentColor(d, e->colour);
      if (e->rasterGiven & kGivenAlpha) SetRasterAlpha(d, e->rasterAlpha);
      changed = 1;
    }
  } else if (e->rasterGiven & ~kGivenAlpha) {
    // Not an image: the clause is noted and the statement goes on.
    PostError(kSeverityWarning, kMsgRasterClauseNotApplicable, e->rasterWord.c_str(), nullptr);
  }
  if (editableChanged) {
    if (flags & kLayerEditable) {
      if (map->editable && map->editable != l) map->editable->flags &= ~kLayerEditable;
      map->editable = l;
    } else if (map->editable == l) {
      map->editable = nullptr;
    }
  }
  return changed ? 1 : 0;
}

// ---- Set Map ----------------------------------------------------------------------------------

// The clip settings the statement asks for, applied with the rest: a new clip region (owned
// until then), clipping on or off, a mode.
struct ClipPlan {
  ObjectRecord *region = nullptr;
  CoordSys cs{};
  int on = -1;    // -1 not given
  int mode = -1;  // -1 not given
  bool given = false;
};

struct SetMapValues {
  bool center = false, zoom = false, entire = false, scale = false, coordSys = false;
  bool distanceUnits = false, areaUnits = false, xyUnits = false, distanceType = false;
  bool pan = false, preserve = false;
  int reprojection = -1, resampling = -1;
  DblPoint centre{};
  double zoomValue = 0;
  std::int16_t zoomUnit = 0;
  LayerRecord *entireLayer = nullptr;
  double paper = 0, mapDistance = 0;
  std::int16_t paperUnit = kUnitInch, mapUnit = kUnitMile;
  CoordSys cs{};
  std::int16_t distanceUnit = 0, areaUnit = 0, xyUnit = 0, method = 0;
  double north = 0, east = 0;  // miles
  bool panDegrees = false;     // a Pan in degrees: the offsets are applied in degrees
  std::uint8_t resizeMode = 1;
  int statusDisplay = -1, coordDisplay = -1;  // -1: not given
  bool hasContainerZoom = false;
  double containerZoom = 0;  // the display scale factor; 1 is kept as 0 (none)
  // What the clauses that used to act at once now ask, applied with the rest.
  std::vector<LayerEdit> layers;
  std::vector<LayerRecord *> orderBefore;  // the layer order before an Order clause
  bool ordered = false;
  int redraw = -1;                          // -1 not given, 0 off, 1 on
  ClipPlan clip;
  int moveNodes = -2;                       // -2 not given, -1 Default, else 0 or 1
  // Draw Stream "path" [Value n] [Byte n]: the next drawing writes a draw stream.
  bool drawStream = false;
  std::string streamPath;
  std::uint32_t streamValue = 0;
  std::uint8_t streamByte = 0;

  SetMapValues() = default;
  SetMapValues(const SetMapValues &) = delete;
  SetMapValues &operator=(const SetMapValues &) = delete;
  ~SetMapValues() {
    for (LayerEdit &e : layers) FreeLayerEditParts(&e);
    if (clip.region) FreeObject(&clip.region);
  }
};

std::vector<LayerRecord *> LayerOrder(const MapWindowRecord *map) {
  std::vector<LayerRecord *> order;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    order.push_back(l);
  return order;
}

void SetLayerOrder(MapWindowRecord *map, const std::vector<LayerRecord *> &order) {
  for (LayerRecord *layer : order) {
    LayerRecord *l = layer;
    ListRemove(&map->layers, &l);
  }
  for (LayerRecord *layer : order) {
    LayerRecord *l = layer;
    ListAdd(&map->layers, &l, 1);
  }
}

// The Order clause. The new order is put in place while the statement is read, so that
// the layer numbers of later clauses count in it as they always did; a statement that
// fails puts the old order back.
int ParseOrder(long window, int type, MapWindowRecord *map, SetMapValues *v) {
  std::vector<LayerRecord *> order;
  for (;;) {
    int index = -1;
    if (!ParseLayerClause(window, type, &index)) return 0;
    if (!map) {
      // Compile mode: only read.
      if (!IsKeyword(kKwComma)) return 1;
      NextToken();
      continue;
    }
    LayerRecord *layer = GetMapLayer(map, index);
    if (!layer) {
      PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
      return 0;
    }
    if (std::find(order.begin(), order.end(), layer) != order.end()) {
      std::string n = std::to_string(index + 1);
      PostError(4, kMsgLayerListedTwice, n.c_str(), nullptr);
      return 0;
    }
    order.push_back(layer);
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (!v->ordered) {
    v->orderBefore = LayerOrder(map);
    v->ordered = true;
  }
  std::vector<LayerRecord *> all = order;
  for (LayerRecord *l : LayerOrder(map))
    if (std::find(order.begin(), order.end(), l) == order.end()) all.push_back(l);
  SetLayerOrder(map, all);
  return 1;
}

// The items after "Clipping": Object expr (an object or a row's object), On, Off, Using
// Display [All] | Using Display PolyObj | Using Overlay. Checked here, applied with the rest.
int ParseClipping(const MapWindowRecord *map, ClipPlan *clip) {
  for (;;) {
    if (IsKeyword(kKwObject)) {
      NextToken();
      Value value{};
      if (!ParseExpressionValue(&value, 0)) return 0;
      if (!map) {
        FreeValue(&value);  // compile mode
        continue;
      }
      ObjectHandle object = nullptr;
      CoordSys cs{};
      int index = 0;
      const unsigned message = ObjectFromValue(&value, &object, &cs, &index);
      FreeValue(&value);
      // A value that is no object is passed over.
      if (message) {
        ClearErrors();
        continue;
      }
      ObjectRecord *region = MakeMapClipRegion(object, &cs);
      FreeObject(&object);
      if (!region) {
        PostError(4, kMsgClipObjectUnsuitable, nullptr, nullptr);
        return 0;
      }
      if (clip->region) FreeObject(&clip->region);
      clip->region = region;
      clip->cs = cs;
      clip->on = 1;
      clip->given = true;
    } else if (IsKeyword(kKwOn) || IsKeyword(kKwOff)) {
      const bool on = IsKeyword(kKwOn);
      NextToken();
      if (map && !clip->region && !GetMapClipObject(map, nullptr, nullptr)) {
        PostError(4, kMsgNoClipObject, nullptr, nullptr);
        return 0;
      }
      clip->on = on ? 1 : 0;
      clip->given = true;
    } else if (IsKeyword(kKwUsing)) {
      NextToken();
      int mode = -1;
      if (IsKeyword(kKwDisplay)) {
        NextToken();
        mode = kClipDisplayAll;
        if (IsKeyword(kKwPolyobj)) {
          mode = kClipDisplayPolyObj;
          NextToken();
        } else if (IsKeyword(kKwAll)) {
          NextToken();
        }
      } else if (IsKeyword(kKwOverlay)) {
        NextToken();
        mode = kClipOverlay;
      }
      if (mode < 0) {
        PostError(4, kMsgNoClipObject, nullptr, nullptr);
        return 0;
      }
      clip->mode = mode;
      clip->given = true;
    } else {
      return 1;
    }
  }
}

// The zoom a Scale clause comes to, in its map unit (as SetMapScale computes it).
double ZoomOfScale(const MapWindowRecord *map, const SetMapValues &v) {
  int paper = GetCurrentUnits(kCurrentPaperUnits);
  if (paper < 0) paper = kUnitInch;
  double paperDistance = 0;
  ConvertUnits(&paperDistance, paper, v.paper, v.paperUnit);
  double w = 0, h = 0;
  WindowPaperSize(map, &w, &h);
  return paperDistance > 0 ? w * v.mapDistance / paperDistance : 0;
}

int PostScaleOutOfRange(double paper, double mapDistance) {
  char a[40], b[40];
  std::snprintf(a, sizeof a, "%g", paper);
  std::snprintf(b, sizeof b, "%g", mapDistance);
  PostError(4, kMsgMapScaleOutOfRange, a, b);
  return 0;
}

// A Center clause names a point of its system (the statement's CoordSys clause, else the
// system in force): inside that system's bounds, with a position in the map's system.
int CheckSetMapCentre(const MapWindowRecord *map, const SetMapValues &v) {
  if (!v.center) return 1;
  CoordSys given{};
  if (v.coordSys) given = v.cs;
  else if (!GetCurrentCoordSys(&given)) given = map->cs;
  DblRect bounds{};
  GetCoordSysBoundsInUnits(&given, &bounds, CoordSysUnits(&given));
  const DblPoint &p = v.centre;
  bool inside = std::isfinite(p.x) && std::isfinite(p.y) && p.x >= std::min(bounds.x1, bounds.x2) &&
                p.x <= std::max(bounds.x1, bounds.x2) && p.y >= std::min(bounds.y1, bounds.y2) &&
                p.y <= std::max(bounds.y1, bounds.y2);
  if (inside && !v.coordSys) {
    DblPoint c{};
    CurrentPointToMap(map, &p, &c);
    inside = std::isfinite(c.x) && std::isfinite(c.y);
  }
  if (inside) return 1;
  char x[40], y[40];
  std::snprintf(x, sizeof x, "%g", p.x);
  std::snprintf(y, sizeof y, "%g", p.y);
  PostError(4, kMsgMapCentreOutOfRange, x, y);
  return 0;
}

// The centre a Pan clause moves the view to, in the map's system: from the Center of the
// same statement when it has one, else from the view's centre; the offsets measured at
// the centre, as the pan is made. A Pan in degrees moves the centre by degrees of
// longitude and latitude. A distance on a longitude/latitude map goes north or south
// along the meridian of the map's ellipsoid, and east or west by the map's width per
// distance at the centre (what its zoom measures, along the centre's parallel); on a
// projected map both go by that width.
// A Center in longitude and latitude on a world map that spans one turn about its central
// meridian (a cylinder, a pseudo-cylinder) is taken on that turn, where the map draws its
// longitude: 200 E on a map about 0 is 160 W. Elsewhere the point as given.
DblPoint CentreOnTheMapsTurn(const MapWindowRecord *map, const DblPoint &p) {
  CoordSys current{};
  if (!MapMovesObjectsOntoItsTurn(map->cs.projectionType) || !GetCurrentCoordSys(&current) ||
      current.projectionType != kProjLongLat)
    return p;
  const double west = map->cs.originLongitude - 180;
  if (!std::isfinite(west) || !std::isfinite(p.x) || (p.x >= west && p.x <= west + 360)) return p;
  return DblPoint{p.x - 360 * std::floor((p.x - west) / 360), p.y};
}

// The point of a Center clause in the map's system.
void CentreInTheMap(const MapWindowRecord *map, const SetMapValues &v, DblPoint *c) {
  if (v.coordSys) {
    ApplyInverseAffine(&v.centre, c, &map->cs, 1);
    return;
  }
  const DblPoint given = CentreOnTheMapsTurn(map, v.centre);
  CurrentPointToMap(map, &given, c);
}

DblPoint PannedCentre(const MapWindowRecord *map, const SetMapValues &v) {
  DblPoint c{};
  if (v.center) CentreInTheMap(map, v, &c);
  else DblRectCenter(&map->view, &c);
  const bool longLat = GetCoordSysProjection(&map->cs) == kProjLongLat;
  if (v.panDegrees) {
    double east = 0, north = 0;
    ConvertUnits(&east, kUnitDegree, v.east, kUnitMile);
    ConvertUnits(&north, kUnitDegree, v.north, kUnitMile);
    if (longLat) {
      c.x += east;
      c.y += north;
    } else {
      DblPoint g{};
      PreAffineToGeographic(&c, &g, &map->cs, 1);
      g.x += east;
      g.y = std::clamp(g.y + north, -90.0, 90.0);
      GeographicToPreAffineNoDatum(&g, &c, &map->cs, 1);
    }
    return c;
  }
  double east = v.east, north = v.north;
  ConvertUnits(&east, map->distanceFormat.unit, east, kUnitMile);
  const double perDistance = (map->view.x2 - map->view.x1) / (map->zoom > 0 ? map->zoom : 1);
  c.x += east * perDistance;
  if (longLat && v.north != 0) {
    double metres = 0;
    ConvertUnits(&metres, kUnitMeter, v.north, kUnitMile);
    DblPoint g{};
    PreAffineToGeographic(&c, &g, &map->cs, 1);
    const double latitude = LatitudeAlongMeridian(&map->cs, g.y, metres);
    c.y += latitude - g.y;
  } else {
    ConvertUnits(&north, map->distanceFormat.unit, north, kUnitMile);
    c.y += north * perDistance;
  }
  return c;
}

// A Pan must leave the view's centre inside the map's system, as a Center must be: a view
// panned off the earth drew nothing and was saved into workspaces that then failed to open.
int CheckSetMapPan(const MapWindowRecord *map, const SetMapValues &v) {
  if (!v.pan) return 1;
  const DblPoint c = PannedCentre(map, v);
  DblRect bounds{};
  GetCoordSysBoundsInUnits(&map->cs, &bounds, CoordSysUnits(&map->cs));
  if (std::isfinite(c.x) && std::isfinite(c.y) && c.x >= std::min(bounds.x1, bounds.x2) &&
      c.x <= std::max(bounds.x1, bounds.x2) && c.y >= std::min(bounds.y1, bounds.y2) &&
      c.y <= std::max(bounds.y1, bounds.y2))
    return 1;
  char x[40], y[40];
  std::snprintf(x, sizeof x, "%g", c.x);
  std::snprintf(y, sizeof y, "%g", c.y);
  PostError(4, kMsgMapPanOutOfRange, x, y);
  return 0;
}

}  // namespace

namespace {

int PostZoomRangeOutOfRange(double a, double b) {
  char x[40], y[40];
  std::snprintf(x, sizeof x, "%g", a);
  std::snprintf(y, sizeof y, "%g", b);
  PostError(4, kMsgZoomRangeOutOfRange, x, y);
  return 0;
}

}  // namespace

int CheckZoomRange(double a, double b) {
  if (std::isfinite(a) && std::isfinite(b) && a >= 0 && b >= 0) return 1;
  return PostZoomRangeOutOfRange(a, b);
}

int CheckZoomRange(double a, double b, int unit, int mapUnit) {
  if (!CheckZoomRange(a, b)) return 0;
  double inMap[2] = {a, b};
  ConvertUnits(&inMap[0], mapUnit, a, unit);
  ConvertUnits(&inMap[1], mapUnit, b, unit);
  if (std::isfinite(inMap[0]) && std::isfinite(inMap[1])) return 1;
  return PostZoomRangeOutOfRange(a, b);
}

namespace {

int PostZoomOutOfRange(double zoom) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", zoom);
  PostError(4, kMsgMapZoomOutOfRange, text, nullptr);
  return 0;
}

bool IsIdentifierWord(const char *word) {
  const Token *t = CurrentToken();
  return t && t->tag == kTokenIdentifier && StringsEqualNoCase(TokenBuffer(), word) != 0;
}

// A whole number of a Draw Stream clause within 0..limit; the clause's word names it in
// the message.
int ParseStreamNumber(const char *word, double limit, const MapWindowRecord *map, double *out) {
  if (!ParseDoubleClause(out)) return 0;
  if (map && !(*out >= 0 && *out <= limit && std::floor(*out) == *out)) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", *out);
    PostError(4, kMsgClauseValueRange, word, text);
    return 0;
  }
  return 1;
}

// The file of a draw stream: a file (not a folder) whose folder exists and may be
// written.
int CheckStreamPath(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st {};
  if (path.empty() || path.size() >= kStreamPathSize || path.back() == '/' ||
      StatFile(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || CheckFileAccess(folder.c_str(), 2) != 0 ||
      (StatFile(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    PostError(4, kMsgStreamFileOpen, path.c_str(), nullptr);
    return 0;
  }
  return 1;
}

// The items after "Draw": Stream "path" [Value n] [Byte n].
int ParseDrawStream(const MapWindowRecord *map, SetMapValues *v) {
  if (!IsIdentifierWord("stream")) {
    ReportSyntaxError(kKwValue);
    return 0;
  }
  NextToken();
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 0)) return 0;
  v->streamPath = text ? text : "";
  ffree2(&text);
  for (;;) {
    double number = 0;
    if (IsKeyword(kKwValue)) {
      NextToken();
      if (!ParseStreamNumber("Value", 4294967295.0, map, &number)) return 0;
      v->streamValue = static_cast<std::uint32_t>(number);
    } else if (IsIdentifierWord("byte")) {
      NextToken();
      if (!ParseStreamNumber("Byte", 255.0, map, &number)) return 0;
      v->streamByte = static_cast<std::uint8_t>(number);
    } else {
      break;
    }
  }
  if (map && !CheckStreamPath(v->streamPath)) return 0;
  v->drawStream = true;
  return 1;
}

int ParseSetMapClauses(long window, int type, MapWindowRecord *map, SetMapValues *v) {
  for (;;) {
    if (IsKeyword(kKwCenter)) {
      NextToken();
      if (!ParsePointClause(&v->centre.x, &v->centre.y)) return 0;
      if (IsKeyword(kKwSmart)) {
        NextToken();
        if (!ExpectKeyword(kKwRedraw)) return 0;
      }
      v->center = true;
    } else if (IsKeyword(kKwZoom)) {
      NextToken();
      if (IsKeyword(kKwEntire)) {
        NextToken();
        v->entire = true;
        v->entireLayer = nullptr;
        if (IsKeyword(kKwLayer)) {
          NextToken();
          int index = -1;
          if (!ParseLayerClause(window, type, &index)) return 0;
          if (!map) continue;
          v->entireLayer = GetMapLayer(map, index);
          if (!v->entireLayer) {
            PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
            return 0;
          }
        }
      } else {
        if (!ParseDoubleClause(&v->zoomValue)) return 0;
        v->zoomUnit = static_cast<std::int16_t>(DistanceUnitsInForce());
        if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &v->zoomUnit)) return 0;
        // A zoom the map cannot show as asked is refused, not quietly capped.
        if (map && !IsMapZoomRepresentable(map, v->zoomValue, v->zoomUnit))
          return PostZoomOutOfRange(v->zoomValue);
        v->zoom = true;
      }
    } else if (IsKeyword(kKwLayer)) {
      NextToken();
      int index = -1;
      if (IsKeyword(kKwPrev)) {
        // The layer last made thematic (a grid's layer among them).
        NextToken();
        if (!IsCompileMode()) {
          if (type != kWinMap) {
            PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
            return 0;
          }
          if (GetLastThemeLayer() <= 0) {
            PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
            return 0;
          }
          index = GetLastThemeLayer() - 1;
        }
      } else if (!ParseLayerClause(window, type, &index)) {
        return 0;
      }
      if (!map) {
        // Compile mode: the clauses are read into a layer of their own.
        LayerRecord scratch{};
        LayerEdit edit;
        StartLayerEdit(&edit, &scratch, {});
        const int ok = ParseLayerClausesInto(&edit);
        FreeLayerEditParts(&edit);
        if (!ok) return 0;
        continue;
      }
      LayerRecord *layer = index == -1 ? map->cosmetic : GetMapLayer(map, index);
      if (!layer) {
        PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
        return 0;
      }
      LayerEdit edit;
      StartLayerEdit(&edit, layer, v->layers);
      v->layers.push_back(edit);
      if (!ParseLayerClausesInto(&v->layers.back())) return 0;
    } else if (IsKeyword(kKwDisplay)) {
      NextToken();
      const int mode = IsKeyword(kKwScale) ? 0 : IsKeyword(kKwZoom) ? 1 : IsKeyword(kKwPosition) ? 2 : -1;
      if (mode >= 0) {
        NextToken();
        v->statusDisplay = mode;
      }
    } else if (IsKeyword(kKwOrder)) {
      NextToken();
      if (!ParseOrder(window, type, map, v)) return 0;
    } else if (IsKeyword(kKwArea)) {
      NextToken();
      if (!ParseUnitsClause(kUnitKindArea, &v->areaUnit)) return 0;
      v->areaUnits = true;
    } else if (IsKeyword(kKwXy)) {
      NextToken();
      if (!ParseUnitsClause(-1, &v->xyUnit)) return 0;
      // Coordinates are shown in a unit of length (or a grid reference's special unit),
      // never in an area unit.
      if (!IsCompileMode() && !IsLinearUnit(v->xyUnit) && !IsSpecialUnit(v->xyUnit)) {
        char name[64] = "";
        UnitKeyword(v->xyUnit, name, sizeof name);
        PostError(4, kMsgNotLinearUnit, name, nullptr);
        return 0;
      }
      v->xyUnits = true;
      if (IsKeyword(kKwDisplay)) {
        // The coordinate display: Decimal On, Decimal Off (degrees, minutes, seconds) or Grid.
        NextToken();
        if (IsKeyword(kKwDecimal)) {
          NextToken();
          v->coordDisplay = ParseOnOff(1) ? 0 : 1;
        } else if (IsKeyword(kKwGrid)) {
          NextToken();
          v->coordDisplay = 2;
        } else {
          PostError(4, kMsgBadDisplayWord, TokenBuffer(), nullptr);
          return 0;
        }
      }
    } else if (IsKeyword(kKwPan)) {
      NextToken();
      double d = 0;
      if (!ParseDoubleClause(&d)) return 0;
      std::int16_t unit = static_cast<std::int16_t>(DistanceUnitsInForce());
      if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &unit)) return 0;
      if (unit == kUnitDegree) v->panDegrees = true;
      ConvertUnits(&d, kUnitMile, d, unit);
      if (IsKeyword(kKwNorth)) v->north += d;
      else if (IsKeyword(kKwSouth)) v->north -= d;
      else if (IsKeyword(kKwEast)) v->east += d;
      else if (IsKeyword(kKwWest)) v->east -= d;
      else {
        PostError(4, kMsgBadPanDirection, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
      if (IsKeyword(kKwSmart)) {
        NextToken();
        if (!ExpectKeyword(kKwRedraw)) return 0;
      }
      v->pan = true;
    } else if (IsKeyword(kKwScale)) {
      NextToken();
      if (!ParseDoubleClause(&v->paper)) return 0;
      v->paperUnit = static_cast<std::int16_t>(GetUnitsInForce(kUnitKindPaper));
      if (v->paperUnit < 0) v->paperUnit = kUnitInch;
      if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindPaper, &v->paperUnit)) return 0;
      if (!ExpectKeyword(kKwFor)) return 0;
      if (!ParseDoubleClause(&v->mapDistance)) return 0;
      v->mapUnit = static_cast<std::int16_t>(DistanceUnitsInForce());
      if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &v->mapUnit)) return 0;
      // (In compile mode the values are not known yet: the run checks them.)
      if (map && (!(v->paper > 0) || !(v->mapDistance > 0) || !std::isfinite(v->paper) ||
                  !std::isfinite(v->mapDistance) ||
                  !IsMapZoomRepresentable(map, ZoomOfScale(map, *v), v->mapUnit)))
        return PostScaleOutOfRange(v->paper, v->mapDistance);
      v->scale = true;
    } else if (IsKeyword(kKwCoordsys)) {
      NextToken();
      std::int16_t projection = 0;
      if (!ParseCoordSysClause(&projection, &v->cs, nullptr)) return 0;
      v->coordSys = true;
    } else if (IsKeyword(kKwDistance)) {
      NextToken();
      if (IsKeyword(kKwType)) {
        v->method = map ? static_cast<std::int16_t>(map->distanceMethod) : 0;
        if (!ParseDistanceTypeClause(&v->method)) return 0;
        v->distanceType = true;
      } else {
        if (!ParseUnitsClause(kUnitKindDistance, &v->distanceUnit)) return 0;
        v->distanceUnits = true;
      }
    } else if (IsKeyword(kKwRedraw)) {
      NextToken();
      const int on = ParseOnOff(-1);
      if (on < 0) {
        PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
        return 0;
      }
      v->redraw = on ? 1 : 0;
    } else if (IsKeyword(kKwPreserve)) {
      NextToken();
      if (IsKeyword(kKwScale) || IsKeyword(kKwZoom)) {
        v->resizeMode = IsKeyword(kKwZoom) ? 1 : 0;
        v->preserve = true;
        NextToken();
      }
    } else if (IsKeyword(kKwClipping)) {
      NextToken();
      if (!ParseClipping(map, &v->clip)) return 0;
    } else if (IsKeyword(kKwImage)) {
      // Kept for the raster layers (not drawn yet) and answered by the map's information.
      NextToken();
      for (;;) {
        if (IsKeyword(kKwReprojection)) {
          NextToken();
          if (IsKeyword(kKwAlways)) v->reprojection = 1;
          else if (IsKeyword(kKwNone)) v->reprojection = 0;
          else if (IsKeyword(kKwAuto)) v->reprojection = 2;
          else {
            PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
            return 0;
          }
          NextToken();
        } else if (IsKeyword(kKwResampling)) {
          NextToken();
          if (IsKeyword(kKwCubicconvolution)) v->resampling = 0;
          else if (IsKeyword(kKwNearestneighbor)) v->resampling = 1;
          else {
            PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
            return 0;
          }
          NextToken();
        } else {
          break;
        }
      }
    } else if (IsKeyword(kKwMove)) {
      NextToken();
      if (!ExpectKeyword(kKwNodes)) return 0;
      if (IsKeyword(kKwDefault)) {
        NextToken();
        v->moveNodes = -1;
      } else {
        std::int32_t value = 0;
        if (!ParseLongClause(&value)) return 0;
        if (!map) continue;
        if (value != 0 && value != 1) {
          PostError(4, kMsgValueOutOfRange, ("Move Nodes " + std::to_string(value) + " (0 or 1)").c_str(), nullptr);
          return 0;
        }
        v->moveNodes = value;
      }
    } else if (IsIdentifierWord("draw")) {
      NextToken();
      if (!ParseDrawStream(map, v)) return 0;
    } else if (IsKeyword(kKwContainer)) {
      NextToken();
      if (!ExpectKeyword(kKwZoom)) return 0;
      double factor = 0;
      if (!ParseDoubleClause(&factor)) return 0;
      // A scale factor below 0 (or not a number) would turn the picture inside out.
      if (!(factor >= 0) || !std::isfinite(factor)) {
        PostError(4, kMsgBadContainerZoom, nullptr, nullptr);
        return 0;
      }
      v->containerZoom = factor == 1 ? 0 : factor;
      v->hasContainerZoom = true;
    } else {
      break;
    }
  }
  // Zoom Entire needs something to show: checked before anything is applied.
  // (In compile mode there is no map yet: the run checks it.)
  if (map && v->entire && !MapHasEntireExtent(map, v->entireLayer)) {
    ShowMessage("%s", LoadResString(kMsgMapNothingToShow));
    return 0;
  }
  return 1;
}

// What the immediate clauses of old asked (they acted while the statement was read): the
// layers, the order's title, the clip, the node moving mode. 1 when the map changed.
int ApplyLayerAndSwitchValues(FwObject window, MapWindowRecord *map, SetMapValues *v) {
  int changed = 0;
  if (v->ordered) {
    MakeMapWindowTitle(window, map);
    changed = 1;
  }
  for (LayerEdit &e : v->layers) changed |= CommitLayerEdit(map, &e);
  if (v->clip.given) {
    if (v->clip.region) {
      SetMapClipRegion(map, v->clip.region, &v->clip.cs);
      v->clip.region = nullptr;
    }
    if (v->clip.on >= 0) SetMapClippingOn(map, v->clip.on);
    if (v->clip.mode >= 0) SetMapClipMode(map, v->clip.mode);
    changed = 1;
  }
  if (v->moveNodes == -1) {
    map->moveNodesSet = 0;
    map->moveNodes = static_cast<std::int16_t>(GetMapMoveNodes(map));
  } else if (v->moveNodes >= 0) {
    map->moveNodes = static_cast<std::int16_t>(v->moveNodes);
    map->moveNodesSet = 1;
  }
  return changed;
}

int ApplySetMapValues(FwObject window, MapWindowRecord *map, const SetMapValues &v) {
  int changed = 0;
  if (v.coordSys) {
    ReprojectMapView(window, map, &v.cs);
    changed = 1;
  }
  if (v.center) {
    // A Center in the same statement as a CoordSys clause is in that system (as the
    // statements that recreate a map write it); otherwise in the system in force.
    DblPoint c{};
    CentreInTheMap(map, v, &c);
    double zoom = map->zoom;
    GetMapCentreZoom(map, nullptr, &zoom);
    SetMapViewCentreZoom(window, map, &c, zoom, 0, 1);
    changed = 1;
  }
  if (v.zoom) {
    SetMapZoom(window, map, v.zoomValue, v.zoomUnit, nullptr, 0);
    changed = 1;
  }
  if (v.entire) {
    if (!ZoomEntireLayers(window, map, v.entireLayer, 0)) return 0;
    changed = 1;
  }
  if (v.pan) {
    // The offsets are measured on the map at its centre (the Center of the statement, set
    // above), where the zoom holds: the centre the check found.
    const DblPoint c = PannedCentre(map, v);
    SetMapViewCentreZoom(window, map, &c, map->zoom, 0, 1);
    changed = 1;
  }
  if (v.scale) {
    SetMapScale(window, map, v.paper, v.paperUnit, v.mapDistance, v.mapUnit, 0);
    changed = 1;
  }
  if (v.distanceType) {
    // A method the map's system does not allow is corrected, and a warning says so (the
    // statement itself succeeds).
    int method = v.method;
    int spherical = 0, cartesian = 0;
    CheckDistanceMethod(&method, &map->cs, &spherical, &cartesian, 1);
    if (method != v.method)
      PostError(1, v.method == 1 ? kMsgCartesianNotPossible : kMsgSphericalNotPossible, nullptr, nullptr);
    map->distanceMethod = static_cast<std::uint16_t>(method);
  }
  if (v.distanceUnits) SetMapDistanceUnits(window, map, v.distanceUnit);
  if (v.areaUnits) map->areaFormat.unit = static_cast<std::uint16_t>(v.areaUnit);
  if (v.xyUnits) map->coordFormat.unit = static_cast<std::uint16_t>(v.xyUnit);
  if (v.preserve) map->resizeMode = v.resizeMode;
  if (v.statusDisplay >= 0) map->statusDisplay = static_cast<std::uint8_t>(v.statusDisplay);
  if (v.coordDisplay >= 0) map->coordFormat.displayMode = static_cast<std::uint8_t>(v.coordDisplay);
  if (v.reprojection >= 0) map->rasterReprojection = static_cast<std::uint8_t>(v.reprojection);
  if (v.resampling >= 0) map->rasterResampling = static_cast<std::uint8_t>(v.resampling);
  if (v.hasContainerZoom && v.containerZoom != map->displayScaleFactor) {
    map->displayScaleFactor = v.containerZoom;
    changed = 1;
  }
  return changed ? 2 : 1;
}

}  // namespace

int RunSetMapStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinMap)) return 0;
  if (IsCompileMode()) {
    SetMapValues values;
    return ParseSetMapClauses(window, type, nullptr, &values);
  }
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(window));
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  // Every clause is read and checked before any of them is applied: a statement that
  // fails leaves the map as it was.
  SetMapValues values;
  if (!ParseSetMapClauses(window, type, map, &values) || !CheckSetMapCentre(map, values) ||
      !CheckSetMapPan(map, values)) {
    if (values.ordered) SetLayerOrder(map, values.orderBefore);
    return 0;
  }
  const FwObject w = static_cast<FwObject>(window);
  const std::uint16_t wasOff = map->redrawOff;
  if (values.redraw >= 0) map->redrawOff = values.redraw ? 0 : 1;
  int changed = ApplyLayerAndSwitchValues(w, map, &values);
  int ok = 1;
  const int applied = ApplySetMapValues(w, map, values);
  if (!applied) ok = 0;
  if (applied == 2) changed = 1;
  if (changed) map->redrawPending = 1;
  // Redraw On (even alone) performs what accumulated while redraw was off.
  if (!map->redrawOff && (map->redrawPending || (wasOff && !map->redrawOff))) {
    map->redrawPending = 0;
    RedrawMapWindow(w);
  }
  // A draw stream is written at once by a drawing of its own: the window's picture stays.
  if (values.drawStream && GetMapRecord(w) == map) {
    RequestDrawStream(map, values.streamPath.c_str(), kStreamCoordLongLat, values.streamValue, values.streamByte);
    if (!PaintMapWindow(w)) ok = 0;
  }
  // Layers made editable or selectable, clipping and the rest change what the menus offer.
  if (GetMapRecord(w) == map) UpdateMapWindowMenus(map, w);
  return ok;
}

}  // namespace cv
