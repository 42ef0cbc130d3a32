// Default styles of tables and the style lists of map layers. A table can carry default
// styles in its metadata (below "\DefaultStyles") so that its objects look the same
// wherever it is opened; a map layer keeps, for legends, the list of distinct styles its
// objects use, built on demand and marked stale when the rows of its table change.
#pragma once

#include <cstdint>

#include "windows/map/map_window.h"
#include "foundation/memory_handle.h"
#include "render/style_list.h"
#include "tables/metadata/table_metadata.h"

namespace cv {

// Kind bits of a style set: 1 brush, 2 border pen, 4 line pen, 8 symbol, 16 font.
// Whether the metadata holds a complete default line pen, region style or symbol.
std::uint16_t TableHasDefaultStyles(const MetadataNode *metadata);
// Writes the default styles; every kind whose bit in keepMask is clear first takes the
// program's current style of that kind. 1, or 0 without metadata.
int WriteTableDefaultStyles(MetadataNode *metadata, StyleSet *styles, std::uint8_t keepMask);

// A layer whose legend lists its object styles: an ordinary, cosmetic or seamless table
// holding points, lines or closed objects, without "\Shields" in its metadata.
bool IsLegendVectorLayer(const LayerRecord *layer);
// The layer's style list, built when missing, stale or made with other options; null when
// the layer yields no styles. The list stays the layer's.
StyleList *GetLayerStyleList(LayerRecord *layer, const StyleListOptions *options);
void FreeLayerStyleList(LayerRecord *layer);
// The first style of each object kind of the layer's list (all objects, scanned) into
// styles, with the kind bits served in *mask. Whether a list was available.
bool LayerStylesAsDefaults(LayerRecord *layer, StyleSet *styles, std::uint8_t *mask);
// The rows of a table changed: every layer of the map window showing that table gets its
// style list marked stale. payload is the window notification.
void MarkStyleListsStale(FwObject window, MapWindowRecord *map, const void *payload);

// Marks the style lists of the layers showing a storage stale whenever its rows are
// written (chained onto the table engine's rows-changed hook).
void InstallLayerStyleHooks();

// The object kind with the largest count: 1 points, 2 lines, 3 closed objects, 4 others
// (ties go to the earlier kind).
int GetDominantObjectKind(TableRecord *table);

// The label text of a new layer of the table: the first text column, else the first
// number, date or time column (by its name, "COLn" when the name is no identifier), else
// "str$(obj)". 1 with the text.
int DefaultLabelExpressionText(const TableRecord *table, char *text, int size);
// The same expression compiled with the table's columns bound (free with ffree2); null
// when it cannot be compiled (the error is posted).
MemHandle DefaultLabelExpression(TableRecord *table);

}  // namespace cv
