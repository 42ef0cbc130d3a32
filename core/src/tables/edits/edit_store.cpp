// The edit store: the pending changes of one base table, kept beside the table. The
// row-state index holds, per changed row, the state of its values and of its object and
// the location of its values in the store's data; a location freed by deleting a written
// row is kept and reused by the next written row, and a row written twice keeps its
// location. Objects of
// changed rows go into an in-memory object store of the same coordinate system, which
// the row cursor reads before the table's own store.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "tables/edits/edit_store.h"
#include "foundation/memory_handle.h"
#include "tables/edits/edit_store_internal.h"
#include "tables/edits/table_write_lock.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "tables/rows/object_session.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "tables/edits/row_edit.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "foundation/message_ids.h"

namespace cv {

// ---- The store's records -------------------------------------------------------------------

namespace {

// The bytes a packed value of the tag keeps after its tag byte, -1 for a tag not packed
// (a text keeps its length and characters).
int PlainBytes(unsigned tag) {
  switch (tag) {
    case kTagNone: return static_cast<int>(sizeof(ValuePayload));
    case kTagDecimal:
    case kTagFloat: return static_cast<int>(sizeof(double));
    case kTagInteger: return static_cast<int>(sizeof(std::int32_t));
    case kTagSmallInt: return static_cast<int>(sizeof(std::int16_t));
    case kTagDate: return static_cast<int>(sizeof(DateRec));
    case kTagLogical: return static_cast<int>(sizeof(std::uint8_t));
    case kTagTime: return static_cast<int>(sizeof(TimeRec));
    case kTagDateTime: return static_cast<int>(sizeof(DateTimeRec));
    case kTagLargeInt: return static_cast<int>(sizeof(std::int64_t));
    default: return -1;
  }
}

// A text's length as 7 bits a byte, the last byte's top bit clear.
std::size_t LengthBytes(std::size_t n) {
  std::size_t bytes = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++bytes;
  }
  return bytes;
}

}  // namespace

std::size_t EditRecords::PackedSize(const Value *values, int count) {
  std::size_t n = 0;
  lengths_.resize(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    const Value &v = values[i];
    if (v.tag == kTagChar) {
      const char *text = v.u.text.block ? GetValueString(&v) : nullptr;
      if (!text) return 0;
      const std::size_t length = std::strlen(text);
      lengths_[static_cast<std::size_t>(i)] = length;
      n += 1 + LengthBytes(length) + length;
    } else {
      const int bytes = PlainBytes(v.tag);
      if (bytes < 0) return 0;
      n += 1 + static_cast<std::size_t>(bytes);
    }
  }
  return n;
}

void EditRecords::Pack(const Value *values, int count, std::uint8_t *out) const {
  for (int i = 0; i < count; ++i) {
    const Value &v = values[i];
    *out++ = static_cast<std::uint8_t>(v.tag);
    if (v.tag == kTagChar) {
      const char *text = GetValueString(&v);
      std::size_t length = lengths_[static_cast<std::size_t>(i)];
      const std::size_t all = length;
      while (length >= 0x80) {
        *out++ = static_cast<std::uint8_t>(0x80 | (length & 0x7F));
        length >>= 7;
      }
      *out++ = static_cast<std::uint8_t>(length);
      std::memcpy(out, text, all);
      out += all;
    } else {
      const int bytes = PlainBytes(v.tag);
      std::memcpy(out, &v.u, static_cast<std::size_t>(bytes));
      out += bytes;
    }
  }
}

bool EditRecords::Room(Slot &slot, std::size_t bytes) {
  if (slot.room >= bytes) return true;
  if (used_ + bytes > kBlock) {
    // Block numbers have 12 bits; past them records are kept apart.
    if (blocks_.size() >= (1u << 12)) return false;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kBlock]);
    if (!block) return false;
    try {
      blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc &) {
      return false;
    }
    used_ = 0;
  }
  slot.at = (static_cast<std::uint32_t>(blocks_.size() - 1) << 20) | used_;
  slot.room = static_cast<std::uint16_t>(bytes);
  used_ += static_cast<std::uint32_t>(bytes);
  return true;
}

int EditRecords::Count(std::int32_t location) const {
  if (location < 0 || location >= Size()) return 0;
  const std::uint16_t n = slots_[static_cast<std::size_t>(location)].count;
  if (n != kApart) return n;
  auto it = apart_.find(location);
  return it == apart_.end() ? 0 : static_cast<int>(it->second.size());
}

