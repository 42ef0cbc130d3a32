// The framework's controls: what each kind of control keeps (text, check state, items,
// selections, ranges, tree items) and the operations the dialog procedures use on them.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/framework/fw_controls_internal.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

// One entry of a list or combo box. The selection flag lives in the entry itself, so inserting or
// removing other entries moves it along and no separate index has to be corrected.
struct ListItem {
  std::string text;
  std::intptr_t data = 0;
  bool selected = false;
};

// One entry of a tree. Entries are numbered from 1 by their place in the vector, so entry 3 is
// tree[2] and a parent of 0 means the top level.
struct TreeItem {
  std::string text;
  std::intptr_t data = 0;
  int parent = 0;
  int image = -1;
  bool expanded = false;
};

// One record serves all kinds of control, and each kind uses just the fields it needs. When a
// class procedure is registered for the kind, the list functions below ask that procedure and
// leave items alone.
struct ControlRecord {
  FwObject parent = 0;
  int id = 0;
  unsigned style = 0;
  int checked = 0;
  std::vector<ListItem> items;
  // For a list this is the index of the first row shown, for an edit control the number of its
  // first line, both counted from 0.
  int top = 0;
  int selStart = 0, selEnd = 0;
  int limit = 0;
  // A new control runs from 0 to 100 until SetCtlRange says otherwise. The maximum may be smaller
  // than the minimum.
  int rangeMin = 0, rangeMax = 100, pos = 0;
  // A depth rather than a flag, so suspensions can nest; redrawing is on again when it is back at
  // 0.
  int redrawOff = 0;
  std::vector<TreeItem> tree;
  FwControlTipProc tip = nullptr;
};

struct ControlState {
  // Ordered by object id, which GetWinControls relies on for creation order. A map keeps its nodes
  // in place, so a record pointer from Rec survives the adding of other controls and ends only
  // when its own control is erased.
  std::map<FwObject, ControlRecord> controls;
  FwObject focus = 0;
  // A control id, not an object; 0 means no change is waiting.
  int lastComboSel = 0;
};

// The procedures of own control classes; kept for the process, as class registrations are.
std::map<int, FwControlProc> &ClassProcs() {
  static auto *m = new std::map<int, FwControlProc>;
  return *m;
}

// Looks the procedure up by the object's present kind, so a kind changed by SetFwControlClass
// takes effect with the next call. It does not ask whether the object is a control, which is why
// callers test Rec as well. Null means the control is served from its record.
FwControlProc ProcOf(FwObject c) {
  if (!c) return nullptr;
  auto &m = ClassProcs();
  auto it = m.find(GetWinType(c));
  return it == m.end() ? nullptr : it->second;
}

ControlState &Ctl() {
  // Allocated once and not deleted, so it outlasts the destructors of static objects;
  // ShutdownFwControls empties it instead.
  static ControlState *s = new ControlState;
  return *s;
}

// Null for dialogs, for other windows and for a control already destroyed. Don't keep the pointer
// across a call that may destroy the control.
ControlRecord *Rec(FwObject c) {
  auto &m = Ctl().controls;
  auto it = m.find(c);
  return it == m.end() ? nullptr : &it->second;
}

// The kinds whose window text follows the selected item, see the end of SetListSel.
bool IsCombo(FwObject c) {
  int k = GetWinType(c);
  return k == kFwCtlComboBox || k == kFwCtlPopupMenuButton;
}

bool IsMulti(const ControlRecord &r) { return (r.style & kFwStyleMultiSelect) != 0; }

// Cuts the text to fit and always ends it with a zero: "Roads" into 4 bytes gives "Roa". Callers
// answer the full length, so a shortened copy can be noticed.
void CopyOut(const std::string &s, char *buffer, int size) {
  if (!buffer || size <= 0) return;
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
}

int SelectedIndex(const ControlRecord &r) {
  for (std::size_t i = 0; i < r.items.size(); ++i)
    if (r.items[i].selected) return static_cast<int>(i);
  return -1;
}

