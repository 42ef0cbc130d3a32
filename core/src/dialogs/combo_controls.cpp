// Combo boxes with their custom item, list boxes, sliders, up-down controls, list views
// and tree views of dialogs. Popup-menu buttons (kind 25) stand in for combos: every combo
// function hands them to the popup-list functions of the bitmap buttons.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "foundation/linked_list.h"
#include "dialogs/controls/matrix_picker.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Gives dialog code one set of calls, addressed by dialog and control id, for filling, reading and
// selecting in list-like controls. Combo functions look up the control window first and branch to
// the popup-list functions when it is a popup-menu button. A combo with a custom item has to be
// registered before SetComboCustomItem can insert into its list; without a registration the text
// is written into the combo later by a posted event. Tab stops, sub-item texts and column data
// live in maps keyed by control window, and UnregisterDialogCombos drops the registrations, tab
// stops and sub-item texts of a dialog.
struct ComboRegistration {
  // The link has to stay the first member: the list is walked as ListNode and the pointers are
  // cast back to this type.
  ComboRegistration *next;
  FwObject dialog;
  std::int32_t id;
  // Stays 0 until SetComboCustomItem has inserted the custom text, then 1. It decides whether the
  // next custom text is added or takes the place of the old one.
  std::uint16_t hasCustom;
};

LinkedList g_registrations{nullptr, nullptr};

// One slot for the whole program, with combo 0 meaning that nothing waits. A later request takes
// the place of one still waiting.
struct DeferredComboText {
  FwObject combo = 0;
  char text[260] = {0};
};
DeferredComboText g_deferred;

std::map<FwObject, std::vector<int>> g_tabStops;
// The second half of the key is item * 64 + subItem, so item 2 with sub-item 3 is stored under
// 131. The pairs stay distinct as long as subItem is below 64.
std::map<std::pair<FwObject, int>, std::string> g_subItems;

// A zero window gives false, so the result of GetControlWindow can be passed in unchecked.
bool IsPopupButton(FwObject c) { return c && GetWinType(c) == kFwCtlPopupMenuButton; }

ComboRegistration *FindRegistration(FwObject dialog, int id) {
  for (ListNode *n = g_registrations.first; n; n = n->next) {
    auto *r = reinterpret_cast<ComboRegistration *>(n);
    if (r->dialog == dialog && r->id == id) return r;
  }
  return nullptr;
}

// Event handler that SetComboCustomItem installs on a combo. It writes the waiting text when the
// posted event arrives and empties the slot, so the text is written once. An event for a combo
// that no longer owns the slot does nothing.
int DeferredTextProc(FwObject window, FwEvent *event) {
  if (event->code == static_cast<std::int16_t>(kComboDeferredTextEvent) &&
      g_deferred.combo == window) {
    SetWinText(window, g_deferred.text);
    g_deferred.combo = 0;
  }
  return 0;
}

// A null source counts as an empty string, and a null buffer or a size of 0 or less is ignored.
// Getters also call it with "" on entry, so that their early returns leave an empty string and not
// old contents.
void CopyOut(const char *s, char *buffer, int size) {
  if (buffer && size > 0) strcpyn(buffer, s ? s : "", static_cast<std::size_t>(size));
}

}  // namespace

// ---- Registrations ----------------------------------------------------------------------------

void RegisterCustomItemCombo(FwObject dialog, int id) {
  if (IsPopupButton(GetControlWindow(dialog, id))) return;
  ComboRegistration *r = nullptr;
  // If the allocation fails the combo stays unregistered, and SetComboCustomItem then handles it
  // by the deferred text.
  if (!falloc2(sizeof(ComboRegistration), &r, nullptr)) return;
  r->dialog = dialog;
  r->id = id;
  r->hasCustom = 0;
  ListAdd(&g_registrations, &r, 0);
}

