// The runtime of custom dialogs: builds the framework dialog from a laid-out definition,
// fills its controls, follows their values as the user works, calls the program's
// handler procedures (as program runs of their own, the program's frames set aside), and
// on OK stores every control's value in its Into variable. Dialog Preserve and Dialog
// Remove in a handler decide whether the dialog stays; ReadControlValue, TriggerControl
// and Alter Control reach the newest open dialog of the running program.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "foundation/charset.h"
#include "statements/command_info/command_info.h"
#include "statements/dialogs/custom_dialogs.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/programs/program_internal.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/programs/programs.h"
#include "dialogs/styles/style_dialogs.h"
#include "dialogs/styles/text_style_dialog.h"

namespace cv {

namespace {

constexpr int kMaxRadioCaptions = 98;
constexpr int kEditTextBuffer = 32767;

std::vector<CustomDialogDef *> g_open;   // newest at the back

FwObject ControlWindow(const CustomDialogDef *def, const DialogControlDef &c, int item = 0) {
  if (!def->window || !c.firstId) return 0;
  return GetDlgCtl(def->window, c.firstId + item);
}

int ControlClass(const DialogControlDef &c) {
  switch (c.type) {
    case kCtlCheckBox: return kFwCtlCheckBox;
    case kCtlRadioGroup: return kFwCtlRadio;
    case kCtlGroupBox: return kFwCtlGroup;
    case kCtlStaticText: return kFwCtlStatic;
    case kCtlEditText: return kFwCtlEdit;
    case kCtlListBox: case kCtlMultiListBox: return kFwCtlListBox;
    case kCtlPopupMenu: return kFwCtlComboBox;
    case kCtlDocumentWindow: return kFwCtlChild;
    default: return kFwCtlButton;   // buttons and the owner-drawn picker buttons
  }
}

// A control's text, at most kEditTextBuffer - 1 bytes cut at a character's end.
std::string WindowText(FwObject window) {
  std::vector<char> buffer(static_cast<std::size_t>(std::max(GetWinTextLength(window), 0)) + 1);
  GetWinText(window, buffer.data(), static_cast<int>(buffer.size()));
  std::string text = buffer.data();
  text.resize(CharBoundaryLength(text.c_str(), text.size(), kEditTextBuffer));
  MemHandle converted = ConvertCrLfToLf(text.c_str());
  if (converted) {
    text = static_cast<const char *>(converted);
    ffree2(&converted);
  }
  return text;
}

std::string ToSystemLineEnds(const std::string &text) {
  MemHandle converted = ConvertLineEndsToSystem(text.c_str());
  if (!converted) return text;
  std::string out = static_cast<const char *>(converted);
  ffree2(&converted);
  return out;
}

void FillList(FwObject list, const DialogControlDef &c) {
  ClearList(list);
  for (const std::string &item : ControlItems(c, 256)) AddListItem(list, -1, item.c_str());
}

int RadioButtonCount(const DialogControlDef &c) { return c.firstId ? c.lastId - c.firstId + 1 : 0; }

void CheckRadio(const CustomDialogDef *def, const DialogControlDef &c) {
  for (int k = 0; c.firstId && c.firstId + k <= c.lastId; ++k)
    if (FwObject w = ControlWindow(def, c, k)) SetCtlChecked(w, k + 1 == c.value ? 1 : 0);
}

void ForEachWindow(const CustomDialogDef *def, const DialogControlDef &c, void (*f)(FwObject, int),
                   int flag) {
  for (int k = 0; c.firstId && c.firstId + k <= c.lastId; ++k)
    if (FwObject w = ControlWindow(def, c, k)) f(w, flag);
}

int StyleValue(const DialogControlDef &c, Value *out) {
  switch (c.type) {
    case kCtlPenPicker:
      if (!MakeValue(out, kTagPen, 1, 2, 0)) return 0;
      *out->u.pen = c.styles.linePen;
      return 1;
    case kCtlBrushPicker:
      if (!MakeValue(out, kTagBrush, 2, 0, 0)) return 0;
      *out->u.brush = c.styles.brush;
      return 1;
    case kCtlSymbolPicker: return MakeSymbolValue(out, &c.styles.symbol);
    default: return MakeFontValue(&c.styles.font, out);
  }
}

// Converts a value into the style a picker keeps; 0 (with 854) for a value of another
// kind.
int TakeStyleValue(DialogControlDef *c, const Value *v) {
  int ok = 0;
  switch (c->type) {
    case kCtlPenPicker: ok = v->tag == kTagPen && ValueToPen(v, &c->styles.linePen); break;
    case kCtlBrushPicker: ok = v->tag == kTagBrush && ValueToBrush(v, &c->styles.brush); break;
    case kCtlSymbolPicker: ok = v->tag == kTagSymbol && ValueToSymbol(v, &c->styles.symbol); break;
    default: ok = v->tag == kTagFont && ValueToFont(v, &c->styles.font); break;
  }
  if (!ok) PostError(4, 854, nullptr, nullptr);
  return ok;
}

// A picker's face: the sample of the style it holds, drawn by the style's own drawing code
// (what the desktop shows on the button, and what an Alter Control or a pick changes).
void ShowPickerFace(const CustomDialogDef *def, const DialogControlDef &c) {
  if (!def->window || !ControlWindow(def, c)) return;
  const FwObject dialog = def->window;
  const int id = c.firstId;
  BitmapRecord *face = nullptr;
  switch (c.type) {
    case kCtlPenPicker: face = DrawPenSample(dialog, id, &c.styles.linePen); break;
    case kCtlBrushPicker: face = DrawBrushSample(dialog, id, &c.styles); break;
    case kCtlSymbolPicker: face = DrawSymbolSample(dialog, id, &c.styles.symbol); break;
    case kCtlFontPicker: face = DrawFontSample(dialog, id, &c.styles.font); break;
    default: return;
  }
  if (!face) return;
  if (FindBitmapButton(dialog, id)) ReplaceButtonBitmap(dialog, id, &face);
  else SetButtonBitmap(dialog, id, &face, 0, 0, kButtonPush);
  FreeBitmapRecord(&face);
}

// The index of the control a framework id belongs to; -1 when none.
int ControlOfId(const CustomDialogDef *def, int id, int *item) {
  if (id < 1 || id > static_cast<int>(def->idMap.size())) return -1;
  if (item) *item = def->idMap[static_cast<std::size_t>(id - 1)].second;
  return def->idMap[static_cast<std::size_t>(id - 1)].first;
}

// The value a program variable takes from a control, converted to the variable's type (a
// text variable takes the text as it is), into *out; the variable itself is not touched.
int ValueForVariable(const Value *target, const Value *v, Value *out) {
  if (target->tag == v->tag || (target->tag == kTagChar && IsStringTag(v->tag)))
    return DuplicateValue(out, v);
  if (!DuplicateValue(out, target)) return 0;
  if (CopyValue(out, v)) return 1;
  FreeValue(out);
  return 0;
}

// On OK every control's value goes into its Into variable. All of them are converted
// first: a value one variable cannot take (a text typed into the edit box of a number that
// is no number) is refused with the conversion's error, and then no variable changes.
bool StoreIntoVariables(CustomDialogDef *def) {
  std::vector<std::pair<Value *, Value>> values;
  bool ok = true;
  for (const DialogControlDef &c : def->controls) {
    if (!c.into || !ok) continue;
    Value v{};
    if (ReadDialogControlValue(def, &c, &v)) {
      Value ready{};
      if (ValueForVariable(c.into, &v, &ready)) values.emplace_back(c.into, ready);
      else ok = false;
    }
    FreeValue(&v);
  }
  for (auto &[target, ready] : values) {
    if (ok) {
      FreeValue(target);
      *target = ready;
    } else {
      FreeValue(&ready);
    }
  }
  return ok;
}

void RunHandler(CustomDialogDef *def, std::uint32_t handler) {
  if (!handler) return;
  def->pendingHandler = handler;
  EndProgramDialogStep(def);
  def->pendingHandler = 0;
}

// After an event: what the handler asked for decides whether the dialog closes.
void AfterEvent(CustomDialogDef *def, FwObject dialog, bool hadHandler) {
  bool close = def->closeRequested;
  bool store = def->accepted != 0;
  if (hadHandler) {
    if (def->state == 3) {
      close = true;
      store = false;
    } else if (def->state == 4) {
      close = false;
      def->accepted = 0;
      def->state = 2;
    }
  }
  def->closeRequested = false;
  if (!close) return;
  // A value a variable cannot take is shown to the user at once, also while errors are kept
  // for a caller (the user at the dialog is the one to know), and the dialog stays open for
  // the user to mend it or cancel: the statement is not failed by an error already mended.
  if (store && !StoreIntoVariables(def)) {
    const int mode = GetErrorReportMode();
    SetErrorReportMode(1);
    ReportErrors(1);
    SetErrorReportMode(mode);
    def->accepted = 0;
    return;
  }
  def->window = 0;
  CloseDialogWindow(dialog);
}

void StartDialog(CustomDialogDef *def, FwObject dialog) {
  def->window = dialog;
  // Answers name a control by the ID its program gave it, as TriggerControl, Alter Control
  // and ReadControlValue do (a RadioGroup by its first button); one without an ID by its
  // place.
  for (const DialogControlDef &c : def->controls)
    if (c.id > kFwCancel && c.firstId) SetFwAnswerControlNumber(dialog, c.id, c.firstId);
  if (def->positionGiven) MoveWin(dialog, def->x, def->y, def->x + def->width, def->y + def->height);
  bool firstEdit = true;
  for (std::size_t i = 0; i < def->controls.size(); ++i) {
    DialogControlDef &c = def->controls[i];
    FwObject w = ControlWindow(def, c);
    // A radio group without items has no window: no button of it is chosen.
    if (c.type == kCtlRadioGroup && !c.firstId) c.value = 0;
    if (!w) continue;
    switch (c.type) {
      case kCtlCheckBox: SetCtlChecked(w, c.value != 0 ? 1 : 0); break;
      case kCtlRadioGroup: {
        if (c.value < 0 || c.value > RadioButtonCount(c)) c.value = 1;
        CheckRadio(def, c);
        break;
      }
      case kCtlEditText:
        if (firstEdit) {
          SelectEditText(w, 0, kEditTextBuffer);
          SetFwFocus(w);
        }
        firstEdit = false;
        break;
      case kCtlListBox: case kCtlMultiListBox: {
        FillList(w, c);
        const int n = CountListItems(w);
        SetListSel(w, -1, 0);
        if (c.value >= 1 && c.value <= n) {
          SetListSel(w, c.value - 1, 1);
          if (c.type == kCtlMultiListBox) {
            c.selectedCount = static_cast<std::uint16_t>(CountSelectedListItems(w));
            c.value = -1;
          }
        } else {
          c.value = 0;
        }
        break;
      }
      case kCtlPopupMenu: {
        FillList(w, c);
        const int n = CountListItems(w);
        // A popup without items has none chosen.
        if (c.value < 1 || c.value > n) c.value = n > 0 ? 1 : 0;
        if (n > 0) SetListSel(w, c.value - 1, 1);
        break;
      }
      case kCtlDocumentWindow: c.value = static_cast<std::int32_t>(GetWinAttr(w, kFwAttrNativeWindow)); break;
      case kCtlPenPicker: case kCtlBrushPicker: case kCtlSymbolPicker: case kCtlFontPicker:
        ShowPickerFace(def, c);
        break;
      default: break;
    }
    if (c.disabled) ForEachWindow(def, c, EnableWin, 0);
    if (c.hidden) ForEachWindow(def, c, ShowWin, 0);
  }
  if (def->handler) {
    def->triggerId = 0;
    def->triggerIndex = -1;
    RunHandler(def, def->handler);
    AfterEvent(def, dialog, true);
  }
}

// The style dialog of a picker on its style; false when it was cancelled.
bool PickStyle(DialogControlDef &c) {
  std::uint32_t changed = 0;
  switch (c.type) {
    case kCtlPenPicker: return PickLineStyle(&c.styles.linePen, &changed, 7, 0) != 0;
    case kCtlBrushPicker: return PickBrushStyle(&c.styles.brush, &changed, 56, 0) != 0;
    case kCtlSymbolPicker: return PickSymbolStyle(&c.styles.symbol, &changed, 0xFF0001C1u, 0) != 0;
    case kCtlFontPicker: return ChooseTextStyle(&c.styles.font, nullptr, kTextPartEvery, 0, 0) != 0;
    default: return false;
  }
}

void CommandEvent(CustomDialogDef *def, FwObject dialog, const FwEvent *event) {
  const int k = event->param;
  int item = 0;
  const int index = ControlOfId(def, k, &item);
  if (k < 1 || k > static_cast<int>(def->idMap.size())) return;
  DialogControlDef *c = index >= 0 ? &def->controls[static_cast<std::size_t>(index)] : nullptr;
  FwObject w = c ? ControlWindow(def, *c, item) : 0;
  if (k == 1 || k == 2 || (c && (c->type == kCtlOKButton || c->type == kCtlCancelButton))) {
    def->closeRequested = true;
    def->accepted = (k == 1 || (c && c->type == kCtlOKButton)) ? 1 : 0;
  } else if (c) {
    // Only OK accepts: a dialog that a handler removes after another event is not.
    def->accepted = 0;
    switch (c->type) {
      case kCtlCheckBox:
        // The box has taken its new state before the dialog hears of it (a click turns it
        // over, an answer sets it, also to the state it had); without its window the
        // click turns the value over.
        c->value = w ? (IsCtlChecked(w) ? 1 : 0) : (c->value != 0 ? 0 : 1);
        break;
      case kCtlRadioGroup:
        c->value = item + 1;
        CheckRadio(def, *c);
        break;
      case kCtlListBox: case kCtlMultiListBox:
        if (!w) return;
        if (c->type == kCtlMultiListBox) {
          c->selectedCount = static_cast<std::uint16_t>(CountSelectedListItems(w));
          c->value = -1;
        } else {
          c->value = GetListSelIndex(w) + 1;
        }
        ClearCommandInfo();
        SetCommandInfo(1, kTagLogical, event->a == kFwNotifyDoubleClick ? 1 : 0);
        SetCommandInfo(0, kTagInteger, 0);
        break;
      case kCtlPopupMenu: {
        if (!w) return;
        const int chosen = GetListSelIndex(w) + 1;
        if (chosen == c->value) return;
        c->value = chosen;
        break;
      }
      case kCtlPenPicker: case kCtlBrushPicker: case kCtlSymbolPicker: case kCtlFontPicker:
        // A style dialog cancelled leaves the picker as it was and calls no handler.
        if (!PickStyle(*c)) return;
        ShowPickerFace(def, *c);
        break;
      case kCtlButton:
        break;
      default:
        return;
    }
  }
  def->triggerId = c && c->id >= 0 ? c->id : 0;
  def->triggerIndex = index;
  const std::uint32_t handler = c ? c->handler : 0;
  RunHandler(def, handler);
  AfterEvent(def, dialog, handler != 0);
}

CustomDialogDef *DialogOfWindow(FwObject dialog) {
  for (std::size_t i = g_open.size(); i-- > 0;)
    if (g_open[i]->window == dialog) return g_open[i];
  for (std::size_t i = g_open.size(); i-- > 0;)
    if (!g_open[i]->window) return g_open[i];
  return nullptr;
}

int CustomDialogProc(FwObject dialog, FwEvent *event) {
  CustomDialogDef *def = DialogOfWindow(dialog);
  if (!def) return 0;
  if (event->code == kFwEventCreate) StartDialog(def, dialog);
  else if (event->code == kFwEventCommand && def->window == dialog) CommandEvent(def, dialog, event);
  return 0;
}

// The framework description of a laid-out definition: ids 1 and 2 for OK and Cancel,
// the others from 3 in the order of the controls, one per radio button.
int BuildDescription(CustomDialogDef *def, FwDialogTemplate *t) {
  t->kind = kDialogKindModal;
  t->id = 0;
  t->dialogUnits = true;
  // At most 255 bytes, cut at a character's end.
  t->title = def->title.substr(0, CharBoundaryLength(def->title.c_str(), def->title.size(), 256));
  MakeRect(t->rect, 0, 0, def->width, def->height);
  def->idMap.assign(2, {-1, 0});
  int next = 3, radioCaptions = 0;
  auto add = [&](int id, int index, int item, const DialogControlDef &c, const std::string &text,
                 int y) {
    FwControlDef d;
    d.id = id;
    d.controlClass = ControlClass(c);
    d.text = text;
    MakeRect(d.rect, c.x, y, c.x + c.width, y + c.height);
    if (c.hidden) d.style |= kFwStyleHidden;
    if (c.disabled) d.style |= kFwStyleDisabled;
    if (c.type == kCtlOKButton) d.style |= kFwStyleDefault;
    if (c.type == kCtlMultiListBox) d.style |= kFwStyleMultiSelect;
    // A PopupMenu is a drop-down list: its items are chosen, never typed over.
    if (c.type == kCtlPopupMenu) d.style |= kFwStyleDropList;
    if (c.type == kCtlEditText && c.password) d.style |= kFwStylePassword;
    if (c.type == kCtlEditText && c.multiLine) d.style |= kFwStyleMultiLine;
    t->controls.push_back(d);
    if (static_cast<int>(def->idMap.size()) < id) def->idMap.resize(static_cast<std::size_t>(id), {-1, 0});
    def->idMap[static_cast<std::size_t>(id - 1)] = {static_cast<std::int16_t>(index),
                                                    static_cast<std::int16_t>(item)};
  };
  for (std::size_t i = 0; i < def->controls.size(); ++i) {
    DialogControlDef &c = def->controls[i];
    const int index = static_cast<int>(i);
    c.firstId = c.lastId = 0;
    if (c.type == kCtlRadioGroup) {
      const std::vector<std::string> items = ControlItems(c, 300);
      for (std::size_t k = 0; k < items.size(); ++k) {
        if (++radioCaptions > kMaxRadioCaptions) {
          PostError(4, kMsgTooManyRadioButtons, nullptr, nullptr);
          return 0;
        }
        const int id = next++;
        if (!c.firstId) c.firstId = id;
        c.lastId = id;
        add(id, index, static_cast<int>(k), c, items[k], c.y + static_cast<int>(k) * (c.height + 4));
      }
      continue;
    }
    int id = 0;
    if (c.type == kCtlOKButton && def->idMap[0].first < 0) id = 1;
    else if (c.type == kCtlCancelButton && def->idMap[1].first < 0) id = 2;
    else id = next++;
    c.firstId = c.lastId = id;
    if (c.type == kCtlEditText) {
      c.multiLine = c.height >= 13 && !c.password;
      c.title = ToSystemLineEnds(c.title);
    }
    const bool captioned = c.type != kCtlEditText && c.type != kCtlListBox &&
                           c.type != kCtlMultiListBox && c.type != kCtlPopupMenu;
    add(id, index, 0, c, c.type == kCtlEditText ? c.title : captioned ? (c.hasTitle ? c.title : c.caption) : "",
        c.y);
  }
  return 1;
}

}  // namespace

int RunCustomDialog(CustomDialogDef *def) {
  if (!def || def->controls.empty()) return 0;
  LayoutCustomDialog(def);
  FwDialogTemplate t;
  if (!BuildDescription(def, &t)) return 0;
  g_open.push_back(def);
  def->window = 0;
  // A handler may ReDim an array whose element is an Into target; the values are stored
  // only when the dialog closes, so those arrays keep their size while it is open.
  for (const DialogControlDef &c : def->controls) HoldVariableSlot(c.into);
  const std::intptr_t shown = RunDialogFromDefinition(&t, kDialogStyle, CustomDialogProc, def);
  for (const DialogControlDef &c : def->controls) ReleaseVariableSlot(c.into);
  g_open.erase(std::find(g_open.begin(), g_open.end(), def));
  def->window = 0;
  return shown != 0 ? 1 : 0;
}

int EndProgramDialogStep(CustomDialogDef *def) {
  if (!def) return 0;
  if (def->state == 1) {
    def->state = 2;
    const int result = RunCustomDialog(def);
    ClearCommandInfo();
    SetCommandInfo(1, kTagLogical, def->accepted ? 1 : 0);
    SetCommandInfo(0, kTagInteger, 0);
    return result;
  }
  if (def->state == 2 && def->pendingHandler) {
    ProgramContext *p = def->program;
    if (!IsProgramLoaded(p)) {
      def->state = 3;
      return 0;
    }
    RunProgram(p, def->pendingHandler);
    // The program ended meanwhile (End Program, an error): the dialog closes.
    if (!IsProgramLoaded(p) || p->endRequested || p->ending) def->state = 3;
  }
  return 0;
}

CustomDialogDef *NewestCustomDialog(ProgramContext *program) {
  for (std::size_t i = g_open.size(); i-- > 0;)
    if (!program || g_open[i]->program == program) return g_open[i];
  return nullptr;
}

int CustomDialogCount() { return static_cast<int>(g_open.size()); }

int ReadDialogControlValue(const CustomDialogDef *def, const DialogControlDef *c, Value *out) {
  FreeValue(out);
  switch (c->type) {
    case kCtlButton: case kCtlGroupBox: return SetValueFromLong(0, kTagSmallInt, out);
    case kCtlOKButton: case kCtlCancelButton: return 0;
    case kCtlCheckBox: return MakeValue(out, kTagLogical, c->value != 0 ? 1 : 0);
    case kCtlRadioGroup: case kCtlListBox: case kCtlPopupMenu:
      return SetValueFromLong(c->value, kTagSmallInt, out);
    case kCtlMultiListBox: return SetValueFromLong(c->value < 0 ? 0 : c->value, kTagSmallInt, out);
    case kCtlStaticText: case kCtlEditText: {
      FwObject w = ControlWindow(def, *c);
      const std::string text = w ? WindowText(w) : c->title;
      return MakeValue(out, kTagChar, text.c_str());
    }
    case kCtlDocumentWindow: return SetValueFromLong(c->value, kTagInteger, out);
    default: return StyleValue(*c, out);
  }
}

int FindDialogControlForRead(CustomDialogDef *def, std::int32_t id, DialogControlDef *out) {
  DialogControlDef *found = nullptr;
  if (id == -1 || (id == def->triggerId && def->triggerIndex >= 0)) {
    if (def->triggerIndex >= 0) found = &def->controls[static_cast<std::size_t>(def->triggerIndex)];
  } else {
    for (DialogControlDef &c : def->controls)
      if (c.id == id) {
        found = &c;
        break;
      }
  }
  if (!found) {
    PostError(4, kMsgNoSuchDialogControl, std::to_string(id).c_str(), nullptr);
    return 0;
  }
  if (found->type == kCtlMultiListBox) {
    // One selected item per call, then 0; the next call starts over.
    FwObject w = ControlWindow(def, *found);
    const int n = w ? CountListItems(w) : 0;
    int next = -1;
    for (int k = found->value < 0 ? 0 : found->value; k < n; ++k)
      if (IsListItemSelected(w, k)) {
        next = k;
        break;
      }
    if (next >= 0) {
      found->value = next + 1;
      if (found->selectedCount) --found->selectedCount;
    } else {
      found->value = -1;
      found->selectedCount = static_cast<std::uint16_t>(w ? CountSelectedListItems(w) : 0);
    }
  }
  *out = *found;
  return 1;
}

std::string EditTextOfValue(const Value *v) {
  if ((v->tag == kTagFloat || v->tag == kTagDecimal) && std::isfinite(v->u.number)) {
    const double d = v->u.number;
    char digits[64];
    // A whole number with all its digits (100000, not 1e+05); any other the shortest text.
    if (std::floor(d) == d && std::fabs(d) < 1e15) {
      std::snprintf(digits, sizeof digits, "%.0f", d == 0 ? 0.0 : d);
      return digits;
    }
    const auto written = std::to_chars(digits, digits + sizeof digits - 1, d);
    if (written.ec == std::errc()) return std::string(digits, written.ptr);
  }
  std::vector<char> buffer(kEditTextBuffer + 1);
  ValueToText(v, buffer.data(), static_cast<int>(buffer.size()), -1);
  return buffer.data();
}

int AlterDialogControl(AlterControlRecord *change, unsigned flags) {
  CustomDialogDef *def = NewestCustomDialog(nullptr);
  if (!def) {
    PostError(4, kMsgNoOpenCustomDialog, nullptr, nullptr);
    return 0;
  }
  DialogControlDef *c = nullptr;
  for (DialogControlDef &control : def->controls)
    if (control.id == change->id) {
      c = &control;
      break;
    }
  if (!c) {
    PostError(4, kMsgNoSuchDialogControl, std::to_string(change->id).c_str(), nullptr);
    return 0;
  }
  FwObject w = ControlWindow(def, *c);
  const bool isList = c->type == kCtlListBox || c->type == kCtlMultiListBox || c->type == kCtlPopupMenu;
  char *text = (flags & kAlterTitle) && change->title.tag && IsStringTag(change->title.tag)
                   ? GetValueString(&change->title)
                   : nullptr;
  // Every change is checked before any is made: one that cannot be made leaves the control
  // as it was.
  DialogControlDef altered = *c;   // the items and style the control would have
  if (flags & kAlterTitle) {
    switch (c->type) {
      case kCtlButton: case kCtlOKButton: case kCtlCancelButton: case kCtlCheckBox:
      case kCtlGroupBox: case kCtlStaticText:
        break;
      case kCtlListBox: case kCtlMultiListBox: case kCtlPopupMenu:
        altered.items = change->items;
        if (!change->items) altered.title = text ? text : "";
        break;
      default:
        PostError(4, kMsgControlTitleNotAllowed, nullptr, nullptr);
        return 0;
    }
  }
  std::int32_t n = 0;
  if (flags & kAlterValue) {
    switch (c->type) {
      case kCtlButton: case kCtlGroupBox: case kCtlStaticText:
        PostError(4, kMsgControlValueNotAllowed, nullptr, nullptr);
        return 0;
      case kCtlCheckBox: case kCtlRadioGroup: case kCtlListBox: case kCtlMultiListBox:
      case kCtlPopupMenu:
        if (!ValueToLong(&change->value, &n)) return 0;
        break;
      case kCtlPenPicker: case kCtlBrushPicker: case kCtlSymbolPicker: case kCtlFontPicker:
        if (!TakeStyleValue(&altered, &change->value)) return 0;
        break;
      default:
        break;
    }
    // The items the control has once its title is altered.
    const int count = !w ? 0
                      : (flags & kAlterTitle) && isList ? static_cast<int>(ControlItems(altered, 256).size())
                                                        : CountListItems(w);
    bool inRange = true;
    if (c->type == kCtlRadioGroup) inRange = n >= 1 && n <= RadioButtonCount(*c);
    else if (c->type == kCtlListBox || c->type == kCtlMultiListBox) inRange = n >= 0 && n <= count;
    else if (c->type == kCtlPopupMenu) inRange = n >= 1 && n <= count;
    if (!inRange) {
      PostError(4, kMsgControlValueOutOfRange, nullptr, nullptr);
      return 0;
    }
  }
  if (flags & kAlterTitle) {
    if (isList) {
      c->items = altered.items;
      c->title = altered.title;
      c->value = 0;
      if (w) {
        FillList(w, *c);
        SetListSel(w, -1, 0);
        // A popup shows its first item; one left without items has none chosen.
        if (c->type == kCtlPopupMenu && CountListItems(w) > 0) {
          SetListSel(w, 0, 1);
          c->value = 1;
        }
      }
      c->selectedCount = 0;
    } else if (text) {
      c->title = text;
      c->hasTitle = true;
      if (w) SetWinText(w, text);
    }
  }
  if (flags & kAlterValue) {
    switch (c->type) {
      case kCtlCheckBox:
        c->value = static_cast<std::int16_t>(n);
        if (w) SetCtlChecked(w, c->value != 0);
        break;
      case kCtlRadioGroup:
        c->value = n;
        CheckRadio(def, *c);
        break;
      case kCtlEditText:
        c->title = ToSystemLineEnds(EditTextOfValue(&change->value));
        if (w) SetWinText(w, c->title.c_str());
        break;
      case kCtlListBox: case kCtlMultiListBox:
        if (w) {
          SetListSel(w, -1, 0);
          if (n > 0) SetListSel(w, n - 1, 1);
        }
        c->value = n;
        if (c->type == kCtlMultiListBox) {
          c->selectedCount = static_cast<std::uint16_t>(w ? CountSelectedListItems(w) : 0);
          c->value = -1;
        }
        break;
      case kCtlPopupMenu:
        if (w) SetListSel(w, n - 1, 1);
        c->value = n;
        break;
      case kCtlPenPicker: case kCtlBrushPicker: case kCtlSymbolPicker: case kCtlFontPicker:
        c->styles = altered.styles;
        ShowPickerFace(def, *c);
        break;
      default:
        break;   // OK, Cancel and document windows take no value
    }
  }
  if (flags & kAlterEnable) {
    c->disabled = change->disable;
    ForEachWindow(def, *c, EnableWin, change->disable ? 0 : 1);
  }
  if (flags & kAlterShow) {
    c->hidden = change->hide;
    ForEachWindow(def, *c, ShowWin, change->hide ? 0 : 1);
  }
  if ((flags & kAlterActive) && w) {
    // The control takes the focus (a radio group at its chosen button); an edit field's
    // whole text is selected, ready to be typed over.
    FwObject target = w;
    if (c->type == kCtlRadioGroup && c->value >= 1 && c->firstId + c->value - 1 <= c->lastId)
      if (FwObject chosen = ControlWindow(def, *c, c->value - 1)) target = chosen;
    SetFwFocus(target);
    if (c->type == kCtlEditText) SelectEditText(w, 0, kEditTextBuffer);
  }
  return 1;
}

// ---- Queued changes of the application's own dialogs -------------------------------------------

namespace {

// One altered control of a dialog: the changes given for it (they accumulate) and the
// value of the last Value clause.
struct ControlChange {
  int controlId;
  int flags;
  Value value;
};
struct DialogAlterations {
  unsigned dialogId;
  std::vector<ControlChange> changes;
};
std::vector<DialogAlterations> g_alterations;
// Applying a change sends the dialog a command event, after which the appliers are
// called again: a nested call returns at once.
bool g_applyingRunner = false;
bool g_applyingCommon = false;

DialogAlterations *FindAlterations(unsigned dialogId) {
  for (DialogAlterations &d : g_alterations)
    if (d.dialogId == dialogId) return &d;
  return nullptr;
}

bool IsNumericValue(const Value &v) {
  switch (v.tag) {
    case kTagDecimal: case kTagInteger: case kTagSmallInt: case kTagFloat: case kTagLargeInt:
      return true;
    default:
      return false;
  }
}

// Values are applied when the dialog opens; after its commands only those of controls
// that are also disabled or hidden (locked) are put back.
bool AppliesValue(const ControlChange &c, int initial) {
  return (c.flags & kQueuedValue) && (initial || (c.flags & (kQueuedDisable | kQueuedHide)));
}

void ValueText(const Value &v, char *buffer, int size) {
  buffer[0] = 0;
  ValueToText(&v, buffer, size, -1);
}

void SendCommand(FwObject dialog, int id, int notification, std::intptr_t flag = 0) {
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(id), notification, flag};
  SendWinEvent(dialog, &e);
}

// Selects item n (1-based) of a list or combo; false for a value that is no number or
// names no item.
bool SelectNumberedItem(FwObject w, const Value &v) {
  std::int32_t n = 0;
  if (!IsNumericValue(v) || !ValueToLong(&v, &n) || n < 1 || n > CountListItems(w)) return false;
  SetListSel(w, -1, 0);
  SetListSel(w, n - 1, 1);
  return true;
}

// Disable, and Hide (which disables too): the control can no longer be reached.
void LockControl(FwObject w, int flags) {
  if (flags & (kQueuedHide | kQueuedDisable)) EnableWin(w, 0);
  if (flags & kQueuedHide) ShowWin(w, 0);
}

// A control of a dialog of the dialog runner takes a value as its kind takes one, with
// the command event a user's change would send.
void ApplyRunnerValue(FwObject dialog, int id, FwObject w, const Value &v) {
  char text[kEditTextBuffer + 1];
  switch (GetWinType(w)) {
    case kFwCtlButton:
    case kFwCtlStatic:
    case kFwCtlGroup:
      ValueText(v, text, sizeof text);
      SetWinText(w, text);
      break;
    case kFwCtlEdit:
    case kFwCtlRichEdit:
      ValueText(v, text, sizeof text);
      SetWinText(w, text);
      SendCommand(dialog, id, kFwNotifyChange);
      break;
    case kFwCtlRadio:
      SetCtlChecked(w, 1);
      SendCommand(dialog, id, kFwNotifyClicked);
      break;
    case kFwCtlCheckBox: {
      const int on = ValueToBool(&v) ? 1 : 0;
      if (IsCtlChecked(w) != on) {
        SetCtlChecked(w, on);
        SendCommand(dialog, id, kFwNotifyClicked);
      }
      break;
    }
    case kFwCtlListBox:
      SelectNumberedItem(w, v);
      break;
    case kFwCtlComboBox:
      if (SelectNumberedItem(w, v)) {
        NoteComboSelChange(id);
        SendCommand(dialog, id, kFwNotifySelChange);
      }
      break;
    default:
      break;
  }
}

// A control of a common dialog (open, save) takes a value as the system's controls do:
// an option button is clicked whatever the value, a check box takes 0, 1 or 2, a combo
// the item of that number (chosen as a user chooses), anything else the value as text.
void ApplyCommonValue(FwObject dialog, int id, FwObject w, const Value &v) {
  char text[kEditTextBuffer + 1];
  std::int32_t n = 0;
  switch (GetWinType(w)) {
    case kFwCtlRadio:
      SetCtlChecked(w, 1);
      SendCommand(dialog, id, kFwNotifyClicked);
      break;
    case kFwCtlCheckBox:
      if (IsNumericValue(v) && ValueToLong(&v, &n) && n >= 0 && n <= 2 && IsCtlChecked(w) != n)
        SetCtlChecked(w, n);
      break;
    case kFwCtlComboBox:
      if (SelectNumberedItem(w, v)) {
        NoteComboSelChange(id);
        SendCommand(dialog, id, kFwNotifySelChange);
      }
      break;
    default:
      ValueText(v, text, sizeof text);
      SetWinText(w, text);
      break;
  }
}

}  // namespace

