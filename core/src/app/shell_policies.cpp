// The desktop policies and the answers of the absent security utility.
#include "app/shell_policies.h"

#include <unistd.h>

#include <cstring>

#include "platform/registry/registry.h"

namespace cv {

namespace {

int g_noRecentDocs = 0, g_noNetButton = 0, g_noPlacesBar = 0, g_noFileMru = 0;
std::uint8_t g_securityEnabled = 0;

constexpr const char *kExplorerPolicies = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr const char *kDialogPolicies = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\ComDlg32";

// Exactly a 32-bit 1 sets the policy; any other value, type or size leaves it off.
int PolicyValue(const char *key, const char *name) {
  RegValueData data;
  if (RegStoreQueryValue(kHkeyCurrentUser, key, name, &data) != kRegOk) return 0;
  if (data.data.size() != 4) return 0;
  std::uint32_t v = static_cast<std::uint32_t>(data.data[0]) | (static_cast<std::uint32_t>(data.data[1]) << 8) |
                    (static_cast<std::uint32_t>(data.data[2]) << 16) |
                    (static_cast<std::uint32_t>(data.data[3]) << 24);
  return v == 1 ? 1 : 0;
}

}  // namespace

void LoadShellPolicies() {
  g_noRecentDocs = PolicyValue(kExplorerPolicies, "NoRecentDocsHistory");
  g_noNetButton = PolicyValue(kExplorerPolicies, "NoNetConnectDisconnect");
  g_noPlacesBar = PolicyValue(kDialogPolicies, "NoPlacesBar");
  g_noFileMru = PolicyValue(kDialogPolicies, "NoFileMRU");
}

int IsNoRecentDocsHistory() { return g_noRecentDocs; }
int IsNoNetConnectDisconnect() { return g_noNetButton; }
int IsNoPlacesBar() { return g_noPlacesBar; }
int IsNoFileMRU() { return g_noFileMru; }
void ResetShellPolicies() { g_noRecentDocs = g_noNetButton = g_noPlacesBar = g_noFileMru = 0; }

std::uint8_t LoadSecurityUtility(int enabled) {
  // The utility is a library of another desktop: with or without the wish, none loads.
  g_securityEnabled = 0;
  (void)enabled;
  return 0;
}

void ReleaseSecurityUtility() {}

std::uint8_t SecurityUtilPrepareFolder(const char *) { return g_securityEnabled ? 0 : 1; }

std::uint8_t SecurityUtilCanWrite(const char *, std::uint8_t *answer) {
  if (g_securityEnabled) return 0;
  if (answer) *answer = 1;
  return 1;
}

int IsUserAdministrator() { return ::geteuid() == 0 ? 1 : 0; }

std::uint8_t CheckAdministrator(std::uint8_t *answer) {
  if (answer) *answer = g_securityEnabled ? static_cast<std::uint8_t>(IsUserAdministrator()) : 1;
  return 1;
}

}  // namespace cv
