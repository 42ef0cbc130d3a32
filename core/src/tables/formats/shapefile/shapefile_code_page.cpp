// The character set of a shapefile's attributes: its ".cpg" file holds one code-page
// name ("UTF-8", "1252", "8859-1" ...), as the tools that write shapefiles put it
// beside the ".dbf". A shapefile without one, or with a name that names no set with a
// converter here, keeps the caller's default.
#include <cstring>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "tables/formats/shapefile/shapefile_tables.h"
#include "foundation/vfile.h"

namespace cv {

int ReadShapefileCharset(const char *path) {
  if (!path || !*path) return -1;
  char cpg[kMaxPath];
  strcpyn(cpg, path, sizeof cpg);
  ReplaceExtension(cpg, ".cpg");
  if (CheckFileAccess(cpg, 0) != 0) {
    char found[kMaxPath];
    if (!FindPathIgnoringCase(cpg, found, sizeof found)) return -1;
    strcpyn(cpg, found, sizeof cpg);
  }
  const int file = NewVFileHandleUnchecked(cpg, kKindNone);
  if (!file) {
    ClearErrors();
    return -1;
  }
  char text[128] = {};
  int n = -1;
  if (VFileOpenBinary(file, kVFileRead, nullptr) >= 0) {
    n = VFileRead(file, text, static_cast<int>(sizeof text) - 1);
    VFileClose(file);
  }
  VFileFree(file);
  if (n <= 0) {
    ClearErrors();
    return -1;
  }
  text[n] = 0;
  // The name is the first line; a byte-order mark before it is not part of it.
  char *name = text;
  if (std::strncmp(name, "\xEF\xBB\xBF", 3) == 0) name += 3;
  name[std::strcspn(name, "\r\n")] = 0;
  return CharsetFromCodePageName(name);
}

}  // namespace cv
