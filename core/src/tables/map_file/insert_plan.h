// An object's insertion into a map file's index prepared ahead of it: the index is
// descended to the leaf the object goes to and the leaf asked of the memory without being
// read, so that it comes while other work goes on. The next insertion through the same
// session, of an object with the same rectangle and with nothing written to the file in
// between, takes the descent up where it stopped (the leaf is the one its own descent
// would choose); any other insertion makes its own.
#pragma once

#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "tables/rows/object_session.h"

namespace cv {

// 1 when a descent is kept for the session's next insertion.
int PlanMapInsert(MapWriteSession *s, MapFileState *st, const IntRect *mbr);

// The same for the object of a row that has none yet, changing nothing (a store other
// than a map file has nothing to prepare).
void PlanObjectWrite(ObjectWriteSession *session, const ObjectRecord *object);

}  // namespace cv
