// A file looked for by its kind and, when it is there, its record: the one lookup both take.
#pragma once

#include "foundation/paths.h"

namespace cv {

// 1 with the record made when the file of that kind exists (as FileExistsAsKind tells);
// 0 when it does not or the path is refused.
int MakeExistingFileRecord(const char *path, FileRecord *record, int kind);
// The record of a file the caller has just seen at the path as written (a support file
// found in a folder): made without looking for it again. 0 for a kind that forces its
// extension, or a path refused.
int MakePresentFileRecord(const char *path, FileRecord *record, int kind);
// A handle of the file a record just made names (as NewVFileHandleCore makes one from a
// path), without looking for the file again; 0 when `checkOpen` finds it open already.
int NewVFileHandleOfRecord(const FileRecord &record, int checkOpen);

}  // namespace cv
