// Splitting the command line into the argument vector. Only the blank separates words;
// a double quote toggles quoting and stays in the word.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "app.h"
#include "memory_handle.h"

namespace cv {

namespace {

char *HeapCopy(const std::string &text) {
  auto *block = static_cast<char *>(SafeMalloc(text.size() + 1));
  if (!block) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

std::string ModulePath(void *module) {
  Dl_info info{};
  void *probe = module ? module : reinterpret_cast<void *>(&SplitCommandLine);
  if (dladdr(probe, &info) && info.dli_fname) return info.dli_fname;
  if (dladdr(reinterpret_cast<void *>(&SplitCommandLine), &info) && info.dli_fname)
    return info.dli_fname;
  return std::string();
}

}  // namespace

int SplitCommandLine(const char *commandLine, void *module, char **vector) {
  if (vector) vector[0] = HeapCopy(ModulePath(module));
  int count = 1;
  if (!commandLine) return count;
  const char *p = commandLine;
  std::string word;
  while (*p) {
    while (*p == ' ') ++p;
    word.clear();
    bool quoted = false;
    while (*p && (*p != ' ' || quoted)) {
      if (*p == '"') quoted = !quoted;
      word += *p++;
    }
    if (word.empty()) break;           // only blanks were left
    if (count >= kArgumentSlots) break;  // the vector is full: the rest is ignored
    if (vector) vector[count] = HeapCopy(word);
    ++count;
  }
  return count;
}

void FreeArgumentVector(char **vector, int count) {
  if (!vector) return;
  for (int i = 0; i < count && i < kArgumentSlots; ++i) {
    SafeFree(vector[i]);
    vector[i] = nullptr;
  }
}

}  // namespace cv
