// Edit boxes: creation through the framework, placement, text with its selection, the
// font, one level of undo and the editing commands of the Edit menu.
#include "dialogs/edit_box.h"

#include <cstring>
#include <map>
#include <string>

#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// The rich-edit switch and the margins apply to the whole program, while undo and modified hold
// one entry per control, keyed by its handle. A control without an entry has nothing to undo and
// counts as unmodified.
struct EditState {
  bool richLoaded = false;
  int left = 3, right = 3;
  std::uint16_t undoToggle = 0;
  FontCharsetSource charset = nullptr;
  // One level of undo and the modified flag of each edit control.
  std::map<FwObject, std::string> undo;
  std::map<FwObject, bool> modified;
};

// Allocated on first use and never deleted, so the maps stay usable even in code that runs while
// static objects are being destroyed.
EditState &Edit() {
  static EditState *s = new EditState;
  return *s;
}

std::string TextOf(FwObject c) {
  int n = GetWinTextLength(c);
  // One byte more than the text, for the NUL that GetWinText writes; the resize below drops it
  // again.
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  GetWinText(c, s.data(), n + 1);
  s.resize(static_cast<std::size_t>(n));
  return s;
}

// Replaces the selection with a text, keeping the old text for undo when asked.
void ReplaceSelection(EditBox *box, const std::string &with, bool undoable) {
  FwObject c = box->control;
  std::string text = TextOf(c);
  int first = 0, last = 0;
  GetEditSelection(c, &first, &last);
  // The whole text is kept, not just the replaced part, so each undoable change overwrites the one
  // saved before it.
  if (undoable) Edit().undo[c] = text;
  // With "abcdef", first 2, last 4 and "X", the text becomes "abXef" and the caret goes to 2 + 1 =
  // 3, just after the insertion. An empty replacement deletes the selection.
  text.replace(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first), with);
  SetWinText(c, text.c_str());
  int caret = first + static_cast<int>(with.size());
  SelectEditText(c, caret, caret);
  Edit().modified[c] = true;
}

}  // namespace

void LoadRichEditLibrary() { Edit().richLoaded = true; }
void UnloadRichEditLibrary() { Edit().richLoaded = false; }
bool IsRichEditLoaded() { return Edit().richLoaded; }

// A negative value leaves that margin as it was, so one side can be set alone.
void SetEditBoxMargins(int left, int right) {
  if (left >= 0) Edit().left = left;
  if (right >= 0) Edit().right = right;
}
int GetEditBoxLeftMargin() { return Edit().left; }
int GetEditBoxRightMargin() { return Edit().right; }

EditBox *CreateEditBox(const int rect[4], const FontStyle *, FwObject parent, int id,
                       int multiLine) {
  EditBox *box = nullptr;
  if (!falloc2(sizeof(EditBox), &box, nullptr)) return nullptr;
  FwControlDef def;
  def.id = id;
  // The switch is read at creation, so later changes to it do not alter boxes that already exist.
  def.controlClass = Edit().richLoaded ? kFwCtlRichEdit : kFwCtlEdit;
  def.style = kFwStyleHidden;
  if (rect) std::memcpy(def.rect, rect, sizeof def.rect);
  box->control = CreateCtlFromDef(parent, &def);
  if (!box->control) {
    ffree2(&box);
    return nullptr;
  }
  (void)multiLine;
  box->parent = parent;
  // Set although the control is created with the hidden style. PlaceEditBox therefore asks the
  // window itself whether it is visible, and so shows a new box the first time it is placed.
  box->shown = 1;
  return box;
}

EditBox *CreateFocusedEditBox(const int rect[4], const FontStyle *font, FwObject parent, int id) {
  EditBox *box = CreateEditBox(rect, font, parent, id, 0);
  FocusEditBox(box, 1);
  return box;
}

