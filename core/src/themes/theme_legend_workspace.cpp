// Theme legend windows in a workspace. A Create Legend window is written right after its
// map or graph, so that its Create Legend finds that window as the front window and places
// the legend through WindowID(0): the map's and graph's writers are wrapped, and the legend's own writer writes nothing. The floating Theme Legend
// window keeps the tool windows' writer. A legend embedded in its map is made inside the
// map again, through the map's window handle.
#include <cstdio>
#include <cstring>
#include <string>

#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "windows/redistrict/redistricter.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "themes/theme_record.h"
#include "language/interpreter/statement_text.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_legend.h"
#include "themes/theme_statement_writer.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

WindowWorkspaceWriter g_toolWriter = nullptr;

// Each legend window of the map or graph just written is made hidden from it, then placed
// and shown through WindowID(0), the window Create Legend has just made.
void AppendLegendWindows(FwObject window, std::string *out) {
  bool first = true;
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinThemeLegend || !a->typeRecord) continue;
    const auto *r = static_cast<const ThemeLegendWindowRecord *>(a->typeRecord);
    if (r->floating || r->source != window) continue;
    if (first) *out += "Dim _current_map_or_graph As Integer\n_current_map_or_graph = FrontWindow()\n";
    first = false;
    double x = 0, y = 0, width = 0, height = 0;
    GetWindowPlacementInches(a->window, &x, &y, &width, &height);
    // A legend inside its map is made inside it again, at its place there; it takes the
    // size of its legends.
    if (r->embedded) *out += "Set Next Document Parent WindowInfo(_current_map_or_graph,12) Style 1\n";
    *out += "Create Legend From Window _current_map_or_graph Hide\nSet Window WindowID(0)\n";
    *out += "  Position (" + RoundTripDoubleText(x) + "," + RoundTripDoubleText(y) + ") Units \"in\"\n";
    if (r->embedded)
      *out += IsAppWindowShown(a->window) ? "  Show\n" : "  Hide\n";
    else
      *out += "  Width " + RoundTripDoubleText(width) + " Units \"in\" Height " + RoundTripDoubleText(height) +
              " Units \"in\"" + (IsAppWindowShown(a->window) ? " Show\n" : "\n");
    // The legend is the front window now: a layout's frame may name it by its id.
    NameWorkspaceWindowMade(a->window, out);
  }
  if (!first) *out += "Undim _current_map_or_graph\n";
}

// The redistricter working on the map just written: its Create Redistricter statement over
// that map, on the base layer's number there, then its district theme's values and styles
// and its legend settings as they stand (the district theme a new redistricter makes
// takes colours of its own). Nothing for another map.
void AppendRedistricter(FwObject window, MapWindowRecord *map, std::string *out) {
  if (!map || !window || window != GetRedistrictMap() || !GetRedistrictSession()) return;
  const LayerRecord *theme = nullptr, *base = nullptr;
  for (int i = 0; i < GetMapLayerCount(map) && !base; ++i) {
    const LayerRecord *layer = GetMapLayer(map, i);
    if (!theme && IsRedistrictThemeLayer(layer)) theme = layer;
    else if (theme && layer && !layer->theme && layer->table == theme->table) base = layer;
  }
  const int number = base ? WrittenMapLayerNumber(base) : 0;
  if (!theme || number <= 0) return;
  const std::string word = "_redistricter_map";
  std::string text = "Dim " + word + " As Integer\n" + word + " = FrontWindow()\n";
  const std::string create = RedistricterStatementText(word, number);
  if (create.find(" Percentage From ") != std::string::npos) RequireWorkspaceVersion(850);
  text += create + "\n";
  // The theme Create Redistricter makes stands where the base layer stood.
  std::string shade;
  if (WriteShadeStatement(0, theme->theme, number - 1, kThemeWorkspaceForm, 1, &shade)) {
    // The workspace form names the layer alone: the map is named after "set shade".
    const std::string head = "set shade ";
    if (shade.compare(0, head.size(), head) == 0) {
      shade.insert(head.size(), "window " + word + " ");
      text += shade;
      if (text.back() != '\n') text += "\n";
    }
  }
  text += ThemeSetLegendTextOf(word, theme->theme, number);
  text += "Undim " + word + "\n";
  *out += text;
}

// After a map's own statements.
void MapWritten(FwObject window, void *record, std::string *out, std::size_t start, int flags) {
  // A map its writer left out (of tables the workspace does not keep) takes no legends.
  if (out->size() == start) return;
  // The legend settings of each theme layer the map wrote, by the number the writer gave
  // it (the district theme of a redistricter is not among them: its statement comes
  // later; a theme the writer left out has none).
  if (MapWindowRecord *map = static_cast<MapWindowRecord *>(record)) {
    for (int i = 0; i < GetMapLayerCount(map); ++i) {
      const LayerRecord *layer = GetMapLayer(map, i);
      if (!layer || !layer->theme || IsRedistrictThemeLayer(layer)) continue;
      const int number = WrittenMapLayerNumber(layer);
      if (number > 0) *out += ThemeSetLegendText(0, layer->theme, number, false);
    }
  }
  AppendLegendWindows(window, out);
  if (!(flags & kMapWriteAlone)) AppendRedistricter(window, static_cast<MapWindowRecord *>(record), out);
}

// After a graph's own statements; a graph its writer left out (of a table the workspace does
// not keep) takes no legends.
void GraphWritten(FwObject window, void *, std::string *out, std::size_t start, int) {
  if (out->size() > start) AppendLegendWindows(window, out);
}

int WriteLegendWindow(FwObject window, void *record, std::string *out, int showState, char *maximized, int flags) {
  const auto *r = static_cast<const ThemeLegendWindowRecord *>(record);
  if (r && r->floating && g_toolWriter) return g_toolWriter(window, record, out, showState, maximized, flags);
  // A legend written by itself (its copy, the text that makes it again) names its map or
  // graph by id, as a cartographic legend written alone does: the window it follows is
  // open while the text runs. In a workspace its map writes it.
  if (r && !r->embedded && r->source && (flags & kMapWriteAlone) && GetWindowRecord(r->source)) {
    double x = 0, y = 0, width = 0, height = 0;
    GetWindowPlacementInches(window, &x, &y, &width, &height);
    *out += "Create Legend From Window " + std::to_string(r->source) + " Hide\nSet Window WindowID(0)\n";
    *out += "  Position (" + RoundTripDoubleText(x) + "," + RoundTripDoubleText(y) + ") Units \"in\"\n";
    *out += "  Width " + RoundTripDoubleText(width) + " Units \"in\" Height " + RoundTripDoubleText(height) +
            " Units \"in\"" + (IsAppWindowShown(window) ? " Show\n" : "\n");
  }
  return 1;
}

}  // namespace

void InstallThemeLegendWorkspace() {
  WindowWrittenListenersOf(kWinMap).Add(MapWritten);
  WindowWrittenListenersOf(kWinGraph).Add(GraphWritten);
  WindowWorkspaceWriter previous = SetWindowWorkspaceWriter(kWinThemeLegend, WriteLegendWindow);
  if (previous != WriteLegendWindow) g_toolWriter = previous;
}

}  // namespace cv
