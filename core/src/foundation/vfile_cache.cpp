// The block cache of binary file access: 4096 blocks of 512 bytes (2 MB) shared by every
// file, least recently used replaced first, written back when dirty: a dirty victim with
// the dirty blocks that follow it in its file, in one write, and a flush in runs of
// blocks that follow each other. A table being written changes its index and row-position
// blocks again and again; they stay here until they are the least recent, rather than
// reach the disk with every victim. A hash table on (file handle, block number) finds a
// block, a list per file holds the file's blocks, and a ring orders the nodes by use; the
// ranges and runs of a file are walked block by block through the hash table, or, when
// the file holds fewer blocks than the range spans, through its list sorted once.
//
// Invariant: the bytes of a block's slot past its used size are zero, so that a block
// that grows (a write past the end, a truncation upwards) shows zeros as the file does.
//
// Reads are of two sizes. A read of several blocks (a data file's window of records, a
// copy) goes to the file in one pread straight into the caller's buffer, and the blocks
// of that range the cache holds are laid over it: they hold what this process wrote and
// the file may not have yet, so the caller sees the same bytes as through the blocks,
// and the cache keeps its blocks for the small reads that come back to them (index
// nodes, headers). A small read that misses loads its block; when the same file's
// previous miss was the block before, the blocks after it come in the same pread
// (doubling up to kReadAheadBlocks), so walking a file in small steps costs a read per
// run of blocks rather than one per block.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "foundation/large_zero_data.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "foundation/vfile.h"
#include "foundation/vfile_internal.h"

namespace cv {

namespace {

constexpr std::uint16_t kNil = 0xFFFF;
// Reads of at least this many bytes bypass the blocks (see above).
constexpr int kDirectReadBytes = 4 * kVFileBlockSize;
// Writes of at least this many bytes go straight to the file (DirectWrite).
constexpr int kDirectWriteBytes = 4 * kVFileBlockSize;
// A file grown by at most this many whole blocks from a whole last block (a map file
// giving out a block) grows in the cache: zero blocks held dirty, written back with the
// others, instead of a call to the system for each.
constexpr int kGrowInCacheBlocks = 4;
// The most blocks a sequential miss brings in at once (64 KB): a small part of the
// cache, so that one file walked in small steps never pushes the others' blocks out,
// and a scan of a large file reads it in few system calls (a scan of a million points
// made twice as many at 16 KB).
constexpr int kReadAheadBlocks = 128;

struct CacheNode {
  std::int32_t block;
  std::int32_t file;  // 0: free (in no list and not in the hash table)
  std::uint16_t used;
  std::uint16_t slot;
  std::uint8_t dirty;
  std::uint16_t prev;      // towards the most recent end
  std::uint16_t next;      // towards the least recent end
  std::uint16_t filePrev;  // the file's other blocks, in no order
  std::uint16_t fileNext;
};

struct BlockCache {
  CacheNode *nodes;        // g_blocks
  std::uint16_t *hash;     // hashSize cells: a node, or kNil
  std::uint32_t hashSize;  // a power of two, at least twice the blocks
  int hashShift;           // 64 - log2(hashSize): the top bits of the mixed key pick the cell
  std::uint16_t mostRecent;
  std::uint16_t leastRecent;
  unsigned char (*data)[kVFileBlockSize];  // g_blocks
  // The nodes set up so far: those below it are in the recency list; the others, never
  // used yet, are set up as the cache first needs them (a short run uses a few of its
  // thousands).
  int ready;
};

BlockCache *g_cache = nullptr;
// The blocks the cache holds (kVFileCacheBlocks, or what SetVFileCacheBlocks asked).
int g_blocks = kVFileCacheBlocks;
// The most blocks a write-back run gathers (256 KB).
constexpr int kRunBlocks = 512;

// Per handle (index handle - first handle): the block after the last one a small read
// missed, and how many blocks the next sequential miss reads. Cleared with the blocks.
struct ReadStream {
  std::int32_t nextBlock = -1;
  std::int32_t run = 1;
};
std::vector<ReadStream> g_streams;

// Per handle: the blocks the cache holds for the file, as a list through the nodes, and
// a bound on their block numbers (no held block lies past it).
struct FileBlocks {
  std::uint16_t head = kNil;
  std::int32_t count = 0;
  std::int32_t top = -1;
};
std::vector<FileBlocks> g_files;

ReadStream *StreamOf(int handle) {
  if (handle < kVFileFirstHandle) return nullptr;
  std::size_t i = static_cast<std::size_t>(handle - kVFileFirstHandle);
  if (i >= g_streams.size()) {
    if (i > (1u << 20)) return nullptr;
    g_streams.resize(i + 1);
  }
  return &g_streams[i];
}

void ForgetStream(int handle) {
  if (handle < kVFileFirstHandle) return;
  std::size_t i = static_cast<std::size_t>(handle - kVFileFirstHandle);
  if (i < g_streams.size()) g_streams[i] = ReadStream{};
}

// The list of a file's blocks; null for a number no file can have (nothing is held then).
FileBlocks *FileOf(int handle, bool make) {
  if (handle < kVFileFirstHandle) return nullptr;
  std::size_t i = static_cast<std::size_t>(handle - kVFileFirstHandle);
  if (i >= g_files.size()) {
    if (!make || i > (1u << 20)) return nullptr;
    g_files.resize(i + 1);
  }
  return &g_files[i];
}

unsigned char *Slot(int node) { return g_cache->data[g_cache->nodes[node].slot]; }

std::uint32_t HashOf(int file, std::int32_t block) {
  std::uint64_t k = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(file)) << 32) |
                    static_cast<std::uint32_t>(block);
  k *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::uint32_t>(k >> g_cache->hashShift);
}

