// The File menu's commands over open tables chosen in a chooser: Close Table (103), Save
// Table (105), Revert Table (107), Delete Table (409) and Rename Table (410, which moves a
// table's files to the path asked for each). Each runs one statement per
// chosen table; a statement that fails is reported and the next table still follows.
#pragma once

namespace cv {

int RunCloseTablesCommand();
int RunSaveTablesCommand();
int RunRevertTableCommand();
int RunDeleteTableCommand();
int RunRenameTableCommand();
// The save statement of one table; 1 when it ran.
int SaveTableByName(const char *name);
void InstallTableFileCommands();

}  // namespace cv
