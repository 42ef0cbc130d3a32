// What the Edit menu and the Delete key do to the rows a browser shows selected: Copy puts
// the selected rows on the clipboard as text (each value, a tab between two, a carriage
// return and line feed after each row) and their objects, Clear and the Delete key delete
// them, Cut does both. The deletion runs as the statement a user would type, so it is echoed, recorded
// and undone by Undo like any other edit of the table.
#include "windows/browser/browser_row_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "windows/browser/browser_window.h"
#include "windows/clipboard_copy.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "windows/map/map_window.h"
#include "tables/open_tables.h"
#include "platform/framework/fw_window_services.h"
#include "queries/queries.h"
#include "tables/rows/row_fetch.h"
#include "foundation/value.h"

namespace cv {

namespace {

// One value as the clipboard text carries it (at most 255 bytes; tabs and line breaks of
// a text would start a new field or row: they go as blanks).
std::string ClipboardValueText(const ColumnInfo &column) {
  Value v{};
  if (!EvaluateColumnExpression(&column, &v)) {
    ClearErrors();
    return std::string();
  }
  char text[256] = "";
  ValueToTextCore(&v, text, 255, column.decimals, 1);
  FreeValue(&v);
  for (char *c = text; *c; ++c)
    if (*c == '\t' || *c == '\r' || *c == '\n') *c = ' ';
  return text;
}

}  // namespace

int BrowserShowsSelection(const BrowserRecord *b) { return b && TableHoldsSelection(b->table); }

int IsBrowserEditable(const BrowserRecord *b) {
  return b && b->table && !b->readOnly && !b->fixedRows && !b->table->noUserEdit;
}

int ComposeSelectedRowsText(std::string *out) {
  out->clear();
  TableRecord *t = ResolveSelectionTable();
  if (!t || !AcquireTable(t)) return 0;
  const std::int32_t rows = GetTableRowCount(t);
  for (std::int32_t row = 1; row <= rows; ++row) {
    if (!FetchRow(t, kFetchRow, row)) {
      // A row deleted since it was selected has nothing to copy.
      ClearErrors();
      continue;
    }
    for (int c = 0; c < t->columnCount; ++c) {
      *out += ClipboardValueText(t->columns[c]);
      *out += c + 1 < t->columnCount ? "\t" : "\r\n";
    }
  }
  ReleaseTable(t);
  return 1;
}

int CopyBrowserSelection(const BrowserRecord *b) {
  if (!BrowserShowsSelection(b)) return 0;
  // The rows as text, with their objects when the table has them.
  return CopyToClipboard(kCopyEveryFormat);
}

int DeleteBrowserSelection(const BrowserRecord *b) {
  if (!IsBrowserEditable(b) || !BrowserShowsSelection(b)) return 0;
  return RunStatementText("Delete From Selection", 1);
}

int CellEditTextCommand(FwObject window, BrowserRecord *b, int id) {
  if (!IsCellEditOpen(b)) return 0;
  // The edit's text is either selected whole (as the edit opens) or has a caret and no
  // selection: Cut and Copy take the selected text, Paste and Clear replace it.
  std::string &text = b->editText;
  const bool all = b->editAllSelected;
  switch (id) {
    case 201:
      if (text == b->startText) return 0;
      text = b->startText;
      b->editCaret = static_cast<std::int32_t>(text.size());
      b->editAllSelected = true;
      break;
    case 202: case 203:
      if (all && !text.empty()) {
        EmptyFwClipboard();
        SetClipboardFormatData(kFwClipboardText, nullptr, text.c_str(), text.size() + 1);
      }
      if (id == 202 && all) {
        text.clear();
        b->editCaret = 0;
        b->editAllSelected = false;
      }
      break;
    case 204: {
      std::size_t size = 0;
      const char *data = static_cast<const char *>(GetClipboardFormatData(kFwClipboardText, nullptr, &size));
      std::string pasted = data ? std::string(data, strnlen(data, size)) : std::string();
      // A cell holds one line.
      const std::size_t end = pasted.find_first_of("\t\r\n");
      if (end != std::string::npos) pasted.resize(end);
      if (all) text.clear();
      const std::size_t caret = std::min(text.size(), static_cast<std::size_t>(std::max(0, b->editCaret)));
      text.insert(caret, pasted);
      b->editCaret = static_cast<std::int32_t>(caret + pasted.size());
      b->editAllSelected = false;
      break;
    }
    case 205:
      if (all) {
        text.clear();
        b->editCaret = 0;
      } else if (b->editCaret >= 0 && b->editCaret < static_cast<std::int32_t>(text.size())) {
        text.erase(static_cast<std::size_t>(b->editCaret), 1);
      }
      b->editAllSelected = false;
      break;
    case 303:
      b->editAllSelected = true;
      b->editCaret = static_cast<std::int32_t>(text.size());
      break;
    default:
      return 0;
  }
  RedrawBrowser(window);
  return 1;
}

int OfferBrowserEditKey(FwObject window, int virtualKey, int modifiers) {
  BrowserRecord *b = GetBrowserRecord(window);
  // Ctrl alone with a letter: the edit's own keys.
  if (!IsCellEditOpen(b) || (modifiers & 7) != 2) return 0;
  switch (virtualKey) {
    case 'A': return CellEditTextCommand(window, b, 303);
    case 'C': return CellEditTextCommand(window, b, 203);
    case 'V': return CellEditTextCommand(window, b, 204);
    case 'X': return CellEditTextCommand(window, b, 202);
    // With nothing typed to take back, Ctrl+Z is Undo's as ever (the table's last edit).
    case 'Z': return CellEditTextCommand(window, b, 201);
    default: return 0;
  }
}

int BrowserEditCommand(FwObject window, BrowserRecord *b, int id) {
  // The commands work on the text of a cell being edited.
  if (IsCellEditOpen(b)) {
    CellEditTextCommand(window, b, id);
    return 1;
  }
  switch (id) {
    case 202: return CopyBrowserSelection(b) && DeleteBrowserSelection(b) ? 1 : 0;
    case 203: return CopyBrowserSelection(b);
    case 204: {
      // A copied window comes first (Paste makes the window again); then rows of text;
      // anything else on the clipboard is left to the commands behind.
      if (HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) return -1;
      std::size_t size = 0, rows = 0;
      if ((!GetClipboardFormatData(kFwClipboardText, nullptr, &size) || size == 0) &&
          (!GetClipboardFormatData(kFwClipboardNamed, kClipFormatTextObjects, &rows) || rows == 0))
        return -1;
      return PasteBrowserRows(window, b);
    }
    case 205: return DeleteBrowserSelection(b);
    default: return -1;
  }
}

}  // namespace cv
