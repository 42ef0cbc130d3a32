// The dialogs of the geocoding server list: the list itself (template 3603), which adds,
// edits, removes and picks servers, and the settings of one server (template 3605).
#pragma once

#include <cstdint>

#include "webservices/dialogs/geocode_server_list.h"

namespace cv {

struct GeocodeServerAccess;

constexpr unsigned kServerListDialog = 3603;
constexpr unsigned kServerSettingsDialog = 3605;

// What the list dialog is handed: the server to select when it opens (empty: the
// default), and at OK the server of the selected row.
struct GeocodeServerChoice {
  std::int16_t result;
  char address[1024];
  char user[128];
};

// The settings dialog's record. Edit mode names the entry edited (its id); add mode 0.
struct GeocodeServerSettings {
  std::int16_t result = 0;
  GeocodeServerEntry values;
  bool addressLocked = false;
  int editedId = 0;
};

// The list dialog over the process's list; OK saves the list. The RunDialog result.
int RunGeocodeServerListDialog(GeocodeServerChoice *choice);
// The list dialog opened on a dialog's server; after OK the server holds the row picked.
// 1 when a row was picked.
int ChooseGeocodeServerFromList(GeocodeServerAccess *server);
// From the preferences: the list dialog with nothing to pick.
int RunGeocodeServerListFromPrefs();
// The settings dialog; 1 after OK.
int RunGeocodeServerSettingsDialog(GeocodeServerSettings *settings);
// The kind texts (empty for another kind).
const char *ServerKindText(int kind);

}  // namespace cv
