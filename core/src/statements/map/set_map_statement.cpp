// Set Map: the view (Center, Zoom, Zoom Entire, Pan, Scale), the map's coordinate system,
// units, distance type, the redraw switch, the layer order, and the per-layer clauses
// (display mode and global styles, selectable/editable, zoom layering, arrows, nodes,
// centroids, alpha). Clauses record their values first; the view changes are applied in a
// fixed order afterwards, and one redraw follows unless redraw is off (then the need
// accumulates until Redraw On).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "clause_parsers.h"
#include "error_stack.h"
#include "interpreter.h"
#include "keywords.h"
#include "expression.h"
#include "map_window.h"
#include "object_record.h"
#include "object_values.h"
#include "statements/map/map_statements_internal.h"
#include "token.h"
#include "units.h"
#include "window_registry.h"

namespace cv {

namespace {

constexpr unsigned kMsgLayerListedTwice = 605;
constexpr unsigned kMsgBadPanDirection = 607;
constexpr unsigned kMsgBadDisplayWord = 608;
constexpr unsigned kMsgNoClipObject = 655;
constexpr unsigned kMsgBadMoveNodes = 766;
constexpr unsigned kMsgClipObjectUnsuitable = 656;
constexpr unsigned kMsgBadContainerZoom = 59504;

void PostNotAvailable(const char *what) { PostError(4, kMsgStatementNotAvailable, what, nullptr); }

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

int ApplyLayerClauses(LayerRecord *layer, int *changed) {
  for (;;) {
    if (IsKeyword(kKwDisplay)) {
      NextToken();
      if (IsKeyword(kKwOff)) layer->displayMode = kLayerDisplayOff;
      else if (IsKeyword(kKwGraphic)) layer->displayMode = kLayerDisplayGraphic;
      else if (IsKeyword(kKwGlobal)) layer->displayMode = kLayerDisplayGlobal;
      else if (IsKeyword(kKwValue)) layer->displayMode = kLayerDisplayValue;
      else {
        PostError(4, kMsgBadDisplayWord, TokenBuffer(), nullptr);
        return 0;
      }
      NextToken();
      *changed = 1;
    } else if (IsKeyword(kKwGlobal)) {
      NextToken();
      ClauseStyleSet styles{};
      styles.linePen = layer->global.linePen;
      styles.pen = layer->global.borderPen;
      styles.brush = layer->global.brush;
      styles.font = layer->global.font;
      styles.symbol = layer->global.symbol;
      if (!ParseStyleClauses(&styles)) {
        if (!GetErrorCode()) PostError(4, kMsgUnknownWord, TokenBuffer(), nullptr);
        return 0;
      }
      if (styles.given & 1) layer->global.linePen = styles.linePen;
      if (styles.given & 2) layer->global.borderPen = styles.pen;
      if (styles.given & 4) layer->global.brush = styles.brush;
      if (styles.given & 8) layer->global.font = styles.font;
      if (styles.given & 16) layer->global.symbol = styles.symbol;
      *changed = 1;
    } else if (IsKeyword(kKwSelectable) || IsKeyword(kKwEditable)) {
      const bool editable = IsKeyword(kKwEditable);
      NextToken();
      int on = 1;
      ParseOnOffWord(&on);
      std::uint32_t bit = editable ? kLayerEditable : kLayerSelectable;
      if (on) layer->flags |= bit | (editable ? kLayerSelectable : 0u);
      else layer->flags &= ~bit;
      if (editable && layer->owner) {
        MapWindowRecord *map = layer->owner;
        if (on) {
          if (map->editable && map->editable != layer) map->editable->flags &= ~kLayerEditable;
          map->editable = layer;
        } else if (map->editable == layer) {
          map->editable = nullptr;
        }
      }
    } else if (IsKeyword(kKwZoom)) {
      NextToken();
      double a = 0, b = 0;
      if (!ParsePointClause(&a, &b)) return 0;
      std::int16_t unit = static_cast<std::int16_t>(DistanceUnitsInForce());
      if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &unit)) return 0;
      int on = 1;
      ParseOnOffWord(&on);
      layer->zoomMin = std::min(a, b);
      layer->zoomMax = std::max(a, b);
      layer->zoomUnit = static_cast<std::uint16_t>(unit);
      if (on) layer->flags |= kLayerZoomLayering;
      else layer->flags &= ~kLayerZoomLayering;
      *changed = 1;
    } else if (IsKeyword(kKwArrows) || IsKeyword(kKwNodes) || IsKeyword(kKwCentroids)) {
      std::uint32_t bit = IsKeyword(kKwArrows) ? kLayerArrows
                          : IsKeyword(kKwNodes) ? kLayerNodes : kLayerCentroids;
      NextToken();
      int on = 1;
      ParseOnOffWord(&on);
      if (on) layer->flags |= bit;
      else layer->flags &= ~bit;
      *changed = 1;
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
      layer->alpha = static_cast<std::int16_t>(alpha ? n : static_cast<int>(255 - n * 2.55));
      *changed = 1;
    } else if (IsKeyword(kKwLabel)) {
      PostNotAvailable("Set Map Layer ... Label");
      return 0;
    } else if (IsKeyword(kKwContrast) || IsKeyword(kKwBrightness) || IsKeyword(kKwGrayscale) ||
               IsKeyword(kKwRelief) || IsKeyword(kKwInflect) || IsKeyword(kKwTransparency) ||
               IsKeyword(kKwColor) || IsKeyword(kKwHighlight)) {
      // The display settings of raster and grid layers, and the highlight: words of the
      // statement whose work is not built yet.
      std::string what = std::string("Set Map Layer ... ") + TokenBuffer();
      PostNotAvailable(what.c_str());
      return 0;
    } else if (IsKeyword(kKwDefault)) {
      PostNotAvailable("Set Map Layer ... Default Zoom");
      return 0;
    } else if (IsKeyword(kKwActivate)) {
      // HotLinks belong to the layers of plain tables.
      if (!IsCompileMode() && ((layer->flags & kLayerCosmetic) || !layer->table)) {
        PostError(4, kMsgMapNoSuchLayer, nullptr, nullptr);
        return 0;
      }
      NextToken();
      if (!ParseLayerActivateClause(layer)) return 0;
    } else {
      return 1;
    }
  }
}