// Controls and pages inside a dialog are placed in their parent's client area; dialogs
// and windows in screen coordinates.
void OriginOf(FwObject w, int *x, int *y) {
  *x = *y = 0;
  // Adds up the corners from the window outwards. A control at (10, 20) in a dialog at (100, 50)
  // gives (110, 70). A window that is 0 or gone leaves the origin at (0, 0), which amounts to
  // screen coordinates.
  for (FwObject cur = w; cur && FwObjectExists(cur);) {
    int r[4];
    GetWinOuterRect(cur, r);
    *x += r[0];
    *y += r[1];
    FwObject parent = GetWinParent(cur);
    // A dialog or window that doesn't sit inside another dialog already has screen coordinates, so
    // adding its parent's corner would count too much.
    if (!IsFwControl(cur) && !IsFwDialog(parent)) break;
    cur = parent;
  }
}

}  // namespace

bool IsFwControl(FwObject window) { return Rec(window) != nullptr; }

int RegisterFwControlClass(int controlClass, FwControlProc proc) {
  if (!controlClass || !proc) return 0;
  // emplace leaves an existing entry alone: a second registration of the same class answers 0 and
  // the first procedure stays in force.
  return ClassProcs().emplace(controlClass, proc).second ? 1 : 0;
}

bool HasFwControlProc(FwObject control) { return Rec(control) && ProcOf(control); }

void SetFwControlTip(FwObject control, FwControlTipProc proc) {
  if (ControlRecord *r = Rec(control)) r->tip = proc;
}

// The point is relative to the control's own corner. Answers the length of the tip, or 0 with the
// text and the rectangle cleared, so that a caller never sees half an answer.
int GetFwControlTip(FwObject control, int x, int y, char *text, int size, int rect[4]) {
  if (text && size > 0) text[0] = 0;
  if (rect) rect[0] = rect[1] = rect[2] = rect[3] = 0;
  const ControlRecord *r = Rec(control);
  // A buffer of one byte could hold only the closing zero, so it counts as no buffer.
  if (!r || !r->tip || !text || size <= 1 || !rect) return 0;
  int w[4];
  GetWinOuterRect(control, w);
  if (x < 0 || y < 0 || x >= w[2] - w[0] || y >= w[3] - w[1]) return 0;
  r->tip(control, x, y, text, size, rect);
  // The procedure fills the buffer on its own, so the end is forced before strlen reads it.
  text[size - 1] = 0;
  const int length = static_cast<int>(std::strlen(text));
  // A tip counts only if its rectangle has an area and holds the point asked about. Right and
  // bottom edges lie outside: for (10, 10, 50, 20) the point (49, 15) is in and (50, 15) is not.
  if (length == 0 || rect[2] <= rect[0] || rect[3] <= rect[1] || x < rect[0] || x >= rect[2] || y < rect[1] ||
      y >= rect[3]) {
    text[0] = 0;
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    return 0;
  }
  return length;
}

std::intptr_t SendFwControlMessage(FwObject control, unsigned message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  if (!Rec(control)) return 0;
  if (FwControlProc p = ProcOf(control)) return p(control, message, wParam, lParam);
  return FwDefControlProc(control, message, wParam, lParam);
}

// What a class procedure can hand on the messages it doesn't treat itself. Only the text message
// does anything here, and it goes to StoreFwWinText, the plain store, with lParam read as a
// pointer to the text.
std::intptr_t FwDefControlProc(FwObject control, unsigned message, std::uintptr_t,
                               std::intptr_t lParam) {
  if (message == kFwCtlMsgSetText) {
    StoreFwWinText(control, reinterpret_cast<const char *>(lParam));
    return 1;
  }
  return 0;
}

// True means a class procedure has received the text and the caller has nothing more to store;
// false leaves the text to the caller. The procedure is given an empty string in place of null.
bool RouteFwControlText(FwObject window, const char *text) {
  FwControlProc p = Rec(window) ? ProcOf(window) : nullptr;
  if (!p) return false;
  p(window, kFwCtlMsgSetText, 0, reinterpret_cast<std::intptr_t>(text ? text : ""));
  return true;
}

