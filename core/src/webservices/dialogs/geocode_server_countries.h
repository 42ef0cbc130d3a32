// What a geocoding server serves, as the geocode dialogs show it: the connection of a
// server (one per address and user name, kept open), the server information dialog
// (template 3604: the service's description and its countries with the geocode kinds each
// offers) and the country choosers of the job and find-address dialogs.
#pragma once

#include "platform/framework/framework.h"

namespace cv {

class GeocodeServiceConnection;
struct GeocodeServerAccess;

constexpr unsigned kServerInfoDialog = 3604;

// The open connection of the server's address and user name, else a new one named so
// (its failures shown). An empty address shows message 7238. Null when there is none.
GeocodeServiceConnection *ConnectionForGeocodeServer(const GeocodeServerAccess &server);
// The information dialog of the server, on its connection; 0 when it could not be shown.
int ShowGeocodeServerInfo(const GeocodeServerAccess &server, const char *name);
// Fills the country combo with the codes of the countries the server offers for the kind
// (0 address, 1 postal code, 4 geographic). A country text that no item begins with is
// emptied; an empty text takes the first item's.
void FillGeocodeCountryCombo(FwObject dialog, int id, const GeocodeServerAccess &server, char *country, int size,
                             int kind);

}  // namespace cv
