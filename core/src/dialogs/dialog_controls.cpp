// Dialog control functions: access and placement of controls, edit fields with word
// insertion, and the number fields with their range checks.
#include "dialogs/dialog_controls.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dialogs/controls/bitmap_buttons.h"
#include "foundation/date_time.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/locale_format.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/res_string.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// Shared by the whole program and empty until SetDialogControlHooks runs. Code here tests a hook
// for null before calling it, and a new hook must be treated the same way.
DialogControlHooks g_hooks;

// The classic interface colours (0x00RRGGBB) in the order of the menus layer's table;
// 21 is the window text, drawn on 18, the window (the ruler's lines use the pair).
const std::uint32_t kDefaultUIColours[24] = {
    0xC0C0C0, 0xFFFFFF, 0x808080, 0x000000, 0x000000, 0x000080, 0xFFFFFF, 0x808080,
    0x000080, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000000, 0xFFFFFF, 0xC0C0C0,
    0xC0C0C0, 0x000000, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x404040, 0x000000};

// ReadField clears and fills this many bytes, so a buffer passed to it must be at least this
// large. A field is thus read as at most 255 characters and the closing zero.
constexpr int kFieldSize = 256;

void ReadField(FwObject dialog, int id, char *buffer) {
  // The buffer is emptied first so that a caller testing text[0] sees an empty field if the text
  // call writes nothing.
  buffer[0] = 0;
  GetWinText(GetControlWindow(dialog, id), buffer, kFieldSize);
}

void SelectAllText(FwObject dialog, int id) {
  // 32767 merely has to lie past the end of the text; the readers here take no more than 255
  // characters.
  SelectEditText(GetControlWindow(dialog, id), 0, 32767);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void ScreenSize(int *w, int *h) {
  *w = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenWidth));
  *h = static_cast<int>(GetWinAttr(kFwApplication, kFwAttrScreenHeight));
  // An attribute that is zero or negative is replaced by 1920 x 1080, so the placement code never
  // calculates with an empty screen.
  if (*w <= 0) *w = 1920;
  if (*h <= 0) *h = 1080;
}

// The outer rectangle of a window in screen coordinates.
void ScreenRect(FwObject w, int r[4]) {
  GetWinOuterRect(w, r);
  int p[2] = {0, 0};
  FwObject parent = GetWinParent(w);
  // For controls and for windows whose parent is a dialog, the rectangle is relative to the
  // parent, so the parent's origin is added. With the parent's client area at (100, 50), {10, 20,
  // 60, 40} becomes {110, 70, 160, 90}. Other windows already report screen coordinates.
  if (IsFwControl(w) || IsFwDialog(parent)) {
    TranslateWinPoints(parent, 0, p, 1);
    r[0] += p[0];
    r[1] += p[1];
    r[2] += p[0];
    r[3] += p[1];
  }
}

}  // namespace

// Replaces the whole set: a hook left null in the argument is switched off, even if an earlier
// call had installed it.
void SetDialogControlHooks(const DialogControlHooks &hooks) { g_hooks = hooks; }

std::uint32_t GetInterfaceColour(int index) {
  // The hook gets the index unchecked; the range test below guards only the built-in table, where
  // an index outside 0..23 gives black.
  if (g_hooks.getUIColor) return g_hooks.getUIColor(index);
  return index >= 0 && index < 24 ? kDefaultUIColours[index] : 0;
}

// Translates the symbolic colours -1, -2 and -3 into table entries; with the default table these
// are 0xFFFFFF, 0x000080 and 0xC0C0C0. Any other number passes through as the colour itself,
// including other negative ones, so -4 becomes 0xFFFFFFFC.
std::uint32_t ResolveUIColor(std::int32_t colour) {
  switch (colour) {
    case -1: return GetInterfaceColour(18);
    case -2: return GetInterfaceColour(5);
    case -3: return GetInterfaceColour(0);
    default: return static_cast<std::uint32_t>(colour);
  }
}

// ---- Access, text and placement ------------------------------------------------------------

