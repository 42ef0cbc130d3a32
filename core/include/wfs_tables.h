// WFS tables (core/src/webservices/wfs): a table whose rows and objects are a local cache
// of one feature type of a Web Feature Service, its request in a ".xml" file beside the
// ".TAB".
#pragma once

namespace cv {

// Register Table "request.xml" Type "WFS" ... Into "table.TAB": fetches the features the
// request file names and writes the table's files. 1, or 0 with the failure posted.
// Editable: the feature ids are kept beside it (".fid") when the server takes transactions.
int RegisterWfsTable(const char *requestPath, const char *tabPath, bool editable);
// Whether the WFS table whose definition file is open under the handle keeps feature ids.
bool IsEditableWfsTableFile(int tabFile);
// Installs the saver that sends a WFS table's edits to its server as one transaction.

// Replaces an open WFS table's rows and objects by the server's current features. The
// features are fetched first; a failed fetch leaves the table as it was. 1 or 0 posted.
int RefreshWfsTableFeatures(const char *tableName);
// Whether the open table is a WFS table.
bool IsWfsTableName(const char *tableName);

}  // namespace cv
