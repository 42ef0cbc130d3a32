// What the edit store's files share: the store record, the undo record and the helpers
// that move values between column buffers and the store's data.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "tables/edits/edit_store.h"
#include "object_handle.h"
#include "foundation/value.h"

namespace cv {

using RowStateKey = std::array<std::uint8_t, kRowStateKeySize>;

// One recorded inverse change of the current operation.
struct UndoOperation {
  int kind = 0;                 // 2, 3, 4, 12, 13
  std::uint32_t row = 0;
  std::int32_t extra = 0;       // kind 12: the edit's extra word
  ObjectHandle object = nullptr;  // kind 12: the old object
  std::vector<std::pair<int, Value>> values;  // kinds 2 and 4: column and old value
  // The row (its values, or for kinds 12 and 13 its object) had no entry in the store
  // before the change: undone in the same store, the change's entry is dropped, so that the
  // row reads from the table again and a save sends nothing of it.
  bool noEntryBefore = false;
};

// How one row's entry stood before the first change a statement made to it: a failed
// statement over a table with pending edits puts each entry it touched back (row part:
// state 0, 2, 3 or 4 with its values; object part: state 0, 12 with the object, or 13).
struct JournalEntry {
  std::uint32_t row = 0;
  bool objectPart = false;
  std::uint8_t state = 0;
  std::vector<Value> values;
  ObjectHandle object = nullptr;
};

struct StatementJournal {
  bool on = false;
  std::int32_t appendedRows = 0;  // the storage's appended rows before the statement
  std::vector<JournalEntry> entries;
  // Rows already journaled: (row << 1) | object part.
  std::unordered_set<std::uint64_t> seen;
};

// The row-state index: for each row its row entry (state 2, 3 or 4, and for 2 and 4 the
// location of its values) and its object entry (12 or 13), kept in pages of kPage rows
// made when a row of the page is first changed and kept until the store goes, and the
// free locations apart, the first freed reused first. Eight bytes a row of a changed
// page: an Update of 1M rows kept a tree node of about 48 bytes for each, and searched the
// tree for every row it wrote. Visited in the keys' order: by row, the row entry before
// the object entry.
class RowStateIndex {
 public:
  struct Entry {
    std::int32_t location = 0;
    std::uint8_t rowState = 0;     // 0: none
    std::uint8_t objectState = 0;  // 0: none
  };
  // The row's entries, null when no row of its page was ever changed.
  const Entry *Find(std::uint32_t row) const {
    const std::size_t page = row / kPage;
    if (page >= pages_.size() || !pages_[page]) return nullptr;
    return &pages_[page][row % kPage];
  }
  Entry *Find(std::uint32_t row) {
    return const_cast<Entry *>(static_cast<const RowStateIndex *>(this)->Find(row));
  }
  // The row's entries, its page made when needed; null when there is no memory for it.
  Entry *Make(std::uint32_t row);
  // Calls visit(row, entry) for each row of a made page with an entry, in row order; stops
  // at the first that answers false (the result is then false).
  template <typename Visit>
  bool ForEach(Visit &&visit) const {
    for (std::size_t page = 0; page < pages_.size(); ++page) {
      if (!pages_[page]) continue;
      for (std::uint32_t i = 0; i < kPage; ++i) {
        const Entry &e = pages_[page][i];
        if ((e.rowState || e.objectState) && !visit(static_cast<std::uint32_t>(page * kPage + i), e)) return false;
      }
    }
    return true;
  }
  std::deque<std::int32_t> &FreeLocations() { return free_; }
  const std::deque<std::int32_t> &FreeLocations() const { return free_; }

 private:
  static constexpr std::uint32_t kPage = 4096;
  std::vector<std::unique_ptr<Entry[]>> pages_;
  std::deque<std::int32_t> free_;
};

// The store's data: one record of column values per location. A record of plain values
// (numbers, dates, times, logicals, texts) is kept packed, one tag byte and the value's
// own bytes (a text's length and characters) each, in blocks of kBlock bytes made as the
// store grows and never moved; one allocation a block and none a row. A rewrite that fits
// the room of the location's record takes it, a longer one new room. A record of other
// values (objects, styles) or of more bytes than kApartBytes is kept apart as values.
// An Update of 1M rows of three columns kept 72 bytes of values a row this way, 23
// packed. The values of a packed record are handed out unpacked, valid until the next
// record is asked for or the store changes.
class EditRecords {
 public:
  EditRecords() = default;
  EditRecords(const EditRecords &) = delete;
  EditRecords &operator=(const EditRecords &) = delete;
  ~EditRecords() { Clear(); }
  // The values a location holds of a record, and their count (0: no record there).
  std::int32_t Size() const { return static_cast<std::int32_t>(slots_.size()); }
  int Count(std::int32_t location) const;
  const Value *Values(std::int32_t location) const;
  // A new location, with no record; -1 when there is no memory for it.
  std::int32_t Add(int width);
  // Room for `more` locations beyond those there, made at once (a change of many rows
  // grows the list once, not by doubling it over and over); what cannot be had is left.
  void Reserve(std::size_t more);
  // The record of `count` values at the location, copied from them; false (the location
  // left without a record) when a value cannot be copied.
  bool Save(std::int32_t location, const Value *values, int count);
  // The values moved in as the location's record.
  bool Take(std::int32_t location, std::vector<Value> &&values);
  // Frees the location's record (the location stays, without one).
  void Free(std::int32_t location);
  void Clear();

