// The domain statement handlers this layer registers with the interpreter.
#include "app.h"

namespace cv {

void InstallPrintStatement();
void InstallTableStatements();
void InstallWindowStatements();
void InstallEditStatements();

void InstallStatementHooks() {
  InstallPrintStatement();
  InstallTableStatements();
  InstallWindowStatements();
  InstallEditStatements();
}

}  // namespace cv
