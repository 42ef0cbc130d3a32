// The answers file of a batch run: its reader, the queue of answers, and the framework's
// script hooks that hand each modal dialog its answer and say on standard error why a
// dialog was cancelled.
#include "app/dialog_answers.h"
#include "windows/registry/window_registry.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "foundation/charset.h"
#include "app/desktop_session.h"
#include "dialogs/dialog_runner.h"
#include "app/input_event_lines.h"
#include "app/switch_file_text.h"
#include "app/termination.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_display.h"
#include "platform/tablet/tablet_stand_in.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// ---- Reading ----------------------------------------------------------------------------------

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string &s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string LowerAscii(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A whole number of at most nine digits (no sign); false for anything else.
bool ReadNumber(const std::string &word, long *out) {
  if (word.empty() || word.size() > 9) return false;
  long n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *out = n;
  return true;
}

// Splits off the first word of rest.
std::string TakeWord(std::string *rest) {
  std::size_t end = 0;
  while (end < rest->size() && !IsBlank((*rest)[end])) ++end;
  std::string word = rest->substr(0, end);
  *rest = Trim(rest->substr(end));
  return word;
}

// A text in double quotes at the start of rest ("" stands for one quote): the text and
// what follows the closing quote. False when the quote is not closed.
bool ReadQuoted(const std::string &rest, std::string *text, std::string *after) {
  text->clear();
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] != '"') {
      *text += rest[i];
      continue;
    }
    if (i + 1 < rest.size() && rest[i + 1] == '"') {
      *text += '"';
      ++i;
      continue;
    }
    *after = Trim(rest.substr(i + 1));
    return true;
  }
  return false;
}

struct LineReader {
  std::vector<DialogAnswer> answers;
  DialogAnswersFault *fault = nullptr;
  int line = 0;
  // Event lines of the answer being read: the window aimed at (0 the dialog, a control id,
  // kFwStepDropDown) and the button held between a press and its release.
  int target = 0;
  int held = -1;
  bool pressFresh = false;

  bool Fail(unsigned message, const std::string &argument = std::string()) {
    if (fault) *fault = DialogAnswersFault{line, message, argument};
    return false;
  }

  // An answer is complete once it has a button that can end its dialog.
  bool Finish() {
    if (answers.empty()) return true;
    const DialogAnswer &a = answers.back();
    if (a.menu) return true;
    if (a.messageBox) {
      if (a.buttonLine) return true;
      line = a.line;
      return Fail(kMsgAnswersOnePress);
    }
    // A dialog that watches the tablet can end itself on the puck's buttons; input may end
    // one too (a click on a cell of the reference grid).
    for (const FwScriptStep &s : a.steps)
      if (s.kind == kFwStepCommand || s.kind == kFwStepKey || s.kind == kFwStepDevice || s.kind == kFwStepInput)
        return true;
    line = a.line;
    return Fail(kMsgAnswersNoButton, a.dialogId ? std::to_string(a.dialogId) : '"' + a.title + '"');
  }

  bool Dialog(const std::string &rest) {
    if (!Finish()) return false;
    target = 0;
    held = -1;
    pressFresh = false;
    DialogAnswer a;
    a.line = line;
    if (!rest.empty() && rest[0] == '"') {
      std::string title, after;
      if (!ReadQuoted(rest, &title, &after)) return Fail(kMsgAnswersOpenQuote);
      if (!after.empty()) return Fail(kMsgAnswersExtraText, "dialog");
      if (title.empty()) return Fail(kMsgAnswersBadDialogName);
      a.title = Utf8ToSystem(title.c_str());
    } else {
      long id = 0;
      if (!ReadNumber(rest, &id) || id <= 0) return Fail(kMsgAnswersBadDialogName);
      a.dialogId = static_cast<unsigned>(id);
    }
    answers.push_back(std::move(a));
    return true;
  }

