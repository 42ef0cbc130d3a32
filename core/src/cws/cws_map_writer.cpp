// Map windows into a CWS document: the document for the file, each listed map window with
// its size, view, system, layers (tables, zoom ranges, styles, labels, themes), theme
// legends and layer control, then the document saved whole.
//
// A layer step that fails ends the walk of its window (what was written stays); the next
// window is still written. The statement's result is whether the document was saved: a
// document that cannot be made (no XML library, no folder for the file) or saved fails
// the statement with its message, and nothing is written then.
#include "cws/cws_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "cws/coordsys_code.h"
#include "cws/cws_save.h"
#include "foundation/error_stack.h"
#include "windows/map/label_settings.h"
#include "windows/map/map_window_writer.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/xml/xml_tree.h"
#include "preference_dialogs/preference_dialogs.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "themes/theme_record.h"
#include "foundation/units.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_table_statements.h"

namespace cv {

namespace {

// Turns map windows into a CWS document and saves it. SaveCwsDocument checks the request, creates
// the document and runs WriteCwsMapWindow for each window, which walks the layers in map order.
// Themes that restyle a base layer wait in the window state's pending list until WriteLayer
// reaches that base, while bar, pie and graduated themes are written at once. The same state
// gathers the written layers for the layer control, which therefore comes after the walk.
constexpr unsigned kResExclusiveGroup = 3487;
constexpr unsigned kResOverlapGroup = 3491;

// A layer that can be written by itself and serve as the base of a theme. A grid theme still
// counts as plain, since it is the layer's own display.
bool IsPlainLayer(const LayerRecord *l) {
  return l && l->table && !(l->flags & kLayerCosmetic) && (!l->theme || l->theme->themeType == kThemeGrid);
}
bool IsDerived(const LayerRecord *l) { return l && l->theme && l->theme->themeType != kThemeGrid; }

// For a table with members, the first member's access alone is looked at.
bool ReadOnlyTable(const TableRecord *t) {
  if (t->openedReadOnly) return true;
  return t->memberCount > 0 && t->members[0] && t->members[0]->access == kAccessReadOnly;
}

// The Select statement that makes the query again (into the table's own name); empty when
// it cannot be rebuilt.
std::string QuerySelectText(const TableRecord *query) {
  QueryClauses clauses;
  std::string text;
  if (!GetQueryClauses(query, &clauses)) return text;
  clauses.into = query->name;
  BuildSelectText(clauses, query->name, &text);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The statement is built first, so a query that cannot be rebuilt adds nothing. Its source tables
// then go in ahead of the query that selects from them.
bool AddQueryTables(CwsDocument *document, const TableRecord *query) {
  const std::string select = QuerySelectText(query);
  if (select.empty()) return false;
  for (int i = 0; i < query->sourceTableCount && i < kMaxSourceTables; ++i) {
    const TableRecord *t = query->sourceTables[i];
    if (!t) continue;
    char path[260] = "";
    GetTableFileName(t, path, sizeof path);
    document->AddTable(path, t->name, ReadOnlyTable(t), 10);
  }
  return document->AddQuery(query->name, select.c_str(), ReadOnlyTable(query));
}

// Writes labels, layer, zoom range, themes and styles in that order, then records the layer for
// the layer control. The caller has already made sure that layer->table is set and that its table
// is in the document.
bool WriteLayer(CwsWindowState *state, CwsMap *map, LayerRecord *layer, CwsLabelGroup *exclusive,
                CwsLabelGroup *overlap) {
  const char *table = layer->table->name;
  bool result = true;
  LabelSettings *labels = layer->labels;
  std::unique_ptr<CwsLayer> object;
  // The single-pass loop lets a failed step break out to the End call below, so an object that was
  // created is still ended.
  do {
    if (labels && (IsLabelAuto(labels) || CountEditedLabels(labels) > 0)) {
      // The two label groups are made visible with the first labelled layer of the window; the
      // flag in the state keeps this from being repeated.
      if (!state->groupsEnabled) {
        exclusive->SetVisible(true);
        overlap->SetVisible(true);
        state->groupsEnabled = true;
      }
      result = WriteCwsLabels(*state, layer, table, IsLabelOverlapOff(labels) ? exclusive : overlap);
    }
    // Themes waiting on this layer can widen its zoom range, so they must be in the pending list
    // before the layer is written.
    const std::optional<CwsZoomRange> zoom = MergeCwsZoomRange(*state, layer);
    if (!map->AddLayer(&object, table) || !SetCwsZoomRange(object.get(), layer, zoom ? &*zoom : nullptr))
      result = false;
    // The result is tested first because the object may be null when AddLayer has failed.
    if (!result || !object->SetTable(table)) break;
    if (!WriteCwsLayerThemes(state, object.get(), layer)) {
      result = false;
      break;
    }
    // The grid test comes before the display mode, so a grid layer gets its grid display even when
    // it is set to the global style.
    if (layer->table && IsGridTable(layer->table)) result = WriteCwsGridDisplay(object.get(), layer);
    else if (layer->displayMode == kLayerDisplayGlobal) result = WriteCwsGlobalStyles(object.get(), layer);
    else result = WriteCwsRasterDisplay(object.get(), layer);
    // A layer whose styles failed stays out of the layer control.
    if (result) state->control.push_back(CwsControlItem{layer, object->GetItem()});
  } while (false);
  if (object) object->End();
  return result;
}

// Editable is set where setting selectable succeeded; a failed item does not stop the others, and
// the result is that of Commit.
bool WriteLayerControl(CwsMap *map, const std::vector<CwsControlItem> &items) {
  if (items.empty()) return true;
  std::unique_ptr<CwsLayerControl> control;
  if (!map->AddLayerControl(&control)) return false;
  for (const CwsControlItem &i : items) {
    if (control->SetItemSelectable(i.item, (i.layer->flags & kLayerSelectable) != 0))
      control->SetItemEditable(i.item, (i.layer->flags & kLayerEditable) != 0);
  }
  const bool ok = control->Commit();
  control->End();
  return ok;
}

}  // namespace

bool IsShownAtAllZooms(const LayerRecord *layer) {
  return layer->displayMode != kLayerDisplayOff && !(layer->flags & kLayerZoomLayering);
}

// The range to which MergeCwsZoomRange adds the themes. A layer with zoom layering counts as shown
// here even when its display is off.
CwsZoomRange MakeCwsZoomRange(const LayerRecord *layer) {
  CwsZoomRange z;
  z.layering = (layer->flags & kLayerZoomLayering) != 0;
  z.shown = layer->displayMode != kLayerDisplayOff || z.layering;
  // Without layering the range starts empty and widens with the first theme merged in.
  z.minimum = z.layering ? layer->zoomMin : 100000;
  z.maximum = z.layering ? layer->zoomMax : 0;
  return z;
}

// No value means there is nothing to merge, and SetCwsZoomRange then falls back to the layer's own
// settings. Otherwise the result spans the layer and its pending themes: a layer at 10 to 50 with
// a theme at 5 to 20 in the same unit gives 5 to 50. For a layer without layering the start of
// 100000 to 0 makes the first theme's range the result, here 5 to 20.
std::optional<CwsZoomRange> MergeCwsZoomRange(const CwsWindowState &state, const LayerRecord *layer) {
  if (IsShownAtAllZooms(layer) || state.pending.empty()) return std::nullopt;
  CwsZoomRange z = MakeCwsZoomRange(layer);
  for (const CwsPendingTheme &p : state.pending) {
    if (p.base != layer) continue;
    const LayerRecord *t = p.theme;
    // One theme shown at all zooms settles it: the layer is shown without layering, whatever the
    // other themes say.
    if (IsShownAtAllZooms(t)) {
      z = CwsZoomRange{true, false, 0, 100000};
      break;
    }
    if (t->flags & kLayerZoomLayering) {
      z.shown = z.layering = true;
      double minimum = t->zoomMin, maximum = t->zoomMax;
      // Theme limits are brought into the layer's unit, the one SetCwsZoomRange sends with the
      // merged range.
      ConvertUnits(&minimum, layer->zoomUnit, t->zoomMin, t->zoomUnit);
      ConvertUnits(&maximum, layer->zoomUnit, t->zoomMax, t->zoomUnit);
      z.minimum = std::min(z.minimum, minimum);
      z.maximum = std::max(z.maximum, maximum);
    }
  }
  return z;
}

// A merged range takes precedence. Without one, a layer that has no zoom layering needs a call
// just when its display is off.
bool SetCwsZoomRange(CwsObject *object, const LayerRecord *layer, const CwsZoomRange *zoom) {
  if (zoom) return object->SetZoomRange(zoom->shown, zoom->layering, zoom->minimum, zoom->maximum, layer->zoomUnit, 1, 1);
  const bool layering = (layer->flags & kLayerZoomLayering) != 0;
  if (!layering) return layer->displayMode == kLayerDisplayOff ? object->SetVisible(false) : true;
  return object->SetZoomRange(layer->displayMode != kLayerDisplayOff, true, layer->zoomMin, layer->zoomMax,
                              layer->zoomUnit, 1, 1);
}

// Filters the walk: cosmetic layers, tables a workspace would not save, and themes whose
// expression cannot be written are passed over without ending it.
bool IsLayerWrittenToCws(const LayerRecord *layer) {
  if (!layer || !layer->table || (layer->flags & kLayerCosmetic)) return false;
  if (!IsTableWrittenToWorkspace(layer->table, SaveQueriesInWorkspaces())) return false;
  if (IsDerived(layer)) {
    std::string text;
    bool single = false;
    if (!CwsThemeExpression(layer->theme, 0, &text, &single)) return false;
    // A quantile ranges theme also needs its quantile text.
    if (layer->theme->themeType == kThemeRanges && layer->theme->rangeMethod == kRangeQuantile &&
        !layer->theme->quantileText)
      return false;
  }
  return true;
}

// Image tables go in as kind 7, grids as 5 and others as 10, while a query brings its source
// tables along. The image and grid tests come first, so the query test is reached by neither.
bool AddCwsLayerTable(CwsDocument *document, const LayerRecord *layer) {
  const TableRecord *t = layer->table;
  if (!t) return false;
  int kind = 10;
  if (IsImageRasterTable(t)) kind = 7;
  else if (IsGridTable(t)) kind = 5;
  else if (t->query.text) return AddQueryTables(document, t);
  char path[260] = "";
  GetTableFileName(t, path, sizeof path);
  return document->AddTable(path, t->name, ReadOnlyTable(t), kind);
}

// Searches from the layer after the theme. A plain layer on the theme's own table wins; failing
// that, the first plain layer found is used, and null means there is none.
LayerRecord *FindThemeBaseLayer(const MapWindowRecord *map, const LayerRecord *thematic) {
  (void)map;
  LayerRecord *first = nullptr;
  for (LayerRecord *l = thematic ? thematic->next : nullptr; l; l = l->next) {
    if (!IsPlainLayer(l)) continue;
    if (!first) first = l;
    if (l->table == thematic->table) return l;
  }
  return first;
}

// Numbered from one: layer index 0 gives "Theme1".
std::string CwsThemeId(const MapWindowRecord *map, const LayerRecord *thematic) {
  return "Theme" + std::to_string(GetMapLayerIndex(map, thematic) + 1);
}

bool WriteCwsMapWindow(CwsDocument *document, FwObject window) {
  MapWindowRecord *record = GetMapRecord(window);
  if (!record) return false;
  CwsWindowState state;
  state.window = window;
  state.map = record;
  char title[256] = "";
  GetWindowTitle(kWinMap, window, title, sizeof title);
  char name[32];
  // SaveCwsDocument builds the default map's name in the same "Map%ld" form from the window
  // number; the two must agree for the default to name this map.
  std::snprintf(name, sizeof name, "Map%ld", static_cast<long>(window));
  char code[300] = "";
  FormatCoordSysCodeText(&record->cs, code, sizeof code, 0);
  std::unique_ptr<CwsMap> map;
  if (!document->AddMap(&map, title, name)) return false;

  // The window's size in screen pixels.
  double x = 0, y = 0, width = 0, height = 0;
  GetWindowPlacementInches(window, &x, &y, &width, &height);
  int ppiX = 96, ppiY = 96;
  GetScreenResolutionInForce(&ppiX, &ppiY);
  auto device = [](double inches, int ppi) {
    // Clamped before rounding so that the value fits an int. A width of 6.5 inches at 96 pixels
    // per inch gives 624.
    return static_cast<int>(std::lround(std::clamp(inches * ppi, -16777217.0, 16777216.0)));
  };
  map->SetWindowSize(device(width, ppiX), device(height, ppiY));

  DblPoint centre{}, mapCentre{};
  double zoom = record->zoom;
  GetMapCentreZoom(record, &centre, &zoom);
  // The centre is taken through the affine of the map's own system, the one whose code is sent
  // with the view.
  ApplyAffine(&centre, &mapCentre, &record->cs, 1);
  map->SetView(record->distanceFormat.unit, code, zoom, mapCentre.x, mapCentre.y);
  map->SetCoordSys(code);
  map->SetPreserveMode(record->resizeMode);
  map->SetImageReprojection(record->rasterReprojection, record->rasterResampling, 1, 1, 0, 0);

  std::unique_ptr<CwsLabelGroup> overlap, exclusive;
  map->AddOverlapLabelGroup(&overlap, LoadResString(kResOverlapGroup));
  // The walk needs both label groups; if either is missing no layer is written, but the map is
  // still finished and ended below.
  bool walk = map->AddExclusiveLabelGroup(&exclusive, LoadResString(kResExclusiveGroup)) && overlap;
  for (int i = 0, n = GetMapLayerCount(record); walk && i < n; ++i) {
    LayerRecord *layer = GetMapLayer(record, i);
    if (!IsLayerWrittenToCws(layer)) continue;
    if (IsDerived(layer)) {
      LayerRecord *base = FindThemeBaseLayer(record, layer);
      if (!base) {
        walk = false;
      } else if (layer->theme->themeType == kThemeBar || layer->theme->themeType == kThemePie ||
                 layer->theme->themeType == kThemeGraduated) {
        // These themes are written as layers of their own, so the base's table has to be in the
        // document first, even if the base itself comes later in the walk.
        walk = AddCwsLayerTable(document, base) && WriteCwsOverlayTheme(state, map.get(), layer, base);
      } else {
        // Held until the walk reaches the base, where the theme affects both the zoom range and
        // the styles.
        state.pending.push_back(CwsPendingTheme{layer, base});
      }
    } else if (AddCwsLayerTable(document, layer)) {
      walk = WriteLayer(&state, map.get(), layer, exclusive.get(), overlap.get());
    }
  }
  state.pending.clear();
  // Reached after a stopped walk too, so the groups are ended before the map that holds them.
  if (overlap) overlap->End();
  if (exclusive) exclusive->End();
  WriteCwsThemeLegends(state, map.get());
  WriteLayerControl(map.get(), state.control);
  map->End();
  return walk;
}

// The document keys an edited label by its row alone: the edited labels of a seamless
// layer's members (rows of several tables) have no place in it. Such a window is refused
// (the seamless table named, posted) rather than written without them.
static bool HasMemberLabelEdits(const long *windows, int count) {
  for (int i = 0; i < count; ++i) {
    const MapWindowRecord *record = GetMapRecord(static_cast<FwObject>(windows[i]));
    // A window without a map record counts as having no layers.
    for (int l = 0, n = record ? GetMapLayerCount(record) : 0; l < n; ++l) {
      const LayerRecord *layer = GetMapLayer(record, l);
      if (layer && layer->labels && !layer->labels->memberEdits.empty()) {
        PostError(4, kMsgCwsMemberLabelEdits, layer->table ? layer->table->name : "", nullptr);
        return true;
      }
    }
  }
  return false;
}

// ---- The statement's work ----

int SaveCwsDocument(const long *windows, int count, long defaultWindow, const char *file) {
  // The checks run before anything is created, each posting its own message, so a refused request
  // leaves no document behind.
  if (!file || !*file) {
    PostError(4, kMsgCwsNotCreated, file ? file : "", nullptr);
    return 0;
  }
  if (HasMemberLabelEdits(windows, count)) return 0;
  if (!XmlTreeAvailable()) {
    PostError(4, kMsgCwsNoLibrary, file, nullptr);
    return 0;
  }
  // The file's folder must be there: the document is written beside it and renamed.
  std::error_code error;
  const std::filesystem::path target(file);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  // The error_code form does not throw: a folder that cannot be queried is treated as not there.
  if (!std::filesystem::is_directory(folder, error)) {
    PostError(4, kMsgCwsNotCreated, file, nullptr);
    return 0;
  }
  CwsDocument *document = CwsDocument::Create(file);
  if (!document) {
    PostError(4, kMsgCwsNotCreated, file, nullptr);
    return 0;
  }
  char name[32];
  std::snprintf(name, sizeof name, "Map%ld", defaultWindow);
  document->SetDefaultMap(name);
  // What the walk posts is not the statement's failure: only the save decides.
  SavedErrors before;
  SaveErrors(&before);
  for (int i = 0; i < count; ++i) WriteCwsMapWindow(document, static_cast<FwObject>(windows[i]));
  // Restored before Save, so that whatever Save posts is kept while the walk's messages are
  // dropped.
  RestoreErrors(&before);
  const bool saved = document->Save();
  // The document is destroyed whether or not the save worked, so its result is taken first.
  CwsDocument::Destroy(document);
  return saved ? 1 : 0;
}

}  // namespace cv
