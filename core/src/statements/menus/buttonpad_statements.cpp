// The ButtonPad statements: Create ButtonPad (buttons and pad clauses, or As Default),
// Create ButtonPads As Default, Alter ButtonPad (Add, Remove, Width, Position, Title,
// Fixed/Float, Show/Hide, Destroy) and Alter Button (Check, Enable ... by handler or ID).
// Every button and clause is read, and every file an icon names checked, before a pad is
// made or changed.
#include <cstdio>
#include <string>
#include <vector>

#include "menus/button_images.h"
#include "menus/button_pads.h"
#include "language/clauses/clause_parsers.h"
#include "render/custom_symbols.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "menus/menu_records.h"
#include "statements/menus/menu_statements.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_menus.h"
#include "language/lexer/token.h"
#include "statements/windows/window_placement_clauses.h"
#include "windows/registry/window_registry.h"
#include "language/programs/programs.h"

namespace cv {

namespace {

// Bits that ParsePadClause sets in PadClauses::mask as it meets each clause. A run of clauses ORs
// them together, so Width 3 followed by Title gives 4 + 32 = 36. The run functions test these bits
// to tell a clause that was given from a field still at its default.
enum PadChange : unsigned {
  kChangeShow = 1,
  kChangeWidth = 4,
  kChangePosition = 8,
  kChangeDestroy = 16,
  kChangeTitle = 32,
  kChangeAdd = 64,
  kChangeRemove = 128,
  kChangeFixed = 0x100,
};

// A button's Icon n File clause, loaded when the statement runs (after every clause of it
// was checked): the button at index of its list takes the file's icon.
struct IconFileRef {
  // Position in the button list, not a button ID or command. It stays valid because the list only
  // grows while a statement is parsed.
  std::size_t index = 0;
  std::string path;
  std::int32_t number = 0;
};

// Everything the pad clauses of one statement asked for, gathered before anything is applied.
// Create copies the fields into ButtonPadSettings with their defaults. Alter acts only on what
// mask marks, so a default such as width 2 never reaches an existing pad.
struct PadClauses {
  unsigned mask = 0;
  bool shown = true;
  bool removeByButtonId = false;
  bool fixed = false;
  int width = 2;
  // -1 means not given. Position fills x and y, while ToolbarPosition fills row and slot. Both set
  // kChangePosition, so the untouched pair still goes along as -1.
  int x = -1, y = -1;
  int row = -1, slot = -1;
  std::string title;
  std::vector<PadButtonRecord> add;
  // Each index here counts into add, so the two vectors must be passed to LoadIconFiles together.
  std::vector<IconFileRef> addIcons;
  std::vector<std::uint16_t> remove;
};

// Text of the current token for use in error messages. Call it before NextToken, or the message
// names the following word instead.
std::string Word() {
  char word[kMaxWordLength + 2] = "";
  TokenText(CurrentToken(), word, sizeof word);
  return word;
}

// Copies the parsed text into a std::string and releases the handle, so callers own nothing that
// needs freeing. A null handle after a successful parse becomes an empty string, and on failure
// *out is left as it was.
bool ReadText(std::string *out) {
  char *handle = nullptr;
  if (!ParseTextHandle(&handle)) return false;
  *out = handle ? handle : "";
  ffree2(&handle);
  return true;
}

bool ReadNumber(std::int32_t *out) { return ParseLongClause(out) != 0; }

// Zero doubles as "not a button kind". Callers test the result as a boolean, so no kPad constant
// returned here may be zero.
int KindOf(unsigned keyword) {
  switch (keyword) {
    case kKwPushbutton: return kPadPushButton;
    case kKwTogglebutton: return kPadToggleButton;
    case kKwToolbutton: return kPadToolButton;
    case kKwSeparator: return kPadSeparator;
    default: return 0;
  }
}

// Looks at the current token without consuming it. The end of the tokens and anything that is not
// a keyword give 0, which is what ends a button list.
int CurrentKind() {
  const Token *t = CurrentToken();
  return t && t->tag == kTokenKeyword ? KindOf(static_cast<std::uint16_t>(t->u.integer)) : 0;
}

// Tests only that the file can be opened for reading; its contents are not examined.
bool FileReadable(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// "Icon n [File f]" or "Cursor n [File f]"; *file receives f (empty without).
bool ParseImageClause(bool icon, std::int32_t *number, std::string *file) {
  NextToken();
  if (!ReadNumber(number)) return false;
  if (!IsKeyword(kKwFile)) return true;
  NextToken();
  std::string path;
  if (!ReadText(&path)) return false;
  // When compiling, the path is parsed for syntax only: the file is not looked for, and *file
  // stays empty, so no icon reference is recorded either.
  if (IsCompileMode()) return true;
  *file = path;
  // An icon file is checked together with the icon number, a cursor file only for being readable.
  // Failing here stops the statement while no pad has been touched yet.
  if (icon ? !CheckButtonIconFile(path, *number) : !FileReadable(path)) {
    PostError(4, icon ? kMsgButtonIconFile : kMsgButtonCursorFile, path.c_str(), nullptr);
    return false;
  }
  return true;
}

// One button: its kind word, then its clauses in any order; *iconFile the file of its Icon
// clause (empty: none).
bool ParseButton(PadButtonRecord *out, std::string *iconFile) {
  const int kind = CurrentKind();
  if (!kind) {
    PostError(4, kMsgBadButtonKind, Word().c_str(), nullptr);
    NextToken();
    return false;
  }
  NextToken();
  // NewPadButton is called only at run time; a compile pass needs just a blank record to parse
  // into. The kind is then set for both cases.
  PadButtonRecord b = IsCompileMode() ? PadButtonRecord{} : NewPadButton(static_cast<std::uint16_t>(kind));
  b.kind = static_cast<std::uint16_t>(kind);
  const bool separator = kind == kPadSeparator, tool = kind == kPadToolButton;
  for (;;) {
    const Token *t = CurrentToken();
    // A button has no closing word. It ends at the first token that is not one of its clauses,
    // such as the next kind word or a pad clause like Width, and that token is left current for
    // the caller.
    if (!t || t->tag != kTokenKeyword) break;
    const unsigned word = static_cast<std::uint16_t>(t->u.integer);
    const bool anyButton = word == kKwCalling || word == kKwHelpmsg || word == kKwCheck ||
                           word == kKwUncheck || word == kKwEnable || word == kKwDisable ||
                           word == kKwId || word == kKwIcon;
    const bool toolOnly = word == kKwCursor || word == kKwDrawmode || word == kKwModifierkeys;
    if (!anyButton && !toolOnly) break;
    // A misplaced clause is reported here. Id and Icon on a separator, and the tool-only clauses
    // on other kinds, still go on to the switch, which consumes their operands so that parsing can
    // continue behind them.
    if ((separator && anyButton) || (!tool && toolOnly)) {
      PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
      // A clause a separator cannot have that changes a button's meaning fails the statement.
      if (separator && word != kKwId && word != kKwIcon) return false;
    }
    switch (word) {
      case kKwCalling: {
        NextToken();
        std::uint32_t command = 65535;
        if (!ParseCallingClause(&command)) return false;
        b.command = static_cast<std::uint16_t>(command);
        // For a command below kFirstCustomCommand the button starts with the enabled and checked
        // state its menu command has now. Clauses apply in the order written, so a Disable after
        // Calling overrides the state taken here, while one before it is overwritten.
        if (command < kFirstCustomCommand && !IsCompileMode()) {
          b.enabled = IsFwMenuCommandEnabled(command) ? 1 : 0;
          b.checked = IsMenuCommandChecked(command) ? 1 : 0;
        }
        break;
      }
      case kKwId: {
        NextToken();
        std::int32_t n = 0;
        if (!ReadNumber(&n)) return false;
        b.buttonId = static_cast<std::uint16_t>(n);
        break;
      }
      case kKwIcon: {
        std::int32_t n = 0;
        // Cleared first so that the last Icon clause decides. Without this, Icon 5 File f followed
        // by Icon 7 would keep f.
        iconFile->clear();
        if (!ParseImageClause(true, &n, iconFile)) return false;
        b.icon = static_cast<std::uint32_t>(n);
        break;
      }
      case kKwCursor: {
        std::int32_t n = 0;
        std::string cursorFile;
        if (!ParseImageClause(false, &n, &cursorFile)) return false;
        b.cursorId = static_cast<std::uint16_t>(n);
        break;
      }
      case kKwDrawmode: {
        NextToken();
        std::int32_t n = 0;
        if (!ReadNumber(&n)) return false;
        b.drawMode = static_cast<std::uint16_t>(n);
        break;
      }
      case kKwModifierkeys:
        NextToken();
        if (IsKeyword(kKwOn)) b.modifierKeys = 1;
        else if (IsKeyword(kKwOff)) b.modifierKeys = 0;
        else {
          PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
          return false;
        }
        NextToken();
        break;
      case kKwHelpmsg: {
        NextToken();
        std::string help;
        if (!ReadText(&help)) return false;
        // Copied into a fixed array inside the record, with the array's size as the limit.
        strcpyn(b.helpText, help.c_str(), sizeof b.helpText);
        break;
      }
      case kKwCheck: NextToken(); b.checked = 1; break;
      case kKwUncheck: NextToken(); b.checked = 0; break;
      case kKwEnable: NextToken(); b.enabled = 1; break;
      case kKwDisable: NextToken(); b.enabled = 0; break;
      default: break;
    }
  }
  *out = b;
  return true;
}

// Appends buttons until the current word is no button kind. An empty list is not an error here, so
// callers that need at least one button test CurrentKind first.
bool ParseButtonList(std::vector<PadButtonRecord> *buttons, std::vector<IconFileRef> *icons) {
  while (CurrentKind()) {
    PadButtonRecord b;
    std::string iconFile;
    if (!ParseButton(&b, &iconFile)) return false;
    // Taken before push_back, so size() is the index the button is about to get: for the third
    // button it is 2. b.icon still holds the number within the file, which LoadIconFiles later
    // replaces.
    if (!iconFile.empty()) icons->push_back(IconFileRef{buttons->size(), iconFile, static_cast<std::int32_t>(b.icon)});
    buttons->push_back(b);
  }
  return true;
}

// The icons of the files, once the whole statement was read: each button takes the number
// its file's icon got.
bool LoadIconFiles(std::vector<PadButtonRecord> *buttons, const std::vector<IconFileRef> &icons) {
  for (const IconFileRef &ref : icons) {
    const int icon = LoadButtonIconsFromFile(ref.path, ref.number);
    // Only a negative result is a failure; 0 is accepted as an icon number.
    if (icon < 0) {
      PostError(4, kMsgButtonIconFile, ref.path.c_str(), nullptr);
      return false;
    }
    (*buttons)[ref.index].icon = static_cast<std::uint32_t>(icon);
  }
  return true;
}

// One pad clause; *end at a word that starts none. mode 1 create, 2 alter.
bool ParsePadClause(int mode, PadClauses *c, bool *end) {
  *end = false;
  if (IsKeyword(kKwTitle)) {
    NextToken();
    if (!ReadText(&c->title)) return false;
    c->mask |= kChangeTitle;
  } else if (IsKeyword(kKwWidth)) {
    NextToken();
    std::int32_t n = 0;
    if (!ReadNumber(&n)) return false;
    // The range is enforced only when the statement runs. Width 0 is rejected here, which leaves 0
    // free for RunAlterButtonPadStatement to pass when no Width was given.
    if (!IsCompileMode() && (n < 1 || n > 32767)) {
      PostError(4, kMsgWidthTooSmall, std::to_string(n).c_str(), nullptr);
      return false;
    }
    c->width = n;
    c->mask |= kChangeWidth;
  } else if (IsKeyword(kKwPosition)) {
    NextToken();
    double x = 0, y = 0;
    if (!ParsePaperDistance(&x, 1, &y)) return false;
    c->x = InchesToPixelsX(x);
    c->y = InchesToPixelsY(y);
    c->mask |= kChangePosition;
  } else if (IsKeyword(kKwToolbarposition)) {
    NextToken();
    std::int32_t row = 0, slot = 0;
    if (!ParseIntPairClause(&row, &slot)) return false;
    // Out-of-range values are clamped, not rejected: row to 0..5 and slot to 0..95.
    // ToolbarPosition 7, 120 gives row 5, slot 95.
    c->row = row < 0 ? 0 : row > 5 ? 5 : row;
    c->slot = slot < 0 ? 0 : slot > 95 ? 95 : slot;
    c->mask |= kChangePosition;
  } else if (IsKeyword(kKwFixed) || IsKeyword(kKwFloat)) {
    // The keyword must be tested before NextToken moves past it; Show and Hide below depend on the
    // same order.
    c->fixed = IsKeyword(kKwFixed) != 0;
    NextToken();
    c->mask |= kChangeFixed;
  } else if (IsKeyword(kKwShow) || IsKeyword(kKwHide)) {
    c->shown = IsKeyword(kKwShow) != 0;
    NextToken();
    c->mask |= kChangeShow;
  } else if (IsKeyword(kKwAdd) || IsKeyword(kKwRemove) || IsKeyword(kKwDestroy)) {
    // Add, Remove and Destroy need an existing pad, so Create, which passes mode 1, refuses them.
    if (mode == 1) {
      PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
      return false;
    }
    if (IsKeyword(kKwDestroy)) {
      NextToken();
      c->mask |= kChangeDestroy;
    } else if (IsKeyword(kKwAdd)) {
      NextToken();
      if (!CurrentKind()) {
        PostError(4, kMsgBadButtonKind, Word().c_str(), nullptr);
        return false;
      }
      if (!ParseButtonList(&c->add, &c->addIcons)) return false;
      c->mask |= kChangeAdd;
    } else {
      NextToken();
      if (IsKeyword(kKwId)) {
        NextToken();
        c->removeByButtonId = true;
      }
      // Reads one number, then one more after each comma; the comma expression steps over the
      // comma. Remove ID 3, 5 yields the keys 3 and 5 with removeByButtonId set, and a single key
      // needs no comma.
      do {
        std::int32_t n = 0;
        if (!ReadNumber(&n)) return false;
        c->remove.push_back(static_cast<std::uint16_t>(n));
      } while (IsKeyword(kKwComma) && (NextToken(), true));
      c->mask |= kChangeRemove;
    }
  } else {
    *end = true;
  }
  return true;
}

// Clauses may come in any order. A repeated one overwrites the earlier value, except that Add and
// Remove lists grow. The loop ends because each accepted clause consumes at least one token.
bool ParsePadClauses(int mode, PadClauses *c) {
  for (;;) {
    bool end = false;
    if (!ParsePadClause(mode, c, &end)) return false;
    if (end) return true;
  }
}

// A pad named by its title or by "ID n" (the standard pads, below 8).
bool ParsePadRef(std::string *title, std::uint16_t *id) {
  *id = kNoPadId;
  if (IsKeyword(kKwId)) {
    NextToken();
    std::int32_t n = 0;
    if (!ReadNumber(&n)) return false;
    // Applies when compiling too, unlike the width check. With an ID the title stays untouched, so
    // callers pass an empty title and a real id, or a title and kNoPadId.
    if (n >= 8 || n < 0) {
      PostError(4, kMsgButtonPadIdTooLarge, std::to_string(n).c_str(), nullptr);
      return false;
    }
    *id = static_cast<std::uint16_t>(n);
    return true;
  }
  return ReadText(title);
}

int RunCreateButtonPadStatement(int) {
  NextToken();  // past ButtonPad
  std::string title;
  std::uint16_t id = kNoPadId;
  if (!ParsePadRef(&title, &id) || !ExpectKeyword(kKwAs)) return 0;
  if (IsKeyword(kKwDefault)) {
    NextToken();
    if (IsCompileMode()) return 1;
    return RestoreDefaultButtonPad(title.c_str(), id == kNoPadId ? -1 : id);
  }
  // At the limit, a pad that already exists may still be created again; only a new one is refused.
  if (!IsCompileMode() && CountButtonPads() >= kMaxButtonPads &&
      !FindButtonPad(title.c_str(), id)) {
    PostError(4, kMsgTooManyButtonPads, nullptr, nullptr);
    return 0;
  }
  ButtonPadSettings settings;
  if (!CurrentKind()) {
    PostError(4, kMsgBadButtonKind, Word().c_str(), nullptr);
    return 0;
  }
  std::vector<IconFileRef> icons;
  if (!ParseButtonList(&settings.buttons, &icons)) return 0;
  PadClauses c;
  if (!ParsePadClauses(1, &c)) return 0;
  if (IsCompileMode()) return 1;
  // Everything has been parsed by now, so a syntax error in a late clause cannot leave icons
  // loaded for a pad that is never made.
  if (!LoadIconFiles(&settings.buttons, icons)) return 0;
  // A Title clause takes precedence over the title given after Create ButtonPad, and also supplies
  // one for a pad named by ID.
  if (c.mask & kChangeTitle) title = c.title;
  settings.show = c.shown ? 1 : 0;
  settings.fixed = c.fixed ? 1 : 0;
  settings.width = c.width;
  settings.x = c.x;
  settings.y = c.y;
  settings.row = c.row;
  settings.slot = c.slot;
  return CreateButtonPad(title.c_str(), id, settings) ? 1 : 0;
}

int RunCreateButtonPadsStatement(int) {
  NextToken();  // past ButtonPads
  if (!ExpectKeyword(kKwAs) || !ExpectKeyword(kKwDefault)) return 0;
  if (IsCompileMode()) return 1;
  RecreateButtonPads();
  return 1;
}

int RunAlterButtonPadStatement(int) {
  NextToken();  // past ButtonPad
  std::string title;
  std::uint16_t id = kNoPadId;
  if (!ParsePadRef(&title, &id)) return 0;
  PadClauses c;
  if (!ParsePadClauses(2, &c)) return 0;
  if (IsCompileMode()) return 1;
  const char *name = title.c_str();
  if (!FindButtonPad(name, id)) {
    // Starts with a space in both forms, for example " ID: 3" or " Drawing".
    const std::string what = id != kNoPadId ? " ID: " + std::to_string(id) : " " + title;
    PostError(4, kMsgUnknownButtonPad, what.c_str(), nullptr);
    return 0;
  }
  if (!LoadIconFiles(&c.add, c.addIcons)) return 0;
  if (c.mask & kChangeAdd)
    for (const PadButtonRecord &b : c.add) AlterButtonPad(name, id, b);
  // Changes run in a fixed order, whatever order the clauses had. Hide comes before removals and
  // moves, and Show comes last, so a pad is shown with its new title, size and buttons.
  if ((c.mask & kChangeShow) && !c.shown) ShowButtonPad(name, id, 0);
  if (c.mask & kChangeRemove)
    for (std::uint16_t key : c.remove) RemovePadButtons(name, id, key, c.removeByButtonId ? 1 : 0);
  if (c.mask & (kChangeWidth | kChangePosition)) {
    // Width and position share one call. A missing width goes as 0 and missing coordinates as -1,
    // so Width 3 alone sends 3, -1, -1, -1, -1.
    if (!SetButtonPadWidth(name, id, (c.mask & kChangeWidth) ? c.width : 0, c.x, c.y, c.row, c.slot)) return 0;
  }
  // Ends the statement, so Title, Fixed/Float and Show are ignored when Destroy is present; the
  // steps above have already been carried out.
  if (c.mask & kChangeDestroy) return DestroyButtonPad(name, id);
  if (c.mask & kChangeTitle) {
    SetButtonPadTitle(name, id, c.title.c_str());
    // From here on the pad is known by its new title. name must be taken again as well, since
    // assigning to title can invalidate the pointer it held.
    title = c.title;
    name = title.c_str();
  }
  if (c.mask & kChangeFixed) SetButtonPadFixed(name, id, c.fixed ? 1 : 0);
  if ((c.mask & kChangeShow) && c.shown) ShowButtonPad(name, id, 1);
  return 1;
}

int RunAlterButtonStatement(int) {
  NextToken();  // past Button
  std::uint32_t command = 0;
  std::uint16_t buttonId = 0;
  bool byId = false;
  if (IsKeyword(kKwId)) {
    NextToken();
    std::int32_t n = 0;
    if (!ReadNumber(&n)) return 0;
    buttonId = static_cast<std::uint16_t>(n);
    byId = true;
  } else if (!ParseCallingClause(&command)) {
    return 0;
  }
  // -1 means not mentioned. Check and Enable are tracked apart, so one statement can change both,
  // or leave one alone. Within a pair the last word wins: Check Uncheck ends as 0.
  int check = -1, enable = -1;
  for (;;) {
    if (IsKeyword(kKwCheck)) check = 1;
    else if (IsKeyword(kKwUncheck)) check = 0;
    else if (IsKeyword(kKwEnable)) enable = 1;
    else if (IsKeyword(kKwDisable)) enable = 0;
    else break;
    NextToken();
  }
  // At least one action word is required, and a statement without one already fails when
  // compiling.
  if (check < 0 && enable < 0) {
    PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
    return 0;
  }
  if (IsCompileMode()) return 1;
  // One 16-bit key serves both forms; byId decides below whether it is matched against button IDs
  // or commands.
  const auto key = static_cast<std::uint16_t>(byId ? buttonId : command);
  if (check >= 0) byId ? CheckPadButtonsById(key, check) : CheckPadButtonsByCommand(key, check);
  if (enable >= 0) byId ? EnablePadButtonsById(key, enable) : EnablePadButtonsByCommand(key, enable);
  return 1;
}

}  // namespace

void InstallButtonPadStatements() {
  // The handlers are also called when compiling, so each one must return after parsing, before it
  // touches a pad. A new handler registered with this flag needs the same IsCompileMode check.
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchCreate, kKwButtonpad, RunCreateButtonPadStatement, checked);
  RegisterStatementHandler(kDispatchCreate, kKwButtonpads, RunCreateButtonPadsStatement, checked);
  RegisterStatementHandler(kDispatchAlter, kKwButtonpad, RunAlterButtonPadStatement, checked);
  RegisterStatementHandler(kDispatchAlter, kKwButton, RunAlterButtonStatement, checked);
}

}  // namespace cv