FwObject GetControlWindow(FwObject dialog, int id) {
  return id == 0 ? dialog : GetDlgCtl(dialog, id);
}

void SetDialogText(FwObject dialog, int id, const char *text) {
  if (FwObject c = GetControlWindow(dialog, id)) SetWinText(c, text ? text : "");
}

// The buffer is emptied before the lookup, so a missing control yields an empty string and length
// 0 rather than old contents.
int GetDialogText(FwObject dialog, int id, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = 0;
  FwObject c = GetControlWindow(dialog, id);
  return c ? GetWinText(c, buffer, size) : 0;
}

void SetDialogTitle(FwObject dialog, const char *text) {
  if (FwObjectExists(dialog)) SetWinText(dialog, text ? text : "");
}

void LimitDialogText(FwObject dialog, int id, int n) {
  LimitEditText(GetControlWindow(dialog, id), n);
}

void SetDialogIntWithSuffix(FwObject dialog, int id, std::int32_t n, const char *suffix) {
  char text[64];
  std::snprintf(text, sizeof text, "%d%s", n, suffix ? suffix : "");
  SetDialogText(dialog, id, text);
}

void FocusDialogControl(FwObject dialog, int id) {
  if (FwObject c = GetControlWindow(dialog, id)) SetFwFocus(c);
}

void ShowDialogControl(FwObject dialog, int id, int flag) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c) return;
  // Popup-menu buttons are enabled through the bitmap button code, other controls directly. Either
  // way a hidden control is also disabled.
  if (GetWinType(c) == kFwCtlPopupMenuButton) EnableBitmapButton(dialog, id, flag);
  else EnableWin(c, flag ? 1 : 0);
  ShowWin(c, flag ? 1 : 0);
}

int CheckRadioInGroup(FwObject dialog, int checkedId, int firstId, int lastId) {
  FwObject checked = GetControlWindow(dialog, checkedId);
  int result = 0;
  // Each button in the id range is passed together with the chosen one, so the ids of a group must
  // be consecutive.
  for (int id = firstId; id <= lastId; ++id)
    result = SetRadioChoice(checked, GetControlWindow(dialog, id));
  return result;
}

void GetControlSize(FwObject dialog, int id, int rect[4]) {
  int r[4] = {0, 0, 0, 0};
  GetWinOuterRect(GetControlWindow(dialog, id), r);
  rect[0] = 0;
  rect[1] = 0;
  // Only differences are used, so the result is the same whether the rectangle was relative to the
  // parent or to the screen.
  rect[2] = r[2] - r[0];
  rect[3] = r[3] - r[1];
}

// Pairs consecutive control ids with consecutive bitmap ids: with firstControl 10, firstBitmap 500
// and n 3, control 12 gets bitmap 502. Both ranges must therefore stay free of gaps and in the
// same order.
void SetButtonBitmaps(FwObject dialog, int firstControl, int firstBitmap, int n) {
  for (int i = 0; i < n; ++i) {
    BitmapRecord *record = LoadBitmapRecord(static_cast<unsigned>(firstBitmap + i));
    SetButtonBitmap(dialog, firstControl + i, &record, 0, 0, 10);
    FreeBitmapRecord(&record);
  }
}

void CenterWindowOver(FwObject window, FwObject owner) {
  if (!window || !FwObjectExists(window)) return;
  int sw, sh;
  ScreenSize(&sw, &sh);
  int r[4];
  GetWinOuterRect(window, r);  // windows and dialogs are placed in screen coordinates
  int w = r[2] - r[0], h = r[3] - r[1];
  int o[4] = {0, 0, sw, sh};
  // Without a usable owner, or with the screen itself as owner, the window is centred on the whole
  // screen. The same happens below when the owner's rectangle is empty.
  if (owner && FwObjectExists(owner) && owner != GetWinAttr(kFwApplication, kFwAttrScreen)) {
    ScreenRect(owner, o);
    if (o[2] <= o[0] || o[3] <= o[1]) MakeRect(o, 0, 0, sw, sh);
  }
  int x = o[0] + (o[2] - o[0] - w) / 2;
  // Two fifths of the spare height go above the window, so it sits a little over the middle: an
  // owner 1000 high and a window 500 high leave 200 above and 300 below.
  int y = o[1] + 2 * (o[3] - o[1] - h) / 5;
  if (x > sw - w) x = sw - w;
  if (y > sh - h) y = sh - h;
  // The left and top limits come last on purpose: a window larger than the screen gets a negative
  // position from the two lines above, and here it is pulled back so that its top left corner
  // stays visible.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  MoveWin(window, x, y, x + w, y + h);
}

