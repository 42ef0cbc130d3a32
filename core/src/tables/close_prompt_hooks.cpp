// Where the table statements find the shell's save prompts, and where the prompts find
// what the window layers know about work that closing would lose. Without a shell a
// table closes at once (its pending edits are dropped with it) and Close All closes
// every table. The close-all flag lives here too: the menu command sets it, the Close All
// statement clears it.
#include "app/close_prompts.h"

#include <string>
#include <vector>

#include "tables/open_tables.h"

namespace cv {

namespace {

int CloseWithoutAsking(TableRecord *, int, int) { return 1; }

int CloseAllWithoutAsking(int) {
  CloseAllTablesButKeptOpen();
  return 1;
}

ClosePromptHooks &Prompts() {
  static ClosePromptHooks hooks{CloseWithoutAsking, CloseAllWithoutAsking};
  return hooks;
}

CloseWarningHooks g_warnings;
int g_closeAllFlag = 0;

}  // namespace

void SetClosePromptHooks(const ClosePromptHooks &hooks) {
  ClosePromptHooks &h = Prompts();
  h.askSaveBeforeClose = hooks.askSaveBeforeClose ? hooks.askSaveBeforeClose : CloseWithoutAsking;
  h.closeAll = hooks.closeAll ? hooks.closeAll : CloseAllWithoutAsking;
  h.confirmWindowClose = hooks.confirmWindowClose;
  h.confirmRemoveLayer = hooks.confirmRemoveLayer;
}

int CloseAllTablesButKeptOpen() {
  if (!GetCloseAllFlag()) return CloseAllTables();
  // Names first: closing one table may close others (its views) with it.
  std::vector<std::string> names;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (!t->keepOpen) names.emplace_back(t->name);
  for (const std::string &name : names)
    if (FindTable(name.c_str())) CloseTableByName(name.c_str(), 0);
  return 1;
}

const ClosePromptHooks &GetClosePromptHooks() { return Prompts(); }

void SetCloseWarningHooks(const CloseWarningHooks &hooks) { g_warnings = hooks; }

const CloseWarningHooks &GetCloseWarningHooks() { return g_warnings; }

void SetCloseAllFlag(int value) { g_closeAllFlag = value; }
int GetCloseAllFlag() { return g_closeAllFlag; }

}  // namespace cv
