// The built-in functions that report on open tables and their columns: EOT, NumCols,
// TableInfo, ColumnInfo and SelectionInfo.
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/value_slot.h"
#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "coordsys/object_extent.h"
#include "objects/object_values.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/paths.h"
#include "tables/seamless_tables.h"
#include "foundation/vfile.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/table_arguments.h"
#include "tables/table_hooks.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_versions.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum BuiltinRowIndex : int {
  kRowEot = 17,
  kRowNumCols = 22,
  kRowColumnInfo = 63,
  kRowTableInfo = 64,
  kRowSelectionInfo = 71,
  kRowGetMetadata = 137,
};

int NumberOf(const TableRecord *t) {
  if (t->hidden) return 0;
  int n = 0;
  for (TableRecord *r = FirstOpenTable(0); r; r = r->next) {
    if (r->hidden || r->internal) continue;
    ++n;
    if (r == t) return n;
  }
  return 0;
}



int TableKind(const TableRecord *t) {
  const TableStorage *s = t->memberCount > 0 ? t->members[0] : nullptr;
  if (t->storageClass == kClassView || t->storageClass == kClassAllRows) return 2;
  if (s && s->dbmsLinked) return 5;
  if (s && s->wfsLinked) return 7;
  if (s && s->source.kind == kSourceKindFme) return 8;
  if (t->storageClass == kClassBase) return 1;
  if (t->storageClass == kClassJoin) return 3;
  if (IsWmsTable(t)) return 6;
  if (IsRasterTable(t)) return 4;
  return 0;
}

// A rectangle of the table's internal grid in the current coordinate system. In another
// system than the table's it is the extent of the rectangle's converted outline: the
// converted corners alone miss the edges a projection bends outwards. False when no
// point of the outline has a position in the current system.
bool RectInCurrentSystem(const IntRect &r, const CoordSys &cs, DblRect *out) {
  CoordSys current{};
  if (!GetCurrentCoordSys(&current) || CoordSysEqual(&cs, &current, 0)) {
    IntRectToCoords(&r, out, &cs);
    return true;
  }
  return ConvertedRectExtent(&r, &cs, &current, out);
}

// The whole grid of the table's system in the current one: the box of its four corners
// converted through geographic coordinates.
void GridInCurrentSystem(const IntRect &r, const CoordSys &cs, DblRect *out) {
  CoordSys current{};
  if (!GetCurrentCoordSys(&current) || CoordSysEqual(&cs, &current, 0)) {
    IntRectToCoords(&r, out, &cs);
    return;
  }
  IntPoint corners[4] = {{r.x1, r.y1}, {r.x2, r.y1}, {r.x2, r.y2}, {r.x1, r.y2}};
  DblPoint geo[4], xy[4];
  DatumBlock datum{};
  IntPointsToGeographic(corners, geo, &cs, 4, &datum);
  GeographicToCoordsDatum(geo, xy, &current, 4, &datum);
  *out = DblRect{xy[0].x, xy[0].y, xy[0].x, xy[0].y};
  for (const DblPoint &p : xy) {
    if (p.x < out->x1) out->x1 = p.x;
    if (p.y < out->y1) out->y1 = p.y;
    if (p.x > out->x2) out->x2 = p.x;
    if (p.y > out->y2) out->y2 = p.y;
  }
}

double Corner(const DblRect &r, int which) {
  switch (which) {
    case 0: return r.x1 < r.x2 ? r.x1 : r.x2;
    case 1: return r.y1 < r.y2 ? r.y1 : r.y2;
    case 2: return r.x1 > r.x2 ? r.x1 : r.x2;
    default: return r.y1 > r.y2 ? r.y1 : r.y2;
  }
}

std::string DefaultBrowserColumns(TableRecord *t) {
  char value[kMetadataNameSize];
  if (!GetTableMetadata(t, "\\DefaultBrowser\\Columns\\Count", sizeof value, value)) return "";
  int count = std::atoi(value);
  std::string out;
  for (int i = 1; i <= count; ++i) {
    char key[96];
    std::snprintf(key, sizeof key, "\\DefaultBrowser\\Columns\\Column%d\\Expr", i);
    if (!GetTableMetadata(t, key, sizeof value, value)) continue;
    if (!out.empty()) out += ", ";
    out += value;
    std::snprintf(key, sizeof key, "\\DefaultBrowser\\Columns\\Column%d\\Alias", i);
    if (GetTableMetadata(t, key, sizeof value, value)) {
      out += " ";
      out += value;
    }
  }
  return out;
}

int EvalEotOrNumCols(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  TableRecord *t = TableFromValue(slot, row, nullptr);
  if (!t) return 0;
  // A table of no rows has no current row: it is at its end wherever it stands. A Fetch
  // that went past either end leaves it at its end.
  if (BuiltinId(row) == 1027) {
    const std::int32_t count = GetTableRowCount(t);
    SlotLogical(slot, count < 1 || t->currentRow > count || (t->currentRow < 1 && t->fetchedBeforeStart));
  }
  else SlotSmall(slot, t->columnCount);
  return 1;
}

int EvalTableInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  int number = 0;
  TableRecord *t = TableFromValue(slot, row, &number);
  if (!t) return 0;
  std::int16_t attribute = 0;
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &attribute)) return PostBadArgument(row, 2);
  if (attribute < 1 || attribute > 37) return PostArgumentOutOfRange(row, 2);
  const TableEngineHooks &h = GetTableEngineHooks();
  TableStorage *objects = GetTableSourceRecord(t);
  CoordSys cs{};
  bool mappable = objects && GetBaseTableCoordSys(objects, &cs);
  bool base = t->storageClass == kClassBase;
  switch (attribute) {
    case 1: SlotText(slot, t->name[0] ? t->name : "Selection"); break;
    case 2: SlotSmall(slot, number); break;
    case 3: SlotSmall(slot, TableKind(t)); break;
    case 4: SlotSmall(slot, t->columnCount); break;
    case 5: SlotLogical(slot, t->objectMember != 0); break;
    case 6: SlotLogical(slot, (t->access & kAccessNoRowEdit) != 0); break;
    case 7: SlotLogical(slot, !IsRegularTable(t)); break;
    case 8:
      // A view not in use is brought up to date first, as taking it into use would: a
      // live view whose tables changed since its rows were found answers for its rows now.
      if ((t->storageClass == kClassView || (base && t->viewState)) && t->useCount == 0 && h.openRowMap)
        h.openRowMap(t);
      SlotInteger(slot, GetTableRowCount(t));
      break;
    case 9: SlotLogical(slot, base && h.hasUnsavedEdits(t)); break;
    case 10: SlotLogical(slot, false); break;
    case 11: SlotLogical(slot, true); break;
    case 12: SlotText(slot, objects && objects->owner ? objects->owner->name : ""); break;
    case 13: SlotLogical(slot, !t->noUserMap); break;
    case 14: SlotLogical(slot, !t->noUserBrowse); break;
    case 15: SlotLogical(slot, !t->noUserClose); break;
    case 16: SlotLogical(slot, !t->noUserEdit); break;
    case 17: SlotLogical(slot, !t->noUserRemoveMap); break;
    case 18: SlotLogical(slot, !t->noUserDisplayMap); break;
    case 19: {
      char path[kMaxPath];
      GetTableFileName(t, path, sizeof path);
      SlotText(slot, path);
      break;
    }
    case 20:
    case 21:
    case 22:
    case 23: {
      IntRect bounds{};
      if (!mappable || !GetObjectStoreBounds(&objects->objects, &bounds))
        return PostArgumentOutOfRange(row, 2);
      DblRect r{};
      if (!RectInCurrentSystem(bounds, cs, &r)) {
        PostError(4, kMsgNoPositionInSystem, "TableInfo", nullptr);
        return 0;
      }
      SlotFloat(slot, Corner(r, attribute - 20));
      break;
    }
    case 24: SlotLogical(slot, t->tableType == kTableSeamless); break;
    case 25:
    case 26:
    case 27:
    case 28: {
      if (!mappable) {
        SlotFloat(slot, 0.0);
        break;
      }
      IntRect grid{-1000000000, -1000000000, 1000000000, 1000000000};
      DblRect r{};
      GridInCurrentSystem(grid, cs, &r);
      SlotFloat(slot, Corner(r, attribute - 25));
      break;
    }
    case 29:
    case 37: {
      if (!mappable) {
        SlotText(slot, "");
        break;
      }
      char text[512];
      // 29 carries the Bounds clause, 37 leaves it out.
      if (attribute == 29) {
        if (!h.coordSysToText(&cs, text, sizeof text)) return 0;
      } else if (!CoordSysToText(&cs, text, sizeof text, 0)) {
        return 0;
      }
      SlotText(slot, text);
      break;
    }
    case 30: SlotText(slot, ""); break;
    case 31: {
      int refs = 0;
      if (base && t->memberCount > 0) {
        for (int special = 0; special < 2; ++special)
          for (TableRecord *r = FirstOpenTable(special); r; r = r->next) {
            if (r == t) continue;
            for (int i = 0; i < r->memberCount && i < kMaxTableMembers; ++i)
              if (r->members[i] == t->members[0]) ++refs;
          }
      }
      SlotInteger(slot, refs);
      break;
    }
    case 32: SlotLogical(slot, mappable && CoordSysSupportsMZ(&cs)); break;
    case 33: SlotLogical(slot, false); break;
    case 34: SlotText(slot, ""); break;
    case 35: SlotText(slot, DefaultBrowserColumns(t).c_str()); break;
    case 36: {
      char value[32];
      SlotLogical(slot, GetTableMetadata(t, "\\DefaultTheme\\Bins\\Count", sizeof value, value) &&
                           std::atoi(value) > 0);
      break;
    }
    default: return PostArgumentOutOfRange(row, 2);
  }
  return 1;
}

int EvalColumnInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  TableRecord *t = TableFromValue(slot, row, nullptr);
  if (!t) return 0;
  const Value *columnValue = BuiltinArgument(*top, row, 2);
  std::int16_t attribute = 0;
  if (!IsStringTag(columnValue->tag)) return PostBadArgument(row, 2);
  if (!ValueToShort(BuiltinArgument(*top, row, 3), &attribute)) return PostBadArgument(row, 3);
  char name[kTableNameSize];
  CopyValueString(name, columnValue, sizeof name);
  int index = -1;
  if (!FindColumn(t, name, &index) || index == kColumnObject || index == kColumnRowId) {
    PostError(4, 319, name, t->name[0] ? t->name : "Selection");
    return 0;
  }
  if (attribute < 1 || attribute > 7) return PostArgumentOutOfRange(row, 3);
  const ColumnInfo &c = t->columns[index];
  switch (attribute) {
    case 1: SlotText(slot, c.name); break;
    case 2: SlotSmall(slot, index + 1); break;
    case 3: SlotSmall(slot, c.type); break;
    case 4: SlotSmall(slot, c.width); break;
    case 5: SlotSmall(slot, c.decimals); break;
    case 6: {
      void *ref = nullptr;
      std::uint8_t field = 0;
      bool indexed = false;
      if (c.code && GetSingleColumnRef(static_cast<const ExpressionCode *>(c.code), &ref, &field)) {
        auto *s = static_cast<const TableStorage *>(ref);
        indexed = field < s->fieldCount && s->fields[field].index != nullptr;
      }
      SlotLogical(slot, indexed);
      break;
    }
    default: SlotLogical(slot, c.editable && !(t->access & kAccessNoRowEdit)); break;
  }
  return 1;
}

int EvalSelectionInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int16_t attribute = 0;
  if (!ValueToShort(slot, &attribute)) return PostBadArgument(row, 1);
  if (attribute < 1 || attribute > 3) return PostArgumentOutOfRange(row, 1);
  TableRecord *selection = GetTableEngineHooks().selectionTable();
  if (!selection) {
    if (attribute == 3) SlotInteger(slot, 0);
    else SlotText(slot, "");
    return 1;
  }
  if (attribute == 3) {
    SlotInteger(slot, GetTableRowCount(selection));
  } else if (attribute == 1 && selection->sourceTableCount == 1 && selection->sourceTables[0]) {
    SlotText(slot, selection->sourceTables[0]->name);
  } else {
    SlotText(slot, selection->name[0] ? selection->name : "Selection");
  }
  return 1;
}

// GetMetadata$(table, key): the value the table's metadata holds under the key path; the
// empty text for a key without a value or a key that is no text.
int EvalGetMetadata(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  TableRecord *t = TableFromValue(slot, row, nullptr);
  if (!t) return 0;
  const Value *key = BuiltinArgument(*top, row, 2);
  std::string text;
  if (IsStringTag(key->tag)) {
    std::string path(ValueStringLength(key) + 1, '\0');
    CopyValueString(path.data(), key, static_cast<int>(path.size()));
    path.resize(std::strlen(path.c_str()));
    const int size = GetMetadataValueSize(t, path.c_str());
    if (size > 0) {
      text.assign(static_cast<std::size_t>(size) + 1, '\0');
      if (GetTableMetadata(t, path.c_str(), size + 1, text.data())) text.resize(std::strlen(text.c_str()));
      else text.clear();
    }
  }
  SlotText(slot, text.c_str());
  return 1;
}

}  // namespace

TableRecord *TableFromValue(const Value *v, const BuiltinFunctionRow *row, int *number) {
  if (IsStringTag(v->tag)) {
    char name[kTableNameSize];
    CopyValueString(name, v, sizeof name);
    TableRecord *t = FindTable(name);
    if (!t) {
      PostTableNotOpen(kMsgTableNotOpenToUse, name);
      return nullptr;
    }
    if (number) *number = NumberOf(t);
    return t;
  }
  if (IsNumberTag(v->tag)) {
    std::int16_t n = 0;
    if (!ValueToShort(v, &n)) {
      PostBadArgument(row, 1);
      return nullptr;
    }
    if (n == 0) {
      TableRecord *last = GetLastOpenedTable();
      if (!last) {
        PostTableNotOpen(kMsgTableNotOpenToUse, "0");
        return nullptr;
      }
      if (number) *number = 1;
      return last;
    }
    int count = 0;
    for (TableRecord *r = FirstOpenTable(0); r; r = r->next) {
      if (r->hidden || r->internal) continue;
      if (++count == n) {
        if (number) *number = n;
        return r;
      }
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    PostTableNotOpen(kMsgTableNotOpenToUse, text);
    return nullptr;
  }
  PostBadArgument(row, 1);
  return nullptr;
}

void InstallTableInfoFunctions() {
  RegisterBuiltinHandler(kRowEot, EvalEotOrNumCols);
  RegisterBuiltinHandler(kRowNumCols, EvalEotOrNumCols);
  RegisterBuiltinHandler(kRowTableInfo, EvalTableInfo);
  RegisterBuiltinHandler(kRowColumnInfo, EvalColumnInfo);
  RegisterBuiltinHandler(kRowSelectionInfo, EvalSelectionInfo);
  RegisterBuiltinHandler(kRowGetMetadata, EvalGetMetadata);
}

}  // namespace cv
