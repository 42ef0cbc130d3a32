// The service account dialog (template 3625): a region, a user name and a password give
// the addresses of the account's geocoding and routing servers; both are tried and then
// registered as the default entries of the two server lists.
#pragma once

namespace cv {

constexpr unsigned kServiceAccountDialog = 3625;
constexpr long kCmdServiceAccount = 1215;

// Mode 0 is the first-use form (it closes once the account is set up); any other mode the
// set-up form of the menu. 1 after OK or a connect that set the account up in mode 0.
int RunServiceConnectionDialog(int mode);

}  // namespace cv
