// The table chooser of an Access database (dialog 7250): its ordinary tables in a list,
// the first one chosen to begin with.
#pragma once

#include <string>

namespace cv {

// 1 with the chosen table's name; 0 when the user cancelled (nothing posted) or the
// database's tables cannot be listed (the reason posted).
// password: the database's (system character set; null or empty for none).
int ChooseAccessTable(const char *databasePath, const char *password, std::string *table);

}  // namespace cv