// The search starts again from the head after each removal, because the node it stood on has been
// freed. The loop ends when no record of the dialog is left.
void UnregisterDialogCombos(FwObject dialog) {
  for (;;) {
    ComboRegistration *found = nullptr;
    for (ListNode *n = g_registrations.first; n; n = n->next) {
      auto *r = reinterpret_cast<ComboRegistration *>(n);
      if (r->dialog == dialog) {
        found = r;
        break;
      }
    }
    if (!found) break;
    // Unlink before freeing, or the list would still lead to freed memory.
    ListRemove(&g_registrations, &found);
    ffree2(&found);
  }
  // An entry goes when its control belongs to the dialog or no longer exists. Map erase returns
  // the next iterator, so the loop steps on by itself only when it keeps an entry.
  for (auto it = g_tabStops.begin(); it != g_tabStops.end();)
    it = GetWinParent(it->first) == dialog || !FwObjectExists(it->first) ? g_tabStops.erase(it)
                                                                        : std::next(it);
  for (auto it = g_subItems.begin(); it != g_subItems.end();)
    it = !FwObjectExists(it->first.first) || GetWinParent(it->first.first) == dialog
             ? g_subItems.erase(it)
             : std::next(it);
}

// Answers 0 for an unregistered combo, 1 for a registered one without its custom item yet, and 2
// once the item is in the list.
int IsComboRegistered(FwObject dialog, int id) {
  ComboRegistration *r = FindRegistration(dialog, id);
  return r ? (r->hasCustom ? 2 : 1) : 0;
}

std::int32_t CheckComboSelChanged(FwObject dialog, int id) {
  // The last change is taken before the popup test, so it is taken for a popup button too, where
  // the answer is 1 whichever id it held.
  int last = TakeComboSelChange();
  if (IsPopupButton(GetControlWindow(dialog, id))) return 1;
  // 0 stands for no change, so a combo with id 0 is not reported here.
  return last != 0 && last == id ? 1 : 0;
}

// ---- Selection and items ----------------------------------------------------------------------

void SetComboSelection(FwObject dialog, int id, int index) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  if (IsPopupButton(c)) {
    SetPopupSelection(dialog, id, index);
    return;
  }
  SetListSel(c, index, 1);
  // An index outside the list ends with nothing selected: with 5 items, index 5 or -1 clears the
  // selection.
  if (index < 0 || index >= CountListItems(c)) SetListSel(c, -1, 0);
}

std::int32_t GetComboCount(FwObject dialog, int id) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return 0;
  // This gives -1 for a popup button without an item list, so a loop up to the count does not run.
  if (IsPopupButton(c)) return GetPopupCount(dialog, id);
  return CountListItems(c);
}

std::int32_t GetComboSelection(FwObject dialog, int id) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return -1;
  if (IsPopupButton(c)) return GetMatrixSelection(dialog, id);
  int sel = GetListSelIndex(c);
  // Without a selection the last item is reported: 3 for a list of 4. An empty list gives -1.
  return sel >= 0 ? sel : CountListItems(c) - 1;
}

// *data is written only for a real list item whose text could be read. For a popup button, a
// missing control or a bad index it keeps the caller's value, so set it beforehand.
void GetComboItemTextEx(FwObject dialog, int id, int index, char *buffer, int size,
                        std::intptr_t *data) {
  CopyOut("", buffer, size);
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  if (IsPopupButton(c)) {
    GetPopupItemText(dialog, id, index, buffer, size);
    return;
  }
  char area[256];
  if (GetListItemText(c, index, area, sizeof area) < 0) return;
  CopyOut(area, buffer, size);
  if (data) *data = GetListItemData(c, index);
}

void GetComboItemText(FwObject dialog, int id, int index, char *buffer, int size) {
  GetComboItemTextEx(dialog, id, index, buffer, size, nullptr);
}

void GetComboText(FwObject dialog, int id, char *buffer, int size) {
  CopyOut("", buffer, size);
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  if (IsPopupButton(c)) {
    // If nothing is selected the index is negative, and GetPopupItemText answers that with an
    // empty string.
    GetPopupItemText(dialog, id, GetMatrixSelection(dialog, id), buffer, size);
    return;
  }
  if (GetWinType(c) == kFwCtlPopupMenuControl) {
    // The control shows its own caption; its value is the chosen item.
    GetListFirstSelText(c, buffer, size);
    return;
  }
  GetWinText(c, buffer, size);
}

