// Loading of the resource file: texts by id and raw blocks by kind and id.
#include "platform/resources/resources.h"

#include "platform/module_files/module_files.h"
#include "platform/resources/resource_index.h"
#include "platform/resources/resource_lines.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace cv {

// The file is mapped whole (or, when its last line is not ended, read whole) and kept. The
// file the build installs ends with its own index (resource_index.h): a text is found by a
// binary search of its entries and a block from their list, so a run reads only the pages it
// asks for. A file without an index, or one whose index turns out not to fit it, has every
// line read instead, and its texts found by a binary search of the ids. A text is copied out
// unescaped the first time it is asked for; a block's lines are cut from the file the first
// time someone asks for it. The mapping is only read: ending texts in place made the kernel
// copy each page written, a fault dearer than the copies of the texts asked for.
// Per text slot: its copy, unescaped and ended, once asked for. The slots are held in runs
// of a page each, made at the first copy of one of their texts: a run asks for some sixty
// of the file's twelve thousand texts, and a slot for each, zeroed at the load and walked
// at the end, was some 100 KB written for nothing. Copies are looked up without a lock and
// stored under the module's lock.
class CopySlots {
 public:
  void Reset(std::size_t count) {
    count_ = count;
    runs_ = std::make_unique<std::atomic<std::atomic<char *> *>[]>(count / kRun + 1);
  }
  char *Get(std::size_t slot) const {
    if (slot >= count_) return nullptr;
    std::atomic<char *> *run = runs_[slot / kRun].load(std::memory_order_acquire);
    return run ? run[slot % kRun].load(std::memory_order_acquire) : nullptr;
  }
  // Under the module's lock; false when no memory was to be had (the copy is not kept).
  bool Put(std::size_t slot, char *copy) {
    if (slot >= count_) return false;
    std::atomic<std::atomic<char *> *> &holder = runs_[slot / kRun];
    std::atomic<char *> *run = holder.load(std::memory_order_relaxed);
    if (!run) {
      run = new (std::nothrow) std::atomic<char *>[kRun];
      if (!run) return false;
      for (std::size_t i = 0; i < kRun; ++i) run[i].store(nullptr, std::memory_order_relaxed);
      holder.store(run, std::memory_order_release);
    }
    run[slot % kRun].store(copy, std::memory_order_release);
    return true;
  }
  ~CopySlots() {
    if (!runs_) return;
    for (std::size_t r = 0; r <= count_ / kRun; ++r) {
      std::atomic<char *> *run = runs_[r].load(std::memory_order_relaxed);
      if (!run) continue;
      for (std::size_t i = 0; i < kRun; ++i) delete[] run[i].load(std::memory_order_relaxed);
      delete[] run;
    }
  }

 private:
  static constexpr std::size_t kRun = 4096 / sizeof(std::atomic<char *>);
  std::size_t count_ = 0;
  std::unique_ptr<std::atomic<std::atomic<char *> *>[]> runs_;
};

struct ResourceLookup {
  bool byIndex = false;
  ResourceIndex index;  // its blocks are the scan's too
  // Scanned: id and offset of each text, by id; of one id given twice, the later counts.
  std::vector<std::pair<unsigned, std::size_t>> texts;
  CopySlots copies;
  // Per block: its lines, once cut (the later of one kind and id counts).
  std::unique_ptr<std::unique_ptr<std::vector<std::string>>[]> blockLines;
  // The text the index gave last: its id (the high half) and its slot plus one. A start asks
  // whether a text is there and then for the text, some sixty times: the second asking is
  // answered from here, without a second search of the index's pages.
  std::atomic<std::uint64_t> lastFound{0};
};

struct ResourceModule {
  const char *data = nullptr;  // the file's bytes, its last line ended by a line feed
  std::size_t size = 0;
  void *mapped = nullptr;  // the private mapping data lies in, or null
  std::size_t mappedSize = 0;
  std::string owned;  // data when the file was read instead
  // By the index, and by a scan once the index is found not to fit: the first is kept
  // with it, for the texts and lines it handed out.
  std::unique_ptr<ResourceLookup> byIndex, scanned;
  std::atomic<ResourceLookup *> lookup{nullptr};
  std::mutex readying;  // texts copied, blocks cut and the change to a scan, one at a time

  ~ResourceModule() {
    if (mapped) munmap(mapped, mappedSize);
  }
};