const Value *EditRecords::Values(std::int32_t location) const {
  const int count = Count(location);
  if (count == 0) return nullptr;
  const Slot &slot = slots_[static_cast<std::size_t>(location)];
  if (slot.count == kApart) return apart_.find(location)->second.data();
  if (unpacked_.size() < static_cast<std::size_t>(count)) unpacked_.resize(static_cast<std::size_t>(count), Value{});
  const std::uint8_t *in = Bytes(slot);
  for (int i = 0; i < count; ++i) {
    Value &v = unpacked_[static_cast<std::size_t>(i)];
    const unsigned tag = *in++;
    if (tag == kTagChar) {
      std::size_t length = 0;
      for (int shift = 0;; shift += 7) {
        const std::uint8_t b = *in++;
        length |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
      }
      // The text's block of the last record taken again when it has room.
      char *text = nullptr;
      if (v.tag == kTagChar && v.u.text.offset < 0 && v.u.text.block &&
          HandleSize(&v.u.text.block) >= length + 1) {
        text = v.u.text.block;
      } else {
        FreeValue(&v);
        v = Value{};
        v.tag = kTagChar;
        v.u.text.offset = -1;
        if (!AllocValueText(static_cast<std::uint32_t>(length), &v, &text)) {
          v = Value{};
          return nullptr;
        }
      }
      std::memcpy(text, in, length);
      text[length] = '\0';
      in += length;
    } else {
      FreeValue(&v);
      v = Value{};
      v.tag = tag;
      const int bytes = PlainBytes(tag);
      std::memcpy(&v.u, in, static_cast<std::size_t>(bytes));
      in += bytes;
    }
  }
  return unpacked_.data();
}

std::int32_t EditRecords::Add(int) {
  if (slots_.size() >= static_cast<std::size_t>(INT32_MAX)) return -1;
  try {
    slots_.push_back(Slot{});
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return Size() - 1;
}

void EditRecords::Reserve(std::size_t more) {
  const std::size_t want = slots_.size() + more;
  if (want <= slots_.capacity() || want > static_cast<std::size_t>(INT32_MAX)) return;
  try {
    slots_.reserve(want);
  } catch (const std::bad_alloc &) {
    // The list grows as locations are added, as it would without this.
  }
}

void EditRecords::Free(std::int32_t location) {
  if (location < 0 || location >= Size()) return;
  Slot &slot = slots_[static_cast<std::size_t>(location)];
  if (slot.count == kApart) {
    auto it = apart_.find(location);
    if (it != apart_.end()) {
      for (Value &v : it->second) FreeValue(&v);
      apart_.erase(it);
    }
  }
  // The room stays the location's, for the next record there.
  slot.count = 0;
}

bool EditRecords::Save(std::int32_t location, const Value *values, int count) {
  Free(location);
  Slot &slot = slots_[static_cast<std::size_t>(location)];
  const std::size_t bytes = PackedSize(values, count);
  if (count > 0 && count < kApart && bytes > 0 && bytes <= kApartBytes && Room(slot, bytes)) {
    Pack(values, count, Bytes(slot));
    slot.count = static_cast<std::uint16_t>(count);
    return true;
  }
  if (count <= 0) return true;
  std::vector<Value> record(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!DuplicateValue(&record[static_cast<std::size_t>(i)], &values[i])) {
      for (Value &v : record) FreeValue(&v);
      return false;
    }
  }
  apart_[location] = std::move(record);
  slot.count = kApart;
  return true;
}

bool EditRecords::Take(std::int32_t location, std::vector<Value> &&values) {
  if (location < 0 || location >= Size()) {
    for (Value &v : values) FreeValue(&v);
    values.clear();
    return false;
  }
  Free(location);
  Slot &slot = slots_[static_cast<std::size_t>(location)];
  const int count = static_cast<int>(values.size());
  const std::size_t bytes = PackedSize(values.data(), count);
  if (count > 0 && count < kApart && bytes > 0 && bytes <= kApartBytes && Room(slot, bytes)) {
    Pack(values.data(), count, Bytes(slot));
    slot.count = static_cast<std::uint16_t>(count);
    for (Value &v : values) FreeValue(&v);
  } else if (count > 0) {
    apart_[location] = std::move(values);
    slot.count = kApart;
  }
  values.clear();
  return true;
}

void EditRecords::Clear() {
  for (auto &entry : apart_)
    for (Value &v : entry.second) FreeValue(&v);
  apart_.clear();
  for (Value &v : unpacked_) FreeValue(&v);
  unpacked_.clear();
  slots_.clear();
  blocks_.clear();
  used_ = kBlock;
}

void MakeRowStateKey(std::uint32_t row, std::uint8_t state, std::uint8_t key[kRowStateKeySize]) {
  const std::uint32_t flipped = row ^ 0x80000000u;
  key[0] = static_cast<std::uint8_t>(flipped >> 24);
  key[1] = static_cast<std::uint8_t>(flipped >> 16);
  key[2] = static_cast<std::uint8_t>(flipped >> 8);
  key[3] = static_cast<std::uint8_t>(flipped);
  key[4] = state;
}

void ReadRowStateKey(const std::uint8_t key[kRowStateKeySize], std::uint32_t *row,
                     std::uint8_t *state) {
  const std::uint32_t flipped = (static_cast<std::uint32_t>(key[0]) << 24) |
                                (static_cast<std::uint32_t>(key[1]) << 16) |
                                (static_cast<std::uint32_t>(key[2]) << 8) | key[3];
  if (row) *row = flipped ^ 0x80000000u;
  if (state) *state = key[4];
}

