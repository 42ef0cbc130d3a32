// The HotLinks of a map layer: the expressions a click on the layer's objects or labels
// would open, with their mode (labels, objects or both), relative-path and enabled flags,
// set by the Activate clause of Set Map Layer and answered by LayerInfo and HotlinkInfo.
// Launching them is map_hotlink_launch.cpp's.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "windows/map/layer_hotlink_list.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "language/lexer/token.h"
#include "language/clauses/clause_parsers.h"
#include "foundation/message_ids.h"

namespace cv {

struct LayerHotlinkList {
  std::vector<MapHotlink> items;
};

namespace {

// The clauses of one HotLink as written: the parts given, each at most once.
struct HotlinkClauses {
  bool hasExpression = false, hasMode = false, hasRelative = false, hasEnable = false;
  std::string expression;
  std::int16_t mode = 2, relative = 0, enabled = 1;
};

bool StartsHotlinkClause() {
  return IsKeyword(kKwUsing) || IsKeyword(kKwOn) || IsKeyword(kKwRelative) || IsKeyword(kKwEnable);
}

int Repeated() {
  PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
  return 0;
}

// The expression after Using, as text with the layer table's columns by name: 1; 0 when it
// cannot be read, -1 when its text is longer than a HotLink keeps.
int ParseHotlinkExpression(const LayerRecord *layer, std::string *out) {
  MemHandle code = nullptr;
  std::uint16_t kind = 0;
  if (!ParseExpressionCode(&code, &kind) || !code) {
    if (code) ffree2(&code);
    return 0;
  }
  if (IsCompileMode()) {
    // Only read: the layer's table is the one the run finds.
    ffree2(&code);
    out->clear();
    return 1;
  }
  // Every name must be a column of the layer's table (or an alias): a HotLink on a
  // column that is not there would never open anything.
  void *tables[1] = {layer->table};
  if (!ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    return 0;
  }
  ClearErrors();
  // Written into a buffer wider than a HotLink's: a text that does not fit is refused,
  // never kept cut short (a cut text is no expression, and a copy of the map would not
  // read back).
  char text[4 * sizeof(MapHotlink::expression)] = "";
  unsigned type = 0;
  int width = 0;
  const int ok = ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, text,
                                  sizeof text, 0);
  ffree2(&code);
  if (!ok || !text[0]) return 0;
  if (std::strlen(text) >= sizeof(MapHotlink::expression)) return -1;
  // An empty string is a HotLink without an expression (Layer Control writes one so for a
  // HotLink that has none): nothing to open, as a table's metadata reads it too.
  if (std::strcmp(text, "\"\"") == 0) text[0] = 0;
  *out = text;
  return 1;
}

int ParseHotlinkClauses(const LayerRecord *layer, HotlinkClauses *clauses) {
  while (StartsHotlinkClause()) {
    if (IsKeyword(kKwUsing)) {
      if (clauses->hasExpression) return Repeated();
      NextToken();
      const int parsed = ParseHotlinkExpression(layer, &clauses->expression);
      if (parsed != 1) {
        ClearErrors();
        PostError(4, parsed < 0 ? kMsgExpressionTooLong : kMsgHotlinkExpression, nullptr, nullptr);
        return 0;
      }
      clauses->hasExpression = true;
    } else if (IsKeyword(kKwOn)) {
      if (clauses->hasMode) return Repeated();
      NextToken();
      bool labels = false, objects = false;
      while (IsKeyword(kKwLabels) || IsKeyword(kKwObjects)) {
        (IsKeyword(kKwLabels) ? labels : objects) = true;
        NextToken();
      }
      if (!labels && !objects) return Repeated();
      clauses->mode = labels && objects ? 2 : labels ? 0 : 1;
      clauses->hasMode = true;
    } else if (IsKeyword(kKwRelative)) {
      if (clauses->hasRelative) return Repeated();
      NextToken();
      if (!IsKeyword(kKwPath)) return Repeated();
      NextToken();
      clauses->relative = static_cast<std::int16_t>(ParseOnOff(1) ? 1 : 0);
      clauses->hasRelative = true;
    } else {
      if (clauses->hasEnable) return Repeated();
      NextToken();
      clauses->enabled = static_cast<std::int16_t>(ParseOnOff(1) ? 1 : 0);
      clauses->hasEnable = true;
    }
  }
  return 1;
}

void Apply(const HotlinkClauses &clauses, MapHotlink *h) {
  if (clauses.hasExpression) strcpyn(h->expression, clauses.expression.c_str(), sizeof h->expression);
  if (clauses.hasMode) h->mode = clauses.mode;
  if (clauses.hasRelative) h->relative = clauses.relative;
  if (clauses.hasEnable) h->enabled = clauses.enabled;
}

MapHotlink NewHotlink(const HotlinkClauses &clauses) {
  MapHotlink h{};
  h.mode = 2;
  h.enabled = 1;
  Apply(clauses, &h);
  return h;
}

// A HotLink number of the list: 1..count, else 1621 with the number. In compile mode the
// list is the one the run finds: -1.
int ParseHotlinkNumber(const std::vector<MapHotlink> &list, int *index) {
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  *index = -1;
  if (IsCompileMode()) return 1;
  if (n < 1 || n > static_cast<std::int32_t>(list.size())) {
    PostError(4, kMsgNoSuchHotlink, std::to_string(n).c_str(), nullptr);
    return 0;
  }
  *index = n - 1;
  return 1;
}

bool IsComma() { return IsKeyword(kKwComma); }

// ---- The table's metadata ----------------------------------------------------------------------

const char *const kModeNames[] = {"HOTLINK_MODE_LABEL", "HOTLINK_MODE_OBJ", "HOTLINK_MODE_BOTH"};

// The key of a part of HotLink n: "\ActiveObject\Expr", "\ActiveObject1\Expr", ...
std::string HotlinkKey(int n, const char *part) {
  char key[64];
  if (n == 0) std::snprintf(key, sizeof key, "\\ActiveObject\\%s", part);
  else std::snprintf(key, sizeof key, "\\ActiveObject%d\\%s", n, part);
  return key;
}

bool ReadWhole(const char *text, long *out) {
  if (!text[0]) return false;
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (*end) return false;
  *out = v;
  return true;
}

// TRUE or FALSE (any case) or the digits 1 or 0; -1 for anything else.
int ReadFlag(const char *text) {
  if (StringsEqualNoCase(text, "TRUE")) return 1;
  if (StringsEqualNoCase(text, "FALSE")) return 0;
  long v = 0;
  if (ReadWhole(text, &v) && (v == 0 || v == 1)) return static_cast<int>(v);
  return -1;
}

// HotLink n of the table's metadata; false at the first entry missing or unreadable.
bool LoadHotlinkEntry(TableRecord *table, const LayerRecord *layer, int n, MapHotlink *h) {
  char text[256];
  *h = MapHotlink{};
  h->enabled = 1;
  if (!GetTableMetadata(table, HotlinkKey(n, "Expr").c_str(), sizeof text, text)) {
    if (n > 0) return false;
    text[0] = 0;
  }
  std::string expression = text;
  if (!GetTableMetadata(table, HotlinkKey(n, "Mode").c_str(), sizeof text, text)) return false;
  int mode = -1;
  for (int m = 0; m < 3; ++m)
    if (StringsEqualNoCase(text, kModeNames[m])) mode = m;
  long number = 0;
  if (mode < 0 && ReadWhole(text, &number) && number >= 0 && number <= 2) mode = static_cast<int>(number);
  if (mode < 0) return false;
  if (!GetTableMetadata(table, HotlinkKey(n, "Relative").c_str(), sizeof text, text)) return false;
  const int relative = ReadFlag(text);
  if (relative < 0) return false;
  int enabled = 1;
  if (GetTableMetadata(table, HotlinkKey(n, "Enabled").c_str(), sizeof text, text)) {
    enabled = ReadFlag(text);
    if (enabled < 0) return false;
  }
  h->mode = static_cast<std::int16_t>(mode);
  h->relative = static_cast<std::int16_t>(relative);
  h->enabled = static_cast<std::int16_t>(enabled);
  // An expression that does not bind to the table is kept out; the HotLink stays, without one.
  if (!expression.empty() && expression != "\"\"") {
    MemHandle code = ParseExpressionText(expression.c_str(), 1);
    void *tables[1] = {table};
    const bool binds = code && ResolveExpressionNames(1, tables, &code);
    if (code) ffree2(&code);
    if (binds) strcpyn(h->expression, expression.c_str(), sizeof h->expression);
  }
  (void)layer;
  return true;
}

}  // namespace

