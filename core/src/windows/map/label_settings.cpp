// The label settings record of a map layer and its edited labels. The expression is kept
// as its text so that a copy of the record (the working copy of a statement) is
// independent of the layer's; the compiled form is made against the table it is asked for
// and kept until another table asks.
#include "windows/map/label_settings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "render/fonts.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_labels.h"
#include "language/expressions/name_binding.h"
#include "tables/rows/row_fetch.h"
#include "tables/open_tables.h"
#include "render/style_clause.h"
#include "tables/table_record.h"
#include "tables/seamless_tables.h"
#include "foundation/units.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

// The table is cleared together with the code, because GetBoundLabelExpression takes the pair as
// its cache; the next request compiles again.
void ReleaseBound(LabelSettings *s) {
  if (s->boundExpression) ffree2(&s->boundExpression);
  s->boundExpression = nullptr;
  s->boundTable = nullptr;
}

// The expression text compiled and bound to table; null (error posted) when it fails.
MemHandle CompileLabelExpression(const std::string &text, const TableRecord *table) {
  if (!table) return nullptr;
  MemHandle code = nullptr;
  // An empty text stands for the table's default label expression, which needs no parsing or name
  // binding here.
  if (text.empty()) return DefaultLabelExpression(const_cast<TableRecord *>(table));
  code = ParseExpressionText(text.c_str(), 0);
  void *tables[1] = {const_cast<TableRecord *>(table)};
  // When a name does not resolve, the parsed code still belongs to this function and is freed
  // before null is returned.
  if (code && !ResolveExpressionNames(1, tables, &code)) {
    ffree2(&code);
    code = nullptr;
  }
  return code;
}

// The table that an expression is checked against when it is set; null for settings without an
// owner or an owner without a table.
TableRecord *OwnerTable(const LabelSettings *s) {
  return s ? LabelColumnsTable(s->owner) : nullptr;
}

}  // namespace

// The positions form a ring round the anchor: 1, 2, 3, 5, 8, 7, 6, 4 and back to 1. Position 0
// leads into the ring but is not part of it, so from 5 the tries run 8, 7, 6, 4, 1, 2, 3. An
// unknown position gives 0.
int NextRetryPosition(int position) {
  switch (position) {
    case 0: case 4: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 5: return 8;
    case 8: return 7;
    case 7: return 6;
    case 6: return 4;
    default: return 0;
  }
}

LabelSettings *NewLabelSettings(LayerRecord *owner) {
  auto *s = new (std::nothrow) LabelSettings;
  if (!s) return nullptr;
  s->owner = owner;
  SetLabelDefaults(s);
  return s;
}

// The position, font, pen and expression are left alone, and in the flags only the named bits
// change, so the line type stored there survives.
void SetLabelDefaults(LabelSettings *s) {
  if (!s) return;
  s->zoomMin = 0;
  s->zoomMax = 100000;
  s->visibility = 1;
  s->maxLabels = kLabelNoMaximum;
  s->offset = 2;
  // 0xFFFF marks a zoom range without a unit; IsLabelVisibleAtZoom then compares its bounds
  // unconverted.
  s->zoomUnit = 0xFFFF;
  s->percentOver = 40;
  s->flags &= ~(kLabelAuto | kLabelPartialSegments | kLabelAutoRetry);
  s->flags |= kLabelOverlapOff | kLabelDuplicatesOff;
  // Derived from the current position, so it has to be worked out again whenever the position
  // changes.
  s->retryPosition = static_cast<std::uint16_t>(NextRetryPosition(s->position));
}

// Takes the address of the caller's pointer and sets it to null, so a second call does nothing.
// The compiled expression goes first, as it is reached only through the record.
void FreeLabelSettings(LabelSettings **s) {
  if (!s || !*s) return;
  ReleaseBound(*s);
  delete *s;
  *s = nullptr;
}

LabelSettings *CopyLabelSettings(const LabelSettings *source) {
  if (!source) return nullptr;
  // The member-wise copy briefly shares the compiled handle. Both records would free it if the
  // pointer were not dropped from the copy below. The owner stays that of the source.
  auto *copy = new (std::nothrow) LabelSettings(*source);
  if (!copy) return nullptr;
  // The compiled form belongs to the source; the copy compiles its own when asked.
  copy->boundExpression = nullptr;
  copy->boundTable = nullptr;
  return copy;
}