// A null items pointer differs from an empty string. With reset it hides and empties the control;
// without reset it sizes the drop-down and shows the control. A caller can thus start with null
// and reset, append in several calls and finish with null. Popup buttons treat null as "" and
// ignore data.
void FillComboListData(FwObject dialog, int id, const char *items, int reset,
                       std::intptr_t data) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  if (IsPopupButton(c)) {
    FillPopupList(dialog, id, items ? items : "", reset);
    return;
  }
  if (!items) {
    if (reset) {
      ShowWin(c, 0);
      ClearList(c);
    } else {
      SizeComboDropDown(id, dialog);
    }
    return;
  }
  if (reset) ClearList(c);
  // Items are separated by ';'; an item longer than 256 characters goes on as the next.
  const char *p = items;
  while (*p) {
    const char *end = p;
    int n = 0;
    // n counts bytes, but the step is a whole character, so a multibyte character is not split. An
    // item of 300 single-byte characters becomes two, of 256 and 44.
    while (*end && *end != ';' && n < 256) {
      const char *next = NextChar(end);
      n += static_cast<int>(next - end);
      end = next;
    }
    std::string item(p, static_cast<std::size_t>(end - p));
    // A piece that is exactly "(-" is left out, so "A;(-;B" gives A and B. Empty pieces between
    // separators are kept: "A;;B" gives three items, while a final ';' adds none.
    if (item != "(-") {
      int at = AddListItem(c, -1, item.c_str());
      // A data value of 0 means none was given, so the item's data is not touched.
      if (data) SetListItemData(c, at, data);
    }
    p = *end == ';' ? end + 1 : end;
  }
  if (reset) SizeComboDropDown(id, dialog);
}

void FillComboList(FwObject dialog, int id, const char *items, int reset) {
  FillComboListData(dialog, id, items, reset, 0);
}

void FillComboFromMessage(FwObject dialog, int id, unsigned messageId, int reset) {
  FwObject c = GetControlWindow(dialog, id);
  // The popup test matters: SetPopupListMode would turn an ordinary control into a popup-menu
  // button.
  if (messageId == kMsgPopupModeList && IsPopupButton(c)) SetPopupListMode(dialog, id, 1);
  FillComboList(dialog, id, LoadResString(messageId), reset);
}

// Stores a copy of the name that the array owns until FreeNameArray. The array must start out
// zeroed, since realloc is given names as it stands. On failure it returns 0 and the names already
// held stay valid.
int AppendNameToArray(NameArray *array, const char *name) {
  if (!array) return 0;
  if (array->count >= array->capacity) {
    int cap = array->capacity + 10;
    // The result is kept apart from array->names until it is known to be good, so a failed realloc
    // does not lose the old block.
    void *grown = std::realloc(array->names, sizeof(char *) * static_cast<std::size_t>(cap));
    if (!grown) return 0;
    array->names = static_cast<char **>(grown);
    array->capacity = cap;
  }
  std::size_t n = std::strlen(name ? name : "");
  char *copy = static_cast<char *>(std::malloc(n + 1));
  if (!copy) return 0;
  std::memcpy(copy, name ? name : "", n + 1);
  array->names[array->count++] = copy;
  return 1;
}

// Resets the array to empty after freeing, so it can be filled again or freed a second time
// without harm.
void FreeNameArray(NameArray *array) {
  if (!array) return;
  for (int i = 0; i < array->count; ++i) std::free(array->names[i]);
  std::free(array->names);
  array->names = nullptr;
  array->count = array->capacity = 0;
}

// Takes over the names in the array. A popup button keeps them as its own list; otherwise they are
// freed here, even when the control does not exist. The caller finds its array empty afterwards.
void FillComboFromArray(FwObject dialog, int id, NameArray *array) {
  FwObject c = GetControlWindow(dialog, id);
  if (!array) return;
  if (IsPopupButton(c)) {
    SetPopupListItems(dialog, id, array);
    return;
  }
  if (c) {
    // The list is hidden while it is refilled; SizeComboDropDown shows it again.
    ShowWin(c, 0);
    ClearList(c);
    for (int i = 0; i < array->count; ++i) AddListItem(c, -1, array->names[i]);
    SizeComboDropDown(id, dialog);
  }
  FreeNameArray(array);
}

