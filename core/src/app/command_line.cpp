// Splitting the command line into the argument vector. Only the blank separates words;
// a double quote toggles quoting and stays in the word.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "foundation/memory_handle.h"
#include "platform/module_files/module_files.h"

namespace cv {

namespace {

char *HeapCopy(const std::string &text) {
  auto *block = static_cast<char *>(SafeMalloc(text.size() + 1));
  if (!block) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// The file of the module whose handle is given. The core's own handle (or none) names the
// core module's file, the library's path even when the core is linked into the program:
// the folders derived from it are then those of the library build.
std::string ModulePath(void *module) {
  Dl_info info{}, own{};
  if (module && dladdr(module, &info) && info.dli_fname &&
      !(dladdr(reinterpret_cast<void *>(&SplitCommandLine), &own) && own.dli_fbase == info.dli_fbase))
    return info.dli_fname;
  return CoreModuleFile();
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
