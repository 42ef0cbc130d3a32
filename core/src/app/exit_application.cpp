// Every road to the end passes through RequestExit; ExitApplication then releases what
// the start-up made, once, in a fixed order.
#include <unistd.h>

#include <string>

#include "app/app.h"
#include "menus/digitizer.h"
#include "menus/menu_refresh.h"
#include "windows/events/pan_scroll.h"
#include "app/floating_windows.h"
#include "servers/server_layer.h"
#include "render/custom_symbols.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/symbols.h"
#include "language/programs/programs.h"
#include "foundation/message_box.h"
#include "foundation/error_stack.h"
#include "app/exit_workspace.h"
#include "foundation/message_ids.h"
#include "app/app_internal.h"
#include "foundation/charset.h"
#include "app/close_prompts.h"
#include "tables/open_tables.h"
#include "coordsys/coordsys.h"
#include "statements/dialogs/custom_dialogs.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "foundation/locale_format.h"
#include "language/expressions/name_binding.h"
#include "render/object_drawing.h"
#include "objects/object_record.h"
#include "foundation/paths.h"
#include "settings/preferences.h"
#include "platform/framework/ctl3d.h"
#include "platform/framework/framework_app.h"
#include "menus/button_pads.h"
#include "menus/menu_records.h"
#include "app/recent_files_menu.h"
#include "foundation/res_string.h"
#include "app/startup_documents.h"
#include "webservices/dialogs/service_login.h"
#include "webservices/web_service_library.h"
#include "themes/theme_templates.h"
#include "foundation/vfile.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {
bool g_exitDone = false;

// The user deals with every table's edits (the shell's walk, installed as the hook):
// 1 when every table was dealt with, 0 when the user cancelled or a save failed.
int AskAboutTables(int ask) {
  const AppHooks &hooks = GetAppHooks();
  return hooks.closeAllTables ? hooks.closeAllTables(ask) : 1;
}

// Then every table closes.
void CloseEveryTable() { CloseAllTables(); }

void Step(const char *name) { NotifyAppStep(1, name); }

bool g_sessionSaved = false;
}  // namespace

bool ExitWorkspaceWanted() {
  unsigned char flags[2] = {}, quickStart[2] = {};
  if (!GetPreference(flags, kPrefGeneral, 6, 2)) return false;
  GetPreference(quickStart, kPrefStartup, 2, 2);
  // With Quick Start on the exit workspace is always saved, but the saved preferences
  // keep the user's own choice: the bit is not forced into the record.
  return (flags[0] & 1) || quickStart[0] || quickStart[1];
}

namespace {

bool g_exitWorkspaceSaved = false;
bool g_writingExitWorkspace = false;

// The exit workspace, written while every table and window is still there. The close
// prompts spared the user the warnings about windows that only a workspace keeps, trusting
// this save: when it fails, an exit that may ask asks whether to go on (Cancel keeps the
// application running with everything as it was); one that may not ask tells the failure
// and goes on. 1 to go on with the exit.
int SaveExitWorkspace(int ask) {
  if (g_exitWorkspaceSaved || !PreferenceRecordAsStored()) return 1;
  const StartupFlags &flags = GetStartupFlags();
  if (flags.serverMode || flags.automationStart || !ExitWorkspaceWanted()) return 1;
  const AppHooks &hooks = GetAppHooks();
  char path[1100];
  GetExitWorkspaceSavePath(path, sizeof path);
  if (!hooks.writeWorkspace || !path[0]) {
    if (path[0]) {
      // Without a workspace writer in the build nothing is saved; the exit workspace an
      // earlier run left would no longer be this session's, and would come back at every
      // start: it goes.
      std::string os;
      if (PathToOsText(path, &os, kMaxOsPath)) ::unlink(os.c_str());
    }
    g_exitWorkspaceSaved = true;
    return 1;
  }
  g_writingExitWorkspace = true;
  const int written = hooks.writeWorkspace(path);
  g_writingExitWorkspace = false;
  if (written) {
    // What the save left out (a column it cannot make again) is told as a warning.
    if (OnlyWarningsPosted()) ReportErrors(1);
    g_exitWorkspaceSaved = true;
    return 1;
  }
  if (!ask) {
    g_exitWorkspaceSaved = true;
    ReportErrors(1);
    return 1;
  }
  // The cause (the writer's messages) first, then the question.
  ReportErrors(1);
  std::string text = ResStringExists(kMsgExitWorkspaceLost) ? LoadResString(kMsgExitWorkspaceLost) : "^0";
  const std::size_t mark = text.find("^0");
  if (mark != std::string::npos) text.replace(mark, 2, path);
  if (ShowButtonMessage(GetButtonCaption(8), GetButtonCaption(1), nullptr, "%s", text.c_str()) != 0) return 0;
  g_exitWorkspaceSaved = true;
  return 1;
}

}  // namespace