int LoadTableHotlinks(TableRecord *table, std::vector<MapHotlink> *list) {
  list->clear();
  if (!table || table->tableType != kTableOrdinary) return 0;
  // Reading HotLinks never reports errors: what the reads post is dropped, what the
  // caller had is kept.
  SavedErrors saved;
  SaveErrors(&saved);
  for (int n = 0;; ++n) {
    MapHotlink h{};
    if (!LoadHotlinkEntry(table, nullptr, n, &h)) break;
    list->push_back(h);
  }
  RestoreErrors(&saved);
  return static_cast<int>(list->size());
}

void LoadLayerHotlinksFromTable(LayerRecord *layer) {
  if (!layer || !layer->table) return;
  std::vector<MapHotlink> list;
  if (!LoadTableHotlinks(layer->table, &list)) return;
  auto *made = new LayerHotlinkList;
  made->items = std::move(list);
  SetLayerHotlinks(layer, made);
}

int SaveLayerHotlinksToTable(const LayerRecord *layer) {
  if (!layer || !layer->table) return 0;
  TableRecord *table = layer->table;
  SavedErrors saved;
  SaveErrors(&saved);
  int ok = 1;
  char text[256];
  for (int n = 0; GetTableMetadata(table, HotlinkKey(n, "Mode").c_str(), sizeof text, text) ||
                  GetTableMetadata(table, HotlinkKey(n, "Expr").c_str(), sizeof text, text);
       ++n) {
    char key[64];
    if (n == 0) std::snprintf(key, sizeof key, "\\ActiveObject");
    else std::snprintf(key, sizeof key, "\\ActiveObject%d", n);
    if (!DeleteTableMetadata(table, key)) {
      ok = 0;
      break;
    }
  }
  for (int n = 0; ok && n < GetLayerHotlinkCount(layer); ++n) {
    const MapHotlink *h = GetLayerHotlink(layer, n);
    ok = SetTableMetadata(table, HotlinkKey(n, "Expr").c_str(), h->expression) &&
         SetTableMetadata(table, HotlinkKey(n, "Mode").c_str(), kModeNames[h->mode >= 0 && h->mode <= 2 ? h->mode : 2]) &&
         SetTableMetadata(table, HotlinkKey(n, "Relative").c_str(), h->relative ? "TRUE" : "FALSE") &&
         SetTableMetadata(table, HotlinkKey(n, "Enabled").c_str(), h->enabled ? "TRUE" : "FALSE");
  }
  // Writing HotLinks never reports errors either: the answer says whether it was done.
  RestoreErrors(&saved);
  return ok;
}