void CenterDialog(FwObject dialog) { CenterWindowOver(dialog, GetWinParent(dialog)); }

// Widens or narrows a dialog to show or hide the controls firstId..lastId at its right side. The
// height stays as it is, and the button labelId gets the text for the opposite action.
void ExpandDialogSection(FwObject dialog, int firstId, int lastId, int labelId, int expand,
                         int centre) {
  int rightmost = 0, leftmost = 0x7fffffff;
  for (int id = firstId; id <= lastId; ++id) {
    FwObject c = GetControlWindow(dialog, id);
    // Gaps in the id range are allowed; a missing control affects neither the visibility nor the
    // width.
    if (!c) continue;
    ShowDialogControl(dialog, id, expand);
    int r[4];
    GetWinOuterRect(c, r);
    if (r[2] > rightmost) rightmost = r[2];
    if (r[0] < leftmost) leftmost = r[0];
  }
  if (leftmost == 0x7fffffff) leftmost = 0;
  int d[4];
  GetWinOuterRect(dialog, d);
  // Expanded, the dialog ends 10 pixels right of the rightmost control of the section; collapsed,
  // it ends where the section began. A section from 250 to 390 gives the widths 400 and 250.
  int width = expand ? rightmost + 10 : leftmost;
  int sw, sh;
  ScreenSize(&sw, &sh);
  int left = d[0];
  // Shifts the dialog left until its right edge is one pixel inside the screen: with screen width
  // 1000, left 700 and width 400, left drops by 101 to 599 and the edge lies at 999. The next line
  // gives the left edge priority when both cannot fit.
  if (left + width >= sw) left -= left + width - sw + 1;
  if (left < 0) left = 0;
  MoveWin(dialog, left, d[1], left + width, d[3]);
  if (centre) CenterDialog(dialog);
  SetDialogText(dialog, labelId, LoadResString(expand ? kMsgCollapse : kMsgExpand));
}

void MoveControl(FwObject window, const int rect[4], int) {
  if (window && rect) MoveWin(window, rect[0], rect[1], rect[2], rect[3]);
}

FwObject CreateChildControl(const int rect[4], FwObject parent, std::uint16_t,
                            std::uint32_t id) {
  FwControlDef def;
  def.id = static_cast<int>(id);
  def.controlClass = kFwCtlChild;
  // Without a rectangle the definition keeps the one it was constructed with.
  if (rect) std::memcpy(def.rect, rect, sizeof def.rect);
  return CreateCtlFromDef(parent, &def);
}

void GetMousePosInWindow(FwObject window, std::int16_t *x, std::int16_t *y) {
  int px = 0, py = 0;
  // The hook's point is taken as already relative to the window, so it skips the conversion done
  // below.
  if (g_hooks.windowCursorOverride && g_hooks.windowCursorOverride(window, &px, &py)) {
    if (x) *x = static_cast<std::int16_t>(px);
    if (y) *y = static_cast<std::int16_t>(py);
    return;
  }
  int pt[2];
  GetMessagePoint(&pt[0], &pt[1]);
  int origin[2] = {0, 0};
  // Gives the screen position of the window's client origin. A message at (500, 300) in a window
  // whose origin is (120, 80) becomes (380, 220).
  TranslateWinPoints(window, 0, origin, 1);
  if (x) *x = static_cast<std::int16_t>(pt[0] - origin[0]);
  if (y) *y = static_cast<std::int16_t>(pt[1] - origin[1]);
}

