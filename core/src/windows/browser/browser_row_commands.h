// The Edit menu's Cut, Copy and Clear and the Delete key on the rows a browser shows
// selected.
#pragma once

#include <string>

#include "browser_window.h"

namespace cv {

// The selection's rows are rows of the browser's table (its markers show them).
int BrowserShowsSelection(const BrowserRecord *record);
// The user may change the browser's rows.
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
// being edited, else on the selected rows (Paste of anything but a cell's text is left
// to the commands behind). 1 done, 0 failed, -1 not the browser's to do.
int BrowserEditCommand(FwObject window, BrowserRecord *record, int id);

// The grid options dialog (command 703): the grid lines through a Set Browse statement and
// the window's display quality through Set Window. 1 done (also when cancelled).
int RunBrowserGridDialog(FwObject window, BrowserRecord *record);

}  // namespace cv
