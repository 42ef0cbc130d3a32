// The domain statement handlers this layer registers with the interpreter.
#include "app.h"

namespace cv {

void InstallPrintStatement();
void InstallTableStatements();
void InstallObjectStatements();
void InstallCommandInfo();

void InstallStatementHooks() {
  InstallPrintStatement();
  InstallTableStatements();
  InstallObjectStatements();
  InstallCommandInfo();
}

}  // namespace cv