std::int16_t AskTwoButtonQuestion(const char *first, const char *second, const char *third,
                                  const char *text) {
  // The question kind has to be set before the message is shown, since ShowButtonMessage takes no
  // argument for it.
  SetWinAttr(kFwApplication, kFwAttrQuestionKind, 4);
  // The text is passed through "%s" so that a percent sign in it is not read as a format. Button
  // result 0 becomes 1, any other result 0.
  return ShowButtonMessage(first, second, third, "%s", text ? text : "") == 0 ? 1 : 0;
}

// ---- Edit fields --------------------------------------------------------------------------------

void ClearEditSelection(FwObject dialog, int id) {
  SelectEditText(GetControlWindow(dialog, id), -1, -1);
}

std::int16_t GetEditSelection(FwObject dialog, int id, int *start, int *end) {
  FwObject c = GetControlWindow(dialog, id);
  // The selection counts only while the field has the focus; otherwise start and end stay
  // untouched and the caller must choose its own range.
  if (!c || GetFwFocus() != c) return 0;
  GetEditSelection(c, start, end);
  return 1;
}

// Replaces the selection of an edit field with a word and adds separators where the neighbouring
// text needs them. commaFlag takes precedence over spaceFlag.
void InsertTextInEdit(FwObject dialog, int id, int bufferSize, const char *word,
                      int caretOffset, int commaFlag, int spaceFlag) {
  FwObject c = GetControlWindow(dialog, id);
  if (!c || bufferSize <= 0 || !word) return;
  std::string text(static_cast<std::size_t>(bufferSize) + 1, '\0');
  GetWinText(c, text.data(), bufferSize);
  text.resize(std::strlen(text.c_str()));
  int start = 0, end = static_cast<int>(text.size());
  // Without the focus there is no selection to use, so the word replaces the whole text.
  if (!GetEditSelection(dialog, id, &start, &end)) {
    start = 0;
    end = static_cast<int>(text.size());
  }
  std::string head = text.substr(0, static_cast<std::size_t>(start));
  std::string tail = text.substr(static_cast<std::size_t>(end));
  const char *prefix = "", *suffix = "";
  // A comma is added only between two operands, judged by the nearest characters that are not
  // blank. Inserting "Qty" after "Sales" gives "Sales, Qty", but after "Sum(" or before ")"
  // nothing is added. The two lists differ in their brackets: an opening one needs no comma after
  // it, a closing one none before it.
  if (commaFlag) {
    static const char kOpening[] = "!%&(*+,-/:;<=>?[\\^{|`";
    static const char kClosing[] = "!%&)*+,-/:;<=>?]\\^}|`";
    std::size_t b = head.find_last_not_of(" \t");
    if (b != std::string::npos && !std::strchr(kOpening, head[b])) prefix = ", ";
    std::size_t a = tail.find_first_not_of(" \t");
    if (a != std::string::npos && !std::strchr(kClosing, tail[a])) suffix = ", ";
  } else if (spaceFlag) {
    // Blanks are not doubled. At the start of the field no blank is put before the word, but at
    // the end one follows it, ready for further typing.
    if (!head.empty() && !IsBlank(head.back())) prefix = " ";
    if (tail.empty() || !IsBlank(tail.front())) suffix = " ";
  }
  std::string result = head;
  result.append(prefix).append(word).append(suffix).append(tail);
  // The result must leave room for the closing zero in bufferSize bytes. If it does not, the field
  // stays entirely unchanged instead of being cut off.
  if (static_cast<int>(result.size()) >= bufferSize) return;
  SetWinText(c, result.c_str());
  // The caret goes behind the word and its suffix, then moves by caretOffset. Inserting "Sum()"
  // into an empty field with offset -1 and both flags off gives 0 + 5 - 1 = 4, between the
  // brackets.
  int caret = start + static_cast<int>(std::strlen(prefix) + std::strlen(word) + std::strlen(suffix)) +
              caretOffset;
  if (caret < 0) caret = 0;
  SelectEditText(c, caret, caret);
}

