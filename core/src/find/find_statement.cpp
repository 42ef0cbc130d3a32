// The Find statement:
//   Find Using table (column) [Refine Using table (column)] [Options ...]
//   Find Options ...
//   Find address [, refine] [Interactive]
// The first two forms remember the table, column and options the Find command and later
// statements search with; the third searches and reports in CommandInfo: 1 X, 2 Y (the
// current coordinate system), 3 the result code, 4 the row found.
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "statements/command_info/command_info.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "find/find_engine.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// The options a statement wrote; the others keep their remembered values.
struct OptionClauses {
  // -1 marks a switch the statement did not write, while 0 and 1 are Off and On, so StoreOptions
  // can skip the untouched ones.
  int abbrs = -1, otherBdy = -1, closestAddr = -1, closestObj = -1;
  bool symbolSet = false;
  SymbolStyle symbol{};
  bool offsetSet = false;
  // Held in 32 bits, wider than the 16-bit setting, so that CheckOptions sees the number as
  // written before StoreOptions narrows it.
  std::int32_t offset = 0;
  std::int16_t offsetUnits = 3;
  // 0 means no Inset was written. Percent and distance share the inset field, so this tells which
  // range applies and which setting receives the number.
  int insetKind = 0;  // 1 percent, 2 distance
  std::int32_t inset = 0;
  std::int16_t insetUnits = 3;
};

// Owns the text ParseTextHandle hands over and releases it on every return path, including a
// syntax error halfway through the search form.
struct TextHandle {
  char *text = nullptr;
  ~TextHandle() { ffree2(&text); }
};

// On/Off after an option word; a missing one means On.
int ReadSwitch() {
  NextToken();
  if (IsKeyword(kKwOn)) {
    NextToken();
    return 1;
  }
  if (IsKeyword(kKwOff)) {
    NextToken();
    return 0;
  }
  // The token is left unread for the caller's loop. In "Abbrs OtherBdy Off", Abbrs finds OtherBdy
  // here and returns 1, then OtherBdy reads its own Off and returns 0.
  return 1;
}

// Only fills the clause record and touches no settings, so it can run in compile mode. Returns 1
// when there is no Options word at all, and 0 on a malformed clause.
int ParseOptions(OptionClauses *o) {
  if (!IsKeyword(kKwOptions)) return 1;
  NextToken();
  // Options may come in any order, and a repeated one overwrites the earlier value. The first
  // token that is not an option word ends the list successfully and stays current.
  for (;;) {
    if (IsKeyword(kKwAbbrs)) {
      o->abbrs = ReadSwitch();
    } else if (IsKeyword(kKwOtherbdy)) {
      o->otherBdy = ReadSwitch();
    } else if (IsKeyword(kKwClosestaddr)) {
      o->closestAddr = ReadSwitch();
    } else if (IsKeyword(kKwClosestobj)) {
      o->closestObj = ReadSwitch();
    } else if (IsKeyword(kKwOffset)) {
      NextToken();
      if (!ParseLongClause(&o->offset)) return 0;
      // Anything but Distance Units after the number ends the statement.
      if (!IsKeyword(kKwDistance)) return 0;
      NextToken();
      if (!IsKeyword(kKwUnits)) {
        ReportSyntaxError(kKwUnits);
        return 0;
      }
      if (!ParseUnitsClause(kUnitKindDistance, &o->offsetUnits)) return 0;
      // Set only once the number and its units have both parsed, so the default units never reach
      // the settings.
      o->offsetSet = true;
    } else if (IsKeyword(kKwInset)) {
      NextToken();
      if (!ParseLongClause(&o->inset)) return 0;
      if (IsKeyword(kKwPercent)) {
        NextToken();
        o->insetKind = 1;
      } else if (IsKeyword(kKwDistance)) {
        NextToken();
        if (!IsKeyword(kKwUnits)) {
          ReportSyntaxError(kKwUnits);
          return 0;
        }
        if (!ParseUnitsClause(kUnitKindDistance, &o->insetUnits)) return 0;
        o->insetKind = 2;
      } else {
        return 0;
      }
    } else if (IsKeyword(kKwSymbol)) {
      // No NextToken here, unlike the other options: the clause parser starts with the Symbol word
      // still current.
      if (!ParseSymbolClause(&o->symbol)) return 0;
      o->symbolSet = true;
    } else {
      return 1;
    }
  }
}

