// The features of a WFS table's feature type: described and fetched through the
// web-service library's WFS client, kept in memory, then written as the table's cache.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "render/style_records.h"
#include "tables/table_record.h"
#include "webservices/wfs/wfs_request.h"

namespace cv {

// A feature delivering more properties than this is refused.
constexpr int kMostWfsProperties = 250;

struct WfsColumn {
  std::string property;  // the property's name as the server gives it
  unsigned type = 0;     // ValueTag: Char, Integer, LargeInt, Float, Date, Logical
  int width = 0;         // Char: the declared length, 0 when none (then measured)
};

struct WfsFeature {
  std::string fid;
  std::vector<std::string> values;  // per column
  std::vector<bool> present;
  std::vector<std::uint8_t> wkb;
};

struct WfsFetch {
  std::vector<WfsColumn> columns;
  std::map<std::string, int> byProperty;  // property name -> column
  std::vector<WfsFeature> features;
  std::vector<int> widths;  // per column: the longest text delivered
  bool refused = false;     // a feature was refused (posted)
  std::string geometryName; // the type's first geometry property
  std::vector<std::string> only;  // the properties that take columns; empty: all
};

// The column type (a ValueTag) of a property's schema type; 0 for one that takes no column.
unsigned WfsValueType(const char *schemaType);
// The columns of a feature type's description: one per property whose type is a value;
// geometry and other properties take no column (and leave none behind).
void AddWfsColumn(WfsFetch *fetch, const char *name, const char *type, int length);
// One delivered feature: its values go to the columns of their properties, values of
// properties without a column are dropped; more than kMostWfsProperties properties are
// refused with a message. False when refused.
bool AddWfsFeature(WfsFetch *fetch, const char *fid, int count, const char *const *names,
                   const char *const *values, const std::uint8_t *wkb, int wkbSize);
// The Char width of column k: the declared length, else the longest text (1 to 254).
int WfsCharWidth(const WfsFetch &fetch, std::size_t k);

// The host of a server's address, as the progress meter names it (the whole address, its
// scheme, path and query, would not fit the message line; a password is never shown).
std::string WfsServerHost(const std::string &server);
// Describes and fetches the request's features. 0 with the failure posted.
int FetchWfsFeatures(const WfsRequest &request, WfsFetch *out);
// The default styles a request file keeps, packed as hex text, and back (false: damaged).
std::string PackWfsStyles(const StyleSet &styles);
bool UnpackWfsStyles(const std::string &hex, StyleSet *styles);
// The coordinate system of a WFS table's objects: the request's CoordSys clause, else the
// system of the SRS the features are asked in. 0 with the failure posted.
int WfsTableCoordSys(const WfsRequest &request, CoordSys *cs);

// The feature ids of the fetched rows (row k + 1 is feature k) saved at path.
bool SaveWfsFeatureIds(const WfsFetch &fetch, const std::string &path);
// Writes the fetched features as a WFS table's files at tab: its .TAB typed WFS, rows and
// objects, the request file beside it and, withIds, the feature-id file. The set replaces
// the files there whole or not at all, also when the process is killed on the way (the
// next open of the table finishes or takes back the moves). 0 with the failure posted.
// columns, when given, are the open table's own (a refresh keeps them; texts are cut to them).
int WriteWfsCache(const WfsFetch &fetch, const WfsRequest &request, const char *tab, bool withIds,
                  const std::vector<FieldDef> *columns = nullptr);

}  // namespace cv
