// The spatial index of a map file: a tree of rectangles whose inner nodes are index
// blocks and whose leaves are the object leaves. Insertion by least enlargement with
// midpoint splits, deletion by marking, reads by row and in index order under a
// rectangle filter and the extent estimate.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "tables/map_file/insert_plan.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace mapimpl;

namespace {

int g_splitToggle = 0;
// The largest record appended to a leaf in place (records without coordinate data are
// far smaller).
constexpr int kInPlaceRecordBytes = 64;
constexpr int kPathCapacity = kMapPathCapacity;
// How far ahead a read by row of a file held whole asks for the records to come.
constexpr std::uint32_t kReadAheadRows = 16;

using Entry = IndexEntry;

int NodeCapacity(const MapFileState *st) { return (st->blockSize - 4) / kMapIndexEntrySize; }
int EntryCount(const MapBlockBuffer *b) { return GetI16(b->bytes + 2); }
void SetEntryCount(MapBlockBuffer *b, int n) { PutU16(b->bytes + 2, static_cast<std::uint32_t>(n)); }
Entry GetEntry(const MapBlockBuffer *b, int i) {
  return Entry{EntryRect(b->bytes, i), EntryChild(b->bytes, i)};
}
void SetEntry(MapBlockBuffer *b, int i, const Entry &e) { PutEntry(b->bytes, i, e); }

// Inserts before the first entry whose centre x is at or below the new one's.
void InsertNodeEntry(MapBlockBuffer *b, const Entry &e) {
  int n = EntryCount(b);
  int at = 0;
  const std::int32_t cx = CentreX(e.rect);
  while (at < n && CentreX(EntryRect(b->bytes, at)) > cx) ++at;
  std::memmove(b->bytes + 4 + 20 * (at + 1), b->bytes + 4 + 20 * at, static_cast<std::size_t>(20 * (n - at)));
  SetEntry(b, at, e);
  SetEntryCount(b, n + 1);
}

void RemoveNodeEntry(MapBlockBuffer *b, int i) {
  int n = EntryCount(b);
  if (i < 0 || i >= n) return;
  std::memmove(b->bytes + 4 + 20 * i, b->bytes + 4 + 20 * (i + 1), static_cast<std::size_t>(20 * (n - i - 1)));
  SetEntryCount(b, n - 1);
}

IntPoint LeafBase(const MapBlockBuffer *b) { return IntPoint{GetI32(b->bytes + 4), GetI32(b->bytes + 8)}; }
int LeafInUse(const MapBlockBuffer *b) { return GetI16(b->bytes + 2); }

struct Split {
  int alongX;
  std::int32_t value;
  IntPoint seedLow, seedHigh;
};

Split ChooseSplit(const IntRect &r) {
  Split s;
  const std::int64_t w = static_cast<std::int64_t>(r.x2) - r.x1;
  const std::int64_t h = static_cast<std::int64_t>(r.y2) - r.y1;
  const std::int32_t mx = static_cast<std::int32_t>((static_cast<std::int64_t>(r.x1) + r.x2) / 2);
  const std::int32_t my = static_cast<std::int32_t>((static_cast<std::int64_t>(r.y1) + r.y2) / 2);
  if (w <= h) {
    s.alongX = 0;
    s.value = my;
    s.seedLow = IntPoint{mx, static_cast<std::int32_t>((static_cast<std::int64_t>(s.value) + r.y1) / 2)};
    s.seedHigh = IntPoint{mx, static_cast<std::int32_t>((static_cast<std::int64_t>(s.value) + r.y2) / 2)};
  } else {
    s.alongX = 1;
    s.value = mx;
    s.seedLow = IntPoint{static_cast<std::int32_t>((static_cast<std::int64_t>(s.value) + r.x1) / 2), my};
    s.seedHigh = IntPoint{static_cast<std::int32_t>((static_cast<std::int64_t>(s.value) + r.x2) / 2), my};
  }
  return s;
}

bool IsDeletedField(std::uint32_t field) { return (field & 0x40000000u) != 0; }

// A record in a leaf at the offset, checked against the bytes in use: its code, or 0
// when no record can be read there (which ends the leaf).
int RecordAt(const MapFileState *st, const MapBlockBuffer *leaf, int offset, int *size) {
  const int inUse = LeafInUse(leaf);
  if (offset < 0 || offset >= inUse) return 0;
  const int code = leaf->bytes[kMapLeafHeader + offset];
  const int n = MapRecordSize(st, code);
  if (n < 5 || offset + n > inUse) return 0;
  *size = n;
  return code;
}

bool ValidLeaf(const MapFileState *st, const MapBlockBuffer *b) {
  int n = LeafInUse(b);
  return n >= 0 && n <= st->blockSize - kMapLeafHeader;
}
bool ValidNode(const MapFileState *st, const MapBlockBuffer *b) {
  int n = EntryCount(b);
  return n >= 0 && n <= NodeCapacity(st);
}

// The descent made ahead of an insertion (PlanMapInsert), for one session at a time.
struct PlannedInsert {
  const MapWriteSession *session = nullptr;
  const MapFileState *st = nullptr;
  std::uint64_t generation = 0;
  IntRect rect{};
};
thread_local PlannedInsert g_plan;

// Whether the session's insertion of an object with this rectangle takes up the descent
// made ahead: the file unchanged since, the path left down to the leaf's entry. The plan is
// used once either way.
bool TakePlan(const MapWriteSession *w, const MapFileState *st, const IntRect &mbr) {
  const bool ok = g_plan.session == w && g_plan.st == st && g_plan.generation == st->generation &&
                  RectsEqual(g_plan.rect, mbr) && st->depth > 0 && w->read.level == st->depth - 1;
  if (g_plan.session == w) g_plan = PlannedInsert{};
  return ok;
}

// How far a descent goes: from the root to the leaf, from the root to the leaf's entry
// (the leaf not read), or from the leaf's entry a descent of the latter kind left on.
enum class Descent { kWhole, kToLeafEntry, kFromLeafEntry };

// Descends to the leaf the rectangle enlarges least. The leaf goes to the session's
// buffer, where the insertion changes it; with `heldLeaf`, a leaf the shared file cache
// holds is not copied: *heldLeaf gives its bytes in place (to be read before anything else
// is) and the buffer is left as it was.
int ChooseLeaf(MapReadSession *s, MapFileState *st, const IntRect &mbr, const std::uint8_t **heldLeaf = nullptr,
               Descent descent = Descent::kWhole) {
  if (heldLeaf) *heldLeaf = nullptr;
  if (descent != Descent::kFromLeafEntry) s->level = 0;
  while (true) {
    if (s->level >= st->depth) break;
    if (descent == Descent::kToLeafEntry && s->level == st->depth - 1) return 1;
    MapPathEntry &e = s->path[s->level];
    // The nodes above the leaf are only read: from the block cache in place when it
    // holds them.
    const std::uint8_t *bytes = nullptr;
    const bool leafLevel = s->level == st->depth - 1;
    if ((!leafLevel || (heldLeaf && (st->fileCacheOnly || st->image))) && e.address % static_cast<std::uint32_t>(st->blockSize) == 0)
      bytes = HeldMapBlockBytes(st, e.address);
    if (bytes && leafLevel) {
      if (GetU16(bytes) != kMapBlockLeaf || GetI16(bytes + 2) < 0 ||
          GetI16(bytes + 2) > st->blockSize - kMapLeafHeader)
        break;
      *heldLeaf = bytes;
      return 1;
    }
    if (!bytes) {
      if (!ReadMapBlock(st, s->node, e.address)) break;
      bytes = s->node->bytes;
    }
    const int kind = GetU16(bytes);
    if (kind == kMapBlockLeaf) {
      if (bytes != s->node->bytes && !ReadMapBlock(st, s->node, e.address)) break;
      if (s->level != st->depth - 1 || !ValidLeaf(st, s->node)) break;
      return 1;
    }
    const int count = GetI16(bytes + 2);
    if (kind != kMapBlockIndex || count < 0 || count > NodeCapacity(st) || count == 0) break;
    int best = 0;
    double bestE = 0, bestA = 0;
    for (int i = 0; i < count; ++i) {
      IntRect r = EntryRect(bytes, i);
      IntRect g = RectUnion(r, mbr);
      double a = (static_cast<double>(r.x2) - r.x1) * (static_cast<double>(r.y2) - r.y1);
      double ga = (static_cast<double>(g.x2) - g.x1) * (static_cast<double>(g.y2) - g.y1);
      double en = ga - a;
      if (i == 0 || en < bestE || (en == bestE && a > bestA)) {
        best = i;
        bestE = en;
        bestA = a;
      }
    }
    e.index = best;
    if (st->image) {
      // The child's lines are asked of the memory together, not one after the other as
      // its entries (or its header and its end, for a leaf) are reached.
      if (const std::uint8_t *child = MapImageBytes(st, EntryChild(bytes, best), st->blockSize))
        for (int at = 0; at < st->blockSize; at += 64) __builtin_prefetch(child + at);
    }
    if (s->level + 1 >= kPathCapacity) break;
    s->path[s->level + 1] = MapPathEntry{EntryRect(bytes, best), EntryChild(bytes, best), 0};
    ++s->level;
  }
  PostMapError(st, kMsgMapBadBlock);
  return 0;
}

int AdjustIndexPath(MapWriteSession *w, MapFileState *st, MapHeaderImage *image, int leafLevel,
                    Entry changed, const Entry *siblingIn) {
  MapReadSession *s = &w->read;
  Entry sibling{};
  bool hasSibling = siblingIn != nullptr;
  if (hasSibling) sibling = *siblingIn;
  for (int lvl = leafLevel - 1; lvl >= 0; --lvl) {
    const MapPathEntry &child = s->path[lvl + 1];
    if (!hasSibling && changed.address == child.address && RectsEqual(changed.rect, child.rect)) return 1;
    MapPathEntry &e = s->path[lvl];
    if (!ReadMapBlock(st, s->node, e.address) || GetU16(s->node->bytes) != kMapBlockIndex ||
        !ValidNode(st, s->node)) {
      PostMapError(st, kMsgMapBadBlock);
      return 0;
    }
    RemoveNodeEntry(s->node, e.index);
    InsertNodeEntry(s->node, changed);
    if (!hasSibling) {
      changed = Entry{RectUnion(e.rect, changed.rect), e.address};
      if (!WriteMapBlock(st, s->node, e.address)) return 0;
      continue;
    }
    if (EntryCount(s->node) < NodeCapacity(st)) {
      InsertNodeEntry(s->node, sibling);
      if (!WriteMapBlock(st, s->node, e.address)) return 0;
      changed = Entry{RectUnion(RectUnion(e.rect, sibling.rect), changed.rect), e.address};
      hasSibling = false;
      continue;
    }
    // SplitIndexNode: the full node and the sibling go into two nodes.
    const int n = EntryCount(s->node);
    std::vector<Entry> all(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<std::size_t>(i)] = GetEntry(s->node, i);
    Split sp = ChooseSplit(RectUnion(e.rect, sibling.rect));
    InitBlockBuffer(st, s->node, kMapBlockIndex);
    InitBlockBuffer(st, w->split, kMapBlockIndex);
    int oldCount = 0, newCount = 0;
    for (int i = 0; i < n; ++i) {
      const int left = n - i;
      const int oldNeed = 2 - oldCount, newNeed = 2 - newCount;
      bool toOld;
      if (oldNeed > 0 && left == oldNeed) toOld = true;
      else if (newNeed > 0 && left == newNeed) toOld = false;
      else toOld = SplitSide(&all[static_cast<std::size_t>(i)].rect, sp.alongX, sp.value, 0) == 1;
      if (toOld) {
        SetEntry(s->node, oldCount++, all[static_cast<std::size_t>(i)]);
        SetEntryCount(s->node, oldCount);
      } else {
        SetEntry(w->split, newCount++, all[static_cast<std::size_t>(i)]);
        SetEntryCount(w->split, newCount);
      }
    }
    if (SplitSide(&sibling.rect, sp.alongX, sp.value, 0) == 1) InsertNodeEntry(s->node, sibling);
    else InsertNodeEntry(w->split, sibling);
    IntRect ro = EntryRect(s->node->bytes, 0), rn = EntryRect(w->split->bytes, 0);
    for (int i = 1; i < EntryCount(s->node); ++i) ro = RectUnion(ro, EntryRect(s->node->bytes, i));
    for (int i = 1; i < EntryCount(w->split); ++i) rn = RectUnion(rn, EntryRect(w->split->bytes, i));
    std::uint32_t fresh;
    if (!AllocMapBlock(st, &fresh)) return 0;
    if (!WriteMapBlock(st, s->node, e.address) || !WriteMapBlock(st, w->split, fresh)) return 0;
    changed = Entry{ro, e.address};
    sibling = Entry{rn, fresh};
  }
  if (!hasSibling) {
    st->root = changed.address;
    st->rootRect = changed.rect;
  } else {
    if (st->depth >= 255) return 0;
    InitBlockBuffer(st, s->node, kMapBlockIndex);
    InsertNodeEntry(s->node, changed);
    InsertNodeEntry(s->node, sibling);
    std::uint32_t fresh;
    if (!AllocMapBlock(st, &fresh)) return 0;
    if (!WriteMapBlock(st, s->node, fresh)) return 0;
    ++st->depth;
    st->rootRect = RectUnion(changed.rect, sibling.rect);
    st->root = fresh;
  }
  image->bounds = st->rootRect;
  image->headerChanged = 1;
  return 1;
}

}  // namespace

