// The metadata keys a grid's table keeps about how the grid was made: their readers on the
// read-only grid (over its table) and their writers on the writeable grid (over the open
// table named after the grid file).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "foundation/error_stack.h"
#include "rasters/grid_files.h"
#include "language/interpreter/interpreter.h"
#include "foundation/locale_format.h"
#include "foundation/numbers.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "foundation/res_string.h"
#include "tables/table_versions.h"
#include "foundation/value.h"

namespace cv {

namespace {
// Readers and writers share these paths, and they are stored in the tables themselves: after a
// change here, the keys of grids made earlier are no longer found.
constexpr const char *kKeyInterpolator = "\\Interpolator";
constexpr const char *kKeyVersion = "\\Interpolator\\Version";
constexpr const char *kKeySourceTable = "\\Interpolator\\Source Data\\Table";
constexpr const char *kKeySourcePermanent = "\\Interpolator\\Source Data\\Table\\Is Permanent";
constexpr const char *kKeySourceAlias = "\\Interpolator\\Source Data\\Table\\Alias";
constexpr const char *kKeyExpression = "\\Interpolator\\Source Data\\Expression";
constexpr const char *kKeyExpressionType = "\\Interpolator\\Source Data\\Expression Type";
constexpr const char *kKeyExpressionWidth = "\\Interpolator\\Source Data\\Expression Width";
constexpr const char *kKeyExpressionDecimals = "\\Interpolator\\Source Data\\Expression Decimal Width";
constexpr const char *kKeyIgnore = "\\Interpolator\\Source Data\\Ignore";
constexpr const char *kKeyGridType = "\\Interpolator\\Source Data\\Grid Type";
constexpr const char *kKeyClipTable = "\\Interpolator\\Source Data\\Clip Table";
constexpr const char *kKeyClipPermanent = "\\Interpolator\\Source Data\\Clip Table\\Is Permanent";
constexpr const char *kKeyClipAlias = "\\Interpolator\\Source Data\\Clip Table\\Alias";
constexpr const char *kKeyGridCoordSys = "\\Interpolator\\Source Data\\Grid Coordsys";
constexpr const char *kKeySpreadMethod = "\\Inflections\\Spread Method";
constexpr const char *kKeyRoundBy = "\\Inflections\\Round By";
constexpr const char *kKeyParameter = "\\Interpolator\\Parameter";
constexpr const char *kKeyLegendTitle = "\\Legend\\Title";
constexpr unsigned kResLegendTitle = 3067;  // ^0 table, ^1 expression
// The expression type whose decimals are fixed at 4, both on writing and on reading, whatever
// number is given or stored.
constexpr int kTagFloatType = 8;

// A key of the table read with at most limit characters; false when absent.
bool ReadKey(TableRecord *table, const char *key, int limit, char *out) {
  // The out buffer needs limit + 1 bytes, for the terminator. It is emptied before the read, but
  // left untouched when there is no table.
  if (!table) return false;
  out[0] = 0;
  return GetTableMetadata(table, key, limit + 1, out) != 0;
}

// True means that the key is there, not that it holds a number: text without leading digits gives
// 0. On false, out keeps the caller's value.
bool ReadInt(TableRecord *table, const char *key, long *out) {
  char text[32];
  if (!ReadKey(table, key, 15, text)) return false;
  *out = std::strtol(text, nullptr, 10);
  return true;
}
// The table a reference of the grid's table names (path key, alias key, permanence key).
TableRecord *OpenReferencedTable(TableRecord *gridTable, const char *pathKey, const char *aliasKey,
                                 const char *permanenceKey) {
  char flag[16], path[261], alias[32];
  // A reference without a permanence key counts as permanent, and the flag's letter case does not
  // matter.
  const bool permanent = !ReadKey(gridTable, permanenceKey, 15, flag) || strcasecmp(flag, "TRUE") == 0;
  if (!ReadKey(gridTable, pathKey, 260, path) || !path[0]) return nullptr;
  char name[kTableNameSize] = {};
  // A permanent table is known by its file. If it is not open yet, it is opened hidden and looked
  // up once more, since the name it got is needed for the record.
  if (permanent) {
    if (!FindJoinTableOfFile(path, name)) {
      std::string statement = "Open Table \"" + std::string(path) + "\" Hide";
      if (!RunStatementQuiet(statement.c_str(), 0)) {
        // A table that can't be opened is an ordinary outcome here, told by null alone, so the
        // errors of the attempt are dropped.
        ClearErrors();
        return nullptr;
      }
      if (!FindJoinTableOfFile(path, name)) return nullptr;
    }
  } else {
    // A table that is not permanent is sought only among the open tables, by its alias.
    if (!ReadKey(gridTable, aliasKey, 31, alias) || !alias[0]) return nullptr;
    std::snprintf(name, sizeof name, "%s", alias);
  }
  TableRecord *record = nullptr;
  if (!FindOpenTable(name, nullptr, &record) || !record) return nullptr;
  // An alias may by now belong to another table, so the file of the one found has to match the
  // stored path.
  if (!permanent) {
    char file[260] = {};
    GetTableFileName(record, file, sizeof file);
    if (strcasecmp(file, path) != 0) return nullptr;
  }
  return record;
}
// Replaces the value of a name already in the list, ignoring case, and otherwise appends it. Lists
// built this way hold each name once.
void SetParameter(std::vector<GridParameter> *list, const std::string &name, double value) {
  for (GridParameter &p : *list)
    if (strcasecmp(p.name.c_str(), name.c_str()) == 0) {
      p.value = value;
      return;
    }
  list->push_back({name, value});
}
}  // namespace

// Order does not matter, names compare without case and values must be exactly equal. As only a is
// walked, the equal sizes stand for the other direction, which holds while names within a list are
// distinct.
bool GridParametersEqual(const std::vector<GridParameter> &a, const std::vector<GridParameter> &b) {
  if (a.size() != b.size()) return false;
  for (const GridParameter &p : a) {
    bool found = false;
    for (const GridParameter &q : b)
      if (strcasecmp(p.name.c_str(), q.name.c_str()) == 0) {
        // The first entry of that name decides, so the search stops whether or not the value
        // matched.
        found = p.value == q.value;
        break;
      }
    if (!found) return false;
  }
  return true;
}

// ---- Readers --------------------------------------------------------------------------------------
bool CCVReadOnlyGrid::GetInterpolatorName(char *buffer, int size) {
  // The table is asked only while the member is empty; afterwards the kept name answers. A null
  // buffer merely tests whether there is a name.
  if (!interpolatorName_[0] && table_) ReadKey(table_, kKeyInterpolator, 63, interpolatorName_);
  if (!interpolatorName_[0]) return false;
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", interpolatorName_);
  return true;
}

bool CCVReadOnlyGrid::GetInterpolatorVersion(char *buffer, int size) {
  // Versions are held to three characters, the same length the writer cuts them to.
  if (!interpolatorVersion_[0] && table_) ReadKey(table_, kKeyVersion, 3, interpolatorVersion_);
  if (!interpolatorVersion_[0]) return false;
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", interpolatorVersion_);
  return true;
}

// Merges the stored parameters into the list without clearing it first: names already there take
// the stored value. False when not one parameter was found.
bool CCVReadOnlyGrid::ReadInterpolatorParameters(std::vector<GridParameter> *list) const {
  if (!table_ || !list) return false;
  MetadataEnum e{};
  if (!BeginMetadataEnum(table_, kKeyParameter, &e)) return false;
  bool any = false;
  while (NextMetadataEntry(&e)) {
    char key[257] = {}, text[257] = {};
    GetEnumMetadataKey(&e, sizeof key, key);
    GetEnumMetadataValue(&e, sizeof text, text);
    const char *slash = std::strrchr(key, '\\');
    // The name is the part after the last backslash, so a key ending in \Parameter\Radius gives
    // Radius. A key that ends with a backslash has no name and is passed over.
    const std::string name = slash ? slash + 1 : key;
    if (name.empty()) continue;
    double value = 0;
    ParseDouble(text, &value);
    SetParameter(list, name, value);
    any = true;
  }
  return any;
}

// Compares what the table stores with the name and version this object holds and with the caller's
// list. A name or version key missing from the table does not count as a change.
bool CCVReadOnlyGrid::HasInterpolatorChanged(const std::vector<GridParameter> &list) {
  char stored[64];
  if (ReadKey(table_, kKeyInterpolator, 63, stored) && strcasecmp(stored, interpolatorName_) != 0) return true;
  if (interpolatorVersion_[0] && ReadKey(table_, kKeyVersion, 3, stored) && std::strcmp(stored, interpolatorVersion_) != 0)
    return true;
  std::vector<GridParameter> read;
  // The result is not needed: with no stored parameters the list stays empty, and only an empty
  // list from the caller then equals it.
  ReadInterpolatorParameters(&read);
  return !GridParametersEqual(list, read);
}

// Here size includes the terminator, unlike the limit of ReadKey.
bool CCVReadOnlyGrid::ReadGridMetadata(const char *key, char *buffer, int size) const {
  if (!table_ || !key || !buffer || size <= 0) return false;
  return GetTableMetadata(table_, key, size, buffer) != 0;
}

bool CCVReadOnlyGrid::ReadInflectionSettings(int *spreadMethod, double *roundBy) const {
  char method[16], round[32];
  // Both keys are required; when either is missing, neither output is written.
  if (!ReadKey(table_, kKeySpreadMethod, 15, method) || !ReadKey(table_, kKeyRoundBy, 31, round)) return false;
  const long m = std::strtol(method, nullptr, 10);
  const auto shortValue = static_cast<std::int16_t>(std::clamp<long>(m, INT16_MIN, INT16_MAX));
  double r = 0;
  ParseDouble(round, &r);
  // A stored number out of range goes to the nearest method: 7 becomes 3 and -1 becomes 0.
  if (spreadMethod) *spreadMethod = std::clamp<int>(shortValue, 0, 3);
  if (roundBy) *roundBy = r;
  return true;
}

bool CCVReadOnlyGrid::ReadGridCoordSysText(char *buffer, int size) const {
  return ReadGridMetadata(kKeyGridCoordSys, buffer, size);
}

bool CCVReadOnlyGrid::ReadGridType(char *buffer, int size) const {
  return ReadGridMetadata(kKeyGridType, buffer, size);
}

// Fills what it can and returns false if a requested part, the type or the width is missing, so
// outputs may have been set even then. The expression and the decimals are looked for only when
// asked.
bool CCVReadOnlyGrid::ReadSourceExpression(char *buffer, int size, int *type, int *width, int *decimals) const {
  if (!table_) return false;
  bool ok = true;
  if (buffer && size > 0) {
    char text[257];
    if (ReadKey(table_, kKeyExpression, 256, text))
      std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
    else
      ok = false;
  }
  long t = 2, w = 0, d = 0;
  const bool haveType = ReadInt(table_, kKeyExpressionType, &t);
  const bool haveWidth = ReadInt(table_, kKeyExpressionWidth, &w);
  if (!haveType) t = 2;
  // Brought into range before it is used, as the decimals below depend on the type. A missing type
  // reads as 2.
  t = std::clamp<long>(t, 0, 17);
  if (type) *type = static_cast<int>(t);
  // Without a stored width the caller's value stays as it was.
  if (width && haveWidth) *width = static_cast<int>(std::clamp<long>(w, 0, 12));
  if (!haveType || !haveWidth) ok = false;
  if (decimals) {
    // The key must be present even for the type whose decimals are fixed, where its number is then
    // not used.
    if (!ReadInt(table_, kKeyExpressionDecimals, &d)) return false;
    *decimals = t == kTagFloatType ? 4 : static_cast<int>(std::clamp<long>(d, 0, 10));
  }
  return ok;
}

// The whole text has to be one number, with spaces allowed after it: "12 " is accepted, "12abc" is
// not. An absent key and an unusable text both give false.
bool CCVReadOnlyGrid::ReadIgnoreValue(Value *value) const {
  char text[257];
  if (!value || !ReadKey(table_, kKeyIgnore, 256, text)) return false;
  double number = 0;
  const char *end = ParseDouble(text, &number);
  // An end equal to the start means that no digits were read.
  if (!end || end == text) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  return SetValueFromDouble(number, kTagDecimal, value) != 0;
}

// May open the source table, hidden, as a side effect, and leaves it open for the caller.
TableRecord *CCVReadOnlyGrid::OpenInterpolatorSourceTable() {
  return table_ ? OpenReferencedTable(table_, kKeySourceTable, kKeySourceAlias, kKeySourcePermanent) : nullptr;
}

// Resolves the reference to a table, opening it hidden if need be, rather than returning the
// stored alias. The name is then the one the table has now, which can differ from that at the time
// of writing.
bool CCVReadOnlyGrid::GetClipTableName(char *buffer, int size) {
  TableRecord *clip = table_ ? OpenReferencedTable(table_, kKeyClipTable, kKeyClipAlias, kKeyClipPermanent) : nullptr;
  if (!clip) return false;
  SetClipTableNameField(clip->name);
  // Copied from the member just set, so the caller gets the name exactly as the object keeps it.
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", clipTableName_);
  return true;
}

// ---- Writers --------------------------------------------------------------------------------------
TableRecord *CCVWriteableGrid::GridTable() const {
  // A table set on the object comes first. Otherwise the grid file's name gives the table name,
  // and that table must be open: the writers below return false when this gives null.
  if (metadataTable_) return metadataTable_;
  char name[kTableNameSize] = {};
  TableNameFromPath(fileName_, name);
  TableRecord *record = nullptr;
  if (!FindOpenTable(name, nullptr, &record)) return nullptr;
  return record;
}

// Stops at the first key that can't be set, and the keys written before it stay. Stored parameters
// that are not in the list are not removed.
bool CCVWriteableGrid::WriteInterpolatorMetadata(const std::vector<GridParameter> &list, const char *name,
                                                 const char *version) {
  TableRecord *t = GridTable();
  if (!t) return false;
  char text[64];
  // A null name or version leaves the stored key as it is.
  if (name) {
    std::snprintf(text, sizeof text, "%s", name);
    if (!SetTableMetadata(t, kKeyInterpolator, text)) return false;
  }
  if (version) {
    // The size of 4 cuts the version to three characters, which is as much as
    // GetInterpolatorVersion reads back.
    std::snprintf(text, 4, "%s", version);
    if (!SetTableMetadata(t, kKeyVersion, text)) return false;
  }
  for (const GridParameter &p : list) {
    char key[kMetadataNameSize], value[64];
    // The name becomes the last part of the path, where ReadInterpolatorParameters takes it from;
    // it is cut to 63 characters.
    std::snprintf(key, sizeof key, "%s\\%.63s", kKeyParameter, p.name.c_str());
    // This form keeps six significant digits: 0.1234567 is stored as 0.123457.
    std::snprintf(value, sizeof value, "%g", p.value);
    if (!SetTableMetadata(t, key, value)) return false;
  }
  return true;
}

// Writes the source reference, the expression with its type, width and decimals, and last the
// legend title. A failure part way leaves the earlier keys in place.
bool CCVWriteableGrid::WriteInterpolatorSourceMetadata(TableRecord *source, const char *expression, int type,
                                                       int width, int decimals, const Value *ignore,
                                                       const char *gridType) {
  TableRecord *t = GridTable();
  if (!t || !source) return false;
  if (!WriteTableReference(source, kKeySourceTable, kKeySourceAlias, kKeySourcePermanent)) return false;
  char text[257];
  // A null expression is stored as empty text, so the key exists and ReadSourceExpression can find
  // it.
  std::snprintf(text, sizeof text, "%s", expression ? expression : "");
  if (!SetTableMetadata(t, kKeyExpression, text)) return false;
  char number[16];
  std::snprintf(number, sizeof number, "%d", type);
  if (!SetTableMetadata(t, kKeyExpressionType, number)) return false;
  std::snprintf(number, sizeof number, "%d", width);
  if (!SetTableMetadata(t, kKeyExpressionWidth, number)) return false;
  std::snprintf(number, sizeof number, "%d", type == kTagFloatType ? 4 : decimals);
  if (!SetTableMetadata(t, kKeyExpressionDecimals, number)) return false;
  // Without an ignore value nothing is written, and a key stored earlier remains.
  if (ignore) {
    char value[64] = {};
    ValueToText(ignore, value, sizeof value, -1);
    if (!SetTableMetadata(t, kKeyIgnore, value)) return false;
  }
  if (gridType && !SetTableMetadata(t, kKeyGridType, gridType)) return false;
  // The title is built from the source table's name and the expression as cut above, then limited
  // to 255 characters.
  std::string title = ExpandResText(kResLegendTitle, {source->name, text});
  if (title.size() > 255) title.resize(255);
  return SetTableMetadata(t, kKeyLegendTitle, title.c_str()) != 0;
}

bool CCVWriteableGrid::WriteInflectionMetadata(int spreadMethod, double roundBy) {
  TableRecord *t = GridTable();
  if (!t) return false;
  char method[16], round[32];
  std::snprintf(method, sizeof method, "%d", spreadMethod);
  FormatDoubleDefault(roundBy, round, sizeof round);
  // The second key is written only if the first was, and ReadInflectionSettings needs both.
  return SetTableMetadata(t, kKeySpreadMethod, method) && SetTableMetadata(t, kKeyRoundBy, round);
}

bool CCVWriteableGrid::WriteGridCoordSysMetadata(const CoordSys &cs) {
  TableRecord *t = GridTable();
  if (!t) return false;
  char clause[301] = {};
  CoordSysToText(&cs, clause, sizeof clause, cs.projectionType == kProjNonEarth ? 1 : 0);
  return SetTableMetadata(t, kKeyGridCoordSys, clause) != 0;
}

// The counterpart of OpenReferencedTable: the three keys written here are the ones it resolves.
// The source table and the clip table each pass their own set.
bool CCVWriteableGrid::WriteTableReference(TableRecord *table, const char *pathKey, const char *aliasKey,
                                           const char *permanenceKey) {
  TableRecord *t = GridTable();
  if (!t || !table) return false;
  const bool permanent = IsBaseTable(table) != 0;
  char name[32] = {};
  std::snprintf(name, sizeof name, "%s", table->name);
  char path[260] = {};
  GetTableFileName(table, path, sizeof path);
  // Written as TRUE or FALSE, the text the reader compares with; it decides whether the table is
  // later sought by file or by alias.
  if (permanenceKey && !SetTableMetadata(t, permanenceKey, permanent ? "TRUE" : "FALSE")) return false;
  // The path is written for both kinds: a permanent table is opened by it, and for any other the
  // reader checks the table found by alias against it.
  if (!SetTableMetadata(t, pathKey, path)) return false;
  // Only a table that is not permanent needs its alias; an alias stored earlier is left alone for
  // a permanent one, as the reader does not look at it.
  if (!permanent && aliasKey && !SetTableMetadata(t, aliasKey, name)) return false;
  return true;
}

// Uses the keys GetClipTableName reads. A null clip table gives false with nothing written.
bool CCVWriteableGrid::WriteClipTableMetadata(TableRecord *clipTable) {
  return WriteTableReference(clipTable, kKeyClipTable, kKeyClipAlias, kKeyClipPermanent);
}

}  // namespace cv