void SubclassEditForEnter(FwObject, int) {}

// ---- Numbers and values ------------------------------------------------------------------------

void SetDialogLong(FwObject dialog, int id, std::int32_t n) {
  char text[80];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(n));
  LocalizeNumberText(text, sizeof text);
  SetDialogText(dialog, id, text);
}

std::int16_t GetDialogLong(FwObject dialog, int id, std::int32_t *out) {
  char text[kFieldSize];
  ReadField(dialog, id, text);
  std::int32_t v = 0;
  // The text is parsed into a local, so a failed read leaves the caller's variable alone. A null
  // out turns the call into a mere check.
  if (!ParseLongEx(text, &v, 1)) return 0;
  if (out) *out = v;
  return 1;
}

std::int16_t ReadDialogLong(FwObject dialog, int id, std::int32_t *inOut) {
  std::int32_t v = 0;
  if (!GetDialogLong(dialog, id, &v)) return 0;
  if (inOut) *inOut = v;
  return 1;
}

std::uint16_t GetDialogLongInRange(FwObject dialog, int id, std::int32_t *out, std::int32_t min,
                                   std::int32_t max) {
  std::int32_t v = 0;
  if (GetDialogLong(dialog, id, &v) && v >= min && v <= max) {
    if (out) *out = v;
    return 1;
  }
  // Reached both for unreadable text and for a number outside the limits, which are inclusive. The
  // casts make the variable arguments long, and must match the format of the message.
  ShowMessage(LoadResString(kMsgWholeNumberRange), static_cast<long>(min), static_cast<long>(max));
  SelectAllText(dialog, id);
  return 0;
}

std::int16_t ReadDialogLongInRange(FwObject dialog, int id, std::int32_t *inOut,
                                   std::int32_t min, std::int32_t max) {
  std::int32_t v = 0;
  if (!GetDialogLongInRange(dialog, id, &v, min, max)) return 0;
  if (inOut) *inOut = v;
  return 1;
}

std::uint16_t GetDialogLongOrDefault(FwObject dialog, int id, std::int32_t *out,
                                     std::int32_t min, std::int32_t max, std::int32_t def) {
  // The default is stored first, so an empty field succeeds with def. After a failed check, which
  // shows its message, out still holds def.
  if (out) *out = def;
  char text[kFieldSize];
  ReadField(dialog, id, text);
  if (!text[0]) return 1;
  return GetDialogLongInRange(dialog, id, out, min, max);
}

std::uint32_t GetDialogLongOrDefaultQuiet(FwObject dialog, int id, std::int32_t *out,
                                          std::int32_t min, std::int32_t max,
                                          std::int32_t def) {
  if (out) *out = def;
  char text[kFieldSize];
  ReadField(dialog, id, text);
  // Unlike GetDialogLongOrDefault, an empty field returns 0 here. The result 1 means that a typed
  // number was accepted; in every other case out holds def and no message appears.
  if (!text[0]) return 0;
  std::int32_t v = 0;
  if (!ParseLongEx(text, &v, 1) || v < min || v > max) return 0;
  if (out) *out = v;
  return 1;
}

void SetDialogDouble(FwObject dialog, int id, double d) {
  char text[80];
  FormatDoubleG(d, text, sizeof text, 1);
  SetDialogText(dialog, id, text);
}

std::int16_t GetDialogDouble(FwObject dialog, int id, double *out) {
  char text[kFieldSize];
  ReadField(dialog, id, text);
  double v = 0;
  if (!ParseDoubleEx(text, &v, 1)) return 0;
  if (out) *out = v;
  return 1;
}