// The hash cell holding (file, block), or the empty cell where it would go.
std::uint32_t Probe(int file, std::int32_t block) {
  const std::uint32_t mask = g_cache->hashSize - 1;
  std::uint32_t i = HashOf(file, block);
  while (true) {
    const std::uint16_t n = g_cache->hash[i];
    if (n == kNil) return i;
    const CacheNode &node = g_cache->nodes[n];
    if (node.file == file && node.block == block) return i;
    i = (i + 1) & mask;
  }
}

void HashRemove(int n) {
  const CacheNode &node = g_cache->nodes[n];
  const std::uint32_t mask = g_cache->hashSize - 1;
  std::uint32_t i = Probe(node.file, node.block);
  if (g_cache->hash[i] != n) return;
  g_cache->hash[i] = kNil;
  // Linear probing: a cell after the hole moves back unless its home lies after the
  // hole (cyclically), so that every entry stays reachable from its home cell.
  std::uint32_t j = i;
  while (true) {
    j = (j + 1) & mask;
    const std::uint16_t m = g_cache->hash[j];
    if (m == kNil) break;
    const std::uint32_t home = HashOf(g_cache->nodes[m].file, g_cache->nodes[m].block);
    const bool between = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (between) continue;
    g_cache->hash[i] = m;
    g_cache->hash[j] = kNil;
    i = j;
  }
}

// Node n, keyed by its file and block, joins the hash table and its file's list.
void Attach(int n) {
  CacheNode &node = g_cache->nodes[n];
  g_cache->hash[Probe(node.file, node.block)] = static_cast<std::uint16_t>(n);
  node.filePrev = node.fileNext = kNil;
  FileBlocks *f = FileOf(node.file, true);
  if (!f) return;
  node.fileNext = f->head;
  if (f->head != kNil) g_cache->nodes[f->head].filePrev = static_cast<std::uint16_t>(n);
  f->head = static_cast<std::uint16_t>(n);
  ++f->count;
  if (node.block > f->top) f->top = node.block;
}

void Detach(int n) {
  CacheNode &node = g_cache->nodes[n];
  HashRemove(n);
  FileBlocks *f = FileOf(node.file, false);
  if (f) {
    if (node.filePrev != kNil) g_cache->nodes[node.filePrev].fileNext = node.fileNext;
    else f->head = node.fileNext;
    if (node.fileNext != kNil) g_cache->nodes[node.fileNext].filePrev = node.filePrev;
    if (--f->count == 0) f->top = -1;
  }
  node.filePrev = node.fileNext = kNil;
}

void Unlink(int n) {
  CacheNode &node = g_cache->nodes[n];
  if (node.prev != kNil) g_cache->nodes[node.prev].next = node.next;
  else g_cache->mostRecent = node.next;
  if (node.next != kNil) g_cache->nodes[node.next].prev = node.prev;
  else g_cache->leastRecent = node.prev;
  node.prev = node.next = kNil;
}

