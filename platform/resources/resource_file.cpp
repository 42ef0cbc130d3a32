// Loading of the resource file: texts by id and raw blocks by kind and id.
#include "platform/resources/resources.h"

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
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace cv {

// The file is mapped whole (or, when its last line is not ended, read whole) and kept: a
// text is found by a binary search of the ids, and unescaped and ended in place the first
// time it is asked for; a block's lines are cut from the file the first time someone asks
// for it. Reading every text into its own string at start-up cost a plain run of the
// launcher a seventh of its time; copying the file and ending every text of it, most of
// what was left of the load (a run asks for a few dozen texts of thousands).
struct ResourceModule {
  char *data = nullptr;  // the file's bytes, its last line ended by a line feed
  std::size_t size = 0;
  void *mapped = nullptr;  // the private mapping data lies in, or null
  std::size_t mappedSize = 0;
  std::string owned;  // data when the file was read instead
  // Id and offset of each text in data, by id; of one id given twice, the later counts.
  std::vector<std::pair<unsigned, std::size_t>> texts;
  // Per text: its line unescaped and ended in place already.
  std::unique_ptr<std::atomic<bool>[]> ready;
  std::mutex readying;
  struct Block {
    std::size_t begin = 0, end = 0;  // its lines in data, each ended by a line feed
    std::unique_ptr<std::vector<std::string>> lines;
  };
  std::map<std::pair<std::string, unsigned>, Block> blocks;
  std::mutex blockLines;  // a block's lines are cut once, whoever asks first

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

bool ParseId(const char *p, const char **end, unsigned *id) {
  char *e = nullptr;
  unsigned long v = std::strtoul(p, &e, 10);
  if (e == p || v > 0xffffffffUL) return false;
  *id = static_cast<unsigned>(v);
  *end = e;
  return true;
}

// The file's bytes in the module: mapped privately (a text's line is ended and unescaped
// in place when it is first asked for, copying only the pages written), else read whole
// when its last line is not ended. False when it is not a regular file that reads.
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
    // Mapped at once (MAP_POPULATE; a private writable mapping gets its own copy of each
    // page): the texts asked for at every start lie all over the file, and a fault for
    // each page they are ended in costs more than copying the whole file.
    void *p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (p != MAP_FAILED) {
      if (static_cast<const char *>(p)[size - 1] == '\n') {
        ::close(fd);
        m->mapped = p;
        m->mappedSize = size;
        m->data = static_cast<char *>(p);
        m->size = size;
        return true;
      }
      ::munmap(p, size);
    }
  }
  // Read whole, its last line ended as the others are.
  std::string &d = m->owned;
  d.reserve(size + 1);
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    d.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (!d.empty() && d.back() != '\n') d.push_back('\n');
  m->data = d.data();
  m->size = d.size();
  return true;
}

// The id at the start of a line, as strtoul reads it (blanks and a sign before it).
bool ParseLineId(const std::string &line, std::size_t *textAt, unsigned *id) {
  const char *p = line.c_str();
  const char *end = nullptr;
  if (!ParseId(p, &end, id) || !(*end == ' ' || *end == '\t' || *end == 0)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  *textAt = static_cast<std::size_t>(end - p);
  return true;
}

// By id, the texts of one id in file order (the later counts): a stable radix sort, a
// byte of the id per pass and only the passes whose byte differs between texts. The texts
// files are each in order but not the file they make, and a comparison sort of their
// thousands of entries was a tenth of a plain run's start.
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

}  // namespace

