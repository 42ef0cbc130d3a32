// Every hook, statement handler and built-in handler the language layer installs: the
// identifier rule for names made from files, the expression compiler, the built-in
// function handlers and the language's own statements.
#include "app.h"
#include "statement_files.h"

namespace cv {

void InstallIdentifierRule();
void InstallExpressionCompiler();
void InstallFormatFunctions();
void InstallStringFunctions();

void InstallLanguageHooks() {
  InstallIdentifierRule();
  InstallExpressionCompiler();
  InstallFormatFunctions();
  InstallStringFunctions();
  InstallProgramControlStatements();
}

}  // namespace cv