void LinkMostRecent(int n) {
  CacheNode &node = g_cache->nodes[n];
  node.prev = kNil;
  node.next = g_cache->mostRecent;
  if (g_cache->mostRecent != kNil) g_cache->nodes[g_cache->mostRecent].prev = static_cast<std::uint16_t>(n);
  g_cache->mostRecent = static_cast<std::uint16_t>(n);
  if (g_cache->leastRecent == kNil) g_cache->leastRecent = static_cast<std::uint16_t>(n);
}

void LinkLeastRecent(int n) {
  CacheNode &node = g_cache->nodes[n];
  node.next = kNil;
  node.prev = g_cache->leastRecent;
  if (g_cache->leastRecent != kNil) g_cache->nodes[g_cache->leastRecent].next = static_cast<std::uint16_t>(n);
  g_cache->leastRecent = static_cast<std::uint16_t>(n);
  if (g_cache->mostRecent == kNil) g_cache->mostRecent = static_cast<std::uint16_t>(n);
}

void Touch(int n) {
  if (g_cache->mostRecent == n) return;
  Unlink(n);
  LinkMostRecent(n);
}

// Gives node n a new key (file 0: free).
void Rekey(int n, int file, std::int32_t block) {
  CacheNode &node = g_cache->nodes[n];
  if (node.file != 0) Detach(n);
  node.file = file;
  node.block = block;
  if (file != 0) Attach(n);
}

int Find(int file, std::int32_t block) {
  if (file == 0) return -1;
  const std::uint16_t n = g_cache->hash[Probe(file, block)];
  return n == kNil ? -1 : n;
}

// The held blocks of a file from block `first` to block `last`, in block order: looked
// up one by one when the range is short, else taken from the file's list.
std::vector<int> HeldInRange(int file, std::int32_t first, std::int32_t last) {
  std::vector<int> out;
  const FileBlocks *f = FileOf(file, false);
  if (!f || f->count == 0) return out;
  if (first < 0) first = 0;
  if (last > f->top) last = f->top;
  if (last < first) return out;
  if (static_cast<std::int64_t>(last) - first < f->count) {
    for (std::int32_t b = first; b <= last; ++b) {
      const int n = Find(file, b);
      if (n >= 0) out.push_back(n);
    }
    return out;
  }
  for (std::uint16_t n = f->head; n != kNil; n = g_cache->nodes[n].fileNext) {
    const std::int32_t b = g_cache->nodes[n].block;
    if (b >= first && b <= last) out.push_back(n);
  }
  std::sort(out.begin(), out.end(), [](int a, int c) { return g_cache->nodes[a].block < g_cache->nodes[c].block; });
  return out;
}

void Drop(int n) {
  CacheNode &node = g_cache->nodes[n];
  std::memset(Slot(n), 0, kVFileBlockSize);
  Rekey(n, 0, n);
  node.used = 0;
  node.dirty = 0;
  Unlink(n);
  LinkLeastRecent(n);
}

// Writes back the dirty block of node `first` with the dirty blocks that follow it in
// the same file (each but the last full, so that their bytes follow each other too), in
// one write. *ok false when the write failed (the failure is noted on the file and the
// run's blocks are not tried again).
void WriteBackRun(int first, bool *ok) {
  CV_LARGE_ZERO_DATA static unsigned char run[kRunBlocks * kVFileBlockSize];
  static int members[kRunBlocks];
  const CacheNode &head = g_cache->nodes[first];
  int count = 0;
  std::size_t bytes = 0;
  for (int n = first; n >= 0 && count < kRunBlocks;) {
    const CacheNode &cn = g_cache->nodes[n];
    if (!cn.dirty) break;
    std::memcpy(run + bytes, Slot(n), cn.used);
    bytes += cn.used;
    members[count++] = n;
    if (cn.used < kVFileBlockSize) break;
    n = Find(head.file, head.block + count);
  }
  *ok = true;
  VFileEntry *e = VFileEntryQuiet(head.file);
  if (!e || e->descriptor < 0) {
    *ok = false;
  } else if (bytes &&
             !WriteAllAt(e->descriptor, run, bytes, static_cast<std::int64_t>(head.block) * kVFileBlockSize)) {
    NoteWriteError(e, errno);
    *ok = false;
  }
  for (int k = 0; k < count; ++k) g_cache->nodes[members[k]].dirty = 0;
}

