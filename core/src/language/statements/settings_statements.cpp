// The settings statements: Set Distance/Area/Paper Units, Set CoordSys, Set Buffer,
// Set Combine, Set Date Window, Set Drag Threshold, Set Format and Set Event
// Processing.
#include <cmath>
#include <cstring>
#include <string>

#include "language/clauses/clause_parsers.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "language/lexer/token.h"

namespace cv {

namespace {

// Each handler steps past the word that selected it, parses its clauses and, in compile mode,
// returns before changing any setting, so checking a text leaves the session as it was. When the
// statement really runs, the result goes to the variables below, to the units or format settings
// in force, or through the program-control hooks to other layers. Handlers answer 1 on success and
// 0 on failure. The getters at the end give other code the kept values, and
// InstallSettingsStatements must run before the interpreter can reach any handler.
constexpr int kEngineVersion = 950;

int g_dragThreshold = 0;
int g_bufferVersion[2] = {kEngineVersion, kEngineVersion};  // buffer engine, spherical
int g_combineVersion = kEngineVersion;
// Tells "never set" apart from a coordinate system whose fields happen to be zero.
bool g_hasSessionCoordSys = false;
CoordSys g_sessionCoordSys;

// Returns a string by value, so its c_str() stays valid for the whole PostError call it is passed
// to.
std::string CurrentWord() {
  char text[kMaxWordLength + 2];
  TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// Set Distance Units, Set Area Units, Set Paper Units: the second word is current.
int RunSetUnitsStatement(int argument) {
  // Any word other than Distance and Area counts as Paper, so a further word registered for this
  // handler needs its own case here.
  int kind = argument == kKwDistance ? kUnitKindDistance
             : argument == kKwArea   ? kUnitKindArea
                                     : kUnitKindPaper;
  NextToken();
  if (!ExpectKeyword(kKwUnits)) return 0;
  std::int16_t unit = 0;
  if (!ParseUnitName(kind, &unit, 0)) return 0;
  if (IsCompileMode()) return 1;
  // The old unit and the session flag are both read before the change, since the old unit is gone
  // once SetUnitsInForce has run.
  const int before = GetUnitsInForce(kind);
  const bool session = SessionUnitsInForce() != 0;
  SetUnitsInForce(kind, unit);
  // Listeners hear only of session units that really changed: setting the same unit again, or
  // setting units while the session's are not in force, notifies nobody.
  if (session && before != unit) SessionUnitsSetListeners().Notify(kind, unit);
  return 1;
}

int RunSetCoordSysStatement(int) {
  NextToken();
  std::int16_t type = 0;
  CoordSys cs{};
  DblRect bounds{};
  if (!ParseCoordSysClause(&type, &cs, &bounds)) return 0;
  if (IsCompileMode()) return 1;
  const ProgramControlHooks &hooks = GetProgramControlHooks();
  // A refusal by the hook ends the statement before the session copy is touched, so the copy keeps
  // the last accepted system.
  if (hooks.applyCoordSys && !hooks.applyCoordSys(&cs)) return 0;
  // The copy kept here answers GetSessionCoordSys for readers below the coordinate-system
  // layer; a program's own Set CoordSys is the program's business.
  if (GetRunMode() != kRunModeProgram) {
    g_sessionCoordSys = cs;
    g_hasSessionCoordSys = true;
  }
  return 1;
}

// A version number for an engine switch. With the objects layer's switches installed the
// number goes there (they take this version, and older numbers as the older engine);
// otherwise only this version's engine exists. A number refused posts 851 with the number
// and the word before it, and leaves the switch as it was.
int ReadEngineVersion(int *slot, int engine) {
  std::int32_t n = 0;
  if (!ParseLongClause(&n)) return 0;
  if (IsCompileMode()) return 1;
  const ProgramControlHooks &hooks = GetProgramControlHooks();
  // With no hook installed, 950 passes and 800 is refused. The slot never keeps an older number as
  // typed: if the hook takes 700, 400 is stored.
  const bool taken = hooks.setEngineVersion ? hooks.setEngineVersion(engine, n) != 0
                                            : n == kEngineVersion;
  if (!taken) {
    PostError(4, kMsgUnknownWordAfter, std::to_string(n).c_str(), KeywordText(kKwVersion));
    return 0;
  }
  *slot = n >= kEngineVersion ? kEngineVersion : 400;
  return 1;
}

int RunSetBufferStatement(int) {
  NextToken();
  // Spherical comes before Version in the statement, so it is looked for first; it selects slot 1
  // and engine 1, the plain form slot 0 and engine 0.
  if (IsKeyword(kKwSpherical)) {
    NextToken();
    if (!ExpectKeyword(kKwVersion)) return 0;
    return ReadEngineVersion(&g_bufferVersion[1], 1);
  }
  if (IsKeyword(kKwVersion)) {
    NextToken();
    return ReadEngineVersion(&g_bufferVersion[0], 0);
  }
  PostError(4, kMsgUnknownWordAfter, CurrentWord().c_str(), KeywordText(kKwSet));
  return 0;
}

int RunSetCombineStatement(int) {
  NextToken();
  if (IsKeyword(kKwVersion)) {
    NextToken();
    return ReadEngineVersion(&g_combineVersion, 2);
  }
  PostError(4, kMsgUnknownWordAfter, CurrentWord().c_str(), KeywordText(kKwSet));
  return 0;
}

int RunSetDateStatement(int) {
  NextToken();
  if (!IsKeyword(kKwWindow)) {
    PostError(4, kMsgUnexpectedWord, CurrentWord().c_str(), nullptr);
    return 0;
  }
  NextToken();
  FormatSettings *settings = GetFormatSettingsInForce();
  // Off is a keyword and not a number, so it has to be handled before the number clause is parsed.
  if (IsKeyword(kKwOff)) {
    NextToken();
    if (!IsCompileMode()) settings->dateWindow = kDateWindowOff;
    return 1;
  }
  std::int16_t n = 0;
  if (!ParseShortClause(&n)) return 0;
  if (IsCompileMode()) return 1;
  // The range is tested only when the statement runs: 0 and 99 are accepted, while 100 passes a
  // compile check and then fails here with the window unchanged.
  if (n < 0 || n > 99) {
    PostError(4, kMsgDateWindowRange, nullptr, nullptr);
    return 0;
  }
  settings->dateWindow = static_cast<std::uint16_t>(n);
  return 1;
}

int RunSetDragStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwThreshold)) return 0;
  double seconds = 0;
  if (!ParseDoubleClause(&seconds)) return 0;
  if (IsCompileMode()) return 1;
  // Written as a negated test so that a NaN also becomes 0; negative numbers do too.
  if (!(seconds > 0)) seconds = 0;
  if (seconds > 2) seconds = 2;
  // Rounding matters because 0.29 * 100 comes out just below 29 in binary; truncation would store
  // 28.
  g_dragThreshold = static_cast<int>(std::lround(seconds * 100));
  return 1;
}

