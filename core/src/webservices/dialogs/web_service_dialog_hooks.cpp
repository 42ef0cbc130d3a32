// What the web-service dialogs install: the geocoding server list of the preferences.
#include "preference_dialogs.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/web_service_dialog_hooks.h"

namespace cv {

void InstallWebServiceDialogHooks() { SetGeocodeServerListDialog(RunGeocodeServerListFromPrefs); }

}  // namespace cv
