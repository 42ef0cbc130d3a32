// Key lookups: one index operation at a time through a temporary index, a column's own
// index, or a column's index seen through a view.
#include "tables/key_lookup.h"

#include <cstring>

namespace cv {

namespace {

bool Moves(int op) { return op != kOpBeforeFirst && op != kOpAfterLast; }

// The way to go on when an entry has to be skipped: finding the last match skips backwards,
// finding the first skips forwards.
int Direction(int op) {
  switch (op) {
    case kOpPrev:
    case kOpPrevDistinct:
    case kOpPrevEqual:
    case kOpLast:
    case kOpFindLast: return -1;
    default: return +1;
  }
}

std::int32_t RowNumberOf(const KeyLookup *l, std::int32_t rowId) {
  if (l->method == kLookupTemporary || !l->mapRowId) return rowId;
  return l->mapRowId(l->table, l->member, rowId);
}

// The search key in the index's type, encoded; 0 when it cannot match.
int PrepareSearchKey(KeyLookup *l, const IndexKey *searchKey) {
  IndexRecord *rec = l->recordInUse;
  // The scratch key is kept between searches and made anew only when the index's type or width
  // differs.
  if (!l->search.bytes || l->search.value.tag != rec->current.value.tag ||
      l->search.width != rec->current.width) {
    if (!InitIndexKey(&l->search, rec->current.value.tag, rec->current.width)) return 0;
  }
  int cut = 0;
  // A value that had to be cut to fit cannot equal a stored key: a 12-byte text cut to a width of
  // 10 would otherwise match a different, shorter one.
  if (!CopyIndexKey(&l->search, searchKey, &cut) || cut) return 0;
  return EncodeIndexKey(&l->search, nullptr);
}

}  // namespace

int BeginIndexUse(KeyLookup *l) {
  if (!l || l->method == kLookupNone || !l->file || !l->record) return 0;
  // The first use fixes the file and record; nested uses and the final release work on that pair
  // even if the lookup's own fields change meanwhile.
  if (l->uses == 0) {
    l->fileInUse = l->file;
    l->recordInUse = l->record;
    if (!BeginIndexFileUse(l->fileInUse, 1)) {
      l->fileInUse = nullptr;
      l->recordInUse = nullptr;
      return 0;
    }
  }
  // The count is one byte; a further use would wrap it to 0 and lose track of the open file use.
  if (l->uses == 255) return 0;
  ++l->uses;
  return 1;
}

int EndIndexUse(KeyLookup *l) {
  if (!l || l->uses == 0) return 0;
  if (--l->uses == 0) {
    EndIndexFileUse(l->fileInUse);
    l->fileInUse = nullptr;
    l->recordInUse = nullptr;
  }
  return 1;
}

void ResetIndexUse(KeyLookup *l) {
  while (l && l->uses > 0) EndIndexUse(l);
}

int IsKeyLookupReady(const KeyLookup *l) { return l && l->method != kLookupNone; }

int InitColumnIndexKey(const KeyLookup *l, IndexKey *key) {
  if (!l || !l->record) return 0;
  return InitIndexKey(key, l->record->current.value.tag, l->record->current.width);
}

// Uses are ended before the clearing, which would wipe the count and the file pointer they are
// ended through.
void FreeKeyLookup(KeyLookup *l) {
  if (!l) return;
  ResetIndexUse(l);
  FreeIndexKey(&l->search);
  *l = KeyLookup{};
}

std::int32_t LookupRowsByKey(KeyLookup *l, int op, const IndexKey *searchKey, IndexKey *out) {
  if (!BeginIndexUse(l)) return 0;
  IndexFile *f = l->fileInUse;
  IndexRecord *rec = l->recordInUse;
  int found = 0;
  // The equal steps need the key too, since they move like plain steps and are checked against it
  // afterwards.
  bool needsSearch = op == kOpFindFirst || op == kOpFindLast || op == kOpNextEqual ||
                     op == kOpPrevEqual;
  // The lookup's own search key is the one an earlier search prepared, when it is of the
  // index's form still.
  const bool ownKey = searchKey == &l->search;
  const bool ready = ownKey && l->search.bytes && l->search.value.tag == rec->current.value.tag &&
                     l->search.width == rec->current.width;
  // The lookup's own key is never prepared from itself: if it does not have the index's form, the
  // operation fails.
  if (needsSearch && !ready && (!searchKey || ownKey || !PrepareSearchKey(l, searchKey))) {
    EndIndexUse(l);
    return 0;
  }
  switch (op) {
    case kOpFindFirst: found = FindIndexKey(f, rec, &l->search); break;
    case kOpFindLast: found = FindLastIndexKey(f, rec, &l->search); break;
    case kOpNext:
    case kOpNextEqual: found = NextIndexKey(f, rec, nullptr); break;
    case kOpNextDistinct: found = NextDistinctIndexKey(f, rec, nullptr); break;
    case kOpPrev:
    case kOpPrevEqual: found = PrevIndexKey(f, rec, nullptr); break;
    case kOpPrevDistinct: found = PrevDistinctIndexKey(f, rec, nullptr); break;
    case kOpFirst: found = ReadFirstIndexKey(f, rec, nullptr); break;
    case kOpLast: found = ReadLastIndexKey(f, rec, nullptr); break;
    case kOpBeforeFirst: SeekFirstIndexKey(f, rec); break;
    case kOpAfterLast: SeekLastIndexKey(f, rec); break;
    default: break;
  }
  std::int32_t row = 0;
  // The two positioning operations leave no current entry, so they return 0 even when they work.
  if (found && Moves(op)) {
    row = RowNumberOf(l, rec->current.rowId);
    // Through a view, entries whose rows the view lacks are passed over.
    int dir = Direction(op);
    // Row 0 means the view lacks the entry's row. Skipping may run past the searched key, so
    // equality is tested only after it: if key A maps to no row and the next entry is B, a search
    // for A ends on B and returns 0.
    while (l->method == kLookupViewIndex && row == 0) {
      if (!(dir > 0 ? NextIndexKey(f, rec, nullptr) : PrevIndexKey(f, rec, nullptr))) break;
      row = RowNumberOf(l, rec->current.rowId);
    }
    bool mustEqual = op == kOpFindFirst || op == kOpFindLast || op == kOpNextEqual ||
                     op == kOpPrevEqual;
    if (row && mustEqual &&
        std::memcmp(rec->current.bytes, l->search.bytes, rec->current.width) != 0)
      row = 0;
  }
  if (row && out) {
    CopyIndexKey(out, &rec->current, nullptr);
    // The row number replaces the index's row id, so callers of all methods get the same kind of
    // number.
    out->rowId = row;
  }
  // If the caller holds no use of its own, this ends the last one, and the index file's use with
  // it.
  EndIndexUse(l);
  return row;
}

// Walks every entry and so moves the record's current key; a caller stepping through the same
// index loses its place.
std::int32_t CountLookupRows(KeyLookup *l) {
  if (!BeginIndexUse(l)) return 0;
  std::int32_t count = 0;
  IndexFile *f = l->fileInUse;
  IndexRecord *rec = l->recordInUse;
  for (int ok = ReadFirstIndexKey(f, rec, nullptr); ok; ok = NextIndexKey(f, rec, nullptr))
    if (l->method != kLookupViewIndex || RowNumberOf(l, rec->current.rowId) != 0) ++count;
  EndIndexUse(l);
  return count;
}

}  // namespace cv
