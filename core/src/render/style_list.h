// Style lists: the census of distinct styles among a table's or a layer's objects that
// cartographic legends list, built on the style table of legend frames. A list carries how
// its styles are found (all objects, or by the values of an expression; by a scan of the
// objects or by key lookups), a title, a stale mark that the map window sets when the rows
// of a shown table change, and optionally a sample-text source evaluated for one row of
// each style.
#pragma once

#include <cstdint>

#include "render/style_entries.h"

namespace cv {

enum StyleListKind : std::int32_t {
  kStyleListAllObjects = 1,   // the distinct styles of all objects
  kStyleListByValue = 2,      // one entry per value of an expression
};
enum StyleListLookup : std::int32_t {
  kStyleListScan = 0,         // read the objects
  kStyleListKeyLookup = 1,    // key lookups (keyed live remote tables)
};

struct StyleListOptions {
  std::int32_t kind;          // StyleListKind
  std::int32_t lookup;        // StyleListLookup
  char expression[256];       // kind 2: the expression whose values key the entries
  std::int32_t width;         // kind 2: the width of the key values, 0 when not set
  char columnName[32];        // kind 2: the column the expression names, "" when not set
};

// The sample text of a style, evaluated for the current row of the table being scanned:
// 1 with the text, 0 when there is none.
using StyleSampleFunction = int (*)(void *context, char *buffer, int size);

struct StyleList {
  StyleListOptions options;
  char title[256];
  std::uint16_t stale;        // the objects changed since the list was built
  std::uint16_t built;
  StyleTable table;           // the kind lists and the finished list
  StyleSampleFunction sample; // null: no sample texts are asked for
  void *sampleContext;
};

// Sets up an empty list (options copied; a null title leaves it empty). 1 on success.
int InitStyleList(StyleList *list, const StyleListOptions *options, const char *title);
// Frees every entry; the list is left empty and may be set up again.
void FreeStyleList(StyleList *list);
bool StyleListOptionsEqual(const StyleListOptions *a, const StyleListOptions *b);

// Appends the entry (taken over) to the finished list with the count.
void AddStyleEntry(StyleList *list, StyleEntry *entry, std::int32_t count);
// Appends the entry (taken over) to the list of its kind with the count; an entry of a
// kind without a list is freed.
void AddStyleEntryOfKind(StyleList *list, StyleEntry *entry, std::int32_t count);
// An equal entry of the finished list.
bool FindStyleEntry(const StyleList *list, const StyleEntry *entry, StyleEntry **found);
// An equal entry of the list of the entry's kind (entries not yet finished).
bool FindStyleEntryOfKind(const StyleList *list, const StyleEntry *entry, StyleEntry **found);
// Moves the kind lists into the finished list: symbols, lines, regions, collections.
void FinishStyleList(StyleList *list);
int StyleListCount(const StyleList *list);
std::int32_t SumStyleCounts(const StyleList *list, std::int32_t kind);
// The first entry of the finished list (walk on with entry->next); null when empty.
StyleEntry *FirstStyleListEntry(const StyleList *list);

void SetStyleListSample(StyleList *list, StyleSampleFunction sample, void *context);
// Null when the list asks for no sample texts.
StyleSampleFunction StyleListSampleSource(const StyleList *list);
// The sample text for the current row into buffer (at most size - 1 bytes); 0 when none.
int FillStyleEntrySample(const StyleList *list, char *buffer, int size);

}  // namespace cv