// Takes the id before the dialog, unlike its neighbours. It also shows the control, which ends a
// fill that began by hiding it.
void SizeComboDropDown(int id, FwObject dialog) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c || IsPopupButton(c)) return;
  int ascent = 0, descent = 0, leading = 0;
  GetDialogFontMetrics(&ascent, &descent, &leading);
  int line = ascent + descent;
  if (line <= 0) GetDialogBaseUnitsXY(nullptr, &line);
  int items = CountListItems(c);
  // Room for the items, at most 10, plus two lines. With a line of 16, 4 items give 96 and 25
  // items give 192.
  SetWinAttr(c, kFwAttrDropHeight, ((items < 10 ? items : 10) + 2) * line);
  ShowWin(c, 1);
}

// Finds the first item equal to text and returns 1, or returns 0 with *index at -1. A nonzero
// caseFlag makes the case count. Items are cut to size - 1 bytes before the comparison, so a small
// size can prevent a match with a longer text.
std::uint32_t FindComboItemByText(FwObject dialog, int id, int *index, const char *text,
                                  int size, int caseFlag) {
  if (index) *index = -1;
  int n = GetComboCount(dialog, id);
  if (size <= 0) size = 256;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  for (int i = 0; i < n; ++i) {
    GetComboItemText(dialog, id, i, buffer.data(), size);
    bool same = caseFlag ? StringsEqual(buffer.data(), text ? text : "")
                         : StringsEqualNoCase(buffer.data(), text ? text : "");
    if (same) {
      if (index) *index = i;
      return 1;
    }
  }
  return 0;
}

// Selects index, or keeps the current selection when index is -1, and puts text in when the
// selection falls on customIndex. In a registered combo the text becomes a list item just before
// the entry that stood at customIndex. In an unregistered one it becomes the combo's own text. For
// a popup button text is not used.
void SetComboCustomItem(FwObject dialog, int id, int index, int customIndex, const char *text) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  if (IsPopupButton(c)) {
    if (index >= 0) SetPopupSelection(dialog, id, index);
    return;
  }
  if (ComboRegistration *r = FindRegistration(dialog, id)) {
    if (index != -1 && index != customIndex) {
      SetListSel(c, index, 1);
      return;
    }
    int sel = index != -1 ? index : GetListSelIndex(c);
    if (sel != customIndex) return;
    if (!r->hasCustom) {
      // The insertion pushes the entry at customIndex one down. From A, B, C with customIndex 2
      // and text X the list becomes A, B, X, C with X selected.
      AddListItem(c, customIndex, text);
      r->hasCustom = 1;
      SetListSel(c, customIndex, 1);
    } else {
      // By now the entry has moved one down, so customIndex is one higher than at the first
      // insertion. From A, B, X, C with customIndex 3 and text Y, Y goes in at 2, X moves to 3 and
      // is removed, leaving A, B, Y, C with Y selected.
      AddListItem(c, customIndex - 1, text);
      RemoveListItem(c, customIndex);
      SetListSel(c, customIndex - 1, 1);
    }
    return;
  }
  int sel = index != -1 ? index : GetListSelIndex(c);
  if (sel != customIndex) {
    SetListSel(c, sel, 1);
    return;
  }
  // The combo's own handling of the notification would overwrite the text: write it once
  // the notification has been handled.
  SetListSel(c, -1, 0);
  // The slot and the handler must be in place before the event is posted, because the handler
  // writes only for the combo named in the slot.
  g_deferred.combo = c;
  strcpyn(g_deferred.text, text ? text : "", sizeof g_deferred.text);
  SetWinAttr(c, kFwAttrEventProc, reinterpret_cast<std::intptr_t>(&DeferredTextProc));
  PostWinEvent(c, FwEvent{static_cast<std::int16_t>(kComboDeferredTextEvent), 0, 0, 0});
}

std::uint32_t IsComboItemBeforeCustom(FwObject dialog, int id, int index) {
  ComboRegistration *r = FindRegistration(dialog, id);
  if (!r || !r->hasCustom) return 0;
  // The custom text sits just before the last entry, so in a list of 4 it is item 2.
  return index == GetComboCount(dialog, id) - 2 ? 1 : 0;
}