void DestroyFwControl(FwObject control) {
  auto &st = Ctl();
  // The class procedure is told first, while the record, the text and the object are all still
  // there for it to use.
  if (FwControlProc p = Rec(control) ? ProcOf(control) : nullptr) p(control, kFwCtlMsgDestroy, 0, 0);
  if (st.focus == control) st.focus = 0;
  st.controls.erase(control);
  ReleaseWinText(control);
  DestroyFwObject(control);
}

void DestroyDialogControls(FwObject dialog) {
  // Collected before anything is destroyed, because DestroyFwControl erases from the map being
  // walked. Only direct children are taken; controls whose parent is a page inside the dialog need
  // a call for that page.
  std::vector<FwObject> mine;
  for (const auto &c : Ctl().controls)
    if (c.second.parent == dialog) mine.push_back(c.first);
  for (FwObject c : mine) DestroyFwControl(c);
  if (Ctl().focus == dialog) Ctl().focus = 0;
}

void ShutdownFwControls() {
  auto &st = Ctl();
  // A pass of its own ahead of the releasing, so a class procedure that looks at a sibling during
  // its destroy message still finds it. Registered classes are kept.
  for (auto &c : st.controls)
    if (FwControlProc p = ProcOf(c.first)) p(c.first, kFwCtlMsgDestroy, 0, 0);
  for (auto &c : st.controls) {
    ReleaseWinText(c.first);
    DestroyFwObject(c.first);
  }
  st.controls.clear();
  st.focus = 0;
  st.lastComboSel = 0;
}

// Answers 0 when there is no definition, when the parent doesn't exist, or when the class
// procedure refuses the creation.
FwObject CreateCtlFromDef(FwObject parent, const FwControlDef *def) {
  if (!def || !FwObjectExists(parent)) return 0;
  FwObject c = CreateFwObject(def->controlClass, parent);
  ControlRecord rec;
  rec.parent = parent;
  rec.id = def->id;
  rec.style = def->style;
  // Entered before the attributes, the position and the creation message, so that functions of
  // this file called meanwhile already recognise the control.
  Ctl().controls[c] = rec;
  SetWinAttr(c, kFwAttrEnabled, (def->style & kFwStyleDisabled) ? 0 : 1);
  SetWinAttr(c, kFwAttrVisible, (def->style & kFwStyleHidden) ? 0 : 1);
  MoveWin(c, def->rect[0], def->rect[1], def->rect[2], def->rect[3]);
  if (FwControlProc p = ProcOf(c)) {
    // The creation text is the window's own, whatever the class does with later texts.
    StoreFwWinText(c, def->text.c_str());
    // An answer of -1 refuses the creation. The steps are undone here directly, without
    // DestroyFwControl, so the procedure gets no destroy message for a control that never came
    // into being.
    if (p(c, kFwCtlMsgCreate, 0, 0) == -1) {
      Ctl().controls.erase(c);
      ReleaseWinText(c);
      DestroyFwObject(c);
      return 0;
    }
    return c;
  }
  SetWinText(c, def->text.c_str());
  return c;
}

// Compares direct children only: a control on a page inside the dialog is found through the page,
// not through the dialog. 0 when no control has the id.
FwObject GetDlgCtl(FwObject dialog, int id) {
  // The first control made with the id wins, as in a template.
  FwObject found = 0;
  for (const auto &c : Ctl().controls)
    if (c.second.parent == dialog && c.second.id == id && (!found || c.first < found))
      found = c.first;
  return found;
}

std::vector<FwObject> GetWinControls(FwObject window) {
  std::vector<FwObject> out;
  for (const auto &c : Ctl().controls)
    if (c.second.parent == window) out.push_back(c.first);
  return out;  // the map keeps object ids in creation order
}

unsigned GetFwControlStyle(FwObject control) {
  ControlRecord *r = Rec(control);
  return r ? r->style : 0;
}

// The first visible push button with the default style, in creation order. Hidden ones are passed
// over; a disabled one still counts.
FwObject FindFwDefaultButton(FwObject dialog) {
  for (const auto &c : Ctl().controls)
    if (c.second.parent == dialog && (c.second.style & kFwStyleDefault) && GetWinType(c.first) == kFwCtlButton &&
        IsWinVisible(c.first))
      return c.first;
  return 0;
}

