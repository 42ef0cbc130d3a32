// Default styles of tables and the style lists of map layers: what a table's metadata
// holds as its default look, the census of distinct styles a layer's objects use (for
// legends), kept in the layer until the table's rows change, the object kind that
// dominates a table and the expression a new layer labels by.
#include <cstring>
#include <map>
#include <string>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/layer_styles.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_hooks.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr const char kBase[] = "\\DefaultStyles";


bool LayerShowsStorage(const LayerRecord *l, const TableStorage *storage) {
  return l && l->table && (IsTableSourceRecord(l->table, storage) || TableContainsSourceRecord(l->table, storage));
}

// Rows of a storage were written (an edit, a commit, a reload): the style lists of the
// layers that show it are counted again when next asked for.
void StorageRowsChanged(TableStorage *storage) {
  if (!storage) return;
  WindowCursor c;
  while (AppWindowRecord *r = NextWindowRecord(&c)) {
    if (r->type != kWinMap || !r->typeRecord) continue;
    auto *map = static_cast<MapWindowRecord *>(r->typeRecord);
    for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
      if (l->styleList && LayerShowsStorage(l, storage)) l->styleList->stale = 1;
    if (map->cosmetic && map->cosmetic->styleList && LayerShowsStorage(map->cosmetic, storage))
      map->cosmetic->styleList->stale = 1;
  }
}

// A key below "\DefaultStyles": present, and (unless emptyCounts) with a non-empty value.
bool Has(const MetadataNode *tree, const char *key, bool emptyCounts = false) {
  char path[kMetadataNameSize];
  std::snprintf(path, sizeof path, "%s%s", kBase, key);
  char value[8];
  if (GetMetadataValue(tree, path, value, sizeof value) < 0) return false;
  return emptyCounts || value[0] != 0;
}

bool AllOf(const MetadataNode *tree, std::initializer_list<const char *> keys) {
  for (const char *k : keys)
    if (!Has(tree, k)) return false;
  return true;
}

bool HasLinePen(const MetadataNode *t) {
  return AllOf(t, {"\\LinePen\\LineWidth", "\\LinePen\\LineStyle", "\\LinePen\\Color", "\\LinePen\\Pattern"});
}

bool HasRegion(const MetadataNode *t) {
  // The border pen's style and colour only need to be present.
  return Has(t, "\\Pen\\LineWidth") && Has(t, "\\Pen\\LineStyle", true) && Has(t, "\\Pen\\Color", true) &&
         Has(t, "\\Pen\\Pattern") && AllOf(t, {"\\Brush\\Pattern", "\\Brush\\Forecolor", "\\Brush\\Backcolor"});
}

bool HasSymbol(const MetadataNode *t) {
  if (!AllOf(t, {"\\Symbol\\Type", "\\Symbol\\Pointsize", "\\Symbol\\Color"})) return false;
  char path[kMetadataNameSize];
  std::snprintf(path, sizeof path, "%s\\Symbol\\Type", kBase);
  char text[32];
  if (GetMetadataValue(t, path, text, sizeof text) < 0) return false;
  switch (std::strtol(text, nullptr, 10) & 0xFF) {
    case 0: return true;
    case 1:
      return AllOf(t, {"\\Symbol\\Code", "\\Symbol\\Font\\Description"}) &&
             (Has(t, "\\Symbol\\Font\\Style") || Has(t, "\\Symbol\\Font\\ExtStyle")) &&
             AllOf(t, {"\\Symbol\\Font\\Forecolor", "\\Symbol\\Font\\Backcolor", "\\Symbol\\Font\\Opaque",
                       "\\Symbol\\Font\\Rotation"});
    case 2:
      return AllOf(t, {"\\Symbol\\Bitmap\\Name", "\\Symbol\\Bitmap\\OverrideColor", "\\Symbol\\Bitmap\\Transparent",
                       "\\Symbol\\Bitmap\\NativeSize"});
    default: return false;
  }
}

bool HoldsObjectsOfKind(TableRecord *table, int kind) {
  TableStorage *s = GetTableSourceRecord(table);
  if (!s) return false;
  const ObjectStore *store = &s->objects;
  switch (kind) {
    case kEntryRegion: return GetStoreRegionCount(store) > 0;
    case kEntryLine: return GetStoreLineCount(store) > 0;
    case kEntrySymbol: return GetStorePointCount(store) > 0;
    default: return false;
  }
}

