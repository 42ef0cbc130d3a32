// WFS tables (core/src/webservices/wfs): a table whose rows and objects are a local cache
// of one feature type of a Web Feature Service, its request in a ".xml" file beside the
// ".TAB".
#pragma once

#include <cstdint>

#include "coordsys/coordsys.h"
#include "render/style_records.h"

namespace cv {

// Whether the WFS table whose definition file is open under the handle keeps feature ids;
// asked as the table opens, which also removes the hidden request file a settings command
// killed while it registered the table left beside it.
bool IsEditableWfsTableFile(int tabFile);
// Installs the saver that sends a WFS table's edits to its server as one transaction.

// The clauses of WFS Refresh Table: Using Map (the map window's extent becomes the
// request's extent filter), CoordSys (the table's objects, asked of the server by the
// system's EPSG code) and the default styles (symbol 8, line pen 4, region pen 2, brush 1).
struct WfsRefreshClauses {
  long mapWindow = 0;  // 0: no Using Map
  bool coordSysSet = false;
  CoordSys coordSys{};
  std::uint8_t styleFlags = 0;
  StyleSet styles{};
};
// The system and default styles of a WFS table as its statements give them, in any order,
// each at most once: [CoordSys ...] [Symbol (...)] [LineStyle Pen (...)] [RegionStyle Pen
// (...) Brush (...)]; the list ends at any other word. 1, or 0 with the clause's error.
int ParseWfsTableDefaults(WfsRefreshClauses *clauses);
// Register Table "request.xml" Type "WFS" [Charset c] [defaults] [Editable] Into
// "table.TAB": fetches the features the request file names and writes the table's files
// (the request beside them with the clauses' system and styles taken in, as WFS Refresh
// Table takes them). 1, or 0 with the failure posted; a clause that cannot be taken refuses
// the statement before anything is fetched. Editable: the feature ids are kept beside it
// (".fid") when the server takes transactions.
int RegisterWfsTable(const char *requestPath, const char *tabPath, bool editable,
                     const WfsRefreshClauses *clauses = nullptr);
// Replaces an open WFS table's rows and objects by the server's current features, after
// the clauses were taken into its request. The features are fetched first; a refused
// clause or a failed fetch leaves the table and its files as they were. 1 or 0 posted.
int RefreshWfsTableFeatures(const char *tableName, const WfsRefreshClauses *clauses = nullptr);
// Whether the open table is a WFS table.
bool IsWfsTableName(const char *tableName);

}  // namespace cv
