// Editing a browser's cells in place: the edit opens on a cell with its formatted value,
// keys change the text, and a commit reads the text as a value of the column's type and
// writes it through the table engine's row update, as a pending edit of the table (undone
// by Rollback, kept by Commit). A text that does not read as the column's type is never
// written: the edit stays open on it and the errors say why.
#include <algorithm>
#include <cstring>

#include "windows/browser/browser_window.h"
#include "windows/browser/browser_row_commands.h"
#include "foundation/error_stack.h"
#include "foundation/date_time.h"
#include "language/expressions/expression.h"
#include "foundation/mbstring.h"
#include "foundation/numbers.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The types a cell edit can read back from its text.
bool IsEditableTag(unsigned tag) {
  switch (tag) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 10: case 16: case 21:
    case 24: case 37: case 38: case 39:
      return true;
    default:
      return false;
  }
}

bool IsNumericTag(unsigned tag) { return tag == 2 || tag == 3 || tag == 4 || tag == 8 || tag == 39; }

bool OnlyBlanksFrom(const char *end) {
  if (!end) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == 0;
}

}  // namespace

// Whether the whole text reads as a value of the type: the value readers stop at the
// first character that does not fit and keep what they read before it, so "12x" would
// otherwise be written as 12.
bool TextReadsAs(const std::string &text, unsigned tag) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return true;  // an empty cell
  char work[300];
  strcpyn(work, text.c_str(), sizeof work);
  switch (tag) {
    case 2: case 8: {
      double d = 0;
      return OnlyBlanksFrom(ParseDoubleEx(work, &d, 1));
    }
    case 3: {
      std::int32_t n = 0;
      return OnlyBlanksFrom(ParseLongEx(work, &n, 1));
    }
    case 4: {
      std::int16_t n = 0;
      return OnlyBlanksFrom(ParseShortEx(work, &n, 1));
    }
    case 39: {
      std::int64_t n = 0;
      return OnlyBlanksFrom(ParseInt64Ex(work, &n, 1));
    }
    case 5: {
      DateRec d{};
      const char *end = nullptr;
      return ParseDateTextCore(work, &d, &end) != nullptr && OnlyBlanksFrom(end);
    }
    case 37: {
      TimeRec t{};
      return ParseTimeText(work, &t) != nullptr;
    }
    case 38: {
      DateTimeRec t{};
      return ParseDateTimeText(work, &t) != nullptr;
    }
    case 6: {
      std::string word = text.substr(first);
      while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.pop_back();
      for (char &c : word) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
      return word == "T" || word == "F" || word == "Y" || word == "N" || word == "1" || word == "0" ||
             word == "TRUE" || word == "FALSE" || word == "YES" || word == "NO";
    }
    default:
      return true;
  }
}

namespace {

void TrimTrailingBlanks(std::string *text) {
  while (!text->empty() && (text->back() == ' ' || text->back() == '\t')) text->pop_back();
}

// The row made current (the table acquired by the caller); 0 when it cannot be read.
int FetchEditRow(BrowserRecord *b, std::int32_t row) {
  if (row < 1 || row > b->rowCount) return 0;
  if (FetchBrowserRow(b, row, nullptr)) return 1;
  ClearErrors();
  return 0;
}

void CloseEdit(BrowserRecord *b) {
  b->editRow = b->editColumn = -1;
  b->editText.clear();
  b->startText.clear();
  b->editCaret = 0;
  b->editAllSelected = false;
}

// Writes the value into the table column the browser column reads; 0 (posted) when the
// column is not a plain column of a table the browser's table is made of, or that table
// refuses the change. Through a query the edit lands in the base table it reads, as a
// pending edit of that table.
int WriteCellValue(BrowserRecord *b, int column, std::int32_t row, const Value &value) {
  const ColumnInfo &c = b->columns[static_cast<std::size_t>(column)];
  void *reference = nullptr;
  std::uint8_t field = 0;
  const auto *code = static_cast<const ExpressionCode *>(c.code);
  TableRecord *t = b->table;
  TableStorage *storage = nullptr;
  if (code && GetSingleColumnRef(code, &reference, &field))
    for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m)
      if (t->members[m] && t->members[m] == reference) storage = t->members[m];
  if (!storage || field >= storage->fieldCount) {
    PostError(4, kMsgBrowserCellNotWritable, c.name, nullptr);
    return 0;
  }
  // The table shown and the base table written must both take row edits.
  const TableRecord *base = storage->owner;
  const auto refuses = [](const TableRecord *r) {
    return r && (r->access == kAccessReadOnly || (r->access & kAccessNoRowEdit) || r->noUserEdit);
  };
  // A join is read-only as a table; the table it joins decides for its own rows.
  if ((!IsJoinOfTables(t) && refuses(t)) || refuses(base) || storage->access == kAccessReadOnly ||
      (storage->access & kAccessNoRowEdit) || t->noUserEdit) {
    PostTableNotChangeable(base ? base : t);
    return 0;
  }
  ColumnAssignment a{};
  a.column = field;
  a.kind = kAssignConstant;
  a.value = value;
  return UpdateRows(t, storage, &a, 1, row, 0, 0);
}

}  // namespace

int IsCellEditable(const BrowserRecord *b, int column) {
  if (!b || b->readOnly || !b->table || b->table->noUserEdit) return 0;
  if (column < 0 || column >= static_cast<int>(b->columns.size())) return 0;
  const ColumnInfo &c = b->columns[static_cast<std::size_t>(column)];
  return c.editable && IsEditableTag(c.type) ? 1 : 0;
}

