// The dialogs of WFS tables beside the WFS table dialog: the server list (2565), a server's
// entry (2566) and information (2568), the choice of properties (7041) and the filter rows
// (7042). Each runs modal through the dialog runner (scripted answers headless).
#pragma once

#include <string>
#include <vector>

#include "webservices/wfs/wfs_request.h"

namespace cv {

// The server list: OK saves it and gives the chosen (else the default) server's address;
// Cancel forgets the changes. 1 after OK.
int RunWfsServerListDialog(std::string *chosen);
// One server's capabilities: its feature types and whether it takes transactions.
void RunWfsServerInfoDialog(const std::string &address, const std::string &version);

struct WfsPropertyChoice {
  std::string name;
  bool numeric = false;  // a value compared as a number
};
// The properties to fetch; an empty choice is all of them. 1 after OK with *chosen set.
int RunWfsPropertyDialog(const std::vector<WfsPropertyChoice> &all, std::vector<std::string> *chosen);
// Up to four rows of property, operator and value. 1 after OK with *rows set.
int RunWfsFilterDialog(const std::vector<WfsPropertyChoice> &all, std::vector<WfsFilterRow> *rows);

}  // namespace cv
