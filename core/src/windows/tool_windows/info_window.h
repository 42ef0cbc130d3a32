// The Info window (type 12): the floating tool window that shows the column values of one
// row, a line per column with its name and value and an edit box for each column that may
// be changed, or, when the Info tool found several objects under a click, the list of
// them to choose from. "<<" and ">>" step through the objects found, the list button goes
// back to the list. The boxes' changes are written to the row as one update when the
// window moves to another row, is deactivated or closed, or the list is shown again; Undo
// while they are pending puts the row's values back in the boxes. There is at most one
// Info window; closing it only hides it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "windows/map/map_tools.h"
#include "windows/tool_windows/tool_windows.h"

namespace cv {

struct EditBox;

constexpr int kInfoMaxLines = 30;
constexpr int kInfoPrevButton = 9000;
constexpr int kInfoNextButton = 9001;
constexpr int kInfoListButton = 9002;
constexpr int kInfoFirstBox = 100;

// One object found under an Info click.
struct InfoHit {
  std::int32_t row = 0;          // row id in the layer's table
  LayerRecord *layer = nullptr;
  TableRecord *table = nullptr;
  std::string name;              // the table's name
  std::string text;              // the row's label text
  int kind = 3;
  std::vector<std::string> lines;  // a web-service layer's answer for the point (kind 5)
};

struct InfoWindowRecord {
  ToolWindowCommon common{};
  FontStyle font{};
  TableRecord *table = nullptr;
  std::uint32_t row = 0;         // row number in table; 0 none
  std::uint16_t readOnly = 0;     // the table shown cannot be edited
  std::uint16_t accessReadOnly = 0;  // Set Window Info ReadOnly: no row is edited here
  std::int32_t firstRow = 0, rowsShown = 0, columnCount = 0;
  std::int32_t lineStep = 20, textHeight = 13, labelWidth = 0, footerHeight = 30;
  std::uint16_t valuesShown = 0;
  std::int32_t focusSlot = 0;
  std::int32_t selectionAnchor = -1;  // the end of the focused box's selection that Shift keeps
  EditBox *slots[kInfoMaxLines] = {};
  std::vector<std::string> shownValues;   // per column: the value the box was filled with
  std::map<int, std::string> pending;     // typed texts of columns whose boxes are not shown
  std::uint16_t editsMarked = 0, committing = 0;
  // The last write of what was typed was refused (a value that does not read for its
  // column, or that the table refused): the boxes hold it until it is put right or undone.
  std::uint16_t writeRefused = 0;
  std::map<int, std::string> refused;  // the typed texts that refusal was of
  std::vector<InfoHit> hits;
  FwObject sourceWindow = 0;
  std::uint16_t listMode = 0;
  std::int32_t firstHit = 0;      // list mode: the first hit line shown
  std::int32_t chosenHit = 0, hitCount = 0;
  FwObject prevButton = 0, nextButton = 0, listButton = 0;
  IntPoint pickPoint{};
  // The hit shown in row mode when it is a grid (2) or web-service (5) layer's: its layer
  // has no row to show; 0 otherwise.
  int serviceKind = 0;
  TableRecord *serviceTable = nullptr;
  std::string serviceText;  // a grid's cell value text ("" while the grid layer cannot tell)
  std::vector<std::string> serviceLines;  // a web map layer's answer
};

// The value of a grid layer's cell under a client point of its map window, as text; installed
// by the raster layer. 1 with the text, 0 when the cell holds no value or lies outside the
// grid, -1 when the layer is not a grid it can read.
using InfoGridCellTextFn = int (*)(FwObject window, LayerRecord *layer, const IntPoint *point, char *text,
                                   int size);
void SetInfoGridCellText(InfoGridCellTextFn fn);
// A web map layer's feature information for a client point of its map window: the lines the
// server answered (or the error's lines); installed by the web-service layer. 1 with the
// lines, 0 when the layer cannot tell.
using InfoServiceLinesFn = int (*)(FwObject window, LayerRecord *layer, const IntPoint *point,
                                   std::vector<std::string> *lines);
void SetInfoServiceLines(InfoServiceLinesFn fn);

FwObject CreateInfoWindow(const IntPoint *position);
FwObject GetInfoWindow();
InfoWindowRecord *GetInfoRecord();
void ReleaseInfoWindowRecord(AppWindowRecord *record);
int HandleInfoEvent(FwObject window, WindowEvent *event, void **typeRecord);
// A key with its modifiers aimed at the Info window, before the menus' accelerators: Ctrl+A
// selects the whole text of the focused box, as in any edit box. 1 when it took the key.
int OfferInfoEditKey(FwObject window, int virtualKey, int modifiers);

// Shows the row (its number in table) in row mode; keepHits keeps the hit list (a hit was
// chosen). Pending edits are written first. show: the window is shown when hidden.
int SetInfoWindowRow(TableRecord *table, std::uint32_t rowNumber, int show, int keepHits);
// Set Window Info ReadOnly (1) and Default Access (0): while read-only the window shows
// no edit boxes and writes nothing, whatever table it shows; what was typed before is
// written first. 0 without an Info window.
int SetInfoWindowReadOnly(int on);
// What the Info tool found at a click in window: none shows no row, one its row, several
// the list. A grid layer's hit shows the value of the cell under the click (through the
// raster layer's hook; without it, that the value is not available yet); a web-service
// layer's that its feature information is not available yet.
void ShowInfoHits(FwObject window, const std::vector<MapHit> &hits);
// Chooses a hit of the list (as a click on its line, "<<" or ">>" does) and shows its row.
int ChooseInfoHit(int index);
// Back to the list (the list button).
int ShowInfoHitList();

// The lines the window shows: "name: value" per column in row mode (the box's text for an
// editable column), "name : text" per hit in list mode, then the footer.
std::vector<std::string> GetInfoWindowLines();
// The edit box of a column (0-based) when it is shown; null otherwise.
EditBox *GetInfoEditBox(int column);
// The user typed into a column's box: its text changes and the edits are marked.
int TypeInfoValue(int column, const char *text);
// Writes the pending edits to the row (one update); 1 when nothing failed.
int CommitInfoEdits();
// Whether the user typed into a box of a row of the table and it is not written yet: the
// table counts as edited (Save Table is offered; choosing it writes the value first).
bool InfoHoldsTypedValues(const TableRecord *table);
// Whether the boxes hold a typed value whose last write was refused: a statement or menu
// command that would save, close or read the row does not run until it is put right or
// undone.
bool InfoHoldsRefusedValue();
// Puts the row's values back into the boxes (Undo with pending edits); 1 when some were
// pending.
int UndoInfoEdits();

// Row mode: the first column line shown (clamped to 0 .. columns - lines shown), the
// boxes keeping what was typed; list mode: the first hit line shown (0 .. hits - lines
// that fit). The highest first line.
int ScrollInfoTo(int line);
int InfoScrollLimit();
// Tab (1) or Shift+Tab (-1): the next editable column's box gets the focus, wrapping from
// the last to the first and scrolling it into view; answers the column, -1 when none.
int MoveInfoFocus(int direction);
int InfoFocusColumn();

// The Info tool (tool 15): a press shows what lies under it in the Info window.
int HandleInfoTool(FwObject window, WindowEvent *event);

}  // namespace cv
