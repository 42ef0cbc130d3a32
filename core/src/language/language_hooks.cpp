// Every hook, statement handler and built-in handler the language layer installs: the
// identifier rule for names made from files, the expression compiler, the built-in
// function handlers, the language's own statements and the runtime of compiled programs.
#include "install_hooks.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"

namespace cv {

void InstallIdentifierRule();
void InstallExpressionCompiler();
void InstallFormatFunctions();
void InstallStringFunctions();
void InstallSessionFunctions();
void InstallTimeFunctions();

void InstallLanguageHooks() {
  InstallIdentifierRule();
  InstallExpressionCompiler();
  InstallFormatFunctions();
  InstallStringFunctions();
  InstallTimeFunctions();
  InstallProgramControlStatements();
  InstallProgramRuntime();
  InstallFileFunctions();
  InstallSessionFunctions();
  InstallColorFile();
}

}  // namespace cv
