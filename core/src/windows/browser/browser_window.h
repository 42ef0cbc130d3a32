// The browser window (type 2): the rows of one open table as a grid, one line per row and
// one cell per browser column, a header line with the column names and a strip of row
// markers at the left. The record keeps only what the visible part needs: the columns
// (compiled expressions), the first visible row and column, the measures of the font and
// a cache of the visible rows' ids and selected states, so that a table of any size costs
// the same to scroll: only the rows on show are read.
//
// Cells are edited in place; a committed edit is written through the table engine's row
// update (a pending edit of the table, undone and saved as any other).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/graphics.h"
#include "rect.h"
#include "render/style_records.h"
#include "tables/table_record.h"

namespace cv {

struct WindowEvent;
struct Value;

// One visible row line: the row id shown there (0 not read yet), its selected state and
// whether the row could be read (its marker is drawn only then).
struct BrowserRowSlot {
  std::int32_t rowId = 0;
  std::uint16_t selected = 0;
  std::uint16_t fetched = 0;
};

// A HotLink of the table shown on the browser column whose expression is the HotLink's
// expression: a click of the HotLink tool on its cells opens what it gives for the row.
struct BrowserHotlink {
  std::string expression;   // empty: the column has none
  std::int16_t relative = 0;
};

struct BrowserRecord {
  TableRecord *table = nullptr;
  std::vector<ColumnInfo> columns;   // owned: their compiled expressions are freed with them
  std::vector<BrowserRowSlot> rowCache;
  std::int32_t firstColumn = 0;
  std::int32_t lastColumn = 0;
  std::int32_t hitColumn = -1;
  std::int32_t editColumn = -1;
  std::int32_t rowCount = 0;
  std::int32_t firstRow = 1;
  std::int32_t lastRow = 0;
  std::int32_t hitRow = -1;
  std::int32_t editRow = -1;
  FwPen gridPen{1, 2, 0, 0x000000};
  std::uint32_t background = 0xFFFFFF;
  FontStyle font{};
  std::uint16_t gridLines = 1;
  double charWidth = 7;
  double rowHeight = 16;
  IntRect grid{0, 0, 0, 0};
  std::int32_t headerDescent = 0;
  std::int32_t cellDescent = 0;
  std::uint16_t readOnly = 0;
  // 1 for a join: its cells edit the rows of the tables it joins, but it takes no new rows
  // and loses none (New Row, Paste, Cut, Clear and Delete refuse it).
  std::uint16_t fixedRows = 0;
  std::vector<double> columnX;       // borders of the visible columns
  std::uint16_t beepOnRefusedEdit = 1;
  std::uint16_t fontColourSet = 0;
  // The cell being edited: its text as typed, the text it started from and the caret.
  std::string editText;
  std::string startText;
  std::int32_t editCaret = 0;
  bool editAllSelected = false;
  // A press on a column's right border: the column being resized (-1 none).
  std::int32_t resizeColumn = -1;
  // Set once a column's width was chosen (a drag of its border, Set Browse Columns Width):
  // the statements that recreate the browser then give every column its width back.
  bool widthsChosen = false;
  // Row selection by pressing in the marker strip.
  std::int32_t anchorRow = 0;
  // A drag that the release finishes: rows from the marker strip (toggling: every row
  // from anchorRow to the release takes dragSelect; else the marked row follows the
  // pointer), or a column from the header (-1 none) to the column under the release.
  bool rowDrag = false;
  bool rowDragToggles = false;
  bool dragSelect = true;
  std::int32_t moveColumn = -1;
  // The HotLink of each column (the same count as columns): the expression text of the
  // table's HotLink that the column shows, empty for a column without one.
  std::vector<BrowserHotlink> hotlinks;
  // A browser that lists rows in an order of its own (the district browser): the row ids
  // line by line, used while ordered is set; targetRow (1-based, 0 none) is drawn marked.
  bool ordered = false;
  std::vector<std::int32_t> rowOrder;
  std::int32_t targetRow = 0;
  // Set by the owner of such a browser: a press on a line picks its row (the row id) in
  // place of selecting or editing it.
  void (*pickRow)(FwObject window, std::int32_t rowId) = nullptr;
  // Set by the owner of such a browser: a committed cell edit goes to commitCell (the row
  // id of the line, the browser column, the value typed) in place of the table's row
  // update; a press on a cell that is not edited as text goes to pressCell. Each answers
  // whether it made the change (errors posted).
  int (*commitCell)(FwObject window, std::int32_t rowId, int column, const Value &value) = nullptr;
  int (*pressCell)(FwObject window, std::int32_t rowId, int column) = nullptr;
  // Set by the owner of such a browser: draws a cell that shows more than a text (a style
  // swatch) into the cell's rectangle of the target (clipped to it); 0 leaves the cell to
  // the text of the column's value.
  int (*drawCell)(FwObject target, std::int32_t rowId, int column, const IntRect &cell) = nullptr;
};

constexpr int kBrowserMaxColumnWidth = 255;

// Creates a browser of an open table with the columns given (ownership passes to the
// window, also on failure), scrolled to the first row and column; rect (pixels, right and
// bottom exclusive) or null for the default size. 0 on failure (posted).
FwObject CreateBrowserWindow(TableRecord *table, std::vector<ColumnInfo> *columns,
                             std::int32_t firstRow, std::int32_t firstColumn, const int *rect);
BrowserRecord *GetBrowserRecord(FwObject window);

// The columns of a table as a browser shows them all (copies of its own columns).
// Whether the table joins two tables or more (its rows are made of their rows).
int IsJoinOfTables(const TableRecord *table);
int MakeAllBrowserColumns(TableRecord *table, std::vector<ColumnInfo> *out);
void FreeBrowserColumns(std::vector<ColumnInfo> *columns);

// Loads the row shown on a line (1-based) of the browser: the table's row of that number,
// or for an ordered browser the row its order names there. Like FetchRow.
int FetchBrowserRow(BrowserRecord *record, std::int32_t row, std::int32_t *rowId = nullptr);

// Scrolls so that the row and column come first (clamped to what can be shown).
void ScrollBrowserTo(FwObject window, BrowserRecord *record, std::int32_t column, std::int32_t row);
void SetBrowserGridLines(FwObject window, BrowserRecord *record, int on);
// Sets a column's display width in characters (clamped to 1..255) and lays out again.
void SetBrowserColumnWidth(FwObject window, BrowserRecord *record, int column, int characters);
// The widths of the first columns, in order (each 1..255 characters, as many as the
// browser has columns at most), laid out once; the scroll position stays in range.
void SetBrowserColumnWidths(FwObject window, BrowserRecord *record, const std::vector<int> &characters);

// Geometry, for a given drawing target (the window's bitmap, a page, an image).
void MeasureBrowserFont(FwObject target, BrowserRecord *record);
// wholeColumns (paper: each page holds complete cells) drops a last column that does not
// fit whole; otherwise it is kept and drawn clipped at the rectangle's edge. -1: as forPaper.
void LayoutBrowser(BrowserRecord *record, const IntRect &rect, int forPaper, int wholeColumns = -1);
void LayoutBrowserToClient(FwObject window, BrowserRecord *record);
std::int32_t MaxFirstRow(const BrowserRecord *record, int clientHeight);
std::int32_t MaxFirstColumn(const BrowserRecord *record, int clientWidth);
std::int32_t BrowserRowAtY(const BrowserRecord *record, int y);
std::int32_t BrowserColumnAtX(const BrowserRecord *record, int x);
double BrowserColumnWidth(const BrowserRecord *record, int column);

// Drawing: the grid into rect of a target; on screen with the row markers.
void RenderBrowser(FwObject target, BrowserRecord *record, const IntRect &rect, int onScreen);
void RedrawBrowser(FwObject window);
// The rows listed changed (their number or their order): the grid is laid out again for
// them, staying where it was when it can, and drawn.
void FollowBrowserRows(FwObject window);
// The status text of the rows on show ("Rows 1 to 20 of 177").
std::string BrowserStatusText(const BrowserRecord *record);
// Puts it in the status bar's first pane while the browser is the front window (as it
// comes to the front and each time its rows are laid out: scrolled, resized, changed).
void ShowBrowserStatus(FwObject window, const BrowserRecord *record);

// Keys and scrolling. Scroll actions: 1 line up/left, 2 line down/right, 3 page up/left,
// 4 page down/right, 5 to a position (the thumb).
void ScrollBrowser(FwObject window, BrowserRecord *record, int vertical, int action, std::int32_t position);
// The window's two scroll bars follow the first row and column shown: the horizontal one
// runs over the columns that can come first, the vertical one over the rows, positions
// divided by 2^BrowserScrollShift so that they fit the bars' 16-bit range.
void UpdateBrowserScrollBars(FwObject window, const BrowserRecord *record);
int BrowserScrollShift(const BrowserRecord *record);
// A scroll bar of the window worked (vertical or not): an action as ScrollBrowser takes
// it, for 5 the bar's own position.
void ScrollBrowserByBar(FwObject window, BrowserRecord *record, int vertical, int action, int barPosition);
// The rows one notch of the wheel scrolls.
constexpr int kBrowserWheelRows = 3;
int HandleBrowserKey(FwObject window, BrowserRecord *record, int key);
// A press of the left button at a point of the client area (extend: the modifier key).
void BrowserMousePress(FwObject window, BrowserRecord *record, int x, int y, int extend);
// The release of the left button: finishes a row drag or a column move (nothing when none
// runs). 1 when something changed.
int BrowserMouseRelease(FwObject window, BrowserRecord *record, int x, int y);
// Moves a browser column to another place (0-based both) and lays out again.
int MoveBrowserColumn(FwObject window, BrowserRecord *record, int from, int to);

// Cell editing.
int BeginCellEdit(FwObject window, BrowserRecord *record, std::int32_t row, std::int32_t column);
// Ends the edit; with commit the changed text is parsed and written. 0 when a commit was
// refused (the text does not read as the column's type, or the table refused the write):
// the edit then stays open and the errors are posted.
int EndCellEdit(FwObject window, BrowserRecord *record, int commit);
// Closes the cell edit as it is, writing and drawing nothing: for a table that is going
// (closed, or its files replaced), whose rows must not be read again.
void DropCellEdit(BrowserRecord *record);
int EditNextCell(FwObject window, BrowserRecord *record, int forward);
int IsCellEditable(const BrowserRecord *record, int column);
int IsCellEditOpen(const BrowserRecord *record);

// The statements that recreate the browser (a workspace), appended to *out; 1 done (also
// when the browser's table is not one a workspace keeps: then nothing is written).
bool WriteBrowserWindowStatements(FwObject window, std::string *out);

// The text of a browser column's expression (a plain column: its name).
std::string BrowserColumnExpressionText(const ColumnInfo &column);
// The browser shows exactly the table's columns, in the table's order (same names, types
// and expressions).
bool BrowserShowsTableColumns(const BrowserRecord *record);
// A browser column from an expression bound to the table: a plain column of the table is
// that column (editable as it is), named alias when one is given; anything else is a
// computed column named by alias, else by its text, else "COL" and number. The code passes
// to the column when it keeps it (*code is then null); the caller frees what is left.
int MakeBrowserColumn(TableRecord *table, MemHandle *code, const char *alias, int number, ColumnInfo *out);

// HotLinks: the table's HotLinks hung on the columns showing their expressions (each on
// the first such column); whether a column has one; the HotLink tool's click on a cell.
void BindBrowserHotlinks(BrowserRecord *record);
int BrowserColumnHasHotlink(const BrowserRecord *record, int column);
int LaunchBrowserHotlink(BrowserRecord *record, std::int32_t row, int column, FwObject window = 0);

// The Pick Fields dialog (command 704): the columns the browser shows, chosen from the
// table's columns and expressions; on OK they replace the browser's columns, and with the
// save box ticked they become the table's default browser columns. 1 done (also when
// cancelled).
int RunPickFieldsDialog(FwObject window, BrowserRecord *record);
// The table's default browser columns become the browser's (none kept when the browser
// shows the table's own columns in their order). Never reports errors: 1 when every value
// was written.
int SaveDefaultBrowserColumns(const BrowserRecord *record);
int ClearDefaultBrowserColumns(TableRecord *table);

// The default columns of a table's browser from its metadata ("\DefaultBrowser\Columns"):
// the column list of a Browse statement. 0 when the table names none.
int BuildDefaultBrowseColumnList(TableRecord *table, std::string *out);
// Opens a browser on the open table by a Browse statement run as typed: its default
// columns when its metadata names them, else every column. 1 done.
int BrowseTable(const char *name);

// Fonts. The font a new browser takes (the interface font, plain, in the interface's text
// and background colours).
FontStyle DefaultBrowserFont();
// A font change (Set Window ... Font, the text style command): the parts of the mask are
// taken from font (halo and box never: a grid cell has no room for them); when anything
// changed the font is measured again and the grid laid out anew. 1 when it changed.
int ChangeBrowserFont(FwObject window, BrowserRecord *record, const FontStyle &font, std::uint32_t mask);
// Measures the browser's font again and lays out the grid and the cell being edited.
void ApplyBrowserFont(FwObject window, BrowserRecord *record);
// The text style command with a browser in front: the font dialog on the browser's font,
// then a Set Window statement for the new font. 1 done (also when cancelled).
int RunBrowserFontDialog(FwObject window, BrowserRecord *record);

// The menus while the browser is the front window (on activation and notice 4).
void UpdateBrowserMenus(FwObject window, BrowserRecord *record);

void InstallBrowserWindow();
// A key with modifiers (1 Shift, 2 Ctrl, 4 Alt) offered to the window before the menus'
// accelerators: while a browser edits a cell, Ctrl with A, C, V, X or Z works on the cell's
// text as an edit box's own keys do. 1 when the key was taken.
int OfferBrowserEditKey(FwObject window, int virtualKey, int modifiers);
// Undo, Select All and New Row while a browser is in front, in front of the table
// operations' own Undo: installed after the edit statements.
void InstallBrowserMenuCommands();

}  // namespace cv
