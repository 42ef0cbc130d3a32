// Saving the objects of Oracle's relational SDO layers. An object lives in the rows of the
// layer's geometry table T_SDOGEOM that carry its id (SDO_GID, the value of the table's
// spatial column): a changed object has all those rows deleted and written again from the
// object, element by element, SDO_ORDCNT / 2 coordinate pairs a row; a deleted object or
// row has them deleted. Every value goes as a bound parameter and every name is quoted.
//
// A layer may also keep a spatial index table T_SDOINDEX whose rows (tiles) carry the
// object ids too. Deleting an object's tiles with its rows keeps that index right; the
// tiles of a new or changed object cannot be computed here, so such an object is refused
// on an indexed layer before anything is written, instead of leaving the index stale.
//
// The caller runs all of this inside its transaction and rolls it back on any failure.
#pragma once

#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "servers/oracle/sdo_relational_layer.h"
#include "servers/server_parameters.h"

namespace cv {

struct DbmsConnection;

struct SdoRelationalStatement {
  std::string sql;
  std::vector<ServerParameter> parameters;
};

// The quoted names of the layer's tables.
std::string SdoRelationalMainTable(const SdoRelationalLayer &layer);
std::string SdoRelationalGeometryTable(const SdoRelationalLayer &layer);
std::string SdoRelationalIndexTable(const SdoRelationalLayer &layer);

// The statements that make the rows of object id `gid` those of `object` (null or type
// none: no rows): unless `fresh` (an id no row holds yet), its rows deleted first, and its
// tiles too when the layer is `indexed`; then one INSERT a geometry row. False (message
// posted, nothing composed) for an object the rows cannot hold.
bool SdoRelationalObjectStatements(const SdoRelationalLayer &layer, const CoordSys &cs, double gid,
                                   const ObjectRecord *object, bool fresh, bool indexed,
                                   std::vector<SdoRelationalStatement> *out);

// The object saves of one table's save on one connection.
class SdoRelationalSave {
 public:
  SdoRelationalSave(DbmsConnection *c, const SdoRelationalLayer &layer, const CoordSys &cs, std::string table)
      : c_(c), layer_(layer), cs_(cs), table_(std::move(table)) {}

  // Whether an edited object (null or type none: deleted) can be saved; called for every
  // edited object before anything is written. False with the message posted.
  bool CheckObject(const ObjectRecord *object);
  // The object of the table's row meeting `keyCondition` (a condition of the row's key, as
  // the caller writes it for its own statements; its object id read from the row) written
  // as its geometry rows; null or type none removes them. `fresh` for a row just inserted:
  // no geometry rows may carry its id yet. False (message posted) when the row is not
  // there or has no id, the object cannot be held, or the server fails.
  bool WriteRow(const std::string &keyCondition, const ObjectRecord *object, bool fresh);
  // The geometry rows (and tiles) of the object of the row meeting `keyCondition` deleted,
  // before the row itself is: nothing when the row is gone or has no id.
  bool RemoveRow(const std::string &keyCondition);
  // The rows of object id `gid` written from `object`, as WriteRow does.
  bool Write(double gid, const ObjectRecord *object, bool fresh);

 private:
  bool Indexed(bool *indexed);
  // *found false when no row meets the condition; *hasId false for a NULL id.
  bool ObjectId(const std::string &keyCondition, double *gid, bool *found, bool *hasId);
  bool Run(const SdoRelationalStatement &statement);

  DbmsConnection *c_;
  SdoRelationalLayer layer_;
  CoordSys cs_;
  std::string table_;
  int indexed_ = -1;  // not probed yet
};

}  // namespace cv