int GetDlgCtlId(FwObject control) {
  ControlRecord *r = Rec(control);
  return r ? r->id : 0;
}

// Style, items and other recorded state stay as they were, and no creation or destroy message is
// sent; from here on ProcOf answers for the new kind.
void SetFwControlClass(FwObject control, int controlClass) {
  if (!Rec(control)) return;
  // The kind lives in the object; make a fresh object of the new kind in its place is
  // not needed: the object keeps its id, only its kind changes.
  ChangeFwObjectKind(control, controlClass);
}

bool IsWinEnabled(FwObject window) { return GetWinAttr(window, kFwAttrEnabled) != 0; }
bool IsWinVisible(FwObject window) { return GetWinAttr(window, kFwAttrVisible) != 0; }

void SetCtlChecked(FwObject control, int state) {
  if (ControlRecord *r = Rec(control)) r->checked = state;
}

int IsCtlChecked(FwObject control) {
  ControlRecord *r = Rec(control);
  return r ? r->checked : 0;
}

// Checks one radio button and clears the others of its group, with the group worked out from the
// creation order of the parent's controls. Answers 0 for anything that is not a radio button.
int CheckRadioButton(FwObject radio) {
  ControlRecord *r = Rec(radio);
  if (!r || GetWinType(radio) != kFwCtlRadio) return 0;
  const std::vector<FwObject> all = GetWinControls(r->parent);
  const auto at = std::find(all.begin(), all.end(), radio);
  if (at == all.end()) return 0;
  auto isRadio = [](FwObject c) { return GetWinType(c) == kFwCtlRadio; };
  auto startsGroup = [](FwObject c) {
    const ControlRecord *x = Rec(c);
    return x && (x->style & kFwStyleGroup) != 0;
  };
  // A single group style anywhere among the siblings decides that marks count for all of them.
  // With radios A (marked), B, C, D (marked), E, checking B gives the range A to C, and D and E
  // keep their state. With no marks and the order R1, R2, label, R3, checking R1 clears R2 but not
  // R3.
  const bool marked = std::any_of(all.begin(), all.end(), startsGroup);
  // The end starts one past the button, so that a mark on the button itself opens its group
  // instead of closing it at once.
  auto first = at, last = at + 1;
  if (marked) {
    // A group runs from a control with the group style to the next one.
    while (first != all.begin() && !startsGroup(*first)) --first;
    while (last != all.end() && !startsGroup(*last)) ++last;
  } else {
    // Without marks, the radio buttons next to each other.
    while (first != all.begin() && isRadio(*(first - 1))) --first;
    while (last != all.end() && isRadio(*last)) ++last;
  }
  // A marked group can also hold labels or check boxes; those are skipped and keep their state.
  for (auto it = first; it != last; ++it)
    if (isRadio(*it))
      if (ControlRecord *x = Rec(*it)) x->checked = *it == radio ? 1 : 0;
  return 1;
}

// Sets one button's state against the chosen one, so the caller goes through its buttons and calls
// this for each. Neither grouping nor the kind of control is looked at.
int SetRadioChoice(FwObject checked, FwObject control) {
  ControlRecord *r = Rec(control);
  if (!r || !Rec(checked)) return 0;
  r->checked = control == checked ? 1 : 0;
  return 1;
}

// A negative start puts an empty selection at the end of the text; a negative end means up to the
// end. With 5 characters, (0, -1) selects all, (2, 99) becomes 2 to 5, and (4, 1) becomes the
// empty selection at 4.
void SelectEditText(FwObject control, int start, int end) {
  ControlRecord *r = Rec(control);
  if (!r) return;
  int len = GetWinTextLength(control);
  if (start < 0) {
    r->selStart = r->selEnd = len;
    return;
  }
  if (end < 0 || end > len) end = len;
  if (start > len) start = len;
  r->selStart = start;
  r->selEnd = end < start ? start : end;
}