// Appends a record (and its coordinate data) to the leaf the buffer holds.
int AppendRecord(MapFileState *st, MapBlockBuffer *leaf, MapBlockBuffer *coord, const ObjectRecord *o,
                 int code, std::uint32_t row, MapSetPosition setPosition, void *context, int countRefs) {
  const int size = MapRecordSize(st, code);
  const int inUse = LeafInUse(leaf);
  if (!setPosition || !setPosition(row, leaf->address + kMapLeafHeader + static_cast<std::uint32_t>(inUse), context))
    return 0;
  std::uint32_t dataAddress = 0;
  if (MapCodeHasData(st, code)) {
    std::uint32_t cur = GetU32(leaf->bytes + 16);
    if (cur) {
      if (!ReadMapBlock(st, coord, cur) || GetU16(coord->bytes) != kMapBlockCoord) {
        PostMapError(st, kMsgMapBadCoordChain);
        return 0;
      }
    } else {
      if (!AllocMapBlock(st, &cur)) return 0;
      PutU32(leaf->bytes + 12, cur);
      InitBlockBuffer(st, coord, kMapBlockCoord);
      coord->address = cur;
    }
    if (!WriteObjectData(st, o, code, coord, &cur, &dataAddress)) return 0;
    if (!WriteMapBlock(st, coord, cur)) return 0;
    PutU32(leaf->bytes + 16, cur);
  }
  IntPoint base = LeafBase(leaf);
  // A text's record carries the length of the text as the file stores it, which in
  // another character set may differ from the system form's.
  ObjectRecord stored = *o;
  if (code >= 16 && code <= 18) {
    std::string bytes;
    stored.u.text.textLength = static_cast<std::uint16_t>(MapFileTextBytes(st, o, &bytes));
  }
  int ok = WriteMapObject(st, &stored, code, leaf->bytes + kMapLeafHeader + inUse, dataAddress, &base, countRefs);
  PutU32(leaf->bytes + kMapLeafHeader + inUse + 1, row);
  PutU16(leaf->bytes + 2, static_cast<std::uint32_t>(inUse + size));
  (void)ok;  // a style that could not be stored leaves the default; the record stands
  return 1;
}