// ---- List boxes ---------------------------------------------------------------------------

namespace {
// Reads up to 20 numbers separated by ';' and stops at the first empty or unreadable one:
// "10;40;x;90" gives two stops.
int ParseStops(const char *text, int stops[20]) {
  int n = 0;
  std::string s = text ? text : "";
  std::size_t at = 0;
  while (n < 20 && at <= s.size()) {
    std::size_t semi = s.find(';', at);
    std::string item = s.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
    std::int32_t v;
    if (item.empty() || !ParseInt(item.c_str(), &v)) break;
    stops[n++] = v;
    if (semi == std::string::npos) break;
    at = semi + 1;
  }
  return n;
}
}  // namespace

void SetListTabStops(FwObject dialog, int id, unsigned messageId) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  int stops[20];
  int n = ParseStops(LoadResString(messageId), stops);
  g_tabStops[c] = std::vector<int>(stops, stops + n);
}

int GetListTabStops(FwObject dialog, int id, int stops[20]) {
  FwObject c = GetControlWindow(dialog, id);
  auto it = g_tabStops.find(c);
  if (it == g_tabStops.end()) return 0;
  int n = static_cast<int>(it->second.size());
  // The caller's array needs room for 20 entries, the limit ParseStops puts on the stored list.
  for (int i = 0; i < n; ++i) stops[i] = it->second[i];
  return n;
}

// Shortens the fields of a tab-separated line in place so that each fits before its tab stop, and
// returns how many tabs it dealt with. Text after the last tab handled is not shortened.
std::int32_t FitTextToTabStops(char *text, unsigned messageId) {
  if (!text) return 0;
  int stops[20];
  int n = ParseStops(LoadResString(messageId), stops);
  int avg = GetAverageCharWidth();
  // Stops are given in quarters of the average character width: 40 with a width of 6 becomes 60
  // pixels.
  for (int i = 0; i < n; ++i) stops[i] = stops[i] * avg / 4;
  int handled = 0;
  char *field = text;
  for (int k = 0; k < n; ++k) {
    char *tab = FindChar(field, '\t');
    if (!tab) break;
    // The room is the distance from the previous stop less a gap of 8, so a first stop at 60
    // leaves 52.
    int room = stops[k] - (k > 0 ? stops[k - 1] : 0) - 8;
    char *end = tab;
    while (end > field && MeasureDialogText(field, static_cast<int>(end - field)) > room)
      end = PrevChar(field, end);
    // The rest of the line, from the tab to the terminator, closes up to the cut. The tab has
    // moved by then, so it is searched for again below.
    if (end != tab) std::memmove(end, tab, std::strlen(tab) + 1);
    ++handled;
    field = FindChar(field, '\t') + 1;
  }
  return handled;
}

void ClearListBox(FwObject list) { ClearList(list); }
void AppendListBoxItem(FwObject list, const char *text) { AddListItem(list, -1, text); }

// Returns 0 for something that is not a control or for an index out of range, which also clears
// the selection. A flag of 0 clears it on purpose and returns 1.
std::int16_t SetListBoxSelection(FwObject list, int index, int flag) {
  if (!IsFwControl(list)) return 0;
  if (!flag) {
    SetListSel(list, -1, 0);
    return 1;
  }
  if (index < 0 || index >= CountListItems(list)) {
    SetListSel(list, -1, 0);
    return 0;
  }
  SetListSel(list, index, 1);
  return 1;
}

std::int32_t GetListBoxSelText(FwObject list, char *buffer, int size) {
  CopyOut("", buffer, size);
  int sel = GetListSelIndex(list);
  if (sel < 0) return -1;
  // Asking without a buffer gives the length, so the whole text can be fetched before it is cut to
  // the caller's size.
  int len = GetListItemText(list, sel, nullptr, 0);
  std::vector<char> block(static_cast<std::size_t>(len) + 1);
  GetListItemText(list, sel, block.data(), len + 1);
  CopyOut(block.data(), buffer, size);
  return sel;
}

