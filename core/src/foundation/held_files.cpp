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

namespace {

// The handle holding the file at the path, as FindVFileOfFile tells it; `present` says
// whether the name is there as written, and then `target` holds the look at it (a writer's
// next question, whether the file is marked read-only, is told from the same look).
int FindHolder(const char *path, struct stat *target, bool *present) {
  // The file there as written (mostly: a workspace saved over, a table written again) is
  // told by the look at it that the comparison below needs; only a name not there as
  // written is looked for in another letter case.
  FileRecord record;
  char full[kMaxPath];
  bool stated = false;
  if (MakePresentFileRecord(path, &record, 0)) {
    FileRecordPath(&record, full);
    stated = StatFile(full, target) == 0;
  }
  *present = stated;
  if (!stated && !MakeFileRecord(path, &record, 0)) return 0;
  if (const int same = FindVFileByRecord(record)) return same;
  std::vector<VFileEntry> &table = VFileTable();
  // The same file under a name written otherwise (the letter case of its extension, a
  // link, "./"): the file on disk decides.
  if (!stated) {
    FileRecordPath(&record, full);
    if (StatFile(full, target) != 0) return 0;
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    const VFileEntry &e = table[i];
    if (!(e.flags & kVFileInUse) || !e.name) continue;
    // A handle open on its file holds the file it opened, known from the open: its name is
    // not looked up again (an exit's workspace is checked against every file of the tables
    // left open).
    if ((e.descriptor >= 0 || e.stream) && (e.device || e.inode)) {
      if (e.device == static_cast<std::uint64_t>(target->st_dev) && e.inode == static_cast<std::uint64_t>(target->st_ino))
        return static_cast<int>(i) + kVFileFirstHandle;
      continue;
    }
    char other[kMaxPath];
    FileRecordPath(e.name, other);
    struct stat st {};
    if (StatFile(other, &st) == 0 && st.st_dev == target->st_dev && st.st_ino == target->st_ino)
      return static_cast<int>(i) + kVFileFirstHandle;
  }
  return 0;
}

// A regular file whose mode lets nobody write it.
bool MarkedReadOnly(const struct stat &st) {
  return S_ISREG(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

}  // namespace

int FindVFileOfFile(const char *path) {
  struct stat target {};
  bool present = false;
  return FindHolder(path, &target, &present);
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
  if (StatFile(full, &st) != 0 || !MarkedReadOnly(st)) return false;
  PostError(4, kMsgFileReadOnlyKept, path, nullptr);
  return true;
}

bool RefuseHeldOrReadOnlyFile(const char *path) {
  if (!path) return false;
  struct stat st {};
  bool present = false;
  if (FindHolder(path, &st, &present)) {
    PostError(4, kMsgFileAlreadyOpen, path, nullptr);
    return true;
  }
  // A name not there as written is no file marked read-only: a new one is made.
  if (!present || !MarkedReadOnly(st)) return false;
  PostError(4, kMsgFileReadOnlyKept, path, nullptr);
  return true;
}

}  // namespace cv