void GetEditSelection(FwObject control, int *start, int *end) {
  ControlRecord *r = Rec(control);
  int len = GetWinTextLength(control);
  // The text may have become shorter since the selection was stored, so both ends are held inside
  // it for the answer; the record itself is not changed.
  int s = r ? std::min(r->selStart, len) : 0;
  int e = r ? std::min(r->selEnd, len) : 0;
  if (start) *start = s;
  if (end) *end = e;
}

void LimitEditText(FwObject control, int limit) {
  if (ControlRecord *r = Rec(control)) r->limit = limit;
}

int GetEditLimit(FwObject control) {
  ControlRecord *r = Rec(control);
  return r ? r->limit : 0;
}

// The text may have changed since the last step: the line is held inside it again.
int GetEditFirstLine(FwObject edit) { return ScrollEditLines(edit, 0); }

// Moves the first line by the given number of lines, negative for up, and answers the new one. A
// step of 0 only brings the stored line back inside the present text.
int ScrollEditLines(FwObject edit, int lines) {
  ControlRecord *r = Rec(edit);
  if (!r) return 0;
  const int length = GetWinTextLength(edit);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetWinText(edit, text.data(), length + 1);
  const int last = static_cast<int>(std::count(text.begin(), text.begin() + length, '\n'));
  // Added as long so that, where long is wider than int, a very large step can't overflow before
  // it is clamped.
  const long wanted = static_cast<long>(r->top) + lines;
  r->top = static_cast<int>(std::clamp<long>(wanted, 0, last));
  return r->top;
}

// A window that doesn't exist clears the focus instead of being stored.
void SetFwFocus(FwObject window) { Ctl().focus = FwObjectExists(window) ? window : 0; }
FwObject GetFwFocus() {
  auto &st = Ctl();
  // The focused window may have been destroyed by a way that doesn't pass through this file, so it
  // is checked again on reading.
  if (st.focus && !FwObjectExists(st.focus)) st.focus = 0;
  return st.focus;
}

// The points are pairs of x and y, and count is the number of pairs, so a rectangle can be passed
// as two points. From an origin of (110, 70) to one of (100, 50), the point (5, 5) becomes (15,
// 25).
void TranslateWinPoints(FwObject from, FwObject to, int *points, int count) {
  if (!points) return;
  int fx, fy, tx, ty;
  OriginOf(from, &fx, &fy);
  OriginOf(to, &tx, &ty);
  for (int i = 0; i < count; ++i) {
    points[2 * i] += fx - tx;
    points[2 * i + 1] += fy - ty;
  }
}

void MakeRect(int rect[4], int left, int top, int right, int bottom) {
  rect[0] = left;
  rect[1] = top;
  rect[2] = right;
  rect[3] = bottom;
}

// Left and top edges belong to the rectangle, right and bottom don't, so two rectangles side by
// side never both claim a point.
int IsPointInRect(const int rect[4], int x, int y) {
  return x >= rect[0] && x < rect[2] && y >= rect[1] && y < rect[3];
}

// ---- Lists --------------------------------------------------------------------------------

int AddListItem(FwObject list, int index, const char *text) {
  ControlRecord *r = Rec(list);
  if (!r) return -1;
  // An own class keeps its items itself; the position it answers is passed on as it is.
  if (FwControlProc p = ProcOf(list)) {
    auto t = reinterpret_cast<std::intptr_t>(text ? text : "");
    return static_cast<int>(index < 0 ? p(list, kFwCtlMsgAddString, 0, t)
                                      : p(list, kFwCtlMsgInsertString, static_cast<std::uintptr_t>(index), t));
  }
  ListItem item;
  item.text = text ? text : "";
  int n = static_cast<int>(r->items.size());
  // Sorting applies only when no usable position is given. An index from 0 to the count is obeyed
  // even in a sorted list.
  if (index < 0 || index > n) {
    index = n;
    if (r->style & kFwStyleSorted) {
      index = 0;
      // Case is ignored, and an equal text goes behind those already there: "APPLE" added to
      // "Apple", "pear" lands at 1.
      while (index < n && strcasecmp(r->items[index].text.c_str(), item.text.c_str()) <= 0)
        ++index;
    }
  }
  r->items.insert(r->items.begin() + index, item);
  return index;
}

