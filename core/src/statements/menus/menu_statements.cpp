// The menu statements: Create Menu, Create Menu Bar, Alter Menu (Add, Remove, Item), Alter
// Menu Bar, Menu Bar Show/Hide, and the Calling clause they share with the ButtonPad
// statements. They compose menu definition texts and hand them to the menu records; every
// clause is read (and every menu name checked) before anything changes.
#include <cstdio>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "menus/menu_records.h"
#include "statements/menus/menu_statements.h"
#include "language/programs/programs.h"
#include "language/lexer/token.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr std::uint32_t kNoCommand = 65535;

bool AtEnd() { return !HasCurrentToken() || IsKeyword(kKwEndOfStatement); }

std::string Word() {
  char word[kMaxWordLength + 2] = "";
  TokenText(CurrentToken(), word, sizeof word);
  return word;
}

bool ReadText(std::string *out) {
  char *handle = nullptr;
  if (!ParseTextHandle(&handle)) return false;
  *out = handle ? handle : "";
  ffree2(&handle);
  return true;
}

bool ReadNumber(std::int32_t *out) { return ParseLongClause(out) != 0; }

bool IsNumberToken() {
  const Token *t = CurrentToken();
  return t && (t->tag == kTokenDouble || t->tag == kTokenLargeInt);
}

std::string Escaped(const std::string &text, int helpMode) {
  char buffer[1024];
  EscapeMenuText(text.c_str(), buffer, sizeof buffer, helpMode);
  return buffer;
}

// The id a program's procedure has as a command: the one it already has, else a new one.
bool CommandOfProcedure(ProgramContext *program, std::uint32_t procedure, std::uint32_t *command) {
  for (int id = kFirstCustomCommand; id < 65535; ++id) {
    ProgramContext *owner = nullptr;
    std::uint32_t offset = 0;
    if (GetCustomCommand(id, &owner, &offset) && owner == program && offset == procedure) {
      *command = static_cast<std::uint32_t>(id);
      return true;
    }
  }
  std::uint16_t id = 0;
  if (!RegisterCustomCommand(program, procedure, &id)) return false;
  *command = id;
  return true;
}

// A menu named by "ID n" or by a text: its id (0 in compile mode). A name must name a menu.
bool ParseMenuRef(std::uint32_t *menuId, bool createByName = false, std::string *nameOut = nullptr) {
  *menuId = 0;
  if (IsKeyword(kKwId)) {
    NextToken();
    std::int32_t n = 0;
    if (!ReadNumber(&n)) return false;
    *menuId = static_cast<std::uint32_t>(n);
    return true;
  }
  std::string name;
  if (!ReadText(&name)) return false;
  if (nameOut) *nameOut = name;
  if (IsCompileMode()) return true;
  *menuId = FindMenuIdByName(name.c_str(), createByName ? 1 : 0);
  if (!*menuId) {
    PostError(4, kMsgUnknownMenu, name.c_str(), nullptr);
    return false;
  }
  return true;
}

// A menu by id must exist too (its name goes into bar texts).
bool MenuNameOf(std::uint32_t menuId, std::string *name) {
  const MenuRecord *r = FindMenuRecord(menuId);
  if (!r) {
    PostError(4, kMsgUnknownMenu, std::to_string(menuId).c_str(), nullptr);
    return false;
  }
  *name = r->name;
  return true;
}

// A menu item of Create Menu or Alter Menu Add, as its definition text.
bool ParseItem(std::string *out) {
  std::string text;
  if (!ReadText(&text)) return false;
  *out = Escaped(text, 0);
  std::string suffix;
  for (;;) {
    if (IsKeyword(kKwId)) {
      NextToken();
      std::int32_t id = 0;
      if (!ReadNumber(&id)) return false;
      suffix.append("~").append(std::to_string(static_cast<std::uint16_t>(id)));
    } else if (IsKeyword(kKwHelpmsg)) {
      NextToken();
      std::string help;
      if (!ReadText(&help)) return false;
      suffix.append("?").append(Escaped(help, 1));
    } else if (IsKeyword(kKwCalling)) {
      NextToken();
      std::uint32_t command = kNoCommand;
      if (!ParseCallingClause(&command)) return false;
      suffix.append(")").append(std::to_string(command));
      break;
    } else if (IsKeyword(kKwAs)) {
      NextToken();
      std::string name;
      if (!ReadText(&name)) return false;
      if (!IsCompileMode() && !FindMenuIdByName(name.c_str(), 0)) {
        PostError(4, kMsgUnknownMenu, name.c_str(), nullptr);
        return false;
      }
      suffix += ")" + name;
      break;
    } else {
      break;
    }
  }
  *out += suffix;
  return true;
}