RowStateKey KeyOf(std::uint32_t row, std::uint8_t state) {
  RowStateKey k{};
  MakeRowStateKey(row, state, k.data());
  return k;
}

RowStateIndex::Entry *RowStateIndex::Make(std::uint32_t row) {
  const std::size_t page = row / kPage;
  if (page >= pages_.size()) {
    try {
      pages_.resize(page + 1);
    } catch (const std::bad_alloc &) {
      return nullptr;
    }
  }
  if (!pages_[page]) {
    pages_[page].reset(new (std::nothrow) Entry[kPage]());
    if (!pages_[page]) return nullptr;
  }
  return &pages_[page][row % kPage];
}

namespace {

// Every change of a row or object recorded so far (RowEditsRecorded).
std::uint64_t g_rowEditsRecorded = 0;

using IndexEntry = RowStateIndex::Entry;

// A location for a row's values: the first freed, else a new one; -1 when there is no
// memory for one.
std::int32_t TakeLocation(EditStore *es) {
  std::deque<std::int32_t> &free = es->index.FreeLocations();
  if (!free.empty()) {
    const std::int32_t location = free.front();
    free.pop_front();
    return location;
  }
  return es->data.Add(es->storage->fieldCount);
}

// The location's values dropped and the location kept for the next row written.
void FreeLocation(EditStore *es, std::int32_t location) {
  es->data.Free(location);
  es->index.FreeLocations().push_back(location);
}

void FreeRecord(std::vector<Value> &record) {
  for (Value &v : record) FreeValue(&v);
  record.clear();
}


EditStore *StoreOf(const TableStorage *s) { return s ? static_cast<EditStore *>(s->editStore) : nullptr; }

int HasObjectPart(const TableStorage *s) {
  return s && s->objects.kind != kStoreNone && s->objects.kind != kStoreBoundsOnly;
}

EditStore *CreateEditStore(TableStorage *s) {
  auto *es = new (std::nothrow) EditStore;
  if (!es) {
    PostError(4, kMsgEditStoreNoMemory, nullptr, nullptr);
    return nullptr;
  }
  es->storage = s;
  es->savedRows = SourceRowCount(&s->source);
  StampTableFiles(s, es->baseFiles);
  es->scratch = NewColumnBuffers(s, &es->scratchCount);
  if (s->fieldCount > 0 && !es->scratch) {
    delete es;
    PostError(4, kMsgEditStoreNotMade, nullptr, nullptr);
    PostError(4, kMsgEditStoreFiles, nullptr, nullptr);
    return nullptr;
  }
  if (HasObjectPart(s)) {
    const CoordSys *cs = GetObjectStoreCoordSys(&s->objects);
    if (!InitObjectStore(&es->objects, kStoreMemory, s, cs, 1, 0, nullptr)) {
      FreeColumnBuffers(&es->scratch, es->scratchCount);
      delete es;
      PostError(4, kMsgEditStoreNotMade, nullptr, nullptr);
      PostError(4, kMsgEditStoreFiles, nullptr, nullptr);
      return nullptr;
    }
  }
  return es;
}

void FreeJournal(StatementJournal *j) {
  for (JournalEntry &e : j->entries) {
    FreeRecord(e.values);
    if (e.object) FreeObject(&e.object);
  }
  j->entries.clear();
  j->seen.clear();
  j->on = false;
}

// Notes how the row's entry (its values, or its object) stands before the statement's
// first change of it. 0 when the old values could not be kept (no memory): the change is
// then refused, so that the journal can always take the statement back.
int JournalBeforeChange(EditStore *es, std::uint32_t row, bool objectPart) {
  StatementJournal &j = es->journal;
  if (!j.on) return 1;
  const std::uint64_t key = (static_cast<std::uint64_t>(row) << 1) | (objectPart ? 1u : 0u);
  if (j.seen.count(key)) return 1;
  JournalEntry e;
  e.row = row;
  e.objectPart = objectPart;
  if (!objectPart) {
    const IndexEntry *ie = es->index.Find(row);
    if (ie && ie->rowState) {
      e.state = ie->rowState;
      if (e.state == kEntryRowWritten || e.state == kEntryRowAppended) {
        const Value *record = es->data.Values(ie->location);
        e.values.resize(static_cast<std::size_t>(es->data.Count(ie->location)));
        for (std::size_t i = 0; i < e.values.size(); ++i) {
          e.values[i] = Value{};
          if (!DuplicateValue(&e.values[i], &record[i])) {
            FreeRecord(e.values);
            PostError(4, kMsgEditStoreNoMemory, nullptr, nullptr);
            return 0;
          }
        }
      }
    }
  } else {
    const IndexEntry *ie = es->index.Find(row);
    if (ie && ie->objectState) e.state = ie->objectState;
    if (e.state == kEntryObjectWritten) {
      // The row's object as the store holds it (the edits' object is the one read).
      RowCursor cursor;
      ObjectRecord *o = nullptr;
      TableRecord *owner = GetOwnerTable(es->storage);
      if (owner && RowCursorOpen(&cursor, owner)) {
        if (NewObject(&e.object, &o, kObjPoint, 0) && !RowCursorReadRow(&cursor, row, 1, o) && e.object)
          FreeObject(&e.object);
        RowCursorClose(&cursor);
      }
    }
  }
  j.entries.push_back(std::move(e));
  j.seen.insert(key);
  return 1;
}

// Puts one entry back as the journal found it.
void RestoreJournalEntry(EditStore *es, JournalEntry &e) {
  if (!e.objectPart) {
    // The journaled row's page was made by the change that journaled it.
    IndexEntry *ie = es->index.Make(e.row);
    if (!ie) {
      FreeRecord(e.values);
      return;
    }
    if (ie->rowState) {
      if (ie->rowState == kEntryRowWritten || ie->rowState == kEntryRowAppended) FreeLocation(es, ie->location);
      ie->rowState = 0;
      ie->location = 0;
      --es->entryCount;
    }
    if (e.state == kEntryRowDeleted) {
      ie->rowState = kEntryRowDeleted;
      ++es->entryCount;
    } else if (e.state == kEntryRowWritten || e.state == kEntryRowAppended) {
      const std::int32_t location = TakeLocation(es);
      if (location < 0) {
        FreeRecord(e.values);
        return;
      }
      es->data.Take(location, std::move(e.values));
      e.values.clear();
      ie->rowState = e.state;
      ie->location = location;
      ++es->entryCount;
    }
    return;
  }
  IndexEntry *ie = es->index.Make(e.row);
  if (!ie) return;
  if (ie->objectState) {
    ie->objectState = 0;
    --es->entryCount;
  }
  if (es->objects.kind != kStoreNone && BeginObjectStoreUse(&es->objects, 2)) {
    ObjectWriteSession w;
    if (BeginObjectWrite(&w, &es->objects)) {
      ObjectRecord *o = e.state == kEntryObjectWritten && e.object ? LockObject(e.object) : nullptr;
      if (o) ReplaceObject(&w, o, e.row);
      else DeleteObject(&w, e.row);
      if (e.object) UnlockObject(e.object);
      EndObjectWrite(&w);
    }
    EndObjectStoreUse(&es->objects);
  }
  if (e.state == kEntryObjectWritten || e.state == kEntryObjectDeleted) {
    ie = es->index.Find(e.row);
    ie->objectState = e.state;
    ++es->entryCount;
  }
}

void FreeStore(EditStore *es) {
  FreeJournal(&es->journal);
  FreeUndoQueue(es);
  es->data.Clear();
  if (es->objects.kind != kStoreNone) FreeObjectStore(&es->objects);
  FreeColumnBuffers(&es->scratch, es->scratchCount);
  delete es;
}

// Whether the row exists in the table as the edits leave it, its values in the buffers.
int ReadRowFromTable(EditStore *es, std::uint32_t row, FieldDef *columns) {
  if (row < 1 || static_cast<std::int32_t>(row) > es->savedRows) return 0;
  ErrorStack *stack = GetErrorStack();
  const int before = stack ? stack->entryCount : 0;
  int ok = ReadSourceRecord(&es->storage->source, columns, static_cast<std::int32_t>(row));
  // A deleted record reads as missing; that is not an error of the edit.
  if (!ok && stack && stack->entryCount > before) return -1;
  return ok;
}

int RowEquals(const FieldDef *a, const Value &b) {
  const Value &v = a->value;
  if ((v.tag == kTagChar || v.tag == kTagMemo || v.tag == kTagFixedChar) &&
      (b.tag == kTagChar || b.tag == kTagMemo || b.tag == kTagFixedChar)) {
    const char *x = GetValueString(&v);
    const char *y = GetValueString(&b);
    return std::strcmp(x ? x : "", y ? y : "") == 0;
  }
  return v.tag == b.tag && ValuesEqual(&v, &b);
}

// The inverse of a change of the row's object: the object as the edits leave it put back
// (kind 12 with a copy, charged to the byte budget), or kind 13 when the row has none.
UndoOperation CurrentObjectInverse(EditStore *es, std::uint32_t row) {
  UndoOperation op;
  op.row = row;
  op.kind = kEditDeleteObject;
  RowCursor cursor;
  ObjectHandle h = nullptr;
  ObjectRecord *o = nullptr;
  TableRecord *owner = GetOwnerTable(es->storage);
  if (owner && RowCursorOpen(&cursor, owner)) {
    if (NewObject(&h, &o, kObjPoint, 0) && RowCursorReadRow(&cursor, row, 1, o)) {
      op.kind = kEditStoreObject;
      op.object = h;
      h = nullptr;
    }
    if (h) FreeObject(&h);
    RowCursorClose(&cursor);
  }
  if (op.object) es->byteBudget -= static_cast<std::int32_t>(sizeof(ObjectRecord));
  return op;
}

int ApplyObjectEdit(EditStore *es, std::uint32_t row, int kind, const ObjectRecord *object) {
  if (es->objects.kind == kStoreNone) {
    PostError(4, kMsgTableHasNoObjects, nullptr, nullptr);
    return 0;
  }
  // The row's page of the index first: past this point nothing fails for want of it.
  if (!es->index.Make(row)) {
    PostError(4, kMsgEditStoreNoMemory, nullptr, nullptr);
    return 0;
  }
  if (!JournalBeforeChange(es, row, true)) return 0;
  if (IsRecording(es)) {
    UndoOperation op = CurrentObjectInverse(es, row);
    op.noEntryBefore = es->index.Find(row)->objectState == 0;
    RecordUndoOperation(es, std::move(op));
  }
  IndexEntry *ie = es->index.Find(row);
  if (ie->objectState) {
    ie->objectState = 0;
    --es->entryCount;
  }
  if (!BeginObjectStoreUse(&es->objects, 2)) return 0;
  ObjectWriteSession w;
  int ok = BeginObjectWrite(&w, &es->objects);
  if (ok) {
    if (kind == kEditStoreObject) {
      ok = ReplaceObject(&w, object, row);
      if (ok) {
        ie->objectState = kEntryObjectWritten;
        ++es->entryCount;
      }
    } else {
      ok = DeleteObject(&w, row);
      if (ok && static_cast<std::int32_t>(row) <= es->savedRows) {
        ie->objectState = kEntryObjectDeleted;
        ++es->entryCount;
      }
    }
    EndObjectWrite(&w);
  }
  EndObjectStoreUse(&es->objects);
  return ok;
}

int ApplyRowValuesEdit(EditStore *es, std::uint32_t row, int kind, const Value *values) {
  TableStorage *s = es->storage;
  const int count = s->fieldCount;
  // The row's values before the change (the store first, then the table): what the undo
  // keeps, and whether a row to delete is there. A write that no undo records needs none.
  // The row's page of the index first: past this point nothing fails for want of it.
  if (!es->index.Make(row)) {
    PostError(4, kMsgEditStoreNoMemory, nullptr, nullptr);
    return 0;
  }
  const bool recording = IsRecording(es);
  int existed = 1;
  // A delete keeps (for its undo) the row as it was read last: a server table's row the
  // statement's own reading or the user's browsing brought in is not asked for again.
  if (recording || kind == kEditDeleteRow) existed = ReadMergedRow(es, row, es->scratch, kind == kEditDeleteRow);
  if (existed < 0) return 0;
  if (kind == kEditDeleteRow && !existed) return 1;  // nothing left to delete
  if (!JournalBeforeChange(es, row, false)) return 0;
  if (recording) {
    UndoOperation op;
    op.row = row;
    op.noEntryBefore = es->index.Find(row)->rowState == 0;
    if (!existed) {
      op.kind = kEditDeleteRow;
    } else {
      op.kind = IsRowAppendedInStore(es, row) ? kEditAppendRow : kEditWriteRow;
      for (int i = 0; i < count; ++i) {
        if (kind != kEditDeleteRow && RowEquals(&es->scratch[i], values[i])) continue;
        Value old{};
        if (!DuplicateValue(&old, &es->scratch[i].value)) break;
        es->byteBudget -= kUndoValueBytes + static_cast<std::int32_t>(ValueAllocatedSize(&old));
        op.values.emplace_back(i, old);
      }
    }
    RecordUndoOperation(es, std::move(op));
  }
  // The row's entry: a written or appended row keeps its location for a rewrite.
  std::int32_t location = -1;
  IndexEntry *ie = es->index.Find(row);
  if (ie->rowState == kEntryRowWritten || ie->rowState == kEntryRowAppended) {
    if (kind == kEditDeleteRow) {
      FreeLocation(es, ie->location);
      ie->rowState = 0;
      ie->location = 0;
      --es->entryCount;
    } else {
      location = ie->location;
    }
  } else if (ie->rowState) {
    ie->rowState = 0;
    --es->entryCount;
  }
  if (kind == kEditDeleteRow) {
    if (static_cast<std::int32_t>(row) <= es->savedRows) {
      ie->rowState = kEntryRowDeleted;
      ++es->entryCount;
    }
    return 1;
  }
  const bool reuse = location >= 0;
  if (!reuse) {
    location = TakeLocation(es);
    if (location < 0) {
      PostError(4, kMsgEditStoreNoMemory, nullptr, nullptr);
      return 0;
    }
  }
  if (!es->data.Save(location, values, count)) {
    if (!reuse) FreeLocation(es, location);
    return 0;
  }
  if (!reuse) {
    // A row that is new to the table stays an appended row.
    int state = kind;
    if (static_cast<std::int32_t>(row) > es->savedRows) state = kEntryRowAppended;
    ie->rowState = static_cast<std::uint8_t>(state);
    ie->location = location;
    ++es->entryCount;
  }
  const std::int32_t top = es->savedRows + s->appendedRows;
  if (static_cast<std::int32_t>(row) > top) s->appendedRows += static_cast<std::int32_t>(row) - top;
  return 1;
}

// ---- What readers ask -------------------------------------------------------------------------

int ReadEditStoreRow(TableStorage *s, std::int32_t rowId) {
  EditStore *es = StoreOf(s);
  if (!es || rowId < 1) return -1;
  const IndexEntry *ie = es->index.Find(static_cast<std::uint32_t>(rowId));
  if (ie && ie->rowState) {
    if (ie->rowState == kEntryRowDeleted) return 0;
    return LoadEditStoreValues(es, ie->location, s->fields);
  }
  // A row above the saved ones without an entry was appended and deleted again.
  if (rowId > es->savedRows) return 0;
  return -1;
}

int RowEditStateHook(void *store, std::uint32_t rowId) {
  return GetRowEditState(static_cast<const EditStore *>(store), rowId);
}

ObjectStore *EditObjectStoreHook(void *store) {
  auto *es = static_cast<EditStore *>(store);
  return es && es->objects.kind != kStoreNone ? &es->objects : nullptr;
}

void RollbackEditsHook(TableStorage *s) { DiscardEditStore(s); }

int HasUnsavedEditsHook(TableRecord *t) {
  if (!t) return 0;
  for (int m = 0; m < t->memberCount && m < kMaxTableMembers; ++m)
    if (t->members[m] && t->members[m]->editStore) return 1;
  return 0;
}

}  // namespace