namespace {

int HexDigit(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}

// Unescapes the NUL-ended text at p in place (no escape is longer unescaped than written).
void UnescapeInPlace(char *p) {
  char *out = p;
  for (; *p; ++p) {
    if (*p != '\\' || p[1] == 0) {
      *out++ = *p;
      continue;
    }
    const char c = *++p;
    switch (c) {
      case 'n': *out++ = '\n'; break;
      case 't': *out++ = '\t'; break;
      case 'r': *out++ = '\r'; break;
      case '\\': *out++ = '\\'; break;
      case 's': *out++ = ' '; break;  // a blank that must survive trimming
      case 'x': {
        // \xHH: a byte of the system character set (a degree sign, say) in an ASCII file.
        const int hi = HexDigit(p[1]);
        const int lo = hi >= 0 ? HexDigit(p[2]) : -1;
        if (hi >= 0 && lo >= 0) {
          *out++ = static_cast<char>(hi * 16 + lo);
          p += 2;
        } else {
          *out++ = '\\';
          *out++ = 'x';
        }
        break;
      }
      default:
        *out++ = '\\';
        *out++ = c;
        break;
    }
  }
  *out = 0;
}

// The rest of an open file appended to `d`; false when a read fails. Its chunk lives in
// this frame alone: in TakeFile's it put the open, the mapping and everything they call
// 64 KB deeper into the stack at every start, where the file is mapped and this is not
// reached.
__attribute__((noinline)) bool ReadRest(int fd, std::string *d) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    d->append(chunk, static_cast<std::size_t>(n));
  }
}

// The file's bytes in the module: mapped (read only), else read whole when its last line
// is not ended. False when it is not a regular file that reads.
bool TakeFile(const char *path, ResourceModule *m) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  if (size > 0) {
    // Mapped page by page as the texts asked for are read: a file with its index is read
    // in a few places only (its index and the texts and blocks a run asks for).
    void *p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      if (static_cast<const char *>(p)[size - 1] == '\n') {
        ::close(fd);
        m->mapped = p;
        m->mappedSize = size;
        m->data = static_cast<const char *>(p);
        m->size = size;
        return true;
      }
      ::munmap(p, size);
    }
  }
  // Read whole, its last line ended as the others are.
  std::string &d = m->owned;
  d.reserve(size + 1);
  if (!ReadRest(fd, &d)) {
    ::close(fd);
    return false;
  }
  ::close(fd);
  if (!d.empty() && d.back() != '\n') d.push_back('\n');
  m->data = d.data();
  m->size = d.size();
  return true;
}

// By id, the texts of one id in file order (the later counts): a stable radix sort, a
// byte of the id per pass and only the passes whose byte differs between texts. The file
// the build installs is in order already; one made otherwise (joined by hand, say) may
// not be, and a comparison sort of its thousands of entries was a tenth of a short run.
void SortTextsById(std::vector<std::pair<unsigned, std::size_t>> *texts) {
  std::vector<std::pair<unsigned, std::size_t>> other(texts->size());
  unsigned differ = 0;
  for (const auto &t : *texts) differ |= t.first ^ texts->front().first;
  auto *from = texts;
  auto *to = &other;
  for (int shift = 0; shift < 32; shift += 8) {
    if (((differ >> shift) & 0xffu) == 0) continue;
    std::size_t start[257] = {};
    for (const auto &t : *from) ++start[((t.first >> shift) & 0xffu) + 1];
    for (int b = 0; b < 256; ++b) start[b + 1] += start[b];
    for (const auto &t : *from) (*to)[start[(t.first >> shift) & 0xffu]++] = t;
    std::swap(from, to);
  }
  if (from != texts) texts->swap(*from);
}

// Every line of the file read: the texts by id, and the blocks.
std::unique_ptr<ResourceLookup> ScanLookup(const ResourceModule &m) {
  auto l = std::make_unique<ResourceLookup>();
  // Room for about as many texts as the file's lines of a usual length: the list is not
  // copied again and again as it grows.
  l->texts.reserve(m.size / 80 + 16);
  ScanResourceLines(m.data, m.size, &l->texts, &l->index.blocks);
  l->index.blocksRead = true;
  // The installed file lists its texts by id (the build sorts them): they stay as they are.
  const auto byId = [](const auto &a, const auto &b) { return a.first < b.first; };
  if (!std::is_sorted(l->texts.begin(), l->texts.end(), byId)) SortTextsById(&l->texts);
  l->copies.Reset(l->texts.size());
  const std::size_t blocks = l->index.blocks.size();
  l->blockLines = std::make_unique<std::unique_ptr<std::vector<std::string>>[]>(blocks ? blocks : 1);
  return l;
}

