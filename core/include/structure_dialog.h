// The Modify Table Structure dialog: an editable copy of a table's column list (names,
// types, widths, decimals, order, columns added and removed) and whether the table has
// objects. Nothing touches the table until the user confirms; then the changes run as
// statements (structure_statements.h): Drop Map, Alter Table, Create Map.
#pragma once

namespace cv {

// Runs the dialog for the open base table and applies it. 1 on success (also when the
// user cancelled: *ok then 0).
int ModifyTableStructure(const char *table, int *ok);

}  // namespace cv