bool ParseItemList(std::vector<std::string> *items) {
  do {
    std::string item;
    if (!ParseItem(&item)) return false;
    items->push_back(item);
  } while (IsKeyword(kKwComma) && (NextToken(), true));
  return true;
}

int RunCreateMenuBar() {
  NextToken();  // past Bar
  if (!ExpectKeyword(kKwAs)) return 0;
  if (IsKeyword(kKwDefault)) {
    NextToken();
    if (IsCompileMode()) return 1;
    DefineMenuBar(nullptr);
    return 1;
  }
  std::string text = "BAR";
  do {
    std::uint32_t id = 0;
    std::string name;
    const bool byId = IsKeyword(kKwId);
    if (!ParseMenuRef(&id, false, &name)) return 0;
    // The front window's menu takes its place in the bar whether or not a window is open
    // now: the bar shows it while one is.
    if (id == kWindowSpecificMenuId) {
      text += ";)WinSpecific";
      continue;
    }
    if (!IsCompileMode() && (byId || !name.empty()) && !MenuNameOf(id, &name)) return 0;
    text += ";)" + name;
  } while (IsKeyword(kKwComma) && (NextToken(), true));
  if (IsCompileMode()) return 1;
  RememberDefaultMenuBar(text.c_str());
  DefineMenuBar(text.c_str());
  return 1;
}

int RunCreateMenuStatement(int) {
  NextToken();  // past Menu
  if (IsKeyword(kKwBar)) return RunCreateMenuBar();
  std::string name;
  if (!ReadText(&name)) return 0;
  std::int32_t id = 0;
  if (IsKeyword(kKwId)) {
    NextToken();
    if (!ReadNumber(&id)) return 0;
    if (id < 1 || id > 31) id = 0;  // only the standard menus' ids are taken
  }
  if (!ExpectKeyword(kKwAs)) return 0;
  if (IsKeyword(kKwDefault)) {
    NextToken();
    if (IsCompileMode()) return 1;
    const std::uint32_t menuId = id ? static_cast<std::uint32_t>(id) : FindMenuIdByName(name.c_str(), 0);
    if (!menuId) {
      PostError(4, kMsgUnknownMenu, name.c_str(), nullptr);
      return 0;
    }
    DefineMenu(menuId, nullptr);
    return 1;
  }
  std::vector<std::string> items;
  if (!ParseItemList(&items)) return 0;
  if (IsCompileMode()) return 1;
  std::string text = Escaped(name, 0);
  for (const std::string &item : items) text += ";" + item;
  std::uint32_t menuId = static_cast<std::uint32_t>(id);
  if (!menuId) menuId = FindMenuIdByName(name.c_str(), 1);
  if (!menuId || !DefineMenu(menuId, text.c_str())) {
    PostError(4, kMsgUnknownMenu, name.c_str(), nullptr);
    return 0;
  }
  return 1;
}

int RunAlterMenuBar() {
  NextToken();  // past Bar
  const bool add = IsKeyword(kKwAdd) != 0;
  if (!add && !IsKeyword(kKwRemove)) {
    PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
    return 0;
  }
  NextToken();
  std::vector<std::uint32_t> ids;
  std::vector<std::string> names;
  do {
    std::uint32_t id = 0;
    std::string name;
    const bool byId = IsKeyword(kKwId);
    if (!ParseMenuRef(&id, false, &name)) return 0;
    if (!IsCompileMode() && byId && !MenuNameOf(id, &name)) return 0;
    ids.push_back(id);
    names.push_back(name);
  } while (IsKeyword(kKwComma) && (NextToken(), true));
  if (IsCompileMode()) return 1;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (add) AddMenuItem(0, (")" + names[i]).c_str());
    else RemoveMenuItem(0, ids[i], 0);
  }
  return 1;
}

