// The interactive match of the Geocode statement: a row whose address gave several places
// (or none close enough) is shown in the find-address dialog in its statement mode, with
// the places of the server's answer; the user takes one, skips the row (button 32), lets
// the rest of the rows be matched automatically (button 33) or stops (Cancel).
#include <string>

#include "platform/webservice/web_service_abi.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/geocode_request.h"

namespace cv {

namespace {

constexpr unsigned kTextChoose = 7239;  // "Match": the OK of the statement's dialog

// The row's address texts (by the library's field) into the dialog's fields.
constexpr int kLibraryField[kFindFieldCount] = {
    CV_WS_FIELD_STREET,
    CV_WS_FIELD_STREET2,
    CV_WS_FIELD_MUNICIPALITY,
    CV_WS_FIELD_COUNTRY_SECONDARY_SUBDIVISION,
    CV_WS_FIELD_COUNTRY_SUBDIVISION,
    CV_WS_FIELD_POSTAL_CODE,
    CV_WS_FIELD_SECONDARY_POSTAL_CODE,
    CV_WS_FIELD_MUNICIPALITY_SUBDIVISION,
    CV_WS_FIELD_COUNTRY,
};

}  // namespace

int ChooseGeocodeCandidate(GeocodeChoice *choice) {
  if (!choice) return 0;
  FindAddressRecord r;
  r.mode = 0;
  r.extraButtons = 1;
  r.okCaption = static_cast<std::int32_t>(kTextChoose);
  for (int f = 0; f < kFindFieldCount; ++f) {
    const int field = kLibraryField[f];
    if (choice->addressTexts && field >= 1 && field <= 11 && choice->addressTexts[field])
      r.address[f] = choice->addressTexts[field];
  }
  ReadResponseCandidates(choice->response, choice->address, choice->candidates, &r.candidates);
  if (choice->symbol) r.options.pointSymbol = *choice->symbol;
  const int outcome = RunFindAddressDialog(&r);
  if (outcome == 1) {
    if (!r.chosen) return 2;
    choice->chosen = r.chosenIndex;
    return 1;
  }
  return outcome;  // 0 stop, 2 skip, 3 the rest automatic
}

}  // namespace cv
