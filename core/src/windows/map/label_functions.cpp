// The label functions of the language: LabelFindFirst, LabelFindNext and LabelFindByID move
// a layer's label cursor over the labels the map window shows (as last drawn on screen),
// LabelInfo reads the label under the cursor.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "windows/map/label_placement.h"
#include "windows/map/label_settings.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "objects/object_values.h"
#include "tables/table_record.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

struct LabelArgs {
  MapWindowRecord *map = nullptr;
  LayerRecord *layer = nullptr;
};

// Arguments 1 and 2: the map window and a layer number (0 the cosmetic layer).
bool ReadLabelLayerArguments(Value **top, const BuiltinFunctionRow *row, LabelArgs *out) {
  std::int64_t id = 0, n = 0;
  if (!ValueToInt64(BuiltinArgument(*top, row, 1), &id)) return PostBadArgument(row, 1) && false;
  if (!IsWindowInList(static_cast<FwObject>(id))) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
    PostError(4, kMsgBadWindowHandle, text, nullptr);
    return false;
  }
  out->map = GetMapRecord(static_cast<FwObject>(id));
  if (!out->map) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return false;
  }
  if (!ValueToInt64(BuiltinArgument(*top, row, 2), &n)) return PostBadArgument(row, 2) && false;
  if (n < 0 || n > GetMapLayerCount(out->map)) return PostArgumentOutOfRange(row, 2) && false;
  out->layer = n == 0 ? out->map->cosmetic : GetMapLayer(out->map, static_cast<int>(n - 1));
  if (!out->layer) return PostArgumentOutOfRange(row, 2) && false;
  return true;
}

int StoreLabelLogical(Value *slot, bool b) {
  FreeValue(slot);
  return MakeValue(slot, kTagLogical, b ? 1 : 0);
}

int *LabelCursor(MapWindowRecord *map, const LayerRecord *layer, bool create) {
  if (!map->labelEdits) return nullptr;
  for (auto &c : map->labelEdits->cursors)
    if (c.first == layer) return &c.second;
  if (!create) return nullptr;
  map->labelEdits->cursors.emplace_back(layer, -1);
  return &map->labelEdits->cursors.back().second;
}

// The labels the cursor walks, by index: those the window shows as last drawn on screen,
// then those the user hid there (a program finds a hidden label to show it again). Null
// past the end.
const PlacedLabel *CursorLabel(const MapWindowRecord *map, int index) {
  if (index < 0 || !map || !map->labelEdits) return nullptr;
  const std::vector<PlacedLabel> &shown = map->labelEdits->screen, &hidden = map->labelEdits->hidden;
  const std::size_t i = static_cast<std::size_t>(index);
  if (i < shown.size()) return &shown[i];
  if (i - shown.size() < hidden.size()) return &hidden[i - shown.size()];
  return nullptr;
}

// The index of the next label of the layer after index (edited ones only when asked), -1.
int NextLayerLabel(const MapWindowRecord *map, const LayerRecord *layer, int index,
                   bool editedOnly) {
  if (!GetPlacedLabels(map, true)) return -1;   // the picture made up to date first
  for (int i = index + 1;; ++i) {
    const PlacedLabel *l = CursorLabel(map, i);
    if (!l) return -1;
    if (l->layer == layer && (!editedOnly || l->edited)) return i;
  }
}

// The cursor keeps the label's index and, in its low bit, whether only edited labels are
// walked. It stands where found says; answers whether a label was found.
int SetLabelCursor(Value *slot, LabelArgs &a, int found, bool editedOnly) {
  if (found >= 0) {
    int *cursor = LabelCursor(a.map, a.layer, true);
    if (cursor) *cursor = found * 2 + (editedOnly ? 1 : 0);
  }
  return StoreLabelLogical(slot, found >= 0);
}

int EvalLabelFindFirst(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  LabelArgs a;
  if (!ReadLabelLayerArguments(top, row, &a)) return 0;
  const bool editedOnly = ValueToBool(BuiltinArgument(*top, row, 3)) != 0;
  return SetLabelCursor(slot, a, NextLayerLabel(a.map, a.layer, -1, editedOnly), editedOnly);
}

int EvalLabelFindNext(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  LabelArgs a;
  if (!ReadLabelLayerArguments(top, row, &a)) return 0;
  GetPlacedLabels(a.map, true);   // the picture up to date before the cursor is read
  int *cursor = LabelCursor(a.map, a.layer, false);
  if (!cursor || *cursor < 0) return StoreLabelLogical(slot, false);
  const bool editedOnly = *cursor & 1;
  const int found = NextLayerLabel(a.map, a.layer, *cursor / 2, editedOnly);
  if (found < 0) {
    *cursor = -1;
    return StoreLabelLogical(slot, false);
  }
  *cursor = found * 2 + (editedOnly ? 1 : 0);
  return StoreLabelLogical(slot, true);
}