  bool Message(const std::string &rest) {
    if (!Finish()) return false;
    DialogAnswer a;
    a.line = line;
    a.messageBox = true;
    if (!rest.empty() && rest[0] == '"') {
      std::string text, after;
      if (!ReadQuoted(rest, &text, &after)) return Fail(kMsgAnswersOpenQuote);
      if (!after.empty()) return Fail(kMsgAnswersExtraText, "message");
      if (text.empty()) return Fail(kMsgAnswersBadMessageName);
      a.messageText = Utf8ToSystem(text.c_str());
    } else {
      long id = 0;
      if (!ReadNumber(rest, &id) || id <= 0) return Fail(kMsgAnswersBadMessageName);
      a.messageId = static_cast<unsigned>(id);
    }
    answers.push_back(std::move(a));
    return true;
  }

  // A shortcut menu's answer: one line, the item by its text or its number.
  bool Menu(const std::string &rest) {
    if (!Finish()) return false;
    DialogAnswer a;
    a.line = line;
    a.menu = true;
    if (!rest.empty() && rest[0] == '"') {
      std::string text, after;
      if (!ReadQuoted(rest, &text, &after)) return Fail(kMsgAnswersOpenQuote);
      if (!after.empty()) return Fail(kMsgAnswersExtraText, "menu");
      if (text.empty()) return Fail(kMsgAnswersBadMenuName);
      a.menuText = Utf8ToSystem(text.c_str());
    } else {
      long n = 0;
      if (!ReadNumber(rest, &n) || n < 1 || n > kMaxAnswerControlId) return Fail(kMsgAnswersBadMenuName);
      a.menuItem = static_cast<int>(n);
    }
    answers.push_back(std::move(a));
    return true;
  }

  // An event line of a dialog's answer: input for the dialog, one of its controls or what
  // dropped down from one.
  bool Event(const std::string &text) {
    if (answers.empty()) return Fail(kMsgAnswersNoDialogLine);
    DialogAnswer &a = answers.back();
    if (a.messageBox || a.menu) return Fail(kMsgAnswersEventTarget, text.substr(0, text.find(' ')));
    InputEventLine event;
    unsigned message = 0;
    std::vector<std::string> args;
    if (!ParseInputEventLine(Utf8ToSystem(text.c_str()), true, &event, &message, &args))
      return Fail(kMsgAnswersEventLine, ExpandResText(message, args));
    switch (event.kind) {
      case InputEventLine::kWindow:
        if (!event.windowName.empty() || (event.windowNumbered && (event.windowNumber < 1 ||
                                                                   event.windowNumber > kMaxAnswerControlId)))
          return Fail(kMsgAnswersBadControlId, event.word);
        target = event.windowNone ? 0 : event.windowPopup ? kFwStepDropDown : static_cast<int>(event.windowNumber);
        return true;
      case InputEventLine::kChoose:
        return Fail(kMsgAnswersEventTarget, event.word);
      case InputEventLine::kFocusOut:
        return Fail(kMsgAnswersFocusOut, event.word);
      default:
        break;
    }
    for (FwInput in : event.inputs) {
      int advance = 0;
      switch (in.kind) {
        case kFwInputPress:
          held = in.button;
          pressFresh = true;
          break;
        case kFwInputDoubleClick:
          held = in.button;
          pressFresh = false;
          break;
        case kFwInputRelease:
          if (held >= 0) in.button = held;
          held = -1;
          pressFresh = false;
          break;
        case kFwInputMove:
          in.held = held >= 0;
          if (in.held) in.button = held;
          // The press is held past the drag threshold before the pointer moves.
          if (in.held && pressFresh) advance = kHeldPressHundredths;
          pressFresh = false;
          break;
        default:
          break;
      }
      a.steps.push_back(FwInputStep(target, in, event.centre && in.kind != kFwInputKey, advance));
      a.stepLines.push_back(line);
    }
    return true;
  }

  // The one press line of a message box's answer: a button's label or number.
  bool BoxPress(const std::string &word, const std::string &rest) {
    DialogAnswer &a = answers.back();
    if (word != "press" || a.buttonLine) return Fail(kMsgAnswersOnePress);
    if (!rest.empty() && rest[0] == '"') {
      std::string label, after;
      if (!ReadQuoted(rest, &label, &after)) return Fail(kMsgAnswersOpenQuote);
      if (!after.empty()) return Fail(kMsgAnswersExtraText, word);
      if (label.empty()) return Fail(kMsgAnswersBadButton);
      a.buttonLabel = Utf8ToSystem(label.c_str());
    } else {
      std::string tail = rest;
      long n = 0;
      if (!ReadNumber(TakeWord(&tail), &n) || n < 1 || n > 3) return Fail(kMsgAnswersBadButton);
      if (!tail.empty()) return Fail(kMsgAnswersExtraText, word);
      a.button = static_cast<int>(n);
    }
    a.buttonLine = line;
    return true;
  }

