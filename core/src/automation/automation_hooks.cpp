// Everything the automation layer installs: the shell's automation hooks (the server at
// start-up and exit, its clients, the registration switches), the status bar's recorder, the
// window-change notification, the one-second notification of clients, the program
// objects' disconnection when a program ends, the delivery of program messages, the calls
// of programs' .NET methods, the frame's drop target with the application object, and the
// menu items and buttons that other applications serve (Calling DDE, Calling OLE).
#include <string>

#include "app/app.h"
#include "automation/automation_layer.h"
#include "automation/dde/dde_layer.h"
#include "automation/ole/ole_layer.h"
#include "statements/command_info/command_info.h"
#include "app/desktop_session.h"
#include "language/programs/programs.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/tool_windows/tool_windows.h"
#include "windows/registry/window_registry.h"

namespace cv {

void InstallProgramObjectDisconnect();
void InstallClrAddIns();

namespace {


// The DDE server starts with the automation server, once start-up has done its work, so
// executes are taken at once; with -noexec the first one is acknowledged and dropped.
int RegisterServerHook(int automationStart) {
  if (StartDdeServer(GetStartupFlags().noExec ? 1 : 0)) HoldDdeExecutes(0);
  const int registered = RegisterAutomationServer(automationStart != 0);
  if (registered) RegisterFrameDropTarget();
  // The copy on the desktop takes the documents later runs are started with.
  if (registered && !automationStart && IsDesktopSessionActive()) ClaimDesktopCopy();
  return registered;
}
void RevokeServerHook() {
  ReleaseDesktopCopy();
  RevokeFrameDropTarget();
  StopDdeServer();
  StopSharedClipboard();
  RevokeAutomationServer();
}
bool HasClientsHook() { return HasAutomationClients() > 0; }
// Asked by an exit that clients hold up: the windows are hidden until they let go.
void ToolWindowsHook(int visible) {
  SetToolWindowsVisible(visible);
  if (!visible) NoteExitWaitsForClients();
}

void IdleWork() {
  NotifyAutomationClients();
  CheckUnclaimedAutomationStart();
  PostDdeAdvises();
  RunPendingDrops();
  OpenHandedDocuments();
}

// A menu item or button whose handler another application serves was chosen: "CV:" and
// the command information of the choice, sent as a DDE execute to the server's topic or
// to the automation clients' method of that name.
int SendOutsideCallback(int kind, const std::string &first, const std::string &second) {
  char list[2048] = "";
  FormatCommandInfoList(list, sizeof list);
  const std::string text = std::string("CV:") + list;
  if (kind == kOutsideCallbackDde) return SendDdeCallback(first, second, text);
  CallAutomationCallback(first.c_str(), text.c_str());
  return 1;
}

void WindowChanged(FwObject window, int type) {
  RecordChangedWindow(static_cast<std::int32_t>(window));
}

}  // namespace

void InstallAutomationHooks() {
  AppHooks app = GetAppHooks();
  app.registerAutomationServer = &RegisterServerHook;
  app.revokeAutomationServer = &RevokeServerHook;
  app.hasAutomationClients = &HasClientsHook;
  app.registerApplication = &RegisterApplication;
  app.handDocumentsToRunningCopy = &HandDocumentsToRunningCopy;
  app.setToolWindowsVisible = &ToolWindowsHook;
  SetAppHooks(app);
  IdleWorkListeners().Add(&IdleWork);
  SetStatusTextRecorder(&RecordStatusBarText);
  WindowEvents().windowChanged.Add(&WindowChanged);
  SetOutsideCallbackSender(&SendOutsideCallback);
  InstallProgramObjectDisconnect();
  InstallProgramMessages();
  InstallDdeClientHooks();
  InstallReportWriter();
  InstallClrAddIns();
  InstallOleHooks();
}

}  // namespace cv
