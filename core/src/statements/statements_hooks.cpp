// The domain statement handlers this layer registers with the interpreter.
#include "app.h"

namespace cv {

void InstallPrintStatement();
void InstallTableStatements();
void InstallInterchangeStatements();

void InstallStatementHooks() {
  InstallPrintStatement();
  InstallTableStatements();
  InstallInterchangeStatements();
}

}  // namespace cv