  bool ControlId(const std::string &word, std::string *rest, int *id) {
    long n = 0;
    if (!ReadNumber(TakeWord(rest), &n) || n < 1 || n > kMaxAnswerControlId)
      return Fail(kMsgAnswersBadControlId, word);
    *id = static_cast<int>(n);
    return true;
  }

  bool Value(const std::string &word, const std::string &rest, std::string *value) {
    if (rest.empty()) return Fail(kMsgAnswersNoValue, word);
    if (rest[0] != '"') {
      *value = Utf8ToSystem(rest.c_str());
      return true;
    }
    std::string text, after;
    if (!ReadQuoted(rest, &text, &after)) return Fail(kMsgAnswersOpenQuote);
    if (!after.empty()) return Fail(kMsgAnswersExtraText, word);
    *value = Utf8ToSystem(text.c_str());
    return true;
  }

  bool Step(const std::string &word, std::string rest) {
    if (answers.empty()) return Fail(kMsgAnswersNoDialogLine);
    if (answers.back().menu) return Fail(kMsgAnswersExtraText, "menu");
    if (answers.back().messageBox) return BoxPress(word, rest);
    FwScriptStep step;
    int id = 0;
    if (word == "ok" || word == "cancel") {
      if (!rest.empty()) return Fail(kMsgAnswersExtraText, word);
      // Cancel is Esc: it cancels dialogs that show no Cancel button too.
      step = word == "ok" ? FwPress(1) : FwKey(kFwKeyEsc);
    } else if (word == "press") {
      if (!ControlId(word, &rest, &id)) return false;
      if (!rest.empty()) return Fail(kMsgAnswersExtraText, word);
      step = FwPress(id);
    } else if (word == "item") {
      if (!ControlId(word, &rest, &id)) return false;
      long position = 0;
      if (!ReadNumber(TakeWord(&rest), &position) || position > kMaxAnswerControlId)
        return Fail(kMsgAnswersBadPosition);
      if (!rest.empty()) return Fail(kMsgAnswersExtraText, word);
      step = FwSelect(id, static_cast<int>(position));
    } else if (word == "tablet") {
      // The puck at x, y (tablet counts) with its button bits.
      long v[3] = {0, 0, 0};
      for (long &n : v)
        if (!ReadNumber(TakeWord(&rest), &n)) return Fail(kMsgAnswersBadTabletState);
      if (!rest.empty()) return Fail(kMsgAnswersExtraText, word);
      if (v[2] > 0xFFFF) return Fail(kMsgAnswersBadTabletState);
      step = FwDevice(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]));
    } else if (word == "set" || word == "type") {
      if (!ControlId(word, &rest, &id)) return false;
      std::string value;
      if (!Value(word, rest, &value)) return false;
      step = word == "set" ? FwValue(id, value) : FwType(id, value);
    } else {
      return Fail(kMsgAnswersUnknownWord, word);
    }
    answers.back().steps.push_back(std::move(step));
    answers.back().stepLines.push_back(line);
    return true;
  }

  bool Line(const std::string &raw) {
    std::string text = Trim(raw);
    if (text.empty() || text[0] == '#') return true;
    if (text[0] == '@') return Event(text);
    std::string rest = text;
    std::string word = LowerAscii(TakeWord(&rest));
    if (word == "dialog") return Dialog(rest);
    if (word == "message") return Message(rest);
    if (word == "menu") return Menu(rest);
    return Step(word, rest);
  }
};

// ---- The run's answers ------------------------------------------------------------------------

struct QueuedAnswer {
  DialogAnswer answer;
  std::string file;  // system text, for messages
};

struct InUse {
  FwObject dialog = 0;
  QueuedAnswer answer;
};