// The least recently used node given the key (file, block), empty. A dirty victim is
// written back with the dirty blocks that follow it in its file, in one write; the
// file's other blocks stay (those a writer keeps changing, such as a header or an index
// node, reach the disk once rather than with every victim). A victim block that cannot be
// written back gives its place all the same: the failure is noted on its file, whose
// close then fails, so the cache never stays stuck behind it.
// A node never used before, set up free at the least recent end of the list.
void SetUpNextNode() {
  const int i = g_cache->ready++;
  CacheNode &node = g_cache->nodes[i];
  node.block = i;
  node.file = 0;
  node.used = 0;
  node.slot = static_cast<std::uint16_t>(i);
  node.dirty = 0;
  node.prev = node.next = kNil;
  node.filePrev = node.fileNext = kNil;
  LinkLeastRecent(i);
}

int TakeNode(int file, std::int32_t block) {
  // A free node first (one given up), then one never used, and only then the least
  // recently used block.
  if (g_cache->ready < g_blocks && (g_cache->leastRecent == kNil || g_cache->nodes[g_cache->leastRecent].file != 0))
    SetUpNextNode();
  int n = g_cache->leastRecent;
  if (g_cache->nodes[n].dirty) {
    bool ok = true;
    WriteBackRun(n, &ok);
  }
  Rekey(n, file, block);
  CacheNode &node = g_cache->nodes[n];
  node.used = 0;
  node.dirty = 0;
  Touch(n);
  return n;
}

// `knownEnd`: where the file ended when it was opened (-1 unknown). A short read that
// reaches it is the file's end: a file that ends short of a read has its end there, and
// the read that would only say so again is not made. A short read before it (a signal,
// a network file system) goes on.
ssize_t PreadAll(int fd, void *buffer, std::size_t n, std::int64_t offset, std::int64_t knownEnd = -1) {
  unsigned char *out = static_cast<unsigned char *>(buffer);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, out + got, n - got, offset + static_cast<std::int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
    if (got < n && knownEnd >= 0 && offset + static_cast<std::int64_t>(got) >= knownEnd) break;
  }
  return static_cast<ssize_t>(got);
}

// Brings blocks (block, block + count) of a file in from bytes already read for them
// (`bytes` of `data`), skipping those the cache holds: a held block may carry writes
// the file has not seen. Stops quietly when a victim cannot be written back.
void FillFollowing(int file, std::int32_t block, int count, const unsigned char *data,
                   std::size_t bytes) {
  for (int i = 1; i < count; ++i) {
    std::size_t from = static_cast<std::size_t>(i) * kVFileBlockSize;
    if (from >= bytes) break;
    if (Find(file, block + i) >= 0) continue;
    int n = TakeNode(file, block + i);
    if (n < 0) break;
    std::size_t used = bytes - from < kVFileBlockSize ? bytes - from : kVFileBlockSize;
    unsigned char *slot = Slot(n);
    std::memcpy(slot, data + from, used);
    if (used < kVFileBlockSize) std::memset(slot + used, 0, kVFileBlockSize - used);
    g_cache->nodes[n].used = static_cast<std::uint16_t>(used);
  }
}

// A node for (file, block): found, or the least recently used one re-keyed (loaded
// from the file when asked, with up to readAhead - 1 blocks after it). -1 when the
// victim's file could not be written back or the load failed. knownEnd as PreadAll
// takes it: a load that comes short at the end of a file opened to be read is not asked
// again past it.
int GetBlock(int file, std::int32_t block, bool load, int fd, int readAhead = 1, std::int64_t knownEnd = -1) {
  int n = Find(file, block);
  if (n >= 0) {
    Touch(n);
    return n;
  }
  n = TakeNode(file, block);
  if (n < 0) return -1;
  CacheNode &node = g_cache->nodes[n];
  unsigned char *slot = Slot(n);
  if (!load) {
    std::memset(slot, 0, kVFileBlockSize);
    return n;
  }
  const std::int64_t offset = static_cast<std::int64_t>(block) * kVFileBlockSize;
  ssize_t r;
  if (readAhead > 1) {
    CV_LARGE_ZERO_DATA static unsigned char ahead[kReadAheadBlocks * kVFileBlockSize];
    if (readAhead > kReadAheadBlocks) readAhead = kReadAheadBlocks;
    r = PreadAll(fd, ahead, static_cast<std::size_t>(readAhead) * kVFileBlockSize, offset, knownEnd);
    if (r > 0) std::memcpy(slot, ahead, static_cast<std::size_t>(r < kVFileBlockSize ? r : kVFileBlockSize));
    if (r > kVFileBlockSize) {
      FillFollowing(file, block, readAhead, ahead, static_cast<std::size_t>(r));
      r = kVFileBlockSize;
    }
  } else {
    r = PreadAll(fd, slot, kVFileBlockSize, offset, knownEnd);
  }
  if (r < 0) {
    Drop(n);
    return -1;
  }
  if (r < kVFileBlockSize) std::memset(slot + r, 0, static_cast<std::size_t>(kVFileBlockSize - r));
  node.used = static_cast<std::uint16_t>(r);
  return n;
}

