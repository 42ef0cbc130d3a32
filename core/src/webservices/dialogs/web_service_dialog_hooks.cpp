// What the web-service dialogs install: the geocoding server list of the preferences and
// the menu commands of the geocoding dialogs, the Geocode statement's interactive match.
#include "preference_dialogs.h"
#include "statement_files.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_command.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/web_service_dialog_hooks.h"
#include "webservices/geocode_request.h"

namespace cv {

namespace {

int WebServiceDialogCommand(long id) {
  switch (id) {
    case kCmdFindAddress: return RunFindAddressCommand();
    case kCmdGeocodeUsingServer: return RunGeocodeUsingServerCommand();
    default: return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallWebServiceDialogHooks() {
  SetGeocodeServerListDialog(RunGeocodeServerListFromPrefs);
  AddMenuCommandHandler(WebServiceDialogCommand);
  SetGeocodeCandidateChooser(ChooseGeocodeCandidate);
}

}  // namespace cv
