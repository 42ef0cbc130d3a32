// Style entries and tables: the distinct styles of a legend frame with their counts and
// labels, the lookups that label the rows, sample objects, swatch and label sizes, and the
// frame's label source (a column, or a compiled label expression with an optional metadata
// translation of its values).
#include "render/style_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "render/drawing.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "foundation/mbstring.h"
#include "language/expressions/name_binding.h"
#include "foundation/res_string.h"
#include "render/style_clause.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A legend's styles are kept as entries linked through their own next field, searched one by one
// with the rules of style_compare.cpp. Entries can go straight into the table's main list or be
// gathered by kind and merged into it later; most lookups and the counts read the main list, so
// they see gathered entries only after the merge. Further on, entries are turned into sample
// objects and measured for drawing. The label source owns its compiled expression and is
// deep-copied into a table. Window, table and metadata access goes through the hooks held here,
// which are tested for null before each call.
StyleEntryHooks g_hooks{};

// A null source is copied as an empty string, and a null or zero-sized destination is left alone.
void CopyText(char *dst, const char *src, int size) {
  if (!dst || size <= 0) return;
  strcpyn(dst, src ? src : "", size);
}

StyleEntry *Next(const StyleEntry *e) { return e->next; }
// The cast works because the list's nodes are the entries themselves, not holders that point to
// them.
StyleEntry *First(const LinkedList &l) { return reinterpret_cast<StyleEntry *>(l.first); }

// Returns null for an unknown kind, which callers have to test.
LinkedList *KindList(StyleTable *t, std::int32_t kind) {
  switch (kind) {
    case kEntryRegion: return &t->regions;
    case kEntryLine: return &t->lines;
    case kEntrySymbol: return &t->symbols;
    case kEntryCollection: return &t->collections;
    default: return nullptr;
  }
}

const LinkedList *KindList(const StyleTable *t, std::int32_t kind) {
  return KindList(const_cast<StyleTable *>(t), kind);
}

// Gives the first equal entry in list order and leaves found untouched on a miss.
bool FindIn(const LinkedList &list, const StyleEntry *entry, StyleEntry **found) {
  for (StyleEntry *e = First(list); e; e = Next(e)) {
    if (StyleEntriesEqual(e, entry)) {
      if (found) *found = e;
      return true;
    }
  }
  return false;
}

// There are 72 points to the inch and the result is cut, not rounded: 200 points at 96 dpi is 266
// pixels.
int PointsToPixels(double points) { return int(points * GetOutputDpi() / 72.0); }

}  // namespace

const StyleEntryHooks *GetStyleEntryHooks() { return &g_hooks; }
// The hooks are copied, so the caller's struct need not outlive the call. Null clears them all.
void SetStyleEntryHooks(const StyleEntryHooks *hooks) { g_hooks = hooks ? *hooks : StyleEntryHooks{}; }

// ---- Entries ------------------------------------------------------------------------------------

void InitStyleEntry(StyleEntry *entry, std::int32_t kind) {
  // Clearing the whole record also zeroes the name bytes, which matters because the font
  // comparisons look at every byte of a face name.
  std::memset(static_cast<void *>(entry), 0, sizeof *entry);
  entry->kind = kind;
  // The count stays at -1 until AddStyleEntry or AddStyleEntryByKind sets it.
  entry->count = -1;
}

StyleEntry *NewStyleEntry(std::int32_t kind) {
  StyleEntry *e = nullptr;
  if (!AllocHandle(std::max<std::uint32_t>(kStyleEntryBytes, sizeof(StyleEntry)), &e, nullptr)) return nullptr;
  InitStyleEntry(e, kind);
  return e;
}