namespace {

struct Planned {
  int offset;  // in the old leaf
  int size;
  int toA;
  std::uint32_t row;
};

// Positions a split gives its rows, held back until both new leaves are built.
struct PositionCollector {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> moves;
  static int Set(std::uint32_t row, std::uint32_t position, void *context) {
    static_cast<PositionCollector *>(context)->moves.emplace_back(row, position);
    return 1;
  }
};

void ReleaseChain(MapFileState *st, std::uint32_t first, MapBlockBuffer *scratch) {
  std::int64_t len = MapFileLength(st);
  std::int64_t guard = len > 0 ? len / st->blockSize + 1 : 0;
  std::uint32_t a = first;
  while (a && guard-- > 0) {
    if (!ReadMapBlock(st, scratch, a) || GetU16(scratch->bytes) != kMapBlockCoord) break;
    std::uint32_t next = GetU32(scratch->bytes + 4);
    FreeMapBlock(st, a);
    a = next;
  }
}

// Moves the records chosen for one new leaf into the split buffer.
int MoveInto(MapWriteSession *w, MapFileState *st, const std::uint8_t *old, const Planned *plan, int count,
             int wantA, MapSetPosition setPosition, void *context, IntRect *rect, bool *any) {
  ObjectRecord *tmp = w->scratch;
  for (int i = 0; i < count; ++i) {
    if (plan[i].toA != wantA) continue;
    const std::uint8_t *rec = old + kMapLeafHeader + plan[i].offset;
    IntPoint oldBase{GetI32(old + 4), GetI32(old + 8)};
    std::uint32_t dataAddress = 0;
    ReadMapObject(st, rec, tmp, &dataAddress, &oldBase, 0);
    const int code = rec[0];
    if (MapCodeHasData(st, code) && !ReadObjectDataAt(st, w->read.coord, dataAddress, tmp, code)) return 0;
    IntPoint base = LeafBase(w->split);
    const int newCode = SelectMapRecordCode(st, tmp, &base);
    const std::uint32_t row = GetU32(rec + 1) & 0x3FFFFFFFu;
    if (!AppendRecord(st, w->split, w->splitCoord, tmp, newCode, row, setPosition, context, 0)) return 0;
    *rect = *any ? RectUnion(*rect, tmp->mbr) : tmp->mbr;
    *any = true;
  }
  return 1;
}

// Closes a new leaf's coordinate chain: an empty first block goes back to the file.
int FinishLeafCoord(MapFileState *st, MapBlockBuffer *leaf, MapBlockBuffer *coord) {
  const std::uint32_t first = GetU32(leaf->bytes + 12);
  if (!first) return 1;
  const std::uint32_t cur = GetU32(leaf->bytes + 16);
  if (first == cur && ReadMapBlock(st, coord, cur) && GetI16(coord->bytes + 2) == 0) {
    FreeMapBlock(st, first);
    PutU32(leaf->bytes + 12, 0);
    PutU32(leaf->bytes + 16, 0);
  }
  return 1;
}

int NewLeafCoord(MapFileState *st, MapBlockBuffer *leaf, MapBlockBuffer *coord) {
  std::uint32_t a;
  if (!AllocMapBlock(st, &a)) return 0;
  InitBlockBuffer(st, coord, kMapBlockCoord);
  if (!WriteMapBlock(st, coord, a)) return 0;
  PutU32(leaf->bytes + 12, a);
  PutU32(leaf->bytes + 16, a);
  return 1;
}

// Records the blocks the file hands out while it lives (see MapBlockLog).
class BlockLogScope {
 public:
  BlockLogScope(MapFileState *st, MapBlockLog *log) : st_(st), previous_(st->blockLog) { st->blockLog = log; }
  ~BlockLogScope() { Detach(); }
  BlockLogScope(const BlockLogScope &) = delete;
  BlockLogScope &operator=(const BlockLogScope &) = delete;
  void Detach() {
    if (st_) st_->blockLog = previous_;
    st_ = nullptr;
  }