bool IsWritingExitWorkspace() { return g_writingExitWorkspace; }

void SaveSessionState() {
  if (g_sessionSaved || !PreferenceRecordAsStored()) return;
  g_sessionSaved = true;
  const StartupFlags &flags = GetStartupFlags();
  bool ownSession = !flags.serverMode && !flags.automationStart;
  if (ownSession) StoreRecentFilesAtExit();
  // An exit that did not save it yet (a quit from the framework) can no longer ask.
  if (ownSession) SaveExitWorkspace(0);
  // The changed preferences that cannot be saved (a file marked read-only, a full disk)
  // are told now: the error stack is still there, and nothing later would show it.
  if (PreferencesChanged() && !SavePreferences()) ReportErrors(1);
}

bool IsExitDone() { return g_exitDone; }

void RequestExit(int ask, const FwEvent *quitEvent) {
  // A request while one runs does nothing; so does one after the application has
  // ended (its tables are closed: nothing is left to ask about).
  if (GetExitGuard() || g_exitDone) return;
  SetExitGuard(1);
  const AppHooks &hooks = GetAppHooks();
  if (quitEvent && quitEvent->param != 0) {
    // A quit the framework itself received (the last automation client let go). It ends
    // the run as every other exit does: the session saved, the windows closed, the
    // temporary folder removed and everything released; only the loop is ended by the
    // framework's own quit instead of the frame's close.
    if (AskAboutTables(ask) == 1) {
      if (!ask) WarnExitWorkLost();
      SaveExitWorkspace(0);
      ExitApplication();
      QuitFramework();
    }
    SetExitGuard(0);
    return;
  }
  if (hooks.hasAutomationClients && hooks.hasAutomationClients()) {
    if (hooks.setToolWindowsVisible) hooks.setToolWindowsVisible(0);
    SetExitGuard(0);
    return;
  }
  // The user deals with every table's edits first; a Cancel (or a save that failed)
  // keeps the application running with everything as it was.
  if (AskAboutTables(ask) == 1) {
    // Asked, the user was warned with the tables; unasked, the loss is still told.
    if (!ask) WarnExitWorkLost();
    if (!SaveExitWorkspace(ask)) {
      SetExitGuard(0);
      return;
    }
    ExitApplication();
    CloseFwFrame();
  }
  SetExitGuard(0);
}

namespace {
// Marks the quit event that carries an exit asked while a program ran.
constexpr std::intptr_t kExitAfterProgramRun = 0x4578;
}  // namespace

void RequestExitAfterPrograms(int ask) {
  // The program that asked is still on its way out (its end handler runs as its run ends),
  // and the statement that ran it still reads its file: the exit comes when the loop is
  // next free, before it takes another line or event.
  if (!AnyProgramRunning()) {
    RequestExit(ask, nullptr);
    return;
  }
  FwObject frame = GetFwFrame();
  if (!frame || g_exitDone) return;
  FwEvent later{kFwEventQuit, 0, kExitAfterProgramRun, ask};
  PostWinEvent(frame, later);
}

