// The New Browser command (601): the user chooses one or more open tables and each is
// browsed in the order chosen, through the Browse statement BrowseTable composes (the
// table's default browser columns when it has them).
#include <cstdlib>
#include <cstring>

#include "windows/browser/browser_window.h"
#include "app/new_browser_command.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"

namespace cv {

namespace {

constexpr unsigned kBrowseTableChooser = 2570;
constexpr long kCmdNewBrowser = 601;

std::uint16_t BrowsableTable(const DialogTableInfo *) { return 1; }

int NewBrowserMenuCommand(long id) {
  if (id == kCmdNewBrowser) return RunNewBrowserCommand();
  return kMenuCommandNotMine;
}

}  // namespace

int RunNewBrowserCommand() {
  char *names = nullptr;
  if (!ChooseTable(kBrowseTableChooser, BrowsableTable, &names, 0) || !names) {
    std::free(names);
    return 1;  // cancelled, or no table open: nothing to do
  }
  int ok = 1;
  for (const char *name = names; *name; name += std::strlen(name) + 1)
    if (!BrowseTable(name)) ok = 0;
  std::free(names);
  return ok;
}

void InstallNewBrowserCommand() {
  AddMenuCommandHandler(NewBrowserMenuCommand);
}

}  // namespace cv
