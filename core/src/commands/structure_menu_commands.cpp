// The table-structure commands of the Table menu, reached by their command ids (Run Menu
// Command n, and the menus once they exist): 309 column statistics, 404 Modify Table
// Structure, 405 Update Column. Each runs its dialog on the headless framework; the
// other ids go on to whoever handled them before.
#include "commands/commands_internal.h"
#include "commands/column_statistics_command.h"
#include "language/statements/statement_files.h"
#include "commands/structure_dialog.h"
#include "commands/update_column_dialog.h"

namespace cv {

namespace {

constexpr long kCommandColumnStatistics = 309;
constexpr long kCommandModifyStructure = 404;
constexpr long kCommandUpdateColumn = 405;
constexpr unsigned kUpdateColumnTitle = 2058;

int RunStructureMenuCommand(long id) {
  switch (id) {
    case kCommandColumnStatistics:
      return RunColumnStatisticsCommand(nullptr);
    case kCommandModifyStructure:
      return RunModifyStructureCommand();
    case kCommandUpdateColumn:
      return RunUpdateColumnDialog(nullptr, 3, nullptr, kUpdateColumnTitle);
    default:
      return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallStructureMenuCommands() {
  AddMenuCommandHandler(RunStructureMenuCommand);
}

}  // namespace cv