// Returns 0 with the kind still 0 when the object yields no usable style; some style fields may be
// filled in by then, so the result must be checked first.
int StyleEntryFromObject(const ObjectRecord *object, StyleEntry *entry) {
  InitStyleEntry(entry, 0);
  if (!object) return 0;
  // Collections are handled before the single-style tests because GetObjectSymbol can succeed for
  // them too, which would turn them into plain symbol entries. One style found is enough, and all
  // four are asked for.
  if (object->type == kObjCollection) {
    bool any = false;
    any |= GetObjectSymbol(object, &entry->symbol) != 0;
    any |= GetObjectLinePen(object, &entry->linePen) != 0;
    any |= GetObjectBrush(object, &entry->brush) != 0;
    any |= GetObjectBorderPen(object, &entry->borderPen) != 0;
    std::uint16_t mask = 0;
    GetCollectionPartMask(object, &mask);
    entry->partMask = mask;
    if (!any) return 0;
    entry->kind = kEntryCollection;
    return 1;
  }
  if (GetObjectSymbol(object, &entry->symbol)) {
    entry->kind = kEntrySymbol;
    return 1;
  }
  // A text object is kept from becoming a line entry and goes on to the brush test.
  if (object->type != kObjText && GetObjectLinePen(object, &entry->linePen)) {
    entry->kind = kEntryLine;
    return 1;
  }
  // A region needs both styles; a brush without a border pen is not enough.
  if (GetObjectBrush(object, &entry->brush) && GetObjectBorderPen(object, &entry->borderPen)) {
    entry->kind = kEntryRegion;
    return 1;
  }
  return 0;
}

void CopyStyleEntry(StyleEntry *destination, const StyleEntry *source) {
  // The next link, the count and the used mark are copied along with the styles. Copying over an
  // entry that is already in a list would replace its link and break the chain.
  std::memcpy(static_cast<void *>(destination), source, sizeof *destination);
}

// Pens are compared with the loose test, so two styles that differ only in bit 7 of a pen pattern
// share one entry. Null pointers and unknown kinds equal nothing, not even themselves.
bool StyleEntriesEqual(const StyleEntry *a, const StyleEntry *b) {
  if (!a || !b || a->kind != b->kind) return false;
  switch (a->kind) {
    case kEntryRegion:
      return BrushStylesEqual(a->brush, b->brush) && PenStylesMatch(a->borderPen, b->borderPen);
    case kEntryLine:
      return PenStylesMatch(a->linePen, b->linePen);
    case kEntrySymbol:
      return SymbolStylesEqual(a->symbol, b->symbol);
    case kEntryCollection:
      return BrushStylesEqual(a->brush, b->brush) && PenStylesMatch(a->borderPen, b->borderPen) &&
             PenStylesMatch(a->linePen, b->linePen) && SymbolStylesEqual(a->symbol, b->symbol);
    default:
      return false;
  }
}

std::int32_t GetStyleEntryKind(const StyleEntry *entry) { return entry ? entry->kind : 0; }

void AddStyleEntryCount(StyleEntry *entry, std::int32_t n) {
  if (entry) entry->count += n;
}

// ---- Tables ----------------------------------------------------------------------------------------

int InitStyleTable(StyleTable *table, const LegendStyleSource *source, const char *name) {
  std::memset(static_cast<void *>(table), 0, sizeof *table);
  ListInit(&table->all);
  ListInit(&table->regions);
  ListInit(&table->lines);
  ListInit(&table->symbols);
  ListInit(&table->collections);
  if (name) CopyText(table->name, name, sizeof table->name);
  if (source) {
    // The table gets its own copy of the source, which FreeStyleTable releases. If the copy fails,
    // the lists are already initialised and the source is null.
    table->source = DuplicateStyleSource(source);
    if (!table->source) return 0;
  }
  return 1;
}

// No search for an equal entry is made, so a caller who wants distinct styles looks first with
// FindStyleEntry. Any earlier count is overwritten.
void AddStyleEntry(StyleTable *table, StyleEntry *entry, std::int32_t count) {
  entry->count = count;
  ListAdd(&table->all, &entry, 1);
}

void AddStyleEntryByKind(StyleTable *table, StyleEntry *entry, std::int32_t count) {
  entry->count = count;
  LinkedList *l = KindList(table, entry->kind);
  // An entry of unknown kind gets its count but is linked nowhere, so it stays with the caller.
  if (l) ListAdd(l, &entry, 1);
}

void MergeStyleEntryLists(StyleTable *table) {
  // This order decides the order in the main list: symbols, lines, regions, then collections,
  // after whatever is already there.
  for (LinkedList *l : {&table->symbols, &table->lines, &table->regions, &table->collections}) {
    if (ListIsEmpty(l)) continue;
    ListConcat(&table->all, l, 1);
    // The kind list is emptied once its entries have moved. Otherwise FreeStyleTable would reach
    // the same entries through two lists.
    ListInit(l);
  }
}

bool FindStyleEntry(const StyleTable *table, const StyleEntry *entry, StyleEntry **found) {
  return FindIn(table->all, entry, found);
}

