// The label settings of a map layer: what its labels say (an expression, kept as the text
// it writes back as and compiled against the layer's table on demand), how they look (font,
// call-out line and its pen, opacity), where they go (position, offset, orientation) and
// which of them may be drawn (visibility by zoom, Auto, the overlap and duplicate rules,
// Max). The record also holds the labels the user edited, by row: those rows are never
// labelled automatically and keep their own text, angle, label point and call-out.
//
// A Set Map statement works on a copy of the record (CopyLabelSettings) and puts the copy in
// place only when every clause of the statement succeeded, so a refused clause leaves the
// layer as it was.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "foundation/memory_handle.h"
#include "platform/framework/framework.h"
#include "objects/object_record.h"
#include "rect.h"
#include "render/style_records.h"

namespace cv {

struct LayerRecord;
struct TableRecord;
struct MapWindowRecord;

// flags bits.
enum LabelSettingsFlag : std::uint32_t {
  kLabelLineTypeMask = 0x7,      // 0 none, 1 simple, 2 arrow
  kLabelOwnFont = 0x8,
  kLabelAuto = 0x10,
  kLabelOverlapOff = 0x20,
  kLabelDuplicatesOff = 0x40,
  kLabelPartialSegments = 0x80,
  kLabelAutoRetry = 0x100,
};

// Which parts of an edited label the user changed (the bits the label clause reads and the
// workspace writer writes back).
enum LabelEditBit : std::uint32_t {
  kLabelEditPosition = 0x1,
  kLabelEditFont = 0x2,
  kLabelEditPen = 0x4,
  kLabelEditText = 0x8,
  kLabelEditAngle = 0x10,
  kLabelEditAnchor = 0x20,       // the label point (where the text stands)
  kLabelEditLineType = 0x40,
  kLabelEditOffset = 0x80,
  kLabelEditVisible = 0x200,
  kLabelEditCallout = 0x20000,   // the end of the call-out line on the object
};

constexpr std::uint32_t kLabelNoMaximum = 0x7fffffff;
constexpr int kLabelOffsetLimit = 200;

// One edited label. Points are in the layer table's internal coordinates.
struct LabelRowEdit {
  std::uint32_t given = 0;   // LabelEditBit
  std::uint16_t position = 0;
  std::uint16_t lineType = 0;
  std::uint16_t offset = 2;
  std::uint16_t visible = 1;
  std::int16_t angle = 0;    // tenths of degrees
  FontStyle font{};
  PenStyle pen{};
  std::string text;
  IntPoint anchor{};
  IntPoint callout{};
};

using LabelRowEdits = std::map<std::int32_t, LabelRowEdit>;   // by row id

// Member table names compared as the language compares names: without regard to case.
struct LabelMemberNameLess {
  bool operator()(const std::string &a, const std::string &b) const;
};

struct LabelSettings {
  FontStyle font{};
  PenStyle linePen{};
  std::string expression;          // as written back; empty: the table's default
  MemHandle boundExpression = nullptr;
  const TableRecord *boundTable = nullptr;
  std::uint32_t flags = kLabelOverlapOff | kLabelDuplicatesOff;
  std::uint16_t percentOver = 40;
  std::uint32_t maxLabels = kLabelNoMaximum;
  double zoomMin = 0, zoomMax = 100000;
  std::uint16_t zoomUnit = 0xFFFF;   // not tied to a unit yet
  std::uint16_t position = 0;
  std::uint16_t offset = 2;
  std::uint16_t visibility = 1;      // 1 always, 0 inside the zoom range, 0xFFFF never
  std::uint16_t orientation = 0;     // 0 horizontal, 1 parallel, 2 along the path
  std::uint16_t retryPosition = 1;
  std::uint16_t alpha = 255;
  LayerRecord *owner = nullptr;
  LabelRowEdits edits;
  // A seamless layer's edited labels, by the name of the member table whose row each
  // labels; points are in that member's own coordinates.
  std::map<std::string, LabelRowEdits, LabelMemberNameLess> memberEdits;
  bool editsSaved = true;
};

// ---- The record ------------------------------------------------------------------------------
LabelSettings *NewLabelSettings(LayerRecord *owner);
void SetLabelDefaults(LabelSettings *s);
void FreeLabelSettings(LabelSettings **s);
// A separate copy (its own compiled expression); null when source is null.
LabelSettings *CopyLabelSettings(const LabelSettings *source);
// The clockwise order Auto Retry tries positions in.
int NextRetryPosition(int position);

// The settings a new layer of table gets: the default label expression, font and pen, and
// the position and call-out that suit the table's dominant kind of object. Nothing for a
// table that cannot be labelled (the layer then has no settings).
void InitLayerLabels(LayerRecord *layer);
// The table whose columns a layer's label expression names: its own, or for a seamless
// layer the member of the first catalogue row, whose columns stand for every member's.
TableRecord *LabelColumnsTable(const LayerRecord *layer);

// ---- Values (null record: the values in the comments) ------------------------------------------
int SetLabelOrientation(LabelSettings *s, int orientation);   // 0..2, else 0 and unchanged
// Mode 1 always, 0 inside min..max (in unit), 0xFFFF never; other modes 0.
int SetLabelVisibility(LabelSettings *s, int mode, double min, double max, int unit);
// Whether labels show at a zoom given in mapUnit (the range is converted to it once).
bool IsLabelVisibleAtZoom(LabelSettings *s, double zoom, int mapUnit);
int SetLabelOffset(LabelSettings *s, int offset);             // above 200: 0 and unchanged
// The expression as text (compiled against the owner's table to check it); an empty text
// falls back to the table's default. 0 (error posted) when it does not compile.
int SetLabelExpressionText(LabelSettings *s, const char *text);
// The compiled expression bound to table (kept by the record; do not free), or null.
const std::uint8_t *GetBoundLabelExpression(LabelSettings *s, const TableRecord *table);
// The label text of a row (read through the table's current row), "" on failure.
bool EvaluateLabelText(LabelSettings *s, TableRecord *table, std::int32_t row, char *text,
                       int size);
// The same within a pass over many rows: the table is held by the caller, who keeps and
// gives back its current row once for the whole pass.
bool EvaluateLabelTextOfRow(LabelSettings *s, TableRecord *table, std::int32_t row, char *text,
                            int size);

inline int GetLabelLineType(const LabelSettings *s) { return s ? s->flags & kLabelLineTypeMask : 0; }
inline bool IsLabelAuto(const LabelSettings *s) { return s && (s->flags & kLabelAuto); }
inline bool IsLabelOverlapOff(const LabelSettings *s) { return s && (s->flags & kLabelOverlapOff); }
inline bool IsLabelDuplicatesOff(const LabelSettings *s) {
  return s && (s->flags & kLabelDuplicatesOff);
}
inline bool IsLabelPartialSegments(const LabelSettings *s) {
  return s && (s->flags & kLabelPartialSegments);
}
inline bool IsLabelAutoRetry(const LabelSettings *s) { return s && (s->flags & kLabelAutoRetry); }
void SetLabelFlag(LabelSettings *s, std::uint32_t bit, bool on);

// Whether two records would write the same clause (the expression included).
bool LabelSettingsEqual(const LabelSettings *a, const LabelSettings *b);

// ---- Edited labels ---------------------------------------------------------------------------
int CountEditedLabels(const LabelSettings *s);
// Whether the layer's edited labels changed since it was made, or since a workspace made or
// kept them (null: no).
bool HasUnsavedLabelEdits(const LabelSettings *s);
// Marks them kept (a workspace holds them) or changed; what a workspace does while it loads
// changes nothing.
void SetLabelEditsSaved(LabelSettings *s, bool saved);
// The edited label of a row of the layer's table, or with member given (not empty) of a
// row of that member table of a seamless layer; null when it has none.
const LabelRowEdit *FindLabelRowEdit(const LabelSettings *s, std::int32_t row, const char *member = nullptr);
// The edited labels of one member of a seamless layer; null when none.
const LabelRowEdits *FindMemberLabelEdits(const LabelSettings *s, const char *member);
// Merges edit into the row's edited label (a new one when the row has none); member as
// for FindLabelRowEdit.
void ApplyLabelRowEdit(LabelSettings *s, std::int32_t row, const LabelRowEdit &edit, const char *member = nullptr);
void DiscardLabelRowEdits(LabelSettings *s);
bool LayerHasLabelsToDraw(const LayerRecord *layer);

// ---- Layer level ---------------------------------------------------------------------------
inline LabelSettings *GetLayerLabels(const LayerRecord *layer);

// ---- The label clause --------------------------------------------------------------------------
// The clause the workspace writer and the label dialog write for a layer's labels
// (" Label Line ... Auto Retry Off LabelAlpha n"), then one "  Label Object n ..." clause per
// edited label; "" without settings. map gives the distance unit of the zoom range.
std::string LabelClauseText(const LabelSettings *s, const MapWindowRecord *map);
// A text as the string literal the label clauses write: quotes doubled, line feeds and
// backslashes escaped.
std::string QuotedLabelText(const std::string &text);
// The layer-wide part of the clause for s (" Label ... LabelAlpha n" and a line feed), with
// source given only the items whose values differ from source's; "" when s has no
// expression, or nothing differs.
std::string LabelClauseChanges(const LabelSettings *source, const LabelSettings *s,
                               const MapWindowRecord *map);
// The edited-label clauses alone (each begins with a blank).
std::string EditedLabelClausesText(const LabelSettings *s, const TableRecord *table);
// Reads the items of one "Label" clause (the current token follows the word Label) into
// the working copy s of the layer's settings. 1 when every item was accepted; 0 with the
// error posted, s then holds a partial change and must be dropped.
int ParseLabelClause(LabelSettings *s, LayerRecord *layer, MapWindowRecord *map);

// Installs the label settings into the layer code (the label text of text objects).
void InstallLabelSettingsHooks();

// The label options dialog of the map's layer (0-based): on OK the Set Map statement's
// Label clause of the chosen values runs as typed; an OK that cannot be taken keeps the
// dialog open, and Cancel, like it, leaves the layer as it was. 0 when the layer has no
// label settings or the statement failed.
int RunLabelOptionsDialog(FwObject window, MapWindowRecord *map, int layerIndex);
// The label options dialog as Layer Control's Label button opens it, over a working layer
// (Layer Control's copy of a map layer): OK puts the chosen values in place of the working
// layer's label settings, Cancel and an OK that cannot be taken leave them as they were.
// Nothing reaches the map: Layer Control's apply writes LabelClauseChanges of the window's
// layer and the working one. 0 when the working layer has no label settings (no dialog);
// *accepted tells whether OK was taken.
int OpenLabelOptionsForLayer(FwObject window, MapWindowRecord *map, LayerRecord *working,
                             bool *accepted);

}  // namespace cv

#include "windows/map/map_window.h"

namespace cv {
inline LabelSettings *GetLayerLabels(const LayerRecord *layer) {
  return layer ? layer->labels : nullptr;
}
}  // namespace cv
