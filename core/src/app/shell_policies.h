// The desktop policies that restrict the file dialogs and the recent-documents history,
// read once at start-up from the user's settings (a value of exactly 1 sets a policy; a
// missing key or value leaves it off), and the security questions the desktop would put
// to an outside utility: that utility does not exist here, so its answers are those of a
// system without it (the user may write what the file system lets them write; folders need
// no preparing).
#pragma once

#include <cstdint>

namespace cv {

void LoadShellPolicies();
int IsNoRecentDocsHistory();
int IsNoNetConnectDisconnect();
int IsNoPlacesBar();
int IsNoFileMRU();
// Tests: every policy off again.
void ResetShellPolicies();

// The security utility: not on this system, so never enabled and never loaded.
std::uint8_t LoadSecurityUtility(int enabled);
void ReleaseSecurityUtility();
// 1: nothing to prepare.
std::uint8_t SecurityUtilPrepareFolder(const char *folder);
// 1 with *answer 1: the file system's own check at the open decides.
std::uint8_t SecurityUtilCanWrite(const char *path, std::uint8_t *answer);
// Whether the process runs as the system's administrator (the super-user).
int IsUserAdministrator();
// Always 1; the answer is 1 while the utility is not enabled (it never is here).
std::uint8_t CheckAdministrator(std::uint8_t *answer);

}  // namespace cv