struct AnswerState {
  std::deque<QueuedAnswer> queue;
  std::vector<InUse> inUse;  // answers handed to dialogs still open
  bool notes = false;
  bool startupNotes = false;  // Quick Start of the start is open
};

AnswerState &Answers() {
  static AnswerState *s = new AnswerState;
  return *s;
}

void ShowAnswerError(const std::string &text) {
  ShowErrorMessage("%s", text.c_str());
  NoteAppError();
}

std::string DialogTitle(FwObject dialog) {
  std::string title(1024, '\0');
  int n = GetWinText(dialog, title.data(), static_cast<int>(title.size()));
  title.resize(n > 0 && static_cast<std::size_t>(n) < title.size() ? static_cast<std::size_t>(n) : 0);
  return title;
}

// A dialog as messages name it: its template id and its title.
std::string DialogName(FwObject dialog) {
  const unsigned id = GetFwDialogTemplateId(dialog);
  const std::string title = DialogTitle(dialog);
  if (!id) return '"' + title + '"';
  return ExpandResText(kTextAnswersDialogName, {std::to_string(id), title});
}

// An answer as its first line reads: dialog 1910, message "The map has", ...
std::string AnswerDialogName(const DialogAnswer &a) {
  if (a.menu) return "menu " + (a.menuItem ? std::to_string(a.menuItem) : '"' + a.menuText + '"');
  if (a.messageBox)
    return "message " + (a.messageId ? std::to_string(a.messageId) : '"' + a.messageText + '"');
  return "dialog " + (a.dialogId ? std::to_string(a.dialogId) : '"' + a.title + '"');
}

bool Fits(const DialogAnswer &a, FwObject dialog, unsigned templateId) {
  if (a.messageBox || a.menu) return false;
  if (a.dialogId) return a.dialogId == templateId;
  return StringsEqualNoCase(a.title.c_str(), DialogTitle(dialog).c_str()) != 0;
}

InUse *FindInUse(FwObject dialog) {
  for (InUse &u : Answers().inUse)
    if (u.dialog == dialog) return &u;
  return nullptr;
}

int AnswerSource(FwObject dialog, unsigned templateId, FwDialogScript *out) {
  AnswerState &st = Answers();
  // Answers of dialogs (and tool windows worked as dialogs) that have closed are done with.
  std::erase_if(st.inUse, [](const InUse &u) { return !IsFwDialog(u.dialog) && !IsWindowInList(u.dialog); });
  if (st.queue.empty()) return kFwScriptNone;
  // The progress meter of a long operation is nobody's to answer: it runs its operation
  // and the answers wait for the dialogs after it.
  if (templateId == kProgressDialogId) return kFwScriptNone;
  const QueuedAnswer &next = st.queue.front();
  if (!Fits(next.answer, dialog, templateId)) {
    // Start-up's own dialogs (Quick Start) are not the user's to foresee: cancelled as
    // ever, and the answers wait for the statements.
    if (!st.notes) return kFwScriptNone;
    // The answer stays for its own dialog; this one opened where none was foreseen.
    ShowAnswerError(ExpandResText(kMsgAnswersWrongDialog,
                                  {DialogName(dialog), std::to_string(next.answer.line), next.file,
                                   AnswerDialogName(next.answer)}));
    return kFwScriptRefused;
  }
  out->dialogId = templateId;
  out->steps = next.answer.steps;
  // A control named by the number its dialog gives it (a program's ID clause).
  for (FwScriptStep &s : out->steps)
    if (s.id > 0) s.id = FwAnswerControlId(dialog, s.id);
  out->strict = true;
  st.inUse.push_back(InUse{dialog, std::move(st.queue.front())});
  st.queue.pop_front();
  return kFwScriptGiven;
}

// The literal parts of a resource text between its arguments (^0, %s, %d ...).
std::vector<std::string> TextParts(const std::string &text) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      ++i;
      parts.emplace_back();
    } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] != '%') {
      while (i + 1 < text.size() && !((text[i + 1] | 0x20) >= 'a' && (text[i + 1] | 0x20) <= 'z')) ++i;
      ++i;
      parts.emplace_back();
    } else {
      if (text[i] == '%' && i + 1 < text.size()) ++i;  // "%%" stands for one '%'
      parts.back() += text[i];
    }
  }
  return parts;
}

