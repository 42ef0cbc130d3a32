// Matching the columns of a geocode job to the tables' columns.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "coordsys/coordsys.h"
#include "interchange/interchange_file.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "queries/queries.h"
#include "foundation/res_string.h"
#include "tables/metadata/table_metadata.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "webservices/dialogs/geocode_columns.h"

namespace cv {

namespace {

// Pairs the columns of a geocode job with those of its input and output tables. ResetInputColumns
// and ResetOutputColumns empty the job's choices, load what the table's metadata holds, and guess
// from the candidate names only when nothing was stored. Stored names and guesses both go through
// FindColumnByName, which applies the field's filter. The tables kCandidates and kKeys share one
// index order with the loops over the fields, so a new field has to go into both at the same
// place; the input's result code needs a translated index.
const ColumnCandidate kFirm[] = {{"FIRM", false}, {"BUSINESS", false}, {"COMPANY", false}};
const ColumnCandidate kStreet[] = {{"STREET", false}, {"ADDRESS", false}, {"ADDR", false},
                                   {"ADDRESS1", false}};
const ColumnCandidate kStreet2[] = {{"STREET2", false}, {"ADDRESS2", false}, {"ADDR2", false}};
const ColumnCandidate kMunicipality[] = {{"CITY", false}, {"TOWN", false}};
const ColumnCandidate kSecondarySubdivision[] = {{"COUNTY", false}, {"CNTY", false}};
// ST is marked exact because as a part it would also be found in STREET or COST. The county names
// come last, so they serve only when the same pass finds no STATE or ST.
const ColumnCandidate kSubdivision[] = {{"STATE", false}, {"ST", true}, {"COUNTY", false},
                                        {"CNTY", false}};
const ColumnCandidate kPostal[] = {{"ZIPCODE", false}, {"ZIP", false}, {"POSTCODE", false},
                                   {"POST", false}, {"CODE", false}};
const ColumnCandidate kSecondaryPostal[] = {{"ZIP4", false}, {"ZIPPLUS4", false}, {"PLUS4", false}};
const ColumnCandidate kMunicipalitySubdivision[] = {{"URB", false}, {"LOCALITY", false}};
const ColumnCandidate kCountry[] = {{"COUNTRY", false}};
const ColumnCandidate kResult[] = {{"GEORESULT", false}, {"RESULT", false}};
// Y, like X below, is exact because a single letter also turns up inside other names, such as
// CITY.
const ColumnCandidate kLatitude[] = {{"LATITUDE", false}, {"LAT", false}, {"YCOORD", false},
                                     {"Y", true}};
const ColumnCandidate kLongitude[] = {{"LONGITUDE", false}, {"LONG", false}, {"XCOORD", false},
                                      {"X", true}};

struct CandidateList {
  const ColumnCandidate *list;
  int count;
};
#define LIST(a) {a, static_cast<int>(sizeof(a) / sizeof(a[0]))}
// By address field (GeocodeField order), then result code, latitude, longitude.
const CandidateList kCandidates[] = {
    LIST(kFirm),         LIST(kStreet),           LIST(kStreet2),
    LIST(kMunicipality), LIST(kSecondarySubdivision), LIST(kSubdivision),
    LIST(kPostal),       LIST(kSecondaryPostal),  LIST(kMunicipalitySubdivision),
    LIST(kCountry),      LIST(kResult),           LIST(kLatitude),
    LIST(kLongitude),
};
#undef LIST

// Metadata key texts: input (0 for none) and output, by the same order.
struct MetadataKeys {
  unsigned input, output;
};
// The ids do not follow the row order throughout, so they are listed rather than computed. A 0
// means that nothing is stored: the fifth row, the county column by kCandidates, is skipped in
// both directions, and latitude and longitude have output keys only.
const MetadataKeys kKeys[] = {
    {7271, 7281}, {7272, 7282}, {7273, 7283}, {7274, 7284}, {0, 0},    {7275, 7285}, {7276, 7286},
    {7277, 7287}, {7279, 7289}, {7278, 7288}, {7280, 7293}, {0, 7292}, {0, 7291},
};
constexpr unsigned kKeyCreatePoints = 7290;

const char *const kInPrefix = "In";
const char *const kOutPrefix = "Out";

bool ContainsNoCase(const char *text, const char *part) {
  std::string t(text), p(part);
  for (char &c : t) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
  for (char &c : p) c = static_cast<char>(CharToUpper(static_cast<unsigned char>(c)));
  return t.find(p) != std::string::npos;
}

bool HasNoColumns(TableRecord *table) { return !table || table->tableType == kTableRaster; }

int ColumnCount(TableRecord *table) {
  const TableListProvider &p = GetTableListProvider();
  return p.columnCount ? p.columnCount(table) : 0;
}

void CopyText(char *out, int size, const char *text) {
  if (!out || size <= 0) return;
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text);
}

// The input text index of a field (the result code lies after the country code).
int InputText(int field) { return field == kGeoInNumberResultCode ? kGeoInResultCode : field; }

}  // namespace

