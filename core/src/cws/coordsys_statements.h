// Statements that give a table a map in a coordinate system or drop its map, composed as
// a user would type them and run through the interpreter (the table structure dialogs and
// the importers of foreign files use them).
#pragma once

namespace cv {

struct CoordSys;

// "Create Map For name CoordSys ..." (with SupportMZ when withMZ is set and the system
// supports M and Z values), echoed or run quietly. The statement's result; 0 with an
// error posted when the name or the clause cannot be written whole.
int RunCoordSysStatementEx(const char *table, const CoordSys *cs, int echo, int withMZ);
inline int RunCoordSysStatement(const char *table, const CoordSys *cs) {
  return RunCoordSysStatementEx(table, cs, 1, 0);
}
// "Drop Map name", echoed.
int RunDropMap(const char *table);

}  // namespace cv