void ClearList(FwObject list) {
  if (FwControlProc p = Rec(list) ? ProcOf(list) : nullptr) {
    p(list, kFwCtlMsgResetContent, 0, 0);
    return;
  }
  if (ControlRecord *r = Rec(list)) {
    r->items.clear();
    r->top = 0;
  }
}

int CountListItems(FwObject list) {
  ControlRecord *r = Rec(list);
  // A negative answer, the class's way to report an error, counts as an empty list.
  if (FwControlProc p = r ? ProcOf(list) : nullptr) return std::max(0, static_cast<int>(p(list, kFwCtlMsgGetCount, 0, 0)));
  return r ? static_cast<int>(r->items.size()) : 0;
}

int CountSelectedListItems(FwObject list) {
  ControlRecord *r = Rec(list);
  if (!r) return 0;
  // A class control is taken to have at most one selection, so its count is 0 or 1.
  if (FwControlProc p = ProcOf(list)) return p(list, kFwCtlMsgGetCurSel, 0, 0) >= 0 ? 1 : 0;
  int n = 0;
  for (const auto &i : r->items) n += i.selected ? 1 : 0;
  return n;
}

// Answers how many items are left, or -1 when there was nothing to remove.
int RemoveListItem(FwObject list, int index) {
  ControlRecord *r = Rec(list);
  if (FwControlProc p = r ? ProcOf(list) : nullptr)
    return index < 0 ? -1 : static_cast<int>(p(list, kFwCtlMsgDeleteString, static_cast<std::uintptr_t>(index), 0));
  if (!r || index < 0 || index >= static_cast<int>(r->items.size())) return -1;
  r->items.erase(r->items.begin() + index);
  // Keeps the first row inside the shorter list: with three items and the last one on top (2),
  // removing any of them makes it 1. In an emptied list it is 0.
  if (r->top >= static_cast<int>(r->items.size())) r->top = std::max(0, r->top - 1);
  return static_cast<int>(r->items.size());
}

// Answers the full length of the text even if the buffer took less, or -1 for no such item. With a
// null buffer it only measures.
int GetListItemText(FwObject list, int index, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  ControlRecord *r = Rec(list);
  if (FwControlProc p = r ? ProcOf(list) : nullptr) {
    if (index < 0) return -1;
    const auto at = static_cast<std::uintptr_t>(index);
    // The message that fetches the text carries no buffer size, so the length is asked first and a
    // string of that length plus the closing zero is made for it.
    const std::intptr_t length = p(list, kFwCtlMsgGetLbTextLen, at, 0);
    if (length < 0) return -1;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const std::intptr_t copied = p(list, kFwCtlMsgGetLbText, at, reinterpret_cast<std::intptr_t>(text.data()));
    if (copied < 0) return -1;
    // The shorter of the two answers is used, so the text never reaches past what was announced.
    text.resize(static_cast<std::size_t>(std::min(copied, length)));
    CopyOut(text, buffer, size);
    return static_cast<int>(text.size());
  }
  if (!r || index < 0 || index >= static_cast<int>(r->items.size())) return -1;
  CopyOut(r->items[index].text, buffer, size);
  return static_cast<int>(r->items[index].text.size());
}

int GetListSelIndex(FwObject list) {
  ControlRecord *r = Rec(list);
  if (FwControlProc p = r ? ProcOf(list) : nullptr) return static_cast<int>(p(list, kFwCtlMsgGetCurSel, 0, 0));
  return r ? SelectedIndex(*r) : -1;
}

// Answers the index of the selected item, not a length; -1 leaves the buffer empty.
int GetListFirstSelText(FwObject list, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  int sel = GetListSelIndex(list);
  if (sel >= 0) GetListItemText(list, sel, buffer, size);
  return sel;
}

