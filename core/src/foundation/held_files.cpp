// Whether some part of the system holds a file (held_files.h): a handle of the virtual
// file table names it, by its name or by the file that name finds on disk.
#include "foundation/held_files.h"

#include <sys/stat.h>

#include <vector>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/vfile_internal.h"

namespace cv {

int FindVFileOfFile(const char *path) {
  if (const int handle = FindVFileByPath(path, 0)) return handle;
  // The same file under a name written otherwise (the letter case of its extension, a
  // link, "./"): the file on disk decides.
  FileRecord record;
  if (!MakeFileRecord(path, &record, 0)) return 0;
  char full[kMaxPath];
  FileRecordPath(&record, full);
  struct stat target {};
  if (StatFile(full, &target) != 0) return 0;
  std::vector<VFileEntry> &table = VFileTable();
  for (std::size_t i = 0; i < table.size(); ++i) {
    const VFileEntry &e = table[i];
    if (!(e.flags & kVFileInUse) || !e.name) continue;
    char other[kMaxPath];
    FileRecordPath(e.name, other);
    struct stat st {};
    if (StatFile(other, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
      return static_cast<int>(i) + kVFileFirstHandle;
  }
  return 0;
}

bool RefuseHeldFile(const char *path) {
  if (!FindVFileOfFile(path)) return false;
  PostError(4, kMsgFileAlreadyOpen, path, nullptr);
  return true;
}

}  // namespace cv
