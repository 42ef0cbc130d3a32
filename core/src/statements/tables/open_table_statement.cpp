// The Open Table statement: a file, then any of As, Hide, Interactive, ReadOnly, NoIndex,
// DenyWrite, NoSave, Password, View Automatic and the grid modes RAZora and RAZedidu.
//
// A password given here goes to the table engine for the source that needs it and is
// wiped from memory afterwards; the statement echo masks it.
#include <cstdio>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/folder_name_memo.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/table_hooks.h"
#include "tables/table_versions.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// Reads the clauses in whatever order they come into one options record, then hands the path and
// options to the table engine. In compile mode it stops after parsing, so no file is searched for
// or opened. With View Automatic, a successful open is followed by a display step, which asks the
// engine's hooks for a view and gets map views by running further statements built from resource
// texts.
constexpr unsigned kResShowInNewMap = 6263;
constexpr unsigned kResAddToFrontMap = 6283;

void WipeAndFree(char **text) {
  if (text && *text) {
    std::memset(*text, 0, std::strlen(*text));
    ffree2(text);
  }
}

// Matches words the lexer gives as plain identifiers, such as the grid modes, so they need no
// keyword of their own; letter case is ignored.
bool IsIdentifierWord(const char *word) {
  const Token *t = CurrentToken();
  if (!t || t->tag != kTokenIdentifier) return false;
  return StringsEqualNoCase(TokenBuffer(), word) != 0;
}

// The file as found: as given, else in the search folders.
void FindInSearchPaths(char *path) {
  // Both the path as typed and the path with the table extension are tried. If either exists, the
  // path stays as typed, so "roads" is still "roads" when only its table file is there. A failed
  // search also leaves it unchanged, for OpenTableFile to deal with.
  char probe[kMaxPath];
  SetKindExtension(probe, path, kKindTable);
  if (FileExistsAsKind(path, kKindTable) || FileExistsAsKind(probe, kKindTable)) return;
  SearchPaths *paths = CopySearchPaths();
  if (!paths) return;
  char found[kMaxPath];
  if (FindFileInSearchPaths(paths, path, kKindTable, found, sizeof found))
    strcpyt(path, found, kMaxPath);
  FreeSearchPaths(paths);
}

int ShowAutomatically(const char *alias) {
  const TableEngineHooks &h = GetTableEngineHooks();
  TableRecord *t = FindTable(alias);
  // The open has already succeeded by now, so a table that cannot be found means nothing to show,
  // not a failed statement.
  if (!t) return 1;
  int mappable = IsMappableTable(t);
  int choice = h.chooseTableView(t, mappable);
  char statement[256];
  switch (choice) {
    // 16 adds the table to the front map. With no map window it falls through to 2, a new map. A
    // table that cannot be mapped is browsed in both cases.
    case 16:
      if (!mappable) return h.browseTable(alias);
      if (h.hasMapWindow()) {
        std::snprintf(statement, sizeof statement, LoadResString(kResAddToFrontMap), alias);
        if (!RunStatementQuiet(statement, 0)) return 0;
        h.applyDefaultTheme(t, 0);
        return 1;
      }
      [[fallthrough]];
    case 2:
      if (!mappable) return h.browseTable(alias);
      std::snprintf(statement, sizeof statement, LoadResString(kResShowInNewMap), alias);
      if (!RunStatementText(statement, 0)) return 0;
      h.applyDefaultTheme(t, 1);
      return 1;
    case 1:
      return h.browseTable(alias);
    default:
      // Any other choice shows nothing for a mappable table, but still browses one that has no map
      // to offer.
      return mappable ? 1 : h.browseTable(alias);
  }
}

}  // namespace

int RunOpenTableStatement(int) {
  const bool check = IsCompileMode();
  // Cleared so that the lookup after the open cannot return a table left by an earlier statement.
  if (!check) SetLastOpenedTable(nullptr);
  NextToken();  // past "table"
  char *file = nullptr;
  if (!ParseTextHandle(&file)) return 0;
  char path[kMaxPath];
  strcpyt(path, file, sizeof path);
  ffree2(&file);
  char alias[kTableNameSize] = "";
  char *password = nullptr;
  OpenTableOptions o{};
  bool viewAutomatic = false;
  int ok = 1;
  for (;;) {
    if (IsKeyword(kKwAs)) {
      NextToken();
      if (!ParseNewTableName(alias)) {
        ok = 0;
        break;
      }
      // The name's validity is tested only when the statement runs; compile mode accepts what was
      // parsed.
      if (!check && !IsValidName(alias)) {
        PostError(4, kMsgBadName, nullptr, nullptr);
        PostError(4, kMsgNotAName, alias, nullptr);
        ok = 0;
        break;
      }
    } else if (IsKeyword(kKwHide)) {
      NextToken();
      o.hide = 1;
    } else if (IsKeyword(kKwInteractive)) {
      NextToken();
      o.interactive = 1;
    } else if (IsKeyword(kKwReadonly)) {
      NextToken();
      o.readOnly = 1;
    } else if (IsKeyword(kKwNoindex)) {
      NextToken();
      o.noIndex = 1;
    } else if (IsKeyword(kKwDenywrite)) {
      NextToken();
      o.denyWrite = 1;
    } else if (IsKeyword(kKwNosave)) {
      NextToken();
      o.noSave = 1;
    } else if (IsKeyword(kKwPassword)) {
      NextToken();
      // A repeated Password clause replaces the earlier one, whose text is wiped before the
      // pointer is reused.
      WipeAndFree(&password);
      if (!ParseTextHandle(&password)) {
        ok = 0;
        break;
      }
      // At most 259 characters are kept, with the terminator at index 259.
      if (std::strlen(password) > 259) password[259] = 0;
    } else if (IsKeyword(kKwView)) {
      NextToken();
      if (!IsKeyword(kKwAutomatic)) {
        char word[64];
        TokenText(CurrentToken(), word, sizeof word);
        PostError(4, kMsgUnexpectedWord, word, nullptr);
        ok = 0;
        break;
      }
      NextToken();
      viewAutomatic = true;
    } else if (IsIdentifierWord("razora")) {
      NextToken();
      o.gridKind = 1;
    } else if (IsIdentifierWord("razedidu")) {
      NextToken();
      o.gridKind = 2;
    } else {
      // An unknown word ends the clauses without an error and stays the current token.
      break;
    }
  }
  if (ok && check) {
    WipeAndFree(&password);
    return 1;
  }
  if (ok) {
    // The statement's paths are all made from one working folder.
    BeginWorkingFolderMemo();
    FindInSearchPaths(path);
    // Null, not an empty string, tells the engine that no As name was given.
    o.alias = alias[0] ? alias : nullptr;
    // The options only borrow this buffer, so it must outlive OpenTableFile; it is released after
    // the call, whether or not the open worked.
    o.password = password;
    ok = OpenTableFile(path, &o);
    EndWorkingFolderMemo();
  }
  WipeAndFree(&password);
  if (!ok) return 0;
  if (!viewAutomatic) return 1;
  char shown[kTableNameSize];
  if (alias[0]) {
    strcpyn(shown, alias, sizeof shown);
  } else {
    TableRecord *last = GetLastOpenedTable();
    if (!last) return 1;
    strcpyn(shown, last->name, sizeof shown);
  }
  return ShowAutomatically(shown);
}

}  // namespace cv
