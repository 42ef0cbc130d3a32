// The domain statement handlers this layer registers with the interpreter.
#include "app.h"

namespace cv {

void InstallPrintStatement();
void InstallTableStatements();
void InstallQueryStatements();
void InstallEditStatements();
void InstallObjectStatements();
void InstallCommandInfo();
void InstallInterchangeStatements();

void InstallStatementHooks() {
  InstallPrintStatement();
  InstallTableStatements();
  InstallQueryStatements();
  InstallEditStatements();
  InstallObjectStatements();
  InstallCommandInfo();
  InstallInterchangeStatements();
}

}  // namespace cv
