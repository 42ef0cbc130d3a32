// Tools > Pick Table (1738): shows the open tables in the table list dialog. The dialog
// only informs; it changes nothing.
#include "commands/table_picker_command.h"

#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"

namespace cv {

namespace {

constexpr long kCommandPickTable = 1738;

int TablePickerMenuCommand(long id) {
  if (id != kCommandPickTable) return kMenuCommandNotMine;
  return RunTablePickerDialog();
}

}  // namespace

int RunTablePickerDialog() {
  RunTableListDialog();
  return 1;
}

void InstallTablePickerCommand() { AddMenuCommandHandler(TablePickerMenuCommand); }

}  // namespace cv
