// The Pack Table dialog (template 3730): combo 4 the table, option buttons 5 data only, 6
// objects only, 7 both. A table without objects can only have its data packed.
#include "commands/pack_table_command.h"

#include "commands/save_edits_question.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "language/statements/statement_files.h"
#include "tables/table_hooks.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

constexpr unsigned kPackDialog = 3730;
constexpr long kCommandPackTable = 403;
enum PackControl : int { kCtlTable = 4, kCtlData = 5, kCtlObjects = 6, kCtlBoth = 7, kCtlHelp = 8 };

struct PackState {
  std::string table;
  bool data = true, objects = true;
  bool accepted = false;
};

// A table whose files this user may rewrite: a writable base table of its own files (not
// read-only, not locked against edits, not seamless, not kept on a server).
bool PackableTable(const TableRecord *t) {
  return t && t->tableType == kTableOrdinary && IsWritableBaseTable(t) &&
         !(t->memberCount > 0 && IsRemoteLinkedTable(t->members[0]));
}

std::string ChosenTable(FwObject dialog) {
  FwObject combo = GetDlgCtl(dialog, kCtlTable);
  char text[64] = "";
  const int i = GetListSelIndex(combo);
  if (i >= 0) GetListItemText(combo, i, text, sizeof text);
  return text;
}

// The buttons follow the table: objects can be packed only where there are some.
void TableChanged(FwObject dialog) {
  TableRecord *t = FindTable(ChosenTable(dialog).c_str());
  const bool objects = t && IsMappableTable(t);
  EnableWin(GetDlgCtl(dialog, kCtlObjects), objects);
  EnableWin(GetDlgCtl(dialog, kCtlBoth), objects);
  SetCtlChecked(GetDlgCtl(dialog, kCtlData), !objects);
  SetCtlChecked(GetDlgCtl(dialog, kCtlObjects), 0);
  SetCtlChecked(GetDlgCtl(dialog, kCtlBoth), objects);
}

int PackProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<PackState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject combo = GetDlgCtl(dialog, kCtlTable);
    for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
      if (PackableTable(t)) AddListItem(combo, -1, t->name);
    if (CountListItems(combo) > 0) SetListSel(combo, 0, 1);
    TableChanged(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      s->table = ChosenTable(dialog);
      s->data = IsCtlChecked(GetDlgCtl(dialog, kCtlData)) || IsCtlChecked(GetDlgCtl(dialog, kCtlBoth));
      s->objects = IsCtlChecked(GetDlgCtl(dialog, kCtlObjects)) || IsCtlChecked(GetDlgCtl(dialog, kCtlBoth));
      s->accepted = !s->table.empty() && (s->data || s->objects);
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlTable:
      TableChanged(dialog);
      break;
    case kCtlHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

int PackMenuCommand(long id) {
  if (id == kCommandPackTable) return RunPackTableCommand();
  return kMenuCommandNotMine;
}

}  // namespace

std::string ComposePackStatement(const char *table, bool data, bool objects) {
  std::string statement = std::string("Pack Table ") + table;
  if (objects) statement += " Graphic";
  if (data) statement += " Data";
  return statement + " Interactive";
}

int RunPackTableCommand() {
  PackState s;
  RunDialog(kDialogKindModal, kPackDialog, kDialogStyle, PackProc, &s);
  if (!s.accepted) return 1;
  // Pack rewrites the files as saved: the edits not yet in them are saved or dropped first.
  switch (AskSaveTableEdits(s.table.c_str(), kMsgSaveBeforePack)) {
    case kSaveEditsCancelled: return 1;
    case kSaveEditsFailed: return 0;
    case kSaveEditsDone: break;
  }
  return RunStatementText(ComposePackStatement(s.table.c_str(), s.data, s.objects).c_str(), 1) ? 1 : 0;
}

void InstallPackTableCommand() {
  AddMenuCommandHandler(PackMenuCommand);
}

}  // namespace cv
