// The block cache of binary file access: 4096 blocks of 512 bytes (2 MB) shared by every
// file, least recently used replaced first, written back when dirty: a dirty victim with
// the dirty blocks that follow it in its file, in one write, and a flush in runs of
// blocks that follow each other. A table being written changes its index and row-position
// blocks again and again; they stay here until they are the least recent, rather than
// reach the disk with every victim. An index of node numbers
// sorted by (file handle, block number) finds a block; a ring orders the nodes by use.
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

#include <cerrno>
#include <cstring>
#include <vector>

#include "memory_handle.h"
#include "numbers.h"
#include "vfile.h"
#include "vfile_internal.h"

namespace cv {

namespace {

constexpr std::uint16_t kNil = 0xFFFF;
// Reads of at least this many bytes bypass the blocks (see above).
constexpr int kDirectReadBytes = 4 * kVFileBlockSize;
// Writes of at least this many bytes go straight to the file (DirectWrite).
constexpr int kDirectWriteBytes = 4 * kVFileBlockSize;
// The most blocks a sequential miss brings in at once (16 KB): a small part of the
// cache, so that one file walked in small steps never pushes the others' blocks out.
constexpr int kReadAheadBlocks = 32;

struct CacheNode {
  std::int32_t block;
  std::int32_t file;
  std::uint16_t used;
  std::uint16_t slot;
  std::uint8_t dirty;
  std::uint16_t prev;  // towards the most recent end
  std::uint16_t next;  // towards the least recent end
};

struct BlockCache {
  CacheNode *nodes;        // g_blocks + 1, the last the search-key node
  std::uint16_t *index;    // g_blocks
  std::uint16_t mostRecent;
  std::uint16_t leastRecent;
  unsigned char (*data)[kVFileBlockSize];  // g_blocks
  // Per file (by its handle's low bits), the node the last lookup found: a scan reads
  // block after block of the same few files, mostly from the block it read last. Checked
  // against the node's own key, so a stale entry only costs the search.
  std::uint16_t lastFound[16];
};

BlockCache *g_cache = nullptr;
// The blocks the cache holds (kVFileCacheBlocks, or what SetVFileCacheBlocks asked).
int g_blocks = kVFileCacheBlocks;
int g_spare = kVFileCacheBlocks;  // the search-key node
// The most blocks a write-back run gathers (256 KB).
constexpr int kRunBlocks = 512;

// Per handle (index handle - first handle): the block after the last one a small read
// missed, and how many blocks the next sequential miss reads. Cleared with the blocks.
struct ReadStream {
  std::int32_t nextBlock = -1;
  std::int32_t run = 1;
};
std::vector<ReadStream> g_streams;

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

unsigned char *Slot(int node) { return g_cache->data[g_cache->nodes[node].slot]; }

int CompareKey(const void *key, const void *record) {
  const CacheNode &a = *static_cast<const CacheNode *>(key);
  const CacheNode &b = g_cache->nodes[*static_cast<const std::uint16_t *>(record)];
  if (a.file != b.file) return a.file < b.file ? -1 : 1;
  if (a.block != b.block) return a.block < b.block ? -1 : 1;
  return 0;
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

// Where node n stands in the index, found by its current key.
int IndexPosition(int n) {
  const CacheNode &node = g_cache->nodes[n];
  int found = 0;
  void *pos = BinarySearch(&node, g_cache->index, g_blocks, sizeof(std::uint16_t),
                           CompareKey, &found);
  int at = static_cast<int>(static_cast<std::uint16_t *>(pos) - g_cache->index);
  // Equal keys (the dropped nodes share one) sit together: look both ways from the hit.
  for (int i = at; i < g_blocks && CompareKey(&node, &g_cache->index[i]) == 0; ++i)
    if (g_cache->index[i] == n) return i;
  for (int i = at - 1; i >= 0 && CompareKey(&node, &g_cache->index[i]) == 0; --i)
    if (g_cache->index[i] == n) return i;
  for (int i = 0; i < g_blocks; ++i)
    if (g_cache->index[i] == n) return i;
  return -1;
}

// Gives node n a new key and moves it to the place that key has in the index. A free
// node's key is file 0 and its own number, so that every key is found by one search.
void Rekey(int n, int file, std::int32_t block) {
  std::uint16_t *idx = g_cache->index;
  int at = IndexPosition(n);
  // Searched with the spare node while n still holds its old key, so the index stays
  // sorted for the search.
  CacheNode &key = g_cache->nodes[g_spare];
  key.file = file;
  key.block = block;
  int found = 0;
  void *pos = BinarySearch(&key, idx, g_blocks, sizeof(std::uint16_t), CompareKey, &found);
  int to = static_cast<int>(static_cast<std::uint16_t *>(pos) - idx);
  if (to > at) --to;  // counted with n still in its old place
  CacheNode &node = g_cache->nodes[n];
  node.file = file;
  node.block = block;
  if (to > at) {
    std::memmove(idx + at, idx + at + 1, sizeof(std::uint16_t) * static_cast<std::size_t>(to - at));
  } else if (to < at) {
    std::memmove(idx + to + 1, idx + to, sizeof(std::uint16_t) * static_cast<std::size_t>(at - to));
  }
  idx[to] = static_cast<std::uint16_t>(n);
}

// The place of (file, block) in the sorted index: where it stands, or where it would.
std::uint16_t *IndexPlace(int file, std::int32_t block, int *found) {
  CacheNode &key = g_cache->nodes[g_spare];
  key.file = file;
  key.block = block;
  *found = 0;
  return static_cast<std::uint16_t *>(BinarySearch(&key, g_cache->index, g_blocks,
                                                   sizeof(std::uint16_t), CompareKey, found));
}

int Find(int file, std::int32_t block) {
  std::uint16_t &last = g_cache->lastFound[static_cast<unsigned>(file) & 15u];
  if (file != 0 && last < g_blocks) {
    const CacheNode &node = g_cache->nodes[last];
    if (node.file == file && node.block == block) return last;
  }
  int found = 0;
  std::uint16_t *pos = IndexPlace(file, block, &found);
  if (!found) return -1;
  last = *pos;
  return *pos;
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

// Writes back the dirty blocks of the index from position i on that follow each other in
// the same file (each but the last full, so that their bytes follow each other too), in
// one write. Answers the index position after the run; *ok false when the write failed
// (the failure is noted on the file and the run's blocks are not tried again).
std::size_t WriteBackRun(std::size_t i, bool *ok) {
  static unsigned char run[kRunBlocks * kVFileBlockSize];
  const int first = g_cache->index[i];
  const CacheNode &head = g_cache->nodes[first];
  std::size_t end = i;
  std::size_t bytes = 0;
  while (end < static_cast<std::size_t>(g_blocks)) {
    const CacheNode &cn = g_cache->nodes[g_cache->index[end]];
    if (cn.file != head.file || !cn.dirty ||
        cn.block != head.block + static_cast<std::int32_t>(end - i))
      break;
    std::memcpy(run + bytes, Slot(g_cache->index[end]), cn.used);
    bytes += cn.used;
    ++end;
    if (cn.used < kVFileBlockSize || end - i >= static_cast<std::size_t>(kRunBlocks)) break;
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
  for (std::size_t k = i; k < end; ++k) g_cache->nodes[g_cache->index[k]].dirty = 0;
  return end;
}

// The least recently used node given the key (file, block), empty. A dirty victim is
// written back with the dirty blocks that follow it in its file, in one write; the
// file's other blocks stay (those a writer keeps changing, such as a header or an index
// node, reach the disk once rather than with every victim). A victim block that cannot be
// written back gives its place all the same: the failure is noted on its file, whose
// close then fails, so the cache never stays stuck behind it.
int TakeNode(int file, std::int32_t block) {
  int n = g_cache->leastRecent;
  if (g_cache->nodes[n].dirty) {
    bool ok = true;
    WriteBackRun(static_cast<std::size_t>(IndexPosition(n)), &ok);
  }
  Rekey(n, file, block);
  CacheNode &node = g_cache->nodes[n];
  node.used = 0;
  node.dirty = 0;
  Touch(n);
  return n;
}

ssize_t PreadAll(int fd, void *buffer, std::size_t n, std::int64_t offset) {
  unsigned char *out = static_cast<unsigned char *>(buffer);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, out + got, n - got, offset + static_cast<std::int64_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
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
// victim's file could not be written back or the load failed.
int GetBlock(int file, std::int32_t block, bool load, int fd, int readAhead = 1) {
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
    static unsigned char ahead[kReadAheadBlocks * kVFileBlockSize];
    if (readAhead > kReadAheadBlocks) readAhead = kReadAheadBlocks;
    r = PreadAll(fd, ahead, static_cast<std::size_t>(readAhead) * kVFileBlockSize, offset);
    if (r > 0) std::memcpy(slot, ahead, static_cast<std::size_t>(r < kVFileBlockSize ? r : kVFileBlockSize));
    if (r > kVFileBlockSize) {
      FillFollowing(file, block, readAhead, ahead, static_cast<std::size_t>(r));
      r = kVFileBlockSize;
    }
  } else {
    r = PreadAll(fd, slot, kVFileBlockSize, offset);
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
// is being walked forwards.
int ReadAheadFor(int handle, std::int32_t block) {
  ReadStream *st = StreamOf(handle);
  if (!st) return 1;
  if (st->nextBlock == block) {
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
  ssize_t got = PreadAll(e->descriptor, out, static_cast<std::size_t>(n), pos);
  if (got < 0) return -1;
  std::int64_t end = pos + got;
  const std::int64_t limit = pos + n;
  const std::int32_t first = static_cast<std::int32_t>(pos / kVFileBlockSize);
  const std::int32_t last = static_cast<std::int32_t>((limit - 1) / kVFileBlockSize);
  int found = 0;
  std::size_t i = static_cast<std::size_t>(IndexPlace(handle, first, &found) - g_cache->index);
  // The held blocks in order; the bytes between the file's end and a held block's
  // start are zeros, as in the file once that block is written back.
  for (; i < static_cast<std::size_t>(g_blocks); ++i) {
    const int node = g_cache->index[i];
    const CacheNode &cn = g_cache->nodes[node];
    if (cn.file != handle || cn.block > last) break;
    if (cn.block < first || cn.used == 0) continue;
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
  int found = 0;
  std::size_t i = static_cast<std::size_t>(IndexPlace(handle, first, &found) - g_cache->index);
  for (; i < static_cast<std::size_t>(g_blocks); ++i) {
    const int node = g_cache->index[i];
    CacheNode &cn = g_cache->nodes[node];
    if (cn.file != handle || cn.block > last) break;
    if (cn.block < first) continue;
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
  if (!falloc2(sizeof(CacheNode) * (n + 1), &cache->nodes, nullptr) ||
      !falloc2(sizeof(std::uint16_t) * n, &cache->index, nullptr) ||
      !falloc2(static_cast<std::uint32_t>(kVFileBlockSize) * n, &cache->data, nullptr)) {
    ffree2(&cache->nodes);
    ffree2(&cache->index);
    ffree2(&cache->data);
    ffree2(&cache);
    return 0;
  }
  g_cache = cache;
  g_spare = g_blocks;
  for (int i = 0; i <= g_blocks; ++i) {
    CacheNode &node = g_cache->nodes[i];
    node.block = i;
    node.file = 0;
    node.used = 0;
    node.slot = static_cast<std::uint16_t>(i < g_blocks ? i : 0);
    node.dirty = 0;
    node.prev = node.next = kNil;
  }
  g_cache->mostRecent = g_cache->leastRecent = kNil;
  for (std::uint16_t &last : g_cache->lastFound) last = kNil;
  for (int i = 0; i < g_blocks; ++i) {
    g_cache->index[i] = static_cast<std::uint16_t>(i);
    LinkLeastRecent(i);
  }
  return 1;
}

void CacheFree() {
  if (g_cache) {
    ffree2(&g_cache->nodes);
    ffree2(&g_cache->index);
    ffree2(&g_cache->data);
    ffree2(&g_cache);
  }
  g_cache = nullptr;
  std::vector<ReadStream>().swap(g_streams);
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
  // The index is in (file, block) order: the dirty blocks of a file that follow each
  // other go in one write, so a file written in small steps reaches the disk in runs.
  std::size_t i = 0;
  if (handle != -1) {
    int found = 0;
    i = static_cast<std::size_t>(IndexPlace(handle, 0, &found) - g_cache->index);
  }
  while (i < static_cast<std::size_t>(g_blocks)) {
    const CacheNode &node = g_cache->nodes[g_cache->index[i]];
    if (handle != -1 && node.file > handle) break;
    if (node.file == 0 || !node.dirty || (handle != -1 && node.file != handle)) {
      ++i;
      continue;
    }
    bool ok = true;
    i = WriteBackRun(i, &ok);
    // A failure is noted on its file (told when the file closes); it is not tried again.
    if (!ok) rc = -1;
  }
  return rc;
}

int VFileDropBlocks(int handle) {
  if (!g_cache) return 0;
  int rc = VFileFlushBlocks(handle);
  CacheForget(handle);
  return rc;
}

void CacheForget(int handle) {
  ForgetStream(handle);
  if (!g_cache || handle <= 0) return;
  for (int n = 0; n < g_blocks; ++n)
    if (g_cache->nodes[n].file == handle) Drop(n);
}

int VFileCachedBlocks(int handle) {
  if (!g_cache) return 0;
  int count = 0;
  for (int n = 0; n < g_blocks; ++n)
    if (g_cache->nodes[n].file == handle && handle != 0) ++count;
  return count;
}

void CacheTruncate(int handle, std::int32_t oldLength, std::int32_t newLength) {
  if (!g_cache || handle == 0) return;
  // Only the held blocks from the one holding the old or the new end on change (the
  // lower of the two): found through the index, in order.
  const std::int32_t first = (oldLength < newLength ? oldLength : newLength) / kVFileBlockSize;
  std::vector<int> nodes;
  int found = 0;
  std::size_t i = static_cast<std::size_t>(IndexPlace(handle, first, &found) - g_cache->index);
  for (; i < static_cast<std::size_t>(g_blocks); ++i) {
    const int n = g_cache->index[i];
    if (g_cache->nodes[n].file != handle) break;
    nodes.push_back(n);
  }
  for (int n : nodes) {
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

void CacheMarkFull(int handle, std::int32_t fromBlock, std::int32_t toBlock) {
  if (!g_cache || handle == 0) return;
  // The held blocks of the range, in index order.
  int found = 0;
  std::size_t i = static_cast<std::size_t>(IndexPlace(handle, fromBlock, &found) - g_cache->index);
  for (; i < static_cast<std::size_t>(g_blocks); ++i) {
    CacheNode &node = g_cache->nodes[g_cache->index[i]];
    if (node.file != handle || node.block >= toBlock) break;
    if (node.block >= fromBlock) node.used = kVFileBlockSize;
  }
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
    else node = GetBlock(handle, block, true, e->descriptor, ReadAheadFor(handle, block));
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
    // the blocks between read back as the zeros the file now holds.
    if (end > e->length) {
      std::int32_t oldEndBlock = e->length > 0 ? (e->length - 1) / kVFileBlockSize : 0;
      if (block > oldEndBlock) {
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