// A seamless table's rows come from its members, so column names are taken from the first member.
// When there is none, the table itself is the answer.
TableRecord *LabelColumnsTable(const LayerRecord *layer) {
  if (!layer || !layer->table) return nullptr;
  if (layer->table->tableType == kTableSeamless && layer->table->seamlessState)
    if (TableRecord *first = GetSeamlessFirstMemberTable(layer->table)) return first;
  return layer->table;
}

// Resets the look and the rules of a layer's labels to suit its table. On an existing record the
// zoom range, offset, maximum and edited labels are kept; a new one gets them from
// NewLabelSettings.
void InitLayerLabels(LayerRecord *layer) {
  if (!layer || !layer->table) return;
  TableRecord *table = layer->table;
  if (table->tableType != kTableOrdinary && table->tableType != kTableDrilldown &&
      table->tableType != kTableSeamless) {
    // A table of another kind has no label settings at all, so any left from before are freed and
    // layer->labels becomes null.
    FreeLabelSettings(&layer->labels);
    return;
  }
  if (!layer->labels) layer->labels = NewLabelSettings(layer);
  LabelSettings *s = layer->labels;
  if (!s) return;
  s->linePen = PenStyle{1, 2, 0, 0};
  // Falls back step by step: the default font, the initial style, then a face name and size filled
  // in if still lacking. HookLabelFont reports no font for an empty face name.
  const FontStyle *standard = GetDefaultFont(0);
  s->font = standard ? *standard : InitialStyles().font;
  if (!s->font.faceName[0]) std::strcpy(s->font.faceName, "Arial");
  if (s->font.pointSize <= 0) s->font.pointSize = 8;
  s->flags &= ~kLabelOwnFont;
  s->alpha = 255;
  s->orientation = 1;
  s->expression.clear();
  // The text was just cleared, so a form compiled from the old one must not be found by the next
  // request.
  ReleaseBound(s);
  int position = 0, line = 0;
  switch (GetDominantObjectKind(table)) {
    case 2: position = 2; line = 2; break;    // lines: above, arrow
    case 3: position = 0; line = 0; break;    // regions: centred, no line
    default: position = 5; line = 2; break;   // points and others: right
  }
  s->position = static_cast<std::uint16_t>(position);
  // The line type occupies the bits under kLabelLineTypeMask in the flags; they are cleared first,
  // or an old value would mix with the new one.
  s->flags = (s->flags & ~kLabelLineTypeMask) | static_cast<std::uint32_t>(line);
  SetLabelFlag(s, kLabelOverlapOff, true);
  SetLabelFlag(s, kLabelAutoRetry, false);
  // Only line layers, the case that gave position 2, start with duplicates off; regions and points
  // may repeat a text.
  SetLabelFlag(s, kLabelDuplicatesOff, position == 2);
  SetLabelFlag(s, kLabelPartialSegments, false);
  SetLabelFlag(s, kLabelAuto, false);
  s->visibility = 1;
  // Lines at 2 try 3 next, regions at 0 try 1 and points at 5 try 8.
  s->retryPosition = static_cast<std::uint16_t>(NextRetryPosition(position));
}

void SetLabelFlag(LabelSettings *s, std::uint32_t bit, bool on) {
  if (!s) return;
  if (on) s->flags |= bit;
  else s->flags &= ~bit;
}

// A value outside 0 to 2 is refused with 0 and the old orientation stays.
int SetLabelOrientation(LabelSettings *s, int orientation) {
  if (!s || orientation < 0 || orientation > 2) return 0;
  s->orientation = static_cast<std::uint16_t>(orientation);
  return 1;
}

// Mode 0 shows labels within a zoom range, 1 at any zoom, and 0xFFFF at none. The range is stored
// for mode 0 alone, so switching to another mode keeps the last one.
int SetLabelVisibility(LabelSettings *s, int mode, double min, double max, int unit) {
  if (!s || (mode != 0 && mode != 1 && mode != 0xFFFF)) return 0;
  s->visibility = static_cast<std::uint16_t>(mode);
  if (mode == 0) {
    s->zoomMin = min;
    s->zoomMax = max;
    s->zoomUnit = static_cast<std::uint16_t>(unit);
  }
  return 1;
}