// Whether the box's text begins with the answer's text, or reads as the text of the
// resource id the answer names, its arguments standing for anything (letter case aside).
bool BoxFits(const DialogAnswer &a, const char *text) {
  std::vector<std::string> parts{a.messageText};
  if (a.messageId) {
    if (!ResStringExists(a.messageId)) return false;
    parts = TextParts(LoadResString(a.messageId));
  }
  const std::string box = LowerAscii(text);
  std::size_t at = 0;
  bool any = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = LowerAscii(parts[i]);
    if (i + 1 == parts.size())
      while (!part.empty() && IsBlank(part.back())) part.pop_back();
    if (part.empty()) continue;
    any = true;
    // The first part begins the text; the others follow in their order.
    const std::size_t found = i == 0 ? (box.compare(0, part.size(), part) == 0 ? 0 : std::string::npos)
                                     : box.find(part, at);
    if (found == std::string::npos) return false;
    at = found + part.size();
  }
  return any;
}

// A button's label as shown: a common box's buttons are named by their codes, and an
// accelerator's '&' is no part of it.
std::string ButtonLabel(const char *label, int code) {
  if (!label) {
    switch (code) {
      case kFwOk: return GetButtonCaption(0);
      case kFwCancel: return GetButtonCaption(1);
      case kFwIgnore: return GetButtonCaption(3);
      case kFwRetry: return GetButtonCaption(13);
      case kFwYes: return LoadResString(kTextAnswersYes);
      case kFwNo: return LoadResString(kTextAnswersNo);
      case kFwAbort: return LoadResString(kTextAnswersAbort);
      default: return std::string();
    }
  }
  std::string out;
  for (const char *p = label; *p; ++p)
    if (*p != '&') out += *p;
  return out;
}

// The box's text for a note: its first line, cut short.
std::string BoxName(const char *text) {
  std::string name = text;
  name = name.substr(0, name.find('\n'));
  while (!name.empty() && IsBlank(name.back())) name.pop_back();
  if (name.size() > 80) name = name.substr(0, 77) + "...";
  return name;
}

// The items of a list, comma-separated, cut short after a line's worth.
std::string ListedItems(FwObject list) {
  std::string out;
  const int count = CountListItems(list);
  for (int i = 0; i < count; ++i) {
    char item[256] = {};
    GetListItemText(list, i, item, sizeof item);
    if (out.size() + std::strlen(item) > 160) return out + ", ...";
    if (i) out += ", ";
    out += item;
  }
  return out;
}

unsigned FaultText(int fault) {
  switch (fault) {
    case kFwFaultNoControl: return kTextAnswersNoControl;
    case kFwFaultDisabled: return kTextAnswersDisabled;
    case kFwFaultHidden: return kTextAnswersHidden;
    case kFwFaultNoItem: return kTextAnswersNoItem;
    case kFwFaultAmbiguous: return kTextAnswersAmbiguous;
    case kFwFaultBadValue: return kTextAnswersBadValue;
    case kFwFaultNotButton: return kTextAnswersNotButton;
    case kFwFaultNoDevice: return kTextAnswersNoTablet;
    case kFwFaultNoDropDown: return kTextAnswersNoDropDown;
    default: return kTextAnswersNoValue;
  }
}

void AnswerFault(FwObject dialog, std::size_t step, int fault) {
  InUse *u = FindInUse(dialog);
  if (!u || step >= u->answer.answer.steps.size()) return;
  const FwScriptStep &s = u->answer.answer.steps[step];
  unsigned text = FaultText(fault);
  // An item asked for by its position is named by it.
  if (fault == kFwFaultNoItem && s.kind == kFwStepSelect) text = kTextAnswersNoPosition;
  const std::string value = s.kind == kFwStepSelect ? std::to_string(s.value) : s.text;
  std::string reason = ExpandResText(text, {std::to_string(s.id), value});
  // The items the list holds, so that the next try can name one.
  if ((fault == kFwFaultNoItem || fault == kFwFaultAmbiguous) && s.kind == kFwStepValue)
    reason += ExpandResText(kTextAnswersItemsHeld, {ListedItems(GetDlgCtl(dialog, FwAnswerControlId(dialog, s.id)))});
  ShowAnswerError(ExpandResText(kMsgAnswersStepFailed,
                                {DialogName(dialog), reason,
                                 std::to_string(u->answer.answer.stepLines[step]), u->answer.file}));
}

