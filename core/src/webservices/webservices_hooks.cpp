// What the web-service layer installs: the web-service preference dialog's push of the
// stored settings into the live clients, and the web-service dialogs' own hooks.
#include "preference_dialogs.h"
#include "web_service_library.h"
#include "webservices/dialogs/web_service_dialog_hooks.h"

namespace cv {

void InstallWebServicesHooks();

namespace {

void ApplyAllWebServicePrefs() {
  ApplyWmsTimeouts();
  ApplyWfsTimeouts();
  ApplyGeocodeTimeouts();
  ApplyRoutingTimeouts();
  ApplyWebServicePrefs();
}

}  // namespace

void InstallWebServicesHooks() {
  WebServicePrefsHooks prefs;
  prefs.applyWebServicePrefs = ApplyAllWebServicePrefs;
  SetWebServicePrefsHooks(prefs);
  InstallWebServiceDialogHooks();
}

}  // namespace cv
