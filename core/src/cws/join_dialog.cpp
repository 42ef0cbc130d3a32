// The join dialog (templates 3650 and 3660): captions naming both tables, a column combo
// for each, and for two mappable tables the choice between matching by columns and by a
// relation of their objects (combo 10: contains, within, intersects).
#include "cws/join_dialog.h"

#include <cstdio>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "windows/map/map_window.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/table_record.h"

namespace cv {

namespace {

// Runs the join dialog on a working copy of the caller's record and copies the answer back once it
// is accepted. RunJoinDialog decides whether both tables are mappable, which selects the template,
// and passes the copy to JoinProc as window data. JoinProc fills the controls when the dialog is
// created and then stores each choice in the copy as it is made, so OK has nothing left to read
// from the controls.
constexpr unsigned kJoinMappable = 3650, kJoinColumnsOnly = 3660;
enum JoinControl : int {
  kOptColumns = 4, kOptRelation = 5, kCtlColumnA = 6, kCtlColumnB = 7, kLblTableA = 8, kLblTableB = 9,
  kCtlRelation = 10, kLblRelation = 11, kJoinHelp = 12,
};
enum JoinText : unsigned { kResRelations = 2035, kResColumnsOf = 3118, kResObjectsOf = 3119, kResRelationOf = 3120 };

struct JoinState {
  JoinRecord record;
  bool mappable;
};

// Puts the table name in place of the first ^0 of the resource text; a text without ^0 is returned
// as it is. A null table reads as "Selection".
std::string WithName(unsigned id, const TableRecord *table) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, TableNameOrSelection(table));
  return text;
}

// The answer can still be null when there is no selection table, so callers test it.
TableRecord *Effective(TableRecord *table) { return table ? table : GetSelectionTable(); }

void FillColumns(FwObject dialog, int id, TableRecord *table, std::int32_t *column) {
  FwObject combo = GetDlgCtl(dialog, id);
  ClearList(combo);
  TableRecord *t = Effective(table);
  for (int i = 0; t && i < t->columnCount; ++i) AddListItem(combo, -1, t->columns[i].name);
  // A remembered column the table no longer covers falls back to the first: index 5 in a table of
  // 3 columns becomes 0. The result is written back, so the record agrees with what the combo
  // shows.
  if (*column < 0 || *column >= CountListItems(combo)) *column = 0;
  SetListSel(combo, *column, 1);
  const int chosen = GetListSelIndex(combo);
  *column = chosen < 0 ? 0 : chosen & 0xFF;
}

// These two must stay inverse for the relations: within is item 1 and item 1 is within. The items
// do not follow the enum's order. Matching by columns has no item and shows as item 0, contains.
int RelationItem(int mode) { return mode == kJoinWithin ? 1 : mode == kJoinIntersects ? 2 : 0; }
int ModeOfItem(int item) { return item == 1 ? kJoinWithin : item == 2 ? kJoinIntersects : kJoinContains; }

int JoinProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<JoinState *>(GetWinData(dialog));
  if (!s) return 0;
  JoinRecord &r = s->record;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, kLblTableA, WithName(kResColumnsOf, r.tableA).c_str());
    SetDialogText(dialog, kLblTableB, WithName(kResColumnsOf, r.tableB).c_str());
    // The relation controls are filled only for two mappable tables, as the other template joins
    // by columns only.
    if (s->mappable) {
      FillComboList(dialog, kCtlRelation, LoadResString(kResRelations), 1);
      SetDialogText(dialog, kLblRelation, WithName(kResRelationOf, r.tableA).c_str());
      SetDialogText(dialog, kOptRelation, WithName(kResObjectsOf, r.tableB).c_str());
      SetComboSelection(dialog, kCtlRelation, RelationItem(r.mode));
    }
    FillColumns(dialog, kCtlColumnA, r.tableA, &r.columnA);
    FillColumns(dialog, kCtlColumnB, r.tableB, &r.columnB);
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case kFwOk: r.accepted = 1; CloseDialogWindow(dialog); return 0;
      case kFwCancel: r.accepted = 0; CloseDialogWindow(dialog); return 0;
      case kOptColumns: r.mode = kJoinByColumns; break;
      case kOptRelation:
      case kCtlRelation: {
        // Choosing in the relation combo also switches the mode away from columns, just as its
        // radio button does. With nothing selected the relation is contains.
        const int item = GetComboSelection(dialog, kCtlRelation);
        r.mode = static_cast<std::uint8_t>(ModeOfItem(item < 0 ? 0 : item));
        break;
      }
      case kCtlColumnA: r.columnA = GetListSelIndex(GetDlgCtl(dialog, kCtlColumnA)) & 0xFF; break;
      case kCtlColumnB: r.columnB = GetListSelIndex(GetDlgCtl(dialog, kCtlColumnB)) & 0xFF; break;
      case kJoinHelp: ShowHelpById(1, GetCurrentDialogId()); break;
      default: break;
    }
  } else {
    return 0;
  }
  // Brings the radio buttons in line with the mode after creation and after each command that
  // leaves the dialog open.
  if (s->mappable) CheckRadioInGroup(dialog, r.mode == kJoinByColumns ? kOptColumns : kOptRelation, kOptColumns, kOptRelation);
  return 0;
}

}  // namespace

const char *TableNameOrSelection(const TableRecord *table) {
  // The buffer is shared by all calls, so a returned name lasts only until the next one; WithName
  // copies it at once.
  static char name[kTableNameSize];
  std::snprintf(name, sizeof name, "%s", table ? table->name : "Selection");
  return name;
}

void RunJoinDialog(JoinRecord *record) {
  if (!record) return;
  JoinState s{*record, false};
  const TableRecord *a = Effective(record->tableA), *b = Effective(record->tableB);
  s.mappable = a && b && IsTableMappable(a) && IsTableMappable(b);
  s.record.accepted = s.mappable ? 1 : 0;
  // A relation left in the record cannot apply here, and this template offers no way to change it.
  if (!s.mappable) s.record.mode = kJoinByColumns;
  // Cancel and the close box leave accepted 0; the answer is taken only after OK.
  RunDialog(kDialogKindModal, s.mappable ? kJoinMappable : kJoinColumnsOnly, kDialogStyle, JoinProc, &s);
  // Mode and columns are taken over together; without acceptance the caller's record stays as it
  // came in.
  if (s.record.accepted) *record = s.record;
}

}  // namespace cv
