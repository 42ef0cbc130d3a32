// Event lines (input_event_lines.h): their reader, and the batch run's delivery of them to
// the window aimed at through the framework's input (DeliverFwInput), as a display's
// pointer and keyboard reach it.
#include "app/input_event_lines.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "menus/button_pad_windows.h"
#include "menus/button_pads.h"
#include "foundation/charset.h"
#include "app/dialog_answers.h"
#include "app/switch_file_text.h"
#include "app/termination.h"
#include "menus/digitizer.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_key_state.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"
#include "menus/shortcut_menus.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"
#include "windows/registry/window_scrolling.h"

namespace cv {

namespace {

// ---- Reading ----------------------------------------------------------------------------------

bool IsEventLineBlank(char c) { return c == ' ' || c == '\t'; }

// Only the ASCII letters A to Z change ('A' 65 becomes 97); other bytes, such as those of accented
// letters, pass through untouched.
std::string Lower(std::string s) {
  for (char &c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// A cursor over one line. It keeps a reference to the text and pointers to the caller's message
// and arguments, so all three must outlive it.
struct Reader {
  const std::string &text;
  std::size_t at = 0;
  unsigned *message;
  std::vector<std::string> *arguments;

  // The result is constantly false, so a parser can record its message and leave in one statement:
  // return r.Fail(...).
  bool Fail(unsigned id, std::vector<std::string> args = {}) {
    *message = id;
    *arguments = std::move(args);
    return false;
  }
  void SkipBlanks() {
    while (at < text.size() && IsEventLineBlank(text[at])) ++at;
  }
  bool AtEnd() {
    SkipBlanks();
    return at >= text.size();
  }
  // Gives an empty string at the end of the line, which is how callers notice a missing word. Only
  // a blank ends a word; quotes and "+" stay in it.
  std::string Word() {
    SkipBlanks();
    const std::size_t start = at;
    while (at < text.size() && !IsEventLineBlank(text[at])) ++at;
    return text.substr(start, at - start);
  }
  // Leaves the cursor on the quote itself. Quoted starts reading one past it, so this must have
  // returned true just before Quoted is called.
  bool PeekQuote() {
    SkipBlanks();
    return at < text.size() && text[at] == '"';
  }
  // A text in double quotes ("" for one quote); false when it is not closed.
  bool Quoted(std::string *out) {
    out->clear();
    for (std::size_t i = at + 1; i < text.size(); ++i) {
      if (text[i] != '"') {
        *out += text[i];
        continue;
      }
      // The doubled quote is tested before a single one may close the text: "a""b" gives a"b. What
      // follows the closing quote is left for the caller to read or refuse.
      if (i + 1 < text.size() && text[i + 1] == '"') {
        *out += '"';
        ++i;
        continue;
      }
      at = i + 1;
      return true;
    }
    return false;
  }
};

// A whole number of pixels (or notches): an optional sign and at most five digits.
bool ReadWhole(const std::string &word, long *out) {
  std::size_t i = word.size() > 0 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  // Refuses an empty word or a lone sign. The limit of five digits keeps n at 99999 or less, so
  // the sum below cannot overflow.
  if (i >= word.size() || word.size() - i > 5) return false;
  long n = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    n = n * 10 + (word[i] - '0');
  }
  *out = word[0] == '-' ? -n : n;
  // Five digits can still be too many: 32767 passes and 32768 does not. The value has been stored
  // by then, so callers must go by the result.
  return *out >= -32767 && *out <= 32767;
}

// The button stays -1 until a word names one, so that PointerEvent can fall back to the event's
// own button.
struct Modifiers {
  bool shift = false, ctrl = false, alt = false;
  int button = -1;
};

// Words after an event's numbers: Shift, Ctrl (or Control) and Alt, and for the events
// that press a button Left, Right or Middle, joined by "+" or blanks.
bool ReadModifiers(Reader *r, const std::string &event, bool buttons, Modifiers *m) {
  while (!r->AtEnd()) {
    const std::string word = r->Word();
    std::size_t from = 0;
    for (;;) {
      // Each word is split at its "+" signs, so "Shift+Ctrl Right" and "Shift Ctrl+Right" read the
      // same. A doubled or final "+" leaves an empty part, which is refused with the whole word
      // shown in the message. When two buttons are named, the later one counts.
      const std::size_t plus = word.find('+', from);
      const std::string written = word.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
      const std::string part = Lower(written);
      if (part == "shift") m->shift = true;
      else if (part == "ctrl" || part == "control") m->ctrl = true;
      else if (part == "alt") m->alt = true;
      else if (buttons && part == "left") m->button = kFwButtonLeft;
      else if (buttons && part == "right") m->button = kFwButtonRight;
      else if (buttons && part == "middle") m->button = kFwButtonMiddle;
      else return r->Fail(kMsgEventUnknownWord, {written.empty() ? word : written, event});
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
  }
  return true;
}

// Leaves the wheel's delta and the held flag unset: PointerEvent fills in the first, Deliver the
// second once it knows whether a button is down.
FwInput Pointer(int kind, int x, int y, const Modifiers &m, int button) {
  FwInput in;
  in.kind = kind;
  in.x = x;
  in.y = y;
  in.button = button;
  in.shift = m.shift;
  in.ctrl = m.ctrl;
  in.alt = m.alt;
  return in;
}

struct KeyName {
  const char *name;
  int code;
};
// ReadKey compares these with a lowercased name, so an entry must be in lower case. F1 is listed
// because its code lies outside the run of codes computed for F2 to F12.
const KeyName kKeyNames[] = {
    {"enter", 13},      {"return", 13},     {"tab", 9},        {"esc", 27},       {"escape", 27},
    {"space", 32},      {"backspace", 8},   {"delete", 317},   {"del", 317},      {"insert", 318},
    {"ins", 318},       {"up", 301},        {"down", 302},     {"right", 303},    {"left", 304},
    {"pageup", 305},    {"pgup", 305},      {"pagedown", 306}, {"pgdn", 306},     {"home", 309},
    {"end", 310},       {"plus", '+'},      {"minus", '-'},    {"f1", 316},
};

// A key's name with its modifiers, "Ctrl+Shift+F5": its framework key code and the
// modifiers it is typed with. The combinations that have codes of their own carry no
// modifier: Shift+Tab 315, Ctrl+Home 307, Ctrl+End 308, Ctrl+Page Up 313, Ctrl+Page Down
// 314. A letter typed with Ctrl is its control character (Ctrl+C is 3), as a keyboard
// types it.
bool ReadKey(const std::string &name, FwInput *in) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Splits the name at "+" while keeping a "+" that is the key. "Ctrl++" gives Ctrl at the first
  // sign; the second then ends the name and is taken as the key.
  while (from < name.size()) {
    std::size_t plus = name.find('+', from);
    // A "+" that ends the name, or stands alone, is the key itself.
    if (plus == from && (plus + 1 == name.size() || name[plus + 1] == '+')) plus = name.find('+', from + 1);
    if (plus == std::string::npos) {
      parts.push_back(name.substr(from));
      break;
    }
    parts.push_back(name.substr(from, plus - from));
    from = plus + 1;
    // "Ctrl+" ends right after its separator, so the sign is put back as the key: the parts are
    // Ctrl and "+", the same as for "Ctrl++".
    if (from == name.size()) parts.push_back("+");
  }
  if (parts.empty()) return false;
  // All parts but the last must be modifiers. A false result may leave some flags set in the
  // input, which the caller then discards.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string m = Lower(parts[i]);
    if (m == "shift") in->shift = true;
    else if (m == "ctrl" || m == "control") in->ctrl = true;
    else if (m == "alt") in->alt = true;
    else return false;
  }
  const std::string &key = parts.back();
  const std::string lower = Lower(key);
  int code = 0;
  // A single character is its own code with its case kept: "a" is 97 and "A" is 65. The cast keeps
  // bytes above 127 positive.
  if (key.size() == 1) {
    code = static_cast<unsigned char>(key[0]);
  } else {
    for (const KeyName &k : kKeyNames)
      if (lower == k.name) code = k.code;
    // F2 to F12 have consecutive codes from 319: F5 is 319 + 5 - 2 = 322 and F12 is 329. ReadWhole
    // accepts a sign, so the character after the "f" is checked as well to refuse "f+5".
    if (!code && lower.size() >= 2 && lower[0] == 'f') {
      long n = 0;
      if (ReadWhole(lower.substr(1), &n) && lower[1] != '-' && lower[1] != '+' && n >= 2 && n <= 12)
        code = 319 + static_cast<int>(n) - 2;
    }
  }
  if (!code) return false;
  // Shift is tested first, so Ctrl+Shift+Tab becomes 315 with Ctrl still set.
  if (code == 9 && in->shift) {
    code = 315;
    in->shift = false;
  } else if (in->ctrl && (code == 309 || code == 310 || code == 305 || code == 306)) {
    code = code == 309 ? 307 : code == 310 ? 308 : code == 305 ? 313 : 314;
    in->ctrl = false;
  } else if (in->ctrl && ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'))) {
    // Clearing bit 0x20 makes the letter a capital, and subtracting 64 numbers it from 1: 'c' is
    // 99, then 67, then 3. Unlike the two cases above, Ctrl stays set in the input.
    code = (code & ~0x20) - 64;
  }
  in->kind = kFwInputKey;
  in->key = code;
  return true;
}

// Turns a pointer line into the inputs a mouse would produce. False with the message still 0 means
// the word is no pointer event; false with a message means it is one but is badly written.
// ParseInputEventLine relies on this difference.
bool PointerEvent(Reader *r, const std::string &word, bool allowCentre, InputEventLine *out) {
  struct Shape {
    const char *word;
    int points;       // 1, or 2 for a drag
    bool buttons;     // takes Left, Right or Middle
    int button;       // its button otherwise
  };
  static const Shape kShapes[] = {
      {"@click", 1, false, kFwButtonLeft},       {"@double-click", 1, false, kFwButtonLeft},
      {"@right-click", 1, false, kFwButtonRight}, {"@middle-click", 1, false, kFwButtonMiddle},
      {"@press", 1, true, kFwButtonLeft},         {"@move", 1, false, kFwButtonLeft},
      {"@release", 1, false, kFwButtonLeft},      {"@drag", 2, true, kFwButtonLeft},
      {"@wheel", 1, false, kFwButtonLeft},
  };
  const Shape *shape = nullptr;
  for (const Shape &s : kShapes)
    if (word == s.word) shape = &s;
  if (!shape) return false;
  long notches = 0;
  // The notch count comes before the point, so it has to be read before the loop over the
  // coordinates.
  if (word == "@wheel") {
    const std::string n = r->Word();
    if (n.empty()) return r->Fail(kMsgEventNeedsPoint, {word});
    // Each notch becomes an input of its own below, so this range also bounds how many one line
    // can add.
    if (!ReadWhole(n, &notches) || notches == 0 || notches < -100 || notches > 100)
      return r->Fail(kMsgEventBadWheel, {n});
  }
  long p[4] = {0, 0, 0, 0};
  // Remembers where the point should begin, so that a word that turns out to be a modifier can be
  // read again.
  const std::size_t mark = r->at;
  for (int i = 0; i < 2 * shape->points; ++i) {
    const std::string n = r->Word();
    if (n.empty()) {
      // Only a wholly missing point may stand for the centre. One coordinate without the other is
      // an error, and a drag needs both its points.
      if (i == 0 && allowCentre && shape->points == 1) {
        out->centre = true;
        break;
      }
      return r->Fail(kMsgEventNeedsPoint, {word});
    }
    if (!ReadWhole(n, &p[i])) {
      // Words where the point should be: the centre, in an answer, when they are modifiers.
      if (i == 0 && allowCentre && shape->points == 1 && !(n[0] >= '0' && n[0] <= '9') && n[0] != '-') {
        // For "@click Shift" in an answer, Shift is no number: the cursor goes back before it and
        // ReadModifiers reads it. A word that starts with a digit or a minus is reported as a bad
        // number instead.
        r->at = mark;
        out->centre = true;
        break;
      }
      return r->Fail(kMsgEventBadNumber, {n, word});
    }
  }
  Modifiers m;
  if (!ReadModifiers(r, word, shape->buttons, &m)) return false;
  const int button = m.button >= 0 ? m.button : shape->button;
  const int x = static_cast<int>(p[0]), y = static_cast<int>(p[1]);
  // All inputs of a line share the same modifiers and button.
  auto add = [&](int kind, int px, int py) { out->inputs.push_back(Pointer(kind, px, py, m, button)); };
  if (word == "@press") {
    add(kFwInputPress, x, y);
  } else if (word == "@move") {
    add(kFwInputMove, x, y);
  } else if (word == "@release") {
    add(kFwInputRelease, x, y);
  } else if (word == "@wheel") {
    // "@wheel -3 X Y" becomes three inputs at the same point, each with a delta of -120.
    for (long i = 0; i < std::labs(notches); ++i) {
      add(kFwInputWheel, x, y);
      out->inputs.back().delta = notches > 0 ? 120 : -120;
    }
  } else if (word == "@drag") {
    const int x2 = static_cast<int>(p[2]), y2 = static_cast<int>(p[3]);
    add(kFwInputPress, x, y);
    constexpr int kSteps = 4;
    // Multiplying before dividing makes the last step land exactly on the end point: from 10 to 20
    // the moves go to 12, 15, 17 and 20. Coordinates stay within 32767 either way, so the product
    // fits an int.
    for (int k = 1; k <= kSteps; ++k) add(kFwInputMove, x + (x2 - x) * k / kSteps, y + (y2 - y) * k / kSteps);
    add(kFwInputRelease, x2, y2);
  } else {
    add(kFwInputPress, x, y);
    add(kFwInputRelease, x, y);
    // A double click is four inputs in all: press, release, double click, release. The second
    // press is replaced by the double click input.
    if (word == "@double-click") {
      add(kFwInputDoubleClick, x, y);
      add(kFwInputRelease, x, y);
    }
  }
  out->kind = InputEventLine::kPointer;
  return true;
}

}  // namespace

bool IsInputEventLine(const char *text) {
  // A null text is no event. The loop below needs no length, since the closing zero is not a
  // blank.
  if (!text) return false;
  while (IsEventLineBlank(*text)) ++text;
  return *text == '@';
}

bool ParseInputEventLine(const std::string &text, bool allowCentre, InputEventLine *out, unsigned *message,
                         std::vector<std::string> *arguments) {
  *out = InputEventLine{};
  *message = 0;
  arguments->clear();
  Reader r{text, 0, message, arguments};
  std::string word = r.Word();
  // Messages show the word as it was written, while the comparisons below use its lower-case form.
  const std::string shown = word;
  word = Lower(word);
  out->word = shown;
  if (word.size() < 2 || word[0] != '@') return r.Fail(kMsgUnknownEvent, {shown});
  if (word == "@key" || word == "@type") {
    out->kind = InputEventLine::kKeys;
    if (word == "@key") {
      // The name is a single word, so modifiers are joined to the key without blanks.
      const std::string name = r.Word();
      if (name.empty()) return r.Fail(kMsgEventNeedsKey, {shown});
      FwInput in;
      if (!ReadKey(name, &in)) return r.Fail(kMsgEventUnknownKey, {name});
      out->inputs.push_back(in);
    } else {
      std::string typed;
      // An empty text "" is accepted and gives a line with no inputs, so code that takes the first
      // input must check the kind first.
      if (!r.PeekQuote() || !r.Quoted(&typed)) return r.Fail(kMsgEventNeedsText, {shown});
      // One key input is made for each byte of the converted text, with no modifiers, even for
      // capitals.
      for (char c : Utf8ToSystem(typed.c_str())) {
        FwInput in;
        in.kind = kFwInputKey;
        in.key = static_cast<unsigned char>(c);
        out->inputs.push_back(in);
      }
    }
  } else if (word == "@window") {
    out->kind = InputEventLine::kWindow;
    if (r.AtEnd()) {
      out->windowNone = true;
    } else if (r.PeekQuote()) {
      std::string name;
      if (!r.Quoted(&name) || name.empty()) return r.Fail(kMsgEventNeedsText, {shown});
      out->windowName = Utf8ToSystem(name.c_str());
    } else {
      const std::string what = r.Word();
      if (Lower(what) == "popup") {
        out->windowPopup = true;
      } else {
        char *end = nullptr;
        const long long n = std::strtoll(what.c_str(), &end, 10);
        // The characters must all belong to the number, so "12x" is refused. At most 18 characters
        // keep the value within a long long, so strtoll cannot overflow.
        if (!end || *end || what.empty() || what.size() > 18) return r.Fail(kMsgEventBadNumber, {what, shown});
        out->windowNumbered = true;
        out->windowNumber = n;
      }
    }
  } else if (word == "@choose") {
    out->kind = InputEventLine::kChoose;
    if (r.PeekQuote()) {
      std::string item;
      if (!r.Quoted(&item) || item.empty()) return r.Fail(kMsgEventNeedsText, {shown});
      out->chooseText = Utf8ToSystem(item.c_str());
    } else {
      const std::string n = r.Word();
      long number = 0;
      if (n.empty()) return r.Fail(kMsgEventNeedsText, {shown});
      // Numbers start at 1, which leaves 0 in chooseNumber to mean that the item is given by its
      // text.
      if (!ReadWhole(n, &number) || number < 1) return r.Fail(kMsgEventBadNumber, {n, shown});
      out->chooseNumber = static_cast<int>(number);
    }
  } else if (word == "@tablet") {
    out->kind = InputEventLine::kTablet;
    long p[2] = {0, 0};
    for (long &v : p) {
      const std::string n = r.Word();
      if (n.empty()) return r.Fail(kMsgEventNeedsPoint, {shown});
      if (!ReadWhole(n, &v)) return r.Fail(kMsgEventBadNumber, {n, shown});
    }
    out->tabletX = p[0];
    out->tabletY = p[1];
    if (!r.AtEnd()) {
      const std::string n = r.Word();
      long button = 0;
      // The limit is 32 because RunInputEventLine turns the button into one bit of a 32-bit mask.
      if (!ReadWhole(n, &button) || button < 0 || button > 32) return r.Fail(kMsgEventBadTabletButton, {n});
      out->tabletButton = static_cast<int>(button);
    }
  } else if (word == "@scroll") {
    out->kind = InputEventLine::kScroll;
    const std::string bar = r.Word();
    if (Lower(bar) == "vertical") out->scrollVertical = true;
    else if (Lower(bar) != "horizontal") return r.Fail(kMsgEventBadScroll, {bar, shown});
    const std::string what = r.Word();
    const std::string how = Lower(what);
    long position = 0;
    // Up and left share one action, as do down and right; the bar itself is chosen only by the
    // word before.
    if (how == "up" || how == "left") out->scrollAction = 1;
    else if (how == "down" || how == "right") out->scrollAction = 2;
    else if (how == "page-up" || how == "page-left") out->scrollAction = 3;
    else if (how == "page-down" || how == "page-right") out->scrollAction = 4;
    else if (ReadWhole(what, &position) && position >= 0) {
      out->scrollAction = 5;
      out->scrollPosition = static_cast<int>(position);
    } else {
      return r.Fail(kMsgEventBadScroll, {what, shown});
    }
  } else if (word == "@focus-out") {
    out->kind = InputEventLine::kFocusOut;
  } else if (!PointerEvent(&r, word, allowCentre, out)) {
    // PointerEvent has already given the reason if the message is set; otherwise the word matched
    // no event at all.
    if (*message) return false;
    return r.Fail(kMsgUnknownEvent, {shown});
  }
  // Catches what the branches above left unread, as in "@focus-out now". AtEnd has skipped the
  // blanks, so the message quotes the extra text from its first character.
  if (!r.AtEnd()) return r.Fail(kMsgEventExtraText, {text.substr(r.at), shown});
  return true;
}

// ---- A batch run's delivery ------------------------------------------------------------------

namespace {

// What has to last from one event line to the next: the aim, the button held down and the events
// files still to run.
struct RunState {
  FwObject aimed = 0;      // 0: the front window
  bool aimedSet = false;
  int held = -1;           // the button pressed and not released, -1 none
  bool pressFresh = false; // pressed, and the pointer has not moved since
  std::deque<std::pair<std::string, std::string>> eventsFiles;  // name, text
  std::vector<std::string> fileLines;
  std::string fileName;
  std::size_t fileAt = 0;
  long fileLine = 0;
};

// Made on first use and never freed, so it stays usable until the process ends.
RunState &Run() {
  static RunState *s = new RunState;
  return *s;
}

// PostError takes two texts here, so arguments after the second are not passed on, and missing
// ones go as null.
void Post(unsigned id, const std::vector<std::string> &args) {
  PostError(4, id, args.size() > 0 ? args[0].c_str() : nullptr, args.size() > 1 ? args[1].c_str() : nullptr);
}

// Returns the 0 that RunInputEventLine gives for an undelivered line, so its callers can return
// this call directly.
int Failed(unsigned id, const std::vector<std::string> &args) {
  Post(id, args);
  ReportErrors(1);
  NoteAppError();
  return 0;
}

std::string Title(FwObject window) {
  char title[256] = "";
  GetWinText(window, title, sizeof title);
  return title;
}

bool IsOpenWindow(FwObject window) { return window && FwObjectExists(window) && IsWindowInList(window); }

// The window a @window line names; 0 (posted) when none.
FwObject FindAimedWindow(const InputEventLine &line) {
  // A ButtonPad's name is tried before window titles, so a pad wins over a window with the same
  // title. A pad found without a window does not end the search.
  if (!line.windowName.empty()) {
    if (ButtonPadRecord *pad = FindButtonPadByName(line.windowName.c_str()))
      if (FwObject w = GetPadWindow(pad)) return w;
    int type = 0;
    FwObject w = 0;
    if (FindWindowByTitle(line.windowName.c_str(), &type, &w) && w) return w;
    Post(kMsgEventWindowNotFound, {'"' + line.windowName + '"'});
    return 0;
  }
  FwObject w = 0;
  int type = 0;
  if (!ResolveWindowArgument(line.windowNumber, &w, &type) || !w) {
    ClearErrors();
    Post(kMsgEventWindowNotFound, {std::to_string(line.windowNumber)});
    return 0;
  }
  return w;
}

// Something may hold the mouse capture without a press from an event line, so both are asked.
bool AnyButtonHeld() { return Run().held >= 0 || GetFwMouseCapture() != 0; }

// The open shortcut menu takes the next answer of the answers file when that is its.
void AnswerOpenMenu() {
  if (!IsShortcutMenuOpen()) return;
  std::string text;
  int number = 0;
  std::string where;
  // The menu is checked before this, so an answer is not taken while no menu is open.
  if (!TakeMenuAnswer(&text, &number, &where)) return;
  const int item = number ? number : FindShortcutItem(text.c_str());
  const std::string asked = number ? std::to_string(number) : '"' + text + '"';
  // An answer that fits no item closes the menu, so that it does not stay open for the following
  // lines.
  if (!item || !ChooseShortcutItem(item)) {
    DismissShortcutMenu();
    ShowErrorMessage("%s", ExpandResText(kMsgAnswersNoMenuItem, {asked, where}).c_str());
    NoteAppError();
  }
  ReportErrors(1);
}

int Choose(const InputEventLine &line) {
  const std::string asked = line.chooseNumber ? std::to_string(line.chooseNumber) : '"' + line.chooseText + '"';
  if (!IsShortcutMenuOpen()) return Failed(kMsgEventNoMenu, {asked});
  int item = line.chooseNumber ? line.chooseNumber : FindShortcutItem(line.chooseText.c_str());
  bool known = false, greyed = false;
  std::string items;
  // Goes through the whole menu even after a match, because the message for an unknown item lists
  // all that could be chosen. Separators and submenus are left out of both the search and the
  // list.
  for (const ShortcutEntry &e : ShortcutMenuEntries()) {
    if (e.separator || e.subMenu) continue;
    if (e.popupItemId == item) {
      known = true;
      greyed = !e.enabled;
    }
    std::string shown;
    // Shows the item without its "&" signs and without what follows a tab: "&Copy", a tab and
    // "Ctrl+C" is listed as Copy.
    for (char c : e.text) {
      if (c == '\t') break;
      if (c != '&') shown += c;
    }
    if (!items.empty()) items += ", ";
    items += std::to_string(e.popupItemId) + " " + shown;
  }
  if (!known) return Failed(kMsgEventNoMenuItem, {asked, items});
  if (greyed) return Failed(kMsgEventGreyedItem, {asked});
  ChooseShortcutItem(item);
  ReportErrors(1);
  return 1;
}

// Works on its own copy of the input and brings it into line with the button held. The state is
// updated before the input is handed on.
void Deliver(FwObject window, FwInput in) {
  RunState &st = Run();
  switch (in.kind) {
    case kFwInputPress:
      st.held = in.button;
      st.pressFresh = true;
      break;
    case kFwInputDoubleClick:
      st.held = in.button;
      st.pressFresh = false;
      break;
    case kFwInputRelease:
      // A release line names no button and carries the left one, so the held one replaces it:
      // after "@press 5 5 Right", "@release 5 5" lets go of the right button.
      if (st.held >= 0) in.button = st.held;
      st.held = -1;
      st.pressFresh = false;
      break;
    case kFwInputMove:
      in.held = st.held >= 0;
      // The clock moves on only at the first move after a press; of the four moves of a drag, the
      // later three add no time.
      if (in.held) in.button = st.held;
      // A batch run's press is held past the drag threshold before the pointer moves.
      if (in.held && st.pressFresh) AdvanceFwClock(kHeldPressHundredths);
      st.pressFresh = false;
      break;
    default:
      break;
  }
  DeliverFwInput(window, in);
}

}  // namespace

int RunInputEventLine(const char *text) {
  RunState &st = Run();
  InputEventLine line;
  unsigned message = 0;
  std::vector<std::string> args;
  if (!ParseInputEventLine(text ? text : "", false, &line, &message, &args)) return Failed(message, args);
  // Choosing must come before the dismissal below, which would close the very menu it needs. A
  // tablet line also returns before it and leaves a menu open.
  if (line.kind == InputEventLine::kChoose) return Choose(line);
  if (line.kind == InputEventLine::kTablet) {
    // The tablet is not aimed: it drives the map window digitizing is bound to.
    const std::uint32_t bits = line.tabletButton > 0 ? 1u << (line.tabletButton - 1) : 0u;
    // The mask has one bit for each button: button 3 gives 1 << 2 = 4, and no button gives 0.
    DeliverTabletEvent(static_cast<std::int32_t>(line.tabletX), static_cast<std::int32_t>(line.tabletY), bits,
                       GetFwKeyState(16) != 0, GetFwKeyState(17) != 0);
    ReportErrors(1);
    return 1;
  }
  // Any other event closes a menu left open, as a click elsewhere does.
  if (IsShortcutMenuOpen()) DismissShortcutMenu();
  if (line.kind == InputEventLine::kWindow) {
    // A drop-down can be aimed at only from a dialog's answer, so a batch run refuses it.
    if (line.windowPopup) return Failed(kMsgEventNoDropDown, {});
    if (line.windowNone) {
      st.aimed = 0;
      st.aimedSet = false;
      return 1;
    }
    const FwObject w = FindAimedWindow(line);
    // FindAimedWindow has posted the error but not reported it, which is done here. The earlier
    // aim stays as it was.
    if (!w) {
      ReportErrors(1);
      NoteAppError();
      return 0;
    }
    st.aimed = w;
    st.aimedSet = true;
    return 1;
  }
  // Without an aim, the front window is looked up anew for each line, so events follow a window
  // that comes to the front. An aimed window is kept whatever is in front.
  FwObject window = st.aimedSet ? st.aimed : GetFrontWindow();
  // A closed aimed window is an error rather than a return to the front window, so that events do
  // not land in a window the script did not mean.
  if (st.aimedSet && !IsOpenWindow(window)) return Failed(kMsgEventWindowClosed, {line.word});
  if (!window || !FwObjectExists(window)) return Failed(kMsgEventNoWindow, {line.word});
  if (line.kind == InputEventLine::kScroll) {
    if (!DeliverScrollBarAction(window, line.scrollVertical ? 1 : 0, line.scrollAction, line.scrollPosition))
      return Failed(kMsgEventNoScrollBar, {line.scrollVertical ? "vertical" : "horizontal"});
    ReportErrors(1);
    return 1;
  }
  if (line.kind == InputEventLine::kFocusOut) {
    DeliverFwFocusLost(window);
    ReportErrors(1);
    return 1;
  }
  // The point must lie inside the window only when no button is held. A move or release that
  // continues a press may go outside, as a drag does, and so may the end of a drag, since only the
  // first input is checked.
  if (line.kind == InputEventLine::kPointer && !AnyButtonHeld()) {
    int r[4] = {0, 0, 0, 0};
    GetAppClientRect(window, r);
    const FwInput &first = line.inputs.front();
    // The far edges are excluded: in a client area 200 pixels wide, x runs from 0 to 199.
    if (first.x < 0 || first.y < 0 || first.x >= r[2] - r[0] || first.y >= r[3] - r[1])
      return Failed(kMsgEventOutside, {std::to_string(first.x) + ", " + std::to_string(first.y),
                                       Title(window) + " (" + std::to_string(r[2] - r[0]) + " x " +
                                           std::to_string(r[3] - r[1]) + " pixels)"});
  }
  for (const FwInput &in : line.inputs) {
    // What the events do may close the window (a close box, a command).
    if (!FwObjectExists(window)) break;
    Deliver(window, in);
  }
  ReportErrors(1);
  // Comes after all the inputs, since one of them, such as the release of a right click, may have
  // opened the menu.
  AnswerOpenMenu();
  return 1;
}

void NoteNonEventLine() {
  if (IsShortcutMenuOpen()) DismissShortcutMenu();
}

// The events files are left alone; ForgetEventsFiles drops those.
void ResetInputEventLines() {
  RunState &st = Run();
  st.aimed = 0;
  st.aimedSet = false;
  st.held = -1;
  st.pressFresh = false;
}

// ---- Events files ------------------------------------------------------------------------------

bool LoadEventsFile(const char *path) {
  const std::string shown = Utf8ToSystem(path ? path : "");
  std::string text;
  const SwitchFileRead read = ReadSwitchFileText(path, std::string::npos, &text);
  if (read != SwitchFileRead::kRead) {
    // Ended from outside while it waited (a FIFO still held open), nothing of it runs.
    if (read == SwitchFileRead::kEnded)
      ShowErrorMessage("%s", ExpandResText(kMsgEventsFileEnded, {shown, TerminationSignalName()}).c_str());
    else
      ShowErrorMessage("%s", ExpandResText(kMsgEventsFileUnreadable, {shown}).c_str());
    NoteAppError();
    return false;
  }
  // Files are queued in the order they were loaded, and only once read in full, so a failed read
  // adds nothing.
  Run().eventsFiles.emplace_back(shown, std::move(text));
  return true;
}

bool TakeEventsFileLine(std::string *line, std::string *file, long *number) {
  RunState &st = Run();
  // A loop rather than a single test, because an empty file gives no lines and the next one must
  // then be tried.
  while (st.fileAt >= st.fileLines.size()) {
    if (st.eventsFiles.empty()) return false;
    // The file is moved out before pop_front destroys its place in the queue; the text used below
    // belongs to this copy.
    auto next = std::move(st.eventsFiles.front());
    st.eventsFiles.pop_front();
    st.fileName = next.first;
    st.fileLines.clear();
    st.fileAt = 0;
    st.fileLine = 0;
    const std::string &text = next.second;
    std::size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark
    // A newline at the very end starts no further line: "a\nb\n" gives two. Empty lines in between
    // are kept, so the line numbers match the file.
    while (at < text.size()) {
      const std::size_t nl = text.find('\n', at);
      st.fileLines.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
      at = nl == std::string::npos ? text.size() : nl + 1;
    }
  }
  *line = std::move(st.fileLines[st.fileAt++]);
  *file = st.fileName;
  *number = ++st.fileLine;
  // Frees the lines as soon as the last is handed out. The name and number were copied to the
  // caller before.
  if (st.fileAt >= st.fileLines.size()) {
    st.fileLines.clear();
    st.fileAt = 0;
  }
  return true;
}

// A queued file counts without being split into lines, so whether a line is really left is told by
// the result of TakeEventsFileLine.
bool HasEventsFileLines() {
  const RunState &st = Run();
  return st.fileAt < st.fileLines.size() || !st.eventsFiles.empty();
}

// The file name may stay, since it is set again before any line of another file is given out.
void ForgetEventsFiles() {
  RunState &st = Run();
  st.eventsFiles.clear();
  st.fileLines.clear();
  st.fileAt = 0;
  st.fileLine = 0;
}

}  // namespace cv
