// The block cache of one open map file: copies of the whole blocks the file's readers
// asked for, so that window queries and scans that come back to a block find it in
// memory instead of going through the shared virtual-file cache (400 blocks for every
// file of the process) and, mostly, the kernel.
//
// The copies are always the file's bytes as this state sees them: every write of the
// state patches the blocks it covers, a shorter file drops the blocks past its end, and
// a use that finds the file changed by somebody else drops them all. Hits are served
// only inside a use, as every other access is.
//
// Memory is bounded by one process-wide limit per open file, bookkeeping included; the
// cache grows by doubling up to it. Two recency lists share the slots: index blocks,
// which every query passes through, and all other blocks. A full cache replaces the
// least recent other block, unless index blocks hold more than half the slots or
// there is no other block; so one long scan cannot push the index out.
#include <atomic>
#include <cstring>
#include <vector>

#include "tables/map_file/map_file.h"
#include "tables/map_file/map_file_internal.h"
#include "foundation/memory_handle.h"
#include "foundation/vfile.h"

namespace cv {

// A named namespace: MapBlockCache, which a header declares, holds these.
namespace map_block_cache_parts {

constexpr std::int32_t kNil = -1;
constexpr std::int32_t kFirstSlots = 64;
constexpr int kListIndex = 0;
constexpr int kListOther = 1;
// Each slot costs its block, its record and at most four hash cells (the table has a
// power-of-two size of at least twice the slots).
constexpr std::int64_t kHashCellsPerSlot = 4;

std::atomic<std::int64_t> g_limit{kMapBlockCacheDefaultLimit};

struct SlotRecord {
  std::uint32_t address;  // 0: free
  std::int32_t prev;      // towards the most recent end of its list
  std::int32_t next;      // towards the least recent end; the free chain for free slots
  std::int32_t list;      // kListIndex or kListOther
};

struct RecencyList {
  std::int32_t mostRecent;
  std::int32_t leastRecent;
  std::int32_t count;
};

}  // namespace map_block_cache_parts

using namespace map_block_cache_parts;

struct MapBlockCache {
  std::int32_t blockSize;
  std::int32_t slots;      // slots allocated
  std::int32_t used;       // slots holding a block
  std::int32_t freeSlot;   // head of the free chain
  std::int32_t hashSize;   // power of two
  std::uint8_t *data;      // memory handle: slots * blockSize bytes
  SlotRecord *records;     // memory handle: slots records
  std::int32_t *hash;      // memory handle: hashSize cells, slot or kNil
  RecencyList lists[2];
  // No block held ends past this offset: a file that is not shorter loses none.
  std::int64_t heldEnd;
  std::uint64_t hits;
  std::uint64_t misses;
};

namespace {

std::int64_t BytesFor(std::int32_t blockSize, std::int64_t slots, std::int64_t hashSize) {
  return static_cast<std::int64_t>(sizeof(MapBlockCache)) + slots * blockSize +
         slots * static_cast<std::int64_t>(sizeof(SlotRecord)) +
         hashSize * static_cast<std::int64_t>(sizeof(std::int32_t));
}

std::int32_t HashSizeFor(std::int32_t slots) {
  std::int32_t h = 16;
  while (h < 2 * slots) h *= 2;
  return h;
}

// The most slots a cache of the block size may have under the limit.
std::int32_t MaxSlots(std::int32_t blockSize) {
  std::int64_t limit = g_limit.load(std::memory_order_relaxed);
  if (limit > kMapBlockCacheMaxLimit) limit = kMapBlockCacheMaxLimit;
  const std::int64_t room = limit - static_cast<std::int64_t>(sizeof(MapBlockCache));
  if (room <= 0 || blockSize <= 0) return 0;
  const std::int64_t perSlot = blockSize + static_cast<std::int64_t>(sizeof(SlotRecord)) +
                               kHashCellsPerSlot * static_cast<std::int64_t>(sizeof(std::int32_t));
  auto n = static_cast<std::int32_t>(room / perSlot);
  // A few slots: the smallest hash table may cost more than four cells a slot.
  while (n > 0 && BytesFor(blockSize, n, HashSizeFor(n)) > limit) --n;
  return n;
}

std::uint32_t HashOf(const MapBlockCache *c, std::uint32_t address) {
  const std::uint32_t block = address / static_cast<std::uint32_t>(c->blockSize);
  return (block * 2654435761u) & static_cast<std::uint32_t>(c->hashSize - 1);
}

std::uint8_t *SlotBytes(MapBlockCache *c, std::int32_t slot) {
  return c->data + static_cast<std::size_t>(slot) * static_cast<std::size_t>(c->blockSize);
}

// The hash cell holding the address, or the empty cell where it would go.
std::int32_t Probe(const MapBlockCache *c, std::uint32_t address) {
  std::uint32_t i = HashOf(c, address);
  const std::uint32_t mask = static_cast<std::uint32_t>(c->hashSize - 1);
  while (c->hash[i] != kNil && c->records[c->hash[i]].address != address) i = (i + 1) & mask;
  return static_cast<std::int32_t>(i);
}

void HashRemove(MapBlockCache *c, std::uint32_t address) {
  const std::uint32_t mask = static_cast<std::uint32_t>(c->hashSize - 1);
  std::uint32_t i = static_cast<std::uint32_t>(Probe(c, address));
  if (c->hash[i] == kNil) return;
  c->hash[i] = kNil;
  // Linear probing: the cells after the hole move back when their home lies at or
  // before it, so that every entry stays reachable from its home cell.
  std::uint32_t j = i;
  while (true) {
    j = (j + 1) & mask;
    const std::int32_t s = c->hash[j];
    if (s == kNil) break;
    const std::uint32_t home = HashOf(c, c->records[s].address);
    const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (between) continue;
    c->hash[i] = s;
    c->hash[j] = kNil;
    i = j;
  }
}

void Unlink(MapBlockCache *c, std::int32_t slot) {
  SlotRecord &r = c->records[slot];
  RecencyList &l = c->lists[r.list];
  if (r.prev != kNil) c->records[r.prev].next = r.next;
  else l.mostRecent = r.next;
  if (r.next != kNil) c->records[r.next].prev = r.prev;
  else l.leastRecent = r.prev;
  r.prev = r.next = kNil;
  --l.count;
}

void LinkMostRecent(MapBlockCache *c, std::int32_t slot, int list) {
  SlotRecord &r = c->records[slot];
  RecencyList &l = c->lists[list];
  r.list = list;
  r.prev = kNil;
  r.next = l.mostRecent;
  if (l.mostRecent != kNil) c->records[l.mostRecent].prev = slot;
  l.mostRecent = slot;
  if (l.leastRecent == kNil) l.leastRecent = slot;
  ++l.count;
}

int ListOf(const std::uint8_t *block) { return mapimpl::GetU16(block) == kMapBlockIndex ? kListIndex : kListOther; }

void ReleaseSlot(MapBlockCache *c, std::int32_t slot) {
  HashRemove(c, c->records[slot].address);
  Unlink(c, slot);
  c->records[slot].address = 0;
  c->records[slot].next = c->freeSlot;
  c->freeSlot = slot;
  --c->used;
}

void FreeCache(MapBlockCache **c) {
  if (!*c) return;
  ffree2(&(*c)->data);
  ffree2(&(*c)->records);
  ffree2(&(*c)->hash);
  ffree2(c);
}

// Doubles the slots (up to the limit), keeping every block where it is.
bool Grow(MapBlockCache *c, std::int32_t maxSlots) {
  std::int64_t want = c->slots == 0 ? kFirstSlots : static_cast<std::int64_t>(c->slots) * 2;
  if (want > maxSlots) want = maxSlots;
  if (want <= c->slots) return false;
  const auto slots = static_cast<std::int32_t>(want);
  const std::int32_t hashSize = HashSizeFor(slots);
  std::uint8_t *data = nullptr;
  SlotRecord *records = nullptr;
  std::int32_t *hash = nullptr;
  // The blocks' room is not cleared: a slot's bytes are read before the slot is used,
  // and clearing megabytes the scan may never reach cost a tenth of a million-row scan.
  data = static_cast<std::uint8_t *>(
      SafeMalloc(static_cast<std::size_t>(slots) * static_cast<std::size_t>(c->blockSize)));
  if (!data ||
      !falloc2(static_cast<std::uint32_t>(slots * sizeof(SlotRecord)), &records, nullptr) ||
      !falloc2(static_cast<std::uint32_t>(hashSize * sizeof(std::int32_t)), &hash, nullptr)) {
    ffree2(&data);
    ffree2(&records);
    ffree2(&hash);
    return false;
  }
  if (c->slots > 0) {
    std::memcpy(data, c->data, static_cast<std::size_t>(c->slots) * static_cast<std::size_t>(c->blockSize));
    std::memcpy(records, c->records, static_cast<std::size_t>(c->slots) * sizeof(SlotRecord));
  }
  ffree2(&c->data);
  ffree2(&c->records);
  ffree2(&c->hash);
  c->data = data;
  c->records = records;
  c->hash = hash;
  c->hashSize = hashSize;
  for (std::int32_t i = 0; i < hashSize; ++i) hash[i] = kNil;
  for (std::int32_t s = 0; s < c->slots; ++s)
    if (records[s].address != 0) hash[Probe(c, records[s].address)] = s;
  // The new slots join the free chain.
  for (std::int32_t s = slots - 1; s >= c->slots; --s) {
    records[s] = SlotRecord{0, kNil, c->freeSlot, kListOther};
    c->freeSlot = s;
  }
  c->slots = slots;
  return true;
}

// The state's cache, made when first needed; null when caching is off (no limit) or
// the cache cannot be had. A cache made for another block size, or larger than a
// lowered limit, starts again.
MapBlockCache *CacheOf(const MapFileState *st) {
  MapFileState *s = const_cast<MapFileState *>(st);
  if (st->fileCacheOnly || st->image) return nullptr;
  const std::int32_t maxSlots = MaxSlots(st->blockSize);
  MapBlockCache *c = s->blockCache;
  if (c && (c->blockSize != st->blockSize || c->slots > maxSlots)) FreeCache(&s->blockCache);
  if (maxSlots <= 0) return nullptr;
  if (!s->blockCache) {
    if (!falloc2(sizeof(MapBlockCache), &s->blockCache, nullptr)) return nullptr;
    c = s->blockCache;
    c->blockSize = st->blockSize;
    c->freeSlot = kNil;
    for (auto &l : c->lists) l = RecencyList{kNil, kNil, 0};
    // Lookups need the hash table: a cache always has its first slots.
    if (!Grow(c, maxSlots)) {
      FreeCache(&s->blockCache);
      return nullptr;
    }
  }
  return s->blockCache;
}

// A slot for a new block: a free one, one more after growing, or the victim of the
// replacement rule.
std::int32_t TakeSlot(MapBlockCache *c, std::int32_t maxSlots) {
  if (c->freeSlot == kNil) Grow(c, maxSlots);
  if (c->freeSlot == kNil) {
    if (c->used == 0) return kNil;
    const RecencyList &index = c->lists[kListIndex];
    const RecencyList &other = c->lists[kListOther];
    const int from = other.count == 0 || index.count > c->slots / 2 ? kListIndex : kListOther;
    ReleaseSlot(c, c->lists[from].leastRecent);
  }
  const std::int32_t slot = c->freeSlot;
  c->freeSlot = c->records[slot].next;
  return slot;
}

// Keeps a copy of the block at the address; with `replace` false only where there is
// room without letting another block go.
void Keep(MapBlockCache *c, std::uint32_t address, const std::uint8_t *bytes, std::int32_t maxSlots, bool replace) {
  if (!replace && c->freeSlot == kNil && c->slots >= maxSlots) return;
  const std::int32_t slot = TakeSlot(c, maxSlots);
  if (slot == kNil) return;  // no room to be had: the read stands uncached
  c->hash[Probe(c, address)] = slot;  // after TakeSlot, which may have moved the cells
  c->records[slot].address = address;
  const std::int64_t end = static_cast<std::int64_t>(address) + c->blockSize;
  if (end > c->heldEnd) c->heldEnd = end;
  std::memcpy(SlotBytes(c, slot), bytes, static_cast<std::size_t>(c->blockSize));
  LinkMostRecent(c, slot, ListOf(bytes));
  ++c->used;
}

// The blocks of one read past the file cache (ReadMapBlocksAroundFileCache): the one
// asked for and those after it, which the reader will ask for too.
constexpr int kAroundRunBytes = 16384;

// A block the cache lacks, read past the file cache with the blocks after it, which are
// kept too while there is room (the reader keeps the whole file); those held already
// keep their copies. 1 when the block's bytes were had.
int ReadAroundFileCache(const MapFileState *st, MapBlockCache *c, std::uint32_t address, std::uint8_t *out,
                        std::int32_t maxSlots) {
  const int bs = st->blockSize;
  const int run = kAroundRunBytes / bs > 1 ? kAroundRunBytes / bs : 1;
  thread_local std::vector<std::uint8_t> bytes;
  if (bytes.size() < static_cast<std::size_t>(run) * static_cast<std::size_t>(bs))
    bytes.resize(static_cast<std::size_t>(run) * static_cast<std::size_t>(bs));
  if (VFileSeek(st->file, static_cast<std::int32_t>(address), 0) != static_cast<std::int32_t>(address)) return 0;
  const int got = VFileReadAround(st->file, bytes.data(), run * bs);
  if (got < bs) return 0;
  std::memcpy(out, bytes.data(), static_cast<std::size_t>(bs));
  Keep(c, address, out, maxSlots, true);
  for (int k = 1; (k + 1) * bs <= got; ++k) {
    const std::uint32_t next = address + static_cast<std::uint32_t>(k * bs);
    if (c->hash[Probe(c, next)] != kNil) continue;
    Keep(c, next, bytes.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(bs), maxSlots, false);
  }
  return 1;
}

}  // namespace

std::int64_t SetMapBlockCacheLimit(std::int64_t bytes) {
  return g_limit.exchange(bytes < 0 ? 0 : bytes, std::memory_order_relaxed);
}

std::int64_t GetMapBlockCacheLimit() { return g_limit.load(std::memory_order_relaxed); }

void GetMapBlockCacheStats(const MapFileState *st, MapBlockCacheStats *out) {
  *out = MapBlockCacheStats{};
  const MapBlockCache *c = st ? st->blockCache : nullptr;
  if (!c) return;
  out->hits = c->hits;
  out->misses = c->misses;
  out->blocks = c->used;
  out->bytes = BytesFor(c->blockSize, c->slots, c->hashSize);
}

void FreeMapBlockCache(MapFileState *st) { FreeCache(&st->blockCache); }

void KeepMapBlocksInFileCache(MapFileState *st) {
  FreeCache(&st->blockCache);
  st->fileCacheOnly = 1;
}

void ReadMapBlocksAroundFileCache(MapFileState *st, int on) { st->readAroundFileCache = on ? 1 : 0; }

void ClearMapBlockCache(MapFileState *st) {
  MapBlockCache *c = st->blockCache;
  if (!c) return;
  for (std::int32_t s = 0; s < c->slots; ++s)
    if (c->records[s].address != 0) ReleaseSlot(c, s);
}

int ReadMapBlockBytes(const MapFileState *st, std::uint32_t address, std::uint8_t *out) {
  const int bs = st->blockSize;
  if (st->image) return MapImageRead(st, address, out, bs) == bs;
  MapBlockCache *c = st->uses > 0 && address != 0 ? CacheOf(st) : nullptr;
  if (!c) return MapFileRead(st, address, out, bs) == bs;
  std::int32_t cell = Probe(c, address);
  std::int32_t slot = c->hash[cell];
  if (slot != kNil) {
    ++c->hits;
    const int list = c->records[slot].list;
    Unlink(c, slot);
    LinkMostRecent(c, slot, list);
    std::memcpy(out, SlotBytes(c, slot), static_cast<std::size_t>(bs));
    return 1;
  }
  ++c->misses;
  const std::int32_t maxSlots = MaxSlots(bs);
  if (st->readAroundFileCache) return ReadAroundFileCache(st, c, address, out, maxSlots);
  if (MapFileRead(st, address, out, bs) != bs) return 0;
  Keep(c, address, out, maxSlots, true);
  return 1;
}

const std::uint8_t *HeldMapBlockBytes(const MapFileState *st, std::uint32_t address) {
  if (st->image) return address != 0 ? MapImageBytes(st, address, st->blockSize) : nullptr;
  if (st->fileCacheOnly)
    return st->uses > 0 && address != 0 ? VFileHeldBytes(st->file, static_cast<std::int32_t>(address), st->blockSize)
                                        : nullptr;
  MapBlockCache *c = st->uses > 0 && address != 0 ? st->blockCache : nullptr;
  if (!c || c->used == 0 || c->blockSize != st->blockSize) return nullptr;
  // A scan asks for the same leaf for row after row: the most recent block of a list is
  // served as it stands (it needs no move in its list).
  for (const RecencyList &l : c->lists) {
    if (l.mostRecent != kNil && c->records[l.mostRecent].address == address) {
      ++c->hits;
      return SlotBytes(c, l.mostRecent);
    }
  }
  const std::int32_t slot = c->hash[Probe(c, address)];
  if (slot == kNil) return nullptr;
  ++c->hits;
  const int list = c->records[slot].list;
  Unlink(c, slot);
  LinkMostRecent(c, slot, list);
  return SlotBytes(c, slot);
}

void NoteMapBytesWritten(const MapFileState *st, std::uint32_t offset, const void *bytes, int n, bool ok) {
  MapBlockCache *c = st->blockCache;
  if (!c || c->used == 0 || n <= 0) return;
  const std::uint32_t bs = static_cast<std::uint32_t>(c->blockSize);
  const std::uint64_t end = static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(n);
  for (std::uint64_t block = offset - offset % bs; block < end; block += bs) {
    const auto address = static_cast<std::uint32_t>(block);
    const std::int32_t slot = address == 0 ? kNil : c->hash[Probe(c, address)];
    if (slot == kNil) continue;
    if (!ok) {
      // What reached the file is not known: the block is read again when next asked for.
      ReleaseSlot(c, slot);
      continue;
    }
    const std::uint64_t from = block > offset ? block : offset;
    const std::uint64_t to = block + bs < end ? block + bs : end;
    std::uint8_t *bytesOfBlock = SlotBytes(c, slot);
    std::memcpy(bytesOfBlock + (from - block), static_cast<const std::uint8_t *>(bytes) + (from - offset),
                static_cast<std::size_t>(to - from));
    // A block that became (or stopped being) an index block changes lists.
    const int list = ListOf(bytesOfBlock);
    if (list != c->records[slot].list) {
      Unlink(c, slot);
      LinkMostRecent(c, slot, list);
    }
  }
}

void NoteMapFileLength(const MapFileState *st, std::int64_t length) {
  MapBlockCache *c = st->blockCache;
  // A file that grows (a block given out at its end) keeps every block.
  if (!c || c->used == 0 || length >= c->heldEnd) return;
  for (std::int32_t s = 0; s < c->slots; ++s) {
    const std::uint32_t a = c->records[s].address;
    if (a != 0 && static_cast<std::int64_t>(a) + c->blockSize > length) ReleaseSlot(c, s);
  }
}

}  // namespace cv
