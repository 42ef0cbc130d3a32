// The handlers of the query statements, registered with the dispatcher.
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "statements/queries/query_statements_internal.h"

namespace cv {

void InstallQueryStatements() {
  RegisterStatementHandler(kDispatchMain, kKwSelect, RunSelectStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchCreate, kKwView, RunCreateViewStatement,
                           kHandlerParsesInCompileMode);
  InstallSubqueryHooks();
  InstallSavedQueryOpening();
}

}  // namespace cv
