// Index files: B+trees of fixed-size blocks, several per file.
//
// Every structural change (insert with splits, delete with merges) is first made on
// in-memory copies of the blocks it touches, then written in an order that keeps the
// file readable after any single failed write: new blocks first (nothing points to them
// yet), then the header, then changed nodes from the top down with the nodes that gain
// entries before those that lose them, and freed blocks last. A failure midway can at
// worst leave a key reachable twice or leak a block; it never cuts a tree.
#include "byte_order.h"
#include "tables/index_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {


// ---- Node layout ----------------------------------------------------------------------
struct NodeView {
  std::uint8_t *b;
  int w;
  int count() const { return static_cast<int>(GetU32(b)); }
  void setCount(int c) { PutU32(b, static_cast<std::uint32_t>(c)); }
  std::uint32_t prev() const { return GetU32(b + 4); }
  void setPrev(std::uint32_t v) { PutU32(b + 4, v); }
  std::uint32_t next() const { return GetU32(b + 8); }
  void setNext(std::uint32_t v) { PutU32(b + 8, v); }
  std::uint8_t *entry(int i) const { return b + kIndexNodeHeader + i * (w + 4); }
  std::uint8_t *key(int i) const { return entry(i); }
  std::uint32_t value(int i) const { return GetU32(entry(i) + w); }
  void setValue(int i, std::uint32_t v) { PutU32(entry(i) + w, v); }
  void insert(int at, const std::uint8_t *k, std::uint32_t v) {
    int c = count();
    std::memmove(entry(at + 1), entry(at), static_cast<std::size_t>(c - at) * (w + 4));
    std::memcpy(entry(at), k, w);
    setValue(at, v);
    setCount(c + 1);
  }
  void remove(int at) {
    int c = count();
    std::memmove(entry(at), entry(at + 1), static_cast<std::size_t>(c - at - 1) * (w + 4));
    setCount(c - 1);
  }
};

int CompareKeys(const std::uint8_t *a, const std::uint8_t *b, int w) { return std::memcmp(a, b, w); }