ColumnPredicate GeocodeInputFilter(int field) {
  return field == kGeoPostalCode || field == kGeoSecondaryPostalCode ? IsCharOrIntegerColumn
                                                                     : IsCharColumn;
}
ColumnPredicate GeocodeOutputFilter(int field) {
  if (field == kGeoPostalCode || field == kGeoSecondaryPostalCode) return IsUpdatableCharOrIntegerColumn;
  if (field == kGeoOutLatitude || field == kGeoOutLongitude) return IsUpdatableFloatColumn;
  return IsUpdatableCharColumn;
}

// The number is set to 0 before anything can fail, while nameOut keeps its content on a miss. In
// the inexact case prefix and name may stand anywhere and in either order: with prefix Out,
// Result_Out matches RESULT. The prefix is found inside words as well, so MAIN_ADDRESS counts as
// having In, and ROUTE_CITY is refused when Out is excluded.
bool FindColumnByName(const char *prefix, const char *excluded, const char *name, bool exact,
                      TableRecord *table, ColumnPredicate filter, char *nameOut, int size,
                      std::int16_t *numberOut) {
  if (numberOut) *numberOut = 0;
  if (!table) table = GetSelectionTable();
  if (HasNoColumns(table) || !name) return false;
  const TableListProvider &p = GetTableListProvider();
  if (!p.describeColumn) return false;
  const std::string whole = std::string(prefix ? prefix : "") + name;
  const int count = ColumnCount(table);
  for (int i = 0; i < count; ++i) {
    DialogColumnInfo info;
    p.describeColumn(table, i, &info);
    if (filter && !filter(&info)) continue;
    bool hit;
    if (exact) {
      hit = StringsEqualNoCase(info.name, whole.c_str()) != 0;
    } else {
      hit = ContainsNoCase(info.name, name) && (!prefix || ContainsNoCase(info.name, prefix)) &&
            !(excluded && *excluded && ContainsNoCase(info.name, excluded));
    }
    if (!hit) continue;
    CopyText(nameOut, size, info.name);
    // The provider counts columns from 0, the job and the metadata from 1, which leaves 0 to mean
    // none.
    if (numberOut) *numberOut = static_cast<std::int16_t>(i + 1);
    return true;
  }
  return false;
}

bool GuessColumn(TableRecord *table, ColumnPredicate filter, const char *prefix,
                 const char *excluded, const ColumnCandidate *candidates, int count,
                 char *nameOut, int size, std::int16_t *numberOut) {
  // With columns ShipCity and City, City wins for the input municipality although it comes second:
  // pass 1 finds it by its whole name before pass 3 would accept a part. With ShipCity alone,
  // passes 0 to 2 fail and pass 3 takes it. For a candidate marked exact, passes 2 and 3 repeat
  // the first two and find nothing new.
  for (int pass = 0; pass < 4; ++pass) {
    for (int i = 0; i < count; ++i) {
      const ColumnCandidate &c = candidates[i];
      const char *p = pass == 0 || pass == 2 ? prefix : nullptr;
      const bool exact = pass < 2 ? true : c.exact;
      if (FindColumnByName(p, excluded, c.name, exact, table, filter, nameOut, size, numberOut))
        return true;
    }
  }
  return false;
}