// ---- Column buffers -----------------------------------------------------------------------------

FieldDef *NewColumnBuffers(const TableStorage *s, int *count) {
  *count = 0;
  if (!s || s->fieldCount < 1 || !s->fields) return nullptr;
  auto *cols = new (std::nothrow) FieldDef[static_cast<std::size_t>(s->fieldCount)];
  if (!cols) return nullptr;
  for (int i = 0; i < s->fieldCount; ++i) {
    cols[i] = FieldDef{};
    std::memcpy(cols[i].name, s->fields[i].name, sizeof cols[i].name);
    cols[i].type = s->fields[i].type;
    cols[i].width = s->fields[i].width;
    cols[i].decimals = s->fields[i].decimals;
    cols[i].value.tag = s->fields[i].type;
  }
  if (!PrepareSourceColumns(cols, s->fieldCount)) {
    FreeDbfColumns(cols, s->fieldCount);
    delete[] cols;
    return nullptr;
  }
  *count = s->fieldCount;
  return cols;
}

void FreeColumnBuffers(FieldDef **columns, int count) {
  if (!columns || !*columns) return;
  FreeDbfColumns(*columns, count);
  delete[] *columns;
  *columns = nullptr;
}

void LoadColumnValue(FieldDef *c, const Value &v) {
  if (c->type == kTagChar || c->value.tag == kTagChar) {
    char *text = GetValueString(&c->value);
    // A text of its own shorter than the column (a row of a table in memory holds each text
    // as long as it is) is given the column's width first.
    if (text && c->value.tag == kTagChar && c->value.u.text.offset < 0 && c->value.u.text.block &&
        HandleSize(&c->value.u.text.block) < static_cast<std::size_t>(c->width) + 1 &&
        !AllocValueText(static_cast<std::uint32_t>(c->width), &c->value, &text))
      text = nullptr;
    if (text) {
      const char *from = (v.tag == kTagChar || v.tag == kTagFixedChar || v.tag == kTagMemo ||
                          v.tag == kTagBorrowedString)
                             ? GetValueString(&v)
                             : nullptr;
      strcpyn(text, from ? from : "", static_cast<std::size_t>(c->width + 1));
      return;
    }
  }
  if (IsOwnedBlockTag(c->value.tag) || IsOwnedBlockTag(v.tag)) {
    FreeValue(&c->value);
    c->value = Value{};
    if (!DuplicateValue(&c->value, &v)) c->value.tag = c->type;
    return;
  }
  c->value = v;
}

