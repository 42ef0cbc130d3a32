// Tables whose definition file is a query: a .TAB that names a saved query file (its Type
// clause) loads the file's clauses into the storage being opened, and the open then runs
// the Select they make under the table's name, without touching the selection. A .TAB
// that holds a Create View statement makes the view under the name of the table being
// opened (RunCreateViewStatement reads the open context).
#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "queries/queries.h"
#include "foundation/message_ids.h"
#include "statements/queries/query_statements_internal.h"
#include "tables/table_hooks.h"

namespace cv {

namespace {

int LoadQueryDefinition(TableStorage *storage, const char *path) {
  if (!storage) return 0;
  QueryClauses clauses;
  if (!ReadQueryFile(path, &clauses)) return 0;
  std::string text;
  if (!QueryClausesToText(clauses, &text)) {
    PostError(4, kMsgQueryFileUnusable, path ? path : "", nullptr);
    return 0;
  }
  QueryDefinition *q = nullptr;
  if (!falloc2(sizeof(QueryDefinition), &q, nullptr)) return 0;
  if (!falloc2(static_cast<std::uint32_t>(text.size() + 1), &q->text, nullptr)) {
    ffree2(&q);
    return 0;
  }
  std::memcpy(q->text, text.c_str(), text.size() + 1);
  if (storage->savedQuery) {
    GetTableEngineHooks().freeQueryDefinition(static_cast<QueryDefinition *>(storage->savedQuery));
    ffree2(&storage->savedQuery);
  }
  storage->savedQuery = q;
  return 1;
}

int OpenSavedQuery(TableStorage *storage, const char *name) {
  auto *q = storage ? static_cast<const QueryDefinition *>(storage->savedQuery) : nullptr;
  QueryClauses clauses;
  if (!q || !q->text || !name || !*name ||
      !ParseQueryDefinitionText(q->text, std::strlen(q->text), &clauses)) {
    PostError(4, kMsgQueryFileUnusable, name ? name : "", nullptr);
    return 0;
  }
  // The result takes the table's name and is not selected.
  clauses.into = name;
  std::string select;
  if (!BuildSelectText(clauses, name, &select)) {
    PostError(4, kMsgQueryFileUnusable, name, nullptr);
    return 0;
  }
  return RunStatementQuiet(select.c_str(), 0);
}

}  // namespace

void InstallSavedQueryOpening() {
  TableEngineHooks h = GetTableEngineHooks();
  h.loadQueryDefinition = LoadQueryDefinition;
  h.openSavedQuery = OpenSavedQuery;
  SetTableEngineHooks(h);
}

}  // namespace cv
