// What an interactive Open Table asks the user: the name of a table whose name is taken
// (template 2515) and, for a file that is not where it was named, where it is now (the Open
// dialog). Installed into the table engine by the commands layer.
#pragma once

#include "tables/table_record.h"

namespace cv {

// The name dialog over the proposed name; 1 with the name typed (the table engine checks
// it and asks again), 0 when the user cancelled.
int AskOpenTableName(char name[kTableNameSize]);
// The Open dialog titled for the missing file; 1 with the chosen path.
int LocateMissingTableFile(const char *title, char *path, int size);
void InstallInteractiveOpenDialogs();

}  // namespace cv