bool FindStyleEntryOfKind(const StyleTable *table, const StyleEntry *entry, StyleEntry **found) {
  for (StyleEntry *e = First(table->all); e; e = Next(e)) {
    if (e->kind != entry->kind) continue;
    // The match is noted before the comparison. When the result is false, found therefore holds
    // the last entry of the same kind, or is untouched if there was none.
    if (found) *found = e;
    if (StyleEntriesEqual(e, entry)) return true;
  }
  return false;
}

// Searches the lists filled by AddStyleEntryByKind, so it is of use before MergeStyleEntryLists
// empties them.
bool FindStyleEntryInKindList(const StyleTable *table, const StyleEntry *entry,
                              StyleEntry **found) {
  const LinkedList *l = KindList(table, entry->kind);
  return l && FindIn(*l, entry, found);
}

void ClearStyleEntryMarks(StyleTable *table) {
  for (StyleEntry *e = First(table->all); e; e = Next(e)) e->used = 0;
}

// Pairs entries one to one: with two equal entries in the table, the first two calls succeed and
// the third returns false. ClearStyleEntryMarks has to run before a new round of matching.
bool TakeStyleEntry(StyleTable *table, const StyleEntry *entry, StyleEntry **found) {
  for (StyleEntry *e = First(table->all); e; e = Next(e)) {
    if (!e->used && StyleEntriesEqual(e, entry)) {
      e->used = 1;
      if (found) *found = e;
      return true;
    }
  }
  return false;
}

int CountStyleEntries(const StyleTable *table) { return ListCount(&table->all); }

std::int32_t CountStyleEntryObjects(const StyleTable *table, std::int32_t kind) {
  std::int32_t sum = 0;
  for (StyleEntry *e = First(table->all); e; e = Next(e))
    if (e->kind == kind) sum += e->count;
  return sum;
}

// Only the list header is copied. The entries still belong to the table, so the caller must not
// free them or use them after FreeStyleTable. An empty list is also handed out, with false as the
// result.
bool GetStyleEntryList(const StyleTable *table, LinkedList *list) {
  if (list) *list = table->all;
  return !ListIsEmpty(&table->all);
}

// Frees the source and the entries but not the table record itself.
void FreeStyleTable(StyleTable *table) {
  if (table->source) FreeStyleSource(&table->source);
  for (LinkedList *l : {&table->all, &table->regions, &table->lines, &table->symbols, &table->collections})
    ListFreeAll(l);
}

void SetStyleTableValue(StyleTable *table, std::uint16_t value) { table->windowValue = value; }
std::uint16_t GetStyleTableValue(const StyleTable *table) { return table->windowValue; }

// ---- Visibility -----------------------------------------------------------------------------------

bool IsInvisiblePen(const PenStyle *pen) { return pen->pattern == 0 || pen->pattern == 1 || pen->lineWidth < 1; }
bool IsEmptyBrush(const BrushStyle *brush) { return brush->pattern == 0 || brush->pattern == 1; }

bool IsInvisibleSymbolStyle(const SymbolStyle *symbol) {
  // The "none" symbol: code 31 for vector and bitmap symbols, 32 for font symbols.
  return symbol->code == (symbol->kind == kSymbolFont ? 32 : 31);
}

// Every part has to be invisible: a region with brush pattern 1 still shows if its border pen
// draws. An unknown kind is reported as visible.
bool IsStyleEntryInvisible(const StyleEntry *e) {
  switch (e->kind) {
    case kEntryRegion: return IsEmptyBrush(&e->brush) && IsInvisiblePen(&e->borderPen);
    case kEntryLine: return IsInvisiblePen(&e->linePen);
    case kEntrySymbol: return IsInvisibleSymbolStyle(&e->symbol);
    case kEntryCollection:
      return IsEmptyBrush(&e->brush) && IsInvisiblePen(&e->borderPen) && IsInvisiblePen(&e->linePen) &&
             IsInvisibleSymbolStyle(&e->symbol);
    default: return false;
  }
}

// ---- Sample objects --------------------------------------------------------------------------------

