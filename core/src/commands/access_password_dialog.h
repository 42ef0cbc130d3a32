// The password of an Access database: the password dialog (template 7260), which keeps
// asking until the database accepts what was typed (message 4003 for a wrong one) or the
// user cancels, and the check before a database's tables are listed or registered.
// Passwords are in the system character set; they are never echoed, logged or stored.
#pragma once

#include <string>

namespace cv {

// Runs the password dialog for the database: 1 with the password the database accepted
// and its version code, 0 after Cancel.
int AskAccessPassword(const char *databasePath, std::string *password, int *versionCode);
// 1 with an empty password when the database needs none (or the file does not exist
// yet), 1 with the password accepted in the dialog when it has one; 0 after Cancel or when
// the database cannot be probed (the reason posted).
int EnsureAccessPassword(const char *databasePath, std::string *password, int *versionCode);
// The password dialog as the asker of interactive opens of Access tables.
void InstallAccessPasswordDialog();

}  // namespace cv
