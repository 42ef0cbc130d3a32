// What the web-service dialogs install: the geocoding server list of the preferences and
// the menu commands of the geocoding dialogs, the IsoGram command and the service account, the Geocode statement's interactive match,
// the login a server asks for.
#include <string>

#include "language/interpreter/interpreter.h"
#include "windows/map/isogram_command.h"
#include "foundation/mbstring.h"
#include "preference_dialogs/preference_dialogs.h"
#include "foundation/res_string.h"
#include "webservices/dialogs/service_login.h"
#include "webservices/web_service_library.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_command.h"
#include "webservices/dialogs/geocode_server_dialogs.h"
#include "webservices/dialogs/service_account_dialog.h"
#include "webservices/dialogs/web_service_dialog_hooks.h"
#include "webservices/geocode_request.h"

namespace cv {

namespace {

constexpr long kCmdIsogram = 425;

// A server's request for a login: the login dialog, filled with what this session typed
// for the server before. Asked again for a server it already has a login for, the earlier
// one was refused, and the dialog says so.
int AskServerLogin(const char *server, char *user, int userSize, char *password, int passwordSize) {
  std::string knownUser, knownPassword;
  const bool retry = FindServiceCredentials(server, &knownUser, &knownPassword) == 1;
  if (retry && !user[0]) strcpyn(user, knownUser.c_str(), static_cast<std::size_t>(userSize));
  WipeSecretText(&knownPassword);
  const std::string prompt = ExpandResText(kMsgServerLogin, {MaskUrlPassword(server)});
  if (!RunServiceLoginDialog(prompt.c_str(), user, userSize, password, passwordSize, retry ? 1 : 0)) return 0;
  RememberServiceCredentials(server, user, password);
  return 1;
}

int WebServiceDialogCommand(long id) {
  switch (id) {
    case kCmdFindAddress: return RunFindAddressCommand();
    case kCmdGeocodeUsingServer: return RunGeocodeUsingServerCommand();
    case kCmdIsogram: return RunIsogramCommand(0);
    case kCmdServiceAccount:
      RunServiceConnectionDialog(1);  // closed without connecting is no failure
      return 1;
    default: return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallWebServiceDialogHooks() {
  SetGeocodeServerListDialog(RunGeocodeServerListFromPrefs);
  AddMenuCommandHandler(WebServiceDialogCommand);
  SetGeocodeCandidateChooser(ChooseGeocodeCandidate);
  SetWebServiceLoginHook(AskServerLogin);
}

}  // namespace cv