int IsListItemSelected(FwObject list, int index) {
  ControlRecord *r = Rec(list);
  if (FwControlProc p = r ? ProcOf(list) : nullptr) return index >= 0 && p(list, kFwCtlMsgGetCurSel, 0, 0) == index ? 1 : 0;
  if (!r || index < 0 || index >= static_cast<int>(r->items.size())) return 0;
  return r->items[index].selected ? 1 : 0;
}

void SetListSel(FwObject list, int index, int flag) {
  ControlRecord *r = Rec(list);
  if (!r) return;
  if (FwControlProc p = ProcOf(list)) {
    // One selection: choosing an item selects it, clearing all or the selected one clears.
    if (flag && index >= 0) p(list, kFwCtlMsgSetCurSel, static_cast<std::uintptr_t>(index), 0);
    else if (!flag && (index < 0 || p(list, kFwCtlMsgGetCurSel, 0, 0) == index))
      p(list, kFwCtlMsgSetCurSel, static_cast<std::uintptr_t>(-1), 0);
    return;
  }
  int n = static_cast<int>(r->items.size());
  bool multi = IsMulti(*r);
  // A negative index stands for all items: in a multiple-selection list the flag selects or clears
  // them all, in a single-selection list the selection is cleared whatever the flag says.
  if (index < 0) {
    for (auto &i : r->items) i.selected = flag && multi;
  } else if (index < n) {
    if (!multi)
      for (auto &i : r->items) i.selected = false;
    r->items[index].selected = flag != 0;
  } else if (!multi) {
    // An index past the end clears a single selection, while a multiple-selection list is left as
    // it is.
    for (auto &i : r->items) i.selected = false;
  }
  // A combo box shows its choice as its window text, so the text is set again after each change,
  // to nothing when no item is selected.
  if (IsCombo(list)) {
    int sel = SelectedIndex(*r);
    SetWinText(list, sel >= 0 ? r->items[sel].text.c_str() : "");
  }
}

void SetListItemData(FwObject list, int index, std::intptr_t data) {
  ControlRecord *r = Rec(list);
  if (r && index >= 0 && index < static_cast<int>(r->items.size())) r->items[index].data = data;
}

std::intptr_t GetListItemData(FwObject list, int index) {
  ControlRecord *r = Rec(list);
  // An item's data may itself be -1, so this answer alone doesn't prove that the item is missing.
  if (!r || index < 0 || index >= static_cast<int>(r->items.size())) return -1;
  return r->items[index].data;
}

int GetListTopIndex(FwObject list) {
  ControlRecord *r = Rec(list);
  return r ? r->top : 0;
}

void SetListTopIndex(FwObject list, int index) {
  ControlRecord *r = Rec(list);
  if (!r) return;
  int n = static_cast<int>(r->items.size());
  // The last item is the furthest possible first row; an empty list stays at 0.
  r->top = std::clamp(index, 0, n > 0 ? n - 1 : 0);
}

void SuspendListRedraw(FwObject list) {
  if (ControlRecord *r = Rec(list)) ++r->redrawOff;
}

void ResumeListRedraw(FwObject list) {
  // A resume without a matching suspend is ignored, so the depth can't become negative and swallow
  // a later suspend.
  if (ControlRecord *r = Rec(list); r && r->redrawOff > 0) --r->redrawOff;
}

int IsListRedrawSuspended(FwObject list) {
  ControlRecord *r = Rec(list);
  return r && r->redrawOff > 0 ? 1 : 0;
}

void NoteComboSelChange(int controlId) { Ctl().lastComboSel = controlId; }

// Reading also clears, so a change is handed out once. If two are noted before a read, only the
// later id is kept.
int TakeComboSelChange() {
  int id = Ctl().lastComboSel;
  Ctl().lastComboSel = 0;
  return id;
}

// ---- Ranges ---------------------------------------------------------------------------------

void SetCtlRange(FwObject control, int min, int max) {
  // The position is not touched here; it is held to the new limits at the next SetCtlPos, so set
  // the range first.
  if (ControlRecord *r = Rec(control)) {
    r->rangeMin = min;
    r->rangeMax = max;
  }
}

