// The questions of an interactive open: a table name already in use gets a numbered name
// the user may change (template 2515: edit 4 the name, static 3 the question), and a file
// that is missing may be found elsewhere through the Open dialog. Cancelling either leaves
// the table unopened.
#include "commands/interactive_open_dialogs.h"

#include <cstring>

#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "tables/table_hooks.h"

namespace cv {

namespace {

constexpr unsigned kNameDialog = 2515;
constexpr unsigned kTextNameTaken = 3210;

struct NameState {
  char name[kTableNameSize];
  bool accepted = false;
};

int NameProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<NameState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetWinText(GetDlgCtl(dialog, 3), LoadResString(kTextNameTaken));
    FwObject edit = GetDlgCtl(dialog, 4);
    LimitEditText(edit, kTableNameSize - 1);
    SetWinText(edit, s->name);
    SelectEditText(edit, 0, 32767);
    SetFwFocus(edit);
  } else if (event->code == kFwEventCommand) {
    if (event->param == 1) {
      char text[kTableNameSize] = "";
      GetWinText(GetDlgCtl(dialog, 4), text, sizeof text);
      strcpyn(s->name, text, sizeof s->name);
      s->accepted = true;
      CloseDialogWindow(dialog);
    } else if (event->param == 2) {
      CloseDialogWindow(dialog);
    }
  }
  return 0;
}

}  // namespace

int AskOpenTableName(char name[kTableNameSize]) {
  NameState s;
  strcpyn(s.name, name, sizeof s.name);
  RunDialog(kDialogKindModal, kNameDialog, kDialogStyle, NameProc, &s);
  if (!s.accepted) return 0;
  strcpyn(name, s.name, kTableNameSize);
  return 1;
}

int LocateMissingTableFile(const char *title, char *path, int size) {
  if (!path || size <= 0) return 0;
  char chosen[kFilePathSize] = "";
  int kind = kKindTable;
  if (ChooseFileToOpen(chosen, title, 0, &kind, nullptr) != kFileDialogAccepted || !chosen[0]) return 0;
  if (static_cast<int>(std::strlen(chosen)) >= size) return 0;
  strcpyn(path, chosen, static_cast<std::size_t>(size));
  return 1;
}

void InstallInteractiveOpenDialogs() {
  TableEngineHooks h = GetTableEngineHooks();
  h.askTableName = &AskOpenTableName;
  h.locateTableFile = &LocateMissingTableFile;
  SetTableEngineHooks(h);
}

}  // namespace cv
