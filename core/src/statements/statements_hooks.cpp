// The domain statement handlers this layer registers with the interpreter.
#include "install_hooks.h"

namespace cv {

void InstallPrintStatement();
void InstallTableStatements();
void InstallQueryStatements();
void InstallWindowStatements();
void InstallBrowseStatements();
void InstallGraphStatements();
void InstallMap3DStatements();
void InstallEditStatements();
void InstallObjectStatements();
void InstallObjectsStatements();
void InstallCommandInfo();
void InstallProgramToolReports();
void InstallInterchangeStatements();
void InstallMapStatements();
void InstallShadeStatement();
void InstallCustomDialogs();
void InstallDdeStatements();
void InstallProgramNotifiers();
void InstallCreateRangesStatement();
void InstallCreateGridStatement();
void InstallMenuStatements();
void InstallLegendStatements();
void InstallCartLegendStatements();
void InstallLayoutStatements();
void InstallSetDigitizerStatement();

void InstallStatementHooks() {
  InstallPrintStatement();
  InstallTableStatements();
  InstallQueryStatements();
  InstallWindowStatements();
  InstallEditStatements();
  InstallObjectStatements();
  InstallObjectsStatements();
  InstallCommandInfo();
  InstallProgramToolReports();
  InstallInterchangeStatements();
  InstallMapStatements();
  InstallShadeStatement();
  InstallCustomDialogs();
  InstallDdeStatements();
  InstallProgramNotifiers();
  InstallCreateRangesStatement();
  InstallCreateGridStatement();
  InstallMenuStatements();
  InstallLegendStatements();
  InstallCartLegendStatements();
  // After the edit statements: a browser's Undo comes before the table operations' own.
  InstallBrowseStatements();
  InstallGraphStatements();
  InstallMap3DStatements();
  // After the map statements: objects drawn into a layout window, other windows as before.
  InstallLayoutStatements();
  InstallSetDigitizerStatement();
}

}  // namespace cv