// Each field is guessed on its own, so one column can serve two: a table whose only such column is
// COUNTY gives it to both subdivisions. A miss leaves the text as it was, which is why the job's
// columns are emptied first.
void GuessInputColumns(GeocodeJob *job) {
  for (int f = 0; f < kGeoInputNumberCount; ++f) {
    const int text = InputText(f);
    GuessColumn(job->inputTable, GeocodeInputFilter(f), kInPrefix, kOutPrefix,
                kCandidates[f].list, kCandidates[f].count, job->inputColumns[text],
                kGeocodeColumnSize, &job->inputNumbers[f]);
  }
}

void GuessOutputColumns(GeocodeJob *job) {
  for (int f = 0; f < kGeoOutputTextCount; ++f)
    GuessColumn(job->outputTable, GeocodeOutputFilter(f), kOutPrefix, kInPrefix,
                kCandidates[f].list, kCandidates[f].count, job->outputColumns[f],
                kGeocodeColumnSize, &job->outputNumbers[f]);
}

namespace {

// Writes values such as "City 3". A field without a column is written as well, as a blank and 0.
// The 16 extra bytes have room for the blank, up to six characters of number and the final zero.
void SaveKey(TableRecord *table, unsigned key, const char *name, int number) {
  char value[kGeocodeColumnSize + 16];
  std::snprintf(value, sizeof value, "%s %hd", name, static_cast<short>(number));
  SetTableMetadata(table, LoadResString(key), value);
}

// True means that the key was read, not that its column still exists; a stored choice of no column
// thus also counts as found and keeps the guessing from running.
bool LoadKey(TableRecord *table, unsigned key, char *name, std::int16_t *number,
             ColumnPredicate filter) {
  char value[kMetadataChunk + 1];
  if (!GetTableMetadata(table, LoadResString(key), sizeof value, value)) return false;
  ParseColumnMetadataValue(value, table, name, kGeocodeColumnSize, number, filter);
  return true;
}

}  // namespace

void SaveInputColumnsMetadata(TableRecord *table, const GeocodeJob &job) {
  if (!GetTableMetadataTree(table, 0)) return;
  for (int f = 0; f < kGeoInputNumberCount; ++f) {
    // kKeys is in output order, so the input's result code is looked up at the output's index,
    // while its text and number use the input's own.
    if (!kKeys[f == kGeoInNumberResultCode ? kGeoOutResultCode : f].input) continue;
    SaveKey(table, kKeys[f == kGeoInNumberResultCode ? kGeoOutResultCode : f].input,
            job.inputColumns[InputText(f)], job.inputNumbers[f]);
  }
}

void SaveOutputColumnsMetadata(TableRecord *table, const GeocodeJob &job) {
  if (!GetTableMetadataTree(table, 0)) return;
  for (int f = 0; f < kGeoOutputTextCount; ++f) {
    if (!kKeys[f].output) continue;
    SaveKey(table, kKeys[f].output, job.outputColumns[f], job.outputNumbers[f]);
  }
  SetTableMetadata(table, LoadResString(kKeyCreatePoints), job.options.createPoints ? "1" : "0");
}

bool LoadInputColumnsMetadata(TableRecord *table, GeocodeJob *job) {
  bool found = false;
  for (int f = 0; f < kGeoInputNumberCount; ++f) {
    const unsigned key = kKeys[f == kGeoInNumberResultCode ? kGeoOutResultCode : f].input;
    if (key && LoadKey(table, key, job->inputColumns[InputText(f)], &job->inputNumbers[f],
                       GeocodeInputFilter(f)))
      found = true;
  }
  return found;
}

bool LoadOutputColumnsMetadata(TableRecord *table, GeocodeJob *job) {
  bool found = false;
  for (int f = 0; f < kGeoOutputTextCount; ++f) {
    if (kKeys[f].output && LoadKey(table, kKeys[f].output, job->outputColumns[f],
                                   &job->outputNumbers[f], GeocodeOutputFilter(f)))
      found = true;
  }
  // The create-points mark counts as found by itself, so a table that stores only this mark gets
  // no guessed columns.
  char value[8];
  if (GetTableMetadata(table, LoadResString(kKeyCreatePoints), sizeof value, value)) {
    job->options.createPoints = StringsEqualNoCase(value, "1") ? 1 : 0;
    found = true;
  }
  return found;
}

