// Map From, Add Map and Remove Map: a map window made from open tables, layers put on top
// of a map, layers taken out of one (the window closes with its last layer).
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "app/close_prompts.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/layer_styles.h"
#include "themes/default_theme.h"
#include "windows/map/map_window.h"
#include "windows/redistrict/redistricter.h"
#include "settings/preferences.h"
#include "language/programs/programs.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "tables/table_versions.h"
#include "themes/theme_layers.h"
#include "themes/theme_legend.h"
#include "foundation/message_ids.h"
#include "statements/map/map_statements_internal.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// Map preference (section 4): show a mapped table by its default theme.
constexpr int kPrefApplyDefaultThemes = 1106;

std::int32_t g_lastAddedLayerPosition = -1;

// A table named in the statement: a plain word or a text expression.
int ParseMapTableName(char name[32]) {
  const Token *t = CurrentToken();
  if (t && t->tag == kTokenKeyword && StartsWithLetter(TokenBuffer()) && !IsStatementStartToken(t)) {
    strcpyn(name, TokenBuffer(), 32);
    NextToken();
    return 1;
  }
  return ParseNameClause(name);
}

// The rank by which Add Map Auto places a layer: points above lines above regions above
// grids above rasters (objects of other kinds count as points).
int AutoPositionRank(const LayerRecord *layer) {
  const TableRecord *t = layer->table;
  if (!t) return 1;
  if (IsGridTable(t)) return 5;
  if (IsRasterOrGridTable(t) || IsWmsTable(t)) return 6;
  const int kind = GetDominantObjectKind(const_cast<TableRecord *>(t));
  return kind >= 1 && kind <= 3 ? kind : 1;
}

// Puts the layer just above the first layer from the top whose rank is the same as its
// own or greater (else at the bottom); answers its 0-based position.
int InsertLayerAutoPosition(MapWindowRecord *map, LayerRecord *layer) {
  const int rank = AutoPositionRank(layer);
  int position = 0;
  const LayerRecord *at = nullptr;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next, ++position) {
    if (l->flags & kLayerCosmetic) continue;
    if (AutoPositionRank(l) >= rank) {
      at = l;
      break;
    }
  }
  if (!at) {
    ListAdd(&map->layers, &layer, 1);
    return ListCount(&map->layers) - 1;
  }
  ListInsertAt(&map->layers, &layer, position);
  return position;
}

// The layer for a table named in the statement; null (posted) when it cannot be one.
// In compile mode the statements do not ask for it: an earlier statement of the text may
// open the table.
LayerRecord *LayerForNamedTable(const char *name) {
  TableRecord *table = FindTable(name);
  if (!table) {
    PostTableNotOpen(kMsgTableNotOpen, name);
    return nullptr;
  }
  if (!IsTableMappable(table)) {
    PostError(4, kMsgMapNotMappable, name, nullptr);
    return nullptr;
  }
  LayerRecord *layer = NewLayerForTable(table);
  if (!layer) PostError(4, 632, nullptr, nullptr);
  return layer;
}

int RunMapStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwFrom)) return 0;
  LinkedList layers;
  ListInit(&layers);
  std::string names;
  for (;;) {
    char name[32];
    if (!ParseMapTableName(name)) {
      FreeLayerList(&layers);
      return 0;
    }
    if (!IsCompileMode()) {
      LayerRecord *layer = LayerForNamedTable(name);
      if (!layer) {
        FreeLayerList(&layers);
        return 0;
      }
      ListAdd(&layers, &layer, 1);
      if (!names.empty()) names += ',';
      names += name;
    }
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  WindowPlacementClauses place;
  for (;;) {
    int read = 0;
    const int ok = ParseWindowPlacementClause(&place, &read);
    if (ok && !read) break;
    if (!ok) {
      FreeLayerList(&layers);
      return 0;
    }
  }
  if (IsCompileMode()) return 1;
  int rect[4];
  WindowPlacementRect(place, rect);
  FwObject window = CreateMapWindow(&layers, rect);
  if (!window) {
    FreeLayerList(&layers);
    return 0;
  }
  if (place.show) SetAppWindowShowState(window, place.show);
  // The map preference that shows each table by its default theme, for maps the user
  // opens (a workspace or program writes its own themes).
  std::int16_t applyDefaults = 0;
  if (!IsReadingStatementFile() && !CurrentProgram() &&
      GetPreference(&applyDefaults, 4, kPrefApplyDefaultThemes, 2) && applyDefaults)
    ApplyDefaultThemes(names.c_str());
  return 1;
}

int RunAddMapStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinMap)) return 0;
  bool automatic = false;
  if (IsKeyword(kKwAuto)) {
    NextToken();
    automatic = true;
  }
  if (!ExpectKeyword(kKwLayer)) return 0;
  LinkedList added;
  ListInit(&added);
  // The table marked Animate becomes the map's animation layer, drawn apart from the list
  // (a table marked later takes its place; the earlier one joins the list).
  LayerRecord *animation = nullptr;
  auto freeAll = [&] {
    FreeLayerList(&added);
    if (animation) FreeLayer(animation);
  };
  for (;;) {
    char name[32];
    if (!ParseMapTableName(name)) {
      freeAll();
      return 0;
    }
    LayerRecord *layer = nullptr;
    if (!IsCompileMode()) {
      layer = LayerForNamedTable(name);
      if (!layer) {
        freeAll();
        return 0;
      }
    }
    if (IsKeyword(kKwAnimate)) {
      NextToken();
      if (animation) ListAdd(&added, &animation, 0);
      animation = layer;
    } else if (layer) {
      ListAdd(&added, &layer, 0);
    }
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  if (IsCompileMode()) return 1;
  MapWindowRecord *map = GetMapRecord(static_cast<FwObject>(window));
  if (!map) {
    freeAll();
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  if (animation) SetMapAnimationLayer(static_cast<FwObject>(window), map, animation);
  if (!added.first) return 1;
  int last = 0;
  LayerRecord *layer = nullptr;
  while (ListRemoveEnd(&added, &layer, 0)) {
    layer->owner = map;
    if (automatic) {
      last = InsertLayerAutoPosition(map, layer);
    } else {
      ListAdd(&map->layers, &layer, 0);
      last = 0;
    }
    // A grid's layer is its grid theme: Set Map Layer Prev names it next.
    if (layer->table && IsGridTable(layer->table)) SetLastThemeLayer(last + 1);
  }
  g_lastAddedLayerPosition = last + 1;
  UpdateMapAfterLayerChange(static_cast<FwObject>(window), map);
  return 1;
}

int RunRemoveMapStatement(int) {
  NextToken();
  long window = 0;
  int type = 0;
  if (!ParseWindowClause(&window, &type, kWinMap)) return 0;
  const bool check = IsCompileMode();
  MapWindowRecord *map = check ? nullptr : GetMapRecord(static_cast<FwObject>(window));
  if (!ExpectKeyword(kKwLayer)) return 0;
  std::vector<LayerRecord *> named;
  bool animation = false;
  for (;;) {
    if (IsKeyword(kKwAnimate)) {
      NextToken();  // the animation layer (a map without one loses nothing)
      animation = true;
    } else {
      int index = -1;
      if (!ParseLayerClause(window, type, &index)) return 0;
      if (check) {
        if (!IsKeyword(kKwComma)) break;
        NextToken();
        continue;
      }
      LayerRecord *layer = GetMapLayer(map, index);
      if (!layer) {
        PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
        return 0;
      }
      named.push_back(layer);
    }
    if (!IsKeyword(kKwComma)) break;
    NextToken();
  }
  bool interactive = false;
  if (IsKeyword(kKwInteractive)) {
    NextToken();
    interactive = true;
  }
  if (check) return 1;
  if (!map) return 0;
  if (animation) SetMapAnimationLayer(static_cast<FwObject>(window), map, nullptr);
  const ClosePromptHooks &prompts = GetClosePromptHooks();
  int asked = 0;
  bool themed = false;
  map->layerRemovalRunning = 1;
  for (LayerRecord *layer : named) {
    const int index = GetMapLayerIndex(map, layer);
    if (index < 0) continue;
    // Interactive: the user is warned before work the layer's going would lose (the
    // cosmetic objects of a map it is the last table of); once warned and agreed, the rest
    // go without asking. Keeping the layer ends the statement; what went before is gone.
    if (interactive && !asked && prompts.confirmRemoveLayer &&
        !prompts.confirmRemoveLayer(static_cast<FwObject>(window), map, layer, &asked))
      break;
    const bool base = !IsThemeLayer(layer);
    if (!base) themed = true;
    // The district theme, or the layer it shades, going ends the redistricter first: its
    // districts would be drawn by nothing, and its statements would change a theme that is
    // gone. Ending it takes the district theme out of the map.
    if (GetRedistrictSession() && static_cast<FwObject>(window) == GetRedistrictMap()) {
      bool districts = IsRedistrictThemeLayer(layer);
      for (int above = index - 1; base && !districts && above >= 0 && IsThemeLayer(GetMapLayer(map, above)); --above)
        districts = IsRedistrictThemeLayer(GetMapLayer(map, above));
      if (districts) {
        EndRedistricter();
        themed = true;
        if (!base) continue;
      }
    }
    const int at = GetMapLayerIndex(map, layer);
    if (at < 0) continue;
    RemoveMapLayerAt(map, at);  // frees the layer
    // The themes of a base layer lie directly above it: they go with it, as they shade
    // nothing without it.
    if (base) {
      for (int above = at - 1; above >= 0 && IsThemeLayer(GetMapLayer(map, above)); --above) {
        RemoveMapLayerAt(map, above);
        themed = true;
      }
    }
  }
  map->layerRemovalRunning = 0;
  if (GetMapLayerCount(map) == 0) {
    CloseAppWindow(static_cast<FwObject>(window));
    return 1;
  }
  if (!named.empty()) UpdateMapAfterLayerChange(static_cast<FwObject>(window), map);
  if (themed) UpdateLegendWindows(static_cast<FwObject>(window));
  return 1;
}

}  // namespace

std::int32_t GetLastAddedLayerPosition() { return g_lastAddedLayerPosition; }
void ResetLastAddedLayerPosition(int) { g_lastAddedLayerPosition = -1; }

void InstallMapStatements() {
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchMain, kKwMap, RunMapStatement, checked);
  RegisterStatementHandler(kDispatchAdd, kKwMap, RunAddMapStatement, checked);
  RegisterStatementHandler(kDispatchRemove, kKwMap, RunRemoveMapStatement, checked);
  RegisterStatementHandler(kDispatchSet, kKwMap, RunSetMapStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwAutolabel, RunAutoLabelStatement, checked);
  InstallMapCreateTarget();
}

}  // namespace cv
