// The Query menu's command on the selection itself: Invert Selection (311) selects the
// rows of the selection's table that were not selected, and the commands that need
// selected rows follow what is left.
#include <cstdint>

#include "foundation/error_stack.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "queries/queries.h"
#include "language/statements/statement_files.h"

namespace cv {

namespace {

constexpr long kCmdInvertSelection = 311;
constexpr std::uint32_t kCommandsOfSelectedRows[] = {304, 306, 311};

int SelectionMenuCommand(long id) {
  if (id != kCmdInvertSelection) return kMenuCommandNotMine;
  SetWaitCursor(1);
  const int inverted = InvertSelection();
  SetWaitCursor(0);
  const int selected = SelectedRowCount() > 0 ? 1 : 0;
  for (std::uint32_t command : kCommandsOfSelectedRows) EnableMenuCommand(command, selected);
  RefreshMenus();
  if (!inverted) PostError(4, kMsgOutOfMemory, nullptr, nullptr);
  return inverted;
}

}  // namespace

void InstallSelectionMenuCommands() { AddMenuCommandHandler(SelectionMenuCommand); }

}  // namespace cv