bool IsLabelVisibleAtZoom(LabelSettings *s, double zoom, int mapUnit) {
  if (!s) return false;
  if (s->visibility == 1) return true;
  if (s->visibility != 0) return false;
  // A range in another linear unit is converted once and stored back in the map's unit, which is
  // why the settings are not const here. A bound of 5 miles becomes about 8.047 for a map in
  // kilometres, and later calls skip the conversion.
  if (s->zoomUnit != 0xFFFF && s->zoomUnit != mapUnit && IsLinearUnit(s->zoomUnit) &&
      IsLinearUnit(mapUnit)) {
    double min = 0, max = 0;
    ConvertUnits(&min, mapUnit, s->zoomMin, s->zoomUnit);
    ConvertUnits(&max, mapUnit, s->zoomMax, s->zoomUnit);
    s->zoomMin = min;
    s->zoomMax = max;
    s->zoomUnit = static_cast<std::uint16_t>(mapUnit);
  }
  // A relative tolerance: a bound converted between units must still admit the zoom it
  // was written for.
  const double slack = 1e-9 * std::max(1.0, zoom);
  return zoom >= s->zoomMin - slack && zoom <= s->zoomMax + slack;
}

int SetLabelOffset(LabelSettings *s, int offset) {
  if (!s || offset < 0 || offset > kLabelOffsetLimit) return 0;
  s->offset = static_cast<std::uint16_t>(offset);
  return 1;
}

// The text is compiled against the owner's table first, and on failure the old expression stays in
// force. Without a table it is stored unchecked. An empty or null text returns the layer to the
// default expression.
int SetLabelExpressionText(LabelSettings *s, const char *text) {
  if (!s) return 0;
  std::string wanted = text ? text : "";
  TableRecord *table = OwnerTable(s);
  if (!wanted.empty() && table) {
    MemHandle code = CompileLabelExpression(wanted, table);
    if (!code) return 0;
    ffree2(&code);
    // Written back from its unbound form, so that a query's column alias stays itself.
    code = ParseExpressionText(wanted.c_str(), 0);
    char written[512] = "";
    unsigned type = 0;
    int width = 0;
    // Writing the text back is optional: if it fails, the text is stored as given, and the errors
    // it posted are dropped so that the caller does not see them.
    SavedErrors saved;
    SaveErrors(&saved);
    if (code && ExpressionToText(static_cast<const ExpressionCode *>(code), &type, &width, written,
                                 sizeof written, 0) && written[0])
      wanted = written;
    RestoreErrors(&saved);
    if (code) ffree2(&code);
  }
  // The cache is keyed by table alone, so without this the old compiled form would still be
  // returned for the same table.
  ReleaseBound(s);
  s->expression = wanted;
  return 1;
}

// The code returned belongs to the settings and must not be freed by the caller. It is good until
// another table asks, the expression changes or the settings are freed. One form is kept, so calls
// that alternate between tables compile each time.
const std::uint8_t *GetBoundLabelExpression(LabelSettings *s, const TableRecord *table) {
  if (!s || !table) return nullptr;
  if (s->boundExpression && s->boundTable == table)
    return static_cast<const std::uint8_t *>(s->boundExpression);
  ReleaseBound(s);
  SavedErrors saved;
  SaveErrors(&saved);
  s->boundExpression = CompileLabelExpression(s->expression, table);
  RestoreErrors(&saved);
  // After a failure no table is recorded, so the next call tries again.
  s->boundTable = s->boundExpression ? table : nullptr;
  return static_cast<const std::uint8_t *>(s->boundExpression);
}

