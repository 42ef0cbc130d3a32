// Tables read through the translator: any vector format GDAL/OGR reads (GeoPackage,
// GeoJSON, KML, GML, CSV, PostGIS ...), registered with Register Table ... Type "FME"
// and opened from that .TAB like any table. The .TAB keeps the link under "\FME\" keys
// (format, feature type, data source, flags, settings); every open, and every Fme Refresh
// Table, reads all features of the feature type into a local cache (a data file and a
// map file in the cache folder), which the table engine serves read-only (source kind 13).
//
// Settings are the translator's name/value texts in alternating order; a value may itself
// be a comma list of names and values. The value of a setting whose name holds
// "Password" is never written into a .TAB (it is blanked there) and the Open Table
// statements that carry one run without echo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "objects/object_record.h"
#include "render/style_records.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/formats/translator/translator_geometry.h"

namespace cv {

enum TranslatorMessage : unsigned {
  kResTranslatorLoading = 3308,       // ^0 table
};

// ---- Settings --------------------------------------------------------------------------------
// The search of a setting list (names at even positions; a trailing name without value is
// ignored). Exact: names equal, letter case aside. Otherwise a name containing the wanted
// text, or else a value containing it, which is split at "," and searched the same way.
// Found: true with the value and, when not exact, the full name that matched.
bool FindTranslatorSetting(const std::vector<std::string> &settings, const std::string &name, bool exact,
                           std::string *fullName, std::string *value);
// The password setting of a list ("Password" in any case inside a name).
bool FindPasswordSetting(const std::vector<std::string> &settings, std::string *fullName,
                         std::string *value);
// The settings with every password value blanked (in a pair, or inside a comma list):
// what may be stored or shown.
std::vector<std::string> SettingsWithoutPasswords(const std::vector<std::string> &settings);

// ---- The table definition ---------------------------------------------------------------------
struct FmeOpenRecord {
  std::string dataSource;
  std::string cacheFile;
  char alias[kTableNameSize] = "";
  CoordSys coordSys{};
  std::uint16_t coordSysSet = 0;
  std::uint16_t useColor = 0, relative = 0, database = 0, singleFile = 0;
  std::uint8_t styleFlags = 0;        // DefaultStyleFlags
  StyleSet styles{};
  std::string format;
  std::string featureType;
  std::vector<std::string> settings;  // setting texts, in order
};

// Fills the record from the "\FME\" keys, the coordinate system and the default styles;
// 0 when the format, feature type or data source is missing.
int ReadFmeMetadata(const MetadataNode *tree, FmeOpenRecord *record);
// Writes the keys (passwords blanked; a relative file source as its file name alone).
int WriteFmeMetadata(MetadataNode *tree, const FmeOpenRecord *record);
// The value after a name inside the setting texts of a database source (the character
// after the name separates); false for another source, a missing name or an empty value.
bool GetFmeSetting(const FmeOpenRecord &record, const char *name, std::string *value);
// Replaces that value in every text holding the name (database sources only).
bool SetFmeSetting(FmeOpenRecord *record, const char *name, const char *value);
// Blanks the "Password" value; whether one was found (never with integrated security).
bool FmeSourceNeedsPassword(FmeOpenRecord *record);

// ---- Schema ------------------------------------------------------------------------------------
struct TranslatorColumn {
  char name[kTableNameSize] = "";
  std::uint8_t type = 0;     // ValueTag
  std::int16_t width = 0;
  std::int16_t decimals = 0;
  std::string attribute;     // the translator's attribute name (UTF-8)
  int sourceField = -1;      // its position among the feature's values
};

struct TranslatorSchema {
  std::string featureType;
  std::vector<TranslatorColumn> columns;  // the one "blank" column when none maps
  bool placeholder = false;
  bool hasPoints = false, hasLines = false, hasAreas = false, hasText = false;
};

// The translator's type text of an attribute: "fme_varchar(40)", "fme_int32",
// "fme_decimal(12,3)" ... The mapping below reads these texts.
std::string TranslatorTypeText(int fieldKind, int width, int precision);
// One attribute's column: false when the type text maps to no column.
bool MapTranslatorType(const char *typeText, std::uint8_t *type, std::int16_t *width,
                       std::int16_t *decimals);
// Adds the geometry flags an "fme_geometry" value stands for.
void AddTranslatorGeometryFlags(const char *value, TranslatorSchema *schema);

// ---- Feature conversion ------------------------------------------------------------------------
// The colour of a fraction text "r,g,b" (each 0..1): 0x00RRGGBB.
std::uint32_t ParseFmeColor(const char *text);
// The object of a geometry in the table's coordinate system with the styles: a point,
// polyline, region, multipoint or collection; type 0 for none. 1 on success.
int ConvertTranslatorGeometry(const TranslatorGeometry &g, const CoordSys *cs, const StyleSet &styles,
                              ObjectHandle *object);

// A point feature that stands for a text (its style's label): a text object at the point
// with the string, the height in the data's units, the angle in degrees and the anchor
// (1..12: bottom, centre, top and baseline rows of left, centre and right). Type 0 (no
// object) for a feature that is no point or has no text. 1 on success.
int ConvertTranslatorText(const TranslatorGeometry &g, const std::string &text, double height, double angle,
                          int anchor, const CoordSys *cs, const FontStyle &font, ObjectHandle *object);

// ---- Tables ------------------------------------------------------------------------------------
// The Register Table statement's translator part (after Type "FME"): its clauses, then
// Into; writes the .TAB. 1 on success.
int RunRegisterTranslatorTable(const char *dataSet);
// Reloads an open translator table from its source; 311 when not open, 1870 when not a
// translator table.
int RefreshFmeTable(const char *alias);
// The feature types of a data set (1; 1877 when it has none, or why it does not open),
// and whether its format reads connections rather than files.
int ListTranslatorFeatureTypes(const std::string &format, const std::string &dataSet,
                               const std::vector<std::string> &settings, std::vector<std::string> *names,
                               bool *database);
// The formats the translator reads as tables (drivers of vector data).
std::vector<std::string> ReadableTranslatorFormats();
// The Fme Refresh Table statement.
int RunFmeStatement(int);
// The login of a database source whose settings hold no password (and no password was
// given when opening): shows the server, takes the user name (shown when known) and the
// password. 1 when confirmed. Installed by the commands layer (dialog 9600); without it
// the source is opened as its settings are.
using TranslatorLoginAsker = int (*)(const std::string &server, std::string *user, std::string *password);
void SetTranslatorLoginAsker(TranslatorLoginAsker asker);
// The login dialog (9600) as that asker, and its installation (the commands layer's).
int AskTranslatorLogin(const std::string &server, std::string *user, std::string *password);
void InstallTranslatorLoginDialog();
// Installs the open and load hooks, the metadata writer and the statement.
void InstallTranslatorTables();

}  // namespace cv
