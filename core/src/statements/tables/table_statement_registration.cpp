// The handlers of the table statements, registered with the dispatcher.
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "statements/tables/table_statements_internal.h"

namespace cv {

// Registers the handlers from one local list, each row pairing a dispatch table and a keyword with
// a function. The same keyword may appear under several dispatch tables: Table leads to different
// handlers after Open, Close, Create and Alter.
void InstallTableStatements() {
  const struct {
    DispatchTable table;
    // The handler is entered with this word still current, so RunOpenTableStatement first steps
    // past "table" and RunRegisterStatement past "register". A new handler has to do the same
    // before reading its clauses.
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kDispatchOpen, kKwTable, RunOpenTableStatement},
      {kDispatchMain, kKwDefinition, RunDefinitionStatement},
      {kDispatchMain, kKwBeginMetadata, RunBeginMetadataStatement},
      {kDispatchMain, kKwMetadata, RunMetadataStatement},
      {kDispatchClose, kKwTable, HandleCloseTableStatement},
      {kDispatchClose, kKwAll, RunCloseAllStatement},
      {kDispatchCreate, kKwIndex, RunCreateIndexStatement},
      {kDispatchMain, kKwDrop, DispatchDropStatement},
      {kDispatchMain, kKwFetch, RunFetchStatement},
      {kDispatchMain, kKwRegister, RunRegisterStatement},
      {kDispatchCreate, kKwTable, RunCreateTableStatement},
      {kDispatchCreate, kKwMap, RunCreateMapStatement},
      {kDispatchMain, kKwRename, RunRenameStatement},
      {kDispatchMain, kKwPack, RunPackStatement},
      {kDispatchAlter, kKwTable, RunAlterTableStatement},
      {kDispatchAdd, kKwColumn, RunAddColumnStatement},
  };
  // Each parses its clauses without acting in compile mode.
  for (const auto &h : handlers)
    RegisterStatementHandler(h.table, h.keyword, h.handler, kHandlerParsesInCompileMode);
}

}  // namespace cv