// Leaves the table standing on the row fetched, which suits a loop over rows; EvaluateLabelText
// puts the current row back. False means no label, and the buffer then holds an empty string if it
// has any room.
bool EvaluateLabelTextOfRow(LabelSettings *s, TableRecord *table, std::int32_t row, char *text,
                            int size) {
  if (!text || size <= 0) return false;
  text[0] = '\0';
  const std::uint8_t *code = GetBoundLabelExpression(s, table);
  if (!code) return false;
  // A row whose label cannot be evaluated (a division by zero, an attribute its object
  // lacks) gets no label; the drawing, and the statement that drew, go on as for a row
  // whose text is empty.
  SavedErrors saved;
  SaveErrors(&saved);
  const bool ok = FetchRowById(table, row) && EvaluateToText(code, text, size, 1) != 0;
  RestoreErrors(&saved);
  // Evaluation may have written part of a text before it failed.
  if (!ok) text[0] = '\0';
  NormalizeLineBreaks(text);
  return ok && text[0];
}

bool EvaluateLabelText(LabelSettings *s, TableRecord *table, std::int32_t row, char *text,
                       int size) {
  if (!text || size <= 0) return false;
  text[0] = '\0';
  // The expression is checked before the table is acquired, so this early return leaves nothing to
  // release.
  if (!GetBoundLabelExpression(s, table) || !AcquireTable(table)) return false;
  SavedRow saved;
  SaveCurrentRow(&saved, table);
  const bool ok = EvaluateLabelTextOfRow(s, table, row, text, size);
  // The row is restored while the table is still held; the release comes last.
  RestoreCurrentRow(&saved);
  ReleaseTable(table);
  return ok;
}

// Two nulls are equal, one null is not. Edited labels take no part in the comparison.
bool LabelSettingsEqual(const LabelSettings *a, const LabelSettings *b) {
  if (!a || !b) return a == b;
  if (!FontStylesEqual(a->font, b->font) || !PenStylesEqual(a->linePen, b->linePen)) return false;
  if (a->visibility != b->visibility) return false;
  // Zoom bounds count only in range mode, since they have no effect in the others.
  if (a->visibility == 0 && (a->zoomMin != b->zoomMin || a->zoomMax != b->zoomMax)) return false;
  return a->offset == b->offset && a->maxLabels == b->maxLabels && a->alpha == b->alpha &&
         a->flags == b->flags && a->orientation == b->orientation &&
         a->position == b->position && a->percentOver == b->percentOver &&
         a->expression == b->expression;
}