// Alter Menu Item {handler | ID n} {Check | Uncheck | Enable | Disable | Text t | Calling h | As m}.
int RunAlterMenuItem() {
  NextToken();  // past Item
  std::uint32_t command = 0, itemId = 0;
  if (IsKeyword(kKwId)) {
    NextToken();
    std::int32_t n = 0;
    if (!ReadNumber(&n)) return 0;
    itemId = static_cast<std::uint16_t>(n);
  } else if (!ParseCallingClause(&command)) {
    return 0;
  }
  struct Change {
    int op;  // 1..5 as the command states take them; 6 calling, 7 as
    std::string text;
  };
  std::vector<Change> changes;
  for (;;) {
    if (IsKeyword(kKwCheck) || IsKeyword(kKwUncheck) || IsKeyword(kKwEnable) || IsKeyword(kKwDisable)) {
      const int op = IsKeyword(kKwEnable) ? 1 : IsKeyword(kKwDisable) ? 2 : IsKeyword(kKwCheck) ? 3 : 4;
      NextToken();
      changes.push_back({op, ""});
    } else if (IsKeyword(kKwText)) {
      NextToken();
      std::string text;
      if (!ReadText(&text)) return 0;
      if (text.size() > 80) {
        // Cut to 80 bytes, never inside a character.
        std::size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
      }
      // The text is shown as written: its ")", ";", "?" and "~" are no item grammar.
      changes.push_back({5, Escaped(text, 0)});
    } else if (IsKeyword(kKwCalling)) {
      NextToken();
      std::uint32_t newCommand = kNoCommand;
      if (!ParseCallingClause(&newCommand)) return 0;
      changes.push_back({6, std::string(")").append(std::to_string(newCommand))});
    } else if (IsKeyword(kKwAs)) {
      NextToken();
      std::string name;
      if (!ReadText(&name)) return 0;
      if (!IsCompileMode() && !FindMenuIdByName(name.c_str(), 0)) {
        PostError(4, kMsgUnknownMenu, name.c_str(), nullptr);
        return 0;
      }
      changes.push_back({7, ")" + name});
    } else {
      break;
    }
  }
  if (changes.empty()) {
    PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
    return 0;
  }
  if (IsCompileMode()) return 1;
  const int mode = itemId ? 2 : 1;
  const std::uint32_t id = itemId ? itemId : command;
  for (const Change &c : changes) {
    if (c.op <= 5) AlterMenuItemState(mode, id, c.text.c_str(), c.op);
    else AlterMenuItem(itemId ? 0 : command, static_cast<std::uint16_t>(itemId), c.text.c_str());
  }
  return 1;
}

int RunAlterMenuStatement(int) {
  NextToken();  // past Menu
  if (IsKeyword(kKwBar)) return RunAlterMenuBar();
  if (IsKeyword(kKwItem)) return RunAlterMenuItem();
  std::uint32_t menuId = 0;
  std::string name;
  const bool byId = IsKeyword(kKwId);
  // Add creates the menu of a name not known yet; the name is looked up after the word.
  if (byId) {
    if (!ParseMenuRef(&menuId)) return 0;
  } else if (!ReadText(&name)) {
    return 0;
  }
  const bool add = IsKeyword(kKwAdd) != 0;
  if (!add && !IsKeyword(kKwRemove)) {
    PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
    return 0;
  }
  NextToken();
  if (add) {
    std::vector<std::string> items;
    if (!ParseItemList(&items)) return 0;
    if (IsCompileMode()) return 1;
    if (!byId) menuId = FindMenuIdByName(name.c_str(), 1);
    if (!menuId || (byId && !FindMenuRecord(menuId))) {
      PostError(4, kMsgUnknownMenu, byId ? std::to_string(menuId).c_str() : name.c_str(), nullptr);
      return 0;
    }
    for (const std::string &item : items) AddMenuItem(menuId, item.c_str());
    return 1;
  }
  // Remove: items by ID, by handler (command), or the items opening a sub-menu.
  struct Entry {
    std::uint32_t id;
    int byItemId;
  };
  std::vector<Entry> entries;
  do {
    if (IsKeyword(kKwId)) {
      NextToken();
      std::int32_t n = 0;
      if (!ReadNumber(&n)) return 0;
      entries.push_back({static_cast<std::uint16_t>(n), 1});
    } else if (CurrentToken() && IsStringTag(CurrentToken()->tag)) {
      std::string sub;
      if (!ReadText(&sub)) return 0;
      std::uint32_t subId = 0;
      if (!IsCompileMode() && !(subId = FindMenuIdByName(sub.c_str(), 0))) {
        PostError(4, kMsgUnknownMenu, sub.c_str(), nullptr);
        return 0;
      }
      entries.push_back({subId, 0});
    } else {
      std::uint32_t command = 0;
      if (AtEnd()) {
        PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
        return 0;
      }
      if (!ParseCallingClause(&command)) return 0;
      entries.push_back({command, 0});
    }
  } while (IsKeyword(kKwComma) && (NextToken(), true));
  if (IsCompileMode()) return 1;
  if (!byId && !(menuId = FindMenuIdByName(name.c_str(), 0))) {
    PostError(4, kMsgUnknownMenu, name.c_str(), nullptr);
    return 0;
  }
  for (const Entry &e : entries) RemoveMenuItem(menuId, e.id, e.byItemId);
  return 1;
}

