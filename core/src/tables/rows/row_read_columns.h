// The columns a scan reads of a native table's rows. A query whose expressions name only
// some columns of its one table names them here for the time of its scan: the rows read
// from that table meanwhile decode only those columns (the buffers of the others keep what
// they held). When the scope ends, the table's current row is fetched again whole, so that
// whatever reads the row afterwards finds every column as a whole read leaves it.
#pragma once

#include <vector>

namespace cv {

struct TableRecord;
struct DbfSource;

class RowReadColumnsScope {
 public:
  // `wanted` by column of the table's one storage; nothing is narrowed when another scope
  // is in force or the table's rows are not those of a native file.
  RowReadColumnsScope(TableRecord *table, std::vector<bool> wanted);
  ~RowReadColumnsScope();
  RowReadColumnsScope(const RowReadColumnsScope &) = delete;
  RowReadColumnsScope &operator=(const RowReadColumnsScope &) = delete;

 private:
  TableRecord *table_ = nullptr;
};

// The columns wanted of the rows of this source while a scope names them; null: every one,
// empty: none.
// A read that decoded only those columns says so (NoteNarrowedRead).
const std::vector<bool> *RowColumnsWanted(const DbfSource *source);
void NoteNarrowedRead();

}  // namespace cv
