// Loading of the resource file: texts by id and raw blocks by kind and id.
#include "platform/resources/resources.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace cv {

// The whole file is read at once and kept: a text is unescaped and ended in place, and
// found by a binary search of the ids; a block's lines are cut from the file the first
// time someone asks for it. Reading every text into its own string at start-up cost a
// plain run of the launcher a seventh of its time.
struct ResourceModule {
  std::string data;
  // Id and offset of each text in data, by id; of one id given twice, the later counts.
  std::vector<std::pair<unsigned, std::size_t>> texts;
  struct Block {
    std::size_t begin = 0, end = 0;  // its lines in data, each ended by a NUL
    std::unique_ptr<std::vector<std::string>> lines;
  };
  std::map<std::pair<std::string, unsigned>, Block> blocks;
  std::mutex blockLines;  // a block's lines are cut once, whoever asks first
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

bool ReadWhole(const char *path, std::string *data) {
  FILE *f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data->append(chunk, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

ResourceModule *LoadResourceModule(const char *path) {
  if (!path) return nullptr;
  auto *m = new ResourceModule;
  if (!ReadWhole(path, &m->data)) {
    delete m;
    return nullptr;
  }
  // The last line ended as the others are.
  if (!m->data.empty() && m->data.back() != '\n') m->data.push_back('\n');
  std::string &d = m->data;
  ResourceModule::Block *block = nullptr;
  for (std::size_t pos = 0, next = 0; pos < d.size(); pos = next) {
    const std::size_t feed = d.find('\n', pos);
    next = feed + 1;
    std::size_t length = feed - pos;
    if (length > 0 && d[feed - 1] == '\r') --length;
    if (block) {
      // A block's lines stay as they are, cut when the block is first asked for.
      if (length == 5 && d.compare(pos, 5, "[end]") == 0) block = nullptr;
      else block->end = next;
      continue;
    }
    d[pos + length] = 0;  // the line, ended in place of its line feed
    char *line = &d[pos];
    if (line[0] == '[') {
      // "[kind id]"
      std::string inner(d, pos + 1, length > 0 ? length - 1 : 0);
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
    } else if (line[0] != 0 && line[0] != '#') {
      const char *end = nullptr;
      unsigned id = 0;
      if (ParseId(line, &end, &id) && (*end == ' ' || *end == '\t' || *end == 0)) {
        while (*end == ' ' || *end == '\t') ++end;
        char *text = line + (end - line);
        UnescapeInPlace(text);
        m->texts.emplace_back(id, static_cast<std::size_t>(text - d.data()));
      }
    }
  }
  std::stable_sort(m->texts.begin(), m->texts.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  return m;
}

void FreeResourceModule(ResourceModule *module) { delete module; }

const char *FindResourceText(const ResourceModule *module, unsigned id) {
  if (!module) return nullptr;
  // The last of the entries of the id.
  auto it = std::upper_bound(module->texts.begin(), module->texts.end(), id,
                             [](unsigned v, const auto &entry) { return v < entry.first; });
  if (it == module->texts.begin() || (it - 1)->first != id) return nullptr;
  return module->data.data() + (it - 1)->second;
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
      const std::size_t feed = m->data.find('\n', p);
      std::size_t length = feed - p;
      if (length > 0 && m->data[feed - 1] == '\r') --length;
      lines->emplace_back(m->data, p, length);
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
