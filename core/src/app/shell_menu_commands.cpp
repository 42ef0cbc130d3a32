// The shell's own menu commands reached by their ids (Run Menu Command n): Exit, the
// recent files, the preference dialogs, the Help menu's About box and product links, and
// the commands that work whatever window is in front (clearing the selection, redrawing,
// arranging the windows, mailing the front window's picture, the theme legend window and
// the status bar, choosing a map tool).
// Other ids go on to whoever handled them before. A dialog command has run when its
// dialog closed, whatever button closed it.
#include "app/app.h"
#include "app/app_internal.h"
#include "app/mail_window.h"
#include "dialogs/palette_editor.h"
#include "windows/map/map_tools.h"
#include "windows/lexaform_window.h"
#include "windows/map/map_window.h"
#include "menus/menu_records.h"
#include "windows/tool_windows/tool_windows.h"
#include "language/programs/programs.h"
#include "queries/queries.h"
#include "windows/registry/window_registry.h"
#include "settings/default_directories.h"
#include "language/interpreter/interpreter.h"
#include "preference_dialogs/preference_dialogs.h"
#include "settings/preferences.h"
#include "app/product_links.h"
#include "app/recent_files_menu.h"
#include "language/statements/statement_files.h"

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
  kCommandClearSelection = 304,
  kCommandThemeLegend = 606,
  kCommandLexaformWindow = 608,
  kCommandRedraw = 610,
  kCommandCascade = 611,
  kCommandTile = 612,
  kCommandArrangeIcons = 613,
  kCommandStatusBar = 616,
  kCommandPaletteEditor = 617,
  kCommandAbout = 1205,
  kCommandUpdateLink = 1212,
  kCommandFeedbackLink = 1219,
};

// The tools a menu command chooses here; the others (1724..1729, 1731, 1732, 1737) belong
// to the window that owns them, and 1720 and 1721 to a running program.
bool ChoosesTool(long id) {
  return (id >= 1701 && id <= 1719) || id == 1722 || id == 1723 || id == 1730 || (id >= 1733 && id <= 1736);
}

// -1 when the id is not one of these commands.
int RunShellCommand(long id) {
  if (ChoosesTool(id)) {
    SetCurrentToolByCommand(static_cast<unsigned>(id));
    return 1;
  }
  // The program's own tool buttons: without a program nothing is chosen.
  if ((id == 1720 || id == 1721) && !CurrentProgram()) return 1;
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
    case kCommandClearSelection: ClearSelection(); return 1;
    case kCommandRedraw: {
      const FwObject front = GetFrontWindow();
      if (GetMapRecord(front)) RedrawMapWindow(front);
      return 1;
    }
    case kCommandCascade: CascadeWindows(); return 1;
    case kCommandTile: TileWindows(0); return 1;
    case kCommandArrangeIcons: ArrangeIcons(); return 1;
    case kCommandThemeLegend: {
      // Shown or hidden by the window statements, echoed as typed, so the change is recorded.
      const FwObject legend = GetSingleWindow(kSingleThemeLegend);
      const bool shown = legend && IsWindowShown(legend);
      if (!RunStatementText(shown ? "Close Window Legend" : "Open Window Legend", 1)) return 0;
      CheckMenuCommand(kCommandThemeLegend, shown ? 0 : 1);
      return 1;
    }
    case kCommandLexaformWindow: ShowLexaformWindow(-1); return 1;
    case kCommandPaletteEditor: return RunPaletteEditor();
    case kCommandStatusBar:
      return RunStatementText(IsStatusBarShown() ? "StatusBar Hide" : "StatusBar Show", 1);
    case kCommandAbout: ShowAboutBox(); return 1;
    // The session as a workspace, attached to a new message.
    case kCommandSendMail: return SendWindowByMail(0, kMailWorkspace);
    // A picture of the front window.
    case kCommandMailWindow: return SendWindowByMail(0, kMailWindowPicture);
    case kCommandUpdateLink: return OpenUpdateLink();
    case kCommandFeedbackLink: return OpenFeedbackLink();
    default: return -1;
  }
}

int RunShellMenuCommand(long id) {
  int done = RunShellCommand(id);
  if (done >= 0) return done;
  return kMenuCommandNotMine;
}

}  // namespace

void InstallShellMenuCommands() {
  AddMenuCommandHandler(RunShellMenuCommand);
}

}  // namespace cv
