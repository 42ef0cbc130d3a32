// The objects of linked server tables: a link whose query reads one server table that the
// map catalog describes makes a mappable local table, each row carrying the object the
// server keeps for it (a PostGIS geometry, an object blob, X and Y columns), in the
// catalog's coordinate system and with its default styles.
#pragma once

#include <memory>
#include <string>

#include "servers/server_layer.h"
#include "servers/spatial/live_objects.h"
#include "servers/spatial/map_catalog.h"

namespace cv {

struct DbmsConnection;

struct LinkedObjects {
  bool mappable = false;
  ServerObjects objects;
  MapCatalogEntry entry;
  std::string owner, table;
  int items = 0;  // the trailing result columns the object is made from
};

// Describes the objects of the query's server table and gives the query to run for the
// rows: the object's own select items ("obj", the spatial or X/Y columns) leave the list,
// "*" stands for the table's other columns, and the columns the object is made from end
// the list. *stored is the query the link keeps: as given, with the spatial conditions
// of its WHERE text (obj within RECT(...)) in the server's own terms, so that a refresh
// reads the same rows. A table the catalog does not describe gives the query unchanged.
// False (message posted) when the server fails or a condition has no server form.
bool PrepareLinkedQuery(DbmsConnection *c, const std::string &query, LinkedObjects *out, std::string *run,
                        std::string *stored);
// The query a live table reads its rows' columns with: for a plain SELECT of a table the
// map catalog describes, the select items of its object leave the list ("*" stands for
// the table's other columns), as in a link, since the object comes with the row on its
// own; any other query as it is. What it read of the table's objects goes into
// *described (when given). False (message posted) when the server fails.
bool LiveColumnsQuery(DbmsConnection *c, const std::string &query, std::string *out,
                      std::shared_ptr<LinkedObjects> *described = nullptr);
// The maker of the appended rows' objects (the objects record must outlive the appends).
ServerRowObjects LinkedRowObjects(const LinkedObjects *objects);
// The statement that gives the new local table its map.
std::string LinkedMapStatement(const LinkedObjects &objects, const std::string &alias);
// The server's object of the row of one key (key condition written by the caller):
// *out null for a row without one; *found false when there is no such row.
bool ReadServerRowObject(DbmsConnection *c, const LinkedObjects &objects, const std::string &from,
                         const std::string &keyCondition, ObjectHandle *out, bool *found);

}  // namespace cv