// How many blocks a small read that misses `block` reads: one, or more while the file
// is being walked forwards. A walk that passes over a few blocks the cache held already
// (a map file's index blocks among its leaves, read before them) goes on as one: the miss
// after them lies within the last run's length past its end.
int ReadAheadFor(int handle, std::int32_t block) {
  ReadStream *st = StreamOf(handle);
  if (!st) return 1;
  if (st->nextBlock >= 0 && block >= st->nextBlock && block - st->nextBlock <= st->run) {
    st->run = st->run * 2 > kReadAheadBlocks ? kReadAheadBlocks : st->run * 2;
  } else {
    st->run = 1;
  }
  st->nextBlock = block + st->run;
  return st->run;
}

// A read of many bytes: one pread into the caller's buffer, then the held blocks of
// the range laid over it. The length read is what the file gives, or more where held
// blocks reach further (writes not yet written back), as the blocks would give it.
int DirectRead(VFileEntry *e, int handle, void *buffer, int n) {
  unsigned char *out = static_cast<unsigned char *>(buffer);
  const std::int64_t pos = e->position;
  const std::int64_t knownEnd = VFileAccessMode(handle) == kVFileRead ? e->length : -1;
  ssize_t got = PreadAll(e->descriptor, out, static_cast<std::size_t>(n), pos, knownEnd);
  if (got < 0) return -1;
  std::int64_t end = pos + got;
  const std::int64_t limit = pos + n;
  const std::int32_t first = static_cast<std::int32_t>(pos / kVFileBlockSize);
  const std::int32_t last = static_cast<std::int32_t>((limit - 1) / kVFileBlockSize);
  // The held blocks in order; the bytes between the file's end and a held block's
  // start are zeros, as in the file once that block is written back.
  for (const int node : HeldInRange(handle, first, last)) {
    const CacheNode &cn = g_cache->nodes[node];
    if (cn.used == 0) continue;
    const std::int64_t start = static_cast<std::int64_t>(cn.block) * kVFileBlockSize;
    const std::int64_t from = start > pos ? start : pos;
    std::int64_t to = start + cn.used;
    if (to > limit) to = limit;
    if (to <= from) continue;
    if (from > end) std::memset(out + (end - pos), 0, static_cast<std::size_t>(from - end));
    std::memcpy(out + (from - pos), Slot(node) + (from - start), static_cast<std::size_t>(to - from));
    if (to > end) end = to;
  }
  e->position = static_cast<std::int32_t>(end);
  return static_cast<int>(end - pos);
}

// A write of many bytes: one pwrite from the caller's buffer, with the held blocks of the
// range given the same bytes (a dirty one written back later writes these, not older
// ones). Past the file's end the write itself grows the file, and the bytes between read
// as zeros, as the file holds them. Growing the file a block at a time and writing each
// block on its own made the tens of megabytes of a large index cost a system call pair
// per 512 bytes.
int DirectWrite(VFileEntry *e, int handle, const void *buffer, int n) {
  const unsigned char *in = static_cast<const unsigned char *>(buffer);
  const std::int64_t pos = e->position;
  const std::int64_t limit = pos + n;
  if (!WriteAllAt(e->descriptor, in, static_cast<std::size_t>(n), pos)) {
    NoteWriteError(e, errno);
    return -1;
  }
  const std::int32_t first = static_cast<std::int32_t>(pos / kVFileBlockSize);
  const std::int32_t last = static_cast<std::int32_t>((limit - 1) / kVFileBlockSize);
  if (limit > e->length) {
    const std::int32_t oldEndBlock = e->length > 0 ? (e->length - 1) / kVFileBlockSize : 0;
    if (first > oldEndBlock) CacheMarkFull(handle, oldEndBlock, first);
  }
  for (const int node : HeldInRange(handle, first, last)) {
    CacheNode &cn = g_cache->nodes[node];
    const std::int64_t start = static_cast<std::int64_t>(cn.block) * kVFileBlockSize;
    const std::int64_t from = start > pos ? start : pos;
    const std::int64_t to = start + kVFileBlockSize < limit ? start + kVFileBlockSize : limit;
    unsigned char *slot = Slot(node);
    // A gap between what the block held and the written bytes reads as zeros.
    if (from - start > cn.used) std::memset(slot + cn.used, 0, static_cast<std::size_t>(from - start - cn.used));
    std::memcpy(slot + (from - start), in + (from - pos), static_cast<std::size_t>(to - from));
    if (to - start > cn.used) cn.used = static_cast<std::uint16_t>(to - start);
  }
  if (limit > e->length) e->length = static_cast<std::int32_t>(limit);
  e->position = static_cast<std::int32_t>(limit);
  return n;
}

}  // namespace