// Menu Bar {Show | Hide}.
int RunMenuStatement(int) {
  NextToken();  // past Menu
  if (!ExpectKeyword(kKwBar)) return 0;
  const bool show = IsKeyword(kKwShow) != 0;
  if (!show && !IsKeyword(kKwHide)) {
    PostError(4, kMsgUnexpectedWord, Word().c_str(), nullptr);
    return 0;
  }
  NextToken();
  if (IsCompileMode()) return 1;
  RebuildMenuBar(show ? 1 : 0);
  return 1;
}

}  // namespace

int ParseCallingClause(std::uint32_t *command) {
  *command = kNoCommand;
  if (AtEnd()) {
    PostError(4, kMsgCallingAtEnd, nullptr, nullptr);
    return 0;
  }
  if (IsKeyword(kKwDde) || IsKeyword(kKwOle)) {
    // A handler another application serves: DDE server, topic, or an automation client's
    // method. Each clause takes a command of its own.
    const int kind = IsKeyword(kKwDde) ? kOutsideCallbackDde : kOutsideCallbackOle;
    NextToken();
    std::string first, second;
    if (!ReadText(&first)) return 0;
    if (kind == kOutsideCallbackDde && (!ExpectKeyword(kKwComma) || !ReadText(&second))) return 0;
    if (IsCompileMode()) return 1;
    std::uint16_t id = 0;
    if (!RegisterOutsideCallback(kind, first, second, &id)) {
      PostError(4, kMsgTooManyCommands, nullptr, nullptr);
      return 0;
    }
    *command = id;
    return 1;
  }
  if (IsNumberToken()) {
    std::int32_t n = 0;
    if (!ReadNumber(&n)) return 0;
    *command = static_cast<std::uint16_t>(n);
    return 1;
  }
  const Token *t = CurrentToken();
  std::string name = Word();
  if (t && IsStringTag(t->tag))
    if (const char *text = GetValueString(t)) name = text;
  std::uint32_t offset = 0;
  ProgramContext *program = CurrentProgram();
  if (!program || !FindProgramProcedure(program, name.c_str(), &offset)) {
    PostError(4, kMsgUnknownProcedure, name.c_str(), nullptr);
    SkipToNextStatement();
    return 0;
  }
  NextToken();
  if (IsCompileMode()) return 1;
  if (!CommandOfProcedure(program, offset, command)) {
    PostError(4, kMsgUnknownProcedure, name.c_str(), nullptr);
    return 0;
  }
  return 1;
}

void InstallButtonPadStatements();

void InstallMenuStatements() {
  InstallButtonPadStatements();
  const int checked = kHandlerParsesInCompileMode;
  RegisterStatementHandler(kDispatchCreate, kKwMenu, RunCreateMenuStatement, checked);
  RegisterStatementHandler(kDispatchAlter, kKwMenu, RunAlterMenuStatement, checked);
  RegisterStatementHandler(kDispatchMain, kKwMenu, RunMenuStatement, checked);
}

}  // namespace cv
