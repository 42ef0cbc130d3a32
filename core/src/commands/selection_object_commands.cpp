// Smooth, Unsmooth, Convert to Regions and Convert to Polylines: the selected objects of
// the front map's editable layer (or of the front layout) are read one by one, changed,
// and stored back into their rows inside one table operation, so that one Undo takes the
// whole change back and the windows redraw the rows as after any other edit.
#include "commands/selection_object_commands.h"

#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "windows/layout/layout_window.h"
#include "windows/map/map_window.h"
#include "objects/object_processing.h"
#include "objects/object_record.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "tables/row_id_list.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The selected rows when the window lets them be changed: in a map, the selection must lie
// in its editable layer; in a layout, in the layout's own table. 0 (with the message) when
// they cannot be changed, or when nothing is selected (no message: nothing to do).
int ChangeableSelection(FwObject window, OperationRows *rows, bool *none) {
  *none = false;
  if (MapWindowRecord *map = GetMapRecord(window)) {
    LayerRecord *layer = GetEditableLayer(window, map);
    if (!GetSelectedOperationRows(rows)) {
      *none = true;
      return 0;
    }
    if (!layer || !(layer->flags & kLayerEditable)) {
      PostError(4, kMsgTableCannotChange, nullptr, nullptr);
      return 0;
    }
    return 1;
  }
  if (TableRecord *layout = GetLayoutTable(window)) {
    if (!GetSelectedOperationRows(rows) || rows->table != layout) {
      *none = true;
      return 0;
    }
    return 1;
  }
  PostError(4, kMsgNeedsMapOrLayout, nullptr, nullptr);
  return 0;
}

// Reads each selected row's object, lets change make the new one (null: the row is left as
// it is) and stores it, all in one operation of the kind. Stops at the first failed store.
template <class Change>
int ChangeSelectedObjects(TableRecord *table, const RowIdList &list, int kind, Change change) {
  TableOperationScope operation(kind);
  int ok = 1;
  RowIdList rows = list;
  RowIdCursor cursor{};
  for (std::int32_t id = RowIdListNext(&rows, 1, &cursor); id > 0 && ok; id = RowIdListNext(&rows, 0, &cursor)) {
    if (!FetchRowById(table, id)) continue;
    char name[64];
    ObjectHandle read = nullptr;
    if (!GetRowObjectTypeName(table, name, sizeof name, &read) || !read) {
      if (read) FreeObject(&read);
      continue;  // a row without an object
    }
    ObjectHandle made = change(LockObject(read));
    UnlockObject(read);
    if (made) {
      ok = StoreRowObject(table, id, LockObject(made), kind, nullptr, -2);
      UnlockObject(made);
      if (made != read) FreeObject(&made);
    }
    FreeObject(&read);
  }
  return operation.End(ok);
}

}  // namespace

int SetSelectedPolylinesSmooth(FwObject window, int on) {
  OperationRows rows;
  bool none = false;
  if (!ChangeableSelection(window, &rows, &none)) {
    if (!none) return 0;
    PostError(4, kMsgNoPolylineSelected, nullptr, nullptr);
    return 0;
  }
  bool polyline = false;
  const std::uint32_t want = on > 0 ? 1u : 0u;
  const int ok = ChangeSelectedObjects(rows.table, rows.rows, want ? kOperationSmooth : kOperationUnsmooth,
                                       [&](ObjectRecord *o) -> ObjectHandle {
                                         if (!o || o->type != kObjPolyline) return nullptr;
                                         polyline = true;
                                         if ((o->u.poly.polyFlags & 1u) == want) return nullptr;
                                         o->u.poly.polyFlags = (o->u.poly.polyFlags & ~1u) | want;
                                         return o;
                                       });
  if (!polyline) {
    PostError(4, kMsgNoPolylineSelected, nullptr, nullptr);
    return 0;
  }
  return ok;
}

int ConvertSelectionObjects(FwObject window, int toRegion) {
  OperationRows rows;
  bool none = false;
  if (!ChangeableSelection(window, &rows, &none)) return none ? 1 : 0;
  const int want = toRegion ? kObjRegion : kObjPolyline;
  return ChangeSelectedObjects(rows.table, rows.rows, kOperationConvert, [&](ObjectRecord *o) -> ObjectHandle {
    if (!o || o->type == want || !CanConvertToPoly(o->type)) return nullptr;
    return ConvertToPolyObjectDefault(o, toRegion);
  });
}

namespace {

int SelectionObjectMenuCommand(long id) {
  switch (id) {
    case kCmdSmooth: return SetSelectedPolylinesSmooth(GetFrontWindow(), 1);
    case kCmdUnsmooth: return SetSelectedPolylinesSmooth(GetFrontWindow(), 0);
    case kCmdConvertToRegions: return ConvertSelectionObjects(GetFrontWindow(), 1);
    case kCmdConvertToPolylines: return ConvertSelectionObjects(GetFrontWindow(), 0);
    default: return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallSelectionObjectCommands() {
  AddMenuCommandHandler(SelectionObjectMenuCommand);
}

}  // namespace cv