 private:
  MapFileState *st_;
  MapBlockLog *previous_;
};

bool IsStyleBlock(const MapFileState *st, std::uint32_t address) {
  if (!st->styleBlocks) return false;
  for (int i = 0; i < st->styleCounts[kSlotBlocks]; ++i)
    if (st->styleBlocks[i] == address) return true;
  return false;
}

int SplitLeaf(MapWriteSession *w, MapFileState *st, const ObjectRecord *o, std::uint32_t row, int leafLevel,
              MapSetPosition setPosition, void *context, Entry *first, Entry *second, bool *hasSecond) {
  MapReadSession *s = &w->read;
  const int bs = st->blockSize;
  *hasSecond = false;
  std::uint8_t *old = nullptr;
  Planned *plan = nullptr;
  if (!falloc2(static_cast<std::uint32_t>(bs), &old, nullptr) ||
      !falloc2(static_cast<std::uint32_t>(sizeof(Planned) * (bs / 5 + 1)), &plan, nullptr)) {
    ffree2(&old);
    return 0;
  }
  std::memcpy(old, s->node->bytes, static_cast<std::size_t>(bs));
  const std::uint32_t oldAddress = s->node->address;
  const bool hadCoord = GetU32(old + 12) != 0;
  const IntRect grown = RectUnion(s->path[leafLevel].rect, o->mbr);
  const Split sp = ChooseSplit(grown);
  const int newSide = SplitSide(&o->mbr, sp.alongX, sp.value, 0);
  const IntPoint baseA = newSide == 1 ? sp.seedLow : sp.seedHigh;
  const IntPoint baseB = newSide == 1 ? sp.seedHigh : sp.seedLow;
  int ok = 1;
  int count = 0;

  // Plan every record's leaf before anything is written, so that a record that fits
  // in neither leaf leaves the file and the index as they were.
  const int newCode = SelectMapRecordCode(st, o, &baseA);
  int usedA = MapRecordSize(st, newCode), usedB = 0;
  if (newCode == 0 || usedA + kMapLeafHeader > bs) ok = 0;
  ObjectRecord *tmp = w->scratch;
  {
    MapBlockBuffer view{oldAddress, 0, 0, old};
    int size = 0;
    for (int off = 0; ok;) {
      const int code = RecordAt(st, &view, off, &size);
      if (!code) break;
      const std::uint8_t *rec = old + kMapLeafHeader + off;
      if (code <= 72 && !IsDeletedField(GetU32(rec + 1))) {
        IntPoint oldBase{GetI32(old + 4), GetI32(old + 8)};
        std::uint32_t da;
        ReadMapObject(st, rec, tmp, &da, &oldBase, 0);
        const int withA = SplitSide(&tmp->mbr, sp.alongX, sp.value, newSide == 1) == 0;
        const int sizeA = MapRecordSize(st, SelectMapRecordCode(st, tmp, &baseA));
        const int sizeB = MapRecordSize(st, SelectMapRecordCode(st, tmp, &baseB));
        const bool fitsA = bs >= sizeA + usedA + kMapLeafHeader;
        const bool fitsB = bs >= sizeB + usedB + kMapLeafHeader;
        int toA;
        if (withA) toA = fitsA ? 1 : (fitsB ? 0 : -1);
        else toA = fitsB ? 0 : (fitsA ? 1 : -1);
        if (toA < 0) {
          ok = 0;
          break;
        }
        if (toA) usedA += sizeA; else usedB += sizeB;
        plan[count++] = Planned{off, size, toA, GetU32(rec + 1) & 0x3FFFFFFFu};
      }
      off += size;
    }
  }
  if (!ok) {
    PostMapError(st, kMsgMapBadRecord);
    ffree2(&old);
    ffree2(&plan);
    return 0;
  }

  // Leaf A: the new object first, then the records that go with it. Leaf B is built
  // in memory at the old leaf's address; the rows learn their new positions only when
  // both leaves are complete, and the old leaf is overwritten last. Until then the old
  // leaf and its chain are only read, so whatever fails, putting back the rows told so
  // far, the new record's style references and the blocks taken leaves the file and
  // the index as they were.
  MapBlockLog taken;
  BlockLogScope logScope(st, &taken);
  PositionCollector collected;
  std::uint32_t addressA = 0;
  IntRect rectA = o->mbr, rectB{};
  bool anyA = true, anyB = false;
  std::uint8_t newRecord[256];
  const int newSize = MapRecordSize(st, newCode);
  bool newCounted = false;  // the new record holds references in the style tables
  ok = AllocMapBlock(st, &addressA);
  if (ok) {
    InitBlockBuffer(st, w->split, kMapBlockLeaf);
    w->split->address = addressA;
    PutU32(w->split->bytes + 4, static_cast<std::uint32_t>(baseA.x));
    PutU32(w->split->bytes + 8, static_cast<std::uint32_t>(baseA.y));
    if (hadCoord || MapCodeHasData(st, newCode)) ok = NewLeafCoord(st, w->split, w->splitCoord);
  }
  if (ok) {
    ok = AppendRecord(st, w->split, w->splitCoord, o, newCode, row, PositionCollector::Set, &collected, 1);
    if (ok && newSize > 0 && newSize <= static_cast<int>(sizeof newRecord)) {
      std::memcpy(newRecord, w->split->bytes + kMapLeafHeader, static_cast<std::size_t>(newSize));
      newCounted = true;
    }
  }
  ok = ok && MoveInto(w, st, old, plan, count, 1, PositionCollector::Set, &collected, &rectA, &anyA);
  if (ok) {
    FinishLeafCoord(st, w->split, w->splitCoord);
    ok = WriteMapBlock(st, w->split, addressA);
  }
  if (ok) {
    *first = Entry{rectA, addressA};
    InitBlockBuffer(st, w->split, kMapBlockLeaf);
    w->split->address = oldAddress;
    PutU32(w->split->bytes + 4, static_cast<std::uint32_t>(baseB.x));
    PutU32(w->split->bytes + 8, static_cast<std::uint32_t>(baseB.y));
    if (hadCoord) ok = NewLeafCoord(st, w->split, w->splitCoord);
  }
  ok = ok && MoveInto(w, st, old, plan, count, 0, PositionCollector::Set, &collected, &rectB, &anyB);
  if (ok) FinishLeafCoord(st, w->split, w->splitCoord);

  // Commit: the rows learn their new places, then the old leaf becomes leaf B (or goes
  // back to the file when every record went to A).
  std::size_t told = 0;  // rows whose position was written or attempted
  while (ok && told < collected.moves.size()) {
    const auto &m = collected.moves[told++];
    ok = setPosition(m.first, m.second, context);
  }
  if (ok) ok = anyB ? WriteMapBlock(st, w->split, oldAddress) : FreeMapBlock(st, oldAddress);

  if (!ok) {
    // Every row told of a new place, the one whose write failed included (its store may
    // hold either value), goes back to its record in the old leaf; the new row, which
    // has none there, to no position.
    for (std::size_t k = 0; k < told; ++k) {
      const std::uint32_t r = collected.moves[k].first;
      std::uint32_t back = 0;
      for (int i = 0; i < count; ++i) {
        if (plan[i].row == r) {
          back = oldAddress + kMapLeafHeader + static_cast<std::uint32_t>(plan[i].offset);
          break;
        }
      }
      setPosition(r, back, context);
    }
    if (newCounted) {
      IntPoint base = baseA;
      ReadMapObject(st, newRecord, w->scratch, nullptr, &base, 1);
    }
    // The blocks go back newest first: blocks taken from the end of the file shorten it
    // again and blocks taken from the free list return to it in their old order. A style
    // block opened for the new record's styles stays in the style chain.
    logScope.Detach();
    for (auto it = taken.blocks.rbegin(); it != taken.blocks.rend(); ++it)
      if (!IsStyleBlock(st, *it)) FreeMapBlock(st, *it);
    // No buffer may keep offering bytes of a block that went back to the file.
    w->split->flags |= 1;
    w->splitCoord->flags |= 1;
    s->coord->flags |= 1;
    ffree2(&old);
    ffree2(&plan);
    return 0;
  }
  logScope.Detach();
  if (anyB) {
    *second = Entry{rectB, oldAddress};
    *hasSecond = true;
  }
  if (hadCoord) ReleaseChain(st, GetU32(old + 12), s->coord);
  ffree2(&old);
  ffree2(&plan);
  return 1;
}

}  // namespace