int ReadMergedRow(EditStore *es, std::uint32_t row, FieldDef *columns, bool heldWillDo) {
  const IndexEntry *ie = es->index.Find(row);
  if (ie && ie->rowState) {
    if (ie->rowState == kEntryRowDeleted) return 0;
    return LoadEditStoreValues(es, ie->location, columns);
  }
  if (heldWillDo && row >= 1 && static_cast<std::int32_t>(row) <= es->savedRows &&
      ReadHeldSourceRecord(&es->storage->source, columns, static_cast<std::int32_t>(row)))
    return 1;
  return ReadRowFromTable(es, row, columns);
}

// ---- The interface -------------------------------------------------------------------------------

int LoadEditStoreValues(const EditStore *es, std::int32_t location, FieldDef *columns) {
  if (!es || es->data.Count(location) != es->storage->fieldCount) return 0;
  const Value *record = es->data.Values(location);
  for (int i = 0; i < es->storage->fieldCount; ++i) LoadColumnValue(&columns[i], record[i]);
  return 1;
}

const Value *EditStoreValues(const EditStore *es, std::int32_t location) {
  if (!es || es->data.Count(location) != es->storage->fieldCount) return nullptr;
  return es->data.Values(location);
}

int MarkTableEdited(TableStorage *s, int kind) {
  if (!s) return 0;
  // Inside a table operation only its first change starts a recording.
  const int joined = JoinTableOperation(s, kind);
  if (joined < 0) kind = 0;
  else kind = joined;
  if (kind == 0 && s->editStore) {
    if (joined == -2) StopUndoRecording(StoreOf(s));
    return 1;
  }
  EditStore *es = StoreOf(s);
  const int undoOn = !s->undoOff;
  if (kind != 0 && !undoOn) NoteUndoOffOperation(s);
  if (!es) {
    es = CreateEditStore(s);
    if (!es) return 0;
    s->editStore = es;
    if (kind != 0 && undoOn) {
      StartTableOperationStatus(s, kind);
      NoteOperationMadeStore(s);
    }
    ResetUndoBudgets(es, undoOn);
    // A change that starts no operation records nothing: there is no status to undo it by.
    if (kind == 0) StopUndoRecording(es);
  } else if (kind != 0 && undoOn) {
    FreeUndoQueue(es);
    StartTableOperationStatus(s, kind);
    ResetUndoBudgets(es, undoOn);
  } else if (kind != 0) {
    ResetUndoBudgets(es, 0);
  }
  s->editFlag = 1;
  s->changeStamp = NextTableChangeStamp();
  return 1;
}

