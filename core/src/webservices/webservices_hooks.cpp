// What the web-service layer installs: the web-service preference dialog's push of the
// stored settings into the live clients; the connections closed before the clients go at
// exit; the connection statements, the Geocode statement's connection form, the
// GeocodeInfo and IsogramInfo functions; the web-service dialogs' own hooks (the login a
// server asks for among them).
#include <string>

#include "webservices/geocode_connection.h"
#include "foundation/mbstring.h"
#include "preference_dialogs/preference_dialogs.h"
#include "webservices/dialogs/service_login.h"
#include "webservices/web_service_library.h"
#include "webservices/dialogs/web_service_dialog_hooks.h"
#include "webservices/wfs/wfs_dialogs.h"
#include "webservices/wms/wms_commands.h"

namespace cv {

void InstallWebServicesHooks();
// Open, Set and Close Connection (connection_statements.cpp).
void InstallConnectionStatements();
// The GeocodeInfo function (connection_info_functions.cpp).
void InstallGeocodeInfoFunction();
// The IsogramInfo function (connection_info_functions.cpp).
void InstallIsogramInfoFunction();
// The Geocode statement's connection form (geocode_statement.cpp).
void InstallWebGeocodeStatement();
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
  prefs.runWfsServerList = [] { return RunWfsServerListDialog(nullptr); };
  prefs.runWmsServerList = RunWmsServerListDialog;
  SetWebServicePrefsHooks(prefs);
  SetWebServiceShutdownHook(ShutdownGeocodeConnections);
  InstallConnectionStatements();
  InstallGeocodeInfoFunction();
  InstallIsogramInfoFunction();
  InstallWebGeocodeStatement();
  InstallWebServiceDialogHooks();
  InstallWmsHooks();
  InstallWfsStatements();
  InstallWfsSaver();
  InstallWfsMenuCommands();
}

}  // namespace cv