// ---- Sessions ---------------------------------------------------------------------------

int BeginMapRead(MapReadSession *s, MapFileState *st) {
  std::memset(s, 0, sizeof *s);
  if (!AllocBlockBuffer(st, &s->node) || !AllocBlockBuffer(st, &s->coord) ||
      !falloc2(sizeof(MapPathEntry) * kPathCapacity, &s->path, nullptr) ||
      !falloc2(sizeof(MapBlockBuffer *) * kPathCapacity, &s->levels, nullptr)) {
    EndMapRead(s);
    return 0;
  }
  s->capacity = st->depth > 0 ? st->depth : 1;
  RewindMapRead(s, st);
  return 1;
}

void RewindMapRead(MapReadSession *s, MapFileState *st) {
  s->level = 0;
  s->path[0] = MapPathEntry{st->rootRect, st->root, 0};
}

void EndMapRead(MapReadSession *s) {
  FreeBlockBuffer(&s->node);
  FreeBlockBuffer(&s->coord);
  if (s->levels) {
    for (int i = 0; i < kPathCapacity; ++i) FreeBlockBuffer(&s->levels[i]);
    ffree2(&s->levels);
  }
  ffree2(&s->path);
}

int BeginMapWrite(MapWriteSession *s, MapFileState *st) {
  if (g_plan.session == s) g_plan = PlannedInsert{};
  std::memset(s, 0, sizeof *s);
  if (!BeginMapRead(&s->read, st) || !AllocBlockBuffer(st, &s->split) || !AllocBlockBuffer(st, &s->splitCoord) ||
      !NewObject(&s->scratch, nullptr, kObjPoint, 0)) {
    EndMapWrite(s);
    return 0;
  }
  return 1;
}

