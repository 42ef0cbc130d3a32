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

// The copy of a table to a database server, when the save dialog's type is a server's
// table: the layer of server connections installs it (the table, and the name typed in
// the dialog, which proposes the server table's name); alias, when given, receives the
// name the linked copy is open under. 0 when the copy failed, 1 when it was made or the
// user cancelled (alias then empty). Without it the save dialogs offer no server type.
using ServerSaveCopy = int (*)(const char *table, const char *typedPath, std::string *alias);
void SetServerSaveCopy(ServerSaveCopy copy);
ServerSaveCopy GetServerSaveCopy();

}  // namespace cv
