// The per-file style tables: pens, brushes, symbols and font (or bitmap file) names,
// kept in style blocks with reference counts and in memory as up to 255 items each.
#include <cstring>

#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "render/style_records.h"
#include "foundation/message_ids.h"

namespace cv {

using namespace mapimpl;

namespace {

// On file an entry is a kind byte, a four-byte reference count and then the packed style, so each
// size here is the kind's data size plus 5: a pen takes 6 + 5 = 11 bytes. Kinds start at 1, which
// leaves element 0 of these arrays unused.
constexpr int kEntrySize[5] = {0, 11, 13, 37, 13};   // by entry kind
constexpr int kDataSize[5] = {0, 6, 8, 32, 8};
// Table slot of each entry kind.
constexpr int kSlotOfKind[5] = {-1, kSlotPen, kSlotBrush, kSlotFont, kSlotSymbol};

// A style position is not a file offset: it is the block's place in the chain times the block
// size, plus the offset within the block. With 512-byte blocks, position 1032 is offset 8 of the
// third block, its first entry. False when the chain has no such block or its address is 0; the
// address must not be used then.
bool EntryFilePos(const MapFileState *st, std::uint32_t position, std::uint32_t *address) {
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  std::uint32_t i = position / bs;
  if (!st->styleBlocks || i >= st->styleCounts[kSlotBlocks]) return false;
  *address = st->styleBlocks[i] + position % bs;
  return st->styleBlocks[i] != 0;
}

// Adds the entry to the last block of the chain, or to a new block linked behind it when the entry
// does not fit; earlier blocks are not searched for room. The position handed back is in the form
// EntryFilePos takes.
int AppendStyleEntry(MapFileState *st, int kind, const std::uint8_t *data, std::uint32_t *position) {
  const int size = kEntrySize[kind];
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  std::uint8_t head[8];
  std::uint32_t block = 0;
  int listIndex = -1;
  int inUse = 0;
  int blocks = st->styleCounts[kSlotBlocks];
  if (blocks > 0) {
    block = st->styleBlocks[blocks - 1];
    if (MapFileRead(st, block, head, 8) != 8) return 0;
    inUse = GetI16(head + 2);
    // The in-use count leaves out the 8-byte block header. In a 512-byte block 13 font entries use
    // 481 bytes; another would need 481 + 8 + 37 = 526, so it goes to a new block.
    if (inUse >= 0 && static_cast<std::uint32_t>(inUse + 8 + size) <= bs) listIndex = blocks - 1;
  }
  if (listIndex < 0) {
    if (blocks >= kMapStyleMaxItems) return 0;
    std::uint32_t fresh;
    if (!AllocMapBlock(st, &fresh)) return 0;
    std::uint8_t newHead[8] = {0};
    PutU16(newHead, kMapBlockStyle);
    // The new block gets a valid header before the old last block points to it, so the chain does
    // not lead to a block without one.
    if (MapFileWrite(st, fresh, newHead, 8) != 8) return 0;
    if (blocks == 0) {
      st->firstStyleBlock = fresh;
    } else {
      // Here head still holds the old last block's header, so its in-use count is written back
      // unchanged and only the link is new.
      PutU32(head + 4, fresh);
      if (MapFileWrite(st, block, head, 8) != 8) return 0;
    }
    st->styleBlocks[blocks] = fresh;
    st->styleCounts[kSlotBlocks] = static_cast<std::uint8_t>(blocks + 1);
    listIndex = blocks;
    block = fresh;
    inUse = 0;
    // From here head must describe the new block, as its in-use count is raised and written below.
    std::memcpy(head, newHead, 8);
  }
  std::uint8_t entry[37];
  entry[0] = static_cast<std::uint8_t>(kind);
  // The count starts at 1, the reference of the object the style is being stored for.
  PutU32(entry + 1, 1);
  std::memcpy(entry + 5, data, static_cast<std::size_t>(kDataSize[kind]));
  PutU16(head + 2, static_cast<std::uint32_t>(inUse + size));
  if (MapFileWrite(st, block, head, 8) != 8) return 0;
  if (MapFileWrite(st, block + 8 + static_cast<std::uint32_t>(inUse), entry, size) != size) return 0;
  NoteMapFileChange(st);
  *position = bs * static_cast<std::uint32_t>(listIndex) + 8 + static_cast<std::uint32_t>(inUse);
  return 1;
}

// Replaces an entry in place with a count of 1. The new style must be of the same kind as the old
// one, since entries lie back to back and another size would run into the next.
int WriteStyleEntryAt(MapFileState *st, int kind, const std::uint8_t *data, std::uint32_t position) {
  std::uint32_t address;
  if (!EntryFilePos(st, position, &address)) return 0;
  std::uint8_t entry[37];
  entry[0] = static_cast<std::uint8_t>(kind);
  PutU32(entry + 1, 1);
  std::memcpy(entry + 5, data, static_cast<std::size_t>(kDataSize[kind]));
  const int size = kEntrySize[kind];
  NoteMapFileChange(st);
  return MapFileWrite(st, address, entry, size) == size;
}

// All-zero data marks an item in memory whose last reference is gone; PutStyle looks for such
// items when the table is full.
bool AllZero(const std::uint8_t *p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

using Similarity = int (*)(const std::uint8_t *, const std::uint8_t *);

// The index byte of a packed style in the table of its kind.
int PutStyle(MapFileState *st, int kind, const std::uint8_t *packed, const std::uint8_t *defaultPacked,
             Similarity similarity, std::uint8_t *index, int countRefs) {
  *index = 0;
  // The choices are tried in order: an equal item, a new item while the table has room, a freed
  // item, and last the most similar one. Index 0 stands for the default style, and a result of 0
  // means failure.
  const int slot = kSlotOfKind[kind];
  const int n = kDataSize[kind];
  MapStyleItem *items = st->styleTables[slot];
  int count = st->styleCounts[slot];
  if (!items) return 0;
  // The file entry is written first, so a failed write leaves the table and its count as they
  // were.
  auto append = [&]() {
    std::uint32_t pos;
    if (!AppendStyleEntry(st, kind, packed, &pos)) return 0;
    items[count].position = pos;
    // The tables are allocated uncleared, so the bytes behind a style shorter than the item must
    // be zeroed here.
    std::memset(items[count].data, 0, sizeof items[count].data);
    std::memcpy(items[count].data, packed, static_cast<std::size_t>(n));
    st->styleCounts[slot] = static_cast<std::uint8_t>(count + 1);
    *index = static_cast<std::uint8_t>(count + 1);
    return 1;
  };
  if (count == 0) return append();
  for (int i = 0; i < count; ++i) {
    // The zero test keeps an all-zero style from matching a freed item, which holds the same
    // bytes.
    if (std::memcmp(items[i].data, packed, static_cast<std::size_t>(n)) == 0 && !AllZero(packed, n)) {
      *index = static_cast<std::uint8_t>(i + 1);
      if (countRefs) return AdjustStyleRefCount(st, items[i].position, 1, nullptr);
      return 1;
    }
  }
  if (count < kMapStyleMaxItems) return append();
  for (int i = 0; i < count; ++i) {
    // A freed item keeps its index and its place in the file, so reusing it moves no other item.
    if (AllZero(items[i].data, n)) {
      if (!WriteStyleEntryAt(st, kind, packed, items[i].position)) return 0;
      std::memcpy(items[i].data, packed, static_cast<std::size_t>(n));
      *index = static_cast<std::uint8_t>(i + 1);
      return 1;
    }
  }
  if (!similarity) return 1;  // names: a full table gives the default
  int best = -1;
  // An item must beat the default to be chosen. If the default scores 1800 and the items 1800,
  // 2100 and 2100, the second item wins and the index is 2: ties go to the default or to the
  // earlier item.
  int bar = similarity(packed, defaultPacked);
  for (int i = 0; i < count; ++i) {
    int s = similarity(packed, items[i].data);
    if (s > bar) {
      bar = s;
      best = i;
    }
  }
  // Without countRefs no near match is taken, and the index stays 0 for the default.
  if (best < 0 || !countRefs) return 1;
  *index = static_cast<std::uint8_t>(best + 1);
  return AdjustStyleRefCount(st, items[best].position, 1, nullptr);
}

// The item of an index, or null for the default; with release one reference goes.
const std::uint8_t *GetStyle(MapFileState *st, int slot, int index, int releaseRefs, int *ok) {
  *ok = 1;
  // An index out of range is treated like 0: the caller gets the default and ok stays 1.
  if (index <= 0 || index > st->styleCounts[slot] || !st->styleTables[slot]) return nullptr;
  MapStyleItem &item = st->styleTables[slot][index - 1];
  if (releaseRefs) {
    std::uint32_t left = 1;
    // When the count cannot be lowered, ok becomes 0 but the item's data is still returned below.
    if (!AdjustStyleRefCount(st, item.position, -1, &left)) {
      *ok = 0;
    } else if (left == 0) {
      // The item is cleared next, so its data is handed out in a static buffer. The next release
      // of a last reference overwrites it, so callers must copy the bytes at once.
      static std::uint8_t copy[32];
      std::memcpy(copy, item.data, 32);
      std::memset(item.data, 0, sizeof item.data);
      return copy;
    }
  }
  return item.data;
}

std::uint32_t Rgb(const std::uint8_t *p) {
  return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
}

// How near two sizes are, from 0 to 1000, with signs ignored and the fraction dropped: 2 and 3
// give 666, 0 and 5 give 0.
int Ratio(int a, int b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  int lo = a < b ? a : b, hi = a < b ? b : a;
  if (hi == 0) return 1000;  // two zero sizes are equal
  return 1000 * lo / hi;
}

// The defaults go through the same packing as any other style, so they can be compared with a
// packed style byte for byte.
void PackedDefaults(std::uint8_t pen[6], std::uint8_t brush[8], std::uint8_t symbol[8]) {
  PenStyle p;
  DefaultMapPen(&p);
  StoredPen sp;
  PackPen(p, &sp);
  std::memcpy(pen, sp.bytes, 6);
  BrushStyle b;
  DefaultMapBrush(&b);
  StoredBrush sb;
  PackBrush(b, &sb);
  std::memcpy(brush, sb.bytes, 8);
  SymbolStyle s;
  DefaultMapSymbol(&s);
  StoredSymbolHead sh;
  PackSymbolHead(s, &sh);
  std::memcpy(symbol, sh.bytes, 8);
}

}  // namespace

// Index 0 stands for this pen: PutPen stores no entry for it and GetPen returns it for that index.
// Fields not set here are zero.
void DefaultMapPen(PenStyle *pen) {
  std::memset(pen, 0, sizeof *pen);
  pen->lineWidth = 1;
  pen->pattern = 2;
}
void DefaultMapBrush(BrushStyle *brush) {
  std::memset(brush, 0, sizeof *brush);
  brush->pattern = 1;
  brush->backColor = 0xFFFFFF;
}
// Unlike the default pen and brush, this symbol gets an entry of its own when PutSymbol is given
// it.
void DefaultMapSymbol(SymbolStyle *symbol) {
  std::memset(symbol, 0, sizeof *symbol);
  symbol->code = 32;
  symbol->pointSize = 12;
}

// Adds up points for an equal byte 1, for near colours and for near widths. Two pens that both
// have 1 in byte 1 score 3000 whatever their colour and width.
int PenSimilarity(const std::uint8_t a[6], const std::uint8_t b[6]) {
  if (a[1] == 1 && b[1] == 1) return 3000;
  int s = a[1] == b[1] ? 1000 : 0;
  s += ColorSimilarity(Rgb(a + 3), Rgb(b + 3));
  StoredPen pa, pb;
  std::memcpy(pa.bytes, a, 6);
  std::memcpy(pb.bytes, b, 6);
  bool pixA = IsStoredPenInPixels(pa), pixB = IsStoredPenInPixels(pb);
  // Widths are compared only when both are in pixels or both are not; otherwise they add nothing.
  if (pixA == pixB) s += Ratio(StoredPenWidthCode(pa), StoredPenWidthCode(pb));
  return s;
}

int BrushSimilarity(const std::uint8_t a[8], const std::uint8_t b[8]) {
  if (a[0] == 1 && b[0] == 1) return 3000;
  int s = a[0] == b[0] ? 1000 : 0;
  s += ColorSimilarity(Rgb(a + 2), Rgb(b + 2));
  // When both brushes have 2 in byte 0 the second colour is not compared and counts as equal.
  s += (a[0] == 2 && b[0] == 2) ? 1000 : ColorSimilarity(Rgb(a + 5), Rgb(b + 5));
  return s;
}

// The first 16 bits earn points only when equal, while sizes count by ratio: 12 against 9 gives
// 750. Byte 4 plays no part here, though it does in PutStyle's test for an equal item.
int SymbolSimilarity(const std::uint8_t a[8], const std::uint8_t b[8]) {
  int s = GetU16(a) == GetU16(b) ? 1000 : 0;
  s += ColorSimilarity(Rgb(a + 5), Rgb(b + 5));
  s += Ratio(GetI16(a + 2), GetI16(b + 2));
  return s;
}

// The tables have room for the most items a file can hold, and only their counted items are
// ever read (each written whole when it is loaded or added): they are not cleared, so an open
// touches the pages of the items it has, not the 36 KB of the four tables.
int LoadStyleTables(MapFileState *st) {
  const std::uint32_t bs = static_cast<std::uint32_t>(st->blockSize);
  for (int i = 0; i < 4; ++i) {
    if (!AllocUnclearedHandle(sizeof(MapStyleItem) * kMapStyleMaxItems, &st->styleTables[i])) {
      FreeStyleTables(st);
      return 0;
    }
  }
  if (!AllocUnclearedHandle(sizeof(std::uint32_t) * kMapStyleMaxItems, &st->styleBlocks)) {
    FreeStyleTables(st);
    return 0;
  }
  // The block size, the first style block and the counts must already be in the state; the chain
  // is checked against these counts.
  const int declared[4] = {st->styleCounts[0], st->styleCounts[1], st->styleCounts[2],
                           st->styleCounts[3]};
  int found[4] = {0, 0, 0, 0};
  std::uint8_t *block = nullptr;
  if (!falloc2(bs, &block, nullptr)) {
    FreeStyleTables(st);
    return 0;
  }
  int ok = 1;
  std::uint32_t address = st->firstStyleBlock;
  int i = 0;
  // The block count bounds the walk, so a chain that loops back on itself still ends.
  for (; ok && i < st->styleCounts[kSlotBlocks] && address != 0; ++i) {
    st->styleBlocks[i] = address;
    if (address % bs || MapFileRead(st, address, block, static_cast<int>(bs)) != static_cast<int>(bs) ||
        GetU16(block) != kMapBlockStyle) {
      ok = 0;
      break;
    }
    int inUse = GetI16(block + 2);
    if (inUse < 0 || static_cast<std::uint32_t>(inUse) > bs - 8) {
      ok = 0;
      break;
    }
    for (int off = 0; off < inUse;) {
      int kind = block[8 + off];
      // The kind is checked before it is used to look up a size, and an entry must end within the
      // bytes in use.
      if (kind < 1 || kind > 4 || off + kEntrySize[kind] > inUse) {
        ok = 0;
        break;
      }
      int slot = kSlotOfKind[kind];
      // A chain holding more entries than the header counts is damaged.
      if (found[slot] >= declared[slot]) {
        ok = 0;
        break;
      }
      // Items are numbered in chain order within their table, which gives the index minus one.
      // With 512-byte blocks, an entry at offset 11 of the second block's data has position 512 +
      // 8 + 11 = 531.
      MapStyleItem &item = st->styleTables[slot][found[slot]++];
      item.position = bs * static_cast<std::uint32_t>(i) + 8 + static_cast<std::uint32_t>(off);
      std::memset(item.data, 0, sizeof item.data);
      // An entry without references still takes its place in the table, or the indexes behind it
      // would shift. Its data stays zero, which marks it as free.
      if (GetU32(block + 8 + off + 1) != 0) {
        const std::uint8_t *data = block + 8 + off + 5;
        if (kind == kMapStyleFont) {
          char name[33];
          // A stored name may fill all 32 bytes without a terminator, hence the extra byte. The
          // substituted name is kept in memory only; the file keeps its own.
          std::memcpy(name, data, 32);
          name[32] = 0;
          char result[kFaceNameSize];
          SubstituteStoredFontName(name, result);
          std::memcpy(item.data, result, 32);
        } else {
          std::memcpy(item.data, data, static_cast<std::size_t>(kDataSize[kind]));
        }
      }
      off += kEntrySize[kind];
    }
    address = GetU32(block + 4);
  }
  ffree2(&block);
  // Fewer entries than counted would leave items without a place in the file.
  if (ok && (i != st->styleCounts[kSlotBlocks] || found[0] != declared[0] ||
             found[1] != declared[1] || found[2] != declared[2] || found[3] != declared[3]))
    ok = 0;
  if (!ok) {
    PostMapError(st, kMsgMapBadStyleTable);
    FreeStyleTables(st);
  }
  return ok;
}

// The counts in the state are left as they are; PutStyle, GetStyle and EntryFilePos test the
// pointers as well.
void FreeStyleTables(MapFileState *st) {
  for (auto &t : st->styleTables) ffree2(&t);
  ffree2(&st->styleBlocks);
}

int AdjustStyleRefCount(MapFileState *st, std::uint32_t position, int delta, std::uint32_t *count) {
  std::uint32_t address;
  if (!EntryFilePos(st, position, &address)) return 0;
  std::uint8_t head[5];
  if (MapFileRead(st, address, head, 5) != 5) return 0;
  // The sum is made in 64 bits so that it stops at the limits instead of wrapping: lowering 0 by 1
  // leaves 0, not 0xFFFFFFFF. The item in memory is not touched; GetStyle clears it when the count
  // reaches 0.
  std::int64_t c = static_cast<std::int64_t>(GetU32(head + 1)) + delta;
  if (c < 0) c = 0;
  if (c > 0xFFFFFFFFll) c = 0xFFFFFFFFll;
  PutU32(head + 1, static_cast<std::uint32_t>(c));
  if (MapFileWrite(st, address, head, 5) != 5) return 0;
  NoteMapFileChange(st);
  if (count) *count = static_cast<std::uint32_t>(c);
  return 1;
}

// Counts are not kept in memory, so each call reads the file. On failure count is left unset,
// which ItemInUse relies on to keep its last value.
int ReadStyleRefCount(MapFileState *st, std::uint32_t position, std::uint32_t *count) {
  std::uint32_t address;
  if (!EntryFilePos(st, position, &address)) return 0;
  std::uint8_t head[5];
  if (MapFileRead(st, address, head, 5) != 5) return 0;
  *count = GetU32(head + 1);
  return 1;
}

int PutPen(MapFileState *st, const PenStyle &pen, std::uint8_t *index, int countRefs) {
  std::uint8_t dp[6], db[8], ds[8];
  PackedDefaults(dp, db, ds);
  StoredPen sp;
  PackPen(pen, &sp);
  *index = 0;
  // The default pen takes index 0 and no reference.
  if (std::memcmp(sp.bytes, dp, 6) == 0) return 1;
  return PutStyle(st, kMapStylePen, sp.bytes, dp, PenSimilarity, index, countRefs);
}

int PutBrush(MapFileState *st, const BrushStyle &brush, std::uint8_t *index, int countRefs) {
  std::uint8_t dp[6], db[8], ds[8];
  PackedDefaults(dp, db, ds);
  StoredBrush sb;
  PackBrush(brush, &sb);
  *index = 0;
  if (std::memcmp(sb.bytes, db, 8) == 0) return 1;
  return PutStyle(st, kMapStyleBrush, sb.bytes, db, BrushSimilarity, index, countRefs);
}

int PutSymbol(MapFileState *st, const SymbolStyle &symbol, std::uint8_t *index, int countRefs) {
  std::uint8_t dp[6], db[8], ds[8];
  PackedDefaults(dp, db, ds);
  StoredSymbolHead sh;
  PackSymbolHead(symbol, &sh);
  return PutStyle(st, kMapStyleSymbol, sh.bytes, ds, SymbolSimilarity, index, countRefs);
}

int PutFontName(MapFileState *st, const char *name, std::uint8_t *index, int countRefs) {
  std::uint8_t packed[32];
  // Names are compared over all 32 bytes, so those behind the name must be zero for equal names to
  // match.
  std::memset(packed, 0, sizeof packed);
  CopyFontName(name ? name : "", reinterpret_cast<char *>(packed));
  *index = 0;
  if (AllZero(packed, 32)) return 1;
  return PutStyle(st, kMapStyleFont, packed, nullptr, nullptr, index, countRefs);
}

// Bitmap file names share the font table, so a font and a file of the same name use one item and
// one count.
int PutSymbolFileName(MapFileState *st, const char *name, std::uint8_t *index, int countRefs) {
  return PutFontName(st, name, index, countRefs);
}

// With releaseRefs the caller gives up one reference, and the last one frees the item. The pen is
// filled in even when the result is 0, which means the count could not be lowered.
int GetPen(MapFileState *st, int index, PenStyle *pen, int releaseRefs) {
  int ok;
  const std::uint8_t *d = GetStyle(st, kSlotPen, index, releaseRefs, &ok);
  if (!d) {
    DefaultMapPen(pen);
    return ok;
  }
  StoredPen sp;
  std::memcpy(sp.bytes, d, 6);
  UnpackPen(sp, pen);
  return ok;
}

int GetBrush(MapFileState *st, int index, BrushStyle *brush, int releaseRefs) {
  int ok;
  const std::uint8_t *d = GetStyle(st, kSlotBrush, index, releaseRefs, &ok);
  if (!d) {
    DefaultMapBrush(brush);
    return ok;
  }
  StoredBrush sb;
  std::memcpy(sb.bytes, d, 8);
  UnpackBrush(sb, brush);
  return ok;
}

int GetSymbol(MapFileState *st, int index, SymbolStyle *symbol, int releaseRefs) {
  int ok;
  const std::uint8_t *d = GetStyle(st, kSlotSymbol, index, releaseRefs, &ok);
  SymbolStyle s;
  DefaultMapSymbol(&s);
  if (d) {
    StoredSymbolHead sh;
    std::memcpy(sh.bytes, d, 8);
    UnpackSymbolHead(sh, &s);
  }
  // Only these three fields are written, so the caller must have set the others, as
  // CollectMapFileStyles does with DefaultMapSymbol.
  symbol->code = s.code;
  symbol->pointSize = s.pointSize;
  symbol->color = s.color;
  return ok;
}

int GetFontName(MapFileState *st, int index, char name[32], int releaseRefs) {
  int ok;
  const std::uint8_t *d = GetStyle(st, kSlotFont, index, releaseRefs, &ok);
  if (!d) {
    // The default font passes through the same substitution as names loaded from the file.
    SubstituteStoredFontName("Helvetica", name);
    return ok;
  }
  char copy[33];
  std::memcpy(copy, d, 32);
  copy[32] = 0;
  CopyFontName(copy, name);
  return ok;
}

int GetSymbolFileName(MapFileState *st, int index, char name[32], int releaseRefs) {
  int ok;
  const std::uint8_t *d = GetStyle(st, kSlotFont, index, releaseRefs, &ok);
  // A file name has no default: name is left untouched and the result is still 1, so the caller
  // must set it beforehand.
  if (!d) return ok;
  char copy[33];
  std::memcpy(copy, d, 32);
  copy[32] = 0;
  CopyFontName(copy, name);
  return ok;
}

}  // namespace cv