// From now on every line read (called with readying held, by the first who finds the index
// does not fit the file).
void ScanInstead(ResourceModule *m) {
  if (m->scanned) return;
  m->scanned = ScanLookup(*m);
  m->lookup.store(m->scanned.get(), std::memory_order_release);
}

// The length of the line at pos, its line feed and a carriage return before it left out.
std::size_t LineLength(const ResourceModule &m, std::size_t pos) {
  const char *feed = static_cast<const char *>(std::memchr(m.data + pos, '\n', m.size - pos));
  std::size_t length = static_cast<std::size_t>(feed - (m.data + pos));
  if (length > 0 && feed[-1] == '\r') --length;
  return length;
}

// The text starting at offset, to its line's end, unescaped into a copy of its own.
char *CopyText(const ResourceModule &m, std::size_t offset) {
  const char *text = m.data + offset;
  const char *feed = static_cast<const char *>(std::memchr(text, '\n', m.size - offset));
  if (feed > text && feed[-1] == '\r') --feed;
  const std::size_t length = static_cast<std::size_t>(feed - text);
  char *copy = new char[length + 1];
  std::memcpy(copy, text, length);
  copy[length] = 0;
  UnescapeInPlace(copy);
  return copy;
}

// Whether the line an index entry gives for id is a text of that id; where its text starts.
bool IndexedLineFits(const ResourceModule &m, std::size_t line, unsigned id, std::size_t *textAt) {
  if (line >= m.size || (line > 0 && m.data[line - 1] != '\n')) return false;
  unsigned lineId = 0;
  return ReadTextLine(m.data, line, LineLength(m, line), &lineId, textAt) && lineId == id;
}

// Whether a block the index gives is one the scan finds: its head, its lines right after,
// and an "[end]" line (or the file's end) where it ends.
bool IndexedBlockFits(const ResourceModule &m, const ResourceBlockLines &block) {
  const std::size_t head = block.head;
  if (head >= m.size || (head > 0 && m.data[head - 1] != '\n')) return false;
  const std::size_t length = LineLength(m, head);
  std::string kind;
  unsigned id = 0;
  if (!ReadBlockHead(m.data, head, length, &kind, &id) || kind != block.kind || id != block.id)
    return false;
  const std::size_t next = static_cast<std::size_t>(
      static_cast<const char *>(std::memchr(m.data + head, '\n', m.size - head)) - m.data) + 1;
  if (block.begin != next || block.end > m.size || block.end < block.begin) return false;
  if (block.end == m.size) return true;
  if (block.end > block.begin && m.data[block.end - 1] != '\n') return false;
  return m.size - block.end >= 6 && std::memcmp(m.data + block.end, "[end]", 5) == 0 &&
         (m.data[block.end + 5] == '\n' || m.data[block.end + 5] == '\r');
}

}  // namespace

ResourceModule *LoadResourceModule(const char *path) {
  if (!path) return nullptr;
  auto *m = new ResourceModule;
  if (!TakeFile(path, m)) {
    delete m;
    return nullptr;
  }
  auto byIndex = std::make_unique<ResourceLookup>();
  if (m->mapped && ReadResourceIndex(m->data, m->size, &byIndex->index)) {
    byIndex->byIndex = true;
    const std::size_t texts = byIndex->index.textCount, blocks = byIndex->index.blockCount;
    byIndex->copies.Reset(texts);
    byIndex->blockLines = std::make_unique<std::unique_ptr<std::vector<std::string>>[]>(blocks ? blocks : 1);
    m->byIndex = std::move(byIndex);
    m->lookup.store(m->byIndex.get(), std::memory_order_release);
  } else {
    m->scanned = ScanLookup(*m);
    m->lookup.store(m->scanned.get(), std::memory_order_release);
  }
  return m;
}

void FreeResourceModule(ResourceModule *module) { delete module; }

void FreeResourceModuleLeavingMapping(ResourceModule *module) {
  if (module) module->mapped = nullptr;
  delete module;
}

bool ResourceModuleIndexed(const ResourceModule *module) {
  return module && module->lookup.load(std::memory_order_acquire)->byIndex;
}

