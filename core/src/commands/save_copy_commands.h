// File > Save Copy As (106) and Save Query (117): a table written to a new file through the
// save dialog, in the chosen format and, for Save Copy As, in another coordinate system
// when the user picks one (the dialog's Options button).
#pragma once

#include <string>

#include "coordsys/coordsys.h"

namespace cv {

// "Commit Table T As "path"", the kind's Type clause, the CoordSys clause when cs is given,
// then " Interactive".
std::string ComposeSaveCopyStatement(const char *table, const char *path, int kind, const CoordSys *cs);
// "Commit Table T As "path" TYPE QUERY".
std::string ComposeSaveQueryStatement(const char *table, const char *path);
int RunSaveCopyAsCommand();
int RunSaveQueryCommand();
void InstallSaveCopyCommands();

}  // namespace cv
