// Dialog helpers that several windows' dialogs share: the two-list chooser (a source list
// of candidates, usually a table's columns, a target list of chosen items, and Add,
// Remove, Up, Down and All buttons) and the Expression dialog that validates an expression
// against tables and a required result type before it is accepted.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/framework_app.h"
#include "tables/table_record.h"

namespace cv {

enum ListPairFlag : std::uint32_t {
  kListPairExpressionEntry = 1,   // the source list offers "Expression..."
  kListPairJoinEntry = 2,         // the source list offers a new column from a joined table
  kListPairCopiesItems = 4,       // Add copies the chosen items into the target list
  kListPairReturnsItems = 8,      // Remove puts items back into the source list
  kListPairExclusive = 16,        // an item is in one list or the other, never both
  kListPairNumericExpression = 32 // the expression entry asks for a numeric result
};

struct ListPairChooser {
  std::uint32_t flags = 0;
  FwObject dialog = 0;
  FwObject sourceList = 0, targetList = 0;
  int sourceId = 0, targetId = 0;
  int addId = 0, removeId = 0, upId = 0, downId = 0, allId = 0;
  TableRecord *table = nullptr;            // its columns fill the source list (null: the dialog does)
  bool (*columnFilter)(const ColumnInfo &column) = nullptr;
  int maximum = 250;
  int sourceCount = 0, targetCount = 0;
  // Called for each item added (its source index and text) and removed (its target index).
  void (*added)(void *context, int sourceIndex, const char *text) = nullptr;
  void (*removed)(void *context, int targetIndex) = nullptr;
  void *context = nullptr;
  // The title of the Update Column dialog the joined-column entry opens (0: its own).
  unsigned joinDialogTitle = 0;
};

// The Update Column dialog that gives a table a new column from another table joined to
// it (the shell's; the two-list chooser's joined-column entry runs it): valueKind 1 asks
// for a numeric value, 3 for any. 1 with the new column's name in column (size bytes).
using JoinedColumnDialog = int (*)(TableRecord *table, int valueKind, unsigned titleId, char *column, int size);
void SetJoinedColumnDialog(JoinedColumnDialog dialog);

// The index at which an item with that data keeps the list's item data ascending (-1:
// append).
int FindSortedItemPosition(FwObject list, std::intptr_t data);

// Captions of the four buttons (resource texts), the lists looked up, the source filled.
void InitListPairChooser(ListPairChooser *chooser, unsigned addText, unsigned removeText, unsigned upText,
                         unsigned downText);
void FillListPairSource(ListPairChooser *chooser);
void UpdateListPairButtons(ListPairChooser *chooser);
// A command of one of the chooser's controls (doubleClick: a list's double-click).
void HandleListPairCommand(ListPairChooser *chooser, int controlId, int doubleClick);
// Whether a control id is one of the chooser's lists or buttons.
bool IsListPairControl(const ListPairChooser *chooser, int controlId);

// The Expression dialog: edits text (at most size bytes) as an expression over the tables
// (a null entry: the table of the selection); requiredType 6 asks for a logical result, 8
// for a number, anything else for no type. 1 when accepted (text holds the new one).
int EditExpression(char *text, int size, TableRecord *const *tables, int tableCount, int requiredType);
// Validates the expression in a dialog's edit control: it must compile, bind to the tables
// and give the required type. Trailing blanks are cut from the control's text. On failure
// the reason is posted (409, 494 or 495), the text selected, and false returned.
bool CheckExpressionControl(FwObject dialog, int controlId, TableRecord *const *tables, int tableCount,
                            int requiredType);
// A function picked from the Expression dialog's list with the arguments it asks for
// written after its name: the object and the current unit for the measuring functions,
// the object for the centroids, the locale's picture for a formatted time, an empty pair
// of parentheses for the rest. *caretBack: how many characters before the end of the
// text the caret goes (1: between the parentheses).
std::string CompleteFunctionTemplate(const std::string &name, int *caretBack);

}  // namespace cv
