// Rows appended with their values in hand: the step of an Insert without the statement,
// the expressions and the per-row operation around it.
#include "tables/edits/row_appender.h"

#include "tables/edits/edit_store.h"
#include "tables/edits/edit_store_internal.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/table_hooks.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// A text column keeps its string buffer and only gets a terminator at the front, so the buffer
// serves the next row too. Other values are freed if they own a block, then reset to a bare value
// of the column's type.
void EmptyColumn(FieldDef *c) {
  if (c->type == kTagChar) {
    if (char *text = GetValueString(&c->value)) {
      text[0] = '\0';
      return;
    }
  }
  if (IsOwnedBlockTag(c->value.tag)) FreeValue(&c->value);
  c->value = Value{};
  c->value.tag = c->type;
  // Hour -1 lies outside the clock, so an empty time cannot be taken for midnight.
  if (c->type == kTagTime) c->value.u.time.hour = -1;
  if (c->type == kTagDateTime) c->value.u.dateTime.time.hour = -1;
}

}  // namespace

int BeginRowAppend(RowAppender *a, TableRecord *table) {
  *a = RowAppender{};
  if (!table || table->memberCount < 1 || !table->members[0] || table->access != kAccessWritable) {
    PostError(4, kMsgTableCannotChange, nullptr, nullptr);
    return 0;
  }
  TableStorage *s = table->members[0];
  if (!MarkTableEdited(s, kOperationInsert)) return 0;
  a->columns = NewColumnBuffers(s, &a->count);
  // A null buffer is a failure only when the table has fields.
  if (s->fieldCount > 0 && !a->columns) return 0;
  // Set last: after a failed begin, storage stays null, so appending refuses and ending notifies
  // nobody.
  a->table = table;
  a->storage = s;
  return 1;
}

int AppendRowValues(RowAppender *a, const Value *values, int count) {
  if (!a->storage) return 0;
  for (int i = 0; i < a->count; ++i) {
    FieldDef &f = a->columns[i];
    // The buffer is reused, so unsupplied columns must be emptied or they would repeat the
    // previous row. With 4 columns and count 2, columns 2 and 3 are emptied.
    if (i >= count || values[i].tag == kTagNone) {
      EmptyColumn(&f);
      continue;
    }
    Value converted{};
    if (!ConvertValueToTag(&converted, &values[i], f.type, static_cast<std::uint8_t>(f.width))) {
      // The conversion said what went wrong; the user is told which value and column.
      char shown[256] = "";
      ValueToText(&values[i], shown, sizeof shown, -1);
      PostError(4, kMsgValueNotForColumn, shown, f.name);
      return 0;
    }
    LoadColumnValue(&f, converted);
    FreeValue(&converted);
  }
  const std::int32_t id = NextNewRowId(a->storage);
  if (!ApplyRowEdit(a->storage, id, kEditAppendRow, a->columns, nullptr)) {
    PostError(4, kMsgRowEditNotRecorded, a->table->name, nullptr);
    return 0;
  }
  ++a->appended;
  return 1;
}

void EndRowAppend(RowAppender *a) {
  if (a->columns) FreeColumnBuffers(&a->columns, a->count);
  // One notification covers the whole batch, including rows appended before a later one was
  // refused.
  if (a->appended > 0 && a->storage) {
    TableEvents().storageRowsChanged.Notify(a->storage);
  }
  *a = RowAppender{};
}

}  // namespace cv
