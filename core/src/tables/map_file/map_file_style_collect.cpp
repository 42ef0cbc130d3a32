// The styles a map file's objects use, read from its style tables instead of its objects:
// every item still referenced becomes a style-list entry counted by its reference count,
// and the objects of a class that no item accounts for carry the default style.
#include <cstring>

#include "tables/map_file/map_file.h"
#include "render/style_list.h"

namespace cv {

namespace {

// Adds the entry (copied) or raises the count of an equal entry already listed.
void Merge(StyleList *list, const StyleEntry &entry, std::int32_t count) {
  StyleEntry *found = nullptr;
  if (FindStyleEntry(list, &entry, &found)) {
    AddStyleEntryCount(found, count);
    return;
  }
  StyleEntry *e = NewStyleEntry(entry.kind);
  if (!e) return;   // out of memory: the list stays short, as a scan would
  CopyStyleEntry(e, &entry);
  e->next = nullptr;
  AddStyleEntry(list, e, count);
}

// The reference count of item i (1-based) of a table; a read that fails keeps the last
// count read (-1 before any), so an unreadable item is still listed.
bool ItemInUse(MapFileState *st, int slot, int i, std::int32_t *last) {
  std::uint32_t refs = 0;
  if (!ReadStyleRefCount(st, st->styleTables[slot][i - 1].position, &refs)) return true;
  *last = static_cast<std::int32_t>(refs > 0x7FFFFFFFu ? 0x7FFFFFFFu : refs);
  return refs > 0;
}

// The default style's entry for what the counted items leave over.
void AddRemainder(StyleList *list, const StyleEntry &entry, std::uint32_t classCount) {
  std::int64_t listed = SumStyleCounts(list, entry.kind);
  if (listed < static_cast<std::int64_t>(classCount))
    Merge(list, entry, static_cast<std::int32_t>(classCount - listed));
}

}  // namespace

int CollectMapFileStyles(MapFileState *st, const MapHeaderImage *header, StyleList *list) {
  if (!st || !header || !list) return 0;
  StyleEntry entry;
  std::int32_t last = -1;
  if (header->pointCount > 0) {
    for (int i = 1; st->styleTables[kSlotSymbol] && i <= st->styleCounts[kSlotSymbol]; ++i) {
      if (!ItemInUse(st, kSlotSymbol, i, &last)) continue;
      InitStyleEntry(&entry, kEntrySymbol);
      DefaultMapSymbol(&entry.symbol);
      GetSymbol(st, i, &entry.symbol, 0);
      Merge(list, entry, last);
    }
    InitStyleEntry(&entry, kEntrySymbol);
    DefaultMapSymbol(&entry.symbol);
    AddRemainder(list, entry, header->pointCount);
  }
  if (header->lineCount > 0) {
    for (int i = 1; st->styleTables[kSlotPen] && i <= st->styleCounts[kSlotPen]; ++i) {
      if (!ItemInUse(st, kSlotPen, i, &last)) continue;
      InitStyleEntry(&entry, kEntryLine);
      GetPen(st, i, &entry.linePen, 0);
      Merge(list, entry, last);
    }
    InitStyleEntry(&entry, kEntryLine);
    DefaultMapPen(&entry.linePen);
    AddRemainder(list, entry, header->lineCount);
  }
  if (header->closedCount > 0) {
    for (int i = 1; st->styleTables[kSlotBrush] && i <= st->styleCounts[kSlotBrush]; ++i) {
      if (!ItemInUse(st, kSlotBrush, i, &last)) continue;
      InitStyleEntry(&entry, kEntryRegion);
      GetBrush(st, i, &entry.brush, 0);
      DefaultMapPen(&entry.borderPen);
      Merge(list, entry, last);
    }
    InitStyleEntry(&entry, kEntryRegion);
    DefaultMapBrush(&entry.brush);
    DefaultMapPen(&entry.borderPen);
    AddRemainder(list, entry, header->closedCount);
  }
  return StyleListCount(list);
}

}  // namespace cv
