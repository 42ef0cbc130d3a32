// What the web-service layer installs: the web-service preference dialog's push of the
// stored settings into the live clients.
#include "preference_dialogs.h"
#include "web_service_library.h"

namespace cv {

void InstallWebServicesHooks();
// WMS tables: their runtime, drawing and commands (wms/wms_hooks.cpp).
void InstallWmsHooks();
// WFS tables: their statements (wfs/wfs_statements.cpp).
void InstallWfsStatements();
void InstallWfsSaver();
void InstallWfsMenuCommands();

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
  InstallWmsHooks();
  InstallWfsStatements();
  InstallWfsSaver();
  InstallWfsMenuCommands();
}

}  // namespace cv