// ---- Set Map ----------------------------------------------------------------------------------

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
  std::uint8_t resizeMode = 1;
  int statusDisplay = -1, coordDisplay = -1;  // -1: not given
  bool hasContainerZoom = false;
  double containerZoom = 0;  // the display scale factor; 1 is kept as 0 (none)
};

int ParseOrder(long window, int type, MapWindowRecord *map, int *changed) {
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
      PostError(4, kMsgMapNoSuchLayer, nullptr, nullptr);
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
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    LayerRecord *layer = *it;
    ListRemove(&map->layers, &layer);
    ListAdd(&map->layers, &layer, 0);
  }
  MakeMapWindowTitle(map->window, map);
  *changed = 1;
  return 1;
}

// The items after "Clipping", applied at once: Object expr (an object or a row's object),
// On, Off, Using Display [All] | Using Display PolyObj | Using Overlay.
int ParseClipping(MapWindowRecord *map, int *changed) {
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
      const int ok = SetMapClipObject(map, object, &cs);
      FreeObject(&object);
      if (!ok) {
        PostError(4, kMsgClipObjectUnsuitable, nullptr, nullptr);
        return 0;
      }
      *changed = 1;
    } else if (IsKeyword(kKwOn) || IsKeyword(kKwOff)) {
      const bool on = IsKeyword(kKwOn);
      NextToken();
      if (map && !SetMapClippingOn(map, on)) {
        PostError(4, kMsgNoClipObject, nullptr, nullptr);
        return 0;
      }
      *changed = 1;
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
      if (map) SetMapClipMode(map, mode);
      *changed = 1;
    } else {
      return 1;
    }
  }
}

