// The geocode job: what the geocode command's dialogs collect (the server, the input and
// output tables and their columns, the matching options) and the two statements that
// carry it out, Set Connection ... Geocode and Geocode. One job lives for the whole
// process, so a second run of the command starts from the previous choices; the command
// copies it before its dialogs and puts the copy back when the user cancels, which is
// why the record holds no owned memory.
#pragma once

#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "render/style_records.h"

namespace cv {

struct TableRecord;

constexpr int kGeocodeColumnSize = 32;
constexpr int kGeocodeAddressSize = 1024;
constexpr int kGeocodeUserSize = 128;
constexpr int kGeocodeKeySize = 256;

// A geocoding server as the geocode dialogs hold it. Kind 0 is reached without sign-in,
// kind 1 with user name and password.
struct GeocodeServerAccess {
  char address[kGeocodeAddressSize];
  char user[kGeocodeUserSize];
  char password[kGeocodeUserSize];
  std::int32_t kind;
};

// The address parts, in the order of the job's input columns.
enum GeocodeField : int {
  kGeoFirm = 0,
  kGeoStreet,
  kGeoStreet2,
  kGeoMunicipality,
  kGeoCountrySecondarySubdivision,
  kGeoCountrySubdivision,
  kGeoPostalCode,
  kGeoSecondaryPostalCode,
  kGeoMunicipalitySubdivision,
  kGeoCountry,
  kGeoAddressFieldCount,        // 10
};
// Input texts: the ten address columns, then the country code, then the result code column.
constexpr int kGeoInCountryCode = 10;
constexpr int kGeoInResultCode = 11;
constexpr int kGeoInputTextCount = 12;
// Input column numbers: the ten address columns, then the result code column.
constexpr int kGeoInNumberResultCode = 10;
constexpr int kGeoInputNumberCount = 11;
// Output texts: the ten address columns, then result code, latitude, longitude.
constexpr int kGeoOutResultCode = 10;
constexpr int kGeoOutLatitude = 11;
constexpr int kGeoOutLongitude = 12;
constexpr int kGeoOutputTextCount = 13;
constexpr int kGeoExtraPairCount = 4;
// Output column numbers: the 13 output columns, then the four extra result columns.
constexpr int kGeoOutputNumberCount = 17;
// Input field states: the ten address fields and the country code.
constexpr int kGeoInputStateCount = 11;
// Output field states: one per output column and one per extra pair.
constexpr int kGeoOutputStateCount = kGeoOutputTextCount + kGeoExtraPairCount;

enum GeocodeKind : int { kGeocodeStreetAddress = 0, kGeocodePostalCode = 1, kGeocodeGeographic = 4 };
enum GeocodeCountrySource : int { kCountryFromColumn = 16, kCountryOneCode = 17 };
enum GeocodeOutputChoice : int { kOutputIntoInput = 10, kOutputIntoOther = 11 };
enum GeocodeUnmatchedChoice : int { kUnmatchedTakeNone = 1, kUnmatchedTakeFirst = 2 };

// The matching options of a job (the geocoding client's settings, as the dialogs edit
// them).
struct GeocodeMatchOptions {
  std::int16_t matchStreetNumber;
  std::int16_t matchStreetName;
  std::int16_t matchMunicipality;
  std::int16_t matchPostalCode;
  std::int16_t fallbackGeographic;
  std::int16_t fallbackPostalCode;
  std::int16_t closeMatchesOnly;
  std::int32_t maxCandidates;     // -1 all
  std::int32_t geocodeKind;       // GeocodeKind
};

struct GeocodeOptionsBlock {
  GeocodeMatchOptions options;
  std::int32_t unmatchedChoice;   // GeocodeUnmatchedChoice
  CoordSys coordSys;              // of the output table when it must be made mappable
  SymbolStyle pointSymbol;
  std::int16_t createPoints;
  std::int16_t needsCoordSys;
  std::int16_t interactive;
  std::int16_t mixedCase;
  std::int32_t minimumCandidates;
};

struct GeocodeJob {
  std::int16_t subdivisionFields;
  GeocodeServerAccess server;
  char inputColumns[kGeoInputTextCount][kGeocodeColumnSize];
  char outputColumns[kGeoOutputTextCount][kGeocodeColumnSize];
  char extraResults[kGeoExtraPairCount][2][kGeocodeColumnSize];  // (result name, column)
  char inputKey[kGeocodeKeySize];
  char outputKey[kGeocodeColumnSize];
  char typedKey[kGeocodeKeySize];
  std::int16_t typedKeyPresent;
  std::int16_t inputNumbers[kGeoInputNumberCount];
  std::int16_t outputNumbers[kGeoOutputNumberCount];
  std::int16_t sameOutputNames;
  std::int16_t saveInputColumns;
  std::int16_t saveOutputColumns;
  std::int32_t countrySource;     // GeocodeCountrySource
  std::int32_t outputChoice;      // GeocodeOutputChoice
  TableRecord *outputTable;
  TableRecord *inputTable;
  std::uint8_t optionsMade;
  std::int16_t step;
  std::int16_t newOutputTable;
  std::int16_t inputIsSelection;
  std::int16_t outputIsSelection;
  GeocodeOptionsBlock options;
  std::int16_t inputStates[kGeoInputStateCount];
  std::int16_t outputStates[kGeoOutputStateCount];
};

// The process's job.
GeocodeJob &TheGeocodeJob();
// A job with the command's starting values (country from one code, results into the
// input table, every match on); its options get their defaults at the command's first run
// (InitGeocodeOptions).
void InitGeocodeJob(GeocodeJob *job);

// The options' defaults, given once (`*made` set after): points created, interactive,
// mixed case, and a row with several candidates taking none when not interactive. Then,
// every run: not interactive means close matches only, and `moreFallbacks` turns both
// fallbacks on.
void InitGeocodeOptions(GeocodeOptionsBlock *block, std::uint8_t *made, bool moreFallbacks);
// The server's least candidate count (1 when it gives none) becomes the block's minimum,
// and a maximum below it is raised to it.
void ApplyMinimumCandidates(GeocodeOptionsBlock *block, std::int32_t serverMinimum);

// The field states by the geocode kind and the sub-division flag.
void ComputeGeocodeFieldStates(GeocodeJob *job);

// The statements of a job, connection `connection`, whole in *out. False, with 9151
// posted and *out empty, when the text would pass the statement limit or a name or
// value could not be written as it reads back.
bool BuildGeocodeSetConnectionStatement(const GeocodeJob &job, long connection, std::string *out);
bool BuildGeocodeStatement(const GeocodeJob &job, long connection, std::string *out);
// The name a statement writes for the job's input (output) table: "Selection" when the
// selection is meant.
std::string GeocodeInputTableName(const GeocodeJob &job);
std::string GeocodeOutputTableName(const GeocodeJob &job);

}  // namespace cv
