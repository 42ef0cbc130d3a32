// The table-structure dialogs of the shell.
//
// Modify Table Structure: an editable copy of a table's column list (names, types, widths,
// decimals, order, columns added and removed, an index box per column) and whether the
// table has objects, with their coordinate system. Nothing touches the table until the
// user confirms; then the changes run as statements (structure_statements.h): Drop Map,
// Alter Table ... Interactive, Create Map with the chosen CoordSys, Create/Drop Index.
//
// The column definition dialog: the columns proposed for a new table (types guessed from
// a foreign source), each name, type, width and decimals correctable where the caller
// allows it, before the table is created. No adding, removing, moving or index boxes.
#pragma once

#include <vector>

#include "coordsys/coordsys.h"
#include "tables/structure/structure_statements.h"

namespace cv {

// Runs the dialog for the open base table and applies it. 1 on success (also when the
// user cancelled: *ok then 0); 0 when a statement it ran failed or the table has no
// usable column list (498).
int ModifyTableStructure(const char *table, int *ok);
// The menu command: a chooser of the open base tables (template 2560), then the dialog.
// When the columns were changed but a later step (a map or an index) failed, the user is
// told (499). Answers ModifyTableStructure's result, 0 when no table was chosen.
int RunModifyStructureCommand();

// The structure dialog over the columns of a table about to be made (New Table): every
// column is new; the projection button picks the system of a table with objects. 1 with
// the designed columns, map choice and system; 0 on Cancel (nothing changed).
int DesignNewTableStructure(std::vector<FieldEditEntry> *list, int *mappable, CoordSys *cs);

// The effect of dropping the line `from` on line `onto` of the list: the column lands
// directly after the line it was dropped on (before it when moved up past it). Answers
// the column's new position; the list is unchanged (and `from` answered) for a drop on
// itself or outside the list.
int MoveFieldEntry(std::vector<FieldEditEntry> *list, int from, int onto);
// The index box clicked: none <-> create, kept <-> drop, changed -> create.
int ToggleIndexState(int state);

// True when some column of the list changes the type of the proposed column at its
// position, makes it narrower, or gives a Decimal fewer decimals.
bool FieldsNarrowed(const std::vector<FieldEditEntry> &proposed, const std::vector<FieldEditEntry> &list);
// Runs the column definition dialog (template 2670) over *list; editable[i] == 0 keeps
// column i as proposed. Answers 1 when the user confirmed (the list then holds the
// columns to create), 0 on Cancel (the list unchanged).
int RunColumnDefinitionDialog(std::vector<FieldEditEntry> *list, const std::vector<int> &editable);
// The dialog, then the Create Table of the corrected columns (RunCreateTableFromFields).
// Cancel creates nothing and posts 1285; answers the statement's result.
int CreateTableFromProposedColumns(const char *path, const char *name, std::vector<FieldEditEntry> *list,
                                   const std::vector<int> &editable, int code, const TableOpenOptions *options,
                                   int version);

}  // namespace cv
