// Registers the language's own statements with the interpreter (called from the
// language layer's hook installer).
#include "language/clauses/clause_parsers.h"
#include "language/interpreter/interpreter.h"
#include "language/statements/statement_files.h"

namespace cv {

void InstallVariableStatements();
void InstallProgramControlHandlers();
void InstallSettingsStatements();

void InstallProgramControlStatements() {
  InstallVariableStatements();
  InstallProgramControlHandlers();
  InstallSettingsStatements();
  InstallClauseParsers();
}

}  // namespace cv
