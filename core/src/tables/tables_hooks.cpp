// Every hook the table layer installs in the layers below it and in the shell: the old
// definition reader of the statement-file runner, the index files' reload of their
// owner's definition, the open options of the Type clause, the CoordSys Table clause,
// the shell's closing of every table and its run of deferred statements, and the open
// tables and their columns as the dialogs' lists show them.
#include "app/app.h"
#include "tables/edits/edit_store.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "tables/deferred_statements.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/seamless_tables.h"
#include "language/statements/statement_files.h"
#include "tables/definition/table_definition.h"
#include "tables/sources/table_source.h"

namespace cv {

void InstallIndexOwnerReload();
void InstallTableInfoFunctions();
void InstallTableDialogLists();
void InstallRowHooks();
void InstallDelimitedSource();
void InstallWorksheetSources();
void InstallAccessSources();

namespace {

int TableCoordSysForClause(const char *name, int *mappable, CoordSys *cs, DblRect *bounds) {
  TableRecord *t = FindTable(name);
  if (!t) return 0;
  CoordSys local{};
  int has = GetTableCoordSys(t, &local);
  if (mappable) *mappable = has && t->objectMember ? 1 : 0;
  if (has) {
    if (cs) *cs = local;
    if (bounds) {
      IntRect grid{-1000000000, -1000000000, 1000000000, 1000000000};
      IntRectToCoords(&grid, bounds, &local);
    }
  }
  return 1;
}

int CloseAllForShell(int) { return CloseAllTables(); }

void *FindTableForNames(const char *alias) { return FindTable(alias); }

void DeferredWork() { RunDeferredStatements(); }

}  // namespace

void InstallTableHooks() {
  StatementFileHooks files = GetStatementFileHooks();
  files.readOldTableDefinition = ParseTableDefinition;
  SetStatementFileHooks(files);
  InstallIndexOwnerReload();
  SetSourceOptionDefaults(InitSourceOpenOptions);
  ClauseHooks clauses = GetClauseHooks();
  clauses.tableCoordSys = TableCoordSysForClause;
  SetClauseHooks(clauses);
  AppHooks app = GetAppHooks();
  if (!app.closeAllTables) app.closeAllTables = CloseAllForShell;
  SetAppHooks(app);
  IdleWorkListeners().Add(DeferredWork);
  InstallTableInfoFunctions();
  InstallTableDialogLists();
  // Names in expressions that are table aliases stay names (TableInfo(countries, 1));
  // the binding of columns to their tables is the rows layer's.
  TableBindingHooks binding = GetTableBindingHooks();
  if (!binding.findOpenTable) binding.findOpenTable = FindTableForNames;
  SetTableBindingHooks(binding);
  InstallRowHooks();
  InstallDelimitedSource();
  InstallWorksheetSources();
  InstallAccessSources();
  InstallEditStore();
  InstallSeamlessTables();
}

}  // namespace cv