namespace {

ObjectHandle MakeSample(int type, const IntRect &r) {
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  if (!NewObject(&h, &o, type, 1)) return nullptr;
  o->mbr = r;
  switch (type) {
    case kObjLine: {
      // The line runs across the middle of the place: for y1 = 10 and y2 = 31 it lies at 10 + 21 /
      // 2 = 20. Its bounds shrink to that height as well.
      std::int32_t y = r.y1 + (r.y2 - r.y1) / 2;
      o->u.line = LineTail{r.x1, y, r.x2, y};
      o->mbr = IntRect{r.x1, y, r.x2, y};
      break;
    }
    case kObjPoint:
      o->u.point.x = r.x1 + (r.x2 - r.x1) / 2;
      o->u.point.y = r.y1 + (r.y2 - r.y1) / 2;
      break;
    default:
      break;
  }
  return h;
}

// The parts of a collection sample: a symbol in the top third, a line across the middle, a
// rectangle in the bottom third.
int MakeCollectionSample(const IntRect &r, bool symbol, const SymbolStyle *sym, bool line,
                         const PenStyle *linePen, bool region, const PenStyle *border,
                         const BrushStyle *brush, ObjectHandle *out) {
  ObjectHandle h = nullptr;
  ObjectRecord *col = nullptr;
  if (!NewObject(&h, &col, kObjCollection, 1)) return 0;
  col->mbr = r;
  // For y from 0 to 90 a third is 30: the symbol sits at 75, the line at 45 and the rectangle
  // spans 0 to 30. The larger y is the top.
  std::int32_t third = (r.y2 - r.y1) / 3;
  if (symbol) {
    IntPoint p{r.x1 + (r.x2 - r.x1) / 2, r.y2 - third / 2};
    ObjectHandle mp = nullptr;
    ObjectRecord *m = nullptr;
    // A part that cannot be created is left out and the sample still succeeds. Each part is freed
    // right after it is added, which relies on AddToCollection keeping its own copy.
    if (NewObject(&mp, &m, kObjMultipoint, 1)) {
      AppendMultipointNodes(m, 1, &p, nullptr, nullptr);
      m->u.multipoint.symbol = *sym;
      AddToCollection(col, m, 0);
      FreeObject(&mp);
    }
  }
  if (line) {
    std::int32_t y = r.y1 + (r.y2 - r.y1) / 2;
    IntPoint pts[2] = {{r.x1, y}, {r.x2, y}};
    ObjectHandle pl = MakePolyObjectFromNodes(pts, 2, 0);
    if (pl) {
      pl->pen = *linePen;
      AddToCollection(col, pl, 0);
      FreeObject(&pl);
    }
  }
  if (region) {
    // The first corner is repeated as the fifth point to close the ring.
    IntPoint pts[5] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y1 + third}, {r.x1, r.y1 + third}, {r.x1, r.y1}};
    ObjectHandle rg = MakePolyObjectFromNodes(pts, 5, 1);
    if (rg) {
      rg->pen = *border;
      rg->brush = *brush;
      AddToCollection(col, rg, 0);
      FreeObject(&rg);
    }
  }
  NormalizeObject(col, 1);
  *out = h;
  return 1;
}

}  // namespace

int ObjectFromStyleEntry(const StyleEntry *entry, const IntRect *place, ObjectHandle *handle) {
  *handle = nullptr;
  ObjectHandle h = nullptr;
  switch (entry->kind) {
    case kEntryRegion:
      h = MakeSample(kObjRect, *place);
      if (h) {
        h->pen = entry->borderPen;
        h->brush = entry->brush;
      }
      break;
    case kEntryLine:
      h = MakeSample(kObjLine, *place);
      if (h) h->pen = entry->linePen;
      break;
    case kEntrySymbol:
      h = MakeSample(kObjPoint, *place);
      if (h) h->u.point.symbol = entry->symbol;
      break;
    case kEntryCollection:
      // The part mask chooses what is drawn, and the handle is set by the callee, so this case
      // returns directly.
      return MakeCollectionSample(*place, entry->partMask & kMaskMultipoint, &entry->symbol,
                                  entry->partMask & kMaskPolyline, &entry->linePen,
                                  entry->partMask & kMaskRegion, &entry->borderPen, &entry->brush,
                                  handle);
    default:
      return 0;
  }
  *handle = h;
  return h != nullptr;
}

