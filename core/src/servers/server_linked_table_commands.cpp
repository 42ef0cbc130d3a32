// The linked-table menu commands: Unlink (416) and Refresh (417) run their statement for
// every linked table the user chooses (dialogs 7120 and 7130) that has no unsaved edits.
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"
#include "tables/table_record.h"

namespace cv {

namespace {

// The installed handler turns a menu command id into a chooser dialog and a statement resource,
// then runs that statement once for each table name the chooser returns.
constexpr long kCmdUnlinkTables = 416;
constexpr long kCmdRefreshTables = 417;
constexpr unsigned kUnlinkChooser = 7120;
constexpr unsigned kRefreshChooser = 7130;
constexpr unsigned kResRefreshStatement = 6938;
constexpr unsigned kResUnlinkStatement = 6939;

// Filter handed to the chooser: a table passes only when it is found by name and its first member
// exists without an edit store.
std::uint16_t LinkedWithoutEdits(const DialogTableInfo *info) {
  if (!info->dbmsLinked || info->storageClass == 1) return 0;
  TableRecord *t = FindTable(info->name);
  return t && t->memberCount > 0 && t->members[0] && !t->members[0]->editStore ? 1 : 0;
}

int RunLinkedTablesCommand(unsigned chooser, unsigned statement) {
  char *names = nullptr;
  if (!ChooseTable(chooser, LinkedWithoutEdits, &names, 0) || !names) {
    std::free(names);
    return 1;  // nothing chosen: nothing to do
  }
  int ok = 1;
  // The names lie end to end, each zero-terminated, with an empty one closing the list:
  // "A\0BC\0\0" steps 2 bytes to BC, then 3 to the end.
  for (const char *name = names; *name; name += std::strlen(name) + 1) {
    const std::string text = std::string(LoadResString(statement)) + " " + name;
    // A failure doesn't stop the loop: the remaining tables still get their statement, and the
    // command returns 0 at the end.
    if (!RunStatementText(text.c_str(), 1)) ok = 0;
  }
  std::free(names);
  return ok;
}

int LinkedTablesMenuCommand(long id) {
  if (id == kCmdUnlinkTables) return RunLinkedTablesCommand(kUnlinkChooser, kResUnlinkStatement);
  if (id == kCmdRefreshTables) return RunLinkedTablesCommand(kRefreshChooser, kResRefreshStatement);
  return kMenuCommandNotMine;
}

}  // namespace

void InstallLinkedTableCommands() {
  AddMenuCommandHandler(LinkedTablesMenuCommand);
}

}  // namespace cv
