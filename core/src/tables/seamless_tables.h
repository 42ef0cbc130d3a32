// Seamless tables: a native table whose rows catalogue member tables of one structure (the
// path of each member's .TAB in column 1, a description in column 2, the member's extent as
// the row's object), used as one table. Members are opened hidden, by program, when a view,
// a search, a name or the current member first needs them, and closed with the seamless
// table (or when Set Table turns the property off).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rect.h"
#include "tables/table_record.h"

namespace cv {

// Modes of a seamless table: 0 the table stands for its members (its storage is the
// current member's); 1 the table shows its own catalogue rows.
enum SeamlessMode : int {
  kSeamlessMembers = 0,
  kSeamlessCatalogue = 1,
};

// The longest member path a catalogue row gives (bytes, with the terminator).
constexpr int kSeamlessPathSize = 260;

// Sets up the seamless state of a table (catalogue mode) and opens the member of its first
// catalogue row; 0 (no state left behind) when that member cannot be opened.
int InitSeamlessTable(TableRecord *table);
// Closes the members and frees the state; 0 when the table had none.
int CloseSeamlessMembers(TableRecord *table);
// The previous mode; 0 and nothing changed for a table without a state.
int SetSeamlessMode(TableRecord *table, int mode);
int GetSeamlessMode(const TableRecord *table);
// The storage the table stands for: in member mode the current member's, else its own.
TableStorage *GetSeamlessCurrentMember(const TableRecord *table);
// The member named by the first catalogue row (its styles and columns stand for all).
TableRecord *GetSeamlessFirstMemberTable(TableRecord *table);
// The member of that path text (found among the opened members by its exact text, or
// opened now), or null when it cannot be found or opened, or is itself seamless or a grid.
TableRecord *OpenSeamlessMemberTable(TableRecord *table, const char *path);
// 1 when the table is an opened member of any open seamless table.
int IsSeamlessMember(const TableRecord *table);
// The seamless table that holds the member, or null.
TableRecord *GetSeamlessOwnerOfMember(const TableRecord *member);
// The path text of the first catalogue row whose member has that table name (letter case
// aside); 1 when found.
int FindMemberPathByName(TableRecord *table, const char *name, char *path, int size);
// The member table of that name, opened when needed; null when no catalogue row names it.
TableRecord *FindSeamlessMemberByName(TableRecord *table, const char *name);
// The members whose catalogue rows' objects meet the rectangle (in the catalogue's grid;
// null: every row), opened as needed, in descending catalogue row id (a later row ranks
// first; a member named by two rows comes once). 0 when the catalogue cannot be read.
int CollectSeamlessMembersInRect(TableRecord *table, const IntRect *rect,
                                 std::vector<TableRecord *> *members);
// The full path of a member's .TAB named by a catalogue's path text: found from the
// seamless table's folder first, then in the search folders. 1 when found.
int LocateSeamlessMemberFile(const TableRecord *table, const char *path, char *full);
// One catalogue row: its row id, the member's path text and the description (blanks a
// fixed-width column pads with taken off).
struct SeamlessCatalogueRow {
  std::int32_t rowId = 0;
  std::string path;
  std::string description;
};
// Every catalogue row whose path reads as text, in row order. 0 when the table is not
// seamless or cannot be read.
int ReadSeamlessCatalogue(TableRecord *table, std::vector<SeamlessCatalogueRow> *rows);
// The member the user picks by its description in the member picker (dialog 2203), opened
// for the user; null when the dialog was cancelled or the member cannot be opened.
TableRecord *OpenSeamlessMemberByDialog(TableRecord *table);
// The number of opened members (tests and the statements that list them).
int CountOpenSeamlessMembers(const TableRecord *table);

// Installs the seamless answers of the table engine's hooks.
void InstallSeamlessTables();

}  // namespace cv
