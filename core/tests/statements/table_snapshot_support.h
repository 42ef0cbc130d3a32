// A table's whole content as a user can read it, to hold what an undo must give back: the
// value of every column of every row (deleted rows marked), and of every row's object its
// type, bounds, styles and every node (the integer grid's coordinates, and the Z and M
// values), collection parts included.
#pragma once

#include <string>
#include <vector>

namespace cvtest {

struct RowSnapshot {
  bool present = false;
  std::vector<std::string> values;
  std::string object;  // "" for a row without an object
};

struct TableSnapshot {
  std::vector<RowSnapshot> rows;  // by row number - 1
};

// Every row of the open table (its pending edits included).
TableSnapshot SnapshotTable(const std::string &table);
// The differences of `after` from `before`, "" when it holds the same rows: rows past the
// end of `before` (rows appended since) must be deleted ones.
std::string CompareSnapshots(const TableSnapshot &before, const TableSnapshot &after);
// How many rows the snapshot holds that are not deleted.
int PresentRows(const TableSnapshot &snapshot);

}  // namespace cvtest
