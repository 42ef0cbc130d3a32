// The Help menu's commands and the viewer that shows help files. The program's own help is
// the user's guide made into HTML pages beside the program (guide_help.cpp): a request for
// it opens the page and heading of its help id, as a file: address, with the desktop's
// opener ("xdg-open"), which starts the user's browser. Any other help file (one a program
// set) goes to the opener as it is, one argument of an argument vector (no command shell);
// a topic cannot be handed to whatever shows it, so every request opens the file. The id is
// kept as the last request. When the file cannot be found, or the opener is missing or
// fails, the request has failed and the help layer shows why: nothing counts as shown
// that no program showed.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>

#include <string>
#include <vector>

#include "app/app_internal.h"
#include "app/guide_help.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "settings/shell_integration.h"
#include "language/statements/statement_files.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

enum HelpCommand : long {
  kCommandHelpTopics = 1201,
  kCommandHowToUseHelp = 1202,
  kCommandHelpContents = 1203,
  kCommandHelpSearch = 1204,
  kCommandHelpOnWindow = 1206,
  kCommandContextHelp = 1207,
  kCommandHelpUpdates = 1208,
  kCommandChartingHelp = 1214,
};

constexpr int kKindHelpFile = 12;
std::string g_viewerError;

// A message of the resource file with its ^0 and ^1 filled in.
std::string FillMessage(unsigned id, const std::string &first, const std::string &second = "") {
  std::string text = LoadResString(id);
  for (std::size_t at = text.find('^'); at != std::string::npos && at + 1 < text.size();
       at = text.find('^', at)) {
    const char n = text[at + 1];
    if (n != '0' && n != '1') {
      ++at;
      continue;
    }
    const std::string &with = n == '0' ? first : second;
    text.replace(at, 2, with);
    at += with.size();
  }
  return text;
}

constexpr char kProgramHelpName[] = "ZodavozI.chm";

bool IsProgramHelp(const std::string &name) {
  const std::size_t slash = name.rfind('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return base.size() == sizeof kProgramHelpName - 1 && ::strncasecmp(base.c_str(), kProgramHelpName, base.size()) == 0;
}

// Runs the opener on one argument; 1 when it showed it, else the error is kept.
int RunOpener(const std::string &argument, const std::string &shown) {
  const int status = RunArgumentVector({"xdg-open", argument});
  if (status == 0) return 1;
  if (status == 3 || status == 127) {
    g_viewerError = FillMessage(kMsgShellNoOpener, shown);
  } else {
    g_viewerError = FillMessage(kMsgShellFailed, shown, std::to_string(status));
  }
  return 0;
}

int OpenHelpFile(int command, const char *file, unsigned id, int) {
  // The programs the opener started are the user's: there is nothing to close.
  if (command == kHelpCloseAll) return 1;
  g_viewerError.clear();
  std::string name = file ? file : "";
  std::string guide;
  if (IsProgramHelp(name) && FindGuideFolder(&guide)) {
    const std::string url = GuideTopicUrl(guide, command != kHelpShowContext, id);
    return RunOpener(url, url);
  }
  // A bare name is looked for among the support files, as the start finds them.
  if (!name.empty() && name.find('/') == std::string::npos) {
    char located[kMaxPath];
    strcpyn(located, name.c_str(), sizeof located);
    if (LocateSupportFile(located, kKindHelpFile, 0)) name = located;
  }
  char found[kMaxPath] = "";
  char os[4 * kMaxPath] = "";
  struct stat st {};
  bool exists = !name.empty() && PathToOs(name.c_str(), os, sizeof os) && ::stat(os, &st) == 0;
  if (!exists && !name.empty() && FindPathIgnoringCase(name.c_str(), found, sizeof found) == 1)
    exists = PathToOs(found, os, sizeof os) && ::stat(os, &st) == 0;
  if (!exists || !S_ISREG(st.st_mode)) {
    char text[kMaxPath + 200];
    std::snprintf(text, sizeof text, LoadResString(kMsgHelpFileMissing), name.c_str());
    g_viewerError = text;
    return 0;
  }
  // A name that starts with "-" must not read as an option of the opener.
  const std::string argument = os[0] == '/' ? std::string(os) : std::string("./") + os;
  return RunOpener(argument, name);
}

const char *HelpViewerError() { return g_viewerError.c_str(); }

// Help on the front window: the topic of its kind; without one, the file's contents.
void ShowHelpOnFrontWindow() {
  const FwObject front = GetFrontWindow();
  int type = 0;
  if (front && GetWindowTypeAndData(front, &type, nullptr) && type > 0) {
    ShowHelpById(kHelpProgram, kHelpCommandBase + static_cast<unsigned>(type));
    return;
  }
  CallWinHelp(kHelpProgram);
}

int RunHelpMenuCommand(long id) {
  switch (id) {
    case kCommandHelpTopics:
    case kCommandHelpContents: ShowHelpContents(); return 1;
    case kCommandHowToUseHelp: CallWinHelp(kHelpProgram); return 1;
    case kCommandHelpSearch: ShowHelpById(kHelpProgram, 0); return 1;
    case kCommandHelpOnWindow: ShowHelpOnFrontWindow(); return 1;
    case kCommandContextHelp: SetHelpMode(1); return 1;
    case kCommandHelpUpdates: ShowHelpById(kHelpProgram, kHelpUpdateTopic); return 1;
    case kCommandChartingHelp: CallWinHelp(kHelpCharting); return 1;
    default: return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallHelpMenuCommands() {
  HelpViewer viewer;
  viewer.request = &OpenHelpFile;
  viewer.lastError = &HelpViewerError;
  SetHelpViewer(viewer);
  AddMenuCommandHandler(RunHelpMenuCommand);
}

}  // namespace cv