void SetSliderRange(FwObject dialog, int id, int min, int max) {
  SetCtlRange(GetControlWindow(dialog, id), min, max);
}
void SetSliderPos(FwObject dialog, int id, int pos) { SetCtlPos(GetControlWindow(dialog, id), pos); }
int GetSliderPos(FwObject dialog, int id) { return GetCtlPos(GetControlWindow(dialog, id)); }
void SetSpinRange(FwObject dialog, int id, int lower, int upper) {
  SetCtlRange(GetControlWindow(dialog, id), lower, upper);
}
void SetSpinPos(FwObject dialog, int id, int pos) { SetCtlPos(GetControlWindow(dialog, id), pos); }
int GetSpinPos(FwObject dialog, int id) { return GetCtlPos(GetControlWindow(dialog, id)); }

// ---- List views and tree views ------------------------------------------------------------------

void ClearListView(FwObject dialog, int id) { ClearList(GetControlWindow(dialog, id)); }

void AppendListViewItem(FwObject dialog, int id, const char *text, int image) {
  FwObject c = GetControlWindow(dialog, id);
  int at = AddListItem(c, CountListItems(c), text);
  // The image number is kept as the item's data; -1 stands for no image and leaves the data alone.
  if (at >= 0 && image != -1) SetListItemData(c, at, image);
}

void SelectListViewItem(FwObject dialog, int id, int index) {
  SetListSel(GetControlWindow(dialog, id), index, 1);
}

std::int32_t GetListViewSelection(FwObject dialog, int id) {
  return GetListSelIndex(GetControlWindow(dialog, id));
}

std::uint32_t GetListViewSelectedText(FwObject dialog, int id, char *buffer, int size) {
  FwObject c = GetControlWindow(dialog, id);
  int sel = GetListSelIndex(c);
  if (sel < 0) return 0;
  // A null buffer is allowed when only the answer whether something is selected is wanted.
  if (buffer) GetListItemText(c, sel, buffer, size);
  return 1;
}

std::int32_t GetListViewCount(FwObject dialog, int id) {
  return CountListItems(GetControlWindow(dialog, id));
}

std::uint32_t SelectListViewItemByText(FwObject dialog, int id, const char *text) {
  FwObject c = GetControlWindow(dialog, id);
  int n = CountListItems(c);
  char item[256];
  for (int i = 0; i < n; ++i) {
    GetListItemText(c, i, item, sizeof item);
    if (StringsEqualNoCase(item, text ? text : "")) {
      SetListSel(c, i, 1);
      return 1;
    }
  }
  return 0;
}

void SetListViewItemText(FwObject dialog, int id, int item, int subItem, const char *text) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c || item < 0 || item >= CountListItems(c)) return;
  if (subItem == 0) {
    // The text of column 0 is changed by removing the item and adding it again at the same place.
    // Its data and selection would be lost with the removal, so they are read first and put back
    // after.
    std::intptr_t data = GetListItemData(c, item);
    bool selected = IsListItemSelected(c, item);
    RemoveListItem(c, item);
    AddListItem(c, item, text);
    SetListItemData(c, item, data);
    if (selected) SetListSel(c, item, 1);
  } else {
    g_subItems[{c, item * 64 + subItem}] = text ? text : "";
  }
}

void UpdateDialogControl(FwObject, int) {}

namespace {
std::map<std::pair<FwObject, int>, int> g_columnWidths;
std::map<std::pair<FwObject, int>, std::string> g_columnTitles;
// Set by SetListViewFocus and read by GetListViewEditText to tell which item an edited label
// belongs to.
int g_editingItem = -1;
FwObject g_editingList = 0;
}  // namespace

std::int16_t ListItemFromPoint(FwObject, int, const FwEvent *event, int *onIcon) {
  if (onIcon) *onIcon = 0;
  return event && event->a == kListViewDoubleClick ? 1 : 0;
}

std::uint32_t IsListViewSelectNotify(FwObject dialog, int id, const FwEvent *event, int *item) {
  if (!event || event->a != kListViewItemChanged) return 0;
  int index = static_cast<int>(event->b);
  // The event also comes for an item that lost its selection; asking the list leaves those out.
  if (!IsListItemSelected(GetControlWindow(dialog, id), index)) return 0;
  if (item) *item = index;
  return 1;
}