namespace {

// One change of a row (its values side by side) or of its object.
int ApplyEdit(EditStore *es, std::int32_t row, int kind, const Value *values, const ObjectRecord *object) {
  TableStorage *s = es->storage;
  const auto r = static_cast<std::uint32_t>(row);
  ChargeUndoRow(es, r);
  int ok = 0;
  switch (kind) {
    case kEditStoreObject:
      ok = object ? ApplyObjectEdit(es, r, kind, object) : 0;
      break;
    case kEditDeleteObject:
      ok = ApplyObjectEdit(es, r, kind, nullptr);
      break;
    case kEditWriteRow:
    case kEditAppendRow:
      // A table without columns (a map's cosmetic table) has rows of no values.
      ok = values || s->fieldCount == 0 ? ApplyRowValuesEdit(es, r, kind, values) : 0;
      break;
    case kEditDeleteRow:
      ok = ApplyRowValuesEdit(es, r, kind, nullptr);
      break;
    default:
      break;
  }
  if (ok) {
    s->changeStamp = NextTableChangeStamp();
    ++g_rowEditsRecorded;
  }
  return ok;
}

}  // namespace

int ApplyRowEdit(TableStorage *s, std::int32_t row, int kind, const FieldDef *values,
                 const ObjectRecord *object) {
  EditStore *es = StoreOf(s);
  if (!es || row < 1) return 0;
  if (values && (kind == kEditWriteRow || kind == kEditAppendRow) && s->fieldCount > 0) {
    // The columns' values side by side, not copied: the record copies what it keeps.
    std::vector<Value> &view = es->rowView;
    try {
      view.resize(static_cast<std::size_t>(s->fieldCount));
    } catch (const std::bad_alloc &) {
      return 0;
    }
    for (int i = 0; i < s->fieldCount; ++i) view[static_cast<std::size_t>(i)] = values[i].value;
    return ApplyRowValues(s, row, kind, view.data());
  }
  return ApplyEdit(es, row, kind, nullptr, object);
}

