// The statements that make a copy of a map window: Map From its layers' tables at the
// window's place and size, Set Map with its coordinate system, view and units, and one
// Set Map Layer per layer with what the layer keeps (display mode and style override, zoom
// layering, selectable and editable, arrows/nodes/centroids, alpha). The centre is written
// in the coordinate system in force when the text is made, as Set Map reads it. What this
// build's maps cannot carry yet (labels, themes, HotLinks, clipping, the cosmetic objects)
// is not written.
#include <cstdio>
#include <string>

#include "coordsys.h"
#include "map_window.h"
#include "open_tables.h"
#include "statement_text.h"
#include "style_clause.h"
#include "table_record.h"
#include "units.h"
#include "window_registry.h"

namespace cv {

namespace {

std::string Number(double d) {
  char text[64] = "0";
  FormatRoundTripDouble(d, text, sizeof text);
  return text;
}

std::string UnitText(int unit) {
  char text[64] = "";
  UnitKeyword(unit, text, sizeof text);
  char quoted[80] = "\"\"";
  QuoteStatementLiteral(text, quoted, sizeof quoted);
  return quoted;
}

std::string OnOff(bool on) { return on ? "On" : "Off"; }

std::string LayerLine(const LayerRecord *l, int position) {
  std::string s = "Set Map Layer " + std::to_string(position);
  static const char *const kDisplay[] = {"Off", "Graphic", "Global", "Value"};
  s += std::string(" Display ") + kDisplay[l->displayMode <= 3 ? l->displayMode : 1];
  char clause[512];
  s += " Global ";
  if (FormatLineClause(l->global.linePen, clause, sizeof clause)) s += clause;
  if (FormatPenClause(l->global.borderPen, clause, sizeof clause)) s += clause;
  if (FormatBrushClause(l->global.brush, clause, sizeof clause)) s += clause;
  if (FormatSymbolClause(l->global.symbol, clause, sizeof clause)) s += clause;
  if (FormatFontClause(l->global.font, clause, sizeof clause)) s += std::string(clause) + " ";
  s += "Zoom (" + Number(l->zoomMin) + ", " + Number(l->zoomMax) + ") Units " + UnitText(l->zoomUnit) + " " +
       OnOff(l->flags & kLayerZoomLayering);
  s += " Arrows " + OnOff(l->flags & kLayerArrows) + " Nodes " + OnOff(l->flags & kLayerNodes) + " Centroids " +
       OnOff(l->flags & kLayerCentroids);
  s += " Alpha " + std::to_string(l->alpha);
  s += " Selectable " + OnOff(l->flags & kLayerSelectable);
  if (l->owner && l->owner->editable == l) s += " Editable On";
  return s;
}

}  // namespace

int MapWindowStatementsText(FwObject window, MapWindowRecord *map, std::string *out) {
  if (!map || !out) return 0;
  out->clear();
  const int count = GetMapLayerCount(map);
  if (count < 1) return 0;
  std::string from = "Map From ";
  for (int i = 0; i < count; ++i) {
    const LayerRecord *l = GetMapLayer(map, i);
    if (!l || !l->table) return 0;
    from += std::string(i ? ", " : "") + l->table->name;
  }
  double x = 0, y = 0, width = 0, height = 0;
  if (window && GetWindowPlacementInches(window, &x, &y, &width, &height))
    from += " Position (" + Number(x) + ", " + Number(y) + ") Units \"in\" Width " + Number(width) +
            " Units \"in\" Height " + Number(height) + " Units \"in\"";
  *out += from + "\n";

  char cs[1024] = "";
  CoordSys system{};
  MapCoordSysForText(map, &system);
  // Bounds only matter to a non-earth system (an earth system takes its default ones).
  if (!CoordSysToText(&system, cs, sizeof cs, GetCoordSysProjection(&system) == kProjNonEarth)) return 0;
  DblPoint centre{}, current{};
  DblRectCenter(&map->view, &centre);
  MapToCurrent(map, &centre, &current, 1);
  *out += std::string("Set Map ") + cs + " Center (" + Number(current.x) + ", " + Number(current.y) + ") Zoom " +
          Number(map->zoom) + " Units " + UnitText(map->distanceFormat.unit) + " Preserve " +
          (map->resizeMode ? "Zoom" : "Scale") + " Display " +
          (map->statusDisplay == 0 ? "Scale" : map->statusDisplay == 2 ? "Position" : "Zoom") +
          " Distance Units " + UnitText(map->distanceFormat.unit) + " Area Units " +
          UnitText(map->areaFormat.unit) + " XY Units " + UnitText(map->coordFormat.unit) + " Distance Type " +
          (map->distanceMethod ? "Cartesian" : "Spherical") +
          (map->displayScaleFactor > 0 ? " Container Zoom " + Number(map->displayScaleFactor) : std::string()) + "\n";
  for (int i = 0; i < count; ++i) *out += LayerLine(GetMapLayer(map, i), i + 1) + "\n";
  return 1;
}

}  // namespace cv