void GetCtlRange(FwObject control, int *min, int *max) {
  ControlRecord *r = Rec(control);
  if (min) *min = r ? r->rangeMin : 0;
  if (max) *max = r ? r->rangeMax : 0;
}

void SetCtlPos(FwObject control, int pos) {
  if (ControlRecord *r = Rec(control)) {
    // The limits are put in order because clamp needs the lower one first. With a range from 100
    // down to 0, a position of 150 becomes 100.
    int lo = std::min(r->rangeMin, r->rangeMax), hi = std::max(r->rangeMin, r->rangeMax);
    r->pos = std::clamp(pos, lo, hi);
  }
}

int GetCtlPos(FwObject control) {
  ControlRecord *r = Rec(control);
  return r ? r->pos : 0;
}

// ---- Trees ----------------------------------------------------------------------------------

int AddTreeItem(FwObject tree, int parent, const char *text, std::intptr_t data, int image) {
  ControlRecord *r = Rec(tree);
  // A parent must be 0 or an item already added, so parents come before their children in the
  // vector and no cycle can arise.
  if (!r || parent < 0 || parent > static_cast<int>(r->tree.size())) return 0;
  TreeItem item;
  item.text = text ? text : "";
  item.data = data;
  item.parent = parent;
  item.image = image;
  r->tree.push_back(item);
  // The new size is the new item's number, so the first item is 1 and 0 is free to mean failure.
  return static_cast<int>(r->tree.size());
}

void ClearTree(FwObject tree) {
  if (ControlRecord *r = Rec(tree)) r->tree.clear();
}

int CountTreeItems(FwObject tree) {
  ControlRecord *r = Rec(tree);
  return r ? static_cast<int>(r->tree.size()) : 0;
}

// 0 means a top-level item, -1 that there is no such item.
int GetTreeItemParent(FwObject tree, int item) {
  ControlRecord *r = Rec(tree);
  if (!r || item < 1 || item > static_cast<int>(r->tree.size())) return -1;
  return r->tree[item - 1].parent;
}

int GetTreeItemText(FwObject tree, int item, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  ControlRecord *r = Rec(tree);
  if (!r || item < 1 || item > static_cast<int>(r->tree.size())) return -1;
  CopyOut(r->tree[item - 1].text, buffer, size);
  return static_cast<int>(r->tree[item - 1].text.size());
}

void ExpandTreeItem(FwObject tree, int item) {
  ControlRecord *r = Rec(tree);
  if (r && item >= 1 && item <= static_cast<int>(r->tree.size())) r->tree[item - 1].expanded = true;
}

int IsTreeItemExpanded(FwObject tree, int item) {
  ControlRecord *r = Rec(tree);
  if (!r || item < 1 || item > static_cast<int>(r->tree.size())) return 0;
  return r->tree[item - 1].expanded ? 1 : 0;
}

// ---- Windows disabled around native modal dialogs -------------------------------------------

struct FwStrList {
  std::vector<FwObject> windows;
};

// Lists the frame only if it exists and is enabled at this moment, so take the list before
// disabling anything. A frame that was already disabled is left out, and EnableWinList won't
// enable it afterwards. The caller owns the list and frees it with DestroyStrList.
FwStrList *ListEnabledWins() {
  auto *list = new FwStrList;
  FwObject frame = GetWinAttr(kFwApplication, kFwAttrFrame);
  if (frame && FwObjectExists(frame) && IsWinEnabled(frame)) list->windows.push_back(frame);
  return list;
}

void EnableWinList(FwStrList *list, int enable) {
  if (!list) return;
  for (FwObject w : list->windows)
    if (FwObjectExists(w)) EnableWin(w, enable);
}

// Frees the list only; the windows must be enabled again before this, while the list still names
// them.
void DestroyStrList(FwStrList *list) { delete list; }

// The innermost modal dialog owns the next one, so stacked dialogs chain correctly; without one it
// is the frame, which may be 0. The argument has no effect.
FwObject GetModalOwner(int) {
  FwObject d = GetInnermostModalDialog();
  return d ? d : GetWinAttr(kFwApplication, kFwAttrFrame);
}

}  // namespace cv
