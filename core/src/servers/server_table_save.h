// Saving a copy of a table to a database server from File > Save Copy As: the connection
// chosen (or made), then dialog 7003, where the server table's name and the file that
// keeps the linked copy are given; the copy is then the statement a user would type,
// Commit Table ... As ... Type ODBC, which makes the server table, makes it mappable in
// the map catalog when the table has objects, copies the rows and links the new table.
#pragma once

#include <string>

namespace cv {

// The copy of an open table to a server table, asked as above; typedPath is the name
// typed in the save dialog, which proposes the server table's name and the file's folder.
// 0 when the copy failed (its reasons are posted); 1 when it was made or cancelled. alias,
// when given, receives the name the linked copy is open under (empty when cancelled).
int SaveTableCopyToServer(const char *table, const char *typedPath, std::string *alias);

// The .TAB file of a new linked server table as the user gave it, with the extension
// when it has none; false with the reason posted when no new table file can be made there.
bool CheckNewServerTablePath(const std::string &typed, std::string *path);

}  // namespace cv
