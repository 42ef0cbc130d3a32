// The find-address dialog (template 3617): one address geocoded through a geocoding
// server, the places it gives listed, one of them chosen; and the menu command that
// marks the chosen place in a map window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/style_records.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/geocode_job.h"

namespace cv {

constexpr unsigned kFindAddressDialog = 3617;
constexpr long kCmdFindAddress = 313;

// A place the server gave.
struct AddressCandidate {
  std::string text;
  std::string fields[9];   // in the order of the address texts below
  double x = 0, y = 0;
  std::string coordSys;    // "corvane:coordsys " and the clause
};

// The address texts, in the order of the job's input columns (street .. country).
enum FindAddressField : int {
  kFindStreet = 0,
  kFindStreet2,
  kFindMunicipality,
  kFindCountrySecondarySubdivision,
  kFindCountrySubdivision,
  kFindPostalCode,
  kFindSecondaryPostalCode,
  kFindMunicipalitySubdivision,
  kFindCountry,
  kFindFieldCount,
};

struct FindAddressRecord {
  std::int16_t mode = 1;              // 1 the command (server may change), 0 a statement
  std::int16_t subdivisionFields = 0;
  GeocodeServerAccess server{};
  std::string address[kFindFieldCount];
  GeocodeOptionsBlock options{};
  // The dialog's own settings: extra buttons 32 and 33 shown, title and OK caption ids,
  // the default button (-1 none).
  std::int16_t extraButtons = 0;
  std::int32_t title = -1;
  std::int32_t okCaption = -1;
  std::int32_t defaultButton = -1;
  // Out: 0 Cancel, 1 OK, 2 button 32, 3 button 33; the place chosen at OK.
  std::int32_t outcome = 0;
  bool chosen = false;
  int chosenIndex = -1;     // the place's position in the list
  AddressCandidate candidate;
  // The places of the last search (the dialog's list).
  std::vector<AddressCandidate> candidates;
};

// Runs the dialog; the outcome is also left in the record.
int RunFindAddressDialog(FindAddressRecord *record);
// Geocodes the record's address through its server into its candidates; false (with the
// library's errors shown) when the server could not be asked.
bool FindAddressCandidates(FindAddressRecord *record);
// The places of one address of a library response.
void ReadResponseCandidates(const void *response, int address, int count, std::vector<AddressCandidate> *out);
// The interactive choice of the Geocode statement: the dialog in its statement mode,
// showing the row's address and places (1 a place chosen, 2 skip the row, 3 the rest
// automatic, 0 stop).
struct GeocodeChoice;
int ChooseGeocodeCandidate(GeocodeChoice *choice);
// The place as a point of the map window's cosmetic layer, with the symbol. False when
// the candidate's coordinate system cannot be read or the point was not made.
bool ShowCandidateInMapWindow(FwObject mapWindow, const AddressCandidate &candidate, const SymbolStyle &symbol);
// Menu command 313: the address marked in the front map window (else the first one).
int RunFindAddressCommand();
// The point symbol stored in the web-service preferences.
void LoadDefaultGeocodeSymbol(SymbolStyle *symbol);

}  // namespace cv