// The dialog closed before its answer's last lines: they were written for a dialog that
// stays open, which the run did not do. The rest of the line that closed it (the release
// after a press) counts as used.
void AnswerUnused(FwObject dialog, std::size_t step) {
  InUse *u = FindInUse(dialog);
  if (!u) return;
  const std::vector<int> &lines = u->answer.answer.stepLines;
  for (std::size_t k = step; k < lines.size(); ++k) {
    if (step > 0 && lines[k] == lines[step - 1]) continue;
    ShowAnswerError(ExpandResText(kMsgAnswersClosedEarly, {AnswerDialogName(u->answer.answer),
                                                           std::to_string(u->answer.answer.line), u->answer.file,
                                                           std::to_string(lines[k])}));
    return;
  }
}

void AnswerCancelled(FwObject dialog, int scripted) {
  if (scripted) {
    InUse *u = FindInUse(dialog);
    if (!u) return;
    ShowAnswerError(ExpandResText(kMsgAnswersDidNotClose, {DialogName(dialog), std::to_string(u->answer.answer.line),
                                                           u->answer.file}));
    return;
  }
  if (const CvdOps *display = FwDisplay()) {
    // On the desktop the dialog is not shown yet: the status bar says so, and standard error.
    const std::string text = ExpandResText(kMsgDialogNotShownYet, {DialogName(dialog)});
    display->statusMessage(SystemToUtf8(text.c_str()).c_str());
    FwWriteStderr((text + "\n").c_str());
    return;
  }
  if (Answers().notes || Answers().startupNotes)
    ShowMessage("%s", ExpandResText(kMsgAnswersNoAnswer, {DialogName(dialog)}).c_str());
}

