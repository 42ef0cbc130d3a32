// Style entries and style tables: the distinct styles found among a layer's objects, each
// with its object count and row label, as a cartographic legend frame lists them; the label
// source of such a frame; sample objects for swatches, swatch and label sizes, and the tests
// that hide rows whose style draws nothing.
#pragma once

#include <cstdint>

#include "foundation/linked_list.h"
#include "foundation/memory_handle.h"
#include "objects/object_record.h"
#include "platform/graphics/graphics.h"
#include "render/style_records.h"

namespace cv {

enum StyleEntryKind : std::int32_t {
  kEntryRegion = 1,      // brush and border pen
  kEntryLine = 2,        // line pen
  kEntrySymbol = 3,
  kEntryCollection = 5,  // any of the three
};

constexpr int kStyleEntryLabelSize = 256;
constexpr std::uint32_t kStyleEntryBytes = 480;

struct StyleEntry {
  StyleEntry *next;
  std::int32_t kind;
  std::int32_t count;        // objects with this style; -1 when made
  std::uint16_t used;
  char label[kStyleEntryLabelSize];
  PenStyle linePen;
  PenStyle borderPen;
  BrushStyle brush;
  FontStyle font;            // carried, never filled
  SymbolStyle symbol;
  std::uint32_t partMask;    // collections: 1 region, 2 polyline, 4 multipoint part
};

enum LegendColumnKind : std::int32_t { kLegendDefaultColumn = 1, kLegendNamedColumn = 2 };

struct LegendStyleSource {
  std::int32_t columnKind;
  char columnName[32];
  MemHandle labelExpression;  // compiled label expression, or null for the default label
  void *labelTable;
  std::uint16_t labelFromMetadata;
  char labelKey[240];
  std::uint8_t catalogState;
};

struct StyleTable {
  LegendStyleSource *source;  // private copy, or null
  std::uint16_t windowValue;
  std::uint16_t lookupMode;
  char name[32];
  LinkedList all;
  LinkedList regions, lines, symbols, collections;
};

// What the entries need of the table engine, fonts and symbols (not part of this layer).
struct StyleEntryHooks {
  // The value of a metadata key of a table; 1 when the key exists.
  int (*readMetadata)(void *table, const char *key, char *buffer, int size);
  // Whether the table is a live remote table, and whether its source carries the map
  // catalog's style flag.
  bool (*isLiveRemoteTable)(void *table);
  bool (*hasCatalogStyle)(void *layer);
  void *(*tableOfLayer)(void *layer);
  // The column an expression names when it is one column of the table; 1 with its name.
  int (*singleColumnName)(const void *code, void *table, char *buffer, int size);
  // Metrics of the font selected for legends and of a symbol, in device pixels.
  int (*fontMetrics)(FwObject window, const FontStyle *font, int *leading, int *ascent,
                     int *descent);
  int (*symbolSize)(FwObject window, const SymbolStyle *symbol, int *width, int *height);
};
void SetStyleEntryHooks(const StyleEntryHooks *hooks);
// The hooks in force (a layer that installs some of them keeps the others).
const StyleEntryHooks *GetStyleEntryHooks();

// ---- Entries and tables ----
void InitStyleEntry(StyleEntry *entry, std::int32_t kind);
// Allocates a cleared entry of the kind (at least 480 bytes); null when memory is refused.
StyleEntry *NewStyleEntry(std::int32_t kind);
int StyleEntryFromObject(const ObjectRecord *object, StyleEntry *entry);
void CopyStyleEntry(StyleEntry *destination, const StyleEntry *source);
bool StyleEntriesEqual(const StyleEntry *a, const StyleEntry *b);
std::int32_t GetStyleEntryKind(const StyleEntry *entry);
void AddStyleEntryCount(StyleEntry *entry, std::int32_t n);
int InitStyleTable(StyleTable *table, const LegendStyleSource *source, const char *name);
void AddStyleEntry(StyleTable *table, StyleEntry *entry, std::int32_t count);
void AddStyleEntryByKind(StyleTable *table, StyleEntry *entry, std::int32_t count);
void MergeStyleEntryLists(StyleTable *table);
bool FindStyleEntry(const StyleTable *table, const StyleEntry *entry, StyleEntry **found);
bool FindStyleEntryOfKind(const StyleTable *table, const StyleEntry *entry, StyleEntry **found);
bool FindStyleEntryInKindList(const StyleTable *table, const StyleEntry *entry,
                              StyleEntry **found);
void ClearStyleEntryMarks(StyleTable *table);
bool TakeStyleEntry(StyleTable *table, const StyleEntry *entry, StyleEntry **found);
int CountStyleEntries(const StyleTable *table);
std::int32_t CountStyleEntryObjects(const StyleTable *table, std::int32_t kind);
bool GetStyleEntryList(const StyleTable *table, LinkedList *list);
void FreeStyleTable(StyleTable *table);
void SetStyleTableValue(StyleTable *table, std::uint16_t value);
std::uint16_t GetStyleTableValue(const StyleTable *table);

// ---- Visibility ----
bool IsInvisiblePen(const PenStyle *pen);
bool IsEmptyBrush(const BrushStyle *brush);
bool IsInvisibleSymbolStyle(const SymbolStyle *symbol);
bool IsStyleEntryInvisible(const StyleEntry *entry);

// ---- Sample objects ----
// Objects made into *handle (freed by the caller with FreeObject); 1 when made. The sample
// takes its place from the rectangle given.
int ObjectFromStyleEntry(const StyleEntry *entry, const IntRect *place, ObjectHandle *handle);
int ObjectFromStyleSet(std::int32_t kind, const StyleSet *styles, const IntRect *place,
                       ObjectHandle *handle);

// ---- Sizes (device pixels) ----
// size: width, height, two pen allowances (out), minimum width and minimum height (in).
int StyleEntrySwatchSize(FwObject window, const StyleEntry *entry, std::int32_t size[6],
                         const FontStyle *font);
int LegendLabelSize(FwObject window, const char *text, std::int32_t size[2],
                    const FontStyle *font, int wide, std::int32_t *indent);

// ---- Label source ----
void SetStyleSourceColumn(LegendStyleSource *source, const char *name);
void SetStyleSourceCatalog(LegendStyleSource *source, void *layer);
void SetStyleSourceFromCatalog(LegendStyleSource *source, void *layer, int on);
// Takes over the compiled expression (a memory handle, or null).
void SetStyleSourceLabel(LegendStyleSource *source, void *table, MemHandle expression);
void SetStyleSource(LegendStyleSource *source, void *table, const char *columnName,
                    MemHandle expression, void *layer);
int CopyStyleSource(LegendStyleSource *destination, const LegendStyleSource *source);
LegendStyleSource *DuplicateStyleSource(const LegendStyleSource *source);
void FreeStyleSource(LegendStyleSource **handle);
bool GetStyleSourceColumnName(const LegendStyleSource *source, char *buffer, int size);
bool IsStyleSourceCatalogDefault(const LegendStyleSource *source);
MemHandle GetStyleSourceExpression(const LegendStyleSource *source);
int ResolveStyleSourceExpression(LegendStyleSource *source, void *table);
int WriteStyleSourceExpression(const LegendStyleSource *source, void *table, char *buffer,
                               int size, char *columnBuffer, int columnSize);
bool StyleSourcesEqual(const LegendStyleSource *a, const LegendStyleSource *b);
int StyleSourceLabelText(const LegendStyleSource *source, char *buffer, int size);

}  // namespace cv