// The legend text a table's metadata gives one object kind ("" when none).
void LegendText(TableRecord *table, const char *key, char *out, int size) {
  GetTableMetadata(table, key, size, out);
}

// Display mode 2: one entry per object kind the table holds, from the layer's override.
void FillFromOverride(LayerRecord *layer, StyleList *list) {
  struct Kind {
    std::int32_t kind;
    const char *legendKey;
  };
  for (const Kind &k : {Kind{kEntryRegion, "\\Legend\\AllRegions"}, Kind{kEntryLine, "\\Legend\\AllLines"},
                        Kind{kEntrySymbol, "\\Legend\\AllPoints"}}) {
    if (!HoldsObjectsOfKind(layer->table, k.kind)) continue;
    StyleEntry *e = NewStyleEntry(k.kind);
    if (!e) return;
    e->brush = layer->global.brush;
    e->borderPen = layer->global.borderPen;
    e->linePen = layer->global.linePen;
    e->symbol = layer->global.symbol;
    if (IsStyleEntryInvisible(e)) {
      ffree2(&e);
      continue;
    }
    LegendText(layer->table, k.legendKey, e->label, sizeof e->label);
    AddStyleEntry(list, e, -1);
  }
}

// One value of a list keyed by an expression: the value itself (for the order an index
// would give), its text, the first row with an object and how many rows carry it.
struct KeyedRow {
  Value value;
  std::string text;
  std::int32_t rowId;
  std::int32_t count;
};

struct ValueOrder {
  bool operator()(const Value *a, const Value *b) const {
    int order = 0;
    if (!CompareSortKeys(a, b, &order, 0)) return false;
    return order < 0;
  }
};

// Kind 2: one entry per distinct value of the options' expression over the table's rows,
// in the values' order, titled with the value and styled by the object of the first row
// that has one. Rows are read through the table (pending edits included), so the list
// follows edits once it is marked stale. The table's current row is kept.
bool FillByValues(LayerRecord *layer, StyleList *list) {
  TableRecord *table = layer->table;
  const char *text = list->options.expression;
  if (!text[0]) return false;
  MemHandle code = ParseExpressionText(text, 0);
  void *tables[1] = {table};
  if (!code || !ResolveExpressionNames(1, tables, &code)) {
    if (code) ffree2(&code);
    ClearErrors();  // a key that cannot be prepared gives no list, not a failed request
    return false;
  }
  const auto *compiled = static_cast<const ExpressionCode *>(code);
  SavedRow saved;
  SaveCurrentRow(&saved, table);
  std::map<const Value *, KeyedRow *, ValueOrder> keys;
  RowCursor cursor;
  const bool cursorOpen = RowCursorOpen(&cursor, table) != 0;
  ObjectHandle handle = nullptr;
  ObjectRecord *object = nullptr;
  bool ok = cursorOpen && NewObject(&handle, &object, kObjPoint, 0);
  FetchRow(table, kFetchFirst, 0);
  // A deleted row reads as no row without ending the table: only passing the end stops.
  for (int pastEnd = 0; ok && !pastEnd;) {
    if (!FetchRow(table, kFetchNext, 0, nullptr, nullptr, &pastEnd)) {
      ClearErrors();
      continue;
    }
    const std::int32_t objectRow = GetCurrentRowId(table, nullptr);
    if (objectRow < 1 || !RowCursorReadRow(&cursor, static_cast<std::uint32_t>(objectRow), 0, object)) continue;
    Value v{};
    if (!EvaluateExpression(compiled, &v)) {
      ClearErrors();  // a row whose value cannot be worked out is not listed
      continue;
    }
    auto found = keys.find(&v);
    if (found != keys.end()) {
      ++found->second->count;
      FreeValue(&v);
      continue;
    }
    auto *k = new KeyedRow{};
    if (!DuplicateValue(&k->value, &v)) {
      FreeValue(&v);
      delete k;
      ok = false;
      break;
    }
    FreeValue(&v);
    char label[kStyleEntryLabelSize] = "";
    if (!EvaluateToText(compiled, label, sizeof label, 0)) ClearErrors();
    k->text = label;
    k->rowId = objectRow;
    k->count = 1;
    keys.emplace(&k->value, k);
  }
  for (auto &entry : keys) {
    KeyedRow *k = entry.second;
    if (ok && RowCursorReadRow(&cursor, static_cast<std::uint32_t>(k->rowId), 1, object)) {
      StyleEntry probe;
      if (StyleEntryFromObject(object, &probe)) {
        StyleEntry *e = NewStyleEntry(probe.kind);
        if (!e) {
          ok = false;
        } else {
          CopyStyleEntry(e, &probe);
          e->next = nullptr;
          strcpyn(e->label, k->text.c_str(), sizeof e->label);
          AddStyleEntry(list, e, k->count);
        }
      }
    }
    FreeValue(&k->value);
    delete k;
  }
  FreeObject(&handle);
  if (cursorOpen) RowCursorClose(&cursor);
  RestoreCurrentRow(&saved);
  ffree2(&code);
  if (!ok) {
    FreeStyleList(list);
    return false;
  }
  return StyleListCount(list) > 0;
}

