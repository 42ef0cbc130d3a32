// What the Geocode statement hands to the geocoding run: the connection, where the
// addresses come from, where the results go and how ambiguous answers are taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/memory_handle.h"
#include "render/style_records.h"
#include "tables/table_record.h"
#include "foundation/value.h"

namespace cv {

// Results a column may take besides the address fields (CV_WS_FIELD_*, 1..12).
enum GeocodeResultKind : int {
  kResultAttribute = 13,  // a named attribute of the answer
  kResultLatitude = 100,
  kResultLongitude = 101,
  kResultObject = 102,
  kResultKey = 103,       // the input row's key expression
};

struct GeocodeInput {
  int field;         // CV_WS_FIELD_*
  MemHandle code;    // compiled over the input table
};

struct GeocodeOutput {
  int column;        // of the output table
  int kind;          // CV_WS_FIELD_* or GeocodeResultKind
  std::string key;   // kResultAttribute: the attribute's name
};

struct GeocodeRequest {
  std::int32_t connection = 0;
  TableRecord *input = nullptr;
  TableRecord *output = nullptr;     // null: the input table's rows, in place
  std::vector<GeocodeInput> inputs;
  std::vector<GeocodeOutput> outputs;
  MemHandle keyCode = nullptr;       // Key column = expression over the input table
  bool points = true;                // point objects wanted
  SymbolStyle symbol{};
  // Output to a program variable (single address given by expressions).
  bool toVariable = false;
  Value *variableArray = nullptr;
  std::uint16_t variableIndex = 0;
  void *variableContext = nullptr;
  // Ambiguous answers.
  bool interactive = false;
  std::int32_t maxCandidates = 3;    // -1: all
  bool closeMatchesOnly = false;
  bool first = false;
  ~GeocodeRequest();
};

// A row's candidates offered to the user: 1 takes *chosen, 2 leaves the row unmatched,
// 3 leaves it and every later one to the automatic rule, 0 cancels the run. The response,
// the address's index in it and the candidate count come from the library.
struct GeocodeChoice {
  const void *response;
  std::int32_t address;
  std::int32_t candidates;
  const char *const *addressTexts;  // the row's address as sent, by CV_WS_FIELD_* (1..11)
  SymbolStyle *symbol;              // may be changed by the dialog
  std::int32_t chosen;
};
using GeocodeCandidateChooser = int (*)(GeocodeChoice *choice);
// The interactive match dialog installs itself here; without one a row is left unmatched.
void SetGeocodeCandidateChooser(GeocodeCandidateChooser chooser);

// Runs the request: true when it ended without a cancel. Counts go to the connection.
bool GeocodeTableRows(GeocodeRequest *request);

// The line the run leaves in the statement window: the counts, the batches sent and the
// time, and the rate only when some time has passed.
std::string FormatGeocodeSummary(std::int32_t geocoded, std::int32_t notGeocoded, std::int32_t batches,
                                 double seconds);

}  // namespace cv
