// Style lists: a title, how the styles are found, a stale mark and the entries, kept in a
// style table so that the legend code and the style census share one entry format and one
// equality.
#include "render/style_list.h"

#include <cstring>

#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"

namespace cv {

// Wraps a style table with the options, title and sample source of a census. Entries gathered with
// AddStyleEntryOfKind can be looked up with FindStyleEntryOfKind until FinishStyleList moves them
// into the finished list, which FindStyleEntry searches and FirstStyleListEntry opens for walking.
// InitStyleList has to run first, since it zeroes the whole record without freeing anything.
int InitStyleList(StyleList *list, const StyleListOptions *options, const char *title) {
  if (!list) return 0;
  std::memset(static_cast<void *>(list), 0, sizeof *list);
  if (options) list->options = *options;
  if (title) strcpyn(list->title, title, sizeof list->title);
  return InitStyleTable(&list->table, nullptr, nullptr);
}

// Setting the table up again after the free leaves the list ready for new entries. Options, title,
// stale mark and sample source stay as they were.
void FreeStyleList(StyleList *list) {
  if (!list) return;
  FreeStyleTable(&list->table);
  InitStyleTable(&list->table, nullptr, nullptr);
  list->built = 0;
}

// Expression, width and column name count only for by-value lists, so two all-objects lists with
// different leftover expressions are still equal. Names are compared without regard to case.
bool StyleListOptionsEqual(const StyleListOptions *a, const StyleListOptions *b) {
  if (a->kind != b->kind || a->lookup != b->lookup) return false;
  if (a->kind != kStyleListByValue) return true;
  return StringsEqualNoCase(a->expression, b->expression) && a->width == b->width &&
         StringsEqualNoCase(a->columnName, b->columnName);
}

void AddStyleEntry(StyleList *list, StyleEntry *entry, std::int32_t count) {
  AddStyleEntry(&list->table, entry, count);
}

// The caller gives up the entry in either case and must not use it afterwards unless it finds it
// again through the list.
void AddStyleEntryOfKind(StyleList *list, StyleEntry *entry, std::int32_t count) {
  switch (entry->kind) {
    case kEntryRegion:
    case kEntryLine:
    case kEntrySymbol:
    case kEntryCollection:
      AddStyleEntryByKind(&list->table, entry, count);
      return;
    default: {
      // No list holds it: it would be lost, so it is freed here.
      ffree2(&entry);
    }
  }
}

bool FindStyleEntry(const StyleList *list, const StyleEntry *entry, StyleEntry **found) {
  return FindStyleEntry(&list->table, entry, found);
}

bool FindStyleEntryOfKind(const StyleList *list, const StyleEntry *entry, StyleEntry **found) {
  return FindStyleEntryInKindList(&list->table, entry, found);
}

void FinishStyleList(StyleList *list) { MergeStyleEntryLists(&list->table); }

int StyleListCount(const StyleList *list) { return list ? CountStyleEntries(&list->table) : 0; }

std::int32_t SumStyleCounts(const StyleList *list, std::int32_t kind) {
  return CountStyleEntryObjects(&list->table, kind);
}

StyleEntry *FirstStyleListEntry(const StyleList *list) {
  LinkedList all{};
  if (!list || !GetStyleEntryList(&list->table, &all)) return nullptr;
  // The entry still belongs to the table, so the pointer is good only until FreeStyleList.
  return reinterpret_cast<StyleEntry *>(all.first);
}

void SetStyleListSample(StyleList *list, StyleSampleFunction sample, void *context) {
  list->sample = sample;
  list->sampleContext = context;
}

StyleSampleFunction StyleListSampleSource(const StyleList *list) { return list ? list->sample : nullptr; }

int FillStyleEntrySample(const StyleList *list, char *buffer, int size) {
  // The buffer is emptied before the source is checked, so a caller that ignores the result still
  // reads a valid string.
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!list || !list->sample) return 0;
  int ok = list->sample(list->sampleContext, buffer, size);
  buffer[size - 1] = 0;
  return ok;
}

}  // namespace cv
