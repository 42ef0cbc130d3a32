// The output layer's installer: the Save Window form of the Save statement, PrintWin, and
// the Printer and Export clauses of Set Window and WindowInfo's printer, export and
// smoothing attributes; the map window's drawing for output and its pages when printed;
// the page setup and Save Window As menu commands.
#include "install_hooks.h"

namespace cv {

void InstallSaveWindowStatement();
void InstallOutputStatements();
void InstallMapOutput();
void InstallBrowserOutput();
void InstallWindowPrintInfo();
void InstallOutputMenuCommands();
void InstallMapPrinting();

void InstallOutputHooks() {
  InstallSaveWindowStatement();
  InstallOutputStatements();
  InstallMapOutput();
  InstallBrowserOutput();
  InstallWindowPrintInfo();
  InstallOutputMenuCommands();
  InstallMapPrinting();
}

}  // namespace cv
