// Paste into a browser: rows of text from the clipboard (what Copy puts there, or text
// from another program) become new rows of the browser's table. Each line is a row, a tab
// separates two values, the values go to the table's columns in order; missing values
// stay empty and extra ones are dropped. Every value is read before anything is added: one
// that does not read as its column's type refuses the whole paste, so a paste never leaves
// half its rows behind. The rows are added as one table operation, taken back by one Undo.
// Rows copied with their objects bring them along when the table takes objects. A map's
// Paste adds rows the same way into its editable layer's table.
#include <cstring>
#include <string>
#include <vector>

#include "windows/browser/browser_row_commands.h"
#include "windows/browser/browser_window.h"
#include "windows/clipboard_copy.h"
#include "coordsys/coordsys.h"
#include "tables/edits/edit_store.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "windows/map/map_window.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"
#include "tables/edits/row_edit.h"
#include "foundation/value.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

// A pasted value is cut to this many bytes (never in the middle of a character).
constexpr std::size_t kPasteFieldLimit = 254;

// The rows a copy of rows put there ("CVte"), else plain text.
std::string ClipboardText() {
  std::size_t size = 0;
  const char *data =
      static_cast<const char *>(GetClipboardFormatData(kFwClipboardNamed, kClipFormatTextObjects, &size));
  if (!data) data = static_cast<const char *>(GetClipboardFormatData(kFwClipboardText, nullptr, &size));
  return data ? std::string(data, strnlen(data, size)) : std::string();
}

// The copied rows' objects, when the table takes objects, moved into the table's system;
// one per pasted row, null for none. An empty list when the clipboard holds none.
int ReadPastedObjects(TableRecord *t, std::vector<ObjectHandle> *objects) {
  CoordSys tableCs{};
  if (!IsTableMappable(t) || !GetTableCoordSys(t, &tableCs)) return 1;
  CoordSys cs{};
  if (!ReadClipboardObjects(objects, &cs)) return GetErrorCode() == 0;
  CoordTransform transform;
  InitCoordTransform(&transform, &cs, &tableCs);
  for (ObjectHandle h : *objects)
    if (h) TransformObject(h, &transform);
  return 1;
}

void FreeObjects(std::vector<ObjectHandle> *objects) {
  for (ObjectHandle &h : *objects)
    if (h) FreeObject(&h);
  objects->clear();
}

// Lines end with a carriage return and line feed, or either alone; a last line without
// an end counts, an empty text after the last end does not.
std::vector<std::vector<std::string>> SplitRows(const std::string &text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    rows.push_back(std::move(fields));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    at = end + 1;
  }
  return rows;
}

void CutField(std::string *field) {
  if (field->size() <= kPasteFieldLimit) return;
  std::size_t n = kPasteFieldLimit;
  // Never half a multibyte character: back up to the start of the one that would be cut.
  while (n > 0 && (static_cast<unsigned char>((*field)[n]) & 0xC0) == 0x80) --n;
  field->resize(n);
}

struct PasteColumn {
  int field = -1;   // the storage's field the table column writes (-1: not writable)
  const ColumnInfo *column = nullptr;
};

void FreeAssignmentRows(std::vector<std::vector<ColumnAssignment>> *rows) {
  for (auto &row : *rows)
    for (ColumnAssignment &a : row) FreeValue(&a.value);
  rows->clear();
}

std::string LineNumber(std::size_t n) { return std::to_string(n); }

}  // namespace

int TableTakesPastedRows(TableRecord *t) {
  if (!t) return 0;
  if (t->storageClass == kClassView || t->access == kAccessReadOnly || (t->access & kAccessNoRowEdit) ||
      t->memberCount < 1) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  return 1;
}