const char *FindResourceText(const ResourceModule *module, unsigned id) {
  if (!module) return nullptr;
  auto *m = const_cast<ResourceModule *>(module);
  for (;;) {
    ResourceLookup *l = m->lookup.load(std::memory_order_acquire);
    std::size_t slot = 0, offset = 0;
    if (l->byIndex) {
      const std::uint64_t last = l->lastFound.load(std::memory_order_relaxed);
      if (last != 0 && static_cast<unsigned>(last >> 32) == id) {
        const std::size_t lastSlot = static_cast<std::size_t>(last & 0xffffffffu) - 1;
        if (char *copy = l->copies.Get(lastSlot)) return copy;
      }
      std::size_t line = 0;
      const int found = FindIndexedText(m->data, l->index, id, &slot, &line);
      if (found == 0) return nullptr;
      if (found > 0) {
        const std::uint64_t foundNow = (static_cast<std::uint64_t>(id) << 32) | (slot + 1);
        if (char *copy = l->copies.Get(slot)) {
          l->lastFound.store(foundNow, std::memory_order_relaxed);
          return copy;
        }
        std::lock_guard<std::mutex> lock(m->readying);
        if (char *copy = l->copies.Get(slot)) return copy;
        if (IndexedLineFits(*m, line, id, &offset)) {
          char *copy = CopyText(*m, offset);
          if (!l->copies.Put(slot, copy)) {
            delete[] copy;
            return nullptr;
          }
          l->lastFound.store(foundNow, std::memory_order_relaxed);
          return copy;
        }
      }
      std::lock_guard<std::mutex> lock(m->readying);
      ScanInstead(m);
      continue;
    }
    // The last of the entries of the id.
    auto it = std::upper_bound(l->texts.begin(), l->texts.end(), id,
                               [](unsigned v, const auto &entry) { return v < entry.first; });
    if (it == l->texts.begin() || (it - 1)->first != id) return nullptr;
    slot = static_cast<std::size_t>(it - 1 - l->texts.begin());
    if (char *copy = l->copies.Get(slot)) return copy;
    std::lock_guard<std::mutex> lock(m->readying);
    char *copy = l->copies.Get(slot);
    if (!copy) {
      copy = CopyText(*m, (it - 1)->second);
      if (!l->copies.Put(slot, copy)) {
        delete[] copy;
        return nullptr;
      }
    }
    return copy;
  }
}

const std::vector<std::string> *FindResourceBlock(const ResourceModule *module,
                                                  const char *kind, unsigned id) {
  if (!module || !kind) return nullptr;
  auto *m = const_cast<ResourceModule *>(module);
  std::lock_guard<std::mutex> lock(m->readying);
  for (;;) {
    ResourceLookup *l = m->lookup.load(std::memory_order_relaxed);
    if (l->byIndex && !ReadResourceIndexBlocks(m->data, m->size, &l->index)) {
      ScanInstead(m);
      continue;
    }
    const std::vector<ResourceBlockLines> &blocks = l->index.blocks;
    std::size_t index = blocks.size();
    while (index > 0 && !(blocks[index - 1].id == id && blocks[index - 1].kind == kind)) --index;
    if (index == 0) return nullptr;
    --index;
    const ResourceBlockLines &block = blocks[index];
    std::unique_ptr<std::vector<std::string>> &cut = l->blockLines[index];
    if (cut) return cut.get();
    if (l->byIndex && !IndexedBlockFits(*m, block)) {
      ScanInstead(m);
      continue;
    }
    auto lines = std::make_unique<std::vector<std::string>>();
    for (std::size_t p = block.begin; p < block.end;) {
      const char *lf = static_cast<const char *>(std::memchr(m->data + p, '\n', m->size - p));
      const std::size_t feed = static_cast<std::size_t>(lf - m->data);
      std::size_t length = feed - p;
      if (length > 0 && m->data[feed - 1] == '\r') --length;
      lines->emplace_back(m->data + p, length);
      p = feed + 1;
    }
    cut = std::move(lines);
    return cut.get();
  }
}

std::string DefaultResourcePath() {
  if (const char *env = std::getenv("CORVANE_RESOURCES"); env && *env) return env;
  if (std::string p = CoreModuleFile(); !p.empty()) {
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
    return dir + "/cvres950.txt";
  }
  return "cvres950.txt";
}

}  // namespace cv
