// The check of a name a file is to be written under.

#include "foundation/file_name_for_writing.h"

#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "foundation/paths.h"

namespace cv {

namespace {

// Only dots and blanks: what is left of a name like "..", ". ." or "..tab" without its
// extension, which names no file of its own.
bool OnlyDotsAndBlanks(const char *begin, const char *end) {
  for (const char *p = begin; p < end; ++p) {
    if (*p != '.' && *p != ' ' && *p != '\t') return false;
  }
  return true;
}

}  // namespace

bool NamesAFile(const char *path) {
  if (!path || !*path) return false;
  // "\" read from a statement or a file is a separator too.
  const int sep = FindLastAnyChar(path, "/\\");
  const char *name = sep >= 0 ? path + sep + 1 : path;
  if (!*name) return false;
  const char *dot = FindLastChar(name, '.');
  const char *stemEnd = dot ? dot : name + std::strlen(name);
  if (OnlyDotsAndBlanks(name, stemEnd)) return false;
  return IsDirectory(path) == 0;
}

int CheckFileNameForWriting(const char *path) {
  if (NamesAFile(path)) return 1;
  PostError(4, kMsgNotAFileName, path ? path : "", nullptr);
  return 0;
}

}  // namespace cv