int RunSetFormatStatement(int) {
  NextToken();
  bool date = IsKeyword(kKwDate);
  bool number = !date && IsKeyword(kKwNumber);
  if (!date && !number) {
    PostError(4, kMsgBadFormatWord, CurrentWord().c_str(), nullptr);
    return 0;
  }
  NextToken();
  char *handle = nullptr;
  if (!ParseTextHandle(&handle)) return 0;
  // The text is copied out of the handle first, so the handle is freed on every path that follows,
  // compile mode included.
  std::string text = handle;
  ffree2(&handle);
  if (IsCompileMode()) return 1;
  FormatSettings *settings = GetFormatSettingsInForce();
  if (date) {
    if (StringsEqualNoCase(text.c_str(), LoadResString(kResFormatNeutralDate))) {
      settings->dateFormat = 1;
    } else if (StringsEqualNoCase(text.c_str(), LoadResString(kResFormatLocal))) {
      settings->dateFormat = 0;
    } else {
      PostError(4, kMsgBadDateFormat, text.c_str(), nullptr);
      return 0;
    }
    return 1;
  }
  std::string trimmed = text;
  TrimTrailingSpace(trimmed.data());
  // The trim works on the character buffer, so the string's own length must be brought back to the
  // terminator.
  trimmed.resize(std::strlen(trimmed.c_str()));
  if (StringsEqualNoCase(trimmed.c_str(), LoadResString(kResFormatNeutralNumber))) {
    settings->numberFormat = 1;
  } else if (StringsEqualNoCase(trimmed.c_str(), LoadResString(kResFormatLocal))) {
    settings->numberFormat = 0;
  } else {
    // The message shows the text as typed, trailing blanks included, not the trimmed copy.
    PostError(4, kMsgUnknownNumberFormat, text.c_str(), nullptr);
    return 0;
  }
  return 1;
}

int RunSetEventStatement(int) {
  NextToken();
  if (!ExpectKeyword(kKwProcessing)) return 0;
  int on = 0;
  if (IsKeyword(kKwOn)) {
    on = 1;
  } else if (!IsKeyword(kKwOff)) {
    ReportSyntaxError(kKwOn);
    return 0;
  }
  NextToken();
  const ProgramControlHooks &hooks = GetProgramControlHooks();
  // The hook takes the opposite sense: Processing On passes 0, Off passes 1. Outside a program the
  // statement is still parsed and succeeds, but has no effect.
  if (GetRunMode() == kRunModeProgram && hooks.setEventSuppression && !IsCompileMode())
    hooks.setEventSuppression(on ? 0 : 1);
  return 1;
}

}  // namespace

int GetDragThreshold() { return g_dragThreshold; }
// Any nonzero argument selects the spherical engine's version.
int GetBufferVersion(int spherical) { return g_bufferVersion[spherical ? 1 : 0]; }
int GetCombineVersion() { return g_combineVersion; }

// A null cs just asks whether a system has been set; when the answer is 0, *cs is left untouched.
int GetSessionCoordSys(CoordSys *cs) {
  if (!g_hasSessionCoordSys) return 0;
  if (cs) *cs = g_sessionCoordSys;
  return 1;
}

void InstallSettingsStatements() {
  const struct {
    std::uint16_t keyword;
    StatementHandler handler;
  } handlers[] = {
      {kKwDistance, RunSetUnitsStatement},
      {kKwArea, RunSetUnitsStatement},
      {kKwPaper, RunSetUnitsStatement},
      {kKwCoordsys, RunSetCoordSysStatement},
      {kKwBuffer, RunSetBufferStatement},
      {kKwCombine, RunSetCombineStatement},
      {kKwDate, RunSetDateStatement},
      {kKwDrag, RunSetDragStatement},
      {kKwFormat, RunSetFormatStatement},
      {kKwEvent, RunSetEventStatement},
  };
  // The flag has handlers called in compile mode as well, so a handler added to this table must
  // check IsCompileMode itself before it changes anything.
  for (const auto &h : handlers)
    RegisterStatementHandler(kDispatchSet, h.keyword, h.handler, kHandlerParsesInCompileMode);
}

}  // namespace cv
