// Table > Maintenance > Pack Table (403): a table and what to pack (its data, its objects or
// both) become a Pack Table statement.
#pragma once

#include <string>

namespace cv {

// "Pack Table T Data", "... Graphic" or "... Graphic Data", then " Interactive".
std::string ComposePackStatement(const char *table, bool data, bool objects);
int RunPackTableCommand();
void InstallPackTableCommand();

}  // namespace cv