int ObjectFromStyleSet(std::int32_t kind, const StyleSet *styles, const IntRect *place,
                       ObjectHandle *handle) {
  StyleEntry e;
  InitStyleEntry(&e, kind);
  e.linePen = styles->linePen;
  e.borderPen = styles->borderPen;
  e.brush = styles->brush;
  e.symbol = styles->symbol;
  if (kind != kEntryCollection) return ObjectFromStyleEntry(&e, place, handle);
  // A style set has no part mask, and the entry built above has a mask of 0, which would give an
  // empty collection. The parts are therefore chosen by whether their styles are visible.
  bool symbol = !IsInvisibleSymbolStyle(&styles->symbol);
  bool line = styles->linePen.pattern != 0 && styles->linePen.pattern != 1 && styles->linePen.lineWidth >= 1;
  bool region = !(IsEmptyBrush(&styles->brush) && IsInvisiblePen(&styles->borderPen));
  return MakeCollectionSample(*place, symbol, &styles->symbol, line, &styles->linePen, region,
                              &styles->borderPen, &styles->brush, handle);
}

// ---- Sizes ---------------------------------------------------------------------------------------

int StyleEntrySwatchSize(FwObject window, const StyleEntry *entry, std::int32_t size[6],
                         const FontStyle *font) {
  // On entry size[4] and size[5] hold the least width and height. The results go to size[0] and
  // size[1] as width and height, with pen widths in size[2] and size[3]. Without font metrics
  // nothing can be measured and the result is 0.
  int leading = 0, ascent = 0, descent = 0;
  if (!g_hooks.fontMetrics || !g_hooks.fontMetrics(window, font, &leading, &ascent, &descent)) return 0;
  std::int32_t h = std::max(size[5], ascent);
  std::int32_t w = 2 * h;
  // The width is twice the height, capped at one and a half times 200 points, which is 399 pixels
  // at 96 dpi. The minimum is tested first, so a width raised to size[4] is not capped. With
  // size[4] = 20, size[5] = 10 and an ascent of 12, the swatch is 24 by 12.
  std::int32_t cap = PointsToPixels(200) * 3 / 2;
  if (w < size[4])
    w = size[4];
  else if (w > cap)
    w = cap;
  // Measures the pen as it will be drawn, since lineWidth is a code and not always a pixel count.
  auto drawn = [](const PenStyle &p) {
    FwPen f = PenStyleToFwPen(p);
    return std::int32_t(PenDrawnWidth(&f));
  };
  switch (entry->kind) {
    case kEntryRegion:
      size[0] = w;
      size[1] = h;
      size[2] = size[3] = drawn(entry->borderPen);
      return 1;
    case kEntryLine:
      size[0] = w;
      size[1] = size[2] = drawn(entry->linePen);
      size[3] = 0;
      return 1;
    case kEntrySymbol: {
      int sw = 0, sh = 0;
      // A lone symbol cannot be sized without its hook, so this fails; in a collection the symbol
      // then just counts as 0 by 0.
      if (!g_hooks.symbolSize || !g_hooks.symbolSize(window, &entry->symbol, &sw, &sh)) return 0;
      size[0] = sw;
      size[1] = sh;
      size[2] = size[3] = 0;
      return 1;
    }
    case kEntryCollection: {
      size[0] = size[1] = size[2] = size[3] = 0;
      if (entry->partMask & kMaskMultipoint) {
        int sw = 0, sh = 0;
        if (g_hooks.symbolSize) g_hooks.symbolSize(window, &entry->symbol, &sw, &sh);
        size[0] += sw;
        size[1] += sh + 3;
      }
      if (entry->partMask & kMaskPolyline) {
        std::int32_t d = drawn(entry->linePen);
        size[1] += d + 3;
        size[2] += d;
        size[0] = w;
      }
      if (entry->partMask & kMaskRegion) {
        std::int32_t d = drawn(entry->borderPen);
        size[1] += h + d + 3;
        size[2] += d;
        size[0] = w;
      }
      size[1] += 3;
      return 1;
    }
    default:
      return 0;
  }
}

int LegendLabelSize(FwObject window, const char *text, std::int32_t size[2],
                    const FontStyle *font, int wide, std::int32_t *indent) {
  // Only the height is worked out here; size[0] stays 0. An empty text succeeds with zeros and
  // needs no font metrics.
  size[0] = size[1] = 0;
  if (indent) *indent = 0;
  if (!text || !*text) return 1;
  int leading = 0, ascent = 0, descent = 0;
  if (!g_hooks.fontMetrics || !g_hooks.fontMetrics(window, font, &leading, &ascent, &descent)) return 0;
  int lines = 1;
  for (const char *p = text; *p; p = NextChar(p))
    if (*p == '\n') ++lines;
  std::int32_t lineHeight = leading + ascent + descent;
  size[1] = lines * lineHeight;
  // Several lines add half a line height: two lines of 16 pixels give a height of 32 and, when
  // wide, an indent of 4 + 8 = 12.
  if (indent) *indent = (wide ? 4 : 2) + (lines > 1 ? lineHeight / 2 : 0);
  return 1;
}

