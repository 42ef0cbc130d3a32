// Table, rows, row, field collection and field objects: an open table read through the table
// engine on demand. Every object keeps the table's record and its name; a record is used
// only while it is still one of the open tables under that name, so an object whose table
// was closed answers null instead of reaching a freed record.
#include <cstring>

#include "automation/automation_layer.h"
#include "automation/table_objects.h"
#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/table_record.h"

namespace cv {

namespace {

// Compares addresses only and reads just the list's own nodes, so the pointer asked about may
// belong to a record that was already freed.
bool IsInList(const TableRecord *first, const TableRecord *table) {
  for (const TableRecord *t = first; t; t = t->next)
    if (t == table) return true;
  return false;
}

// One column's description, held as a copy: it goes on answering after the table is closed, since
// no property here reads the table record.
class FieldObject final : public AutomationObject {
 public:
  FieldObject(AutomationObject *parent, const FieldDescriptor &field)
      : AutomationObject(FieldInterface()), parent_(parent), field_(field) {
    parent_->AddRef();
  }
  ~FieldObject() override { parent_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") *result = ObjectValue(GetAutomationApp());
    else if (name == "Parent") *result = ObjectValue(parent_);
    else if (name == "Type") *result = IntegerValue(field_.type, 'n');
    else if (name == "Name") *result = TextValue(SystemToUtf8(field_.name));
    else if (name == "Width") *result = IntegerValue(field_.width, 'n');
    else if (name == "DecimalPlaces") *result = IntegerValue(field_.decimals, 'n');
    return {};
  }

 private:
  AutomationObject *parent_;
  FieldDescriptor field_;
};

class FieldsObject final : public AutomationObject {
 public:
  // Copies the column descriptions once, at creation; later changes to the table do not show here.
  // A null table gives an empty collection, which TableObject relies on when its table is gone.
  FieldsObject(AutomationObject *parent, const TableRecord *table)
      : AutomationObject(FieldsInterface()), parent_(parent) {
    parent_->AddRef();
    if (!table) return;
    for (int i = 0; i < table->columnCount; ++i) {
      const ColumnInfo &c = table->columns[i];
      FieldDescriptor f{};
      std::snprintf(f.name, sizeof f.name, "%s", c.name);
      f.type = c.type;
      f.width = c.width;
      f.decimals = c.decimals;
      fields_.push_back(f);
    }
  }
  ~FieldsObject() override { parent_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(parent_);
    } else if (name == "Count") {
      *result = IntegerValue(static_cast<std::int64_t>(fields_.size()));
    } else if (name == "Item") {
      std::int64_t position = -1;
      // The upper bound has to be tested here, because CollectionPosition rejects only negative
      // numbers. With 4 fields, position 3 is the last and 4 leaves *result untouched.
      if (!fields_.empty() && CollectionPosition(args, &position) && position < static_cast<std::int64_t>(fields_.size()))
        *result = ObjectValue(new FieldObject(this, fields_[static_cast<std::size_t>(position)]));
    } else if (name == "_NewEnum") {
      *result = ObjectValue(CreateEnumVariant(this, 0));
    }
    return {};
  }

 private:
  AutomationObject *parent_;
  std::vector<FieldDescriptor> fields_;
};

// One row, known by its table and row id. No cell is kept: each Value fetches the row again, so it
// shows the table as it is at that moment.
class RowObject final : public AutomationObject {
 public:
  RowObject(AutomationObject *rows, TableRecord *table, const char *tableName, std::int32_t rowId)
      : AutomationObject(RowInterface()), rows_(rows), table_(table), rowId_(rowId) {
    rows_->AddRef();
    // The name is copied because the caller's text may not live as long as this object; a null
    // name becomes empty.
    std::snprintf(tableName_, sizeof tableName_, "%s", tableName ? tableName : "");
  }
  ~RowObject() override { rows_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(rows_);
    } else if (name == "Value" && !args.empty()) {
      std::string text;
      bool have = false;
      // A number picks the column by 0-based index, a text picks it by name; for any other type,
      // or when the lookup fails, *result stays as it was.
      if (args[0].type == 'i' || args[0].type == 'n') {
        have = ValueByIndex(static_cast<int>(args[0].integer), &text);
      } else if (args[0].type == 's') {
        have = ValueByName(Utf8ToSystem(args[0].text.c_str()), &text);
      }
      if (have) *result = TextValue(SystemToUtf8(text.c_str()));
    }
    return {};
  }

 private:
  bool ValueByName(const std::string &column, std::string *text) {
    // Has to come before FindColumn, which is handed the record itself.
    if (!IsTableStillOpen(table_, tableName_)) return false;
    int index = -1;
    if (!FindColumn(table_, column.c_str(), &index)) {
      ClearErrors();
      return false;
    }
    // This index stands for no entry of the columns array, so it is answered before ValueByIndex
    // gets to see it.
    if (index == kColumnRowId) {
      // The pseudo-column answers the row's own id.
      if (!RowExists()) return false;
      *text = std::to_string(rowId_);
      return true;
    }
    return ValueByIndex(index, text);
  }
  // Does not test whether the table is still open; ValueByName has done so before calling. Errors
  // from a missing row are cleared, so the caller just sees false.
  bool RowExists() {
    if (!AcquireTable(table_)) {
      ClearErrors();
      return false;
    }
    const bool ok = FetchRowById(table_, rowId_) != 0;
    ReleaseTable(table_);
    ClearErrors();
    return ok;
  }
  // Repeats the open test because Invoke also calls it directly with a number. The order is fixed:
  // test, acquire, fetch, format, release.
  bool ValueByIndex(int column, std::string *text) {
    if (!IsTableStillOpen(table_, tableName_)) return false;
    if (column < 0 || column >= table_->columnCount) return false;
    if (!AcquireTable(table_)) {
      ClearErrors();
      return false;
    }
    bool ok = false;
    if (FetchRowById(table_, rowId_)) {
      char buffer[512] = "";
      // The formatter is given a column but no row id, so it depends on the fetch just above. The
      // text is copied out before the table is released.
      if (FormatColumnValue(&table_->columns[column], buffer, sizeof buffer)) {
        *text = buffer;
        ok = true;
      }
    }
    // Reached whether or not the fetch and the formatting worked, so each successful AcquireTable
    // is paired with one release.
    ReleaseTable(table_);
    ClearErrors();
    return ok;
  }