// Names that differ only in case are equivalent under this order, in keeping with the comparison
// of members in a label selection. The cast is needed because tolower is undefined for negative
// char values.
bool LabelMemberNameLess::operator()(const std::string &a, const std::string &b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

namespace {

std::size_t EditedLabelCount(const LabelSettings *s) {
  std::size_t n = s->edits.size();
  for (const auto &[member, edits] : s->memberEdits) n += edits.size();
  return n;
}

}  // namespace

// Tells none, one and several apart: 0, 1, or 2 for any larger number.
int CountEditedLabels(const LabelSettings *s) {
  if (!s) return 0;
  const std::size_t n = EditedLabelCount(s);
  return n >= 2 ? 2 : static_cast<int>(n);
}

// Searches without inserting, so asking about a member leaves no empty entry behind. No name gives
// null, not the layer's own edits.
const LabelRowEdits *FindMemberLabelEdits(const LabelSettings *s, const char *member) {
  if (!s || !member || !*member) return nullptr;
  auto it = s->memberEdits.find(member);
  return it == s->memberEdits.end() ? nullptr : &it->second;
}

// A null answer means the row has no edit. The pointer is into the stored edits and ends with its
// entry, for instance when ApplyLabelRowEdit erases the row.
const LabelRowEdit *FindLabelRowEdit(const LabelSettings *s, std::int32_t row, const char *member) {
  if (!s) return nullptr;
  const LabelRowEdits *edits = (member && *member) ? FindMemberLabelEdits(s, member) : &s->edits;
  if (!edits) return nullptr;
  auto it = edits->find(row);
  return it == edits->end() ? nullptr : &it->second;
}

// Merges an edit into what the row already has: only parts flagged in edit.given are taken over,
// so hiding a label that was moved keeps its anchor. Row ids start at 1, and others are ignored.
void ApplyLabelRowEdit(LabelSettings *s, std::int32_t row, const LabelRowEdit &edit, const char *member) {
  if (!s || row <= 0) return;
  LabelRowEdits &edits = (member && *member) ? s->memberEdits[member] : s->edits;
  LabelRowEdit &e = edits[row];
  const std::uint32_t g = edit.given;
  if (g & kLabelEditPosition) e.position = edit.position;
  if (g & kLabelEditFont) e.font = edit.font;
  if (g & kLabelEditPen) e.pen = edit.pen;
  if (g & kLabelEditText) e.text = edit.text;
  if (g & kLabelEditAngle) e.angle = edit.angle;
  if (g & kLabelEditAnchor) e.anchor = edit.anchor;
  if (g & kLabelEditLineType) e.lineType = edit.lineType;
  if (g & kLabelEditOffset) e.offset = edit.offset;
  if (g & kLabelEditVisible) e.visible = edit.visible;
  if (g & kLabelEditCallout) e.callout = edit.callout;
  e.given |= g;
  // Shown again with nothing else changed: the row is labelled automatically again.
  if (e.given == kLabelEditVisible && e.visible == 1) edits.erase(row);
  // Drops a member left without edits. This ends the reference edits, so it has to follow the last
  // use of it.
  if (member && *member && edits.empty()) s->memberEdits.erase(member);
  // With no edited label left there is nothing to lose.
  SetLabelEditsSaved(s, EditedLabelCount(s) == 0);
}

void DiscardLabelRowEdits(LabelSettings *s) {
  if (!s) return;
  s->edits.clear();
  s->memberEdits.clear();
  SetLabelEditsSaved(s, true);
}

bool HasUnsavedLabelEdits(const LabelSettings *s) { return s && !s->editsSaved; }

// While a workspace loads, the mark stays as it was, so edits applied by the workspace do not
// count as unsaved changes.
void SetLabelEditsSaved(LabelSettings *s, bool saved) {
  if (s && !IsLoadingWorkspace()) s->editsSaved = saved;
}

// A quick test that ignores the zoom: a layer with a zoom range passes here even if the current
// zoom lies outside it. Edited labels are enough when automatic labelling is off.
bool LayerHasLabelsToDraw(const LayerRecord *layer) {
  const LabelSettings *s = GetLayerLabels(layer);
  if (!s || (s->visibility != 0 && s->visibility != 1)) return false;
  return IsLabelAuto(s) || CountEditedLabels(s) > 0;
}

namespace {

MemHandle HookLabelExpression(const LayerRecord *layer) {
  LabelSettings *s = GetLayerLabels(layer);
  if (!s || !layer->table) return nullptr;
  // The caller frees nothing it is given: answer null when there is no own expression so
  // that it compiles the default itself.
  if (s->expression.empty()) return nullptr;
  // The handle stays with the settings; the const is cast away only to fit the hook's return type.
  return const_cast<std::uint8_t *>(GetBoundLabelExpression(s, LabelColumnsTable(layer)));
}
// Answers 0 and leaves out untouched when the layer has no settings or no face name, so the caller
// can tell that nothing was supplied.
int HookLabelFont(const LayerRecord *layer, FontStyle *out) {
  const LabelSettings *s = GetLayerLabels(layer);
  if (!s || !s->font.faceName[0]) return 0;
  *out = s->font;
  return 1;
}
int HookLabelPen(const LayerRecord *layer, PenStyle *out) {
  const LabelSettings *s = GetLayerLabels(layer);
  if (!s) return 0;
  *out = s->linePen;
  return 1;
}
int HookLabelPosition(const LayerRecord *layer) {
  const LabelSettings *s = GetLayerLabels(layer);
  return s ? s->position : static_cast<int>(kLabelCenter);
}
int HookLabelLineType(const LayerRecord *layer) { return GetLabelLineType(GetLayerLabels(layer)); }
int HookLabelOrientation(const LayerRecord *layer) {
  const LabelSettings *s = GetLayerLabels(layer);
  return s ? s->orientation : 0;
}

}  // namespace

// The hooks look up a layer's settings at each call, so changed settings are seen without
// installing them again.
void InstallLabelSettingsHooks() {
  LayerLabelHooks hooks;
  hooks.expression = HookLabelExpression;
  hooks.font = HookLabelFont;
  hooks.pen = HookLabelPen;
  hooks.position = HookLabelPosition;
  hooks.lineType = HookLabelLineType;
  hooks.orientation = HookLabelOrientation;
  SetLayerLabelHooks(hooks);
}

}  // namespace cv
