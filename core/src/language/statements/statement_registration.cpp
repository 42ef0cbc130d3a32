// Registers the language's own statements with the interpreter when the library loads.
#include "clause_parsers.h"
#include "interpreter.h"
#include "statement_files.h"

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

namespace {

struct StatementInstaller {
  StatementInstaller() { InstallProgramControlStatements(); }
} g_installer;

}  // namespace

}  // namespace cv
