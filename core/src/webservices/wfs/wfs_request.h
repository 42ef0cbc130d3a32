// The request file of a WFS table (".xml" beside its ".TAB"): the server, the feature type
// and how it is fetched.
#pragma once

#include <string>
#include <vector>

namespace cv {

// One condition on a property's value: operator = <> < > <= >= or like (* and ? wild cards).
struct WfsFilterRow {
  std::string property, op, value;
  bool operator==(const WfsFilterRow &) const = default;
};

struct WfsRequest {
  std::string server;            // the service address
  std::string version = "1.0.0"; // the WFS version asked for
  std::string typeName;          // the feature type
  std::string srsName;           // the SRS the features are asked in (EPSG:n); empty: the type's own
  std::string geometryName;      // the geometry property (for transactions)
  int maxFeatures = 0;           // 0: all
  bool hasBbox = false;          // an extent filter, in srsName
  double bbox[4] = {0, 0, 0, 0};
  std::string coordSys;          // the table's CoordSys clause (its objects'); empty: srsName's own
  std::string styles;            // the table's default styles, packed (hex); empty: the session's
  std::vector<std::string> properties;  // the properties fetched; empty: all
  std::vector<WfsFilterRow> filters;    // all of which a feature must meet
};

// Reads the file; false (nothing posted) when it is missing or not a request.
bool ReadWfsRequest(const char *path, WfsRequest *out);
// Writes the file whole (beside it, then renamed over it); false when it cannot.
bool WriteWfsRequest(const char *path, const WfsRequest &request);
// The hidden request file the settings command registers a table's changed request from,
// beside the table: ".wfs-settings-<table>.xml". A process killed while it registers leaves
// it behind; RemoveWfsSettingsLeftover (at the table's next open and settings command)
// removes that one file of the table, never another.
std::string WfsSettingsRequestPath(const std::string &tabPath);
void RemoveWfsSettingsLeftover(const std::string &tabPath);
// The request as the file holds it, and back. The request's texts are in the system set;
// the file in the UTF-8 it declares (one of the system set's bytes, as older files are,
// is read as well).
std::string FormatWfsRequest(const WfsRequest &request);
bool ParseWfsRequest(const std::string &text, WfsRequest *out);
// The EPSG code of an SRS name ("EPSG:4326", "urn:ogc:def:crs:EPSG::4326", ".../EPSG/0/4326"), 0 none.
int WfsSrsCode(const std::string &srs);

}  // namespace cv