std::string FilePart(const std::string &text, std::size_t *at) {
  std::size_t nl = text.find('\n', *at);
  std::string line = text.substr(*at, nl == std::string::npos ? std::string::npos : nl - *at);
  *at = nl == std::string::npos ? text.size() : nl + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int AnswerMessageBox(const char *text, const char *const *labels, const int *codes, int count,
                     int defaultIndex) {
  // A box without a choice (an error, a note) has nothing to answer.
  if (count < 2 || !labels || !codes) return -1;
  if (!text) text = "";
  AnswerState &st = Answers();
  auto label = [&](int i) { return ButtonLabel(labels[i], codes[i]); };
  const std::string taken = label(defaultIndex >= 0 && defaultIndex < count ? defaultIndex : 0);
  if (st.queue.empty() || !st.queue.front().answer.messageBox) {
    // Unforeseen: the box takes its default, said so once the application runs (on the
    // desktop the user answers it).
    if (IsFwDisplayOpen()) return -1;
    if (st.notes || st.startupNotes)
      ShowMessage("%s", ExpandResText(kMsgAnswersBoxDefault, {BoxName(text), taken}).c_str());
    return -1;
  }
  const QueuedAnswer &next = st.queue.front();
  if (!BoxFits(next.answer, text)) {
    if (!st.notes) return -1;
    // The answer stays for its own box.
    ShowAnswerError(ExpandResText(kMsgAnswersWrongBox, {BoxName(text), taken, std::to_string(next.answer.line),
                                                        next.file, AnswerDialogName(next.answer)}));
    return -1;
  }
  const QueuedAnswer answer = std::move(st.queue.front());
  st.queue.pop_front();
  int chosen = -1;
  if (answer.answer.button) {
    if (answer.answer.button <= count) chosen = answer.answer.button - 1;
  } else {
    for (int i = 0; i < count && chosen < 0; ++i)
      if (labels[i] || codes[i])
        if (StringsEqualNoCase(label(i).c_str(), answer.answer.buttonLabel.c_str())) chosen = i;
  }
  if (chosen < 0) {
    const std::string asked =
        answer.answer.button ? std::to_string(answer.answer.button) : '"' + answer.answer.buttonLabel + '"';
    ShowAnswerError(ExpandResText(kMsgAnswersNoSuchButton, {BoxName(text), taken, asked,
                                                            std::to_string(answer.answer.buttonLine), answer.file}));
  }
  return chosen;
}

bool ParseDialogAnswers(const std::string &text, std::vector<DialogAnswer> *out,
                        DialogAnswersFault *fault) {
  LineReader reader;
  reader.fault = fault;
  if (text.size() > kMaxAnswersFileSize) return reader.Fail(kMsgAnswersTooLarge);
  if (text.find('\0') != std::string::npos) return reader.Fail(kMsgAnswersZeroByte);
  std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark
  while (at < text.size()) {
    ++reader.line;
    if (!reader.Line(FilePart(text, &at))) return false;
  }
  if (!reader.Finish()) return false;
  if (out)
    for (DialogAnswer &a : reader.answers) out->push_back(std::move(a));
  return true;
}

bool LoadDialogAnswersFile(const char *path) {
  const std::string shown = Utf8ToSystem(path ? path : "");
  std::string text;
  // A few bytes past the limit are enough to know the file is too large.
  const SwitchFileRead read = ReadSwitchFileText(path, kMaxAnswersFileSize, &text);
  if (read == SwitchFileRead::kEnded) {
    ShowAnswerError(ExpandResText(kMsgAnswersFileEnded, {shown, TerminationSignalName()}));
    return false;
  }
  if (read != SwitchFileRead::kRead) {
    ShowAnswerError(ExpandResText(kMsgAnswersUnreadable, {shown}));
    return false;
  }
  std::vector<DialogAnswer> answers;
  DialogAnswersFault fault;
  if (!ParseDialogAnswers(text, &answers, &fault)) {
    ShowAnswerError(ExpandResText(kMsgAnswersBadLine, {shown, std::to_string(fault.line),
                                                       ExpandResText(fault.message, {fault.argument})}));
    return false;
  }
  // Tablet lines stand for a tablet: the run gets the stand-in in the library's place.
  bool tablet = false;
  for (const DialogAnswer &a : answers)
    for (const FwScriptStep &s : a.steps) tablet = tablet || s.kind == kFwStepDevice;
  if (tablet && !IsStandInTabletInUse()) UseStandInTablet();
  for (DialogAnswer &a : answers) Answers().queue.push_back(QueuedAnswer{std::move(a), shown});
  return true;
}

std::size_t DialogAnswersLeft() { return Answers().queue.size(); }

bool TakeMenuAnswer(std::string *text, int *number, std::string *where) {
  AnswerState &st = Answers();
  if (st.queue.empty() || !st.queue.front().answer.menu) return false;
  const QueuedAnswer answer = std::move(st.queue.front());
  st.queue.pop_front();
  *text = answer.answer.menuText;
  *number = answer.answer.menuItem;
  *where = ExpandResText(kTextAnswersWhere, {std::to_string(answer.answer.line), answer.file});
  return true;
}

void EndDialogAnswers() {
  AnswerState &st = Answers();
  if (!st.queue.empty()) {
    const QueuedAnswer &first = st.queue.front();
    ShowAnswerError(ExpandResText(kMsgAnswersUnused, {std::to_string(st.queue.size()), first.file,
                                                      std::to_string(first.answer.line),
                                                      AnswerDialogName(first.answer)}));
  }
  ForgetDialogAnswers();
}

void ForgetDialogAnswers() {
  Answers().queue.clear();
  Answers().inUse.clear();
}

void SetDialogAnswerNotes(bool on) { Answers().notes = on; }
void SetStartupDialogNotes(bool on) { Answers().startupNotes = on; }
bool NextDialogAnswerIsFor(unsigned templateId) {
  const AnswerState &st = Answers();
  return !st.queue.empty() && st.queue.front().answer.dialogId == templateId;
}

void InstallDialogAnswers() {
  FwScriptHooks hooks;
  hooks.source = &AnswerSource;
  hooks.fault = &AnswerFault;
  hooks.cancelled = &AnswerCancelled;
  hooks.unused = &AnswerUnused;
  SetFwScriptHooks(hooks);
  SetFwBoxAnswerHook(&AnswerMessageBox);
}

}  // namespace cv
