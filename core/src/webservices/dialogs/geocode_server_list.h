// The geocoding servers the user may use: a name, an address, a kind (0 reached without
// sign-in, 1 with user name and password), a user name, three time-outs (-1 for the
// defaults) and whether the password is remembered; one entry is the default.
//
// The list is kept in the user's settings folder. Passwords never go into that file: a
// password is remembered only when its entry says so (off unless the user turns it on),
// and then in a file of its own that only the user may read (mode 0600). A password not
// remembered lives for the session only.
#pragma once

#include <string>
#include <vector>

namespace cv {

struct GeocodeServerEntry {
  int id = 0;                 // the entry's identity for the session (list rows keep it)
  std::string name;
  std::string address;
  int kind = 0;
  std::string user;
  std::string password;
  int timeouts[3] = {-1, -1, -1};
  bool keepPassword = false;
};

enum GeocodeServerListText : unsigned {
  kTextServerListFile = 7268,
  kTextServerPasswordFile = 7269,
  kTextRoutingServerListFile = 7314,
  kTextRoutingServerPasswordFile = 7315,
};

// The list, read from its files on first use.
std::vector<GeocodeServerEntry> &GeocodeServers();
// The id of the default entry, 0 when the list is empty.
int DefaultGeocodeServer();
void SetDefaultGeocodeServer(int id);
GeocodeServerEntry *FindGeocodeServerById(int id);
// The entry for an address and user name (letter case aside), or null.
GeocodeServerEntry *FindGeocodeServer(const std::string &address, const std::string &user);
// Adds an entry (its id is given here); false with the duplicate message posted when the
// list has one for the same address and user name.
bool AddGeocodeServer(GeocodeServerEntry entry, int *id);
void RemoveGeocodeServer(int id);
// Writes the list (and the remembered passwords) whole; false with the error posted.
bool SaveGeocodeServerList();
// Forgets the list in memory, so the next use reads the files again.
void ForgetGeocodeServerList();
// The files (system paths).
std::string GeocodeServerListPath();
std::string GeocodeServerPasswordPath();

// The routing servers of the isogram service: a list of the same entries (the kind is
// not used), in files of its own, kept the same way.
std::vector<GeocodeServerEntry> &RoutingServers();
int DefaultRoutingServer();
void SetDefaultRoutingServer(int id);
GeocodeServerEntry *FindRoutingServerById(int id);
GeocodeServerEntry *FindRoutingServer(const std::string &address, const std::string &user);
bool AddRoutingServer(GeocodeServerEntry entry, int *id);
void RemoveRoutingServer(int id);
bool SaveRoutingServerList();
void ForgetRoutingServerList();
std::string RoutingServerListPath();

}  // namespace cv