int VFileCacheInit() {
  if (g_cache) return 1;
  BlockCache *cache = nullptr;
  if (!falloc2(sizeof(BlockCache), &cache, nullptr)) return 0;
  const std::uint32_t n = static_cast<std::uint32_t>(g_blocks);
  std::uint32_t hashSize = 16;
  int hashBits = 4;
  while (hashSize < 2 * n) {
    hashSize *= 2;
    ++hashBits;
  }
  // The nodes and the hash table are filled whole below.
  if (!AllocUnclearedHandle(sizeof(CacheNode) * n, &cache->nodes) ||
      !AllocUnclearedHandle(sizeof(std::uint16_t) * hashSize, &cache->hash) ||
      !falloc2(static_cast<std::uint32_t>(kVFileBlockSize) * n, &cache->data, nullptr)) {
    ffree2(&cache->nodes);
    ffree2(&cache->hash);
    ffree2(&cache->data);
    ffree2(&cache);
    return 0;
  }
  g_cache = cache;
  g_cache->hashSize = hashSize;
  g_cache->hashShift = 64 - hashBits;
  static_assert(kNil == 0xFFFF, "an empty cell is all ones");
  std::memset(g_cache->hash, 0xFF, sizeof(std::uint16_t) * hashSize);
  std::vector<FileBlocks>().swap(g_files);
  g_cache->mostRecent = g_cache->leastRecent = kNil;
  g_cache->ready = 0;
  return 1;
}

void CacheFree(bool leaveBlocks) {
  if (g_cache) {
    ffree2(&g_cache->nodes);
    ffree2(&g_cache->hash);
    if (leaveBlocks) g_cache->data = nullptr;
    else ffree2(&g_cache->data);
    ffree2(&g_cache);
  }
  g_cache = nullptr;
  std::vector<ReadStream>().swap(g_streams);
  std::vector<FileBlocks>().swap(g_files);
}

int SetVFileCacheBlocks(int blocks) {
  const int old = g_blocks;
  if (blocks <= 0) blocks = kVFileCacheBlocks;
  if (blocks > kVFileMaxCacheBlocks) blocks = kVFileMaxCacheBlocks;
  if (blocks == g_blocks) return old;
  if (!g_cache) {
    g_blocks = blocks;
    return old;
  }
  // What the cache holds is written back (a failure stays noted on its file) and let go;
  // the files read their blocks again into the cache of the new size.
  VFileFlushBlocks(-1);
  CacheFree();
  g_blocks = blocks;
  if (!VFileCacheInit()) {
    g_blocks = old;
    VFileCacheInit();
  }
  return old;
}

bool VFileCacheActive() { return g_cache != nullptr; }

