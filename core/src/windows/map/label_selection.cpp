// The labels a user selected in a map window. A selection names a layer and a row, so it
// outlives the drawing that showed the label: a redraw places the labels again and the
// selected ones are marked again. Selecting a label is a click of the select tool on it;
// the Clear command hides the selected labels (as edited labels, written back with the map).
#include <algorithm>
#include <cstdio>
#include <string>

#include "coordsys/display_transform.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_settings.h"
#include "windows/map/map_window.h"
#include "queries/queries.h"
#include "windows/registry/window_registry.h"
#include "windows/map/label_geometry.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

// The record is made on first use, so a map whose labels were never selected or drawn may have
// none. Callers must accept null, which comes back for a null map and when the allocation fails.
MapLabelEdits *LabelSelectionRecord(MapWindowRecord *map) {
  if (!map) return nullptr;
  if (!map->labelEdits) map->labelEdits = new (std::nothrow) MapLabelEdits;
  return map->labelEdits;
}

// Null and the empty string both mean "no member", because a selection stores an absent member as
// "" while PlacedLabelMember answers null. Two real names are compared without regard to case.
bool SameMember(const char *a, const char *b) {
  const bool none = !a || !*a, other = !b || !*b;
  if (none || other) return none == other;
  return StringsEqualNoCase(a, b);
}

// Looks in the set of the last screen drawing, so the pointer points into that vector and must not
// be kept across a change of it.
const PlacedLabel *ShownLabelOfRow(const MapWindowRecord *map, const LayerRecord *layer,
                                   std::int32_t row, const char *member) {
  const std::vector<PlacedLabel> *shown = GetPlacedLabels(map, true);
  if (!shown) return nullptr;
  for (const PlacedLabel &l : *shown)
    if (l.layer == layer && l.row == row && SameMember(PlacedLabelMember(l), member)) return &l;
  return nullptr;
}

auto FindSelected(std::vector<MapLabelEdits::Selected> &s, const LayerRecord *layer, std::int32_t row,
                  const char *member) {
  return std::find_if(s.begin(), s.end(), [&](const MapLabelEdits::Selected &e) {
    return e.layer == layer && e.row == row && SameMember(e.member.c_str(), member);
  });
}

// The bounds reject most points cheaply. For an upright label the bounds are the box itself, so
// passing them is enough; a turned or curved label leaves empty room in its bounds and needs the
// outline test.
bool LabelShapeHolds(const PlacedLabel &l, DblPoint p) {
  if (p.x < l.bounds.x1 || p.x > l.bounds.x2 || p.y < l.bounds.y1 || p.y > l.bounds.y2)
    return false;
  if (l.curved) {
    // A point inside the glyph outline: a tiny square there meets it.
    const std::vector<DblPoint> dot{{p.x - 0.5, p.y - 0.5}, {p.x + 0.5, p.y - 0.5},
                                    {p.x + 0.5, p.y + 0.5}, {p.x - 0.5, p.y + 0.5}};
    return LabelOutlinesMeet(l.outline, dot);
  }
  if (l.angle == 0) return true;
  // The point becomes a one pixel square so that the outline test can be used: a pixel at (10, 20)
  // is tested as 9.5 to 10.5 by 19.5 to 20.5 against the four turned corners.
  const std::vector<DblPoint> dot{{p.x - 0.5, p.y - 0.5}, {p.x + 0.5, p.y - 0.5},
                                  {p.x + 0.5, p.y + 0.5}, {p.x - 0.5, p.y + 0.5}};
  return LabelOutlinesMeet(std::vector<DblPoint>(l.corners, l.corners + 4), dot);
}

}  // namespace

// Deselecting needs no label on screen, so a row whose label has since disappeared can still be
// taken out. Selecting requires a shown label, and a row already selected is not added twice.
int SelectMapLabel(MapWindowRecord *map, const LayerRecord *layer, std::int32_t row, bool select,
                   const char *member) {
  MapLabelEdits *e = LabelSelectionRecord(map);
  if (!e) return 0;
  auto it = FindSelected(e->selected, layer, row, member);
  if (!select) {
    if (it == e->selected.end()) return 0;
    e->selected.erase(it);
    return 1;
  }
  if (it != e->selected.end() || !ShownLabelOfRow(map, layer, row, member)) return 0;
  e->selected.push_back(MapLabelEdits::Selected{layer, row, member ? member : ""});
  return 1;
}

bool IsMapLabelSelected(const MapWindowRecord *map, const LayerRecord *layer, std::int32_t row,
                        const char *member) {
  if (!map || !map->labelEdits) return false;
  auto &s = map->labelEdits->selected;
  return FindSelected(s, layer, row, member) != s.end();
}

int CountSelectedMapLabels(const MapWindowRecord *map) {
  if (!map || !map->labelEdits) return 0;
  return static_cast<int>(std::min<std::size_t>(map->labelEdits->selected.size(), 2));
}

void ClearMapLabelSelection(MapWindowRecord *map) {
  if (map && map->labelEdits) map->labelEdits->selected.clear();
}

// Searches backwards because labels later in the set are drawn over earlier ones.
const PlacedLabel *FindShownLabelAt(const MapWindowRecord *map, DblPoint pixel) {
  const std::vector<PlacedLabel> *shown = GetPlacedLabels(map, true);
  if (shown)
    for (auto it = shown->rbegin(); it != shown->rend(); ++it)   // the topmost first
      if (LabelShapeHolds(*it, pixel)) return &*it;
  return nullptr;
}