ResourceModule *LoadResourceModule(const char *path) {
  if (!path) return nullptr;
  auto *m = new ResourceModule;
  if (!TakeFile(path, m)) {
    delete m;
    return nullptr;
  }
  const char *d = m->data;
  const std::size_t size = m->size;
  ResourceModule::Block *block = nullptr;
  std::string line;  // the line read, ended (the file's bytes are not written here)
  // Room for about as many texts as the file's lines of a usual length: the index is not
  // copied again and again as it grows (each copy touching fresh pages at every start).
  m->texts.reserve(size / 40 + 16);
  for (std::size_t pos = 0, next = 0; pos < size; pos = next) {
    const char *lf = static_cast<const char *>(std::memchr(d + pos, '\n', size - pos));
    const std::size_t feed = static_cast<std::size_t>(lf - d);  // every line is ended
    next = feed + 1;
    std::size_t length = feed - pos;
    if (length > 0 && d[feed - 1] == '\r') --length;
    if (block) {
      // A block's lines stay as they are, cut when the block is first asked for.
      if (length == 5 && std::memcmp(d + pos, "[end]", 5) == 0) block = nullptr;
      else block->end = next;
      continue;
    }
    if (length == 0 || d[pos] == '#') continue;
    // Nearly every line is "digits blank text": its id is read in place. Anything else
    // (a block's head, blanks or a sign before the id, a long number) takes the full parse.
    if (d[pos] >= '0' && d[pos] <= '9') {
      std::size_t at = pos;
      std::uint64_t id = 0;
      while (at < pos + length && at - pos < 10 && d[at] >= '0' && d[at] <= '9')
        id = id * 10 + static_cast<unsigned>(d[at++] - '0');
      const bool ended = at == pos + length;
      if (id <= 0xffffffffu && (ended || d[at] == ' ' || d[at] == '\t')) {
        while (at < pos + length && (d[at] == ' ' || d[at] == '\t')) ++at;
        m->texts.emplace_back(static_cast<unsigned>(id), at);
        continue;
      }
    }
    line.assign(d + pos, length);
    if (line[0] == '[') {
      // "[kind id]"
      std::string inner(line, 1);
      const std::size_t close = inner.find(']');
      if (close != std::string::npos) inner.resize(close);
      const std::size_t sp = inner.find(' ');
      if (sp != std::string::npos) {
        const char *end = nullptr;
        unsigned id = 0;
        if (ParseId(inner.c_str() + sp + 1, &end, &id)) {
          block = &m->blocks[{inner.substr(0, sp), id}];
          block->begin = block->end = next;
        }
      }
    } else if (line[0] != 0) {
      std::size_t textAt = 0;
      unsigned id = 0;
      if (ParseLineId(line, &textAt, &id)) m->texts.emplace_back(id, pos + textAt);
    }
  }
  // The file lists its texts by id nearly always: sorted already, they stay as they are.
  const auto byId = [](const auto &a, const auto &b) { return a.first < b.first; };
  if (!std::is_sorted(m->texts.begin(), m->texts.end(), byId)) SortTextsById(&m->texts);
  m->ready = std::make_unique<std::atomic<bool>[]>(m->texts.size() ? m->texts.size() : 1);
  return m;
}

void FreeResourceModule(ResourceModule *module) { delete module; }

const char *FindResourceText(const ResourceModule *module, unsigned id) {
  if (!module) return nullptr;
  // The last of the entries of the id.
  auto it = std::upper_bound(module->texts.begin(), module->texts.end(), id,
                             [](unsigned v, const auto &entry) { return v < entry.first; });
  if (it == module->texts.begin() || (it - 1)->first != id) return nullptr;
  auto *m = const_cast<ResourceModule *>(module);
  const std::size_t index = static_cast<std::size_t>(it - 1 - module->texts.begin());
  char *text = m->data + (it - 1)->second;
  if (!m->ready[index].load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(m->readying);
    if (!m->ready[index].load(std::memory_order_relaxed)) {
      // The text runs to its line's end (a carriage return before the feed left out).
      char *feed = static_cast<char *>(std::memchr(text, '\n', m->size - (it - 1)->second));
      if (feed > text && feed[-1] == '\r') --feed;
      *feed = 0;
      UnescapeInPlace(text);
      m->ready[index].store(true, std::memory_order_release);
    }
  }
  return text;
}

const std::vector<std::string> *FindResourceBlock(const ResourceModule *module,
                                                  const char *kind, unsigned id) {
  if (!module || !kind) return nullptr;
  auto it = const_cast<ResourceModule *>(module)->blocks.find({kind, id});
  if (it == module->blocks.end()) return nullptr;
  auto *m = const_cast<ResourceModule *>(module);
  std::lock_guard<std::mutex> lock(m->blockLines);
  ResourceModule::Block &block = it->second;
  if (!block.lines) {
    auto lines = std::make_unique<std::vector<std::string>>();
    for (std::size_t p = block.begin; p < block.end;) {
      const char *lf = static_cast<const char *>(std::memchr(m->data + p, '\n', m->size - p));
      const std::size_t feed = static_cast<std::size_t>(lf - m->data);
      std::size_t length = feed - p;
      if (length > 0 && m->data[feed - 1] == '\r') --length;
      lines->emplace_back(m->data + p, length);
      p = feed + 1;
    }
    block.lines = std::move(lines);
  }
  return block.lines.get();
}

std::string DefaultResourcePath() {
  if (const char *env = std::getenv("CORVANE_RESOURCES"); env && *env) return env;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void *>(&DefaultResourcePath), &info) && info.dli_fname) {
    std::string p = info.dli_fname;
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "." : p.substr(0, slash);
    return dir + "/cvres950.txt";
  }
  return "cvres950.txt";
}

}  // namespace cv
