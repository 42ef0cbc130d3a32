// The new native table an import fills (new_table_rows.cpp): made empty beside the table
// it replaces, its rows and objects appended straight to its files, moved in once whole.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "object_handle.h"
#include "tables/rows/object_session.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv::newtable {

// An open table by name, hidden ones included.
TableRecord *FindTableAny(const char *name);
// The folder of a path, with its last slash ("" for a bare name).
std::string Folder(const char *path);
// Whether any file of the table at tab (.tab, .dat, .map, .id, .ind) exists.
bool AnyFileOf(const std::string &tab);

// Where an import makes a table over a target that may hold one: under the target's
// replacement names beside it (in the letter case of the target's extension, ".DAT"
// beside ".TAB"), moved in over the target as one once its rows are in, as a copy is. A
// run killed or failing anywhere leaves the old table as it was (or none), never a part of
// the new one. While it lives, errors about the working files name the target's.
class ReplacingTable {
 public:
  ReplacingTable() = default;
  ReplacingTable(const ReplacingTable &) = delete;
  ReplacingTable &operator=(const ReplacingTable &) = delete;
  ~ReplacingTable();
  // false (posted) when the target cannot be given working names.
  bool Begin(const std::string &target);
  // The path of the new table's definition, beside the target.
  const std::string &Made() const { return made_; }
  // Removes what was made (the new table closed first), the old table as it was.
  void Discard();
  // Moves the new table (closed) in over the target: 1 done; 0 posted, the target as it
  // was and the new files gone.
  int MoveIn();
  // Moves several new tables (closed) in over their targets as one: every file of each
  // new table under one list of moves (each table's definition after its other files),
  // the old tables' files that no new file replaces put aside with the rest. Until the
  // list goes a run killed on the way leaves it, by which the next open in the folder
  // puts every old table back; after, every new table is there. The targets may lie in
  // several folders: the next open in any of them puts every old table back. 1 done; 0
  // posted, every target as it was and the new files gone.
  static int MoveInTogether(const std::vector<ReplacingTable *> &tables);

 private:
  void EndShownName();
  // The target; its path up to the extension; the ".tab" path its working names are made
  // as; the new definition; the new files' names up to what follows the target's stem.
  std::string target_, stem_, tabLike_, made_, prefix_;
  bool shown_ = false, done_ = true;
};

// Appends a column, its name made valid and unique (ignoring case) among the table's.
void AddField(std::vector<FieldDef> *fields, const char *name, unsigned type, int width, int decimals);
// Makes and opens an empty native table; the table record or null.
TableRecord *MakeTable(const char *name, const std::string &tab, const std::vector<FieldDef> &fields,
                       const std::string &description, int hide);

// Rows go straight into the new table's data file and objects into its map file (as a
// save writes them), one append each: the table is new and empty, so there is nothing to
// journal, and the edit store would keep every object in memory until the end.
struct TableFill {
  TableRecord *table = nullptr;
  TableStorage *storage = nullptr;
  FieldDef *columns = nullptr;
  int count = 0;
  bool sourceOpen = false, storeOpen = false, writing = false;
  bool versionsRaised = false;
  ObjectWriteSession write{};
};
int BeginFill(TableFill *fill);
int EndFill(TableFill *fill);
// Column k of the next row: the value, or empty (v null).
void SetColumn(TableFill *fill, int k, const Value *v);
// Appends the row held in the columns with its object (may be null); the columns are
// emptied. The table's versions are raised first to what the object needs.
int AppendRow(TableFill *fill, ObjectHandle object, std::int32_t *row);
// Closes a table, its pending edits dropped.
void CloseIfOpen(TableRecord *t);

}  // namespace cv::newtable