// First entry in [from, count) whose key is not below (upper: above) the search key.
int Bound(const NodeView &n, int from, const std::uint8_t *key, bool upper) {
  int lo = from, hi = n.count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = CompareKeys(n.key(mid), key, n.w);
    if (upper ? c <= 0 : c < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// ---- Block I/O --------------------------------------------------------------------------
int ReadAt(IndexFile *f, std::uint32_t offset, void *buf, int n) {
  if (VFileSeek(f->file, static_cast<std::int32_t>(offset), 0) < 0) return 0;
  return VFileRead(f->file, buf, n) == n;
}
int WriteAt(IndexFile *f, std::uint32_t offset, const void *buf, int n) {
  if (VFileSeek(f->file, static_cast<std::int32_t>(offset), 0) < 0) return 0;
  return VFileWrite(f->file, buf, n) == n;
}

void ForgetBuffers(IndexFile *f) { f->buffer1Offset = f->buffer2Offset = 0; }

// Reads a node into buffer 1, or buffer 2 (skipped when it holds that block already).
std::uint8_t *ReadNode(IndexFile *f, std::uint32_t offset, int second = 0) {
  if (offset == 0 || offset % f->blockSize != 0) {
    PostError(4, kMsgIndexDamaged, nullptr, nullptr);
    return nullptr;
  }
  std::uint8_t *buffer = second ? f->buffer2 : f->buffer1;
  std::uint32_t &held = second ? f->buffer2Offset : f->buffer1Offset;
  if (held == offset) return buffer;
  held = 0;
  if (!ReadAt(f, offset, buffer, f->blockSize)) {
    PostError(4, kMsgIndexDamaged, nullptr, nullptr);
    return nullptr;
  }
  held = offset;
  return buffer;
}

bool NodeSane(const IndexFile *f, const IndexSlot &s, const std::uint8_t *b) {
  std::uint32_t c = GetU32(b);
  return c <= s.maxEntries;
}

// The blocks the file holds, as an end offset: nothing at or past it can be a node.
std::uint32_t FileEnd(const IndexFile *f) {
  const std::int32_t length = VFileLength(f->file);
  return length > 0 ? static_cast<std::uint32_t>(length) / f->blockSize * f->blockSize : 0;
}

// Whether a value can name a node of the file: a whole block after the header.
bool IsNodeOffset(const IndexFile *f, std::uint32_t offset, std::uint32_t end) {
  return offset != 0 && offset % f->blockSize == 0 && offset < end;
}

// The check of a node as it is read, since the file carries no checksum of its own: the
// count within the block, more than half of it but for the root, the keys in order (in an
// inner node from the second: the first is never compared) and inside the bounds the
// path to it gives (null: none) and, in an inner node, every child a block of the file. A
// bit flipped in a key or a count nearly always breaks one of these; a search that met it
// fails as damaged instead of answering from a tree that leads elsewhere.
bool NodeChecked(const IndexFile *f, const IndexSlot &s, const std::uint8_t *b, std::uint32_t offset, bool leaf,
                 std::uint32_t end, const std::uint8_t *lower = nullptr, const std::uint8_t *upper = nullptr) {
  const std::uint32_t c = GetU32(b);
  if (c > s.maxEntries) return false;
  // Every node but the root holds more than half of its room: splits, merges and builds
  // all keep to it. A count cut by a flipped bit would hide the entries past it.
  if (offset != s.root && c <= s.maxEntries / 2u) return false;
  NodeView n{const_cast<std::uint8_t *>(b), s.width};
  const int count = static_cast<int>(c);
  if (!leaf) {
    if (count == 0) return false;
    for (int i = 0; i < count; ++i)
      if (!IsNodeOffset(f, n.value(i), end)) return false;
  }
  const int first = leaf ? 0 : 1;
  for (int i = first + 1; i < count; ++i)
    if (CompareKeys(n.key(i - 1), n.key(i), s.width) > 0) return false;
  if (count > first) {
    if (lower && CompareKeys(lower, n.key(first), s.width) > 0) return false;
    if (upper && CompareKeys(n.key(count - 1), upper, s.width) > 0) return false;
  }
  return true;
}

int Damaged() {
  PostError(4, kMsgIndexDamaged, nullptr, nullptr);
  return 0;
}

IndexSlot *SlotOf(IndexFile *f, int slot) {
  if (!f || slot < 1 || slot > f->slotCount || f->slots[slot - 1].root == 0) return nullptr;
  if (f->slots[slot - 1].damaged) {
    Damaged();
    return nullptr;
  }
  return &f->slots[slot - 1];
}

int EnsurePathLevels(IndexFile *f, int levels) {
  if (levels <= f->pathLevels && f->path) return 1;
  int want = std::max(levels, kIndexMinPathLevels);
  if (!f->path) {
    if (!falloc2(static_cast<std::uint32_t>(want * sizeof(IndexPathEntry)), &f->path, nullptr))
      return 0;
  } else if (!ReallocHandle(static_cast<std::uint32_t>(want * sizeof(IndexPathEntry)), &f->path,
                            nullptr)) {
    return 0;
  }
  f->pathLevels = want;
  return 1;
}

// ---- Descent and leaf moves --------------------------------------------------------------
// Fills the path from the root (level 0) to a leaf; the leaf's entry holds the position:
// modes 0 and 2 the first entry not below the key, mode 1 the last equal entry or else
// the first greater one. Leaves the leaf in buffer 1.
int CheckLevels(IndexFile *f, IndexSlot *s);

int Descend(IndexFile *f, IndexSlot *s, const std::uint8_t *key, int mode) {
  if (!EnsurePathLevels(f, s->depth)) return 0;
  if (!s->depthChecked && !CheckLevels(f, s)) return 0;
  const std::uint32_t end = FileEnd(f);
  // The keys under a node lie between the separators that led to it; the neighbours it
  // links to are those its parent names beside it (0: not known from the parent).
  std::uint8_t lower[256], upper[256];
  bool haveLower = false, haveUpper = false;
  std::uint32_t wantPrev = 0, wantNext = 0;
  std::uint32_t node = s->root;
  for (int level = 0; level < s->depth; ++level) {
    // The root of a deeper tree stays in buffer 2: every search starts there.
    std::uint8_t *b = ReadNode(f, node, level == 0 && s->depth > 1);
    if (!b) return 0;
    const bool leaf = level == s->depth - 1;
    if (!NodeChecked(f, *s, b, node, leaf, end, haveLower ? lower : nullptr, haveUpper ? upper : nullptr))
      return Damaged();
    NodeView n{b, s->width};
    if ((wantPrev && n.prev() != wantPrev) || (wantNext && n.next() != wantNext) ||
        (level == 0 && (n.prev() != 0 || n.next() != 0)))
      return Damaged();
    int c = n.count();
    int pos;
    if (!leaf) {
      pos = Bound(n, 1, key, mode == kSearchLast) - 1;
      f->path[level] = {node, pos, c};
      if (pos > 0) {
        std::memcpy(lower, n.key(pos), s->width);
        haveLower = true;
      }
      if (pos + 1 < c) {
        std::memcpy(upper, n.key(pos + 1), s->width);
        haveUpper = true;
      }
      wantPrev = pos > 0 ? n.value(pos - 1) : 0;
      wantNext = pos + 1 < c ? n.value(pos + 1) : 0;
      node = n.value(pos);
    } else {
      if (mode == kSearchLast) {
        pos = Bound(n, 0, key, true);
        if (pos > 0 && CompareKeys(n.key(pos - 1), key, s->width) == 0) --pos;
      } else {
        pos = Bound(n, 0, key, false);
      }
      f->path[level] = {node, pos, c};
    }
  }
  return 1;
}

// The levels the header gives, against the nodes: down the left edge every node is the
// first of its level (no previous node) and, but for the last, an inner node (children
// that are blocks of the file); the leaf reached holds row ids, not the offsets of two
// linked nodes, which it would hold were it an inner node of a tree a level deeper.
// Once per slot while the file is loaded.
int CheckLevels(IndexFile *f, IndexSlot *s) {
  const std::uint32_t end = FileEnd(f);
  std::vector<std::uint8_t> b(f->blockSize);
  std::uint32_t node = s->root;
  for (int level = 0; level < s->depth; ++level) {
    const bool leaf = level == s->depth - 1;
    if (!IsNodeOffset(f, node, end) || !ReadAt(f, node, b.data(), f->blockSize) ||
        !NodeChecked(f, *s, b.data(), node, leaf, end))
      return Damaged();
    NodeView n{b.data(), s->width};
    if (n.prev() != 0) return Damaged();
    if (!leaf) {
      node = n.value(0);
      continue;
    }
    if (n.count() >= 2 && IsNodeOffset(f, n.value(0), end) && IsNodeOffset(f, n.value(1), end)) {
      std::uint8_t first[kIndexNodeHeader], second[kIndexNodeHeader];
      if (ReadAt(f, n.value(0), first, kIndexNodeHeader) && ReadAt(f, n.value(1), second, kIndexNodeHeader) &&
          GetU32(first + 4) == 0 && GetU32(first + 8) == n.value(1) && GetU32(second + 4) == n.value(0))
        return Damaged();
    }
  }
  s->depthChecked = 1;
  return 1;
}

// Moves the path to the next (+1) or previous (-1) leaf; the leaf position becomes its
// first (or last) entry. 0 when there is none.
int PathMoveLeaf(IndexFile *f, IndexSlot *s, int direction) {
  int level = s->depth - 2;
  while (level >= 0) {
    IndexPathEntry &e = f->path[level];
    int np = e.pos + direction;
    if (np >= 0 && np < e.count) break;
    --level;
  }
  if (level < 0) return 0;
  f->path[level].pos += direction;
  const std::uint32_t end = FileEnd(f);
  for (; level < s->depth - 1; ++level) {
    std::uint8_t *b = ReadNode(f, f->path[level].node);
    if (!b) return 0;
    if (!NodeChecked(f, *s, b, f->path[level].node, false, end)) return Damaged();
    // The child's keys lie between the separators beside it in the parent.
    NodeView parent{b, s->width};
    const int at = f->path[level].pos;
    std::uint8_t lower[256], upper[256];
    const bool haveLower = at > 0, haveUpper = at + 1 < parent.count();
    if (haveLower) std::memcpy(lower, parent.key(at), s->width);
    if (haveUpper) std::memcpy(upper, parent.key(at + 1), s->width);
    std::uint32_t child = parent.value(at);
    std::uint8_t *cb = ReadNode(f, child);
    if (!cb) return 0;
    if (!NodeChecked(f, *s, cb, child, level + 1 == s->depth - 1, end, haveLower ? lower : nullptr,
                     haveUpper ? upper : nullptr))
      return Damaged();
    int c = NodeView{cb, s->width}.count();
    f->path[level + 1] = {child, direction > 0 ? 0 : c - 1, c};
  }
  return 1;
}

// ---- Block allocation and pending edits ----------------------------------------------------
struct PendingBlock {
  std::vector<std::uint8_t> bytes;
  int cls = 3;     // 0 new or gaining entries, 2 changed, 3 losing entries or links only
  int level = 0;
  bool isNew = false;
};

struct TreeEdit {
  IndexFile *f;
  IndexSlot *s;
  std::map<std::uint32_t, PendingBlock> blocks;
  std::vector<std::uint32_t> freed;
  std::uint32_t growEnd = 0;  // the file's end as blocks are added
  bool headerChanged = false;

  explicit TreeEdit(IndexFile *file, IndexSlot *slot) : f(file), s(slot) {
    std::int32_t len = VFileLength(f->file);
    growEnd = len > 0 ? static_cast<std::uint32_t>(len) : f->blockSize;
    growEnd = (growEnd + f->blockSize - 1) / f->blockSize * f->blockSize;
  }

  // The in-memory copy of a node, read on first use.
  std::uint8_t *Get(std::uint32_t offset, int cls, int level) {
    auto it = blocks.find(offset);
    if (it == blocks.end()) {
      if (offset == 0 || offset % f->blockSize != 0) {
        PostError(4, kMsgIndexDamaged, nullptr, nullptr);
        return nullptr;
      }
      PendingBlock pb;
      pb.bytes.assign(static_cast<std::size_t>(f->blockSize) + 260, 0);
      // The descent that led here usually left this node in buffer 1.
      bool cached = f->buffer1Offset == offset || f->buffer2Offset == offset;
      if (cached)
        std::memcpy(pb.bytes.data(), f->buffer1Offset == offset ? f->buffer1 : f->buffer2,
                    f->blockSize);
      if ((!cached && !ReadAt(f, offset, pb.bytes.data(), f->blockSize)) ||
          GetU32(pb.bytes.data()) > s->maxEntries) {
        PostError(4, kMsgIndexDamaged, nullptr, nullptr);
        return nullptr;
      }
      pb.cls = cls;
      pb.level = level;
      it = blocks.emplace(offset, std::move(pb)).first;
    } else {
      it->second.cls = std::min(it->second.cls, cls);
    }
    return it->second.bytes.data();
  }

  std::uint32_t Allocate(int level, std::uint8_t **out) {
    std::uint32_t offset;
    if (f->freeHead != 0) {
      std::uint8_t link[4];
      offset = f->freeHead;
      if (offset % f->blockSize != 0 || !ReadAt(f, offset + 8, link, 4)) {
        PostError(4, kMsgIndexDamaged, nullptr, nullptr);
        return 0;
      }
      f->freeHead = GetU32(link);
      headerChanged = true;
    } else {
      offset = growEnd;
      growEnd += f->blockSize;
    }
    PendingBlock pb;
    pb.bytes.assign(static_cast<std::size_t>(f->blockSize) + 260, 0);
    pb.cls = 0;
    pb.level = level;
    pb.isNew = true;
    auto it = blocks.insert_or_assign(offset, std::move(pb)).first;
    *out = it->second.bytes.data();
    return offset;
  }

  void Free(std::uint32_t offset) {
    blocks.erase(offset);
    freed.push_back(offset);
  }

  int WriteBlock(std::uint32_t offset, const PendingBlock &pb) {
    if (!WriteAt(f, offset, pb.bytes.data(), f->blockSize)) {
      PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
      return 0;
    }
    return 1;
  }

  int Commit() {
    ForgetBuffers(f);
    std::vector<std::pair<std::uint32_t, PendingBlock *>> order;
    for (auto &kv : blocks) order.emplace_back(kv.first, &kv.second);
    // New blocks and blocks that gain entries first (deepest first), then the header,
    // then the rest from the top down, blocks losing entries last.
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
      const PendingBlock &x = *a.second, &y = *b.second;
      if (x.cls != y.cls) return x.cls < y.cls;
      if (x.cls == 0) return x.level > y.level;
      return x.level < y.level;
    });
    bool headerDone = !headerChanged;
    for (auto &[offset, pb] : order) {
      if (!headerDone && pb->cls > 0) {
        if (!WriteIndexHeader(f)) return 0;
        headerDone = true;
      }
      if (!WriteBlock(offset, *pb)) return 0;
    }
    if (!headerDone && !WriteIndexHeader(f)) return 0;
    if (freed.empty()) return 1;
    // Freed blocks: the file's last block is cut off, others go onto the free list.
    std::sort(freed.begin(), freed.end(), std::greater<>());
    bool freeChanged = false;
    for (std::uint32_t offset : freed) {
      std::int32_t len = VFileLength(f->file);
      if (len > 0 && offset + f->blockSize == static_cast<std::uint32_t>(len)) {
        if (VFileTruncate(f->file, static_cast<std::int32_t>(offset)) < 0) {
          PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
          return 0;
        }
        continue;
      }
      std::uint8_t link[4];
      PutU32(link, f->freeHead);
      if (!WriteAt(f, offset + 8, link, 4)) {
        PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
        return 0;
      }
      f->freeHead = offset;
      freeChanged = true;
    }
    if (freeChanged && !WriteIndexHeader(f)) return 0;
    return 1;
  }
};