// Must run before StoreOptions, whose casts to 16 bits rely on these limits. The inset limit
// depends on its kind: 60 is refused as a percentage, where 50 is the most, but accepted as a
// distance.
int CheckOptions(const OptionClauses &o) {
  if (o.offsetSet && (o.offset < 0 || o.offset > 32767)) {
    PostError(4, kMsgFindOffsetRange, nullptr, nullptr);
    return 0;
  }
  if (o.insetKind == 2 && (o.inset < 0 || o.inset > 32767)) {
    PostError(4, kMsgFindOffsetRange, nullptr, nullptr);
    return 0;
  }
  if (o.insetKind == 1 && (o.inset < 0 || o.inset > 50)) {
    PostError(4, kMsgFindInsetRange, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// Changes only what the statement wrote. "Options Inset 10 Percent" sets insetPercent to 10 and
// clears insetIsDistance, leaving the remembered distance and its units as they were.
void StoreOptions(const OptionClauses &o, FindSettings *s) {
  if (o.abbrs >= 0) s->abbrs = static_cast<std::uint16_t>(o.abbrs);
  if (o.otherBdy >= 0) s->otherBdy = static_cast<std::uint16_t>(o.otherBdy);
  if (o.closestAddr >= 0) s->closestAddr = static_cast<std::uint16_t>(o.closestAddr);
  if (o.closestObj >= 0) s->closestObj = static_cast<std::uint16_t>(o.closestObj);
  if (o.symbolSet) {
    s->symbol = o.symbol;
    s->symbolSet = 1;
  }
  if (o.offsetSet) {
    s->offset = static_cast<std::int16_t>(o.offset);
    s->offsetUnits = o.offsetUnits;
  }
  if (o.insetKind == 1) {
    s->insetPercent = static_cast<std::int16_t>(o.inset);
    s->insetIsDistance = 0;
  } else if (o.insetKind == 2) {
    s->insetDistance = static_cast<std::int16_t>(o.inset);
    s->insetUnits = o.insetUnits;
    s->insetIsDistance = 1;
  }
  // The placement is kept with the preferences, where the Find command and the options
  // dialogs read it too.
  if (o.offsetSet || o.insetKind) StoreFindPlacementPreferences(*s);
}

// "(" column ")" of a table named; the column's index in *column (compile mode: -1).
int ParseColumnOf(char column[kTableNameSize]) {
  // Copies out just the name; the index is found later by LookUpColumn, once the table is known to
  // be open.
  if (!ExpectKeyword(kKwOpenParen) || !ParseTableName(column)) return 0;
  return ExpectKeyword(kKwCloseParen);
}

// Sets *table only on success. A seamless table is refused as the main search table but allowed
// for refining; both kinds need a table source record.
int LookUpTable(const char *name, TableRecord **table, bool refine) {
  TableRecord *t = nullptr;
  if (!FindOpenTable(name, nullptr, &t) || !t) {
    // Drops whatever the failed lookup posted, so the error reported is the one naming the table.
    ClearErrors();
    PostTableNotOpen(kMsgTableNotOpen, name);
    return 0;
  }
  if (!refine && t->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, name, nullptr);
    return 0;
  }
  if (!GetTableSourceRecord(t)) {
    PostError(4, kMsgFindNotMappable, name, nullptr);
    return 0;
  }
  *table = t;
  return 1;
}

// With plain set, the column's expression must be a single column reference, so a computed column
// is refused. The refine column is looked up without this demand.
int LookUpColumn(TableRecord *table, const char *name, bool plain, int *index) {
  int c = -1;
  if (!FindColumn(table, name, &c) || c < 0 || c >= table->columnCount) {
    ClearErrors();
    PostError(4, kMsgColumnNotFound, name, table->name);
    return 0;
  }
  if (plain) {
    // Both outputs are discarded; only whether the call succeeds matters.
    void *reference = nullptr;
    std::uint8_t column = 0;
    if (!GetSingleColumnRef(static_cast<const ExpressionCode *>(table->columns[c].code), &reference, &column)) {
      PostError(4, kMsgFindNotPlainColumn, name, nullptr);
      return 0;
    }
  }
  *index = c;
  return 1;
}

// Works in three stages: parse everything, resolve and check everything, then store. A statement
// that fails therefore leaves the remembered settings unchanged.
int RunSetUpForm() {
  NextToken();  // past Using
  char tableName[kTableNameSize] = "", columnName[kTableNameSize] = "";
  char refineName[kTableNameSize] = "", refineColumnName[kTableNameSize] = "";
  bool refine = false;
  if (!ParseTableName(tableName) || !ParseColumnOf(columnName)) return 0;
  if (IsKeyword(kKwRefine)) {
    NextToken();
    if (!ExpectKeyword(kKwUsing) || !ParseTableName(refineName) || !ParseColumnOf(refineColumnName)) return 0;
    refine = true;
  }
  OptionClauses options;
  if (!ParseOptions(&options)) return 0;
  // Compiling checks syntax only, as the tables need not be open until the statement runs.
  if (IsCompileMode()) return 1;
  TableRecord *table = nullptr, *refineTable = nullptr;
  int column = -1, refineColumn = -1;
  if (!LookUpTable(tableName, &table, false) || !LookUpColumn(table, columnName, true, &column)) return 0;
  if (refine && (!LookUpTable(refineName, &refineTable, true) ||
                 !LookUpColumn(refineTable, refineColumnName, false, &refineColumn)))
    return 0;
  if (!CheckOptions(options)) return 0;
  FindSettings &s = RememberedFindSettings();
  // Names are taken from the table and column records found, not from the statement's own text.
  strcpyn(s.table, table->name, sizeof s.table);
  s.column = column;
  strcpyn(s.columnName, table->columns[column].name, sizeof s.columnName);
  if (refine) {
    strcpyn(s.refineTable, refineTable->name, sizeof s.refineTable);
    s.refineColumn = refineColumn;
    strcpyn(s.refineColumnName, refineTable->columns[refineColumn].name, sizeof s.refineColumnName);
  } else {
    // Leaving out Refine forgets an earlier refining table, whereas options left out keep their
    // values.
    s.refineTable[0] = '\0';
    s.refineColumn = -1;
    s.refineColumnName[0] = '\0';
  }
  StoreOptions(options, &s);
  return 1;
}

// Changes options without needing a table, so it can run before or after the Using form.
int RunOptionsForm() {
  OptionClauses options;
  if (!ParseOptions(&options)) return 0;
  if (IsCompileMode()) return 1;
  if (!CheckOptions(options)) return 0;
  StoreOptions(options, &RememberedFindSettings());
  return 1;
}

int RunSearchForm() {
  TextHandle address, refine;
  if (!ParseTextHandle(&address.text)) return 0;
  if (IsKeyword(kKwComma)) {
    NextToken();
    if (!ParseTextHandle(&refine.text)) return 0;
  }
  bool interactive = false;
  if (IsKeyword(kKwInteractive)) {
    NextToken();
    interactive = true;
  }
  if (IsCompileMode()) return 1;
  FindRequest request;
  // Fails when there is no usable setup to search with, which is reported as an error rather than
  // as a result code.
  if (!InitFindRequest(&request, 0)) {
    PostError(4, kMsgFindNoSetup, nullptr, nullptr);
    return 0;
  }
  request.matching = 1;
  request.statementMode = 1;
  request.step = 1;
  // A missing text becomes an empty string, and a long one is cut to the request's buffer.
  strcpyn(request.address, address.text ? address.text : "", sizeof request.address);
  strcpyn(request.refineText, refine.text ? refine.text : "", sizeof request.refineText);
  request.interactiveClause = interactive;
  const int found = RunFindSearch(&request);
  DblPoint at{};
  // Without a positive result code the point stays at 0, 0, and that is what CommandInfo then
  // reports.
  if (found && request.resultCode > 0) FoundPointInCurrentCoords(&request, &at);
  // Copied out because the request is freed before the results are published.
  const int code = request.resultCode;
  const std::int32_t row = request.foundRowId;
  FreeFindRequest(&request);
  ClearCommandInfo();
  SetCommandInfo(3, kTagInteger, code);
  SetCommandInfo(1, kTagFloat, at.x);
  SetCommandInfo(2, kTagFloat, at.y);
  SetCommandInfo(4, kTagInteger, static_cast<int>(found ? row : 0));
  SetCommandInfo(0, kTagInteger, 0);
  // An address that is not found is still a successful statement; the program learns of it from
  // the result code and a row of 0.
  return 1;
}

}  // namespace

int RunFindStatement(int) {
  NextToken();  // past Find
  // Using is still the current token when the set-up form starts, and Options when the options
  // form does; each steps past its own word. Anything else is read as an address expression.
  if (IsKeyword(kKwUsing)) return RunSetUpForm();
  if (IsKeyword(kKwOptions)) return RunOptionsForm();
  return RunSearchForm();
}

}  // namespace cv
