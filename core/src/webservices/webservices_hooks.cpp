// What the web-service layer installs: the web-service preference dialog's push of the
// stored settings into the live clients; the connections closed before the clients go at
// exit; the login asked when a server wants one; the connection statements, the Geocode
// statement's connection form and the GeocodeInfo and IsogramInfo functions.
#include <string>

#include "geocode_connection.h"
#include "mbstring.h"
#include "preference_dialogs.h"
#include "service_login.h"
#include "web_service_library.h"

namespace cv {

void InstallWebServicesHooks();
// Open, Set and Close Connection (connection_statements.cpp).
void InstallConnectionStatements();
// The GeocodeInfo function (geocode_info_function.cpp).
void InstallGeocodeInfoFunction();
// The IsogramInfo function (isogram_info_function.cpp).
void InstallIsogramInfoFunction();
// The Geocode statement's connection form (geocode_statement.cpp).
void InstallWebGeocodeStatement();

namespace {

// A server that wants a login: what the session remembers for it, else the login dialog,
// whose answer the session then remembers (never a file).
int AskServiceLogin(const char *server, char *user, int userSize, char *password, int passwordSize) {
  std::string knownUser, knownPassword;
  int ok = 0;
  if (FindServiceCredentials(server, &knownUser, &knownPassword) && (!*user || knownUser == user)) {
    strcpyn(user, knownUser.c_str(), static_cast<std::size_t>(userSize));
    strcpyn(password, knownPassword.c_str(), static_cast<std::size_t>(passwordSize));
    ok = 1;
  } else if (RunServiceLoginDialog(server, user, userSize, password, passwordSize, 0) == 1) {
    RememberServiceCredentials(server, user, password);
    ok = 1;
  }
  WipeSecretText(&knownPassword);
  return ok;
}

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
  SetWebServiceShutdownHook(ShutdownGeocodeConnections);
  SetWebServiceLoginHook(AskServiceLogin);
  InstallConnectionStatements();
  InstallGeocodeInfoFunction();
  InstallIsogramInfoFunction();
  InstallWebGeocodeStatement();
}

}  // namespace cv