void EndMapWrite(MapWriteSession *s) {
  if (g_plan.session == s) g_plan = PlannedInsert{};
  EndMapRead(&s->read);
  FreeBlockBuffer(&s->split);
  FreeBlockBuffer(&s->splitCoord);
  if (s->scratch) FreeObject(&s->scratch);
}

// ---- Split helpers --------------------------------------------------------------------------

int SplitSide(const IntRect *r, int alongX, std::int32_t value, int inverted) {
  const IntPoint c = CenterSafe(*r);
  const std::int32_t v = alongX ? c.x : c.y;
  if (v == value) {
    g_splitToggle ^= 1;
    return g_splitToggle;
  }
  if (inverted) return v >= value ? 1 : 0;
  return v < value ? 1 : 0;
}

void ResetSplitToggle() { g_splitToggle = 0; }

void CountMapObject(MapHeaderImage *image, int type, std::uint16_t partMask, int delta) {
  auto add = [delta](std::uint32_t &c) {
    std::int64_t v = static_cast<std::int64_t>(c) + delta;
    c = v < 0 ? 0 : static_cast<std::uint32_t>(v);
  };
  switch (type) {
    case kObjPoint: case kObjMultipoint: add(image->pointCount); break;
    case kObjLine: case kObjArc: case kObjPolyline: add(image->lineCount); break;
    case kObjRegion: case kObjRect: case kObjRoundrect: case kObjEllipse: add(image->closedCount); break;
    case kObjCollection:
      if (partMask & kMaskRegion) add(image->closedCount);
      if (partMask & kMaskPolyline) add(image->lineCount);
      if (partMask & kMaskMultipoint) add(image->pointCount);
      break;
    default: add(image->otherCount); break;
  }
  image->headerChanged = 1;
}

// ---- Object operations ------------------------------------------------------------------------

int InsertMapObject(MapWriteSession *w, MapFileState *st, MapHeaderImage *image, const ObjectRecord *r,
                    std::uint32_t row, MapSetPosition setPosition, void *context) {
  if (!setPosition || !w->read.path) return 0;
  MapReadSession *s = &w->read;
  ObjectRecord o = *r;  // shallow: only read while writing
  o.rowId = row;
  const bool planned = TakePlan(w, st, o.mbr);
  if (!planned) s->path[0] = MapPathEntry{st->rootRect, st->root, 0};
  int leafLevel = 0;
  const std::uint8_t *held = nullptr;
  if (st->depth == 0) {
    std::uint32_t a;
    if (!AllocMapBlock(st, &a)) return 0;
    st->depth = 1;
    st->root = a;
    st->rootRect = o.mbr;
    s->path[0] = MapPathEntry{o.mbr, a, 0};
    InitBlockBuffer(st, s->node, kMapBlockLeaf);
    s->node->address = a;
    IntPoint base = CenterSafe(o.mbr);
    PutU32(s->node->bytes + 4, static_cast<std::uint32_t>(base.x));
    PutU32(s->node->bytes + 8, static_cast<std::uint32_t>(base.y));
    image->headerChanged = 1;
  } else {
    if (!ChooseLeaf(s, st, o.mbr, &held, planned ? Descent::kFromLeafEntry : Descent::kWhole)) return 0;
    leafLevel = s->level;
  }
  // A leaf read in place: what the append needs of it is taken before any other access.
  const std::uint8_t *leafBytes = held ? held : s->node->bytes;
  const IntPoint leafBase{GetI32(leafBytes + 4), GetI32(leafBytes + 8)};
  IntPoint base = leafBase;
  const int code = SelectMapRecordCode(st, &o, &base);
  const int size = MapRecordSize(st, code);
  if (code == 0 || size == 0) return 0;
  const int inUse = GetI16(leafBytes + 2);
  std::uint8_t record[kInPlaceRecordBytes];
  const bool inPlace = held && inUse > 0 && size <= kInPlaceRecordBytes && !MapCodeHasData(st, code) &&
                       o.type != kObjText && st->blockSize >= size + inUse + kMapLeafHeader;
  if (inPlace) std::memcpy(record, held + kMapLeafHeader + inUse, static_cast<std::size_t>(size));
  // Otherwise the leaf goes to the buffer after all.
  if (held && !inPlace && !ReadMapBlock(st, s->node, s->path[leafLevel].address)) return 0;
  held = nullptr;
  std::uint32_t dataSize = 0;
  GetObjectStorageKind(&o, nullptr, 1);
  {
    std::int32_t n = 0, z = 0, m = 0;
    GetObjectDataSizes(&o, &n, &z, &m);
    if (o.type == kObjText) {
      std::string bytes;
      n = static_cast<std::int32_t>(MapFileTextBytes(st, &o, &bytes));
    }
    // Each part may be near a gigabyte: the sum is taken wide and kept in the header's 32 bits.
    const std::int64_t total = static_cast<std::int64_t>(n) + z + m;
    dataSize = total > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(total);
  }
  if (dataSize > image->maxDataSize) {
    image->maxDataSize = dataSize;
    image->headerChanged = 1;
  }
  if (inPlace) {
    // The bytes that change, and no others: the record and the count of bytes in use
    // (those AppendRecord would write into a copy of the leaf written whole).
    const std::uint32_t leaf = s->path[leafLevel].address;
    const std::uint32_t at = leaf + kMapLeafHeader + static_cast<std::uint32_t>(inUse);
    if (!setPosition(row, at, context)) return 0;
    IntPoint recordBase = leafBase;
    WriteMapObject(st, &o, code, record, 0, &recordBase, 1);
    PutU32(record + 1, row);
    std::uint8_t count[2];
    PutU16(count, static_cast<std::uint32_t>(inUse + size));
    if (MapFileWrite(st, at, record, size) != size || MapFileWrite(st, leaf + 2, count, 2) != 2) {
      PostMapError(st, kMsgMapFileIo);
      return 0;
    }
    NoteMapFileChange(st);
    Entry e{RectUnion(s->path[leafLevel].rect, o.mbr), leaf};
    return AdjustIndexPath(w, st, image, leafLevel, e, nullptr);
  }
  if (st->blockSize >= size + LeafInUse(s->node) + kMapLeafHeader) {
    if (!AppendRecord(st, s->node, s->coord, &o, code, row, setPosition, context, 1)) {
      if (st->depth == 1 && LeafInUse(s->node) == 0 && s->node->address == st->root) {
        // The first leaf was never written: the file goes back to having no index.
        const std::uint32_t coord = GetU32(s->node->bytes + 12);
        if (coord) FreeMapBlock(st, coord);
        FreeMapBlock(st, st->root);
        st->depth = 0;
        st->root = 0;
        st->rootRect = IntRect{0, 0, 0, 0};
      }
      return 0;
    }
    if (!WriteMapBlock(st, s->node, s->node->address)) return 0;
    Entry e{RectUnion(s->path[leafLevel].rect, o.mbr), s->node->address};
    return AdjustIndexPath(w, st, image, leafLevel, e, nullptr);
  }
  Entry a{}, b{};
  bool hasB = false;
  if (!SplitLeaf(w, st, &o, row, leafLevel, setPosition, context, &a, &b, &hasB)) return 0;
  return AdjustIndexPath(w, st, image, leafLevel, a, hasB ? &b : nullptr);
}