void DestroyEditBox(EditBox **box) {
  if (!box || !*box) return;
  FwObject c = (*box)->control;
  // The entries go while the handle is still at hand; left behind, they would pass to a later
  // control that got the same handle.
  Edit().undo.erase(c);
  Edit().modified.erase(c);
  CloseFwWindow(c);
  delete (*box)->font;
  ffree2(box);
}

void PlaceEditBox(EditBox *box, const int rect[4], int) {
  if (!box || !rect) return;
  MoveWin(box->control, rect[0], rect[1], rect[2], rect[3]);
  // A box that is already visible is just moved and keeps the focus state it had; a hidden one is
  // shown and enabled before it takes the focus.
  if (!IsWinVisible(box->control)) {
    ShowWin(box->control, 1);
    EnableWin(box->control, 1);
    SetFwFocus(box->control);
    box->shown = 1;
  }
}

void HideEditBox(EditBox *box) {
  if (!box || !box->shown) return;
  box->shown = 0;
  EnableWin(box->control, 0);
  ShowWin(box->control, 0);
}

void FocusEditBox(EditBox *box, int flag) {
  if (box && flag && box->shown) SetFwFocus(box->control);
}

void SetEditBoxText(EditBox *box, const char *text) {
  // The whole text goes to the control: no fixed-size copy stands between them.
  if (box) SetWinText(box->control, text ? text : "");
}

int GetEditBoxText(EditBox *box, char *buffer, int size) {
  // Emptied first, so the caller gets an empty string even when there is no box.
  if (buffer && size > 0) buffer[0] = 0;
  return box ? GetWinText(box->control, buffer, size) : 0;
}

int GetEditBoxTextLength(EditBox *box) { return box ? GetWinTextLength(box->control) : 0; }

void LimitEditBoxText(EditBox *box, int) {
  if (box) LimitEditText(box->control, 0);   // the control's maximum
}

void SetEditBoxSelection(EditBox *box, int first, int last) {
  if (!box) return;
  if (first == -1 && last == -1) {
    SelectEditText(box->control, -1, -1);
    return;
  }
  // The largest int stands for "to the end" and is passed to the control as -1: (0, 0x7fffffff)
  // becomes (0, -1).
  SelectEditText(box->control, first, last == 0x7fffffff ? -1 : last);
}

void GetEditBoxSelection(EditBox *box, int *first, int *last) {
  if (first) *first = 0;
  if (last) *last = 0;
  if (box) GetEditSelection(box->control, first, last);
}

void AppendEditBoxText(EditBox *box, const char *text) {
  if (!box || !text) return;
  bool focused = GetFwFocus() == box->control;
  SelectEditText(box->control, -1, -1);
  // Not undoable: an earlier undo entry stays as it is, though the box is marked modified.
  ReplaceSelection(box, text, false);
  SelectEditText(box->control, -1, -1);
  if (focused) SetFwFocus(box->control);
}

void SetFontCharsetSource(FontCharsetSource source) { Edit().charset = source; }

// Asks the control for its type instead of reading the rich-edit switch, which may have changed
// since the box was created.
bool IsRichEditBox(const EditBox *box) {
  return box && GetWinType(box->control) == kFwCtlRichEdit;
}

void SetEditBoxFont(FwObject, EditBox *box, const FontStyle *font) {
  if (!box || !font) return;
  if (IsRichEditBox(box)) {
    // A rich edit box takes the character format over its whole text.
    int first = 0, last = 0;
    GetEditSelection(box->control, &first, &last);
    delete box->font;
    // The box keeps its own copy and frees the previous one first, so font must not point to the
    // box's current font.
    box->font = new FontStyle(*font);
    SelectEditText(box->control, first, last);
    return;
  }
  delete box->font;
  box->font = new FontStyle(*font);
  int charset = Edit().charset ? Edit().charset(font) : 0;
  // Charset values 177 and 178 turn right-to-left on. Any other value, including the 0 used
  // without a charset source, turns it off.
  SetWinAttr(box->control, kFwAttrRightToLeft, charset == 177 || charset == 178 ? 1 : 0);
}

