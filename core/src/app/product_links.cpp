// The version texts, the maker's web pages and the About dialog. The registry values of
// this version name the registered user and may replace the pages' addresses; a value
// that is missing reads as "_Unknown", which means not set.
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app.h"
#include "dialog_runner.h"
#include "help.h"
#include "product_links.h"
#include "res_string.h"
#include "shell_integration.h"
#include "system_services.h"
#include "platform/framework/framework.h"

namespace cv {

namespace {

constexpr const char *kUnknown = "_Unknown";
constexpr unsigned kMsgVersionFormat = 3771, kMsgAboutCaption = 3774;
constexpr unsigned kMsgUpdateAddress = 7201, kMsgFeedbackAddress = 7203;

std::string Text(unsigned id) { return ResStringExists(id) ? LoadResString(id) : std::string(); }

std::string BaseAddress(const char *value, unsigned fallback) {
  std::string base = ReadProductValue(value);
  if (base.empty()) base = Text(fallback);
  if (base.size() > 256) base.resize(256);
  return base;
}

std::string OsVersionText() {
  struct utsname u {};
  if (::uname(&u) != 0) return std::string();
  unsigned major = 0, minor = 0, build = 0;
  if (std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build) < 2) return std::string();
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

int AboutDialogProc(FwObject dialog, FwEvent *event) {
  if (event->code == kFwEventCreate) {
    SetWinText(dialog, Text(kMsgAboutCaption).c_str());
    std::string version = Text(3772) + " " + GetVersionText();
    SetWinText(GetDlgCtl(dialog, 7), version.c_str());
    std::string owner = ReadProductValue("RegisteredOwner");
    std::string organisation = ReadProductValue("RegisteredOrganization");
    if (!owner.empty()) SetWinText(GetDlgCtl(dialog, 10), owner.c_str());
    if (!organisation.empty()) SetWinText(GetDlgCtl(dialog, 20), organisation.c_str());
  } else if (event->code == kFwEventCommand) {
    switch (event->param) {
      case 6: ShowHelpById(1, 66744); break;
      case 8: ShowHelpById(1, 66743); break;
      case 11: break;  // no system information program on this platform
      default: CloseDialogWindow(dialog); break;
    }
  }
  return 0;
}

}  // namespace

const char *GetVersionText() {
  static char buffer[128];
  std::string format = Text(kMsgVersionFormat);
  std::size_t at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, "9.5.1");
  std::snprintf(buffer, sizeof buffer, "%s", format.empty() ? "9.5.1" : format.c_str());
  return buffer;
}

std::string ReadProductValue(const char *name) {
  char key[128];
  if (!FormatVersionSettingsKey(key, sizeof key)) return std::string();
  char value[512] = {};
  PrepareRegistryRead(kHkeyLocalMachine, key, kUnknown, 0, name, kRegReadText);
  ReadRegistryValue(value, sizeof value);
  if (!value[0] || std::strcmp(value, kUnknown) == 0) return std::string();
  return value;
}

std::string ComposeUpdateLink() {
  return BaseAddress("UpdateURL", kMsgUpdateAddress) + "/?action=UPDATE&Version=" + kVersionParameter;
}

std::string ComposeFeedbackLink(const std::string &osVersion, const std::string &culture) {
  std::string link = BaseAddress("FeedbackURL", kMsgFeedbackAddress) + "/?&Version=" + kVersionParameter;
  if (!osVersion.empty()) link += "&OSVersion=" + osVersion;
  if (!culture.empty()) link += "&Culture=" + culture;
  return link;
}

int OpenUpdateLink() {
  std::string link = ComposeUpdateLink();
  return OpenWithShell(link.data()) > 32 ? 1 : 0;
}

int OpenFeedbackLink() {
  char locale[64] = {};
  GetLocaleName(locale, sizeof locale);
  std::string link = ComposeFeedbackLink(OsVersionText(), locale);
  return OpenWithShell(link.data()) > 32 ? 1 : 0;
}

unsigned SplashBitmapId(int bitsPerPixel) { return bitsPerPixel < 3 ? 9049 : bitsPerPixel < 9 ? 9050 : 9054; }
unsigned AboutLogoBitmapId(int bitsPerPixel) { return bitsPerPixel < 3 ? 9051 : bitsPerPixel < 9 ? 9052 : 9053; }

long SplashWaitHundredths(long shownAt, long now) {
  long shown = now - shownAt;
  if (shown < 0) shown = 0;  // a clock that went back never makes the wait longer than the minimum
  return shown >= kSplashMinimumHundredths ? 0 : kSplashMinimumHundredths - shown;
}

void ShowAboutBox() { RunDialog(kDialogKindModal, kAboutDialog, kDialogStyle, AboutDialogProc, nullptr); }

}  // namespace cv
