// Whether some part of the system holds a file (held_files.h): a handle of the virtual
// file table names it, by its name or by the file that name finds on disk.
#include "foundation/held_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/existing_file_record.h"
#include "foundation/message_ids.h"
#include "foundation/paths.h"
#include "foundation/vfile.h"
#include "foundation/vfile_internal.h"

namespace cv {

int FindVFileOfFile(const char *path) {
  // The file there as written (mostly: a workspace saved over, a table written again) is
  // told by the look at it that the comparison below needs; only a name not there as
  // written is looked for in another letter case.
  FileRecord record;
  char full[kMaxPath];
  struct stat target {};
  bool stated = false;
  if (MakePresentFileRecord(path, &record, 0)) {
    FileRecordPath(&record, full);
    stated = StatFile(full, &target) == 0;
  }
  if (!stated && !MakeFileRecord(path, &record, 0)) return 0;
  if (const int same = FindVFileByRecord(record)) return same;
  std::vector<VFileEntry> &table = VFileTable();
  // The same file under a name written otherwise (the letter case of its extension, a
  // link, "./"): the file on disk decides.
  if (!stated) {
    FileRecordPath(&record, full);
    if (StatFile(full, &target) != 0) return 0;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const VFileEntry &e = table[i];
    if (!(e.flags & kVFileInUse) || !e.name) continue;
    // A handle open on its file holds the file it opened, known from the open: its name is
    // not looked up again (an exit's workspace is checked against every file of the tables
    // left open).
    if ((e.descriptor >= 0 || e.stream) && (e.device || e.inode)) {
      if (e.device == static_cast<std::uint64_t>(target.st_dev) && e.inode == static_cast<std::uint64_t>(target.st_ino))
        return static_cast<int>(i) + kVFileFirstHandle;
      continue;
    }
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

bool RefuseReadOnlyFile(const char *path) {
  char full[kMaxPath];
  FileRecord record;
  if (!path || !MakePresentFileRecord(path, &record, 0)) return false;
  FileRecordPath(&record, full);
  struct stat st {};
  if (StatFile(full, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) return false;
  PostError(4, kMsgFileReadOnlyKept, path, nullptr);
  return true;
}

}  // namespace cv
