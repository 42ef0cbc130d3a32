// Dialog control functions: the small family through which every dialog procedure fills
// and reads its controls, addressed by (dialog, control id).
//
// They hide three differences the procedures would otherwise know about: combos that
// show one extra value typed or chosen elsewhere (the custom item, for combos registered
// with RegisterCustomItemCombo), popup-menu buttons (framework kind 25) that stand in
// for combos, and the number fields with their range checks and messages. Number readers
// never change the caller's variable on a failed read; a value that fails a check gets
// its control's whole text selected after the message.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"
#include "foundation/value.h"

namespace cv {

enum DialogControlMessage : unsigned {
  kComboDeferredTextEvent = 10900,
};
// The drop-down height a combo was given (pixels).
constexpr int kFwAttrDropHeight = 20009;

constexpr double kDialogDoubleEpsilon = 2.220446049250313e-16;

// What the control functions need of other layers; every hook may be null.
struct DialogControlHooks {
  // The interface colour table of the menus layer (indexes 0..23, 0x00RRGGBB).
  std::uint32_t (*getUIColor)(int index) = nullptr;
  // A window's own cursor point (map windows) or the digitizer's; 1 when it gave one.
  int (*windowCursorOverride)(FwObject window, int *x, int *y) = nullptr;
  // The table engine's check of a new column name; 1 when it is acceptable.
  int (*checkNewColumnName)(const char *name) = nullptr;
};
void SetDialogControlHooks(const DialogControlHooks &hooks);

// The interface colour (through the hook, else the classic defaults).
std::uint32_t GetInterfaceColour(int index);
std::uint32_t ResolveUIColor(std::int32_t colour);

// --- Access, text and placement --------------------------------------------------------------
FwObject GetControlWindow(FwObject dialog, int id);   // id 0: the dialog itself
void SetDialogText(FwObject dialog, int id, const char *text);
int GetDialogText(FwObject dialog, int id, char *buffer, int size);
void SetDialogTitle(FwObject dialog, const char *text);
void LimitDialogText(FwObject dialog, int id, int n);
void SetDialogIntWithSuffix(FwObject dialog, int id, std::int32_t n, const char *suffix);
void FocusDialogControl(FwObject dialog, int id);
void ShowDialogControl(FwObject dialog, int id, int flag);
int CheckRadioInGroup(FwObject dialog, int checkedId, int firstId, int lastId);
void GetControlSize(FwObject dialog, int id, int rect[4]);
void SetButtonBitmaps(FwObject dialog, int firstControl, int firstBitmap, int n);
void CenterWindowOver(FwObject window, FwObject owner);
void CenterDialog(FwObject dialog);
void ExpandDialogSection(FwObject dialog, int firstId, int lastId, int labelId, int expand,
                         int centre);
void MoveControl(FwObject window, const int rect[4], int redraw);
FwObject CreateChildControl(const int rect[4], FwObject parent, std::uint16_t flag,
                            std::uint32_t id);
// The position of the last message in the window's client area, 16 bits each.
void GetMousePosInWindow(FwObject window, std::int16_t *x, std::int16_t *y);
std::int16_t AskTwoButtonQuestion(const char *first, const char *second, const char *third,
                                  const char *text);

// The screen position of the last message, and the dialog base units of the dialog
// font (horizontal, vertical).
void GetMessagePoint(int *x, int *y);
void SetMessagePoint(int x, int y);   // the framework's input sets it; tests too
void GetDialogBaseUnitsXY(int *x, int *y);

// --- Edit fields ---------------------------------------------------------------------------------
void ClearEditSelection(FwObject dialog, int id);
std::int16_t GetEditSelection(FwObject dialog, int id, int *start, int *end);
void InsertTextInEdit(FwObject dialog, int id, int bufferSize, const char *text,
                      int caretOffset, int commaFlag, int spaceFlag);
void SubclassEditForEnter(FwObject dialog, int id);

// --- Numbers and values --------------------------------------------------------------------
void SetDialogLong(FwObject dialog, int id, std::int32_t n);
std::int16_t GetDialogLong(FwObject dialog, int id, std::int32_t *out);
std::int16_t ReadDialogLong(FwObject dialog, int id, std::int32_t *inOut);
std::uint16_t GetDialogLongInRange(FwObject dialog, int id, std::int32_t *out, std::int32_t min,
                                   std::int32_t max);
std::int16_t ReadDialogLongInRange(FwObject dialog, int id, std::int32_t *inOut,
                                   std::int32_t min, std::int32_t max);
std::uint16_t GetDialogLongOrDefault(FwObject dialog, int id, std::int32_t *out,
                                     std::int32_t min, std::int32_t max, std::int32_t def);
std::uint32_t GetDialogLongOrDefaultQuiet(FwObject dialog, int id, std::int32_t *out,
                                          std::int32_t min, std::int32_t max,
                                          std::int32_t def);
void SetDialogDouble(FwObject dialog, int id, double d);
std::int16_t GetDialogDouble(FwObject dialog, int id, double *out);
std::int16_t GetDialogDoubleInRange(FwObject dialog, int id, double *out, double min,
                                    double max);
std::int16_t GetDialogPositiveDouble(FwObject dialog, int id, double *out);
// Reads the control's text as a value of the tag (1..39); the Value is set on success.
std::int16_t GetDialogValue(FwObject dialog, int id, unsigned tag, Value *out);
std::int16_t CheckNewColumnNameField(FwObject dialog, int id, const char *name);

// --- Combo boxes --------------------------------------------------------------------------------
void RegisterCustomItemCombo(FwObject dialog, int id);
void UnregisterDialogCombos(FwObject dialog);
int IsComboRegistered(FwObject dialog, int id);   // 1 registered, 2 holding a custom item
std::int32_t CheckComboSelChanged(FwObject dialog, int id);
void SetComboSelection(FwObject dialog, int id, int index);
std::int32_t GetComboCount(FwObject dialog, int id);
std::int32_t GetComboSelection(FwObject dialog, int id);
void GetComboItemTextEx(FwObject dialog, int id, int index, char *buffer, int size,
                        std::intptr_t *data);
void GetComboItemText(FwObject dialog, int id, int index, char *buffer, int size);
void GetComboText(FwObject dialog, int id, char *buffer, int size);
void FillComboListData(FwObject dialog, int id, const char *items, int reset,
                       std::intptr_t data);
void FillComboList(FwObject dialog, int id, const char *items, int reset);
void FillComboFromMessage(FwObject dialog, int id, unsigned messageId, int reset);
// An array of owned texts (malloc'ed) taken over and freed; the record is cleared.
struct NameArray {
  char **names;
  std::int32_t count;
  std::int32_t capacity;
};
void FillComboFromArray(FwObject dialog, int id, NameArray *array);
int AppendNameToArray(NameArray *array, const char *name);
void FreeNameArray(NameArray *array);
void SizeComboDropDown(int id, FwObject dialog);
std::uint32_t FindComboItemByText(FwObject dialog, int id, int *index, const char *text,
                                  int size, int caseFlag);
void SetComboCustomItem(FwObject dialog, int id, int index, int customIndex, const char *text);
std::uint32_t IsComboItemBeforeCustom(FwObject dialog, int id, int index);

// --- List boxes, sliders, up-down controls ----------------------------------------------------
void SetListTabStops(FwObject dialog, int id, unsigned messageId);
int GetListTabStops(FwObject dialog, int id, int stops[20]);
std::int32_t FitTextToTabStops(char *text, unsigned messageId);
void ClearListBox(FwObject list);
void AppendListBoxItem(FwObject list, const char *text);
std::int16_t SetListBoxSelection(FwObject list, int index, int flag);
std::int32_t GetListBoxSelText(FwObject list, char *buffer, int size);
void SetSliderRange(FwObject dialog, int id, int min, int max);
void SetSliderPos(FwObject dialog, int id, int pos);
int GetSliderPos(FwObject dialog, int id);
void SetSpinRange(FwObject dialog, int id, int lower, int upper);
void SetSpinPos(FwObject dialog, int id, int pos);
int GetSpinPos(FwObject dialog, int id);

// --- List views and tree views ------------------------------------------------------------------
void ClearListView(FwObject dialog, int id);
void AppendListViewItem(FwObject dialog, int id, const char *text, int image);
void SelectListViewItem(FwObject dialog, int id, int index);
std::int32_t GetListViewSelection(FwObject dialog, int id);
std::uint32_t GetListViewSelectedText(FwObject dialog, int id, char *buffer, int size);
std::int32_t GetListViewCount(FwObject dialog, int id);
std::uint32_t SelectListViewItemByText(FwObject dialog, int id, const char *text);
void SetListViewItemText(FwObject dialog, int id, int item, int subItem, const char *text);
void UpdateDialogControl(FwObject dialog, int id);
// Notifications of list views arrive as command events: a the code, b its detail.
constexpr int kListViewDoubleClick = -3;
constexpr int kListViewItemChanged = -101;
constexpr int kListViewEndLabelEdit = -106;
constexpr int kListViewKeyDown = -155;
// A double click; the flag tells whether it hit an item's icon (never without icons).
std::int16_t ListItemFromPoint(FwObject dialog, int id, const FwEvent *event, int *onIcon);
// b: the item whose selection changed (selected now).
std::uint32_t IsListViewSelectNotify(FwObject dialog, int id, const FwEvent *event, int *item);
// b: the key pressed (46 Delete).
std::uint32_t IsListViewDeleteKey(FwObject dialog, int id, const FwEvent *event);
std::int16_t AddListViewColumn(FwObject dialog, int id, int column, const char *title);
void SetListViewColumnWidth(FwObject dialog, int id, int column, int width);
int GetListViewColumnWidth(FwObject dialog, int id, int column);
std::int16_t SetListViewImages(FwObject dialog, int id, unsigned bitmapId, int width, int masked);
std::int16_t SetTreeViewImages(FwObject dialog, int id, unsigned bitmapId, int width, int masked);
void SetListViewFocus(FwObject dialog, int id, int item);
// b: the edited text (a char *); the item is the one being edited.
std::int16_t GetListViewEditText(FwObject dialog, int id, const FwEvent *event, char *buffer,
                                 int size, int *item);
// Lists of records whose name follows a 4-byte field (52 bytes each).
struct NamedRecord {
  std::int32_t key;
  char name[48];
};
using NamedRecordPredicate = std::uint16_t (*)(const NamedRecord *record);
void FillListControl(FwObject window, int id, const NamedRecord *records, int n,
                     NamedRecordPredicate predicate);
void ClearTreeView(FwObject dialog, int id);
int AddTreeViewItem(FwObject dialog, int id, const char *text, std::intptr_t data, int image,
                    int parent);

// Smoothing settings of a window (display quality group).
struct SmoothingSettings {
  std::uint32_t enhanced;
  std::uint32_t text;     // 0 none, 1 antialias
  std::uint32_t image;    // 0 none, 1 low, 2 high
  std::uint32_t vector;   // 0 none, 1 antialias
};
void ShowSmoothingOptions(FwObject dialog, int enhancedId, int textId, int textLabel,
                          int imageId, int imageLabel, int vectorId, int vectorLabel,
                          const SmoothingSettings *settings);
void EnableSmoothingControls(const SmoothingSettings *settings, FwObject dialog, int textId,
                             int textLabel, int imageId, int imageLabel, int vectorId,
                             int vectorLabel);
std::int32_t ReadSmoothTextChoice(FwObject dialog, int id, SmoothingSettings *settings);
std::int32_t ReadSmoothImageChoice(FwObject dialog, int id, SmoothingSettings *settings);
std::int32_t ReadSmoothVectorChoice(FwObject dialog, int id, SmoothingSettings *settings);
// The Set Window statement for the changed fields (empty when nothing changed).
void ComposeSmoothingStatement(const SmoothingSettings *now, const SmoothingSettings *before,
                               char *out, int size);
void ApplySmoothingOptions(const SmoothingSettings *now, const SmoothingSettings *before);

}  // namespace cv