// The hit test comes first, then the selection changes, and the window is redrawn last so that the
// marks follow the new selection.
int SelectMapLabelAt(FwObject window, MapWindowRecord *map, DblPoint pixel, bool toggle) {
  const PlacedLabel *hit = FindShownLabelAt(map, pixel);
  int result = 0;
  if (!hit) {
    if (!toggle) {
      ClearSelection();
      ClearMapLabelSelection(map);
    }
  } else if (!IsMapLabelSelected(map, hit->layer, hit->row, PlacedLabelMember(*hit))) {
    // A toggling click also empties the row selection when no label is selected yet; from the
    // second label on it only adds.
    if (!toggle || CountSelectedMapLabels(map) == 0) {
      ClearSelection();
      ClearMapLabelSelection(map);
    }
    result = SelectMapLabel(map, hit->layer, hit->row, true, PlacedLabelMember(*hit));
  } else {
    // Without toggle, a click on a selected label leaves the whole selection as it is and still
    // answers 1, so several selected labels survive the click that may begin a drag.
    result = toggle ? SelectMapLabel(map, hit->layer, hit->row, false, PlacedLabelMember(*hit)) : 1;
  }
  if (window && IsWindowInList(window)) RedrawMapWindow(window);
  return result;
}

int HideSelectedMapLabels(FwObject window, MapWindowRecord *map) {
  if (!map || !map->labelEdits || map->labelEdits->selected.empty()) return 0;
  // Works from a copy, since the map's own list is emptied before the edits are made and the
  // window redrawn.
  const auto selected = map->labelEdits->selected;
  map->labelEdits->selected.clear();
  int hidden = 0;
  for (int i = 0; i < GetMapLayerCount(map); ++i) {
    LayerRecord *layer = GetMapLayer(map, i);
    if (!layer || !layer->labels) continue;
    for (const MapLabelEdits::Selected &chosen : selected) {
      // The pointers are only compared with the map's present layers, so an entry for a layer no
      // longer in the map is passed over without being read.
      if (chosen.layer != layer) continue;
      LabelRowEdit edit;
      edit.given = kLabelEditVisible;
      edit.visible = 0;
      ApplyLabelRowEdit(layer->labels, chosen.row, edit, chosen.member.c_str());
      ++hidden;
    }
  }
  if (hidden && window && IsWindowInList(window)) RedrawMapWindow(window);
  return hidden ? 1 : 0;
}

// Equal start and end pixels change nothing, so a plain click does not turn an automatic label
// into an edited one.
int MoveMapLabel(FwObject window, MapWindowRecord *map, const LayerRecord *layer, std::int32_t row, IntPoint from,
                 IntPoint to, const char *member) {
  if (!map || !layer || (from.x == to.x && from.y == to.y)) return 0;
  const PlacedLabel *label = ShownLabelOfRow(map, layer, row, member);
  LayerRecord *owner = nullptr;
  // The layer comes in as const; finding it among the map's layers yields the pointer through
  // which its settings may be changed, and proves that it belongs to this map.
  for (int i = 0; i < GetMapLayerCount(map) && !owner; ++i)
    if (GetMapLayer(map, i) == layer) owner = GetMapLayer(map, i);
  if (!label || !owner || !owner->labels) return 0;
  // The pointer's movement in the layer's coordinates moves the label's point, where its text
  // stands (what the Anchor of an edited label gives), as much; the point on the object
  // stays. A seamless layer's label moves in its member's system.
  DisplayContext ctx;
  InitCoordTransform(&ctx, &map->cs, &PlacedLabelRowLayer(*label)->tableCs);
  // Both ends are converted and then subtracted, as a single pixel distance has no place in the
  // map to be converted at.
  const IntPoint pixels[2] = {from, to};
  IntPoint world[2] = {};
  DisplayToWorldPointsCopy(pixels, world, &ctx, 2);
  LabelRowEdit edit;
  edit.given = kLabelEditAnchor;
  // With the label point at (1000, 2000) and a pointer going from (300, 400) to (350, 380) in
  // table coordinates, the new anchor is (1050, 1980).
  edit.anchor = IntPoint{label->labelPoint.x + (world[1].x - world[0].x), label->labelPoint.y + (world[1].y - world[0].y)};
  ApplyLabelRowEdit(owner->labels, row, edit, member);
  if (window && IsWindowInList(window)) RedrawMapWindow(window);
  return 1;
}

// The rules are kept in the same record as the label selection, which is made here if the map has
// none yet.
void SetMapAutoLabelRules(MapWindowRecord *map, bool overlap, bool duplicates) {
  MapLabelEdits *e = LabelSelectionRecord(map);
  if (!e) return;
  e->autoLabelOverlap = overlap;
  e->autoLabelDuplicates = duplicates;
}

// A map without a record runs with both rules Off, the same as a new record holds. The command
// goes through the interpreter as a statement, for example "AutoLabel Window 12 Overlap On
// Duplicates Off".
int RunAutoLabelCommand(FwObject window, MapWindowRecord *map) {
  const MapLabelEdits *e = map ? map->labelEdits : nullptr;
  const bool overlap = e && e->autoLabelOverlap, duplicates = e && e->autoLabelDuplicates;
  char text[128];
  std::snprintf(text, sizeof text, "AutoLabel Window %ld Overlap %s Duplicates %s",
                static_cast<long>(window), overlap ? "On" : "Off", duplicates ? "On" : "Off");
  return RunStatementText(text, 1) ? 1 : 0;
}

}  // namespace cv
