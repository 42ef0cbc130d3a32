// The label tool (tool 14): a click places the label of the object under the pointer
// there, as an edited label of its row. The placement is the Set Map statement's "Label
// Object ... Anchor" clause run as typed (echoed, recorded, kept with the map), so a label
// placed here is exactly one a program could place. When the top object's label cannot be
// placed (its layer's labels are never shown, or it has none), the objects beneath it are
// tried in turn; a beep tells that none could be.
#include "windows/map/label_tool.h"

#include <cstdio>
#include <string>

#include "language/interpreter/interpreter.h"
#include "windows/map/label_settings.h"
#include "tables/table_record.h"
#include "platform/framework/framework.h"
#include "windows/registry/window_registry.h"

namespace cv {

int PlaceLabelAtPoint(FwObject window, LayerRecord *layer, std::int32_t row, IntPoint pixel,
                      const TableRecord *member) {
  MapWindowRecord *map = GetMapRecord(window);
  if (!map || !layer || !layer->labels || row <= 0) return 0;
  // Labels the layer never shows cannot be placed.
  if (layer->labels->visibility == 0xFFFF) return 0;
  const int index = GetMapLayerIndex(map, layer);
  if (index < 0) return 0;
  DblPoint at{};
  MapPixelToCoords(map, pixel.x, pixel.y, &at);
  // A seamless layer's row is one of a member table's, named as such.
  char table[80] = "";
  if (member && member != layer->table) std::snprintf(table, sizeof table, " Table %s", member->name);
  char statement[320];
  std::snprintf(statement, sizeof statement, "Set Map Window %ld Layer %d Label Object %ld%s Anchor (%.17g, %.17g)",
                static_cast<long>(window), index + 1, static_cast<long>(row), table, at.x, at.y);
  return RunStatementText(statement, 1) ? 1 : 0;
}

int HandleLabelTool(FwObject window, WindowEvent *event) {
  if (!event || event->code != kEvMouseDown) return 0;
  if (!GetMapRecord(window)) return 0;
  const IntPoint p = ToolEventPoint(event);
  int cycle = event->control ? 1 : 0;
  bool first = true;
  MapHit start;
  // Each stacked object is tried at most once: the walk ends when it comes round again.
  for (int tries = 0; tries < 1000; ++tries) {
    MapHit hit;
    if (!PickObjectAtPoint(window, &p, kHitObjects | kHitGrids, cycle, kEvMouseDown, &hit, nullptr)) break;
    // A grid cell has no label.
    if (hit.kind == 2 || (hit.layer && hit.layer->table && hit.layer->table->gridKind)) break;
    if (PlaceLabelAtPoint(window, hit.layer, hit.row, p, hit.table)) return 1;
    if (first) {
      start = hit;
      first = false;
      cycle = 1;
    } else if (hit.layer == start.layer && hit.row == start.row) {
      break;
    }
  }
  SoundBeep();
  return 1;
}

}  // namespace cv