std::int16_t GetDialogDoubleInRange(FwObject dialog, int id, double *out, double min,
                                    double max) {
  double v = 0;
  // The tolerance is absolute, so it matters only for limits of small size: at 1 it admits the
  // next larger double, while 100 plus the tolerance rounds back to 100.
  if (GetDialogDouble(dialog, id, &v) && v >= min - kDialogDoubleEpsilon &&
      v <= max + kDialogDoubleEpsilon) {
    if (out) *out = v;
    return 1;
  }
  ShowMessage(LoadResString(kMsgDoubleOutOfRange), min, max);
  SelectAllText(dialog, id);
  return 0;
}

std::int16_t GetDialogPositiveDouble(FwObject dialog, int id, double *out) {
  double v = 0;
  // Zero is refused as well, with the same message as unreadable text.
  if (GetDialogDouble(dialog, id, &v) && v > 0) {
    if (out) *out = v;
    return 1;
  }
  ShowMessage("%s", LoadResString(kMsgNotPositive));
  SelectAllText(dialog, id);
  return 0;
}

std::int16_t GetDialogValue(FwObject dialog, int id, unsigned tag, Value *out) {
  if (!out) return 0;
  char text[kFieldSize];
  ReadField(dialog, id, text);
  switch (tag) {
    case kTagChar: {
      Value v{};
      v.tag = kTagChar;
      char *block = nullptr;
      // The value is built in a local and copied to out only after the allocation has succeeded,
      // so a failure leaves out as it was.
      if (!AllocValueText(static_cast<std::uint32_t>(std::strlen(text)), &v, &block)) return 0;
      std::memcpy(block, text, std::strlen(text) + 1);
      *out = v;
      return 1;
    }
    case kTagDecimal:
    case kTagFloat: {
      double d;
      if (!ParseDoubleEx(text, &d, 1)) return 0;
      return SetValueFromDouble(d, tag, out) ? 1 : 0;
    }
    case kTagInteger: {
      std::int32_t n;
      if (!ParseLongEx(text, &n, 1)) return 0;
      out->tag = kTagInteger;
      out->u.integer = n;
      return 1;
    }
    case kTagSmallInt: {
      std::int16_t n;
      if (!ParseShortEx(text, &n, 1)) return 0;
      out->tag = kTagSmallInt;
      out->u.smallInt = n;
      return 1;
    }
    case kTagDate: {
      DateRec d{};
      if (!ParseDateText(text, &d)) return 0;
      out->tag = kTagDate;
      out->u.date = d;
      return 1;
    }
    // This case cannot fail: text starting with T or Y in either case is true, and anything else,
    // including an empty field, is false.
    case kTagLogical:
      out->tag = kTagLogical;
      out->u.logical = (text[0] == 'T' || text[0] == 't' || text[0] == 'Y' || text[0] == 'y');
      return 1;
    case kTagTime: {
      TimeRec t{};
      if (!ParseTimeText(text, &t)) return 0;
      out->tag = kTagTime;
      out->u.time = t;
      return 1;
    }
    case kTagDateTime: {
      DateTimeRec dt{};
      if (!ParseDateTimeText(text, &dt)) return 0;
      out->tag = kTagDateTime;
      out->u.dateTime = dt;
      return 1;
    }
    case kTagLargeInt: {
      std::int64_t n;
      if (!ParseInt64Ex(text, &n, 1)) return 0;
      out->tag = kTagLargeInt;
      out->u.largeInt = n;
      return 1;
    }
    default:
      return 0;
  }
}

std::int16_t CheckNewColumnNameField(FwObject dialog, int id, const char *name) {
  bool ok = name && IsValidName(name);
  // The error is posted only when the name fails IsValidName. The hook is asked only about names
  // that passed, and nothing is posted here if it refuses.
  if (!ok) PostError(4, kMsgBadColumnName, name ? name : "", nullptr);
  else if (g_hooks.checkNewColumnName) ok = g_hooks.checkNewColumnName(name) != 0;
  // Id 0 would address the dialog itself, so callers without a field to mark pass 0.
  if (!ok && id) SelectAllText(dialog, id);
  return ok ? 1 : 0;
}

}  // namespace cv
