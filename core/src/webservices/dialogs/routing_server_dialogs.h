// The routing server dialogs of the isogram settings: the server list (template 10001),
// one server's entry (10003) and a server's information (10002). They work on the
// routing server list (geocode_server_list.h), which OK of the list dialog saves.
#pragma once

#include <string>
#include <vector>

#include "webservices/dialogs/geocode_server_list.h"

namespace cv {

constexpr unsigned kRoutingServerListDialog = 10001;
constexpr unsigned kRoutingServerInfoDialog = 10002;
constexpr unsigned kRoutingServerEntryDialog = 10003;

// A server as the isogram dialogs name it: matched to a list entry by address and user
// (letter case aside).
struct ServiceConnectionInfo {
  std::string address, name, user, password;
  ~ServiceConnectionInfo();
};

// The list dialog opened on the description's server; on OK the description takes the
// chosen entry's address and user (its name and password emptied: RefreshServiceConnectionInfo
// fills them again). True on OK.
bool RunServerAddressDialog(ServiceConnectionInfo *server);
// Copies the list's entry of the description's address and user into it; false without one.
bool RefreshServiceConnectionInfo(ServiceConnectionInfo *server);
// The entry dialog on an entry of the routing list (or a new one, id 0); 1 on OK with the
// entry rewritten.
int EditServerEntry(GeocodeServerEntry *entry);
// The information dialog of the server, when a connection can be had for it.
int RunServerInfoDialog(const ServiceConnectionInfo &server);
// The countries the server's isogram service says it covers (none when it says nothing).
bool GetIsogramServiceCountries(const ServiceConnectionInfo &server, std::vector<std::string> *out);

}  // namespace cv