int PlanMapInsert(MapWriteSession *w, MapFileState *st, const IntRect *mbr) {
  g_plan = PlannedInsert{};
  if (!w || !st || !mbr || !w->read.path || st->depth <= 0) return 0;
  MapReadSession *s = &w->read;
  s->path[0] = MapPathEntry{st->rootRect, st->root, 0};
  if (!ChooseLeaf(s, st, *mbr, nullptr, Descent::kToLeafEntry)) return 0;
  g_plan = PlannedInsert{w, st, st->generation, *mbr};
  return 1;
}

int DeleteMapObject(MapWriteSession *w, MapFileState *st, MapHeaderImage *image, std::uint32_t row,
                    MapGetPosition getPosition, void *context, int *hadObject, int *oldType,
                    std::uint16_t *oldMask) {
  (void)image;
  if (hadObject) *hadObject = 0;
  if (!getPosition) return 0;
  std::uint32_t pos = 0;
  if (!getPosition(row, &pos, context) || pos == 0) return 1;
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  const std::uint32_t leaf = pos - pos % bs;
  MapBlockBuffer *b = w->read.node;
  int size = 0;
  if (!ReadMapBlock(st, b, leaf) || GetU16(b->bytes) != kMapBlockLeaf || !ValidLeaf(st, b) ||
      pos - leaf < kMapLeafHeader) {
    PostMapError(st, kMsgMapBadBlock);
    return 0;
  }
  const int off = static_cast<int>(pos - leaf - kMapLeafHeader);
  const int code = RecordAt(st, b, off, &size);
  if (code == 0 || code > 72) {
    PostMapError(st, kMsgMapBadRecord);
    return 0;
  }
  std::uint8_t *rec = b->bytes + kMapLeafHeader + off;
  if (GetU32(rec + 1) != row) return 1;  // already deleted or another row's record
  IntPoint base = LeafBase(b);
  ReadMapObject(st, rec, w->scratch, nullptr, &base, 1);
  PutU32(rec + 1, MarkRecordDeleted(GetU32(rec + 1)));
  if (!WriteMapBlock(st, b, leaf)) return 0;
  if (hadObject) *hadObject = 1;
  if (oldType) *oldType = w->scratch->type;
  if (oldMask) {
    *oldMask = 0;
    GetCollectionPartMask(w->scratch, oldMask);
  }
  return 1;
}

int ReplaceMapObject(MapWriteSession *w, MapFileState *st, MapHeaderImage *image, const ObjectRecord *r,
                     std::uint32_t row, MapGetPosition getPosition, MapSetPosition setPosition, void *context) {
  if (!DeleteMapObject(w, st, image, row, getPosition, context, nullptr, nullptr, nullptr)) return 0;
  return InsertMapObject(w, st, image, r, row, setPosition, context);
}

