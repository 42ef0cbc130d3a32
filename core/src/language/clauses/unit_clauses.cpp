// Unit clauses, and the current units of the session.
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "foundation/mbstring.h"
#include "foundation/units.h"

namespace cv {

namespace {

// Paper, distance, area: inches, miles, square miles.
std::int16_t g_sessionUnits[3] = {kUnitInch, kUnitMile, kUnitSqMile};

// Chooses the running program's units when the hook supplies them, else the session's. The array
// itself is returned, so SetUnitsInForce changes whichever set is in force.
std::int16_t *UnitsInForce() {
  const ClauseHooks &hooks = GetClauseHooks();
  if (hooks.programUnits) {
    std::int16_t *program = hooks.programUnits();
    if (program) return program;
  }
  return g_sessionUnits;
}

ListenerList<int, int> g_sessionUnitsSet;

}  // namespace

ListenerList<int, int> &SessionUnitsSetListeners() { return g_sessionUnitsSet; }

// Compares addresses, not contents: a program whose units equal the session's still gives 0.
int SessionUnitsInForce() { return UnitsInForce() == g_sessionUnits ? 1 : 0; }

int GetUnitsInForce(int kind) {
  if (kind < 0 || kind > 2) return -1;
  return UnitsInForce()[kind];
}

void SetUnitsInForce(int kind, int unit) {
  if (kind < 0 || kind > 2) return;
  UnitsInForce()[kind] = static_cast<std::int16_t>(unit);
}

// With optional set, a missing Units keyword succeeds and yields the unit in force. Without it,
// the unit name is expected at the current token.
int ParseUnitName(int kind, std::int16_t *unit, int optional) {
  if (optional && !IsKeyword(kKwUnits)) {
    int current = GetUnitsInForce(kind);
    // A kind with no unit in force gives -1, and *unit then keeps the caller's value.
    if (current >= 0) *unit = static_cast<std::int16_t>(current);
    return 1;
  }
  if (optional) NextToken();  // past "units"
  char *text = nullptr;
  if (!ParseTextHandleClause(&text, 1)) return 0;
  // The name may not be known until the run, so it is not looked up.
  if (IsCompileMode()) {
    ffree2(&text);
    *unit = 0;
    return 1;
  }
  int id = -1;
  unsigned message = 0;
  if (!UnitFromKeyword(text, &id)) {
    message = kMsgUnknownUnit;
  } else if (kind == kUnitKindPaper && !IsLinearUnit(id)) {
    message = kMsgDistanceUnitRequired;
  } else if (kind == kUnitKindDistance && !IsLinearUnit(id)) {
    message = kMsgNotLinearUnit;
  } else if (kind == kUnitKindArea && (IsSpecialUnit(id) || IsLinearUnit(id))) {
    // An area unit is recognised by exclusion: neither special nor linear.
    message = kMsgNotAreaUnit;
  } else if (kind == kUnitKindSpecial && !IsSpecialUnit(id)) {
    message = kMsgSpecialUnitRequired;
  }
  if (message) {
    // Posted before the block is freed, because the message names the text.
    PostError(4, message, text, nullptr);
    ffree2(&text);
    return 0;
  }
  ffree2(&text);
  *unit = static_cast<std::int16_t>(id);
  return 1;
}

int ParseUnitsClause(int kind, std::int16_t *unit) { return ParseUnitName(kind, unit, 1); }

}  // namespace cv