void ParseColumnMetadataValue(const char *value, TableRecord *table, char *name, int size,
                              std::int16_t *number, ColumnPredicate filter) {
  const char *blank = std::strchr(value, ' ');
  // "City 3" becomes City and 3. The split is at the first blank; without one the whole value is
  // the name and the number stays 0.
  std::string column = blank ? std::string(value, static_cast<std::size_t>(blank - value)) : value;
  if (static_cast<int>(column.size()) >= size) column.resize(static_cast<std::size_t>(size - 1));
  CopyText(name, size, column.c_str());
  *number = 0;
  if (blank) {
    char *end = nullptr;
    const long n = std::strtol(blank + 1, &end, 10);
    // The range is checked before the narrowing, so a number beyond 16 bits counts as none instead
    // of wrapping round to another column.
    if (end != blank + 1 && n >= -32768 && n <= 32767) *number = static_cast<std::int16_t>(n);
  }
  ResolveStoredColumn(table, name, size, number, filter);
}

void ResolveStoredColumn(TableRecord *table, char *name, int size, std::int16_t *number,
                         ColumnPredicate filter) {
  // The search zeroes its number on entry, so it gets a variable of its own; given the caller's
  // number directly, a failed search would lose the stored position needed below.
  std::int16_t found = 0;
  if (name[0] && FindColumnByName(nullptr, nullptr, name, true, table, filter, nullptr, 0, &found)) {
    *number = found;
    return;
  }
  const TableListProvider &p = GetTableListProvider();
  // The name was tried first, so a column that moved is followed: "City 3" becomes City and 5 when
  // City is now fifth. Only when the name is not found does position 3 decide, and the present
  // name there replaces the stored one.
  if (!HasNoColumns(table) && *number >= 1 && *number <= ColumnCount(table) && p.describeColumn) {
    DialogColumnInfo info;
    p.describeColumn(table, *number - 1, &info);
    CopyText(name, size, info.name);
    return;
  }
  name[0] = 0;
  *number = 0;
}

void ResetInputColumns(GeocodeJob *job) {
  // The country code is what the user gave for every row, not a column: it stays.
  char countryCode[kGeocodeColumnSize];
  std::memcpy(countryCode, job->inputColumns[kGeoInCountryCode], sizeof countryCode);
  std::memset(job->inputColumns, 0, sizeof job->inputColumns);
  std::memcpy(job->inputColumns[kGeoInCountryCode], countryCode, sizeof countryCode);
  std::memset(job->inputNumbers, 0, sizeof job->inputNumbers);
  if (!job->inputTable) return;
  if (!LoadInputColumnsMetadata(job->inputTable, job)) GuessInputColumns(job);
}

void ResetOutputColumns(GeocodeJob *job) {
  std::memset(job->outputColumns, 0, sizeof job->outputColumns);
  std::memset(job->extraResults, 0, sizeof job->extraResults);
  std::memset(job->inputKey, 0, sizeof job->inputKey);
  std::memset(job->outputKey, 0, sizeof job->outputKey);
  std::memset(job->typedKey, 0, sizeof job->typedKey);
  job->typedKeyPresent = 0;
  std::memset(job->outputNumbers, 0, sizeof job->outputNumbers);
  if (job->outputTable && !LoadOutputColumnsMetadata(job->outputTable, job)) GuessOutputColumns(job);
  // This is reached without an output table too, as for a new table not yet made: the points then
  // get the default coordinate system, and needsCoordSys is 1.
  if (job->outputTable && IsMappableTable(job->outputTable) &&
      GetTableCoordSys(job->outputTable, &job->options.coordSys)) {
    job->options.needsCoordSys = 0;
  } else {
    LoadDefaultCoordSys(&job->options.coordSys);
    job->options.needsCoordSys = 1;
  }
}

}  // namespace cv