std::uint32_t IsListViewDeleteKey(FwObject, int, const FwEvent *event) {
  return event && event->a == kListViewKeyDown && event->b == 46 ? 1 : 0;
}

std::int16_t AddListViewColumn(FwObject dialog, int id, int column, const char *title) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return 0;
  auto key = std::make_pair(c, column);
  bool exists = g_columnTitles.count(key) != 0;
  g_columnTitles[key] = title ? title : "";
  if (!exists) {
    int r[4];
    GetWinOuterRect(c, r);
    // A width is set only when the column is new: column 0 gets the control's width less 1, so 199
    // in a control 200 wide, and others get -1. Adding an existing column again changes its title
    // alone.
    g_columnWidths[key] = column == 0 ? r[2] - r[0] - 1 : -1;
  }
  return 1;
}

void SetListViewColumnWidth(FwObject dialog, int id, int column, int width) {
  if (FwObject c = GetControlWindow(dialog, id)) g_columnWidths[{c, column}] = width;
}

int GetListViewColumnWidth(FwObject dialog, int id, int column) {
  auto it = g_columnWidths.find({GetControlWindow(dialog, id), column});
  return it == g_columnWidths.end() ? 0 : it->second;
}

std::int16_t SetListViewImages(FwObject dialog, int id, unsigned bitmapId, int, int) {
  if (!GetControlWindow(dialog, id)) return 0;
  // The bitmap is loaded just to learn whether it exists and is released at once.
  BitmapHandle b = LoadResBitmap(bitmapId);
  if (!b) return 0;
  DestroyDialogBitmap(b);
  return 1;
}

std::int16_t SetTreeViewImages(FwObject dialog, int id, unsigned bitmapId, int width, int masked) {
  return SetListViewImages(dialog, id, bitmapId, width, masked);
}

void SetListViewFocus(FwObject dialog, int id, int item) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  SetFwFocus(c);
  g_editingList = c;
  g_editingItem = item;
}

// event->b carries a pointer to the edited text, and 0 means there is none. Focus goes back to the
// list even when the trimmed text is empty and the answer is 0.
std::int16_t GetListViewEditText(FwObject dialog, int id, const FwEvent *event, char *buffer,
                                 int size, int *item) {
  if (!event || event->a != kListViewEndLabelEdit || !event->b) return 0;
  char text[260];
  strcpyn(text, reinterpret_cast<const char *>(event->b), sizeof text);
  TrimLeadingSpace(text);
  TrimTrailingSpace(text);
  FwObject c = GetControlWindow(dialog, id);
  if (c && GetFwFocus() != c) SetFwFocus(c);
  if (!text[0]) return 0;
  if (buffer && size > 0) strcpyn(buffer, text, static_cast<std::size_t>(size));
  // The item noted by SetListViewFocus counts only if it was noted for this list; otherwise the
  // selected item is taken.
  if (item) *item = c == g_editingList ? g_editingItem : GetListSelIndex(c);
  return 1;
}

// Null records empty the list, and a null predicate lets every record through. Names are cut to 48
// bytes. Redraw is suspended after the only early return, so it is resumed on every path.
void FillListControl(FwObject window, int id, const NamedRecord *records, int n,
                     NamedRecordPredicate predicate) {
  FwObject list = GetControlWindow(window, id);
  if (!list) return;
  SuspendListRedraw(list);
  ClearList(list);
  for (int i = 0; records && i < n; ++i)
    if (!predicate || predicate(&records[i])) {
      char name[49];
      strcpyn(name, records[i].name, sizeof name);
      AddListItem(list, -1, name);
    }
  ResumeListRedraw(list);
}

void ClearTreeView(FwObject dialog, int id) { ClearTree(GetControlWindow(dialog, id)); }

int AddTreeViewItem(FwObject dialog, int id, const char *text, std::intptr_t data, int image,
                    int parent) {
  return AddTreeItem(GetControlWindow(dialog, id), parent, text, data, image);
}

}  // namespace cv
