// A live table over a relational SDO layer: its objects are read by a query of their own
// that joins the geometry table to the table's rows, so that the rows of one object, which
// come one after the other, make one object of one row of the table. The server filters
// nothing spatially; the objects are tested against the rectangle asked for here.
#pragma once

#include <string>

#include "objects/object_record.h"
#include "rect.h"

namespace cv {

struct DbmsConnection;
struct TableStorage;
struct CoordSys;

struct SdoRelationalLayer {
  std::string owner, table;  // unquoted
  std::string column;        // the table's column holding the object id (SDO_GID)
  std::string quote = "\"";
  int pairs = 0;             // coordinate pairs a geometry row
};

// The layer of owner.table on an "Oracle SDO Server" connection: *found false when the
// table has no layer table; false (message posted) when its SDO_ORDCNT is not an even
// count of 2 to 2 * kSdoRelationalMaxPairs + 1.
bool OpenSdoRelationalLayer(DbmsConnection *c, const std::string &owner, const std::string &table,
                            const std::string &column, SdoRelationalLayer *out, bool *found);

// The SELECT of the objects of a live table's rows: the key, the object id, SDO_ETYPE,
// SDO_ESEQ, SDO_SEQ and the coordinates, from the table's rows (its own condition and
// `condition` when given) joined to the geometry table, ordered by key, object, element
// and sequence. False for a query whose ORDER BY cannot be extended (a GROUP BY).
bool SdoRelationalObjectsSql(const SdoRelationalLayer &layer, const std::string &query, const std::string &key,
                             const std::string &condition, std::string *sql);

// Each object of the live table's rows meeting `condition` ("" all) whose bounds meet
// `rect` (null: every object) handed to take(row, object, context), which owns it then.
// False (message posted) on a server error, damaged rows, or when take answers false.
using SdoRelationalObjectTaker = bool (*)(std::int32_t row, ObjectHandle object, void *context);
bool ReadSdoRelationalObjects(TableStorage *storage, const SdoRelationalLayer &layer, const CoordSys &cs,
                              const StyleSet &styles, const std::string &condition, const IntRect *rect,
                              SdoRelationalObjectTaker take, void *context);

}  // namespace cv