int QueueControlChange(unsigned dialogId, int controlId, int kind, const Value *value) {
  Value copy{};
  if (kind == kQueuedValue && value && value->tag && !DuplicateValue(&copy, value)) return 0;
  DialogAlterations *d = FindAlterations(dialogId);
  if (!d) {
    g_alterations.push_back(DialogAlterations{dialogId, {}});
    d = &g_alterations.back();
  }
  ControlChange *c = nullptr;
  for (ControlChange &e : d->changes)
    if (e.controlId == controlId) c = &e;
  if (!c) {
    d->changes.push_back(ControlChange{controlId, 0, Value{}});
    c = &d->changes.back();
  }
  c->flags |= kind;
  if (kind == kQueuedValue) {
    FreeValue(&c->value);
    c->value = copy;
  }
  return 1;
}

void RemoveQueuedDialogChanges(unsigned dialogId) {
  for (std::size_t i = g_alterations.size(); i-- > 0;) {
    if (g_alterations[i].dialogId != dialogId) continue;
    for (ControlChange &c : g_alterations[i].changes) FreeValue(&c.value);
    g_alterations.erase(g_alterations.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

int QueuedChangeCount(unsigned dialogId) {
  int n = 0;
  if (const DialogAlterations *d = FindAlterations(dialogId))
    for (const ControlChange &c : d->changes)
      for (int bit : {kQueuedDisable, kQueuedHide, kQueuedValue}) n += (c.flags & bit) != 0;
  return n;
}

void ApplyQueuedDialogChanges(FwObject dialog, unsigned dialogId, int initial) {
  if (g_applyingRunner || !FindAlterations(dialogId)) return;
  g_applyingRunner = true;
  // The list is read by index: a command event may run a handler that alters dialogs.
  for (std::size_t i = 0;; ++i) {
    DialogAlterations *d = FindAlterations(dialogId);
    if (!d || i >= d->changes.size() || !IsFwDialog(dialog)) break;
    const ControlChange c = d->changes[i];
    FwObject w = GetDlgCtl(dialog, c.controlId);
    if (!w) continue;
    if (AppliesValue(c, initial)) {
      Value v{};
      if (DuplicateValue(&v, &c.value)) ApplyRunnerValue(dialog, c.controlId, w, v);
      FreeValue(&v);
    }
    if ((w = GetDlgCtl(dialog, c.controlId)) != 0) LockControl(w, c.flags);
  }
  g_applyingRunner = false;
}

void ApplyCommonDialogChanges(FwObject dialog, unsigned dialogId, int initial) {
  if (g_applyingCommon || !FindAlterations(dialogId)) return;
  g_applyingCommon = true;
  for (std::size_t i = 0;; ++i) {
    DialogAlterations *d = FindAlterations(dialogId);
    if (!d || i >= d->changes.size() || !IsFwDialog(dialog)) break;
    const ControlChange c = d->changes[i];
    // A control not in the dialog itself may be in the window it stands in.
    FwObject owner = dialog;
    FwObject w = GetDlgCtl(owner, c.controlId);
    if (!w && GetWinParent(dialog)) {
      owner = GetWinParent(dialog);
      w = GetDlgCtl(owner, c.controlId);
    }
    if (!w) continue;
    if (AppliesValue(c, initial)) {
      Value v{};
      if (DuplicateValue(&v, &c.value)) ApplyCommonValue(dialog, c.controlId, w, v);
      FreeValue(&v);
    }
    if ((w = GetDlgCtl(owner, c.controlId)) != 0) LockControl(w, c.flags);
  }
  g_applyingCommon = false;
}

void FreeQueuedDialogChanges() {
  for (DialogAlterations &d : g_alterations)
    for (ControlChange &c : d.changes) FreeValue(&c.value);
  g_alterations.clear();
  g_alterations.shrink_to_fit();
}

// ---- Hooks of the built-in functions ------------------------------------------------------------

namespace {

int HookTriggerControl(ProgramContext *program, std::int32_t *id) {
  CustomDialogDef *def = NewestCustomDialog(program);
  if (!def) return -1;
  *id = def->triggerId;
  return 1;
}

int HookReadControlValue(ProgramContext *program, std::int16_t id, Value *out) {
  CustomDialogDef *def = NewestCustomDialog(program);
  if (!def) return -1;
  DialogControlDef copy;
  if (!FindDialogControlForRead(def, id, &copy)) return 0;
  // OK and Cancel give no value: the argument stays as it was.
  if (!ReadDialogControlValue(def, &copy, out)) return SetValueFromLong(id, kTagSmallInt, out);
  return 1;
}

}  // namespace

void InstallCustomDialogRuntime() {
  CustomDialogHooks hooks;
  hooks.triggerControl = HookTriggerControl;
  hooks.readControlValue = HookReadControlValue;
  SetCustomDialogHooks(hooks);
  DialogShellHooks shell = GetDialogShellHooks();
  shell.applyAlterControlChanges = ApplyQueuedDialogChanges;
  shell.applyCommonDialogChanges = ApplyCommonDialogChanges;
  SetDialogShellHooks(shell);
}

}  // namespace cv