int EditBoxUndo(EditBox *box) {
  if (!box) return 0;
  auto &undo = Edit().undo;
  auto it = undo.find(box->control);
  if (it == undo.end()) return 0;
  // The current text and the saved one change places. With "ab" saved and "abc" shown, undo shows
  // "ab" and saves "abc", and a second undo shows "abc" again.
  std::string before = TextOf(box->control);
  SetWinText(box->control, it->second.c_str());
  it->second = before;   // undo again brings the change back
  Edit().undoToggle ^= 1;
  return 1;
}

void EditBoxCut(EditBox *box) {
  if (!box) return;
  // The copy must come first, because ReplaceSelection removes the text it reads.
  EditBoxCopy(box);
  ReplaceSelection(box, "", true);
}

void EditBoxCopy(EditBox *box) {
  if (!box) return;
  int first = 0, last = 0;
  GetEditSelection(box->control, &first, &last);
  // With nothing selected the clipboard keeps what it holds.
  if (last <= first) return;
  // The copy takes the clipboard's place as a whole: what another window put there in
  // its own formats goes.
  EmptyFwClipboard();
  SetClipboardText(TextOf(box->control)
                         .substr(static_cast<std::size_t>(first),
                                 static_cast<std::size_t>(last - first))
                         .c_str());
}

void EditBoxPaste(EditBox *box) {
  // The clipboard text becomes a string of its own before the control is changed.
  if (box) ReplaceSelection(box, GetClipboardText(), true);
}

void EditBoxClear(EditBox *box) {
  if (box) ReplaceSelection(box, "", true);
}

void ClearEditBoxModified(EditBox *box) {
  if (box) Edit().modified[box->control] = false;
}

bool IsEditBoxModified(const EditBox *box) {
  if (!box) return false;
  // Looked up with find, so asking does not add an entry.
  auto it = Edit().modified.find(box->control);
  return it != Edit().modified.end() && it->second;
}

std::uint16_t GetEditUndoToggle() { return Edit().undoToggle; }

int HandleEditBoxKeys(FwObject, EditBox *box, FwEvent *event) {
  if (!box || !event) return 0;
  if (event->code == kFwEventKey) {
    // Tab and Enter are inserted as characters when a is 0, yet the result is 0 for every key
    // event; a result of 1 comes from menu commands.
    if (event->a == 0 && (event->param == kFwKeyTab || event->param == kFwKeyEnter))
      ReplaceSelection(box, event->param == kFwKeyTab ? "\t" : "\n", true);
    return 0;
  }
  if (event->code == kFwEventMenuCommand && event->a) {
    // For a menu command, a holds the address of the 32-bit command number. Undo reports whether
    // there was anything to undo; the other four commands report 1 even if the selection was
    // empty.
    switch (*reinterpret_cast<const std::int32_t *>(event->a)) {
      case kEditUndo: return EditBoxUndo(box);
      case kEditCut: EditBoxCut(box); return 1;
      case kEditCopy: EditBoxCopy(box); return 1;
      case kEditPaste: EditBoxPaste(box); return 1;
      case kEditClear: EditBoxClear(box); return 1;
      default: return 0;
    }
  }
  return 0;
}

void ShowMemoryError(int) { ShowErrorMessage("%s", LoadResString(kMsgNoMemoryNumber)); }

void DoNothing() {}

// The text lives on the framework's clipboard, so that every window asking whether it
// holds text (HasClipboardFormat) sees what an edit box copied.
void SetClipboardText(const char *text) {
  const char *t = text ? text : "";
  SetClipboardFormatData(kFwClipboardText, nullptr, t, std::strlen(t));
}
const char *GetClipboardText() {
  const void *data = GetClipboardFormatData(kFwClipboardText, nullptr, nullptr);
  return data ? static_cast<const char *>(data) : "";
}

}  // namespace cv
