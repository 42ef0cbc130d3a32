// Table structure: what acts on a table's files as a whole. Creating a new, empty table
// and opening it, giving a table objects or taking them away, dropping a table with its
// files, renaming it with its files, packing it, and copying it as a new table.
//
// Every operation refuses tables that are not plain base tables, that are read-only, or
// that have pending edits where those would be lost, with a message. File sets are
// changed all or nothing: a failed drop deletes nothing, a failed rename renames nothing,
// and none of them ever replaces files that are already there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/structure/structure_statements.h"
#include "tables/table_record.h"

namespace cv {

// Creates the files of a new empty table from the storage (name, fields, source kind and
// options, versions, its .TAB handle in tabFile) and opens it under the storage's name.
// The storage is consumed (freed) in every case. Files of another table already under
// those names are never replaced: 47505. 1 on success.
int RecreateTableEmpty(TableStorage *storage, int hide);

// Deletes the table's files (definition, data, objects, row positions, index) as one set
// and closes it. A query or view is only closed. 1 on success; a failure keeps every file.
int DropTable(const char *name);

// Renames the table's files to the new .TAB path and the table to newName (null: from the
// path). Refused, renaming nothing, when any file of the new name already exists.
int RenameTable(const char *name, const char *newPath, const char *newName);

// Gives a base table a new, empty object store in the coordinate system (an existing one
// is dropped first). 1 on success.
int CreateMapForTable(const char *name, const CoordSys *cs);
// Deletes the table's objects. A table that is not open posts 311 and gives 1.
int DropMap(const char *name);


// Packs the table: graphic (1) rewrites the object file without the room that deleted and
// replaced objects left (row numbers stay), data (2) leaves the deleted rows out (rows are
// renumbered). The table's files are replaced only when the whole pack succeeded; a table
// with unsaved edits is refused (1991). 1 on success.
enum PackParts : int { kPackGraphic = 1, kPackData = 2 };
int PackTable(const char *name, int parts);

// Writes a copy of the open table (its columns, rows with pending edits, and objects) as
// a new table at the path: kind 5 native or 1 dBASE, the options of that kind, the
// coordinate system of the objects (null: the table's), the version (-1: the table's,
// raised to what the columns need). Files already at the target are replaced only when
// the copy is saved; a failed copy leaves them as they were. 1 on success.
int CreateTableCopy(TableRecord *table, const char *path, int kind, const SourceOpenOptions *options,
                    const CoordSys *cs, int version, int askTypes = 0);
// A column whose values no table can store (a pen, a brush, an object expression) is
// copied as Char (254), its values as text; the copy says so (8199). With askTypes the
// user first corrects the columns in the column definition dialog, through the asker the
// shell installs: it answers 1 when the user confirmed (the list then holds the columns
// to create), 0 when the user cancelled (the copy then fails with 1285). Without an asker
// the converted columns are kept.
using ColumnTypesAsker = int (*)(std::vector<FieldEditEntry> *list, const std::vector<int> &editable);
// Takes back what a copy to the .tab path left when its process was killed: files of the
// target put aside return unless the copy had taken their place, and files of a copy that
// never got there go. Called before the table is opened or copied to. The path may name
// the folder in any form (relative, through "..") and the table in another letter case
// than its files have: what was left is taken back under the names its maker gave it. A
// list of moves that names files it cannot account for is kept, with its files. 1 when
// nothing is left to take back.
int RecoverTableCopy(const char *tabPath);
// What processes that no longer run left in the folder of the path (a table of it, or a
// file in it) is taken back or removed: copies, rewrites and replacements of its tables
// (their moves taken back or finished, as RecoverTableCopy does), the journals of their
// saves and definition changes, and the hidden working names of files written whole.
// Nothing a process that runs (this one included) made there is touched. Called when a
// table of the folder is opened, and for the working folder at the start.
void RemoveLeftoversBeside(const char *path);
// Replacing some files of a table at tabPath by files made beside it, as a copy's are: each
// is written under TableReplacementName (its own extension kept); MoveInTableFiles puts the
// target's files of those extensions aside (and the files of `goes`, which have no new
// file) and moves the new ones in, the definition last (1 done; 0 with the target as it
// was); FinishTableFileMove then keeps them (the files put aside go) or puts the old ones
// back. A process killed anywhere on the way leaves what
// RecoverTableCopy makes whole at the next open: the new files when the definition had
// moved in, else the old ones.
std::string TableReplacementName(const char *tabPath, const char *extension);
// The files this process has made under replacement names for the table at tabPath (a
// writer that makes more files than it names: "x.~cv12.new.asc.aux.xml" beside the grid),
// each moved in as "x.asc.aux.xml".
std::vector<std::string> TableReplacementFiles(const char *tabPath);
int MoveInTableFiles(const char *tabPath, const std::vector<std::string> &news,
                     const std::vector<std::string> &goes = {});
int FinishTableFileMove(const char *tabPath, const std::vector<std::string> &news, int keep);
// Tests: called before each move of a swap with its number (1 the first), and once more
// when all are done.
void SetTableFileMoveWatcher(void (*watch)(int step));
// Tests: the n-th move of the next swap fails (0: none).
void SetTableFileMoveFailure(int step);
void SetColumnTypesAsker(ColumnTypesAsker asker);

// Gives the base table a new column structure: `fields` in their new order (name, type,
// width, decimals), and for each the 0-based number of the column it comes from (-1: a
// new, empty column). Values are converted to the new types as Insert converts them; the
// table's objects and metadata (per-column keys renumbered) are kept; indexes of kept
// columns are built again. The table is rewritten beside itself and its files are
// replaced only when the whole copy is saved: a failure leaves every file as it was.
// Deleted rows are left out (rows are renumbered as by a data pack). A table with unsaved
// edits is refused (968). 1 on success; the table is open again under its name.
int RestructureTable(const char *name, const FieldDef *fields, const int *oldPositions, int count);
// Failure injection for tests: the n-th file move of the next restructure fails (0: off).
void SetRestructureFailureStep(int step);

}  // namespace cv