  AutomationObject *rows_;
  TableRecord *table_;
  char tableName_[kTableNameSize];
  std::int32_t rowId_;
};

}  // namespace

// Stores the number even when it is negative and then returns false, so callers use *position only
// after true. The upper bound is left to them, as only they know their count.
bool CollectionPosition(const std::vector<AutomationValue> &args, std::int64_t *position) {
  if (args.empty() || (args[0].type != 'i' && args[0].type != 'n')) return false;
  *position = args[0].integer;
  return *position >= 0;
}

// Looks through both lists of open tables by address before it reads table->name, since the record
// of a closed table may be freed. The name is compared as well, in case the same address now holds
// a different table.
bool IsTableStillOpen(const TableRecord *table, const char *name) {
  if (!table || !name) return false;
  if (!IsInList(FirstOpenTable(0), table) && !IsInList(FirstOpenTable(1), table)) return false;
  return std::strncmp(table->name, name, kTableNameSize) == 0;
}

AutomationObject *CreateFieldsObject(AutomationObject *parent, const TableRecord *table) {
  return new FieldsObject(parent, table);
}

AutomationObject *CreateRowObject(AutomationObject *rows, TableRecord *table, const char *tableName,
                                  std::int32_t rowId) {
  return new RowObject(rows, table, tableName, rowId);
}

namespace {

// The rows of a table: row ids 1 .. count.
class TableRowsObject final : public AutomationObject {
 public:
  // The count is taken once, when Rows is asked for; rows added later are not reached through this
  // object, and a row that has since gone answers no value.
  TableRowsObject(AutomationObject *parent, TableRecord *table, const char *name, std::int32_t count)
      : AutomationObject(RowsInterface()), parent_(parent), table_(table), count_(count) {
    parent_->AddRef();
    std::snprintf(name_, sizeof name_, "%s", name);
  }
  ~TableRowsObject() override { parent_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &args,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(parent_);
    } else if (name == "Count") {
      *result = IntegerValue(count_);
    } else if (name == "Item") {
      std::int64_t position = -1;
      // Turns a 0-based position into a 1-based row id: with a count of 5, position 0 gives row 1
      // and position 4 gives row 5. As position is below count_, the sum still fits 32 bits.
      if (count_ > 0 && CollectionPosition(args, &position) && position < count_)
        *result = ObjectValue(CreateRowObject(this, table_, name_, static_cast<std::int32_t>(position + 1)));
    } else if (name == "_NewEnum") {
      *result = ObjectValue(CreateEnumVariant(this, 0));
    }
    return {};
  }

 private:
  AutomationObject *parent_;
  TableRecord *table_;
  char name_[kTableNameSize];
  std::int32_t count_;
};

class TableObject final : public AutomationObject {
 public:
  TableObject(AutomationObject *parent, TableRecord *table, const char *name)
      : AutomationObject(TableInterface()), parent_(parent), table_(table) {
    parent_->AddRef();
    std::snprintf(name_, sizeof name_, "%s", name);
  }
  ~TableObject() override { parent_->Release(); }
  AutomationOutcome Invoke(const AutomationMember &member, int, const std::vector<AutomationValue> &,
                           AutomationValue *result) override {
    const std::string name = member.name;
    if (name == "Application") {
      *result = ObjectValue(GetAutomationApp());
    } else if (name == "Parent") {
      *result = ObjectValue(parent_);
    } else if (name == "TableName") {
      *result = TextValue(SystemToUtf8(name_));
    } else if (name == "Rows") {
      // Looks the name up afresh instead of using table_, so Rows follows a table that was closed
      // and opened again, while Fields does not. If no table has the name, *result stays
      // untouched.
      TableRecord *now = FindTable(name_);
      if (now) *result = ObjectValue(new TableRowsObject(this, now, now->name, GetTableRowCount(now)));
      // Invoke returns an empty outcome, so an error from the lookup must not stay behind on the
      // stack.
      ClearErrors();
    } else if (name == "Fields") {
      TableRecord *now = FindTable(name_);
      // The table closed and opened again under the name is not the one this object was
      // made for: no fields.
      *result = ObjectValue(CreateFieldsObject(this, now == table_ && IsTableStillOpen(table_, name_) ? table_ : nullptr));
      ClearErrors();
    }
    return {};
  }

 private:
  AutomationObject *parent_;
  TableRecord *table_;
  char name_[kTableNameSize];
};

}  // namespace

// Gives null when no table is open under the name, and leaves no error posted for it.
AutomationObject *CreateTableObject(AutomationObject *parent, const char *name) {
  if (!name || !parent) return nullptr;
  TableRecord *table = FindTable(name);
  ClearErrors();
  if (!table) return nullptr;
  // Passes the record's own spelling of the name, not the caller's, because IsTableStillOpen later
  // compares the two exactly.
  return new TableObject(parent, table, table->name);
}

}  // namespace cv