// The clauses, the ones that act at once applied to the map. In compile mode there is no
// map (the window may be opened by an earlier statement of the text): every clause is only
// read, the layer clauses into a layer of their own.
int ParseSetMapClauses(long window, int type, MapWindowRecord *map, SetMapValues *v,
                       int *changed) {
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
            PostError(4, kMsgMapNoSuchLayer, nullptr, nullptr);
            return 0;
          }
        }
      } else {
        if (!ParseDoubleClause(&v->zoomValue)) return 0;
        v->zoomUnit = static_cast<std::int16_t>(DistanceUnitsInForce());
        if (IsKeyword(kKwUnits) && !ParseUnitsClause(kUnitKindDistance, &v->zoomUnit)) return 0;
        v->zoom = true;
      }
    } else if (IsKeyword(kKwLayer)) {
      NextToken();
      int index = -1;
      if (!ParseLayerClause(window, type, &index)) return 0;
      if (!map) {
        LayerRecord scratch{};
        const int ok = ApplyLayerClauses(&scratch, changed);
        FreeLayerHotlinks(&scratch);
        if (!ok) return 0;
        continue;
      }
      LayerRecord *layer = index == -1 ? map->cosmetic : GetMapLayer(map, index);
      if (!layer) {
        PostError(4, kMsgMapNoSuchLayer, nullptr, nullptr);
        return 0;
      }
      if (!ApplyLayerClauses(layer, changed)) return 0;
    } else if (IsKeyword(kKwDisplay)) {
      NextToken();
      const int mode = IsKeyword(kKwScale) ? 0 : IsKeyword(kKwZoom) ? 1 : IsKeyword(kKwPosition) ? 2 : -1;
      if (mode >= 0) {
        NextToken();
        v->statusDisplay = mode;
      }
    } else if (IsKeyword(kKwOrder)) {
      NextToken();
      if (!ParseOrder(window, type, map, changed)) return 0;
    } else if (IsKeyword(kKwArea)) {
      NextToken();
      if (!ParseUnitsClause(kUnitKindArea, &v->areaUnit)) return 0;
      v->areaUnits = true;
    } else if (IsKeyword(kKwXy)) {
      NextToken();
      if (!ParseUnitsClause(-1, &v->xyUnit)) return 0;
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
        PostError(4, kMsgUnknownWord, TokenBuffer(), nullptr);
        return 0;
      }
      if (map) map->redrawOff = on ? 0 : 1;
    } else if (IsKeyword(kKwPreserve)) {
      NextToken();
      if (IsKeyword(kKwScale) || IsKeyword(kKwZoom)) {
        v->resizeMode = IsKeyword(kKwZoom) ? 1 : 0;
        v->preserve = true;
        NextToken();
      }
    } else if (IsKeyword(kKwClipping)) {
      NextToken();
      if (!ParseClipping(map, changed)) return 0;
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
            PostError(4, kMsgUnknownWord, TokenBuffer(), nullptr);
            return 0;
          }
          NextToken();
        } else if (IsKeyword(kKwResampling)) {
          NextToken();
          if (IsKeyword(kKwCubicconvolution)) v->resampling = 0;
          else if (IsKeyword(kKwNearestneighbor)) v->resampling = 1;
          else {
            PostError(4, kMsgUnknownWord, TokenBuffer(), nullptr);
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
        if (!map) continue;
        map->moveNodesSet = 0;
        map->moveNodes = static_cast<std::int16_t>(GetMapMoveNodes(map));
      } else {
        std::int32_t value = 0;
        if (!ParseLongClause(&value)) return 0;
        if (!map) continue;
        if (value != 0 && value != 1) {
          PostError(4, kMsgBadMoveNodes, ("Move Nodes " + std::to_string(value) + " (0 or 1)").c_str(), nullptr);
          return 0;
        }
        map->moveNodes = static_cast<std::int16_t>(value);
        map->moveNodesSet = 1;
      }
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
      return 1;
    }
  }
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
    if (v.coordSys) ApplyInverseAffine(&v.centre, &c, &map->cs, 1);
    else CurrentPointToMap(map, &v.centre, &c);
    SetMapViewCentreZoom(window, map, &c, map->zoom, 0, 1);
    changed = 1;
  }
  if (v.zoom) {
    if (!(v.zoomValue > 0) || !std::isfinite(v.zoomValue)) {
      char text[40];
      std::snprintf(text, sizeof text, "%g", v.zoomValue);
      PostError(4, kMsgMapZoomOutOfRange, text, nullptr);
      return 0;
    }
    SetMapZoom(window, map, v.zoomValue, v.zoomUnit, nullptr, 0);
    changed = 1;
  }
  if (v.entire) {
    if (!ZoomEntireLayers(window, map, v.entireLayer, 0)) return 0;
    changed = 1;
  }
  if (v.pan) {
    // The offsets are measured on the map at its centre, where the zoom holds.
    double east = v.east, north = v.north;
    ConvertUnits(&east, map->distanceFormat.unit, east, kUnitMile);
    ConvertUnits(&north, map->distanceFormat.unit, north, kUnitMile);
    const double perDistance = (map->view.x2 - map->view.x1) / (map->zoom > 0 ? map->zoom : 1);
    DblPoint c{};
    DblRectCenter(&map->view, &c);
    c.x += east * perDistance;
    c.y += north * perDistance;
    SetMapViewCentreZoom(window, map, &c, map->zoom, 0, 1);
    changed = 1;
  }
  if (v.scale) {
    if (!(v.paper > 0) || !(v.mapDistance > 0)) {
      char text[40];
      std::snprintf(text, sizeof text, "%g", v.mapDistance);
      PostError(4, kMsgMapZoomOutOfRange, text, nullptr);
      return 0;
    }
    SetMapScale(window, map, v.paper, v.paperUnit, v.mapDistance, v.mapUnit, 0);
    changed = 1;
  }
  if (v.distanceType) {
    int method = v.method;
    int spherical = 0, cartesian = 0;
    CheckDistanceMethod(&method, &map->cs, &spherical, &cartesian, 1);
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

int RunSetMapLayerClauses(long window, int windowType, MapWindowRecord *map, int *changed) {
  int index = -1;
  if (!ParseLayerClause(window, windowType, &index)) return 0;
  if (IsCompileMode()) {
    LayerRecord scratch{};
    const int ok = ApplyLayerClauses(&scratch, changed);
    FreeLayerHotlinks(&scratch);
    return ok;
  }
  LayerRecord *layer = index == -1 ? map->cosmetic : GetMapLayer(map, index);
  if (!layer) {
    PostError(4, kMsgMapNoSuchLayer, nullptr, nullptr);
    return 0;
  }
  return ApplyLayerClauses(layer, changed);
}

int RunSetMapStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinMap)) return 0;
  if (IsCompileMode()) {
    SetMapValues values;
    int changed = 0;
    return ParseSetMapClauses(window, type, nullptr, &values, &changed);
  }
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(window));
  if (!map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  SetMapValues values;
  int changed = 0;
  const std::uint16_t wasOff = map->redrawOff;
  int ok = ParseSetMapClauses(window, type, map, &values, &changed);
  if (ok) {
    const int applied = ApplySetMapValues(static_cast<FwObject>(window), map, values);
    if (!applied) ok = 0;
    if (applied == 2) changed = 1;
  }
  if (changed) map->redrawPending = 1;
  // Redraw On (even alone) performs what accumulated while redraw was off.
  if (!map->redrawOff && (map->redrawPending || (wasOff && !map->redrawOff))) {
    map->redrawPending = 0;
    RedrawMapWindow(static_cast<FwObject>(window));
  }
  // Layers made editable or selectable, clipping and the rest change what the menus offer.
  if (GetMapRecord(static_cast<FwObject>(window)) == map) UpdateMapWindowMenus(map, static_cast<FwObject>(window));
  return ok;
}

}  // namespace cv