bool TakeExitAfterPrograms(const FwEvent *event) {
  if (!event || event->code != kFwEventQuit || event->param != 0 || event->a != kExitAfterProgramRun) return false;
  RequestExitAfterPrograms(event->b != 0 ? 1 : 0);
  return true;
}

void ExitApplication() {
  SetExitGuard(1);
  if (g_exitDone) return;  // nothing else is released twice
  g_exitDone = true;
  // The programs go first, each as Terminate Application ends it: their end handlers run
  // while the session (its tables, windows, messages) is all still there.
  EndProgramsAtRest();
  Step("StopIdleTimer");
  StopIdleTimer();
  // Clients still holding the application object get errors from it from now on.
  if (GetAppHooks().revokeAutomationServer) GetAppHooks().revokeAutomationServer();
  ResetPanScroll();
  ForgetWindowsHiddenWithFrame();
  // The recent files, the exit workspace and the preferences are kept while the error
  // stack can still take a failure to write them, and the terminal can still show it.
  SaveSessionState();
  // Nothing shows the menus and pads from here on: the windows' closes need not bring
  // them up to date for tables opened since they were last looked at.
  DropStaleMenuStates();
  // Every window gets its close event: the terminal's statement and message windows.
  Step("CloseToolWindows");
  StopTerminalSession();
  // Then every window gets its close event, one by one, while its tables are still open.
  CloseWindowsAtExit();
  // The exit workspace has been written from the open tables: now they close.
  CloseEveryTable();
  FreeMenus();
  FreeButtonPads();
  ShutdownDigitizer();
  // Open server connections are closed (an open transaction rolled back), then the drivers go.
  UnloadServerDrivers();
  // The web-service connections and clients, then their library.
  ShutdownWebServices();
  DestroyRecentFilesMenu();
  // The datum-shift grids hold file handles: released before the file table goes.
  FreeDatumShiftGrids();
  Step("VFileShutdown");
  VFileShutdown();
  Step("RemoveAppTempFolder");
  RemoveAppTempFolder();
  Step("FreeTimeLocale");
  FreeTimeLocale();
  Step("Ctl3dUnregister");
  Ctl3dUnregister(GetAppInstance());
  FreeTemplateList();
  Step("FreeNormalizationTables");
  FreeNormalizationTables();
  Step("FreeResStringBuffers");
  FreeResStringBuffers();
  FreeVFileTable();
  FreeDirectoryList();
  Step("FreeWorkBuffer");
  FreeWorkBuffer();
  Step("FreeErrorStack");
  FreeErrorStack();
  Step("FreeObjectScratchBlock");
  FreeObjectScratchBlock();
  Step("FreeProgramContext");
  FreeProgramContext();
  Step("FreePreferences");
  FreePreferences();
  Step("FreeSymbolsAndFonts");
  FreeCustomSymbols();
  FreeVectorSymbols();
  FreeVectorSymbolBuffer();
  FreePenPatterns();
  FreeLineScratch();
  FreeFonts();
  Step("FreeCharsetBuffers");
  FreeCharsetBuffers();
  Step("FreeSessionCoordSysTable");
  FreeSessionCoordSysTable();
  // The language engine's buffers: resident compiled programs (their files close with
  // them), custom commands and the colour palette, expression work space, value-stack
  // depths, text work stack, the statement variables and the programs' alterations of
  // the application's dialogs (they outlive the programs that made them).
  Step("FreeLanguageBuffers");
  EndAllPrograms();
  FreeQueuedDialogChanges();
  FreeCustomCommands();
  FreeColorFilePalette();
  FreeExpressionWorkBuffer();
  FreeValueStackDepths();
  FreeTextWorkStack();
  FreeStatementVariables();
  // Web-service credentials typed this session live in memory only: wiped now.
  WipeServiceCredentials();
  Step("DestroyHiddenWindow");
  DestroyHiddenWindow();
}

// A new run in the same process (tests) starts with a fresh exit state.
void ResetExitState() {
  SetExitGuard(0);
  g_exitDone = false;
  g_sessionSaved = false;
  g_exitWorkspaceSaved = false;
}

}  // namespace cv