bool Fill(LayerRecord *layer, StyleList *list) {
  if (layer->displayMode == kLayerDisplayGlobal) {
    FillFromOverride(layer, list);
    return StyleListCount(list) > 0;
  }
  // No keyed live remote tables exist in this build: every style list of all objects is
  // a census of the objects, whatever the lookup asked for.
  if (list->options.kind == kStyleListByValue) return FillByValues(layer, list);
  if (list->options.kind != kStyleListAllObjects) return false;
  RowCursor cursor;
  if (!RowCursorOpen(&cursor, layer->table)) return false;
  const int ok = CollectTableStyles(&cursor, list);
  RowCursorClose(&cursor);
  return ok != 0;
}

}  // namespace

std::uint16_t TableHasDefaultStyles(const MetadataNode *metadata) {
  if (!metadata || IsMetadataEmpty(metadata)) return 0;
  return HasLinePen(metadata) || HasRegion(metadata) || HasSymbol(metadata) ? 1 : 0;
}

int WriteTableDefaultStyles(MetadataNode *metadata, StyleSet *styles, std::uint8_t keepMask) {
  if (!metadata || !styles) return 0;
  const StyleSet *current = GetCurrentStyles();
  if (current) {
    if (!(keepMask & kDefaultSymbol)) styles->symbol = current->symbol;
    if (!(keepMask & kDefaultLinePen)) {
      styles->linePen.lineWidth = current->linePen.lineWidth;
      styles->linePen.pattern = current->linePen.pattern;
      styles->linePen.color = current->linePen.color;
    }
    if (!(keepMask & kDefaultRegionPen)) styles->borderPen = current->borderPen;
    if (!(keepMask & kDefaultBrush)) styles->brush = current->brush;
  }
  return WriteDefaultStylesMetadata(metadata, styles,
                                    kDefaultSymbol | kDefaultLinePen | kDefaultRegionPen | kDefaultBrush) ? 1 : 0;
}

bool IsLegendVectorLayer(const LayerRecord *layer) {
  if (!layer || !layer->table) return false;
  switch (layer->table->tableType) {
    case kTableOrdinary: case kTableCosmetic: case kTableSeamless: break;
    default: return false;
  }
  if (!HoldsObjectsOfKind(layer->table, kEntryRegion) && !HoldsObjectsOfKind(layer->table, kEntryLine) &&
      !HoldsObjectsOfKind(layer->table, kEntrySymbol))
    return false;
  return GetMetadataValueSize(layer->table, "\\Shields") == 0;
}

StyleList *GetLayerStyleList(LayerRecord *layer, const StyleListOptions *options) {
  if (!layer || !options) return nullptr;
  // A list made from the style override of display mode 2 reads no object: it is made
  // again on every request, so that it follows Set Map Layer at once.
  if (layer->styleList && (layer->styleList->stale || layer->displayMode == kLayerDisplayGlobal ||
                           !StyleListOptionsEqual(&layer->styleList->options, options)))
    FreeLayerStyleList(layer);
  if (layer->styleList) return layer->styleList;
  if (!layer->table) return nullptr;
  auto *list = static_cast<StyleList *>(std::calloc(1, sizeof(StyleList)));
  if (!list) return nullptr;
  char title[256];
  if (!GetLayerName(layer, title, sizeof title)) title[0] = 0;
  InitStyleList(list, options, title);
  if (!Fill(layer, list)) {
    FreeStyleList(list);
    std::free(list);
    return nullptr;
  }
  list->built = 1;
  layer->styleList = list;
  return list;
}

void FreeLayerStyleList(LayerRecord *layer) {
  if (!layer || !layer->styleList) return;
  FreeStyleList(layer->styleList);
  std::free(layer->styleList);
  layer->styleList = nullptr;
  layer->styleListTag = 0;
}