// ---- Label source ----------------------------------------------------------------------------------

void SetStyleSourceColumn(LegendStyleSource *source, const char *name) {
  const char *useName = (name && *name) ? name : LoadResString(kMsgLegendDefaultColumn);
  CopyText(source->columnName, useName, sizeof source->columnName);
  // The stored name is tested, not the argument, so a null or empty name falls under the default
  // as well. The object column counts as default too, and case is ignored.
  bool isDefault = StringsEqualNoCase(source->columnName, LoadResString(kMsgLegendDefaultColumn)) ||
                   StringsEqualNoCase(source->columnName, LoadResString(kMsgObjectColumn));
  source->columnKind = isDefault ? kLegendDefaultColumn : kLegendNamedColumn;
}

// The column has to be set first, since a named column settles the state as 2. Otherwise a live
// remote table gives 0 and anything else gives 1, including a null layer or missing hooks.
void SetStyleSourceCatalog(LegendStyleSource *source, void *layer) {
  if (source->columnKind == kLegendNamedColumn) {
    source->catalogState = 2;
    return;
  }
  void *table = (g_hooks.tableOfLayer && layer) ? g_hooks.tableOfLayer(layer) : nullptr;
  bool live = table && g_hooks.isLiveRemoteTable && g_hooks.isLiveRemoteTable(table);
  source->catalogState = live ? 0 : 1;
}

void SetStyleSourceFromCatalog(LegendStyleSource *source, void *layer, int on) {
  if (source->columnKind == kLegendNamedColumn) {
    source->catalogState = 2;
    return;
  }
  if (on) {
    SetStyleSourceCatalog(source, layer);
    return;
  }
  // Turned off, the state is 1 only for a live remote table whose layer has a catalog style, and 0
  // otherwise.
  void *table = (g_hooks.tableOfLayer && layer) ? g_hooks.tableOfLayer(layer) : nullptr;
  bool live = table && g_hooks.isLiveRemoteTable && g_hooks.isLiveRemoteTable(table);
  bool catalog = live && g_hooks.hasCatalogStyle && g_hooks.hasCatalogStyle(layer);
  source->catalogState = catalog ? 1 : 0;
}

void SetStyleSourceLabel(LegendStyleSource *source, void *table, MemHandle expression) {
  // The source takes over the expression and frees the one it held. Setting the same handle again
  // must not free it, or the source would keep a dangling handle.
  if (source->labelExpression && source->labelExpression != expression) ffree2(&source->labelExpression);
  source->labelExpression = expression;
  source->labelTable = table;
  source->labelFromMetadata = 0;
  source->labelKey[0] = 0;
  char column[64];
  if (expression && table && g_hooks.singleColumnName &&
      g_hooks.singleColumnName(expression, table, column, sizeof column)) {
    char key[240];
    // For a column named Type the key is \Legend\Type.
    std::snprintf(key, sizeof key, "\\Legend\\%s", column);
    char value[8];
    // Only the success of the read counts, so the value buffer can be tiny and its content is
    // dropped.
    if (g_hooks.readMetadata && g_hooks.readMetadata(table, key, value, sizeof value)) {
      source->labelFromMetadata = 1;
      CopyText(source->labelKey, key, sizeof source->labelKey);
    }
  }
}

void SetStyleSource(LegendStyleSource *source, void *table, const char *columnName,
                    MemHandle expression, void *layer) {
  SetStyleSourceColumn(source, columnName);
  SetStyleSourceLabel(source, table, expression);
  // This comes after the column has been set because it reads columnKind.
  SetStyleSourceCatalog(source, layer);
}

int CopyStyleSource(LegendStyleSource *destination, const LegendStyleSource *source) {
  MemHandle old = destination->labelExpression;
  // On entry the destination must hold either null or a valid expression. A handle shared with the
  // source is left alone, as freeing it would destroy the block about to be duplicated.
  if (old && old != source->labelExpression) ffree2(&old);
  *destination = *source;
  // The assignment has just copied the source's handle. Clearing it means that a failed
  // duplication leaves no second owner of that block.
  destination->labelExpression = nullptr;
  if (source->labelExpression) {
    destination->labelExpression = DuplicateBlock(source->labelExpression);
    if (!destination->labelExpression) return 0;
  }
  return 1;
}