int PasteRowsIntoTable(TableRecord *t, int textRows, int objectRows, std::vector<std::int32_t> *added) {
  if (!TableTakesPastedRows(t)) return 0;
  const std::vector<std::vector<std::string>> lines =
      textRows ? SplitRows(ClipboardText()) : std::vector<std::vector<std::string>>();
  if (lines.empty() && !objectRows) {
    PostError(4, kMsgPasteNothing, nullptr, nullptr);
    return 0;
  }
  TableStorage *storage = t->members[0];
  std::vector<PasteColumn> columns(static_cast<std::size_t>(std::max(0, t->columnCount)));
  for (int c = 0; c < t->columnCount; ++c) {
    void *reference = nullptr;
    std::uint8_t field = 0;
    columns[static_cast<std::size_t>(c)].column = &t->columns[c];
    const auto *code = static_cast<const ExpressionCode *>(t->columns[c].code);
    if (code && GetSingleColumnRef(code, &reference, &field) && reference == storage)
      columns[static_cast<std::size_t>(c)].field = field;
  }
  // Every value is read first; nothing is added unless all of them read.
  std::vector<std::vector<ColumnAssignment>> rows;
  for (std::size_t r = 0; r < lines.size(); ++r) {
    std::vector<ColumnAssignment> assignments;
    for (std::size_t c = 0; c < columns.size() && c < lines[r].size(); ++c) {
      if (columns[c].field < 0) continue;
      const ColumnInfo &info = *columns[c].column;
      std::string text = lines[r][c];
      CutField(&text);
      if (text.find_first_not_of(" \t") == std::string::npos) continue;  // stays empty
      Value value{};
      const int limit = info.width > 0 ? info.width : static_cast<int>(kPasteFieldLimit);
      if (!TextReadsAs(text, info.type) ||
          !ValueFromTextCore(text.c_str(), info.type, limit, info.decimals, 1, &value, 1)) {
        FreeValue(&value);
        for (ColumnAssignment &a : assignments) FreeValue(&a.value);
        FreeAssignmentRows(&rows);
        ClearErrors();
        const std::string where = LineNumber(r + 1) + ": \"" + text + "\"";
        PostError(4, kMsgPasteValueNotRead, where.c_str(), info.name);
        return 0;
      }
      ColumnAssignment a{};
      a.column = columns[c].field;
      a.kind = kAssignConstant;
      a.value = value;
      assignments.push_back(a);
    }
    rows.push_back(std::move(assignments));
  }
  std::vector<ObjectHandle> objects;
  if (!ReadPastedObjects(t, &objects)) {
    FreeAssignmentRows(&rows);
    return 0;
  }
  // Objects copied without rows of text (from a layout, or into a table whose rows are
  // not taken from the text) get rows of their own.
  if (objectRows && objects.size() > rows.size()) rows.resize(objects.size());
  if (rows.empty()) {
    FreeObjects(&objects);
    PostError(4, kMsgPasteNothing, nullptr, nullptr);
    return 0;
  }
  std::vector<std::int32_t> made;
  int ok = 1;
  {
    TableOperationScope operation(kOperationInsert);
    for (std::size_t r = 0; r < rows.size() && ok; ++r) {
      std::vector<ColumnAssignment> &row = rows[r];
      std::int32_t newRowId = 0;
      if (!CopyRows(t, row.empty() ? nullptr : row.data(), static_cast<int>(row.size()), nullptr, 0,
                    &newRowId)) {
        ok = 0;
        break;
      }
      made.push_back(newRowId);
      // The row's object goes with it, in the same operation.
      if (r < objects.size() && objects[r] && !StoreRowObject(t, newRowId, objects[r], 1, nullptr, 0)) ok = 0;
    }
    ok = operation.End(ok);
  }
  FreeAssignmentRows(&rows);
  FreeObjects(&objects);
  if (!ok) {
    // A row the table refused: what was added before it goes again, so that the paste is
    // whole or nothing.
    SavedErrors saved;
    SaveErrors(&saved);
    if (HasUndoOperation() && UndoTable() == storage) RunUndo();
    RestoreErrors(&saved);
    return 0;
  }
  if (added) *added = std::move(made);
  return 1;
}

int PasteBrowserRows(FwObject window, BrowserRecord *b) {
  if (!b || !b->table) return 0;
  TableRecord *t = b->table;
  if (!IsBrowserEditable(b)) {
    PostError(4, kMsgTableNotUsable, t->name, nullptr);
    return 0;
  }
  const int ok = PasteRowsIntoTable(t, 1, 0, nullptr);
  if (IsWindowInList(window)) {
    const std::int32_t count = std::max(0, GetTableRowCount(t));
    ScrollBrowserTo(window, b, b->firstColumn, count);
    RedrawBrowser(window);
  }
  return ok;
}

}  // namespace cv