int ApplyRowValues(TableStorage *s, std::int32_t row, int kind, const Value *values) {
  EditStore *es = StoreOf(s);
  if (!es || row < 1) return 0;
  if (kind != kEditWriteRow && kind != kEditAppendRow) return 0;
  return ApplyEdit(es, row, kind, values, nullptr);
}

int DropRowEntry(EditStore *es, std::uint32_t row, bool objectPart) {
  IndexEntry *ie = es ? es->index.Find(row) : nullptr;
  if (!ie || !(objectPart ? ie->objectState : ie->rowState)) return 1;
  TableStorage *s = es->storage;
  if (!JournalBeforeChange(es, row, objectPart)) return 0;
  ChargeUndoRow(es, row);
  if (objectPart) {
    if (IsRecording(es)) RecordUndoOperation(es, CurrentObjectInverse(es, row));
    if (ie->objectState == kEntryObjectWritten) {
      if (!BeginObjectStoreUse(&es->objects, 2)) return 0;
      ObjectWriteSession w;
      int ok = BeginObjectWrite(&w, &es->objects);
      if (ok) {
        ok = DeleteObject(&w, row);
        EndObjectWrite(&w);
      }
      EndObjectStoreUse(&es->objects);
      if (!ok) return 0;
    }
    ie->objectState = 0;
  } else {
    if (IsRecording(es)) {
      // The change the entry holds: the row's values as written, or its deletion.
      UndoOperation op;
      op.row = row;
      op.kind = ie->rowState == kEntryRowDeleted ? static_cast<int>(kEditDeleteRow) : static_cast<int>(ie->rowState);
      if (op.kind != kEditDeleteRow) {
        const Value *record = es->data.Values(ie->location);
        const int count = es->data.Count(ie->location);
        for (int i = 0; record && i < count; ++i) {
          Value v{};
          if (!DuplicateValue(&v, &record[i])) break;
          es->byteBudget -= kUndoValueBytes + static_cast<std::int32_t>(ValueAllocatedSize(&v));
          op.values.emplace_back(i, v);
        }
      }
      RecordUndoOperation(es, std::move(op));
    }
    if (ie->rowState == kEntryRowWritten || ie->rowState == kEntryRowAppended) FreeLocation(es, ie->location);
    ie->rowState = 0;
    ie->location = 0;
  }
  --es->entryCount;
  s->changeStamp = NextTableChangeStamp();
  ++g_rowEditsRecorded;
  return 1;
}

