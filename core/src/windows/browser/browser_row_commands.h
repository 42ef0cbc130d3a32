// The Edit menu's Cut, Copy and Clear and the Delete key on the rows a browser shows
// selected.
#pragma once

#include <string>

#include "windows/browser/browser_window.h"

namespace cv {

// The selection's rows are rows of the browser's table (its markers show them).
int BrowserShowsSelection(const BrowserRecord *record);
// The user may add, paste and delete the browser's rows (a join's cells edit, its rows stay).
int IsBrowserEditable(const BrowserRecord *record);
// The selected rows as clipboard text: values separated by tabs, each row ended by a
// carriage return and a line feed. 1 done.
int ComposeSelectedRowsText(std::string *out);
// Copy: the selected rows as text on the clipboard. 0 when the browser shows none.
int CopyBrowserSelection(const BrowserRecord *record);
// Clear and the Delete key: the selected rows are deleted by a Delete statement (undone
// by Undo). 0 when the browser shows none or may not change its rows.
int DeleteBrowserSelection(const BrowserRecord *record);

// Cut (202), Copy (203), Paste (204) and Clear (205) in a browser: on the text of a cell
// being edited, else on the selected rows (Paste adds the clipboard's rows of text; a
// clipboard without text is left to the commands behind). 1 done, 0 failed, -1 not the browser's to do.
int BrowserEditCommand(FwObject window, BrowserRecord *record, int id);

// Undo (201), Cut, Copy, Paste, Clear and Select All (303) on the text of the cell being
// edited. 1 done; 0 when no cell is edited or there is nothing to do (Undo with the text as
// it started).
int CellEditTextCommand(FwObject window, BrowserRecord *record, int id);

// Whether the whole text (blanks around it aside) reads as a value of the column type tag;
// an empty text reads as an empty value of any type.
bool TextReadsAs(const std::string &text, unsigned tag);

// Paste with no cell being edited: the clipboard's rows of text (a tab between two values,
// a line break after each row, values in the order of the table's columns) become new rows
// of the browser's table, all as one edit that Undo takes back. A value that does not read
// as its column's type refuses the whole paste (posted, nothing added). 1 done.
int PasteBrowserRows(FwObject window, BrowserRecord *record);

// The grid options dialog (command 703): the grid lines through a Set Browse statement and
// the window's display quality through Set Window. 1 done (also when cancelled).
int RunBrowserGridDialog(FwObject window, BrowserRecord *record);

}  // namespace cv