int EvalLabelFindByID(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  LabelArgs a;
  if (!ReadLabelLayerArguments(top, row, &a)) return 0;
  std::int64_t id = 0;
  if (!ValueToInt64(BuiltinArgument(*top, row, 3), &id)) return PostBadArgument(row, 3);
  if (id < 1) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(id));
    PostError(4, kMsgLabelBadRow, text, nullptr);
    return 0;
  }
  char name[260] = "";
  ValueToText(BuiltinArgument(*top, row, 4), name, sizeof name, -1);
  // The name is the layer's table, or on a seamless layer one of its members.
  const bool seamless = a.layer->table && a.layer->table->tableType == kTableSeamless;
  if (name[0] && !seamless && (!a.layer->table || !StringsEqualNoCase(name, a.layer->table->name)))
    return PostBadArgument(row, 4);
  const bool editedOnly = ValueToBool(BuiltinArgument(*top, row, 5)) != 0;
  int found = -1;
  for (int i = NextLayerLabel(a.map, a.layer, -1, editedOnly); i >= 0;
       i = NextLayerLabel(a.map, a.layer, i, editedOnly))
    if (const PlacedLabel &l = *CursorLabel(a.map, i);
        l.row == id && (!name[0] || !seamless || StringsEqualNoCase(name, PlacedLabelTable(l)->name))) {
      found = i;
      break;
    }
  return SetLabelCursor(slot, a, found, editedOnly);
}

int EvalLabelInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  LabelArgs a;
  if (!ReadLabelLayerArguments(top, row, &a)) return 0;
  std::int64_t code = 0;
  if (!ValueToInt64(BuiltinArgument(*top, row, 3), &code) || code < 1 || code > 21)
    return PostBadArgument(row, 3);
  // The picture made up to date before the cursor is read: drawing it anew starts the
  // cursors again.
  const bool drawn = GetPlacedLabels(a.map, true) != nullptr;
  int *cursor = LabelCursor(a.map, a.layer, false);
  const PlacedLabel *current = drawn && cursor && *cursor >= 0 ? CursorLabel(a.map, *cursor / 2) : nullptr;
  if (!current) {
    char name[33] = "";
    GetLayerName(a.layer, name, sizeof name);
    PostError(4, kMsgLabelNoCurrent, name, nullptr);
    return 0;
  }
  const PlacedLabel &l = *current;
  const LabelRowEdit *edit =
      l.edited ? FindLabelRowEdit(a.layer->labels, l.row, l.member ? l.member->table->name : nullptr) : nullptr;
  const std::uint32_t given = edit ? edit->given : 0;
  int csIndex = 0;
  switch (code) {
    case 1: {
      ObjectHandle h = PlacedLabelTextObject(l);
      if (!h) return 0;
      // The label's object goes in its table's system; with no room left for that system
      // among those in use (posted), none is made in another.
      if (!FindOrAddCoordSys(&PlacedLabelRowLayer(l)->tableCs, &csIndex)) {
        FreeObject(&h);
        return 0;
      }
      ObjectRecord *r = LockObject(h);
      FreeValue(slot);
      const int ok = r && MakeObjectValue(r, csIndex, slot);
      UnlockObject(h);
      FreeObject(&h);
      return ok;
    }
    case 2: {
      FreeValue(slot);
      *slot = Value{};
      slot->tag = kTagSmallInt;
      slot->u.smallInt = static_cast<std::int16_t>(l.position);
      return 1;
    }
    case 3: case 4: {
      const CoordSys *cs = &PlacedLabelRowLayer(l)->tableCs;
      if (!FindOrAddCoordSys(cs, &csIndex)) return 0;
      DblPoint p{};
      IntPointsToCurrentCoords(cs, csIndex, &l.labelPoint, &p, 1);
      FreeValue(slot);
      SetValueFromDouble(code == 3 ? p.x : p.y, kTagFloat, slot);
      return 1;
    }
    case 5: case 21: {
      FreeValue(slot);
      *slot = Value{};
      slot->tag = kTagSmallInt;
      slot->u.smallInt = static_cast<std::int16_t>(code == 5 ? l.offset : l.orientation);
      return 1;
    }
    case 6: {
      FreeValue(slot);
      *slot = Value{};
      slot->tag = kTagInteger;
      slot->u.integer = l.row;
      return 1;
    }
    case 7: {
      FreeValue(slot);
      const TableRecord *table = PlacedLabelTable(l);
      return MakeValue(slot, kTagChar, table ? table->name : "");
    }
    case 8: return StoreLabelLogical(slot, l.edited);
    case 9: return StoreLabelLogical(slot, (given & kLabelEditVisible) && edit && !edit->visible);
    case 10: return StoreLabelLogical(slot, given & kLabelEditAnchor);
    case 11: return StoreLabelLogical(slot, given & kLabelEditOffset);
    case 12: return StoreLabelLogical(slot, given & kLabelEditFont);
    case 13: return StoreLabelLogical(slot, given & kLabelEditPen);
    case 14: return StoreLabelLogical(slot, given & kLabelEditText);
    case 15: return StoreLabelLogical(slot, given & kLabelEditLineType);
    case 16: return StoreLabelLogical(slot, given & kLabelEditAngle);
    case 17: return StoreLabelLogical(slot, given & kLabelEditPosition);
    case 18: return StoreLabelLogical(slot, given & kLabelEditCallout);
    case 19: return StoreLabelLogical(slot, IsMapLabelSelected(a.map, a.layer, l.row, PlacedLabelMember(l)));
    // The label's flag word: set when the label is selected or edited.
    default: return StoreLabelLogical(slot, l.edited || IsMapLabelSelected(a.map, a.layer, l.row, PlacedLabelMember(l)));
  }
}

}  // namespace

void InstallLabelFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"LabelFindFirst", EvalLabelFindFirst},
      {"LabelFindNext", EvalLabelFindNext},
      {"LabelFindByID", EvalLabelFindByID},
      {"LabelInfo", EvalLabelInfo},
  };
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