bool LayerStylesAsDefaults(LayerRecord *layer, StyleSet *styles, std::uint8_t *mask) {
  if (mask) *mask = 0;
  if (!IsLegendVectorLayer(layer) || !styles) return false;
  StyleListOptions options{};
  options.kind = kStyleListAllObjects;
  options.lookup = kStyleListScan;
  StyleList *list = GetLayerStyleList(layer, &options);
  if (!list) return false;
  std::uint8_t want = 0, got = 0;
  if (HoldsObjectsOfKind(layer->table, kEntryRegion)) want |= kDefaultBrush | kDefaultRegionPen;
  if (HoldsObjectsOfKind(layer->table, kEntryLine)) want |= kDefaultLinePen;
  if (HoldsObjectsOfKind(layer->table, kEntrySymbol)) want |= kDefaultSymbol;
  for (StyleEntry *e = FirstStyleListEntry(list); e && (got & want) != want; e = e->next) {
    if (e->kind == kEntryRegion && !(got & kDefaultBrush)) {
      styles->brush = e->brush;
      styles->borderPen = e->borderPen;
      got |= kDefaultBrush | kDefaultRegionPen;
    } else if (e->kind == kEntryLine && !(got & kDefaultLinePen)) {
      styles->linePen = e->linePen;
      got |= kDefaultLinePen;
    } else if (e->kind == kEntrySymbol && !(got & kDefaultSymbol)) {
      styles->symbol = e->symbol;
      got |= kDefaultSymbol;
    }
  }
  if (mask) *mask = got;
  return true;
}

void MarkStyleListsStale(FwObject, MapWindowRecord *map, const void *payload) {
  const auto *n = static_cast<const WindowNotification *>(payload);
  if (!map || !n || n->notice != kNoticeRowsChanged || !n->table) return;
  TableStorage *changed = GetTableSourceRecord(static_cast<TableRecord *>(n->table));
  if (!changed) return;
  for (auto *l = static_cast<LayerRecord *>(static_cast<void *>(map->layers.first)); l; l = l->next)
    if (l->styleList && LayerShowsStorage(l, changed)) l->styleList->stale = 1;
}

void InstallLayerStyleHooks() {
  TableEvents().storageRowsChanged.Add(StorageRowsChanged);
}

int GetDominantObjectKind(TableRecord *table) {
  TableStorage *s = table ? GetTableSourceRecord(table) : nullptr;
  if (!s) return 1;
  const ObjectStore *store = &s->objects;
  const std::uint32_t counts[4] = {GetStorePointCount(store), GetStoreLineCount(store), GetStoreRegionCount(store),
                                   GetStoreOtherCount(store)};
  int best = 0;
  for (int i = 1; i < 4; ++i)
    if (counts[i] > counts[best]) best = i;
  return best + 1;
}

int DefaultLabelExpressionText(const TableRecord *table, char *text, int size) {
  if (!text || size <= 0) return 0;
  text[0] = 0;
  if (!table) return 0;
  // Text columns first, then numbers, dates and times; a table without such a column
  // labels by the object's description.
  static const std::uint8_t kTextTypes[] = {kTagBorrowedString, kTagBorrowedAlias, kTagChar, kTagAlias,
                                            kTagFixedChar};
  static const std::uint8_t kAnyTypes[] = {kTagBorrowedString, kTagBorrowedAlias, kTagChar, kTagAlias,
                                           kTagFixedChar, kTagDecimal, kTagFloat, kTagSmallInt,
                                           kTagInteger, kTagLargeInt, kTagDate, kTagTime, kTagDateTime};
  auto first = [&](const std::uint8_t *types, std::size_t count) {
    if (!table->columns) return -1;
    for (int i = 0; i < table->columnCount; ++i)
      for (std::size_t t = 0; t < count; ++t)
        if (table->columns[i].type == types[t]) return i;
    return -1;
  };
  int column = first(kTextTypes, sizeof kTextTypes);
  if (column < 0) column = first(kAnyTypes, sizeof kAnyTypes);
  if (column >= 0) MakeColumnName(table, column, text, size);
  else strcpyn(text, "str$(obj)", static_cast<std::size_t>(size));
  return text[0] != 0;
}

MemHandle DefaultLabelExpression(TableRecord *table) {
  char text[kTableNameSize + 16];
  if (!DefaultLabelExpressionText(table, text, sizeof text)) return nullptr;
  MemHandle code = ParseExpressionText(text, 0);
  void *tables[1] = {table};
  if (code && !ResolveExpressionNames(1, tables, &code)) ffree2(&code);
  return code;
}

}  // namespace cv