int GetLayerHotlinkCount(const LayerRecord *layer) {
  return layer && layer->hotlinks ? static_cast<int>(layer->hotlinks->items.size()) : 0;
}

const MapHotlink *GetLayerHotlink(const LayerRecord *layer, int index) {
  if (index < 0 || index >= GetLayerHotlinkCount(layer)) return nullptr;
  return &layer->hotlinks->items[static_cast<std::size_t>(index)];
}

bool LayerHasActiveHotlinks(const LayerRecord *layer, const MapWindowRecord *map) {
  if (!layer || !map || !IsLayerDisplayed(map, layer)) return false;
  if (!(layer->flags & (kLayerEditable | kLayerSelectable))) return false;
  for (int i = 0; i < GetLayerHotlinkCount(layer); ++i) {
    const MapHotlink *h = GetLayerHotlink(layer, i);
    if (h->enabled && h->expression[0]) return true;
  }
  return false;
}

bool MapHasActiveHotlinks(const MapWindowRecord *map) {
  if (!map) return false;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (LayerHasActiveHotlinks(l, map)) return true;
  return false;
}

void FreeLayerHotlinks(LayerRecord *layer) {
  if (!layer) return;
  delete layer->hotlinks;
  layer->hotlinks = nullptr;
}

LayerHotlinkList *CopyLayerHotlinkList(const LayerHotlinkList *list) {
  if (!list || list->items.empty()) return nullptr;
  return new LayerHotlinkList(*list);
}

void FreeLayerHotlinkList(LayerHotlinkList *list) { delete list; }

LayerHotlinkList *NewLayerHotlinkList(const std::vector<MapHotlink> &items) {
  if (items.empty()) return nullptr;
  auto *list = new LayerHotlinkList;
  list->items = items;
  return list;
}