 private:
  static constexpr std::uint32_t kBlock = 1u << 20;
  static constexpr std::uint32_t kApartBytes = 16384;
  static constexpr std::uint16_t kApart = 0xFFFF;
  struct Slot {
    std::uint32_t at = 0;      // block number << 20 | offset of the packed bytes
    std::uint16_t room = 0;    // bytes of room there (0: none yet)
    std::uint16_t count = 0;   // values of the record; kApart for one kept apart
  };
  // The packed bytes of the values (0 when one of them cannot be packed).
  // The texts' lengths go into lengths_ for Pack, which packs the same values.
  std::size_t PackedSize(const Value *values, int count);
  void Pack(const Value *values, int count, std::uint8_t *out) const;
  // Room of `bytes` at the location (its own when it fits, else new); false without memory.
  bool Room(Slot &slot, std::size_t bytes);
  std::uint8_t *Bytes(const Slot &slot) const { return blocks_[slot.at >> 20].get() + (slot.at & (kBlock - 1)); }
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks_;
  std::uint32_t used_ = kBlock;  // bytes used of the last block
  std::map<std::int32_t, std::vector<Value>> apart_;
  // The last packed record handed out, unpacked.
  mutable std::vector<Value> unpacked_;
  // The lengths of the texts of the record being saved: kept from one record to the next.
  std::vector<std::size_t> lengths_;
};

struct EditStore {
  TableStorage *storage = nullptr;
  // The row-state index: the rows' states and the locations of their values.
  RowStateIndex index;
  EditRecords data;
  ObjectStore objects{};        // kind 0 when the table has no objects
  std::int32_t entryCount = 0;
  std::int32_t savedRows = 0;   // the table's rows when the store was made
  // The table's files when the store was made: a save finds another program's save since.
  TableFileStamp baseFiles[kTableFileStamps] = {};
  // Column buffers for reading the table's own rows (old values).
  FieldDef *scratch = nullptr;
  int scratchCount = 0;
  // The values of a row being written given as column buffers, side by side (not owned):
  // kept from one row to the next.
  std::vector<Value> rowView;
  // Undo of the current operation.
  std::vector<UndoOperation> undo;
  std::int32_t rowBudget = -1;  // -1: not recording
  std::int32_t byteBudget = 0;
  std::int64_t lastUndoRow = -1;
  // The take-back of the statement under way (on only when the store held edits before it).
  StatementJournal journal;
};

RowStateKey KeyOf(std::uint32_t row, std::uint8_t state);
// Column buffers with their own text blocks, shaped like the storage's columns.
FieldDef *NewColumnBuffers(const TableStorage *storage, int *count);
void FreeColumnBuffers(FieldDef **columns, int count);
// Puts a value into a column buffer (texts copied into its block, cut to its width).
void LoadColumnValue(FieldDef *column, const Value &value);
// Reads the row as the edits left it into the buffers: 1 read, 0 the row does not exist.
// The row as the edits leave it: the store's values, else the table's. With `heldWillDo`
// a server table's row as it was last read serves, without asking the server again.
int ReadMergedRow(EditStore *store, std::uint32_t row, FieldDef *columns, bool heldWillDo = false);
// Drops the row's entry (its values' entry, or with `objectPart` its object's) so that the
// row reads from the table again: the undo of a change made to a row the store held nothing
// of. Records the change the entry held as the inverse. 1 on success (also when there is
// no entry).
int DropRowEntry(EditStore *store, std::uint32_t row, bool objectPart);
// Undo recording.
void FreeUndoQueue(EditStore *store);
void ResetUndoBudgets(EditStore *store, int undoOn);
int RecordUndoOperation(EditStore *store, UndoOperation &&op);
// Charges the row budget for a change of the row; false when the recording just ended.
bool ChargeUndoRow(EditStore *store, std::uint32_t row);
bool IsRecording(const EditStore *store);
void FreeUndoOperation(UndoOperation *op);
// Fast edit mode saves the table at the end of each operation, and the save drops the edit
// store that held the operation's inverses. When the table's rows keep their numbers
// through the save, the inverses are taken out before (TakeUndoForSave) and kept with the
// undo status after it (KeepUndoAfterSave), good for as long as the table stays as that
// save left it.
struct UndoThroughSave {
  std::vector<UndoOperation> queue;
  int kind = 0;
  int redo = 0;
};
UndoThroughSave TakeUndoForSave(TableStorage *storage);
void KeepUndoAfterSave(TableStorage *storage, UndoThroughSave &&undo);
void FreeUndoThroughSave(UndoThroughSave *undo);
// The operation whose status was just started made the storage's edit store: undone
// whole, it leaves the table with no pending edits.
void NoteOperationMadeStore(TableStorage *storage);
// A store made by a change that starts no operation records no undo of its own.
void StopUndoRecording(EditStore *store);
// The kind a change of the storage starts when a table operation is open: the
// operation's kind for its first change, -1 for a change that joins the recording, -2 for
// a change of a second table (the operation keeps no undo); the kind asked for when no
// operation is open.
int JoinTableOperation(TableStorage *storage, int operationKind);

// The statement journal: unlike the undo it has no budget, and it puts back the store's
// entries themselves, so that a statement that fails part way leaves the pending edits
// it found exactly as they were. Begin starts it (the storage's appended rows noted);
// End drops it, and with `takeBack` first restores every entry it holds.
void BeginStatementJournal(EditStore *store);
void EndStatementJournal(EditStore *store, int takeBack);

// The steps of a write of table files that can fail (a copy, a write, a rename), counted
// for the failure injection of SetSaveFailureStep: a new write starts the count again;
// a step is false when a test asked it to fail.
void StartSaveSteps();
bool TakeSaveStep();

}  // namespace cv
