// The output layer's installer: the Save Window form of the Save statement, PrintWin, and
// the Printer and Export clauses of Set Window; the map window's drawing for output.
#include "app.h"

namespace cv {

void InstallSaveWindowStatement();
void InstallOutputStatements();
void InstallMapOutput();

void InstallOutputHooks() {
  InstallSaveWindowStatement();
  InstallOutputStatements();
  InstallMapOutput();
}

}  // namespace cv
