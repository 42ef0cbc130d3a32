// The shell's own menu commands reached by their ids (Run Menu Command n): Exit, the
// recent files, the preference dialogs and the Help menu's About box and product links.
// Other ids go on to whoever handled them before. A dialog command has run when its
// dialog closed, whatever button closed it.
#include "app.h"
#include "app/app_internal.h"
#include "default_directories.h"
#include "preference_dialogs.h"
#include "preferences.h"
#include "product_links.h"
#include "recent_files_menu.h"
#include "statement_files.h"

namespace cv {

namespace {

enum ShellCommand : long {
  kCommandExit = 113,
  kCommandPreferences = 208,
  kCommandGeneralPrefs = 210,
  kCommandSystemPrefs = 211,
  kCommandMapPrefs = 212,
  kCommandFindPrefs = 213,
  kCommandDirectories = 214,
  kCommandLegendPrefs = 215,
  kCommandOutputPrefs = 216,
  kCommandStylePrefs = 218,
  kCommandMapChoicePrefs = 219,
  kCommandWebServicePrefs = 220,
  kCommandLayoutPrefs = 221,
  kCommandAbout = 1205,
  kCommandUpdateLink = 1212,
  kCommandFeedbackLink = 1219,
};

int (*g_previousMenuCommand)(long id) = nullptr;

// -1 when the id is not one of these commands.
int RunShellCommand(long id) {
  if (id >= kRecentFileFirstCommand && id < kRecentFileFirstCommand + kRecentFileCount)
    return OpenRecentFile(static_cast<int>(id));
  switch (id) {
    case kCommandExit: RequestExit(1, nullptr); return 1;
    case kCommandPreferences: RunPreferencesCommand(); return 1;
    case kCommandGeneralPrefs: RunPreferenceDialogCommand([] { RunGeneralPrefsDialog(); }); return 1;
    case kCommandSystemPrefs: RunPreferenceDialogCommand([] { RunSystemPrefsDialog(); }); return 1;
    case kCommandMapPrefs: RunPreferenceDialogCommand([] { RunMapPrefsDialog(); }); return 1;
    case kCommandFindPrefs: RunPreferenceDialogCommand([] { RunFindPrefsDialog(); }); return 1;
    case kCommandDirectories: RunPreferenceDialogCommand([] { RunDirectoriesDialog(); }); return 1;
    case kCommandLegendPrefs: RunPreferenceDialogCommand([] { RunLegendPrefsDialog(); }); return 1;
    case kCommandOutputPrefs: RunPreferenceDialogCommand([] { RunOutputPrefsDialog(); }); return 1;
    case kCommandStylePrefs: RunPreferenceDialogCommand([] { RunStylePrefsDialog(); }); return 1;
    case kCommandMapChoicePrefs: RunPreferenceDialogCommand(RunMapChoicePrefsDialog); return 1;
    case kCommandWebServicePrefs: RunPreferenceDialogCommand([] { RunWebServicePrefsDialog(); }); return 1;
    case kCommandLayoutPrefs: RunPreferenceDialogCommand([] { RunLayoutPrefsDialog(); }); return 1;
    case kCommandAbout: ShowAboutBox(); return 1;
    case kCommandUpdateLink: return OpenUpdateLink();
    case kCommandFeedbackLink: return OpenFeedbackLink();
    default: return -1;
  }
}

int RunShellMenuCommand(long id) {
  int done = RunShellCommand(id);
  if (done >= 0) return done;
  if (g_previousMenuCommand) return g_previousMenuCommand(id);
  return PostMenuCommandNotAvailable(id);
}

}  // namespace

void InstallShellMenuCommands() {
  ProgramControlHooks hooks = GetProgramControlHooks();
  if (hooks.runMenuCommand == RunShellMenuCommand) return;  // installed already
  g_previousMenuCommand = hooks.runMenuCommand;
  hooks.runMenuCommand = RunShellMenuCommand;
  SetProgramControlHooks(hooks);
}

}  // namespace cv