int IsCellEditOpen(const BrowserRecord *b) { return b && b->editRow >= 1 && b->editColumn >= 0; }

int BeginCellEdit(FwObject window, BrowserRecord *b, std::int32_t row, std::int32_t column) {
  if (IsCellEditOpen(b) && !EndCellEdit(window, b, 1)) return 0;
  if (!IsCellEditable(b, column) || row < 1 || row > b->rowCount) return 0;
  // The cell comes into view first.
  std::int32_t firstRow = b->firstRow, firstColumn = b->firstColumn;
  if (row < b->firstRow) firstRow = row;
  else if (row >= b->lastRow && b->lastRow >= b->firstRow) firstRow = b->firstRow + (row - b->lastRow) + 1;
  if (column < b->firstColumn) firstColumn = column;
  else if (column > b->lastColumn) firstColumn = column;
  if (firstRow != b->firstRow || firstColumn != b->firstColumn)
    ScrollBrowserTo(window, b, firstColumn, firstRow);
  if (!AcquireTable(b->table)) return 0;
  int ok = 0;
  if (FetchEditRow(b, row)) {
    char text[256] = "";
    ok = FormatColumnValueEx(&b->columns[static_cast<std::size_t>(column)], text, sizeof text, 1);
    if (ok) {
      b->editRow = row;
      b->editColumn = column;
      b->editText = text;
      TrimTrailingBlanks(&b->editText);
      b->startText = b->editText;
      b->editCaret = static_cast<std::int32_t>(b->editText.size());
      b->editAllSelected = true;
    } else {
      ClearErrors();
    }
  }
  ReleaseTable(b->table);
  RedrawBrowser(window);
  return ok;
}

int EndCellEdit(FwObject window, BrowserRecord *b, int commit) {
  if (!IsCellEditOpen(b)) return 1;
  std::string text = b->editText;
  TrimTrailingBlanks(&text);
  const bool changed = text != b->startText;
  if (commit && changed) {
    const ColumnInfo &c = b->columns[static_cast<std::size_t>(b->editColumn)];
    // The box holds as many characters as the column's width (numbers a separator more
    // every three digits): a longer text is refused rather than cut.
    int limit = c.width > 0 ? c.width : 254;
    if (IsNumericTag(c.type)) limit = c.width > 0 ? c.width + (c.width - 1) / 3 : 40;
    Value value{};
    const bool tooLong = (c.type == 1 || c.type == 16) && static_cast<int>(text.size()) > limit;
    if (tooLong || !TextReadsAs(text, c.type) ||
        !ValueFromTextCore(text.c_str(), c.type, limit, c.decimals, 1, &value, 1)) {
      FreeValue(&value);
      PostError(4, kMsgBrowserValueNotRead, text.c_str(), c.name);
      RedrawBrowser(window);
      return 0;
    }
    const std::int32_t row = b->editRow;
    const int column = b->editColumn;
    if (b->commitCell) {
      // The owner makes the change (the district browser renames its district); the edit
      // closes whether or not it was taken.
      std::int32_t rowId = 0;
      if (AcquireTable(b->table)) {
        if (!FetchBrowserRow(b, row, &rowId)) rowId = 0;
        ReleaseTable(b->table);
      }
      CloseEdit(b);
      const int taken = rowId > 0 && b->commitCell(window, rowId, column, value);
      FreeValue(&value);
      if (IsWindowInList(window)) RedrawBrowser(window);
      return taken;
    }
    const int written = WriteCellValue(b, column, row, value);
    FreeValue(&value);
    if (!written) {
      RedrawBrowser(window);
      return 0;
    }
  }
  CloseEdit(b);
  if (IsWindowInList(window)) RedrawBrowser(window);
  return 1;
}

void DropCellEdit(BrowserRecord *b) {
  if (b) CloseEdit(b);
}

int EditNextCell(FwObject window, BrowserRecord *b, int forward) {
  std::int32_t row = b->editRow;
  std::int32_t column = b->editColumn;
  if (!EndCellEdit(window, b, 1)) return 0;
  if (!b->table || b->rowCount < 1 || !AcquireTable(b->table)) return 0;
  const int columns = static_cast<int>(b->columns.size());
  bool editable = false;
  for (int c = 0; c < columns; ++c) editable = editable || IsCellEditable(b, c);
  // Every cell is visited at most once: rows that cannot be read (deleted ones, rows gone
  // from a view) are passed over, and when none can be read the search ends.
  const long long limit = static_cast<long long>(b->rowCount + 1) * (columns + 1);
  bool found = false;
  for (long long step = 0; editable && step < limit; ++step) {
    if (forward) {
      if (++column >= columns) {
        column = 0;
        row = row >= b->rowCount ? 1 : row + 1;
        if (!FetchEditRow(b, row)) {
          column = columns;  // the next step goes on to the next row
          continue;
        }
      }
    } else {
      if (--column < 0) {
        column = columns - 1;
        row = row <= 1 ? b->rowCount : row - 1;
        if (!FetchEditRow(b, row)) {
          column = -1;
          continue;
        }
      }
    }
    if (IsCellEditable(b, column)) {
      found = true;
      break;
    }
  }
  ReleaseTable(b->table);
  if (!found) {
    RedrawBrowser(window);
    return 1;
  }
  return BeginCellEdit(window, b, row, column);
}

}  // namespace cv
