// What the Find layer installs: the Find statement, the Find command (407), Create
// Points (408) and the Geocode statement's form over a local table. Called once by InstallCoreHooks.
#include "find/find_engine.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"

namespace cv {

void InstallFindCommands();
void InstallCreatePointsCommand();
void InstallGeocodeStatement();

void InstallFindHooks() {
  RegisterStatementHandler(kDispatchMain, kKwFind, RunFindStatement, kHandlerParsesInCompileMode);
  InstallFindCommands();
  InstallCreatePointsCommand();
  InstallGeocodeStatement();
}

}  // namespace cv
