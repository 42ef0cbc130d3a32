// Dialogs and controls of the headless framework.
//
// A dialog is a framework object (kind 8 modal, 9 modeless) made from a template of the
// resource file or from a definition built in memory; its controls are framework objects
// too, addressed by (dialog, control id). Every event of a dialog reaches the one hook
// procedure it was opened with, as the event records of framework_app.h: code 0 when the
// dialog is created, 1 when it is destroyed, 5 a close request, 10 a key (param = key
// code), 15 a command (param = control id, a = notification code, b = flag word).
//
// A modal dialog runs its own loop until it is closed. With no display, its input comes
// from scripted dialogs (FwDialogScript), queued by tests and batch runs and taken first
// in, first out as modal dialogs open. When a dialog has no script, or its script is used
// up, the loop lets the idle hook run (the progress meter lives on it) and otherwise asks
// the dialog to close, exactly as a user pressing the close box: the dialog is cancelled.
//
// Controls keep what the native controls keep: text, check state, list items with their
// data and selection, edit selection, ranges and positions, tree items. The control
// operations below are the framework operations the dialog procedures call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/framework_app.h"
#include "platform/framework/fw_controls.h"
#include "platform/framework/fw_input.h"

namespace cv {

// Notification codes carried in the command event's `a` field.
enum FwNotification : int {
  kFwNotifyClicked = 0,      // buttons
  kFwNotifySelChange = 1,    // combos and lists
  kFwNotifyDoubleClick = 2,  // lists
  kFwNotifyKillFocus = 0x200,
  kFwNotifyChange = 0x300,   // edits
};

// Event codes of dialogs besides those of framework_app.h.
enum FwDialogEventCode : std::int16_t {
  kFwEventDestroyed = 1,
  kFwEventKey = 10,
  kFwEventCommand = 15,
  kFwEventUser = 18,
  kFwEventEnterIdle = 289,   // posted idle notice: reaches the idle hook, not the dialog
};

struct FwControlDef {
  int id = 0;
  int controlClass = kFwCtlStatic;
  std::string text;
  int rect[4] = {0, 0, 0, 0};   // in the dialog's client area
  unsigned style = 0;           // kFwStyle... bits
};

struct FwDialogTemplate {
  int kind = 8;
  unsigned id = 0;
  // The rectangles are in dialog units (programs' dialogs), not in the pixels of the dialog
  // font the templates of the resource file are drawn for.
  bool dialogUnits = false;
  std::string title;
  int rect[4] = {0, 0, 0, 0};
  std::vector<FwControlDef> controls;
};

// Reads the template of a dialog id from the resource module (a "[dialog id]" block;
// see resources.h). Lines: "title <text>", "rect <l> <t> <r> <b>", and
// "control <id> <class> <l> <t> <r> <b> [<style words>] [: <text>]". False when the
// module has no such block; malformed lines are skipped.
bool LoadDialogTemplate(unsigned dialogId, FwDialogTemplate *out);
// The lines of a template block into the record (title, rect and controls are added).
constexpr std::size_t kFwMaxTemplateControls = 1024;
void ParseDialogTemplate(const std::vector<std::string> &lines, FwDialogTemplate *out);
int ControlClassFromWord(const char *word);  // 0 for an unknown word

// --- Opening and closing ------------------------------------------------------------------
// Opens a dialog whose every event reaches the hook. Modal (kind 8): runs the dialog's
// loop and answers its result (the value given to EndFwDialog; 2 when the dialog was
// cancelled by the loop, 1 otherwise). Modeless (kind 9): answers the dialog object.
// 0 when the template is missing.
std::intptr_t OpenTemplateDialog(int kind, unsigned dialogId, unsigned style,
                                 FwEventProc hook, void *parameter);
// A modeless dialog with nobody at a display to work it: the answers given for it (a
// scripted dialog, or the answer source's for its template) work it as the modal loop does
// a modal one, and without any it is cancelled. Answers the loop's result (0 when the
// dialog is not open).
int WorkModelessDialog(FwObject dialog);
std::intptr_t OpenDefinitionDialog(const FwDialogTemplate *definition, unsigned style,
                                   FwEventProc hook, void *parameter);
// Closes a dialog or control window: the destroyed event (1) reaches the dialog's hook,
// the close observer runs, and the dialog with its controls is released. A modal loop
// whose dialog is closed ends. Nothing happens for an object already closing.
void CloseFwWindow(FwObject window);
// Sets the result the modal loop answers, then closes the dialog.
void EndFwDialog(FwObject dialog, int result);
bool IsFwDialog(FwObject window);
unsigned GetFwDialogTemplateId(FwObject dialog);
// The innermost modal dialog whose loop is running (0 when none).
FwObject GetInnermostModalDialog();
int GetFwModalLoopDepth();

// Observers of dialog windows being created and destroyed (the runner's open and close
// steps); the open observer runs before the creation event reaches the hook.
using FwDialogObserver = void (*)(FwObject dialog, int modal);
void SetFwDialogObservers(FwDialogObserver opened, FwDialogObserver closing);
// Called by a modal loop with nothing else to do; answers 1 when it did some work.
using FwIdleHook = int (*)(FwObject dialog);
void SetFwIdleHook(FwIdleHook hook);
// Posts an idle notice: when the pending events are processed, the idle hook runs with
// the dialog.
void PostFwIdleNotice(FwObject dialog);

// --- Scripted input ----------------------------------------------------------------------
enum FwScriptStepKind : int {
  kFwStepCommand = 1,   // command event for the control (a button press)
  kFwStepText,          // sets the control's text, then a change notification (flag word)
  kFwStepCheck,         // sets the check state, then a click notification
  kFwStepSelect,        // selects a list or combo item, then a selection-change notification
  kFwStepKey,           // a key event to the dialog
  kFwStepNotify,        // a command event with a notification code and flag word
  kFwStepPick,          // a cell of a picker control (through the pick hook)
  kFwStepIdle,          // lets the idle hook run `value` times first
  kFwStepValue,         // gives the control the value `text` the way its class takes it:
                        // an edit's text; a list's or combo's item whose text is `text`
                        // (letter case aside) or, failing that, the one item it begins;
                        // "on"/"off" for check boxes, "on" for a radio button
  kFwStepDevice,        // input of a device outside the dialog (a tablet's puck at x, y
                        // with the button bits `value`) through the device hook; the idle
                        // hook then runs while it has work (the dialog polls the device)
  kFwStepInput,         // pointer or key input (`input`, fw_input.h) delivered as a display
                        // delivers it: to control `id`, to the dialog (id 0) or to the
                        // window that dropped down from a control (id kFwStepDropDown); with
                        // `flag` set the point is the middle of that window; the clock first
                        // moves on by `value` hundredths (a press held before it moves)
};
constexpr int kFwStepDropDown = -1;
struct FwScriptStep {
  int kind = kFwStepCommand;
  int id = 0;
  int value = 0;         // check state, index, key code, notification code, idle count
  std::string text;
  int flag = 0;          // flag word of text and notify steps
  int x = 0, y = 0;      // a device step's position
  FwInput input;         // an input step's input
};
struct FwDialogScript {
  unsigned dialogId = 0;  // 0: whichever modal dialog opens next
  std::vector<FwScriptStep> steps;
  // A strict script acts as a user would: a step that names a control the dialog lacks,
  // a disabled or hidden control, an item the list does not hold or a value the control
  // cannot take ends the dialog as cancelled, and the script hooks' fault hears why.
  bool strict = false;
};
void PushScriptedDialog(const FwDialogScript &script);
// While a step of a script runs in the dialog: how many steps of its script come after it
// (0 for its last step); -1 for a dialog no script answers.
int FwScriptStepsLeft(FwObject dialog);
// The controls of a dialog as its answers name them, where that differs from their ids:
// a program's dialog names a control by the ID its program gave it. Numbers 1 and 2 stay
// OK and Cancel.
void SetFwAnswerControlNumber(FwObject dialog, int number, int id);
// The id of the control an answer's number names: the id set for it, else the number.
int FwAnswerControlId(FwObject dialog, int number);
void ClearScriptedDialogs();
std::size_t ScriptedDialogsLeft();
// Script builders.
FwScriptStep FwPress(int id);
FwScriptStep FwType(int id, const std::string &text, int flag = 1);
FwScriptStep FwCheck(int id, int state);
FwScriptStep FwSelect(int id, int index);
FwScriptStep FwKey(int code, int modifiers = 0);
FwScriptStep FwNotify(int id, int code, int flag = 0);
FwScriptStep FwPick(int id, int index);
FwScriptStep FwIdle(int rounds);
FwScriptStep FwValue(int id, const std::string &value);
FwScriptStep FwDevice(int x, int y, int buttons);
FwScriptStep FwInputStep(int id, const FwInput &input, bool centre = false, int advance = 0);
// Takes a device step to its device; 1 when a device took it (none bound: the step of a
// strict script fails with kFwFaultNoDevice).
using FwDeviceHook = int (*)(FwObject dialog, const FwScriptStep &step);
void SetFwDeviceHook(FwDeviceHook hook);
// Idle rounds a device step gives the dialog to poll its device.
constexpr int kFwDeviceIdleRounds = 16;

// Why a step of a strict script could not be carried out.
enum FwScriptFault : int {
  kFwFaultNone = 0,
  kFwFaultNoControl,    // the dialog has no control of that id
  kFwFaultDisabled,     // the control is disabled
  kFwFaultHidden,       // the control is hidden
  kFwFaultNoItem,       // no item of the list or combo has that text or position
  kFwFaultAmbiguous,    // several items begin with the text, none is it
  kFwFaultBadValue,     // the control cannot take that value ("maybe" for a check box)
  kFwFaultNoValue,      // the control's class takes no value (a push button, a label)
  kFwFaultNotButton,    // a press of a control that is no button (an edit, a list)
  kFwFaultNoDevice,     // a device step with no device to take it
  kFwFaultNoDropDown,   // input for a window dropped down from a control when none is shown
};
// Answers from outside the queue of scripted dialogs (a batch run's answers file) and
// what becomes of them. All optional.
struct FwScriptHooks {
  // Asked once the dialog has been created, when no queued script was for it: fills the
  // script and answers kFwScriptGiven, answers kFwScriptNone to leave the dialog to the
  // loop, or kFwScriptRefused to have it cancelled at once (quietly: the source has said
  // why).
  int (*source)(FwObject dialog, unsigned templateId, FwDialogScript *out) = nullptr;
  // A step of a strict script failed (its index in the script); the dialog is then
  // cancelled.
  void (*fault)(FwObject dialog, std::size_t step, int fault) = nullptr;
  // The loop cancels the dialog because nothing was left to do: no script was given
  // (scripted 0), or the script was used up with the dialog still open (scripted 1).
  void (*cancelled)(FwObject dialog, int scripted) = nullptr;
  // A strict script's dialog closed with steps of it not taken (the index of the first).
  void (*unused)(FwObject dialog, std::size_t step) = nullptr;
};
enum FwScriptSourceAnswer : int { kFwScriptNone = 0, kFwScriptGiven = 1, kFwScriptRefused = 2 };
void SetFwScriptHooks(const FwScriptHooks &hooks);
FwScriptHooks GetFwScriptHooks();
// Key modifiers of key events (the event's `a` field) and of the key filter.
enum FwKeyModifier : int { kFwModCtrl = 1, kFwModShift = 2, kFwModAlt = 4 };
// Sees every key a script types before the dialog does (the message filter of tabbed
// dialogs); answers 1 when it consumed the key.
using FwKeyFilter = int (*)(FwObject window, int key, int modifiers);
void SetFwKeyFilter(FwKeyFilter filter);
// A picker cell chosen by a script: the dialog layer selects it and notifies the owner.
using FwPickHook = void (*)(FwObject dialog, int controlId, int index);
void SetFwPickHook(FwPickHook hook);

// --- Own control classes ---------------------------------------------------------------------
// A control class registered with a procedure gets the native messages of its controls
// the way a native window procedure does: creation (answer -1 to refuse it) and
// destruction, window texts, painting and the combo-box messages that the list
// operations below send it (an own-class control keeps its items itself). What the
// procedure leaves alone goes to FwDefControlProc. Registrations last for the process.
enum FwControlMessage : unsigned {
  kFwCtlMsgCreate = 1,
  kFwCtlMsgDestroy = 2,
  kFwCtlMsgSetText = 12,
  kFwCtlMsgPaint = 15,             // lParam: the DrawSurface to paint into
  kFwCtlMsgCommand = 273,
  kFwCtlMsgLButtonDown = 513,      // lParam: x in the low 16 bits, y in the high 16 bits
  kFwCtlMsgAddString = 323,
  kFwCtlMsgDeleteString = 324,
  kFwCtlMsgGetCount = 326,
  kFwCtlMsgGetCurSel = 327,
  kFwCtlMsgGetLbText = 328,
  kFwCtlMsgGetLbTextLen = 329,
  kFwCtlMsgInsertString = 330,
  kFwCtlMsgResetContent = 331,
  kFwCtlMsgSetCurSel = 334,
  // The user's choice in a popup menu the control opened: wParam the item's position,
  // or -1 when the menu was dismissed (Esc, a click elsewhere).
  kFwCtlMsgMenuChoice = 0x8001,
};
using FwControlProc = std::intptr_t (*)(FwObject control, unsigned message, std::uintptr_t wParam,
                                        std::intptr_t lParam);
// 0 when the class already has a procedure or either argument is missing.
int RegisterFwControlClass(int controlClass, FwControlProc proc);
bool HasFwControlProc(FwObject control);
std::intptr_t SendFwControlMessage(FwObject control, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam);
std::intptr_t FwDefControlProc(FwObject control, unsigned message, std::uintptr_t wParam,
                               std::intptr_t lParam);

// A control's tooltip, for controls whose face the program draws: asked when the pointer
// rests at x, y of the control's client area, the procedure writes the tip's text for that
// point (nothing written or an empty text: no tip there) and the rectangle, in the same
// pixels, within which that tip holds, and answers the text's length. It lasts while the
// control does; a null procedure takes it away.
using FwControlTipProc = int (*)(FwObject control, int x, int y, char *text, int size, int rect[4]);
void SetFwControlTip(FwObject control, FwControlTipProc proc);
// The control's tip at a point: the text's length (0: none, the text empty) and its rectangle.
int GetFwControlTip(FwObject control, int x, int y, char *text, int size, int rect[4]);

// --- Controls ------------------------------------------------------------------------------
FwObject GetDlgCtl(FwObject dialog, int id);
// The controls of a window in creation order.
std::vector<FwObject> GetWinControls(FwObject window);
int GetDlgCtlId(FwObject control);
// Creates a control in a window from a definition.
FwObject CreateCtlFromDef(FwObject parent, const FwControlDef *definition);
void SetFwControlClass(FwObject control, int controlClass);
bool IsFwControl(FwObject window);
bool IsWinEnabled(FwObject window);
bool IsWinVisible(FwObject window);
void SetCtlChecked(FwObject control, int state);
int IsCtlChecked(FwObject control);
// Checks `control` when it is `checked`, clears it otherwise; 1 when both exist.
int SetRadioChoice(FwObject checked, FwObject control);
// Checks a radio button as a click does: the other radio buttons of its group are cleared.
// In a dialog whose template marks groups (the "group" style on a group's first control),
// a group runs from one marked control to the next, whatever lies between; in one without
// marks, a group is a run of radio buttons next to each other in creation order. 0 when
// the control is no radio button.
int CheckRadioButton(FwObject radio);
// Selects characters start..end of an edit (0, 32767: all; -1, -1: none, caret at end).
void SelectEditText(FwObject control, int start, int end);
void GetEditSelection(FwObject control, int *start, int *end);
void LimitEditText(FwObject control, int limit);
int GetEditLimit(FwObject control);
void SetFwFocus(FwObject window);
FwObject GetFwFocus();
// The rectangle of a window in screen coordinates (dialogs) or in its parent's client area.
void TranslateWinPoints(FwObject from, FwObject to, int *points, int count);
void MakeRect(int rect[4], int left, int top, int right, int bottom);
int IsPointInRect(const int rect[4], int x, int y);

// Lists of list boxes and combos (items with text, data and selection).
int AddListItem(FwObject list, int index, const char *text);   // -1 appends; the index
void ClearList(FwObject list);
int CountListItems(FwObject list);
int CountSelectedListItems(FwObject list);
int RemoveListItem(FwObject list, int index);                  // remaining count, -1 bad index
int GetListItemText(FwObject list, int index, char *buffer, int size);  // length, -1 bad
int GetListSelIndex(FwObject list);                            // first selected, -1 none
// The text of the first selected item; its index, -1 when none (the buffer emptied).
int GetListFirstSelText(FwObject list, char *buffer, int size);
int IsListItemSelected(FwObject list, int index);
// Selects (flag 1) or deselects an item; index -1 applies to all. A single-selection list
// keeps one selected item; a combo's text follows its selected item.
void SetListSel(FwObject list, int index, int flag);
void SetListItemData(FwObject list, int index, std::intptr_t data);
std::intptr_t GetListItemData(FwObject list, int index);
int GetListTopIndex(FwObject list);
void SetListTopIndex(FwObject list, int index);
// Edits: the first line in view (from 0), moved by line steps (negative: up) and held
// between the text's first line and its last; answers the line then in view.
int GetEditFirstLine(FwObject edit);
int ScrollEditLines(FwObject edit, int lines);
void SuspendListRedraw(FwObject list);
void ResumeListRedraw(FwObject list);
int IsListRedrawSuspended(FwObject list);
// The control id of the last selection change of a combo (set by scripts and by
// NoteComboSelChange); 0 after it was taken.
void NoteComboSelChange(int controlId);
int TakeComboSelChange();

// Ranges and positions of track bars and up-down controls.
void SetCtlRange(FwObject control, int min, int max);
void GetCtlRange(FwObject control, int *min, int *max);
void SetCtlPos(FwObject control, int pos);
int GetCtlPos(FwObject control);

// Tree items: handles are 1-based per control; 0 is the root.
int AddTreeItem(FwObject tree, int parent, const char *text, std::intptr_t data, int image);
void ClearTree(FwObject tree);
int CountTreeItems(FwObject tree);
int GetTreeItemParent(FwObject tree, int item);
int GetTreeItemText(FwObject tree, int item, char *buffer, int size);
void ExpandTreeItem(FwObject tree, int item);
int IsTreeItemExpanded(FwObject tree, int item);

// --- Strings lists and windows disabled around native modal dialogs ----------------------
struct FwStrList;
FwStrList *ListEnabledWins();
void EnableWinList(FwStrList *list, int enable);
void DestroyStrList(FwStrList *list);
FwObject GetModalOwner(int kind);

// --- Keyboard state and the user's interrupt ---------------------------------------------
// The pressed-since-last-query bit of a key (Esc 27, Cancel 3); the query clears it.
int GetFwAsyncKeyPressed(int virtualKey);
void PressFwKey(int virtualKey);   // sets the bit and queues the key for the front dialog
// The terminal's interrupt (Ctrl+C): safe to call from a signal handler. It stands for
// Esc and Ctrl+Break pressed while the application is in front.
void RaiseFwInterrupt();
// A queued key that no dialog took yet is dropped (pending keyboard messages removed).
void DropFwPendingKeys();
// Delivers a queued key to the innermost modal dialog (as the dialog manager does: Esc
// becomes command 2). Called by the modal loops and ProcessPendingEvents.
void DeliverFwPendingKeys();

// --- A display that shows dialogs ------------------------------------------------------------
// With a display (the desktop), a dialog that no script or answer works is shown there and
// its loop waits for the user instead of cancelling it; whatever the user does reaches the
// dialog as the steps of a script do (DeliverFwDialogStep), so one dialog procedure serves
// both. All optional.
struct FwDialogDisplay {
  // The dialog is made and nothing answers it: 1 when the display shows it.
  int (*show)(FwObject dialog, int modal) = nullptr;
  // Handles the display's input until something happened (or a short while passed).
  void (*wait)(FwObject dialog) = nullptr;
  // Handles what the display has pending without waiting (work runs in the idle hook).
  void (*poll)(FwObject dialog) = nullptr;
};
void SetFwDialogDisplay(const FwDialogDisplay &display);
// Whether the display shows the dialog.
bool IsFwDialogShown(FwObject dialog);
// The dialogs the display shows, in the order they were opened.
std::vector<FwObject> ListFwShownDialogs();
// The user's doing in a shown dialog, taken as a step of a strict script (a control that is
// missing, disabled or hidden takes nothing); the fault, kFwFaultNone when it was taken.
int DeliverFwDialogStep(FwObject dialog, const FwScriptStep &step);
// The user's choice of several items of a list of several selections (a click, Ctrl or
// Shift held, a key): the items given are selected, the others not, and the dialog hears
// of the change. The fault, kFwFaultNone when the list took it.
int DeliverFwListSelection(FwObject dialog, int id, const std::vector<int> &chosen);
// The dialog's close box: the close request as the loop sends it, then Cancel when the
// dialog is still open.
void RequestFwDialogClose(FwObject dialog);
// Whether the dialog's rectangles are in dialog units (FwDialogTemplate::dialogUnits).
bool IsFwDialogInDialogUnits(FwObject dialog);
// The style bits a control was made with.
unsigned GetFwControlStyle(FwObject control);

// Releases every dialog, control and script (shutdown and tests).
void ShutdownFwDialogs();

}  // namespace cv