int VFileFlushBlocks(int handle) {
  if (!g_cache) return 0;
  int rc = 0;
  // The dirty blocks in (file, block) order: those of a file that follow each other go
  // in one write, so a file written in small steps reaches the disk in runs.
  std::vector<int> dirty;
  if (handle != -1) {
    const FileBlocks *f = FileOf(handle, false);
    for (std::uint16_t n = f ? f->head : kNil; n != kNil; n = g_cache->nodes[n].fileNext)
      if (g_cache->nodes[n].dirty) dirty.push_back(n);
  } else {
    for (int n = 0; n < g_cache->ready; ++n)
      if (g_cache->nodes[n].file != 0 && g_cache->nodes[n].dirty) dirty.push_back(n);
  }
  std::sort(dirty.begin(), dirty.end(), [](int a, int c) {
    const CacheNode &x = g_cache->nodes[a], &y = g_cache->nodes[c];
    return x.file != y.file ? x.file < y.file : x.block < y.block;
  });
  for (const int n : dirty) {
    if (!g_cache->nodes[n].dirty) continue;  // written with an earlier run
    bool ok = true;
    WriteBackRun(n, &ok);
    // A failure is noted on its file (told when the file closes); it is not tried again.
    if (!ok) rc = -1;
  }
  return rc;
}

const unsigned char *VFileHeldBytes(int handle, std::int32_t offset, int n) {
  if (!g_cache || offset < 0 || n <= 0) return nullptr;
  const int off = offset % kVFileBlockSize;
  if (off + n > kVFileBlockSize) return nullptr;
  // A scan asks for the rows' entries one after another, most in the block of the last
  // answer: that node, while it still holds the block, is taken without a probe.
  thread_local int lastNode = -1;
  const std::int32_t block = offset / kVFileBlockSize;
  int node = lastNode;
  if (node < 0 || node >= g_cache->ready || g_cache->nodes[node].file != handle || g_cache->nodes[node].block != block) {
    node = Find(handle, block);
    lastNode = node;
  }
  if (node < 0 || g_cache->nodes[node].used < off + n) return nullptr;
  Touch(node);
  return Slot(node) + off;
}

int CacheReadAround(VFileEntry *e, int handle, void *buffer, int n) { return DirectRead(e, handle, buffer, n); }

int VFileDropBlocks(int handle) {
  if (!g_cache) return 0;
  int rc = VFileFlushBlocks(handle);
  CacheForget(handle);
  return rc;
}

void CacheForget(int handle) {
  ForgetStream(handle);
  if (!g_cache || handle <= 0) return;
  const FileBlocks *f = FileOf(handle, false);
  while (f && f->head != kNil) Drop(f->head);
}

int VFileCachedBlocks(int handle) {
  if (!g_cache || handle == 0) return 0;
  const FileBlocks *f = FileOf(handle, false);
  return f ? f->count : 0;
}

void CacheTruncate(int handle, std::int32_t oldLength, std::int32_t newLength) {
  if (!g_cache || handle == 0) return;
  // Only the held blocks from the one holding the old or the new end on change (the
  // lower of the two).
  const std::int32_t first = (oldLength < newLength ? oldLength : newLength) / kVFileBlockSize;
  for (const int n : HeldInRange(handle, first, INT32_MAX)) {
    CacheNode &node = g_cache->nodes[n];
    std::int64_t start = static_cast<std::int64_t>(node.block) * kVFileBlockSize;
    if (start >= newLength) {
      Drop(n);
      continue;
    }
    std::int64_t room = newLength - start;
    std::uint16_t used = static_cast<std::uint16_t>(room < kVFileBlockSize ? room : kVFileBlockSize);
    if (used < node.used) {
      std::memset(Slot(n) + used, 0, node.used - used);
      node.used = used;
      node.dirty = 1;
    } else if (used > node.used) {
      node.used = used;  // the slot already holds zeros there
      node.dirty = 1;
    }
  }
}

bool CacheGrowByBlocks(VFileEntry *e, int handle, std::int32_t newLength) {
  if (!g_cache || handle == 0 || e->descriptor < 0 || e->length % kVFileBlockSize != 0 ||
      newLength % kVFileBlockSize != 0 || newLength <= e->length ||
      newLength - e->length > kGrowInCacheBlocks * kVFileBlockSize)
    return false;
  for (std::int32_t b = e->length / kVFileBlockSize; b < newLength / kVFileBlockSize; ++b) {
    const int n = GetBlock(handle, b, false, e->descriptor);
    if (n < 0) return false;  // the blocks taken so far hold zeros past the old end: no harm
    std::memset(Slot(n), 0, kVFileBlockSize);
    g_cache->nodes[n].used = kVFileBlockSize;
    g_cache->nodes[n].dirty = 1;
  }
  return true;
}

void CacheMarkFull(int handle, std::int32_t fromBlock, std::int32_t toBlock) {
  if (!g_cache || handle == 0 || toBlock <= fromBlock) return;
  for (const int n : HeldInRange(handle, fromBlock, toBlock - 1)) g_cache->nodes[n].used = kVFileBlockSize;
}