// Changes the leaf held in buffer 1 and writes it back in one write.
template <typename Change>
int WriteChangedLeaf(IndexFile *f, int width, std::uint32_t offset, Change change) {
  f->buffer1Offset = 0;
  NodeView n{f->buffer1, width};
  change(n);
  if (!WriteAt(f, offset, f->buffer1, f->blockSize)) {
    PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
    return 0;
  }
  f->buffer1Offset = offset;
  if (f->buffer2Offset == offset) f->buffer2Offset = 0;
  return 1;
}

int Writable(IndexFile *f) {
  if (f->version != kIndexVersion) {
    PostError(4, kMsgIndexNotWritable, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int AllocateFileBuffers(IndexFile *f) {
  if (!falloc2(static_cast<std::uint32_t>(f->blockSize + 259), &f->buffer1, nullptr)) return 0;
  if (!falloc2(f->blockSize, &f->buffer2, nullptr)) return 0;
  return EnsurePathLevels(f, kIndexMinPathLevels);
}

void FreeFileMemory(IndexFile *f) {
  ffree2(&f->slots);
  ffree2(&f->buffer1);
  ffree2(&f->buffer2);
  ffree2(&f->path);
}

// Reads header and slots from the open file into f; 0 with 972 posted on a bad file.
int ReadHeader(IndexFile *f) {
  std::uint8_t h[kIndexHeaderSize];
  if (!ReadAt(f, 0, h, kIndexHeaderSize)) {
    PostError(4, kMsgIndexBadFile, nullptr, nullptr);
    return 0;
  }
  std::uint32_t magic = GetU32(h);
  std::uint16_t version = GetU16(h + 4);
  std::uint16_t blockSize = GetU16(h + 6);
  std::uint16_t slots = GetU16(h + 12);
  if (magic != kIndexMagic || (version != kIndexVersion && version != kIndexVersionReadOnly) ||
      (blockSize != kIndexBlockTable && blockSize != kIndexBlockTemporary) ||
      kIndexHeaderSize + kIndexSlotSize * slots > blockSize) {
    PostError(4, kMsgIndexBadFile, nullptr, nullptr);
    return 0;
  }
  f->magic = magic;
  f->version = version;
  f->blockSize = blockSize;
  f->freeHead = GetU32(h + 8);
  f->slotCount = slots;
  f->normId = GetU16(h + 14);
  f->charset = GetU16(h + 16);
  f->normId2 = GetU16(h + 18);
  if (f->normId != 0 && f->charset == 0 && f->normId2 == 0) {
    // Files from before the second id was kept.
    f->normId2 = 24861;
    f->charset = f->normId == 65496 ? 19 : 10;
  }
  ffree2(&f->slots);
  if (!falloc2(static_cast<std::uint32_t>((slots ? slots : 1) * sizeof(IndexSlot)), &f->slots,
               nullptr))
    return 0;
  std::uint8_t raw[kIndexSlotSize];
  // A file cut short: a root past its end is named by a damaged slot.
  const std::int32_t fileLength = VFileLength(f->file);
  const std::uint32_t length = fileLength > 0 ? static_cast<std::uint32_t>(fileLength) : 0;
  for (int i = 0; i < slots; ++i) {
    if (!ReadAt(f, kIndexHeaderSize + i * kIndexSlotSize, raw, kIndexSlotSize)) {
      PostError(4, kMsgIndexBadFile, nullptr, nullptr);
      return 0;
    }
    IndexSlot &s = f->slots[i];
    s.root = GetU32(raw);
    s.maxEntries = GetU16(raw + 4);
    s.depth = raw[6];
    s.width = raw[7];
    s.curLeaf = 0;
    s.curPos = -1;
    s.damaged = 0;
    s.depthChecked = 0;
    // An entry that makes no sense spoils its own tree, not the file: the slot stays
    // (the table opens), and every use of it says that the index is damaged.
    if (s.root != 0 &&
        (s.width == 0 || s.depth == 0 || s.depth > kIndexMaxDepth || s.maxEntries < 3 ||
         s.maxEntries != MaxEntriesForWidth(blockSize, s.width) || s.root % blockSize != 0 ||
         s.root + blockSize > length))
      s.damaged = 1;
  }
  return 1;
}

// Keys of text columns were made with a character normalisation table; a file is usable
// only with a table that sorts the same way.
bool NormalizationCompatible(const IndexFile *f) {
  int idInUse = NormalizationTableId(0);
  int secondInUse = NormalizationTableFlag(0);
  if (f->normId == 0 && secondInUse == 24861) return true;
  if (f->normId == idInUse) return true;
  if (f->charset != SystemCharset() && f->normId2 == secondInUse) return true;
  int sys = SystemCharset();
  return (sys == 1 || sys == 10) && HasNormalizationTable(f->normId);
}

void ShowNormalizationRefusal(int fileHandle) {
  char path[kMaxPath] = "";
  VFileGetPath(fileHandle, path);
  std::string text = LoadResString(kMsgIndexNormalization);
  std::size_t at = text.find("^0");
  if (at != std::string::npos) text.replace(at, 2, path);
  ShowMessage("%s", text.c_str());
}

}  // namespace

int MaxEntriesForWidth(int blockSize, int width) {
  int m = (blockSize - kIndexNodeHeader) / (width + 4);
  if (m % 2 == 0) --m;
  return m;
}

int WriteIndexHeader(IndexFile *f) {
  std::vector<std::uint8_t> b(f->blockSize, 0);
  PutU32(b.data(), f->magic);
  PutU16(b.data() + 4, f->version);
  PutU16(b.data() + 6, f->blockSize);
  PutU32(b.data() + 8, f->freeHead);
  PutU16(b.data() + 12, f->slotCount);
  PutU16(b.data() + 14, f->normId);
  PutU16(b.data() + 16, f->charset);
  PutU16(b.data() + 18, f->normId2);
  for (int i = 0; i < f->slotCount; ++i) {
    std::uint8_t *p = b.data() + kIndexHeaderSize + i * kIndexSlotSize;
    PutU32(p, f->slots[i].root);
    PutU16(p + 4, f->slots[i].maxEntries);
    p[6] = f->slots[i].depth;
    p[7] = f->slots[i].width;
  }
  if (!WriteAt(f, 0, b.data(), f->blockSize)) {
    PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
    return 0;
  }
  return 1;
}

int LoadIndexFile(int fileHandle, int temporary, IndexFile **out) {
  *out = nullptr;
  IndexFile *f = nullptr;
  if (!falloc2(sizeof(IndexFile), &f, nullptr)) {
    VFileFree(fileHandle);
    return 0;
  }
  f->file = fileHandle;
  f->temporary = temporary;
  if (VFileOpenBinary(fileHandle, kVFileRead, nullptr) < 0) {
    PostError(4, kMsgIndexBadFile, nullptr, nullptr);
    VFileFree(fileHandle);
    ffree2(&f);
    return 0;
  }
  int ok = ReadHeader(f);
  VFileClose(fileHandle);
  if (ok && !NormalizationCompatible(f)) {
    ShowNormalizationRefusal(fileHandle);
    ok = 0;
  }
  if (ok) ok = AllocateFileBuffers(f);
  if (!ok) {
    FreeFileMemory(f);
    VFileFree(fileHandle);
    ffree2(&f);
    return 0;
  }
  *out = f;
  return 1;
}

int CreateIndexFile(int fileHandle, int temporary, IndexFile **out) {
  *out = nullptr;
  if (VFileOpenBinary(fileHandle, kVFileCreate, nullptr) < 0) {
    PostError(4, kMsgIndexNotWritable, nullptr, nullptr);
    VFileFree(fileHandle);
    return 0;
  }
  IndexFile tmp{};
  tmp.file = fileHandle;
  tmp.magic = kIndexMagic;
  tmp.version = kIndexVersion;
  tmp.blockSize = temporary ? kIndexBlockTemporary : kIndexBlockTable;
  tmp.normId = static_cast<std::uint16_t>(NormalizationTableId(0));
  tmp.normId2 = static_cast<std::uint16_t>(NormalizationTableFlag(0));
  tmp.charset = static_cast<std::uint16_t>(SystemCharset());
  int ok = WriteIndexHeader(&tmp);
  if (VFileClose(fileHandle) < 0) ok = 0;
  if (!ok) {
    // A file without its header would make its table refuse to open: it goes.
    VFileDeleteFile(fileHandle);
    VFileFree(fileHandle);
    return 0;
  }
  return LoadIndexFile(fileHandle, temporary, out);
}

int CloseIndexFile(IndexFile *f) {
  if (!f) return 0;
  while (f->uses > 0) EndIndexFileUse(f);
  if (f->temporary) VFileDeleteFile(f->file);
  VFileFree(f->file);
  FreeFileMemory(f);
  ffree2(&f);
  return 1;
}

namespace {
IndexOwnerReload g_ownerReload = nullptr;
}  // namespace

void SetIndexOwnerReload(IndexOwnerReload reload) { g_ownerReload = reload; }

int BeginIndexFileUse(IndexFile *f, int mode) {
  if (!f) return 0;
  int changed = 0;
  if (VFileOpenBinary(f->file, mode, &changed) < 0) {
    // The file of a table went away: the table's indexes go with it.
    if (f->owner && f->uses == 0 && HasError(370) && g_ownerReload) g_ownerReload(f, 1);
    return 0;
  }
  ++f->uses;
  if (changed && f->uses == 1) {
    // Another program changed the file since it was read: take its header again.
    ForgetBuffers(f);
    if (!ReadHeader(f)) {
      if (!GetLastErrorCode()) PostError(4, kMsgIndexBadFile, nullptr, nullptr);
      EndIndexFileUse(f);
      return 0;
    }
    if (f->owner && g_ownerReload) g_ownerReload(f, 0);
  }
  return 1;
}

int EndIndexFileUse(IndexFile *f) {
  if (!f || f->uses <= 0) return 0;
  --f->uses;
  ForgetBuffers(f);
  return VFileClose(f->file) >= 0;
}

namespace {

// Puts every node of the tree's levels from `fromLevel` down onto the free list in one
// pass, `first` the first node of that level: each level's last node is linked to the
// first node of the level below, the last leaf to the old head. The caller makes `first`
// the new head. 1 done, 0 a failure (posted).
int ChainLevelsToFreeList(IndexFile *f, const IndexSlot &s, int fromLevel, std::uint32_t first) {
  std::uint8_t b[kIndexNodeHeader];
  for (int level = fromLevel; level < s.depth; ++level) {
    // Walk this level to its last node, reading each node's next link.
    std::uint32_t node = first, last = first;
    std::uint32_t firstChild = 0;
    std::vector<std::uint8_t> full(f->blockSize);
    if (first == 0 || first % f->blockSize != 0 || !ReadAt(f, first, full.data(), f->blockSize)) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    if (level < s.depth - 1) firstChild = NodeView{full.data(), s.width}.value(0);
    const std::int32_t length = VFileLength(f->file);
    std::int64_t hopsLeft = length > 0 ? length / f->blockSize : 0;
    while (node != 0) {
      if (node % f->blockSize != 0 || !ReadAt(f, node, b, kIndexNodeHeader) || --hopsLeft < 0) {
        PostError(4, kMsgIndexDamaged, nullptr, nullptr);
        return 0;
      }
      last = node;
      std::uint32_t next = GetU32(b + 8);
      if (next == 0) break;
      node = next;
    }
    std::uint32_t link = level < s.depth - 1 ? firstChild : f->freeHead;
    // The free list follows bytes 8..11 of each block: for nodes inside a level those
    // already hold the next node of the level.
    std::uint8_t l4[4];
    PutU32(l4, link);
    if (!WriteAt(f, last + 8, l4, 4)) {
      PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
      return 0;
    }
    first = firstChild;
  }
  return 1;
}

}  // namespace

int AddIndexSlot(IndexFile *f, int width, int *slotOut) {
  if (slotOut) *slotOut = 0;
  if (!Writable(f)) return 0;
  int limit = f->blockSize == kIndexBlockTable ? kIndexMaxWidthTable : kIndexMaxWidthTemporary;
  if (width < 1) {
    PostError(4, kMsgTableFilesUnusable, nullptr, nullptr);
    return 0;
  }
  if (width > limit) width = limit;
  int slot = 0;
  for (int i = 0; i < f->slotCount; ++i) {
    if (f->slots[i].root == 0) {
      slot = i + 1;
      break;
    }
  }
  if (!slot) {
    if (kIndexHeaderSize + kIndexSlotSize * (f->slotCount + 1) > f->blockSize) {
      PostError(4, kMsgTableFilesUnusable, nullptr, nullptr);
      return 0;
    }
    if (!ReallocHandle(static_cast<std::uint32_t>((f->slotCount + 1) * sizeof(IndexSlot)),
                       &f->slots, nullptr))
      return 0;
    slot = f->slotCount + 1;
    f->slots[slot - 1] = IndexSlot{};
  }
  IndexSlot probe{};
  probe.maxEntries = static_cast<std::uint16_t>(MaxEntriesForWidth(f->blockSize, width));
  probe.width = static_cast<std::uint8_t>(width);
  probe.depth = 1;
  TreeEdit edit(f, &probe);
  std::uint8_t *root = nullptr;
  std::uint32_t offset = edit.Allocate(0, &root);
  if (!offset) return 0;
  std::uint16_t oldCount = f->slotCount;
  if (slot > f->slotCount) f->slotCount = static_cast<std::uint16_t>(slot);
  IndexSlot saved = f->slots[slot - 1];
  f->slots[slot - 1] = probe;
  f->slots[slot - 1].root = offset;
  edit.headerChanged = true;
  if (!edit.Commit()) {
    f->slots[slot - 1] = saved;
    f->slotCount = oldCount;
    WriteIndexHeader(f);
    return 0;
  }
  if (slotOut) *slotOut = slot;
  return 1;
}

int RemoveIndexSlot(IndexFile *f, int slot) {
  if (!Writable(f)) return 0;
  const bool damaged = f && slot >= 1 && slot <= f->slotCount && f->slots[slot - 1].root != 0 &&
                       f->slots[slot - 1].damaged;
  IndexSlot *s = damaged ? &f->slots[slot - 1] : SlotOf(f, slot);
  if (!s) return 0;
  ForgetBuffers(f);
  bool others = false;
  for (int i = 0; i < f->slotCount; ++i)
    if (i != slot - 1 && f->slots[i].root != 0) others = true;
  if (damaged && others) {
    // A damaged tree is not walked: its blocks stay unused in the file until a rebuild
    // (Pack Table) writes it anew.
    *s = IndexSlot{};
    return WriteIndexHeader(f);
  }
  if (!others) {
    // The last index: the file goes back to its header block.
    std::memset(f->slots, 0, f->slotCount * sizeof(IndexSlot));
    f->slotCount = 0;
    f->freeHead = 0;
    if (!WriteIndexHeader(f)) return 0;
    if (VFileTruncate(f->file, f->blockSize) < 0) {
      PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
      return 0;
    }
    return 1;
  }
  if (!ChainLevelsToFreeList(f, *s, 0, s->root)) return 0;
  f->freeHead = s->root;
  *s = IndexSlot{};
  return WriteIndexHeader(f);
}

int ClearIndexSlot(IndexFile *f, int slot) {
  if (!Writable(f)) return 0;
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  ForgetBuffers(f);
  std::vector<std::uint8_t> root(f->blockSize);
  if (!ReadAt(f, s->root, root.data(), f->blockSize) || !NodeSane(f, *s, root.data())) {
    PostError(4, kMsgIndexDamaged, nullptr, nullptr);
    return 0;
  }
  IndexSlot saved = *s;
  const std::uint32_t savedFree = f->freeHead;
  if (s->depth > 1) {
    // The nodes below the root go onto the free list; the root's block stays the root.
    NodeView r{root.data(), s->width};
    const std::uint32_t firstChild = r.count() > 0 ? r.value(0) : 0;
    if (!IsNodeOffset(f, firstChild, FileEnd(f))) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    if (!ChainLevelsToFreeList(f, *s, 1, firstChild)) return 0;
    f->freeHead = firstChild;
  }
  // The root as an empty leaf.
  std::fill(root.begin(), root.end(), 0);
  if (!WriteAt(f, s->root, root.data(), f->blockSize)) {
    f->freeHead = savedFree;
    PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
    return 0;
  }
  s->depth = 1;
  s->depthChecked = 0;
  s->curLeaf = 0;
  s->curPos = -1;
  ++s->changes;
  if (!WriteIndexHeader(f)) {
    *s = saved;
    f->freeHead = savedFree;
    return 0;
  }
  return 1;
}

int SearchIndex(IndexFile *f, int slot, std::uint8_t *key, int mode, std::uint32_t *value) {
  IndexSlot *s = SlotOf(f, slot);
  if (value && mode != kSearchExact) *value = 0;
  if (!s) return -1;
  std::uint32_t wanted = value ? *value : 0;
  if (value) *value = 0;
  int w = s->width;
  if (!Descend(f, s, key, mode)) return -1;
  IndexPathEntry *leaf = &f->path[s->depth - 1];
  std::uint8_t *b = ReadNode(f, leaf->node);
  if (!b) return -1;
  if (mode != kSearchLast && leaf->pos == 0 && NodeView{b, w}.prev() != 0) {
    // The search stands at a leaf's first entry: the leaf before must end below the key
    // (or at it, the equal keys running across). One that ends above it was passed over
    // by a separator damaged within the order, and holds what the search is after.
    std::vector<std::uint8_t> before(f->blockSize);
    const std::uint32_t previous = NodeView{b, w}.prev();
    if (!IsNodeOffset(f, previous, FileEnd(f)) || !ReadAt(f, previous, before.data(), f->blockSize) ||
        !NodeChecked(f, *s, before.data(), previous, true, FileEnd(f))) {
      Damaged();
      return -1;
    }
    NodeView p{before.data(), w};
    if (p.next() != leaf->node || (p.count() > 0 && CompareKeys(p.key(p.count() - 1), key, w) > 0)) {
      Damaged();
      return -1;
    }
  }
  if (mode != kSearchLast && leaf->pos >= leaf->count) {
    // Past the leaf's end: the next greater key opens the next leaf.
    if (!PathMoveLeaf(f, s, +1)) {
      s->curLeaf = leaf->node;
      s->curPos = leaf->count;
      return 0;
    }
    b = ReadNode(f, leaf->node);
    if (!b) return -1;
    // Skip empty leaves (possible only in a damaged tree).
    if (leaf->count == 0) {
      s->curLeaf = leaf->node;
      s->curPos = 0;
      return 0;
    }
  }
  NodeView n{b, w};
  bool equal = leaf->pos < leaf->count && CompareKeys(n.key(leaf->pos), key, w) == 0;
  if (!equal) {
    s->curLeaf = leaf->node;
    s->curPos = leaf->pos;
    if (mode == kSearchExact) return 0;
    if (leaf->pos < leaf->count) {
      if (value) *value = n.value(leaf->pos);
      if (mode == kSearchFirst) std::memcpy(key, n.key(leaf->pos), w);
    }
    return 0;
  }
  if (mode == kSearchLast) {
    if (value) *value = n.value(leaf->pos);
    s->curLeaf = leaf->node;
    s->curPos = leaf->pos;
    return 1;
  }
  // Back to the first equal entry, across leaves when needed.
  for (;;) {
    while (leaf->pos > 0 && CompareKeys(n.key(leaf->pos - 1), key, w) == 0) --leaf->pos;
    if (leaf->pos > 0) break;
    IndexPathEntry saved[64];
    int depth = s->depth;
    std::memcpy(saved, f->path, sizeof(IndexPathEntry) * std::min(depth, 64));
    if (!PathMoveLeaf(f, s, -1)) break;
    std::uint8_t *pb = ReadNode(f, leaf->node);
    if (!pb) return -1;
    NodeView pn{pb, w};
    if (leaf->count == 0 || CompareKeys(pn.key(leaf->count - 1), key, w) != 0) {
      std::memcpy(f->path, saved, sizeof(IndexPathEntry) * std::min(depth, 64));
      b = ReadNode(f, leaf->node);
      if (!b) return -1;
      n = NodeView{b, w};
      break;
    }
    b = pb;
    n = pn;
  }
  if (mode == kSearchExact) {
    // Forward over the equal keys until the row id matches.
    for (;;) {
      if (leaf->pos >= leaf->count) {
        if (!PathMoveLeaf(f, s, +1)) return 0;
        b = ReadNode(f, leaf->node);
        if (!b) return -1;
        n = NodeView{b, w};
        continue;
      }
      if (CompareKeys(n.key(leaf->pos), key, w) != 0) return 0;
      if (n.value(leaf->pos) == wanted) break;
      ++leaf->pos;
    }
  }
  if (value) *value = n.value(leaf->pos);
  s->curLeaf = leaf->node;
  s->curPos = leaf->pos;
  return 1;
}

int InsertIndexEntry(IndexFile *f, int slot, const std::uint8_t *key, std::uint32_t rowId,
                     int unique) {
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  if (!Writable(f)) return 0;
  int w = s->width;
  if (unique) {
    std::uint8_t probe[256];
    std::memcpy(probe, key, w);
    std::uint32_t v = 0;
    int r = SearchIndex(f, slot, probe, kSearchFirst, &v);
    if (r < 0) return 0;
    if (r == 1) return 2;
  }
  if (!Descend(f, s, key, kSearchLast)) return 0;
  int depth = s->depth;
  IndexPathEntry &leafEntry = f->path[depth - 1];
  if (leafEntry.count < s->maxEntries && f->buffer1Offset == leafEntry.node) {
    // The common case: the leaf has room, one block changes.
    if (!WriteChangedLeaf(f, s->width, leafEntry.node, [&](NodeView &n) { n.insert(leafEntry.pos, key, rowId); }))
      return 0;
    ++s->changes;
    return 1;
  }
  std::vector<IndexPathEntry> path(f->path, f->path + depth);
  TreeEdit edit(f, s);
  int level = depth - 1;
  std::uint8_t *b = edit.Get(path[level].node, 2, level);
  if (!b) return 0;
  NodeView n{b, w};
  n.insert(path[level].pos, key, rowId);
  std::uint8_t sep[256];
  std::uint32_t newRoot = 0;
  for (;;) {
    if (n.count() <= s->maxEntries) break;
    // Split: the lower (max + 1) / 2 entries stay, the upper ones go to a new block
    // linked in after this one.
    int total = n.count();
    int keep = (s->maxEntries + 1) / 2;
    std::uint32_t nodeOffset = path[level].node;
    std::uint8_t *nb = nullptr;
    std::uint32_t newOffset = edit.Allocate(level, &nb);
    if (!newOffset) return 0;
    b = edit.Get(nodeOffset, 3, level);  // the node loses entries: written after the parents
    n = NodeView{b, w};
    NodeView nn{nb, w};
    std::memcpy(nn.entry(0), n.entry(keep), static_cast<std::size_t>(total - keep) * (w + 4));
    nn.setCount(total - keep);
    nn.setPrev(nodeOffset);
    nn.setNext(n.next());
    if (n.next() != 0) {
      std::uint8_t *ob = edit.Get(n.next(), 3, level);
      if (!ob) return 0;
      NodeView{ob, w}.setPrev(newOffset);
      b = edit.blocks[nodeOffset].bytes.data();  // the map never moves its values
      n = NodeView{b, w};
    }
    n.setCount(keep);
    n.setNext(newOffset);
    std::memcpy(sep, nn.key(0), w);
    if (level == 0) {
      std::uint8_t *rb = nullptr;
      newRoot = edit.Allocate(0, &rb);
      if (!newRoot) return 0;
      NodeView r{rb, w};
      r.setCount(2);
      std::memset(r.key(0), 0, w);
      r.setValue(0, nodeOffset);
      std::memcpy(r.key(1), sep, w);
      r.setValue(1, newOffset);
      break;
    }
    --level;
    b = edit.Get(path[level].node, 2, level);
    if (!b) return 0;
    n = NodeView{b, w};
    n.insert(path[level].pos + 1, sep, newOffset);
  }
  IndexSlot saved = *s;
  if (newRoot) {
    if (!EnsurePathLevels(f, depth + 1)) return 0;
    s->root = newRoot;
    s->depth = static_cast<std::uint8_t>(depth + 1);
    edit.headerChanged = true;
  }
  if (!edit.Commit()) {
    if (newRoot) {
      // The header may still name the old root: keep memory in step with the file.
      *s = saved;
      WriteIndexHeader(f);
    }
    ++s->changes;
    return 0;
  }
  ++s->changes;
  return 1;
}

int DeleteIndexEntry(IndexFile *f, int slot, const std::uint8_t *key, std::uint32_t rowId) {
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  if (!Writable(f)) return 0;
  int w = s->width;
  std::uint8_t probe[256];
  std::memcpy(probe, key, w);
  std::uint32_t v = rowId;
  if (SearchIndex(f, slot, probe, kSearchExact, &v) != 1) return 0;
  int depth = s->depth;
  int half = s->maxEntries / 2;
  IndexPathEntry &leafEntry = f->path[depth - 1];
  if ((depth == 1 || (leafEntry.pos > 0 && leafEntry.count - 1 > half)) &&
      f->buffer1Offset == leafEntry.node) {
    // The common case: no separator changes and no mending, one block changes.
    if (!WriteChangedLeaf(f, s->width, leafEntry.node, [&](NodeView &n) { n.remove(leafEntry.pos); }))
      return 0;
    ++s->changes;
    return 1;
  }
  std::vector<IndexPathEntry> path(f->path, f->path + depth);
  TreeEdit edit(f, s);
  int level = depth - 1;
  std::uint8_t *b = edit.Get(path[level].node, 3, level);
  if (!b) return 0;
  NodeView n{b, w};
  int removedAt = path[level].pos;
  n.remove(removedAt);
  // The first key of a node stands in the separators that lead to it.
  auto fixSeparators = [&](int lvl, const std::uint8_t *newFirst) -> int {
    for (int up = lvl - 1; up >= 0; --up) {
      std::uint8_t *pb = edit.Get(path[up].node, 2, up);
      if (!pb) return 0;
      if (path[up].pos > 0) {
        std::memcpy(NodeView{pb, w}.key(path[up].pos), newFirst, w);
        return 1;
      }
    }
    return 1;
  };
  if (removedAt == 0 && level > 0 && n.count() > 0) {
    std::uint8_t first[256];
    std::memcpy(first, n.key(0), w);
    if (!fixSeparators(level, first)) return 0;
  }
  while (level > 0) {
    b = edit.Get(path[level].node, 3, level);
    if (!b) return 0;
    n = NodeView{b, w};
    if (n.count() > half) break;
    std::uint8_t *pb = edit.Get(path[level - 1].node, 2, level - 1);
    if (!pb) return 0;
    NodeView parent{pb, w};
    int p = path[level - 1].pos;
    int pc = parent.count();
    if (pc <= 1) break;
    bool leftNeighbour = (p == pc - 1);
    int lp = leftNeighbour ? p - 1 : p;  // parent positions of the pair
    int rp = lp + 1;
    std::uint32_t leftOff = parent.value(lp), rightOff = parent.value(rp);
    std::uint32_t neighbourOff = leftNeighbour ? leftOff : rightOff;
    std::uint8_t *nbRaw = edit.Get(neighbourOff, 3, level);
    if (!nbRaw) return 0;
    std::uint8_t *lb = edit.blocks[leftOff].bytes.data();
    std::uint8_t *rb = edit.blocks[rightOff].bytes.data();
    pb = edit.blocks[path[level - 1].node].bytes.data();
    parent = NodeView{pb, w};
    NodeView L{lb, w}, R{rb, w};
    bool inner = level < depth - 1;
    // In an inner node the first key is never compared and may be stale: before entries
    // move across, it takes the separator that stands for it in the parent.
    if (inner) std::memcpy(R.key(0), parent.key(rp), w);
    NodeView nb{nbRaw, w};
    if (nb.count() == half + 1) {
      // Merge into the left node of the pair.
      int lc = L.count(), rc = R.count();
      std::memcpy(L.entry(lc), R.entry(0), static_cast<std::size_t>(rc) * (w + 4));
      L.setCount(lc + rc);
      L.setNext(R.next());
      edit.blocks[leftOff].cls = 0;
      if (R.next() != 0) {
        std::uint8_t *ob = edit.Get(R.next(), 3, level);
        if (!ob) return 0;
        NodeView{ob, w}.setPrev(leftOff);
      }
      edit.Free(rightOff);
      pb = edit.blocks[path[level - 1].node].bytes.data();
      parent = NodeView{pb, w};
      parent.remove(rp);
      path[level - 1].pos = lp;
      --level;
      continue;
    }
    // Move entries from the near end of the neighbour until the node holds (a + b) / 2.
    int a = nb.count(), c = n.count();
    int target = (a + c) / 2;
    int k = target - c;
    if (k <= 0) break;
    if (leftNeighbour) {
      // L is the neighbour: its last k entries go to the front of R (the node).
      int lc = L.count(), rc = R.count();
      std::memmove(R.entry(k), R.entry(0), static_cast<std::size_t>(rc) * (w + 4));
      std::memcpy(R.entry(0), L.entry(lc - k), static_cast<std::size_t>(k) * (w + 4));
      R.setCount(rc + k);
      L.setCount(lc - k);
      edit.blocks[rightOff].cls = 0;
    } else {
      // R is the neighbour: its first k entries go to the end of L (the node).
      int lc = L.count(), rc = R.count();
      std::memcpy(L.entry(lc), R.entry(0), static_cast<std::size_t>(k) * (w + 4));
      std::memmove(R.entry(0), R.entry(k), static_cast<std::size_t>(rc - k) * (w + 4));
      L.setCount(lc + k);
      R.setCount(rc - k);
      edit.blocks[leftOff].cls = 0;
    }
    std::memcpy(parent.key(rp), R.key(0), w);
    break;
  }
  // A root that is an inner node with one entry gives the tree up one level.
  IndexSlot saved = *s;
  if (depth > 1) {
    std::uint8_t *rb = edit.Get(s->root, 2, 0);
    if (!rb) return 0;
    NodeView r{rb, w};
    if (r.count() == 1) {
      std::uint32_t child = r.value(0);
      edit.Free(s->root);
      s->root = child;
      s->depth = static_cast<std::uint8_t>(depth - 1);
      edit.headerChanged = true;
    }
  }
  int ok = edit.Commit();
  if (!ok && edit.headerChanged) {
    *s = saved;
    WriteIndexHeader(f);
  }
  ++s->changes;
  return ok;
}

int SeekIndexStart(IndexFile *f, int slot) {
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  std::uint32_t node = s->root;
  for (int level = 0; level < s->depth - 1; ++level) {
    std::uint8_t *b = ReadNode(f, node);
    if (!b) return 0;
    NodeView n{b, s->width};
    if (n.count() == 0) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    node = n.value(0);
  }
  s->curLeaf = node;
  s->curPos = -1;
  return 1;
}

int SeekIndexEnd(IndexFile *f, int slot) {
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  std::uint32_t node = s->root;
  int count = 0;
  for (int level = 0; level < s->depth; ++level) {
    std::uint8_t *b = ReadNode(f, node);
    if (!b) return 0;
    // The last entry is read by its count: a count beyond the node's room would reach
    // past the block.
    if (!NodeSane(f, *s, b)) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    NodeView n{b, s->width};
    count = n.count();
    if (level < s->depth - 1) {
      if (count == 0) {
        PostError(4, kMsgIndexDamaged, nullptr, nullptr);
        return 0;
      }
      node = n.value(count - 1);
    }
  }
  s->curLeaf = node;
  s->curPos = count;
  return 1;
}

int TakeEqualInLeaf(IndexFile *f, int slot, const std::uint8_t *key, int width, std::vector<std::int32_t> *values) {
  if (!f || !key || !values || slot < 1 || slot > f->slotCount) return 0;
  IndexSlot &s = f->slots[slot - 1];
  // The leaf held in buffer 1 was checked as it was read (as a step within it trusts).
  if (s.root == 0 || s.damaged || s.curLeaf == 0 || width != s.width || f->buffer1Offset != s.curLeaf) return 0;
  NodeView n{f->buffer1, s.width};
  const int count = n.count();
  int pos = s.curPos;
  int taken = 0;
  while (pos + 1 < count && std::memcmp(n.key(pos + 1), key, static_cast<std::size_t>(width)) == 0) {
    ++pos;
    values->push_back(static_cast<std::int32_t>(n.value(pos)));
    ++taken;
  }
  s.curPos = pos;
  return taken;
}

int StepIndex(IndexFile *f, int slot, int direction, std::uint8_t *key, std::uint32_t *value) {
  IndexSlot *s = SlotOf(f, slot);
  if (value) *value = 0;
  if (!s || s->curLeaf == 0) return 0;
  std::uint32_t node = s->curLeaf;
  int pos = s->curPos + direction;
  // A level's links can never lead through more nodes than the file has blocks. The
  // file's size is asked for only when the step leaves its node (most steps stay in it).
  std::int64_t hopsLeft = -1;
  std::uint32_t end = 0;
  bool endKnown = false;
  auto fileEnd = [&]() {
    if (!endKnown) {
      const std::int32_t length = VFileLength(f->file);
      hopsLeft = length > 0 ? length / f->blockSize : 0;
      end = FileEnd(f);
      endKnown = true;
    }
    return end;
  };
  // A node is checked when it comes from the file, not at each step within it.
  bool held = f->buffer1Offset == node;
  for (;;) {
    std::uint8_t *b = ReadNode(f, node);
    if (!b) return 0;
    if (!held && !NodeChecked(f, *s, b, node, true, fileEnd())) return Damaged();
    held = true;
    NodeView n{b, s->width};
    if (pos >= 0 && pos < n.count()) {
      s->curLeaf = node;
      s->curPos = pos;
      if (key) std::memcpy(key, n.key(pos), s->width);
      if (value) *value = n.value(pos);
      return 1;
    }
    std::uint32_t next = direction > 0 ? n.next() : n.prev();
    if (next == 0) {
      // Past the end: stay just beyond the last entry in the direction of the move.
      s->curLeaf = node;
      s->curPos = direction > 0 ? n.count() : -1;
      return 0;
    }
    // Only the root may be an empty leaf; a linked leaf without entries, or a chain of
    // links longer than the file, is damage (two empty leaves linked to each other
    // would otherwise be hopped between without end).
    if (n.count() == 0 && node != s->root) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    fileEnd();
    if (--hopsLeft < 0) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    // The node a link leads to must link back to the node it came from, and its keys go
    // on from where the node before ended.
    const std::uint32_t from = node;
    std::uint8_t edge[256];
    const bool haveEdge = n.count() > 0;
    if (haveEdge) std::memcpy(edge, n.key(direction > 0 ? n.count() - 1 : 0), s->width);
    node = next;
    b = ReadNode(f, node);
    if (!b) return 0;
    NodeView m{b, s->width};
    if (node == from || !NodeChecked(f, *s, b, node, true, end) || (direction > 0 ? m.prev() : m.next()) != from)
      return Damaged();
    if (haveEdge && m.count() > 0 &&
        (direction > 0 ? CompareKeys(edge, m.key(0), s->width) > 0
                       : CompareKeys(m.key(m.count() - 1), edge, s->width) > 0))
      return Damaged();
    pos = direction > 0 ? 0 : m.count() - 1;
  }
}

namespace {

// `total` items shared out over as few nodes of at most `max` as hold them, as evenly as
// possible: every node but a lone one then holds more than half (what deletes keep). The
// first `total % nodes` nodes hold one item more.
struct EvenShares {
  std::uint32_t total, nodes;
  EvenShares(std::uint32_t t, std::uint32_t max) : total(t), nodes((t + max - 1) / max) {}
  std::uint32_t Size(std::uint32_t i) const { return total / nodes + (i < total % nodes ? 1u : 0u); }
};

// The nodes of a level just written, read back in their order along the links, each
// one's place and first key given in turn. Nodes at consecutive places are read together,
// up to `kWindowBytes` at a time, so that the level above is built without a list of
// them in memory.
class LevelReader {
 public:
  LevelReader(IndexFile *f, int width, std::uint32_t first, std::uint32_t end)
      : f_(f), w_(width), next_(first), end_(end), bs_(static_cast<std::uint32_t>(f->blockSize)) {}
  // The next node's place and first key; 0 on a read failure or a broken chain (posted).
  std::uint32_t Next(std::uint8_t *firstKey) {
    const std::uint32_t node = next_;
    if (node == 0 || node % bs_ != 0 || node >= end_) return Damaged();
    if (window_.empty() || node < windowStart_ || node - windowStart_ >= window_.size()) {
      const std::uint32_t size = std::min<std::uint32_t>(kWindowBytes, end_ - node);
      window_.resize(size);
      if (!ReadAt(f_, node, window_.data(), static_cast<int>(size))) {
        window_.clear();
        return Damaged();
      }
      windowStart_ = node;
    }
    NodeView n{window_.data() + (node - windowStart_), w_};
    std::memcpy(firstKey, n.key(0), static_cast<std::size_t>(w_));
    next_ = n.next();
    return node;
  }

 private:
  static constexpr std::uint32_t kWindowBytes = 64u << 10;
  std::uint32_t Damaged() {
    PostError(4, kMsgIndexDamaged, nullptr, nullptr);
    return 0;
  }
  IndexFile *f_;
  int w_;
  std::uint32_t next_, end_, bs_;
  std::vector<std::uint8_t> window_;
  std::uint32_t windowStart_ = 0;
};

// Nodes written in runs of consecutive places: a node's block is taken zeroed, and the
// run before it goes to the file when the node does not follow it or the run is full.
class BlockRun {
 public:
  BlockRun(IndexFile *f, std::size_t most)
      : f_(f), bs_(static_cast<std::size_t>(f->blockSize)), most_(std::max(bs_, most / bs_ * bs_)) {
    bytes_.reserve(most_);
  }
  // The block of the node at `offset`; null when the run before it failed to write.
  std::uint8_t *Add(std::uint32_t offset) {
    if (!bytes_.empty() && (offset != start_ + bytes_.size() || bytes_.size() >= most_) && !Flush()) return nullptr;
    if (bytes_.empty()) start_ = offset;
    bytes_.resize(bytes_.size() + bs_, 0);  // within the room reserved: earlier blocks stay put
    return bytes_.data() + bytes_.size() - bs_;
  }
  bool Flush() {
    if (bytes_.empty()) return true;
    const bool written = WriteAt(f_, start_, bytes_.data(), static_cast<int>(bytes_.size()));
    bytes_.clear();
    return written;
  }

 private:
  IndexFile *f_;
  std::size_t bs_, most_;
  std::vector<std::uint8_t> bytes_;
  std::uint32_t start_ = 0;
};

}  // namespace

int FillIndexSlotFrom(IndexFile *f, int slot, std::uint32_t count, IndexEntrySource next, void *context) {
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  if (!Writable(f)) return 0;
  if (count == 0) return 1;
  const int w = s->width;
  const std::uint32_t max = s->maxEntries;
  ForgetBuffers(f);
  std::vector<std::uint8_t> block(f->blockSize);
  {
    // Only an empty slot is filled: its root, a leaf without entries, is freed at the end.
    if (s->depth != 1 || !ReadAt(f, s->root, block.data(), f->blockSize)) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
    if (GetU32(block.data()) != 0) {
      PostError(4, kMsgIndexDamaged, nullptr, nullptr);
      return 0;
    }
  }
  TreeEdit edit(f, s);  // for its allocation of blocks (free list first, then the end)
  auto allocate = [&]() -> std::uint32_t {
    std::uint8_t *unused = nullptr;
    std::uint32_t offset = edit.Allocate(0, &unused);
    edit.blocks.erase(offset);  // written here, not by the edit
    return offset;
  };
  // Each level's nodes take their places in their order, and a node's place is taken
  // just before the node before it is written (for that node's link to it): as nothing
  // else takes a place meanwhile, the places are those of taking them all first.
  struct Places {
    std::uint32_t current = 0, following = 0;
  };
  auto advance = [&](Places &p, std::uint32_t i, std::uint32_t nodes) {
    p.current = i == 0 ? allocate() : p.following;
    if (!p.current) return false;
    p.following = i + 1 < nodes ? allocate() : 0;
    return i + 1 >= nodes || p.following != 0;
  };
  // Nodes at consecutive places are written together, a run of up to 64 KiB at a time:
  // a million keys are tens of thousands of leaves, and a write each was most of the
  // build's time; written one by one, the nodes above them also stayed in the files'
  // block cache until it was full. (Runs of more save little and take memory while the
  // merge holds its own.)
  BlockRun out(f, std::size_t{64} << 10);
  auto startNode = [&](const Places &p, std::uint32_t previous, std::uint32_t size) -> std::uint8_t * {
    std::uint8_t *b = out.Add(p.current);
    if (!b) {
      PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
      return nullptr;
    }
    NodeView n{b, w};
    n.setCount(static_cast<int>(size));
    n.setPrev(previous);
    n.setNext(p.following);
    return b;
  };
  auto endLevel = [&]() {
    if (out.Flush()) return true;
    PostError(4, kMsgIndexWriteFailed, nullptr, nullptr);
    return false;
  };
  // The leaves, written in key order with their links.
  const EvenShares leaves(count, max);
  Places places;
  std::uint32_t previous = 0, first = 0;
  std::uint32_t at = 0;
  for (std::uint32_t i = 0; i < leaves.nodes; ++i) {
    if (!advance(places, i, leaves.nodes)) return 0;
    if (i == 0) first = places.current;
    const std::uint32_t size = leaves.Size(i);
    std::uint8_t *b = startNode(places, previous, size);
    if (!b || !next(context, NodeView{b, w}.entry(0), size)) return 0;
    previous = places.current;
    at += size;
  }
  if (at != count || !endLevel()) return 0;
  // Inner levels up to a lone root, each built from the level below as it reads back
  // from the file: an entry per child, keyed by the first key under it (the first entry
  // of a level's first node keyed by zeros, as a split leaves it).
  int depth = 1;
  std::uint32_t below = leaves.nodes;
  std::vector<std::uint8_t> firstKey(static_cast<std::size_t>(w));
  while (below > 1) {
    const EvenShares level(below, max);
    LevelReader children(f, w, first, edit.growEnd);
    previous = 0;
    places = Places{};
    for (std::uint32_t i = 0; i < level.nodes; ++i) {
      if (!advance(places, i, level.nodes)) return 0;
      if (i == 0) first = places.current;
      const std::uint32_t size = level.Size(i);
      std::uint8_t *b = startNode(places, previous, size);
      if (!b) return 0;
      NodeView n{b, w};
      for (std::uint32_t e = 0; e < size; ++e) {
        const std::uint32_t child = children.Next(firstKey.data());
        if (!child) return 0;
        if (i > 0 || e > 0) std::memcpy(n.key(static_cast<int>(e)), firstKey.data(), static_cast<std::size_t>(w));
        n.setValue(static_cast<int>(e), child);
      }
      previous = places.current;
    }
    if (!endLevel()) return 0;
    below = level.nodes;
    ++depth;
  }
  if (!EnsurePathLevels(f, depth)) return 0;
  // The header names the new tree; then the empty root goes onto the free list.
  const std::uint32_t oldRoot = s->root;
  IndexSlot saved = *s;
  s->root = first;
  s->depth = static_cast<std::uint8_t>(depth);
  ++s->changes;
  if (!WriteIndexHeader(f)) {
    *s = saved;
    return 0;
  }
  edit.blocks.clear();
  edit.headerChanged = false;
  edit.freed.push_back(oldRoot);
  return edit.Commit();
}

int CheckIndexTree(IndexFile *f, int slot, std::uint32_t *entries) {
  IndexSlot *s = SlotOf(f, slot);
  if (!s) return 0;
  int w = s->width;
  std::uint32_t total = 0;
  // Walk every level along its links, checking order and fill; the leaves last.
  std::uint32_t first = s->root;
  std::vector<std::uint8_t> b(f->blockSize), last(static_cast<std::size_t>(w));
  for (int level = 0; level < s->depth; ++level) {
    std::uint32_t node = first, prev = 0;
    bool haveLast = false;
    std::uint32_t nodes = 0;
    while (node) {
      if (node % f->blockSize != 0 || !ReadAt(f, node, b.data(), f->blockSize)) return 0;
      NodeView n{b.data(), w};
      // The count is unsigned on disk: 2^31 and more must not pass as negative.
      if (GetU32(b.data()) > s->maxEntries || n.prev() != prev) return 0;
      int c = n.count();
      if (level > 0 && node != s->root && c <= s->maxEntries / 2) return 0;
      if (level < s->depth - 1 && c < 1) return 0;
      if (level == 0 && n.next() != 0) return 0;
      for (int i = (level < s->depth - 1 && nodes == 0) ? 1 : 0; i < c; ++i) {
        if (level < s->depth - 1 && i == 0) continue;  // first inner key is not compared
        if (haveLast && CompareKeys(last.data(), n.key(i), w) > 0) return 0;
        std::memcpy(last.data(), n.key(i), w);
        haveLast = true;
      }
      if (level == s->depth - 1) total += static_cast<std::uint32_t>(c);
      if (nodes == 0 && level < s->depth - 1) first = n.value(0);
      ++nodes;
      prev = node;
      node = n.next();
    }
  }
  if (entries) *entries = total;
  return 1;
}

}  // namespace cv
