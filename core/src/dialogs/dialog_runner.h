// The dialog runner: every dialog of the system runs through RunDialog and one common
// procedure.
//
// A caller names a dialog template by id, gives its own dialog procedure and a parameter
// (as a rule a record the procedure fills in), and the framework runs the dialog with
// DialogCommonProc as its hook. The common procedure finds the procedure that belongs to
// the dialog (dialogs nest: a procedure may run further dialogs, which is why the current
// dialog and a stack of saved contexts are kept), lets the dialog alterations act, and
// keeps the modal depth. A procedure sees events 0 (opened: fill the controls), 1
// (destroyed), 10 (key), 15 (command: param is the control id; 1 OK, 2 Cancel; a close
// request arrives as command 2) and 105 (menu-style command, a points at the id). It ends
// its dialog with CloseDialogWindow after writing its outcome into the parameter record.
//
// Tabbed dialogs show one modeless page dialog at a time over a placeholder control.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"

namespace cv {

using DialogProc = FwEventProc;

constexpr unsigned kDialogStyle = 0x48023;
constexpr unsigned kProgressDialogId = 4000;
constexpr int kDialogKindModal = 8;
constexpr int kDialogKindModeless = 9;
constexpr int kCommandHelpTopic = 1206;
constexpr int kCommandHelpMode = 1207;

// Framework attributes of our own that the runner reads.
enum DialogAttrKey : int {
  kFwAttrMinimised = 20004,    // of the frame: non-zero while minimised
  // of the application: non-zero while another one is in front (apart from the framework's
  // own attributes of the application: 20005 is its document frame's height)
  kFwAttrInactive = 20060,
  kFwAttrDialogUser = 20006,   // the user long of a dialog (tabbed dialogs keep their record)
  kFwAttrHostWindow = 10050,   // of the application
  kFwAttrQuestionKind = 10041, // of the application
};

// What the runner needs of the layers above it; every hook may be null.
struct DialogShellHooks {
  void (*setStatusBarText)(const char *text) = nullptr;
  void (*paintStatusBar)() = nullptr;
  void (*removeSplash)() = nullptr;
  void (*bindDigitizerToWindow)(FwObject window) = nullptr;
  FwObject (*getFrontWindow)() = nullptr;
  bool (*isShellClosing)() = nullptr;
  // The Alter Control changes of running programs (opening 1 when the dialog opens).
  void (*applyAlterControlChanges)(FwObject dialog, unsigned dialogId, int opening) = nullptr;
  // The same for the common dialogs (open and save files), by their help id.
  void (*applyCommonDialogChanges)(FwObject dialog, unsigned dialogId, int initial) = nullptr;
  // Checks or unchecks a command in the menus and ButtonPads.
  void (*checkMenuCommand)(int command, int check) = nullptr;
};
void SetDialogShellHooks(const DialogShellHooks &hooks);
const DialogShellHooks &GetDialogShellHooks();

// --- Running dialogs ------------------------------------------------------------------------
// Kind 8 runs a modal dialog and answers the framework's result; kind 9 answers the
// modeless dialog's window; 0 when dialogs are suppressed (1540) or the template is
// missing (41500).
std::intptr_t RunDialog(int kind, unsigned dialogId, unsigned style, DialogProc proc,
                        void *parameter);
std::intptr_t RunDialogFromDefinition(const FwDialogTemplate *definition, unsigned style,
                                      DialogProc proc, void *parameter);
int DialogCommonProc(FwObject dialog, FwEvent *event);
// A pointer press, release or double click of a batch run on a button, check box or radio
// button of a dialog whose procedure the framework calls itself (a modeless window opened
// from its template): works the control as DialogCommonProc does. Answers whether the
// event was such a click.
bool DeliverDialogButtonClick(FwObject dialog, const FwEvent *event);
// Closes a dialog from its procedure (the window layer's CloseAppWindow for dialogs).
void CloseDialogWindow(FwObject dialog);
// The programs' alterations of a common dialog (open and save files), which does not run
// through the runner's procedure: called when it opens (initial 1) and after each command.
void ApplyCommonDialogAlterations(FwObject dialog, unsigned dialogId, int initial);

unsigned GetCurrentDialogId();
FwObject GetCurrentDialogWindow();
std::int16_t IsOrdinaryDialogRunning();
std::uint32_t CancelCurrentDialog();
int GetModalDepth();
int GetSavedDialogCount();

// How the user left the modal dialogs of the system (templates run by RunDialog, the file
// choosers): a command that ran dialogs asks how the last one to close ended, and a
// cancelled one means the user chose to do nothing. Dialogs nested in another close
// before it, so the outer one's answer is the last. NoteDialogOutcome records one for a
// dialog that does not run through the runner's procedure (1 accepted, 0 cancelled);
// DialogOutcomeSince answers -1 when no dialog ended since the mark was taken.
void NoteDialogOutcome(int accepted);
std::uint32_t DialogOutcomeMark();
int DialogOutcomeSince(std::uint32_t mark);

// The open and close steps of every dialog window (the framework calls them).
void OnDialogOpened(FwObject dialog, int modal);
void ReleaseDialogControls(FwObject dialog, int modal);
// The same for windows run like dialogs without a template.
void InitDialogCommon(FwObject window, int modal);
void ExitDialogCommon(FwObject window, int modal);
std::int16_t HandleDialogKeys(FwObject window, FwEvent *event, unsigned helpId, int cancelId,
                              int groupArrows);
void WaitForAppActivation();
bool IsWaitingForActivation();
// The frame's activation handling: the application is in front again.
void OnAppActivated();

// --- Tabbed dialogs ------------------------------------------------------------------------------
using TabLeaveCallback = void (*)(FwObject page, void *parameter);
struct TabPage {
  std::uint32_t pageId;
  std::uint32_t titleMessage;
  std::uint32_t dialogId;
  DialogProc proc;
  TabLeaveCallback leave;
  void *parameter;
};
struct TabbedDialog {
  std::int32_t pageCount;
  std::int32_t current;      // negative while no page has been shown
  FwObject pageWindow;       // 0 when none
  TabPage *pages;
  std::uint32_t placeholderId;
};
constexpr int kTabSelChange = -551;

std::int16_t InitTabbedDialog(FwObject tabControl, TabbedDialog *tabs);
FwObject SwitchTabPage(FwObject tabControl, FwObject dialog, TabbedDialog *tabs);
FwObject SelectTabPage(FwObject dialog, FwObject tabControl, int index);
FwObject SelectTabPageById(FwObject dialog, FwObject tabControl, std::uint32_t pageId);
void EndTabbedDialog(TabbedDialog *tabs);
void CallTabPageHandler(TabbedDialog *tabs);
// Ctrl+Tab and Ctrl+Shift+Tab between pages; 1 when the key was consumed.
int TabSwitchHookProc(FwObject window, int key, int modifiers);

}  // namespace cv