int CacheRead(VFileEntry *e, int handle, void *buffer, int n) {
  if (n >= kDirectReadBytes) return DirectRead(e, handle, buffer, n);
  unsigned char *out = static_cast<unsigned char *>(buffer);
  std::int64_t pos = e->position;
  int copied = 0;
  while (copied < n) {
    std::int32_t block = static_cast<std::int32_t>(pos / kVFileBlockSize);
    int off = static_cast<int>(pos % kVFileBlockSize);
    int node = Find(handle, block);
    if (node >= 0) Touch(node);
    else
      node = GetBlock(handle, block, true, e->descriptor, ReadAheadFor(handle, block),
                      VFileAccessMode(handle) == kVFileRead ? e->length : -1);
    if (node < 0) {
      // No block to be had: this block is read straight from the file. Only this one:
      // the blocks after it may be held here with changes the file has not seen yet.
      int want = kVFileBlockSize - off;
      if (want > n - copied) want = n - copied;
      ssize_t r;
      do {
        r = ::pread(e->descriptor, out + copied, static_cast<std::size_t>(want), pos);
      } while (r < 0 && errno == EINTR);
      if (r < 0) return -1;
      copied += static_cast<int>(r);
      pos += r;
      if (r < want) break;  // the end of the file
      continue;
    }
    int used = g_cache->nodes[node].used;
    if (off >= used) break;
    int chunk = used - off;
    if (chunk > n - copied) chunk = n - copied;
    std::memcpy(out + copied, Slot(node) + off, static_cast<std::size_t>(chunk));
    copied += chunk;
    pos += chunk;
    if (off + chunk < kVFileBlockSize) break;
  }
  e->position = static_cast<std::int32_t>(pos);
  return copied;
}

int CacheWrite(VFileEntry *e, int handle, const void *buffer, int n) {
  if (n >= kDirectWriteBytes) return DirectWrite(e, handle, buffer, n);
  const unsigned char *in = static_cast<const unsigned char *>(buffer);
  std::int64_t pos = e->position;
  int done = 0;
  while (done < n) {
    std::int32_t block = static_cast<std::int32_t>(pos / kVFileBlockSize);
    int off = static_cast<int>(pos % kVFileBlockSize);
    int chunk = kVFileBlockSize - off;
    if (chunk > n - done) chunk = n - done;
    std::int64_t end = pos + chunk;
    // A write that reaches past the block of the old end grows the file at once, so
    // the blocks between read back as the zeros the file now holds. A write into the
    // block that follows a whole last block leaves nothing between: the file grows when
    // that block is written back (it stays here until then), not with a call per block.
    if (end > e->length) {
      std::int32_t oldEndBlock = e->length > 0 ? (e->length - 1) / kVFileBlockSize : 0;
      const bool adjoining = e->length % kVFileBlockSize == 0 && block == e->length / kVFileBlockSize;
      if (block > oldEndBlock && !adjoining) {
        if (SetFileSize(e->descriptor, end) != 0) {
          NoteWriteError(e, errno);
          e->position = static_cast<std::int32_t>(pos);
          return -1;
        }
        CacheMarkFull(handle, oldEndBlock, block);
      }
    }
    // A block that starts at or past the end holds nothing yet: nothing to read for it.
    const bool whole = (off == 0 && chunk == kVFileBlockSize) ||
                       static_cast<std::int64_t>(block) * kVFileBlockSize >= e->length;
    int node = GetBlock(handle, block, !whole, e->descriptor);
    if (node < 0) {
      if (!WriteAllAt(e->descriptor, in + done, static_cast<std::size_t>(chunk), pos)) {
        NoteWriteError(e, errno);
        e->position = static_cast<std::int32_t>(pos);
        return -1;
      }
    } else {
      CacheNode &cn = g_cache->nodes[node];
      std::memcpy(Slot(node) + off, in + done, static_cast<std::size_t>(chunk));
      cn.dirty = 1;
      if (off + chunk > cn.used) cn.used = static_cast<std::uint16_t>(off + chunk);
    }
    if (end > e->length) e->length = static_cast<std::int32_t>(end);
    done += chunk;
    pos = end;
  }
  e->position = static_cast<std::int32_t>(pos);
  return done;
}

}  // namespace cv
