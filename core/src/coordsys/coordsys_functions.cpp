// The language's built-in functions that name units and describe or choose coordinate
// systems: UnitName$, UnitAbbr$, ChooseProjection$, EPSGToCoordSysString$ and
// CoordSysName$. Clause texts given back carry their Bounds clause.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "foundation/res_string.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The handlers read their arguments by position, and StoreText puts their text answer in the
// result slot. Where a handler refuses its input it posts an error and returns 0.
// InstallCoordSysFunctions ties each handler to its table row by name, and one handler may serve
// two names. The EPSG lookup and the dialog run between SaveErrors and RestoreErrors, so what they
// post does not replace the caller's errors.
constexpr int kClauseTextSize = 1024;

const char *TextArgument(Value *top, const BuiltinFunctionRow *row, int k) {
  const Value *v = BuiltinArgument(top, row, k);
  return IsStringTag(v->tag) ? GetValueString(v) : nullptr;
}

// The slot's old value is released before the new one is made, so text must not point into it. The
// handlers here pass local buffers.
int StoreText(Value *top, const BuiltinFunctionRow *row, const char *text) {
  Value *slot = BuiltinResultSlot(top, row);
  FreeValue(slot);
  return MakeValue(slot, kTagChar, text);
}

int EvalUnitText(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const char *text = TextArgument(top, row, 1);
  if (!text) return PostBadArgument(row, 1);
  int unit = 0;
  if (!UnitFromKeyword(text, &unit)) {
    PostError(4, kMsgUnknownUnit, text, nullptr);
    return 0;
  }
  char out[41] = "";
  // UnitName$ and UnitAbbr$ share this handler; row id 1054 selects the name, and any other id the
  // abbreviation.
  if (BuiltinId(row) == 1054) UnitName(unit, out, sizeof out);
  else UnitAbbreviation(unit, out, sizeof out);
  return StoreText(top, row, out);
}

int EvalEPSGToCoordSys(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const char *text = TextArgument(top, row, 1);
  if (!text) return PostBadArgument(row, 1);
  const char *colon = std::strchr(text, ':');
  bool ok = colon != nullptr;
  std::string head = colon ? std::string(text, colon) : std::string();
  std::size_t first = head.find_first_not_of(" \t");
  // At least four characters must stand between the leading blanks and the colon, which also keeps
  // the loop below inside head. For " epsg : 4326", first is 1 and five characters remain, so the
  // text passes.
  ok = ok && first != std::string::npos && head.size() - first >= 4;
  if (ok) {
    for (int i = 0; i < 4; ++i)
      if (std::toupper(static_cast<unsigned char>(head[first + i])) != "EPSG"[i]) ok = false;
  }
  long code = 0;
  if (ok) {
    const char *digits = colon + 1;
    while (*digits == ' ') ++digits;
    char *end = nullptr;
    code = std::strtol(digits, &end, 10);
    while (end && *end == ' ') ++end;
    // At least one digit is needed, and only spaces may follow the number. The upper limit keeps
    // the later cast to int exact where long has 64 bits.
    ok = end != digits && end && *end == '\0' && code > 0 && code <= 0x7FFFFFFF;
  }
  std::int16_t type = 0;
  CoordSysParams params{};
  DblRect bounds{};
  int hasBounds = 0;
  CoordSys cs{};
  char clause[kClauseTextSize];
  SavedErrors saved;
  SaveErrors(&saved);
  ok = ok && FindProjectionFileCode(static_cast<int>(code), &type, &params, &bounds, &hasBounds);
  if (ok) {
    // An entry without bounds gets the defaults for its type, since both the record's scale and
    // the Bounds clause in the answer are made from them.
    if (!hasBounds) GetDefaultCoordSysBounds(type, &params, &bounds);
    ok = MakeCoordSysBounded(&cs, type, &params, &bounds) && CoordSysToText(&cs, clause, sizeof clause, 1);
  }
  RestoreErrors(&saved);
  if (!ok) {
    PostError(4, kMsgBadCoordSysText, text, nullptr);
    return 0;
  }
  return StoreText(top, row, clause);
}

int EvalCoordSysName(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const char *text = TextArgument(top, row, 1);
  if (!text) return PostBadArgument(row, 1);
  CoordSys cs{};
  if (!CoordSysFromClauseText(&cs, text, 1)) {
    PostError(4, kMsgBadCoordSysText, text, nullptr);
    return 0;
  }
  char name[kMaxPickerName + 1] = "";
  int code = 0;
  // A system with no known name gives the empty text and is not an error.
  if (!FindCoordSysName(&cs, name, sizeof name, &code)) name[0] = '\0';
  // The name as the file gives it, without the code the lists show after it.
  if (code >= 0 && ResStringExists(kResProjectionCodeSuffix)) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, LoadResString(kResProjectionCodeSuffix), code);
    const std::size_t n = std::strlen(name), k = std::strlen(suffix);
    // The suffix is cut only when the name really ends in it: a name of 10 characters with a
    // suffix of 4 keeps its first 6.
    if (k > 0 && n >= k && std::strcmp(name + n - k, suffix) == 0) name[n - k] = '\0';
  }
  return StoreText(top, row, name);
}

int EvalChooseProjection(Value **topAddress, const BuiltinFunctionRow *row) {
  Value *top = *topAddress;
  const char *text = TextArgument(top, row, 1);
  std::int16_t askBounds = 0;
  ValueToShort(BuiltinArgument(top, row, 2), &askBounds);
  CoordSys cs{};
  // An argument that is missing, empty or unreadable is not refused; the dialog then starts from
  // the preferred system.
  if (!text || !*text || !CoordSysFromClauseText(&cs, text, 1)) PreferredCoordSys(&cs);
  int changed = 0;
  char clause[kClauseTextSize] = "";
  SavedErrors saved;
  SaveErrors(&saved);
  // The last argument is the inverse of askBounds: 0 passes 1, and any other value passes 0.
  if (RunChooseProjectionDialog(&cs, 1, &changed, askBounds == 0 ? 1 : 0))
    CoordSysToText(&cs, clause, sizeof clause, 1);
  RestoreErrors(&saved);
  // A cancelled choice is the empty text; the call itself never fails.
  return StoreText(top, row, clause);
}

}  // namespace

void InstallCoordSysFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"UnitName$", EvalUnitText},
      {"UnitAbbr$", EvalUnitText},
      {"EPSGToCoordSysString$", EvalEPSGToCoordSys},
      {"CoordSysName$", EvalCoordSysName},
      {"ChooseProjection$", EvalChooseProjection},
  };
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    // A name the table does not hold gives a negative row and is passed over.
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
