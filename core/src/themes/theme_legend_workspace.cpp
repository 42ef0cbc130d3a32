// Theme legend windows in a workspace. A Create Legend window is written right after its
// map, so that its Create Legend (which takes the front map) finds that map: the map's
// writer is wrapped, and the legend's own writer writes nothing. The floating Theme Legend
// window keeps the tool windows' writer. Legends embedded in their map belong to the
// program that made them and are not written.
#include <cstdio>
#include <cstring>
#include <string>

#include "map_window.h"
#include "mbstring.h"
#include "res_string.h"
#include "style_clause.h"
#include "theme_record.h"
#include "statement_text.h"
#include "theme_dialogs.h"
#include "theme_legend.h"
#include "theme_statement_writer.h"
#include "value.h"
#include "window_registry.h"
#include "workspace_writer.h"

namespace cv {

namespace {

WindowWorkspaceWriter g_mapWriter = nullptr;
WindowWorkspaceWriter g_toolWriter = nullptr;

int WriteMapWithLegends(FwObject window, void *record, std::string *out, int showState, char *maximized, int flags) {
  if (!g_mapWriter || !g_mapWriter(window, record, out, showState, maximized, flags)) return 0;
  // The legend settings of each theme layer, once the layers stand where they will.
  if (MapWindowRecord *map = static_cast<MapWindowRecord *>(record)) {
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      const LayerRecord *layer = GetMapLayer(map, i);
      if (layer && layer->theme) *out += ThemeSetLegendText(0, layer->theme, i + 1, false);
    }
  }
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinThemeLegend || !a->typeRecord) continue;
    const auto *r = static_cast<const ThemeLegendWindowRecord *>(a->typeRecord);
    if (r->floating || r->embedded || r->source != window) continue;
    const bool shown = IsAppWindowShown(a->window);
    // The front window stays the map (legend windows are never activated), so nothing
    // after this statement can address the legend: it comes back at its default place.
    *out += shown ? "Create Legend\n" : "Create Legend Hide\n";
  }
  return 1;
}

int WriteLegendWindow(FwObject window, void *record, std::string *out, int showState, char *maximized, int flags) {
  const auto *r = static_cast<const ThemeLegendWindowRecord *>(record);
  if (r && r->floating && g_toolWriter) return g_toolWriter(window, record, out, showState, maximized, flags);
  return 1;
}

}  // namespace

void InstallThemeLegendWorkspace() {
  WindowWorkspaceWriter previous = SetWindowWorkspaceWriter(kWinMap, WriteMapWithLegends);
  if (previous != WriteMapWithLegends) g_mapWriter = previous;
  previous = SetWindowWorkspaceWriter(kWinThemeLegend, WriteLegendWindow);
  if (previous != WriteLegendWindow) g_toolWriter = previous;
}

}  // namespace cv
