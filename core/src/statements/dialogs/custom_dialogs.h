// Custom dialogs of running programs: the Dialog statement builds a definition (a title,
// a size, a handler and a list of controls), the runtime lays it out in dialog units,
// builds a framework dialog from it, runs it modally (headless: driven by scripted
// answers), calls the program's handler procedures when controls are used and, when the
// dialog is accepted, stores the controls' values in their Into variables.
//
// Alter Control, Dialog Preserve / Dialog Remove, ReadControlValue and TriggerControl act
// on the newest open dialog of the running program. Alter Corvanedialog queues changes
// of the application's own dialogs, applied when such a dialog opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"
#include "render/style_records.h"
#include "foundation/value.h"

namespace cv {

struct ProgramContext;

enum DialogControlType : std::uint16_t {
  kCtlButton = 1,
  kCtlOKButton,
  kCtlCancelButton,
  kCtlCheckBox,
  kCtlRadioGroup,
  kCtlGroupBox,
  kCtlStaticText,
  kCtlEditText,
  kCtlListBox,
  kCtlPopupMenu,
  kCtlMultiListBox,
  kCtlPenPicker,
  kCtlBrushPicker,
  kCtlSymbolPicker,
  kCtlFontPicker,
  kCtlDocumentWindow,
};

struct DialogControlDef {
  std::uint16_t type = 0;
  std::int16_t x = -1, y = -1, width = -1, height = -1;   // dialog units; -1 automatic
  std::uint16_t disabled = 0;
  std::uint16_t hidden = 0;
  std::int32_t id = -1;
  std::string title;            // Title; item list (";"); an EditText's initial text
  bool hasTitle = false;
  StyleSet styles{};            // the four pickers
  std::int32_t value = -1;      // -1: no Value clause
  std::uint16_t selectedCount = 0;
  std::uint32_t handler = 0;    // procedure descriptor offset; 0 none
  Value *into = nullptr;        // Into variable (a program variable slot)
  Value *items = nullptr;       // Title From Variable (an array of texts)
  std::string caption;          // "OK" / "Cancel" given by the layout
  int firstId = 0;              // framework ids of the control's windows
  int lastId = 0;
  std::uint32_t password = 0;
  bool multiLine = false;       // an EditText 13 units high or more, no password
};

struct CustomDialogDef {
  std::uint16_t state = 1;      // 1 new, 2 shown, 3 remove requested, 4 preserve requested
  std::int16_t x = 0, y = 0;
  std::int16_t width = -1, height = -1;
  std::string title;
  bool hasTitle = false;
  std::vector<DialogControlDef> controls;
  std::uint32_t handler = 0;
  std::uint16_t positionGiven = 0;
  ProgramContext *program = nullptr;
  FwObject window = 0;
  std::int32_t triggerId = 0;
  std::int32_t triggerIndex = -1;
  std::uint32_t pendingHandler = 0;
  std::uint16_t accepted = 0;
  bool closeRequested = false;
  // Framework id k (1-based) -> control index and item (k - 1 in the vector).
  std::vector<std::pair<std::int16_t, std::int16_t>> idMap;
};

// --- Item lists ----------------------------------------------------------------------------
// ";"-separated entries; a ";" at the very end starts no further entry.
int CountItemListEntries(const char *text);
// Entry n (0-based) cut to size - 1 bytes; 0 when there is none.
int GetItemListEntry(const char *text, int n, char *buffer, int size);
// The items of a control: from its item variable (an array of texts) or its title.
std::vector<std::string> ControlItems(const DialogControlDef &control, int maxLength);

// --- Layout ------------------------------------------------------------------------------------
// Width of a text in dialog units ("&" marks the next letter and takes no room; "&&" is
// one "&"). The headless dialog font has characters of the average width.
int TextWidthInDialogUnits(const char *text);
// Gives every automatic position and size a value, then the dialog its size.
void LayoutCustomDialog(CustomDialogDef *def);

// --- Running -----------------------------------------------------------------------------------
// Shows the definition modally: 1 when it was shown, 0 when it was not (no controls,
// dialogs suppressed, too many radio buttons, an error posted).
int RunCustomDialog(CustomDialogDef *def);
// The Dialog statement's step: runs a new definition (state 1), sets CommandInfo slot 1
// to whether it was accepted and slot 0 to 0; with state 2 runs the pending handler.
int EndProgramDialogStep(CustomDialogDef *def);
// The newest open custom dialog (of a program, or of any when null).
CustomDialogDef *NewestCustomDialog(ProgramContext *program);
int CustomDialogCount();
// The value a control gives to its Into variable and to ReadControlValue: 1 with the
// value, 0 when the control gives none (OK and Cancel buttons).
int ReadDialogControlValue(const CustomDialogDef *def, const DialogControlDef *control,
                           Value *out);
// ReadControlValue's lookup (id -1 or the trigger id: the control whose handler runs);
// a MultiListBox reports its next selected item on every call.
int FindDialogControlForRead(CustomDialogDef *def, std::int32_t id, DialogControlDef *out);

// The text an EditText shows for a value (its Value clause, an Alter Control Value): a
// number keeps every digit it has (the shortest text that reads back as it), so a value put
// into an edit field and taken back through Into is the value it was.
std::string EditTextOfValue(const Value *v);

// Alter Control: the changes of one control of the newest open dialog.
enum AlterControlFlag : unsigned {
  kAlterValue = 1,
  kAlterTitle = 2,
  kAlterEnable = 4,
  kAlterActive = 8,
  kAlterShow = 16,
};
struct AlterControlRecord {
  std::int32_t id = 0;
  std::uint16_t disable = 0;
  std::uint16_t hide = 0;
  Value *items = nullptr;
  Value value{};
  Value title{};      // tag 0: a null title
};
int AlterDialogControl(AlterControlRecord *change, unsigned flags);

// Alter Corvanedialog: changes of the application's dialogs by dialog id (the help id for
// the open and save dialogs), kept until Default. Per control the changes accumulate
// (Disable, Hide, Value); a later Value replaces the earlier one. They are applied when
// the dialog opens (initial 1) and again after every command in it (initial 0), when
// only the values of disabled or hidden controls are put back; Hide also disables.
enum QueuedChangeKind : int { kQueuedDisable = 1, kQueuedHide = 2, kQueuedValue = 4 };
int QueueControlChange(unsigned dialogId, int controlId, int kind, const Value *value);
void RemoveQueuedDialogChanges(unsigned dialogId);
// The changes (Disable, Hide, Value) queued for the dialog's controls.
int QueuedChangeCount(unsigned dialogId);
// Dialogs of the dialog runner.
void ApplyQueuedDialogChanges(FwObject dialog, unsigned dialogId, int initial);
// The common dialogs (open and save files): controls are found in the dialog or in the
// window it stands in, and take values as the system's controls do.
void ApplyCommonDialogChanges(FwObject dialog, unsigned dialogId, int initial);
void FreeQueuedDialogChanges();

// Registers the statements and the runtime's hooks (ReadControlValue, TriggerControl,
// the application dialogs' queued changes).
void InstallCustomDialogs();

}  // namespace cv
