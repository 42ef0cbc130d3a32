// A theme change made in the dialogs reaches the map as two statements, the Shade (or Set
// Shade) that gives the theme and the Set Legend that gives its legend. They are one change
// for the user: when the second fails after the first ran, the map gets back the layers and
// the theme it had before, so that no half of a change stays behind.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "windows/map/map_window.h"
#include "themes/theme_dialogs.h"
#include "themes/theme_layers.h"
#include "themes/theme_legend.h"
#include "themes/theme_record.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// What the map held before the change: its layers, and a copy of the theme of the layer
// the change is for (none when that layer has no theme).
struct ThemeMapSnapshot {
  FwObject window = 0;
  MapWindowRecord *map = nullptr;
  std::vector<LayerRecord *> layers;
  LayerRecord *layer = nullptr;
  ThemeRecord *theme = nullptr;
};

int TakeSnapshot(FwObject window, int layerIndex, ThemeMapSnapshot *s) {
  s->window = window;
  s->map = GetMapRecord(window);
  if (!s->map) return 1;   // the statements say why they cannot run
  for (int i = 0; i < GetMapLayerCount(s->map); ++i) s->layers.push_back(GetMapLayer(s->map, i));
  s->layer = GetMapLayer(s->map, layerIndex);
  if (s->layer && s->layer->theme) {
    s->theme = DuplicateTheme(s->layer->theme);
    if (!s->theme) return 0;
  }
  return 1;
}

// Puts the map back as the snapshot saw it: thematic layers made since are taken out and
// the changed layer's theme is put back.
void RestoreSnapshot(ThemeMapSnapshot *s) {
  if (!s->map || GetMapRecord(s->window) != s->map) return;
  bool touched = false;
  for (int i = GetMapLayerCount(s->map) - 1; i >= 0; --i) {
    LayerRecord *layer = GetMapLayer(s->map, i);
    if (std::find(s->layers.begin(), s->layers.end(), layer) != s->layers.end() || !IsThemeLayer(layer)) continue;
    RemoveMapLayerAt(s->map, i);
    touched = true;
  }
  if (s->theme && s->layer && GetMapLayerIndex(s->map, s->layer) >= 0) {
    std::swap(s->layer->theme, s->theme);
    touched = true;
  }
  if (touched) {
    UpdateMapAfterLayerChange(s->window, s->map);
    UpdateLegendWindows(s->window);
  }
}

}  // namespace

int ApplyThemeChange(FwObject window, int layerIndex, ThemeRecord *theme, const ThemeChangeSteps &steps) {
  if (!theme) return 0;
  // The legend statement is composed before anything runs: a legend that cannot be written
  // stops the change before the theme is touched.
  std::string legend;
  if (steps.legend) {
    legend = ThemeSetLegendText(window, theme, layerIndex + 1, steps.isNew != 0);
    if (legend.empty()) {
      PostError(4, kMsgThemeNotWritten, std::to_string(layerIndex + 1).c_str(), nullptr);
      return 0;
    }
  }
  ThemeMapSnapshot snapshot;
  if (!TakeSnapshot(window, layerIndex, &snapshot)) return 0;
  int ok = 1;
  if (steps.shade) ok = ApplyThemeStatements(window, layerIndex, theme, steps.isNew);
  const bool shadeRan = steps.shade && ok;
  if (ok && steps.legend) ok = RunStatementList({legend});
  if (ok && steps.after) ok = steps.after(theme);
  if (!ok && (shadeRan || steps.legend)) {
    // The errors of the failed statement stay for the user; the map is as it was.
    RestoreSnapshot(&snapshot);
  }
  FreeThemeHandle(&snapshot.theme);
  return ok;
}

}  // namespace cv