std::uint64_t RowEditsRecorded() { return g_rowEditsRecorded; }

int GetRowEditState(const EditStore *es, std::uint32_t row) {
  if (!es) return kRowUnedited;
  const IndexEntry *ie = es->index.Find(row);
  if (ie) {
    if (ie->rowState == kEntryRowDeleted) return kRowDeleted;
    if (ie->objectState == kEntryObjectWritten) return kRowEdited;
    if (ie->objectState == kEntryObjectDeleted) return kRowDeleted;
  }
  // An appended row that was deleted again has no object either.
  if (static_cast<std::int32_t>(row) > es->savedRows && !(ie && ie->rowState == kEntryRowAppended))
    return kRowDeleted;
  return kRowUnedited;
}

int GetRowEntryState(const EditStore *es, std::uint32_t row) {
  if (!es) return 0;
  const IndexEntry *ie = es->index.Find(row);
  return ie ? ie->rowState : 0;
}

int IsRowAppendedInStore(const EditStore *es, std::uint32_t row) {
  return GetRowEntryState(es, row) == kEntryRowAppended;
}

std::int32_t NextNewRowId(const TableStorage *s) {
  if (!s) return 0;
  const EditStore *es = StoreOf(s);
  const std::int32_t saved = es ? es->savedRows : SourceRowCount(&s->source);
  return saved + s->appendedRows + 1;
}

void BeginStatementJournal(EditStore *es) {
  if (!es) return;
  FreeJournal(&es->journal);
  es->journal.on = true;
  es->journal.appendedRows = es->storage->appendedRows;
}

void EndStatementJournal(EditStore *es, int takeBack) {
  if (!es) return;
  StatementJournal &j = es->journal;
  if (takeBack && j.on) {
    // The last noted first: each entry is noted once, so the order only decides which
    // free location each restored row takes.
    for (auto it = j.entries.rbegin(); it != j.entries.rend(); ++it) RestoreJournalEntry(es, *it);
    es->storage->appendedRows = j.appendedRows;
  }
  FreeJournal(&j);
}

void DiscardEditStore(TableStorage *s) {
  EditStore *es = StoreOf(s);
  if (!es) return;
  EndTableOperationStatus(s);
  s->editStore = nullptr;
  FreeStore(es);
}

EditStore *GetEditStore(const TableStorage *s) { return StoreOf(s); }
std::int32_t EditStoreSavedRows(const EditStore *es) { return es ? es->savedRows : 0; }
std::int32_t EditStoreEntryCount(const EditStore *es) { return es ? es->entryCount : 0; }
void ReserveEditStoreRows(EditStore *es, std::int32_t rows) {
  if (!es) return;
  const std::int64_t more = static_cast<std::int64_t>(rows) - es->entryCount -
                            static_cast<std::int64_t>(es->index.FreeLocations().size());
  if (more > 0) es->data.Reserve(static_cast<std::size_t>(more));
}
std::int32_t EditStoreLocationCount(const EditStore *es) {
  return es ? es->data.Size() : 0;
}
std::int32_t EditStoreRowLocation(const EditStore *es, std::uint32_t row) {
  if (!es) return -1;
  const IndexEntry *ie = es->index.Find(row);
  if (!ie || (ie->rowState != kEntryRowWritten && ie->rowState != kEntryRowAppended)) return -1;
  return ie->location;
}
std::int32_t EditStoreFreeLocations(const EditStore *es) {
  return es ? static_cast<std::int32_t>(es->index.FreeLocations().size()) : 0;
}
ObjectStore *EditStoreObjects(EditStore *es) {
  return es && es->objects.kind != kStoreNone ? &es->objects : nullptr;
}

int ForEachEditEntry(const EditStore *es, EditEntryVisitor visit, void *context) {
  if (!es || !visit) return 1;
  return es->index.ForEach([&](std::uint32_t row, const IndexEntry &e) {
    if (e.rowState && !visit(row, e.rowState, e.rowState == kEntryRowDeleted ? 0 : e.location, context)) return false;
    return !e.objectState || visit(row, e.objectState, 0, context) != 0;
  }) ? 1 : 0;
}

void InstallEditStore() {
  EditRowHooks rows;
  rows.readEditStoreRow = ReadEditStoreRow;
  rows.rowEditState = RowEditStateHook;
  rows.editObjectStore = EditObjectStoreHook;
  SetEditRowHooks(rows);
  TableEngineHooks engine = GetTableEngineHooks();
  engine.rollbackEdits = RollbackEditsHook;
  engine.hasUnsavedEdits = HasUnsavedEditsHook;
  SetTableEngineHooks(engine);
}

}  // namespace cv
