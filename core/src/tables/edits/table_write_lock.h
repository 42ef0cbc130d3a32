// The lock every writer of a table's files holds for its whole length, and what tells a
// writer that another program replaced or changed the files under it.
//
// The lock is the one a save takes: the table's data file open for writing through its
// own handle (an exclusive lock that every other writer, and every reader, of another
// program meets and waits for). Writers that replace the table's files (Pack, Alter Table)
// keep it over the close of the table (the descriptor is kept, and with it the lock on the
// file they replace) and lock each new file before it is renamed over an old one, so that
// a writer waiting for the old file never finds it unlocked before it is gone.
//
// A lock taken on a file that was renamed away while the writer waited is the lock of a
// file nobody reads any more; so once it holds the lock, a writer compares the table's
// files (device and inode) with those the storage opened, and refuses when another program
// replaced them: its writes would go into files that are no longer the table's. A save
// also compares the files with the state they had when its edits began (identity, length
// and time): a table another program saved meanwhile is not written over (the edits stay).
#pragma once

#include <string>
#include <vector>

#include "tables/table_record.h"

namespace cv {

class TableWriteLock {
 public:
  TableWriteLock() = default;
  TableWriteLock(const TableWriteLock &) = delete;
  TableWriteLock &operator=(const TableWriteLock &) = delete;
  ~TableWriteLock() { Release(); }

  // Waits for the lock of the storage's data file. 1 when held (or the storage has no data
  // file to lock), 0 with the failure posted.
  int Take(TableStorage *s);
  int Handle() const { return handle_; }
  // Locks a file (a system path) before it is renamed over one of the table's.
  void Adopt(const std::string &path);
  // Keeps the lock of the data file over the close of the table's handles.
  void KeepOverClose();
  void Release();

 private:
  int handle_ = 0;
  bool counted_ = false;
  std::vector<int> held_;
};

// The files of the storage as they are on disk now.
void StampTableFiles(TableStorage *s, TableFileStamp out[kTableFileStamps]);
// Takes the storage's files as it opened them (after an open, or a change of its own).
void NoteOpenedTableFiles(TableStorage *s);
// The same right after the open, from the files its handles hold open (what their opens
// found), the index by its name; the definition as it was when it was read.
void NoteTableFilesAsOpened(TableStorage *s);
// Takes the definition as the storage's own write of it has just left it.
void NoteDefinitionWritten(TableStorage *s);
// 1 when the storage's files, its definition among them, are still those it opened (under
// `lock`, the locked file too); 0 with kMsgTableFilesReplaced posted for `name`.
int TableFilesUnreplaced(TableStorage *s, const TableWriteLock *lock, const char *name);
// 1 when the files are as `base` found them (identity, length and time); 0 with
// kMsgTableChangedElsewhere posted for `name`.
int TableFilesUnchangedSince(TableStorage *s, const TableFileStamp base[kTableFileStamps], const char *name);

}  // namespace cv
