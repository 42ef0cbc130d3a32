// The HotLinks of a map layer: the expressions a click on the layer's objects or labels
// would open, with their mode (labels, objects or both), relative-path and enabled flags,
// set by the Activate clause of Set Map Layer and answered by LayerInfo and HotlinkInfo.
// Launching them is map_hotlink_launch.cpp's.
#include <algorithm>
#include <string>
#include <vector>

#include "error_stack.h"
#include "expression.h"
#include "expression_text.h"
#include "interpreter.h"
#include "keywords.h"
#include "map_window.h"
#include "mbstring.h"
#include "memory_handle.h"
#include "name_binding.h"
#include "token.h"
#include "clause_parsers.h"

namespace cv {

struct LayerHotlinkList {
  std::vector<MapHotlink> items;
};

namespace {

constexpr unsigned kMsgUnexpectedWord = 301;
constexpr unsigned kMsgNoSuchHotlink = 1621;
constexpr unsigned kMsgHotlinkNeedsUsing = 1622;
constexpr unsigned kMsgHotlinkExpression = 1623;

// The clauses of one HotLink as written: the parts given, each at most once.
struct HotlinkClauses {
  bool hasExpression = false, hasMode = false, hasRelative = false, hasEnable = false;
  std::string expression;
  std::int16_t mode = 2, relative = 0, enabled = 1;
};

bool StartsSpec() {
  return IsKeyword(kKwUsing) || IsKeyword(kKwOn) || IsKeyword(kKwRelative) || IsKeyword(kKwEnable);
}

int Repeated() {
  PostError(4, kMsgUnexpectedWord, TokenBuffer(), nullptr);
  return 0;
}

// The expression after Using, as text with the layer table's columns by name.
int ParseHotlinkExpression(LayerRecord *layer, std::string *out) {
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
  void *tables[1] = {layer->table};
  ResolveExpressionNames(1, tables, &code);
  ClearErrors();
  char text[256] = "";
  unsigned type = 0;
  int width = 0;
  const int ok = ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, text,
                                  sizeof text, 0);
  ffree2(&code);
  if (!ok || !text[0]) return 0;
  *out = text;
  return 1;
}

int ParseHotlinkClauses(LayerRecord *layer, HotlinkClauses *clauses) {
  while (StartsSpec()) {
    if (IsKeyword(kKwUsing)) {
      if (clauses->hasExpression) return Repeated();
      NextToken();
      if (!ParseHotlinkExpression(layer, &clauses->expression)) {
        ClearErrors();
        PostError(4, kMsgHotlinkExpression, nullptr, nullptr);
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

}  // namespace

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

int ParseLayerActivateClause(LayerRecord *layer) {
  // The clause works on a copy; the layer takes it only when the whole clause is right.
  std::vector<MapHotlink> list;
  if (layer->hotlinks) list = layer->hotlinks->items;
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
  } else if (StartsSpec()) {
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
    FreeLayerHotlinks(layer);
    return 1;
  }
  if (!layer->hotlinks) layer->hotlinks = new LayerHotlinkList;
  layer->hotlinks->items = std::move(list);
  return 1;
}

}  // namespace cv