void SetLayerHotlinks(LayerRecord *layer, LayerHotlinkList *list) {
  if (!layer) {
    delete list;
    return;
  }
  if (list == layer->hotlinks) return;
  delete layer->hotlinks;
  layer->hotlinks = list && !list->items.empty() ? list : nullptr;
  if (list && !layer->hotlinks) delete list;
}

int ParseLayerActivateClause(const LayerRecord *layer, LayerHotlinkList **target) {
  // The clause works on a copy; the list takes it only when the whole clause is right.
  std::vector<MapHotlink> list;
  if (*target) list = (*target)->items;
  if (IsKeyword(kKwAdd)) {
    NextToken();
    bool first = false;
    if (IsKeyword(kKwFirst)) {
      first = true;
      NextToken();
    }
    std::vector<MapHotlink> added;
    for (;;) {
      HotlinkClauses clauses;
      if (!ParseHotlinkClauses(layer, &clauses)) return 0;
      if (!clauses.hasExpression) {
        PostError(4, kMsgHotlinkNeedsUsing, nullptr, nullptr);
        return 0;
      }
      added.push_back(NewHotlink(clauses));
      if (!IsComma()) break;
      NextToken();
    }
    list.insert(first ? list.begin() : list.end(), added.begin(), added.end());
  } else if (IsKeyword(kKwModify)) {
    NextToken();
    for (;;) {
      int index = 0;
      if (!ParseHotlinkNumber(list, &index)) return 0;
      HotlinkClauses clauses;
      if (!ParseHotlinkClauses(layer, &clauses)) return 0;
      if (index >= 0) Apply(clauses, &list[static_cast<std::size_t>(index)]);
      if (!IsComma()) break;
      NextToken();
    }
  } else if (IsKeyword(kKwRemove)) {
    NextToken();
    if (IsKeyword(kKwAll)) {
      NextToken();
      list.clear();
    } else {
      std::vector<int> gone;
      for (;;) {
        int index = 0;
        if (!ParseHotlinkNumber(list, &index)) return 0;
        if (index >= 0 && std::find(gone.begin(), gone.end(), index) == gone.end()) gone.push_back(index);
        if (!IsComma()) break;
        NextToken();
      }
      // Numbers are the positions before the removal: taken out from the highest down.
      std::sort(gone.rbegin(), gone.rend());
      for (int index : gone) list.erase(list.begin() + index);
    }
  } else if (IsKeyword(kKwOrder)) {
    NextToken();
    std::vector<int> order;
    for (;;) {
      int index = 0;
      if (!ParseHotlinkNumber(list, &index)) return 0;
      if (index >= 0 && std::find(order.begin(), order.end(), index) == order.end()) order.push_back(index);
      if (!IsComma()) break;
      NextToken();
    }
    std::vector<MapHotlink> reordered;
    for (int index : order) reordered.push_back(list[static_cast<std::size_t>(index)]);
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
      if (std::find(order.begin(), order.end(), i) == order.end()) reordered.push_back(list[static_cast<std::size_t>(i)]);
    list = std::move(reordered);
  } else if (StartsHotlinkClause()) {
    if (SyntaxVersion() >= 900) {
      // Every group of clauses becomes a HotLink of a new list.
      std::vector<MapHotlink> made;
      for (;;) {
        HotlinkClauses clauses;
        if (!ParseHotlinkClauses(layer, &clauses)) return 0;
        if (!made.empty() && !clauses.hasExpression) {
          PostError(4, kMsgHotlinkExpression, nullptr, nullptr);
          return 0;
        }
        made.push_back(NewHotlink(clauses));
        if (!IsComma()) break;
        NextToken();
      }
      list = std::move(made);
    } else {
      // Older programs: one group of clauses, for the first HotLink.
      HotlinkClauses clauses;
      if (!ParseHotlinkClauses(layer, &clauses)) return 0;
      if (list.empty()) list.push_back(NewHotlink(clauses));
      else Apply(clauses, &list[0]);
    }
  } else {
    PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
    return 0;
  }
  if (list.empty()) {
    delete *target;
    *target = nullptr;
    return 1;
  }
  if (!*target) *target = new LayerHotlinkList;
  (*target)->items = std::move(list);
  return 1;
}

}  // namespace cv
