// Loading of the resource file: texts by id and raw blocks by kind and id.
#include "platform/resources/resources.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace cv {

struct ResourceModule {
  std::map<unsigned, std::string> texts;
  std::map<std::pair<std::string, unsigned>, std::vector<std::string>> blocks;
};

namespace {

std::string Unescape(const std::string &s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      char c = s[++i];
      switch (c) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case 's': out += ' '; break;  // a blank that must survive trimming
        case 'x': {
          // \xHH: a byte of the system character set (a degree sign, say) in an ASCII file.
          auto hex = [](char h) -> int {
            if (h >= '0' && h <= '9') return h - '0';
            if (h >= 'a' && h <= 'f') return h - 'a' + 10;
            if (h >= 'A' && h <= 'F') return h - 'A' + 10;
            return -1;
          };
          int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
          int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
          if (hi >= 0 && lo >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
          } else {
            out += "\\x";
          }
          break;
        }
        default: out += '\\'; out += c; break;
      }
    } else {
      out += s[i];
    }
  }
  return out;
}

bool ParseId(const char *p, const char **end, unsigned *id) {
  char *e = nullptr;
  unsigned long v = std::strtoul(p, &e, 10);
  if (e == p || v > 0xffffffffUL) return false;
  *id = static_cast<unsigned>(v);
  *end = e;
  return true;
}

}  // namespace

ResourceModule *LoadResourceModule(const char *path) {
  if (!path) return nullptr;
  FILE *f = std::fopen(path, "rb");
  if (!f) return nullptr;
  auto *m = new ResourceModule;
  std::string line;
  std::vector<std::string> *block = nullptr;
  int c;
  auto finishLine = [&]() {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (block) {
      if (line == "[end]") block = nullptr;
      else block->push_back(line);
    } else if (!line.empty() && line[0] == '[') {
      // "[kind id]"
      size_t close = line.find(']');
      std::string inner = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
      size_t sp = inner.find(' ');
      if (sp != std::string::npos) {
        const char *end = nullptr;
        unsigned id = 0;
        if (ParseId(inner.c_str() + sp + 1, &end, &id)) {
          block = &m->blocks[{inner.substr(0, sp), id}];
          block->clear();
        }
      }
    } else if (!line.empty() && line[0] != '#') {
      const char *p = line.c_str();
      const char *end = nullptr;
      unsigned id = 0;
      if (ParseId(p, &end, &id) && (*end == ' ' || *end == '\t' || *end == 0)) {
        while (*end == ' ' || *end == '\t') ++end;
        m->texts[id] = Unescape(end);
      }
    }
    line.clear();
  };
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') finishLine();
    else line += static_cast<char>(c);
  }
  if (!line.empty()) finishLine();
  std::fclose(f);
  return m;
}

void FreeResourceModule(ResourceModule *module) { delete module; }

const char *FindResourceText(const ResourceModule *module, unsigned id) {
  if (!module) return nullptr;
  auto it = module->texts.find(id);
  return it == module->texts.end() ? nullptr : it->second.c_str();
}

const std::vector<std::string> *FindResourceBlock(const ResourceModule *module,
                                                  const char *kind, unsigned id) {
  if (!module || !kind) return nullptr;
  auto it = module->blocks.find({kind, id});
  return it == module->blocks.end() ? nullptr : &it->second;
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
