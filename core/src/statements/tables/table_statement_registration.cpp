// The handlers of the table statements, registered with the dispatcher.
#include "interpreter.h"
#include "keywords.h"
#include "statements/tables/table_statements_internal.h"

namespace cv {

void InstallTableStatements() {
  RegisterStatementHandler(kDispatchOpen, kKwTable, RunOpenTableStatement);
  RegisterStatementHandler(kDispatchMain, kKwDefinition, RunDefinitionStatement);
  RegisterStatementHandler(kDispatchMain, kKwBeginMetadata, RunBeginMetadataStatement);
  RegisterStatementHandler(kDispatchMain, kKwMetadata, RunMetadataStatement);
  RegisterStatementHandler(kDispatchClose, kKwTable, HandleCloseTableStatement);
  RegisterStatementHandler(kDispatchClose, kKwAll, RunCloseAllStatement);
  RegisterStatementHandler(kDispatchCreate, kKwIndex, RunCreateIndexStatement);
  RegisterStatementHandler(kDispatchMain, kKwDrop, DispatchDropStatement);
  RegisterStatementHandler(kDispatchMain, kKwFetch, RunFetchStatement);
  RegisterStatementHandler(kDispatchMain, kKwRegister, RunRegisterStatement);
  RegisterStatementHandler(kDispatchCreate, kKwTable, RunCreateTableStatement);
  RegisterStatementHandler(kDispatchCreate, kKwMap, RunCreateMapStatement);
  RegisterStatementHandler(kDispatchMain, kKwRename, RunRenameStatement);
  RegisterStatementHandler(kDispatchMain, kKwPack, RunPackStatement);
  RegisterStatementHandler(kDispatchAlter, kKwTable, RunAlterTableStatement);
  RegisterStatementHandler(kDispatchAdd, kKwColumn, RunAddColumnStatement);
}

}  // namespace cv