LegendStyleSource *DuplicateStyleSource(const LegendStyleSource *source) {
  LegendStyleSource *copy = nullptr;
  if (!AllocHandle(std::max<std::uint32_t>(288, sizeof(LegendStyleSource)), &copy, nullptr)) return nullptr;
  if (!CopyStyleSource(copy, source)) {
    ffree2(&copy);
    return nullptr;
  }
  return copy;
}

void FreeStyleSource(LegendStyleSource **handle) {
  if (!handle || !*handle) return;
  // The expression goes first because its handle lies inside the record freed next.
  if ((*handle)->labelExpression) ffree2(&(*handle)->labelExpression);
  ffree2(handle);
}

bool GetStyleSourceColumnName(const LegendStyleSource *source, char *buffer, int size) {
  CopyText(buffer, source->columnName, size);
  return source->columnName[0] != 0;
}

bool IsStyleSourceCatalogDefault(const LegendStyleSource *source) {
  return source->columnKind == kLegendDefaultColumn && source->catalogState == 1;
}

// The handle still belongs to the source; the caller must not free it.
MemHandle GetStyleSourceExpression(const LegendStyleSource *source) { return source->labelExpression; }

int ResolveStyleSourceExpression(LegendStyleSource *source, void *table) {
  if (!source->labelExpression) return 1;
  void *tables[1] = {table};
  // The address of the handle is passed, so the block can be replaced while names are resolved.
  // Without a table the count is 0.
  return ResolveExpressionNames(table ? 1 : 0, tables, &source->labelExpression);
}

int WriteStyleSourceExpression(const LegendStyleSource *source, void *table, char *buffer,
                               int size, char *columnBuffer, int columnSize) {
  if (buffer && size > 0) buffer[0] = 0;
  if (columnBuffer && columnSize > 0) columnBuffer[0] = 0;
  if (!source->labelExpression) return 0;
  const auto *code = static_cast<const ExpressionCode *>(source->labelExpression);
  if (buffer && !WriteExpressionText(code, nullptr, nullptr, buffer, size)) return 0;
  // The column name is optional: if none is found, the call still returns 1.
  if (columnBuffer && g_hooks.singleColumnName)
    g_hooks.singleColumnName(code, table, columnBuffer, columnSize);
  return 1;
}

bool StyleSourcesEqual(const LegendStyleSource *a, const LegendStyleSource *b) {
  if (a->columnKind != b->columnKind || a->catalogState != b->catalogState) return false;
  // Names matter only for a named column; two default columns are equal whatever their stored
  // names.
  if (a->columnKind == kLegendNamedColumn && !StringsEqualNoCase(a->columnName, b->columnName))
    return false;
  // The negations turn the handles into truth values, so this fails when just one side has an
  // expression.
  if (!a->labelExpression != !b->labelExpression) return false;
  if (a->labelExpression) {
    // The heap may give two copies of one code blocks of different sizes: the code is
    // compared, not the blocks' sizes.
    if (!MatchBlocks(a->labelExpression, b->labelExpression)) return false;
    if (a->labelFromMetadata != b->labelFromMetadata) return false;
    if (!StringsEqualNoCase(a->labelKey, b->labelKey)) return false;
  }
  return true;
}

int StyleSourceLabelText(const LegendStyleSource *source, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!source->labelExpression) return 0;
  if (!EvaluateToText(static_cast<const ExpressionCode *>(source->labelExpression), buffer, size, 0))
    return 0;
  if (source->labelFromMetadata && g_hooks.readMetadata) {
    char key[600];
    // The evaluated text completes the key: Road under \Legend\Type is looked up as
    // \Legend\Type\Road. If the read fails, the evaluated text itself remains the label.
    std::snprintf(key, sizeof key, "%s\\%s", source->labelKey, buffer);
    char value[256];
    if (g_hooks.readMetadata(source->labelTable, key, value, sizeof value)) CopyText(buffer, value, size);
  }
  // LegendLabelSize counts lines by the newline character, so carriage returns are changed to it.
  for (char *p = buffer; *p; p = NextChar(p))
    if (*p == '\r') *p = '\n';
  return 1;
}

}  // namespace cv
