// The output layer's installer: the Save Window form of the Save statement, PrintWin, and
// the Printer and Export clauses of Set Window.
#include "app.h"

namespace cv {

void InstallSaveWindowStatement();
void InstallOutputStatements();

void InstallOutputHooks() {
  InstallSaveWindowStatement();
  InstallOutputStatements();
}

}  // namespace cv