int ReadMapObjectOfRow(MapReadSession *s, MapFileState *st, std::uint32_t row, int withData,
                       MapGetPosition getPosition, void *context, MapRectFilter filter, void *filterContext,
                       ObjectRecord *r, int *code) {
  if (!getPosition) return 0;
  std::uint32_t pos = 0;
  if (!getPosition(row, &pos, context) || pos == 0) return 0;
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  const std::uint32_t leaf = pos - pos % bs;
  if (st->image) {
    // A file held whole is read by row in turn (a copy of its table): the record of a row
    // further on is asked of the memory now, so that it is at hand when that row's turn
    // comes instead of each row waiting for its own.
    std::uint32_t ahead = 0;
    if (getPosition(row + kReadAheadRows, &ahead, context) && ahead >= bs) {
      if (const std::uint8_t *p = MapImageBytes(st, ahead - ahead % bs, static_cast<int>(bs))) {
        __builtin_prefetch(p);
        __builtin_prefetch(p + ahead % bs);
      }
    }
  }
  // The leaf is read in place when the block cache holds it (its bytes are used before
  // anything else is read), else through the session's buffer.
  MapBlockBuffer held{leaf, 0, 0, const_cast<std::uint8_t *>(HeldMapBlockBytes(st, leaf))};
  MapBlockBuffer *b = held.bytes ? &held : s->node;
  if ((!held.bytes && !ReadMapBlock(st, s->node, leaf)) || GetU16(b->bytes) != kMapBlockLeaf ||
      !ValidLeaf(st, b) || pos - leaf < kMapLeafHeader)
    return 0;
  int size = 0;
  const int c = RecordAt(st, b, static_cast<int>(pos - leaf - kMapLeafHeader), &size);
  if (c == 0 || c > 72) return 0;
  const std::uint8_t *rec = b->bytes + (pos - leaf);
  if (GetU32(rec + 1) != row) return 0;
  IntPoint base = LeafBase(b);
  if (withData == kMapReadPositionOnly) {
    IntRect at{};
    // Into a record that holds a point already, so that no other kind's parts are left.
    if (c <= 3 && !filter && r->type == kObjPoint && MapRecordBounds(st, rec, &base, &at)) {
      r->rowId = row;
      r->u.point.x = at.x1;
      r->u.point.y = at.y1;
      r->mbr = at;
      if (code) *code = c;
      return 1;
    }
    withData = 0;
  }
  std::uint32_t dataAddress = 0;
  ReadMapObject(st, rec, r, &dataAddress, &base, 0);
  if (r->rowId != row) return 0;
  if (filter && !filter(&r->mbr, 1, filterContext)) return 0;
  if (withData && !ReadObjectDataAt(st, s->coord, dataAddress, r, c)) return 0;
  if (code) *code = c;
  return 1;
}

namespace {

// The buffer that keeps the block of one level of a scan's path.
MapBlockBuffer *LevelBuffer(MapReadSession *s, MapFileState *st, int level) {
  if (!s->levels) return s->node;
  MapBlockBuffer *&b = s->levels[level];
  if (!b && !AllocBlockBuffer(st, &b)) return nullptr;
  return b;
}

}  // namespace

int ReadNextMapObject(MapReadSession *s, MapFileState *st, int withData, MapRectFilter filter,
                      void *filterContext, ObjectRecord *r, int *code) {
  while (s->level >= 0 && s->level < st->depth && s->level < kPathCapacity) {
    MapPathEntry &e = s->path[s->level];
    MapBlockBuffer *b = LevelBuffer(s, st, s->level);
    if (!b) return 0;
    if (!ReadMapBlock(st, b, e.address)) return 0;
    const int kind = GetU16(b->bytes);
    if (kind == kMapBlockIndex) {
      if (!ValidNode(st, b) || s->level + 1 >= st->depth) {
        PostMapError(st, kMsgMapBadBlock);
        return 0;
      }
      const int n = EntryCount(b);
      int i = e.index;
      while (i < n && filter) {
        const IntRect rect = EntryRect(b->bytes, i);
        if (filter(&rect, 0, filterContext)) break;
        ++i;
      }
      if (i < n) {
        e.index = i;
        const IntRect rect = EntryRect(b->bytes, i);
        const std::uint32_t child = EntryChild(b->bytes, i);
        ++s->level;
        s->path[s->level] = MapPathEntry{rect, child, 0};
        continue;
      }
    } else if (kind == kMapBlockLeaf) {
      if (!ValidLeaf(st, b) || s->level != st->depth - 1) {
        PostMapError(st, kMsgMapBadBlock);
        return 0;
      }
      const IntPoint base = LeafBase(b);
      int size = 0;
      while (true) {
        const int off = e.index;
        const int c = RecordAt(st, b, off, &size);
        if (!c) break;
        e.index = off + size;
        const std::uint8_t *rec = b->bytes + kMapLeafHeader + off;
        if (c > 72 || IsDeletedField(GetU32(rec + 1))) continue;
        // The rectangle is tested before anything else of the record is decoded.
        if (filter) {
          IntRect bounds;
          if (!MapRecordBounds(st, rec, &base, &bounds) || !filter(&bounds, 1, filterContext)) continue;
        }
        std::uint32_t dataAddress = 0;
        ReadMapObject(st, rec, r, &dataAddress, &base, 0);
        if (withData) {
          // The leaf stays in its level's buffer: the coordinate reads use another one.
          if (!ReadObjectDataAt(st, s->coord, dataAddress, r, c)) continue;
        }
        if (code) *code = c;
        return 1;
      }
    } else {
      PostMapError(st, kMsgMapBadBlock);
      return 0;
    }
    // This node or leaf is done: back to its parent's next entry.
    --s->level;
    if (s->level >= 0) ++s->path[s->level].index;
  }
  return 0;
}

int GetMapIndexExtent(MapFileState *st, IntRect *out) {
  *out = st->rootRect;
  if (st->depth > 1) {
    MapBlockBuffer *b = nullptr;
    if (!AllocBlockBuffer(st, &b)) return 0;
    std::uint32_t a = st->root;
    for (int lvl = 0; lvl < st->depth - 1; ++lvl) {
      if (!ReadMapBlock(st, b, a) || GetU16(b->bytes) != kMapBlockIndex || !ValidNode(st, b) || EntryCount(b) == 0)
        break;
      const int i = EntryCount(b) / 2;
      *out = EntryRect(b->bytes, i);
      a = EntryChild(b->bytes, i);
    }
    FreeBlockBuffer(&b);
  }
  return !IsIntRectZero(out);
}

}  // namespace cv
