// Loading of the resource file: texts by id and raw blocks by kind and id.
#include "platform/resources/resources.h"

#include "platform/module_files/module_files.h"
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
#include <string>
#include <utility>
#include <vector>

namespace cv {

// The file is mapped whole (or, when its last line is not ended, read whole) and kept: a
// text is found by a binary search of the ids, and copied out unescaped the first time it
// is asked for; a block's lines are cut from the file the first time someone asks for it.
// Reading every text into its own string at start-up cost a plain run of the launcher a
// seventh of its time; copying the file and ending every text of it, most of what was left
// of the load (a run asks for a few dozen texts of thousands). The mapping is only read:
// ending texts in place made the kernel copy each page written, a fault dearer than the
// copies of the texts asked for.
struct ResourceModule {
  const char *data = nullptr;  // the file's bytes, its last line ended by a line feed
  std::size_t size = 0;
  void *mapped = nullptr;  // the private mapping data lies in, or null
  std::size_t mappedSize = 0;
  std::string owned;  // data when the file was read instead
  // Id and offset of each text in data, by id; of one id given twice, the later counts.
  std::vector<std::pair<unsigned, std::size_t>> texts;
  // Per text: its copy, unescaped and ended, once asked for.
  std::unique_ptr<std::atomic<char *>[]> copies;
  std::mutex readying;
  // The blocks in file order, found by a search from the last (the later of one kind and
  // id counts); their lines are cut the first time someone asks, into blockLines.
  std::vector<ResourceBlockLines> blocks;
  std::unique_ptr<std::unique_ptr<std::vector<std::string>>[]> blockLines;
  std::mutex cutting;  // a block's lines are cut once, whoever asks first

  ~ResourceModule() {
    if (copies)
      for (std::size_t i = 0; i < texts.size(); ++i) delete[] copies[i].load(std::memory_order_relaxed);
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
    // Mapped at once (MAP_POPULATE): the texts asked for at every start lie all over the
    // file, and a fault for each page they are read from costs more than mapping it whole.
    void *p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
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

}  // namespace

ResourceModule *LoadResourceModule(const char *path) {
  if (!path) return nullptr;
  auto *m = new ResourceModule;
  if (!TakeFile(path, m)) {
    delete m;
    return nullptr;
  }
  // Room for about as many texts as the file's lines of a usual length: the index is not
  // copied again and again as it grows (each copy touching fresh pages at every start).
  m->texts.reserve(m->size / 80 + 16);
  ScanResourceLines(m->data, m->size, &m->texts, &m->blocks);
  m->blockLines =
      std::make_unique<std::unique_ptr<std::vector<std::string>>[]>(m->blocks.size() ? m->blocks.size() : 1);
  // The installed file lists its texts by id (the build sorts them): they stay as they are.
  const auto byId = [](const auto &a, const auto &b) { return a.first < b.first; };
  if (!std::is_sorted(m->texts.begin(), m->texts.end(), byId)) SortTextsById(&m->texts);
  m->copies = std::make_unique<std::atomic<char *>[]>(m->texts.size() ? m->texts.size() : 1);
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
  if (char *copy = m->copies[index].load(std::memory_order_acquire)) return copy;
  std::lock_guard<std::mutex> lock(m->readying);
  char *copy = m->copies[index].load(std::memory_order_relaxed);
  if (!copy) {
    // The text runs to its line's end (a carriage return before the feed left out).
    const char *text = m->data + (it - 1)->second;
    const char *feed = static_cast<const char *>(std::memchr(text, '\n', m->size - (it - 1)->second));
    if (feed > text && feed[-1] == '\r') --feed;
    const std::size_t length = static_cast<std::size_t>(feed - text);
    copy = new char[length + 1];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    UnescapeInPlace(copy);
    m->copies[index].store(copy, std::memory_order_release);
  }
  return copy;
}

const std::vector<std::string> *FindResourceBlock(const ResourceModule *module,
                                                  const char *kind, unsigned id) {
  if (!module || !kind) return nullptr;
  auto *m = const_cast<ResourceModule *>(module);
  std::size_t index = m->blocks.size();
  while (index > 0 && !(m->blocks[index - 1].id == id && m->blocks[index - 1].kind == kind)) --index;
  if (index == 0) return nullptr;
  --index;
  std::lock_guard<std::mutex> lock(m->cutting);
  const ResourceBlockLines &block = m->blocks[index];
  std::unique_ptr<std::vector<std::string>> &cut = m->blockLines[index];
  if (!cut) {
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
  }
  return cut.get();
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
