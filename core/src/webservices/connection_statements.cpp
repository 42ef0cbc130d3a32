// The connection statements of the web services:
//   Open Connection Service Geocode [Ravelin | Pinloft] URL url [User user [Password pw]]
//        Into variable [Interactive [On | Off]]         (clauses in any order, each once;
//        without Interactive, a typed statement is interactive and a program's is not)
//   Set Connection number Geocode settings...
//   Close Connection number
// Every clause is read before anything is opened or changed.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "webservices/geocode_connection.h"
#include "language/interpreter/interpreter.h"
#include "webservices/isogram_connection.h"
#include "language/lexer/keywords.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "webservices/service_connections.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"
#include "foundation/units.h"
#include "foundation/message_ids.h"

namespace cv {

// Handlers for Open, Set and Close Connection read their clauses from the shared current token
// into local holders, then act on the connection. The clause parsers advance that token and leave
// it on the first word they do not take, so the calling loop can decide what comes next. In
// compile mode a handler stops once the syntax is accepted. A result of 0 means failure, and the
// holders release what was gathered on whichever path the handler leaves.
void InstallConnectionStatements();

namespace {

// A text clause's value, freed with the holder; a secret is wiped before it is freed.
struct TextClause {
  char *handle = nullptr;
  bool secret = false;
  // The struct owns its handle, so holders are passed by reference; a copy would free the same
  // handle a second time.
  ~TextClause() {
    if (!handle) return;
    if (secret) {
      // Writing through a volatile pointer keeps the compiler from dropping the wipe as dead
      // stores ahead of the free.
      volatile char *p = handle;
      while (*p) *p++ = '\0';
    }
    ffree2(&handle);
  }
  // A missing clause reads as empty text; callers that must tell missing from empty test the
  // handle itself.
  const char *Text() const { return handle ? handle : ""; }
};

// The running program a variable belongs to (none for typed statements).
void *ProgramContext() {
  // The hook may be unset, so it is tested before the call; the result is then null, as for a
  // typed statement.
  const ProgramControlHooks &h = GetProgramControlHooks();
  return (GetRunMode() == kRunModeProgram && h.currentProgram) ? h.currentProgram() : nullptr;
}

// When the statement has run out of tokens the buffer keeps its initial empty string, so error
// messages can use the result without a check.
std::string CurrentTokenText() {
  char text[kTokenBufferSize] = "";
  if (HasCurrentToken()) TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// It quotes the current token, so it must be called before the parser moves past the repeated
// keyword. Callers write "return PostClauseTwice(), 0" to post and fail in one step.
void PostClauseTwice() { PostError(4, kMsgClauseTwice, CurrentTokenText().c_str(), nullptr); }

void PostNoSuchConnection(const char *kind, std::int32_t number) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", number);
  PostError(4, kMsgNoSuchConnection, kind, text);
}

// The first three flags record which clauses were seen, for duplicate and missing checks. The
// defaults stand in for omitted words: a Geocode service that names neither provider counts as
// Ravelin. The value of interactive is replaced before use unless interactiveGiven is set.
struct OpenClauses {
  bool service = false, into = false, interactiveGiven = false;
  int kind = kServiceGeocode;
  bool ravelin = true;
  bool interactive = false;
  TextClause url, user, password;
  Value *array = nullptr;
  Value *slot = nullptr;
  std::uint16_t index = 0;
};

// Entered with Service as the current token, and left on the first token after the URL, User or
// Password text.
int ParseServiceClause(OpenClauses &c) {
  NextToken();  // past Service
  if (IsKeyword(kKwGeocode)) {
    c.kind = kServiceGeocode;
  } else if (IsKeyword(kKwIsogram)) {
    c.kind = kServiceIsogram;
  } else {
    PostError(4, kMsgUnknownServiceKind, CurrentTokenText().c_str(), nullptr);
    return 0;
  }
  NextToken();
  if (IsKeyword(kKwPinloft) || IsKeyword(kKwRavelin)) {
    c.ravelin = IsKeyword(kKwRavelin);
    NextToken();
  }
  if (!ExpectKeyword(kKwUrl) || !ParseTextHandleClause(&c.url.handle, 0)) return 0;
  if (IsKeyword(kKwUser)) {
    // User is refused for Pinloft before its text is read, so the service kind and provider have
    // to be settled first.
    if (!c.ravelin) {
      PostError(4, kMsgPinloftUser, nullptr, nullptr);
      return 0;
    }
    NextToken();
    if (!ParseTextHandleClause(&c.user.handle, 0)) return 0;
    // Password is looked for just after the User text, so it cannot be given without a user or
    // ahead of one.
    if (IsKeyword(kKwPassword)) {
      NextToken();
      // Marked secret before parsing, so that text already stored is wiped even if the clause then
      // fails.
      c.password.secret = true;
      if (!ParseTextHandleClause(&c.password.handle, 0)) return 0;
    }
  }
  return 1;
}

int RunOpenConnectionStatement(int) {
  NextToken();  // past Connection
  OpenClauses c;
  // One clause is taken per pass, which is what lets them come in any order; the first word that
  // starts none of them ends the loop.
  for (;;) {
    if (IsKeyword(kKwService)) {
      if (c.service) return PostClauseTwice(), 0;
      c.service = true;
      if (!ParseServiceClause(c)) return 0;
    } else if (IsKeyword(kKwInto)) {
      if (c.into) return PostClauseTwice(), 0;
      c.into = true;
      if (!ParseVariableRef(&c.array, &c.slot, &c.index, 0)) return 0;
    } else if (IsKeyword(kKwInteractive)) {
      if (c.interactiveGiven) return PostClauseTwice(), 0;
      c.interactiveGiven = true;
      NextToken();
      c.interactive = ParseOnOff(1) != 0;
    } else {
      break;
    }
  }
  // Required clauses can be checked only after the loop, because either may come last.
  if (!c.service) {
    PostError(4, kMsgNoServiceClause, nullptr, nullptr);
    return 0;
  }
  if (!c.into) {
    PostError(4, kMsgNoIntoVariable, nullptr, nullptr);
    return 0;
  }
  // While compiling, the syntax and required clauses have been checked, but no connection is
  // opened and no variable is assigned.
  if (IsCompileMode()) return 1;
  // Without an Interactive clause a statement typed by the user (the statement window, a
  // terminal or a batch run's input) may ask for the login a server wants; a running program
  // is not interrupted by one.
  if (!c.interactiveGiven) c.interactive = GetRunMode() != kRunModeProgram;
  // Null tells the open call that no User or Password clause was given, which differs from a
  // clause holding empty text.
  const char *user = c.user.handle ? c.user.Text() : nullptr;
  const char *password = c.password.handle ? c.password.Text() : nullptr;
  const std::int32_t number = c.kind == kServiceIsogram
                                  ? OpenIsogramConnection(c.url.Text(), user, password, c.interactive)
                                  : OpenGeocodeConnection(c.url.Text(), user, password, c.ravelin, c.interactive);
  Value v{};
  v.tag = kTagInteger;
  v.u.integer = number;
  // The number is stored before it is tested, so a failed open leaves 0 in the variable and not
  // the number of an earlier connection.
  const int stored = AssignVariableValue(c.array, c.index, ProgramContext(), 235, kOpStatementVariable, &v);
  if (!number) {
    PostError(4, kMsgConnectionNotOpened, nullptr, nullptr);
    return 0;
  }
  return stored;
}

// The geocoding settings of Set Connection, each as a code and its value.
struct OptionList {
  std::vector<GeocodeOption> list;
  // Values still in the list are freed here, so a parser can return in the middle of a clause
  // without cleaning up what it added.
  ~OptionList() {
    for (GeocodeOption &o : list) FreeValue(&o.value);
  }
  void Flag(int code, bool on) {
    GeocodeOption o{code, Value{}};
    o.value.tag = kTagLogical;
    o.value.u.logical = on ? 1 : 0;
    list.push_back(o);
  }
  void Integer(int code, std::int32_t n) {
    GeocodeOption o{code, Value{}};
    o.value.tag = kTagInteger;
    o.value.u.integer = n;
    list.push_back(o);
  }
  // The value is narrowed to 16 bits. The callers pass dictionary choices from 1 to 5 and unit
  // codes that are already 16-bit, so nothing is lost.
  void Small(int code, int n) {
    GeocodeOption o{code, Value{}};
    o.value.tag = kTagSmallInt;
    o.value.u.smallInt = static_cast<std::int16_t>(n);
    list.push_back(o);
  }
  void Float(int code, double d) {
    GeocodeOption o{code, Value{}};
    SetValueFromDouble(d, kTagFloat, &o.value);
    list.push_back(o);
  }
  // Returns false and adds no entry when the text value cannot be made; null text is stored as an
  // empty string.
  bool Text(int code, const char *text) {
    GeocodeOption o{code, Value{}};
    if (!MakeValue(&o.value, kTagChar, text ? text : "")) return false;
    list.push_back(o);
    return true;
  }
};

struct FieldWord {
  unsigned keyword;
  int code;
};

const FieldWord kMatchWords[] = {
    {kKwStreetname, 1},         {kKwStreetnumber, 2},       {kKwMunicipality, 3},
    {kKwMunicipalitysubdivision, 4}, {kKwCountrysubdivision, 5}, {kKwCountrysecondarysubdivision, 6},
    {kKwPostalcode, 7},         {kKwAll, 8},
};

// Each item is a field word with its On or Off. "Match Postalcode Off, Municipality On" adds code
// 7 as false, then code 3 as true. Repeating a field adds a second entry, since the duplicate
// check covers whole clauses and not their items.
int ParseMatchItems(OptionList &o) {
  do {
    NextToken();  // past Match or the comma
    // Zero means that no word matched, so no row of the table may use it as a code.
    int code = 0;
    for (const FieldWord &w : kMatchWords)
      if (IsKeyword(w.keyword)) code = w.code;
    if (!code) {
      PostError(4, kMsgUnrecognizedWord, CurrentTokenText().c_str(), nullptr);
      return 0;
    }
    NextToken();
    o.Flag(code, ParseOnOff(1) != 0);
  } while (IsKeyword(kKwComma));
  return 1;
}

int ParseFallbackItems(OptionList &o) {
  do {
    NextToken();
    // Postalcode has code 12 here but 7 under Match, so this clause cannot share the Match table.
    int code = IsKeyword(kKwGeographic) ? 11 : IsKeyword(kKwPostalcode) ? 12 : 0;
    if (!code) {
      PostError(4, kMsgUnrecognizedWord, CurrentTokenText().c_str(), nullptr);
      return 0;
    }
    NextToken();
    o.Flag(code, ParseOnOff(1) != 0);
  } while (IsKeyword(kKwComma));
  return 1;
}

// The five choices become one number under code 9: All 1, Address 2, User 3, Prefer Address 4 and
// Prefer User 5. Prefer followed by another word leaves 0 and gets the same error as an unknown
// choice.
int ParseDictionary(OptionList &o) {
  NextToken();
  int value = 0;
  if (IsKeyword(kKwAll)) value = 1;
  else if (IsKeyword(kKwAddress)) value = 2;
  else if (IsKeyword(kKwUser)) value = 3;
  else if (IsKeyword(kKwPrefer)) {
    NextToken();
    value = IsKeyword(kKwAddress) ? 4 : IsKeyword(kKwUser) ? 5 : 0;
  }
  if (!value) {
    PostError(4, kMsgBadDictionary, nullptr, nullptr);
    return 0;
  }
  NextToken();
  o.Small(9, value);
  return 1;
}

// An item gives two entries, the distance and then its unit: codes 13 and 14 for Center, 15 and 16
// for End. "Center 7 Units" with a unit name stores 7.0 under 13 and the unit's code under 14.
int ParseOffsetItems(OptionList &o) {
  do {
    NextToken();
    const bool center = IsKeyword(kKwCenter);
    if (!center && !IsKeyword(kKwEnd)) {
      ReportSyntaxError(kKwCenter);
      return 0;
    }
    NextToken();
    double distance = 0;
    if (!ParseDoubleClause(&distance)) return 0;
    if (!IsKeyword(kKwUnits)) {
      PostError(4, kMsgUnitsMissing, nullptr, nullptr);
      return 0;
    }
    NextToken();
    std::int16_t unit = 0;
    if (!ParseUnitName(kUnitKindDistance, &unit, 0)) return 0;
    // Both entries are added after the unit has parsed, so a distance does not enter the list
    // without its unit.
    o.Float(center ? 13 : 15, distance);
    o.Small(center ? 14 : 16, unit);
  } while (IsKeyword(kKwComma));
  return 1;
}

int ParseResultCodeItems(OptionList &o) {
  do {
    NextToken();
    if (!ExpectKeyword(kKwMarkmultiple)) return 0;
    o.Flag(18, ParseOnOff(1) != 0);
  } while (IsKeyword(kKwComma));
  return 1;
}

// Name and value are stored as two entries with the same code, name first, so their order in the
// list matters. The first pair uses 101 twice and the second 102 twice, clear of the fixed codes,
// which end at 18.
int ParsePassThroughItems(OptionList &o) {
  int pair = 0;
  do {
    NextToken();
    // Declared inside the loop, so one pair's texts are freed before the next pair is read.
    TextClause name, value;
    if (!ParseTextHandleClause(&name.handle, 0) || !ParseTextHandleClause(&value.handle, 0)) return 0;
    ++pair;
    if (!o.Text(100 + pair, name.Text()) || !o.Text(100 + pair, value.Text())) return 0;
  } while (IsKeyword(kKwComma));
  return 1;
}

// Returns 1 at the first word that starts no setting, leaving it current; the caller decides
// whether an empty list is an error.
int ParseGeocodeOptions(OptionList &o) {
  bool seen[8] = {};
  for (;;) {
    int which = -1;
    int (*parse)(OptionList &) = nullptr;
    if (IsKeyword(kKwMatch)) which = 0, parse = ParseMatchItems;
    else if (IsKeyword(kKwFallback)) which = 1, parse = ParseFallbackItems;
    else if (IsKeyword(kKwDictionary)) which = 2, parse = ParseDictionary;
    else if (IsKeyword(kKwOffset)) which = 3, parse = ParseOffsetItems;
    else if (IsKeyword(kKwBatch)) which = 4;
    else if (IsKeyword(kKwMixedcase)) which = 5;
    else if (IsKeyword(kKwResultcode)) which = 6, parse = ParseResultCodeItems;
    else if (IsKeyword(kKwPassthrough)) which = 7, parse = ParsePassThroughItems;
    // Past this point which is 0 to 7, within seen. Numbers 4 and 5 have no parse function and are
    // handled inline below; a new clause needs either a function or a branch of its own, and room
    // in seen.
    if (which < 0) return 1;
    if (seen[which]) return PostClauseTwice(), 0;
    seen[which] = true;
    if (which == 4) {
      NextToken();
      std::int32_t size = 0;
      if (!ExpectKeyword(kKwSize) || !ParseLongClause(&size)) return 0;
      o.Integer(10, size);
    } else if (which == 5) {
      NextToken();
      o.Flag(17, ParseOnOff(1) != 0);
    } else if (!parse(o)) {
      return 0;
    }
  }
}

// The isogram settings of Set Connection, each as a code and its value.
struct IsogramOptionList {
  std::vector<IsogramOption> list;
  ~IsogramOptionList() {
    for (IsogramOption &o : list) FreeValue(&o.value);
  }
  void Flag(int code, bool on) {
    IsogramOption o{code, Value{}};
    o.value.tag = kTagLogical;
    o.value.u.logical = on ? 1 : 0;
    list.push_back(o);
  }
  void Number(int code, double d) {
    IsogramOption o{code, Value{}};
    SetValueFromDouble(d, kTagFloat, &o.value);
    list.push_back(o);
  }
};

// Settings follow one another without commas, each with its own keyword. Flags come from the
// table; the rest take a number, and two of those also require units.
int ParseIsogramOptions(IsogramOptionList &o) {
  static const struct {
    unsigned keyword;
    int code;
  } kFlags[] = {{kKwBanding, kIsoOptBanding},           {kKwMajorroadsonly, kIsoOptMajorRoadsOnly},
                {kKwReturnholes, kIsoOptReturnHoles},   {kKwMajorpolygononly, kIsoOptMajorPolygonOnly},
                {kKwPointsonly, kIsoOptPointsOnly}};
  // Indexed by the setting's own code, so codes reached by a keyword must lie between 1 and 15; 0
  // is kept for "no match".
  bool seen[16] = {};
  for (;;) {
    int code = 0;
    for (const auto &f : kFlags)
      if (IsKeyword(f.keyword)) code = f.code;
    if (!code) {
      if (IsKeyword(kKwMaxoffroaddistance)) code = kIsoOptOffRoad;
      else if (IsKeyword(kKwSimplificationfactor)) code = kIsoOptSimplification;
      else if (IsKeyword(kKwDefaultambientspeed)) code = kIsoOptSpeed;
      else if (IsKeyword(kKwDefaultpropagationfactor)) code = kIsoOptPropagation;
      else if (IsKeyword(kKwBatch)) code = kIsoOptBatchSize;
      else return 1;
    }
    if (seen[code]) return PostClauseTwice(), 0;
    seen[code] = true;
    NextToken();
    // The batch size is read as a whole number but stored as a float, like the other numeric
    // isogram settings.
    if (code == kIsoOptBatchSize) {
      std::int32_t size = 0;
      if (!ExpectKeyword(kKwSize) || !ParseLongClause(&size)) return 0;
      o.Number(code, size);
      continue;
    }
    bool flag = false;
    for (const auto &f : kFlags) flag = flag || f.code == code;
    if (flag) {
      o.Flag(code, ParseOnOff(1) != 0);
      continue;
    }
    double value = 0;
    if (!ParseDoubleClause(&value)) return 0;
    o.Number(code, value);
    // These two settings mean nothing without units, so Units is required after the number. An
    // ambient speed also needs Per and a time unit: "30 Units" a distance unit "Per" a time unit
    // adds three entries, for the number, the distance unit and the time unit.
    if (code == kIsoOptOffRoad || code == kIsoOptSpeed) {
      if (!IsKeyword(kKwUnits)) {
        PostError(4, kMsgUnitsMissing, nullptr, nullptr);
        return 0;
      }
      NextToken();
      std::int16_t unit = 0;
      if (!ParseUnitName(kUnitKindDistance, &unit, 0)) return 0;
      o.Number(code == kIsoOptOffRoad ? kIsoOptOffRoadUnits : kIsoOptSpeedUnits, unit);
      if (code == kIsoOptSpeed) {
        if (!ExpectKeyword(kKwPer)) return 0;
        std::int16_t time = 0;
        if (!ParseUnitName(kUnitKindSpecial, &time, 0)) return 0;
        o.Number(kIsoOptSpeedPer, time);
      }
    }
  }
}

// Called with the token after Isogram current. An empty list is refused before the compile check,
// so that mistake shows up at compile time.
int SetIsogramOptions(std::int32_t number) {
  IsogramOptionList options;
  if (!ParseIsogramOptions(options)) return 0;
  if (options.list.empty()) {
    PostError(4, kMsgNoSettings, nullptr, nullptr);
    return 0;
  }
  if (IsCompileMode()) return 1;
  // Whether the number names an open isogram connection can be known only when the statement runs,
  // so this follows the compile check.
  if (!GetIsogramConnection(number)) {
    PostNoSuchConnection("Isogram", number);
    return 0;
  }
  return SetIsogramConnectionOptions(number, options.list) ? 1 : 0;
}

// The kind word after the number selects which settings grammar applies; it does not look the
// connection up, so a number of the wrong kind is reported after the settings have parsed.
int RunSetConnectionStatement(int) {
  NextToken();  // past Connection
  std::int32_t number = 0;
  if (!ParseLongClause(&number)) return 0;
  const bool geocode = IsKeyword(kKwGeocode);
  if (!geocode && !IsKeyword(kKwIsogram)) {
    PostError(4, kMsgUnknownServiceKind, CurrentTokenText().c_str(), nullptr);
    return 0;
  }
  NextToken();
  if (!geocode) return SetIsogramOptions(number);
  OptionList options;
  if (!ParseGeocodeOptions(options)) return 0;
  if (options.list.empty()) {
    PostError(4, kMsgNoSettings, nullptr, nullptr);
    return 0;
  }
  if (IsCompileMode()) return 1;
  // The connection is looked up before the settings are handed over, so a wrong number gets its
  // own message.
  if (!GetGeocodeConnection(number)) {
    PostNoSuchConnection("Geocode", number);
    return 0;
  }
  return SetGeocodeConnectionOptions(number, options.list) ? 1 : 0;
}

// No kind is given in this statement, so the close goes by number alone, through the call shared
// by the service kinds.
int RunCloseConnectionStatement(int) {
  NextToken();  // past Connection
  std::int32_t number = 0;
  if (!ParseLongClause(&number)) return 0;
  if (IsCompileMode()) return 1;
  if (!CloseServiceConnection(number)) {
    // A connection of any service's (the kind it would have is not known).
    PostNoSuchConnection("service", number);
    return 0;
  }
  return 1;
}

}  // namespace

// The handlers are registered to be called while compiling as well, so each must test
// IsCompileMode itself between parsing and acting.
void InstallConnectionStatements() {
  RegisterStatementHandler(kDispatchOpen, kKwConnection, RunOpenConnectionStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchSet, kKwConnection, RunSetConnectionStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchClose, kKwConnection, RunCloseConnectionStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
