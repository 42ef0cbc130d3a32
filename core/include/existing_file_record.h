// A file looked for by its kind and, when it is there, its record: the one lookup both take.
#pragma once

#include "paths.h"

namespace cv {

// 1 with the record made when the file of that kind exists (as FileExistsAsKind tells);
// 0 when it does not or the path is refused.
int MakeExistingFileRecord(const char *path, FileRecord *record, int kind);

}  // namespace cv
