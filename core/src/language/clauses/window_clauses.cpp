// Window, layer and handler-procedure clauses, through the hooks of the window
// registry and the program runtime.
#include <cstdio>
#include <cstring>

#include "language/clauses/clause_parsers.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "language/clauses/clause_internal.h"
#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"

namespace cv {

namespace {

// Starts with no hook set. The parsers here test each hook before calling it and use 0, null or
// "not found" in its place, so they can run before SetClauseHooks.
ClauseHooks g_hooks;

// Window types of the registry.
enum : int {
  kWinMap = 1,
  kWinBrowser = 2,
  kWinLayout = 3,
  kWinGraph = 4,
  kWinHelp = 5,
  kWinStatement = 7,
  kWinToolPicker = 9,
  kWinStylePicker = 10,
  kWinApplication = 17,
  kWinCartographicLegend = 27,
  kWinTableList = 29,
};

// Windows named by number or word that have no id of their own: their type.
int FixedWindowType(long number) {
  // A result of 0 sends ParseWindowClause on to treat the number as a special window or a plain
  // id.
  switch (number) {
    case 1011: return kWinApplication;
    case 1001: return kWinHelp;
    case 1002: return kWinStatement;
    case 1004: return kWinToolPicker;
    case 1005:
    case 1006: return kWinStylePicker;
    default: return 0;
  }
}

// A word of the window clause: its number, or 0 when the token is no such word.
long WindowWordNumber() {
  const Token *t = CurrentToken();
  // The tag is tested first because u.integer is read as a keyword code only for keyword tokens.
  if (!t || t->tag != kTokenKeyword) return 0;
  switch (static_cast<std::uint16_t>(t->u.integer)) {
    case kKwCorvane: return 1011;
    case kKwHelp: return 1001;
    case kKwLexaform: return 1002;
    // Negative, so it cannot be mistaken for the numbers from 1001 up; ParseWindowClause catches
    // it before the other cases.
    case kKwTablelist: return -29;
    case kKwMessage: return 1003;
    case kKwToolpicker: return 1004;
    case kKwPenpicker: return 1005;
    case kKwSymbolpicker: return 1006;
    case kKwRuler: return 1007;
    case kKwInfo: return 1008;
    case kKwLegend: return 1009;
    case kKwStatistics: return 1010;
    default: return 0;
  }
}

}  // namespace

void SetClauseHooks(const ClauseHooks &hooks) { g_hooks = hooks; }
const ClauseHooks &GetClauseHooks() { return g_hooks; }

// Gives back a window id, or 0 with a type for windows known by type alone. The outputs are set
// only when it returns 1, except in compile mode, where they are set first.
int ParseWindowClause(long *window, int *windowType, int requiredType) {
  long id = 0;
  if (IsCompileMode()) {
    // The window may be opened by an earlier statement of the text: only the clause is
    // read, and it stands for a window of the type required.
    *window = 0;
    *windowType = requiredType;
    if (!IsKeyword(kKwWindow)) return 1;
    NextToken();
    // WindowWordNumber only looks at the token, so a word has to be stepped over here. Anything
    // else is read as a number whose value is dropped.
    if (WindowWordNumber()) {
      NextToken();
      return 1;
    }
    std::int32_t value = 0;
    return ParseLongClause(&value);
  }
  if (!IsKeyword(kKwWindow)) {
    // With no hook, id stays 0 and goes through the same list test as an id the user gave.
    if (requiredType)
      id = g_hooks.topWindowOfType ? g_hooks.topWindowOfType(requiredType) : 0;
    else
      id = g_hooks.frontDocWindow ? g_hooks.frontDocWindow() : 0;
  } else {
    NextToken();
    long number = WindowWordNumber();
    if (number) {
      NextToken();
    } else {
      // A number typed in the statement takes the same path as a word: 1005 and the Penpicker word
      // both end as kWinStylePicker.
      std::int32_t value = 0;
      if (!ParseLongClause(&value)) return 0;
      number = value;
    }
    if (number == -29) {
      *window = 0;
      *windowType = kWinTableList;
      return 1;
    }
    if (int fixed = FixedWindowType(number)) {
      *window = 0;
      *windowType = fixed;
      return 1;
    }
    // FixedWindowType has already taken 1004 to 1006, so 1003 and 1007 to 1010 get here. The Ruler
    // word, for example, gives 1007, which the hook turns into a real id.
    if (number >= 1003 && number <= 1010)
      id = g_hooks.specialWindow ? g_hooks.specialWindow(static_cast<int>(number)) : 0;
    else
      id = number;
  }
  // Without this hook no id is accepted.
  if (!g_hooks.isWindowInList || !g_hooks.isWindowInList(id)) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld", id);
    PostError(4, kMsgBadWindowHandle, text, nullptr);
    return 0;
  }
  int type = g_hooks.windowType ? g_hooks.windowType(id) : 0;
  // A requiredType of 0 takes any window. For a required type not listed below, message stays 0
  // and the window passes, with its actual type in *windowType.
  if (requiredType && type != requiredType) {
    unsigned message = 0;
    switch (requiredType) {
      case kWinMap: message = kMsgMapWindowRequired; break;
      case kWinBrowser: message = kMsgBrowserRequired; break;
      case kWinLayout: message = kMsgLayoutWindowRequired; break;
      case kWinGraph: message = kMsgGraphRequired; break;
      case kWinCartographicLegend: message = kMsgLegendRequired; break;
      default: break;
    }
    if (message) {
      PostError(4, message, nullptr, nullptr);
      return 0;
    }
  }
  *window = id;
  *windowType = type;
  return 1;
}

int ParseLayerClause(long window, int windowType, int *layer) {
  // Compile mode skips this test because no window has been looked up and windowType is only the
  // type the caller required.
  if (windowType != kWinMap && windowType != kWinCartographicLegend && !IsCompileMode()) {
    PostError(4, kMsgMapWindowRequired, nullptr, nullptr);
    return 0;
  }
  Value v{};
  int ok = 0;
  if (SyntaxVersion() >= 300) {
    // The previous setting is put back whether or not the evaluation succeeded, so the restriction
    // does not leak into later clauses.
    int previous = SetClauseAdditiveOnly(1);
    ok = EvaluateClauseValue(&v, 1);
    SetClauseAdditiveOnly(previous);
  } else if (IsKeyword(kKwAnyNumber)) {
    double d = 0;
    ok = ReadNumberToken(&d);
    // Before version 300 only a literal number or a name is read. Each is stored as a Value, so
    // the lookup below serves both syntaxes.
    if (ok) SetValueFromDouble(d, kTagFloat, &v);
  } else {
    char name[32];
    ok = ParseNameClause(name);
    if (ok) ok = MakeValue(&v, kTagChar, name);
  }
  if (ok && IsCompileMode()) {
    // The layers are those the run will find.
    FreeValue(&v);
    *layer = 0;
    return 1;
  }
  if (ok) {
    // From here ok means that a layer was found, no longer that the clause was read.
    ok = 0;
    if (IsStringTag(v.tag) || v.tag == kTagChar) {
      const char *text = GetValueString(&v);
      char name[128];
      // The hook returning 0 ends the walk. Case is ignored, and of two layers with the same name
      // the lower index wins.
      for (int i = 0; g_hooks.layerName && g_hooks.layerName(window, i, name, sizeof name);
           ++i) {
        if (StringsEqualNoCase(name, text ? text : "")) {
          *layer = i;
          ok = 1;
          break;
        }
      }
    } else {
      std::int32_t n = 0;
      // Statements count layers from 1 and *layer from 0, so Layer 3 gives 2.
      if (ValueToLong(&v, &n)) {
        *layer = n - 1;
        ok = 1;
      }
    }
  }
  // Failed reads arrive here too, so kMsgNoSuchLayer also follows any error posted while the
  // clause was being read.
  FreeValue(&v);
  if (!ok) PostError(4, kMsgNoSuchLayer, nullptr, nullptr);
  return ok;
}

int ParseHandlerProcedure(void **procedure) {
  const Token *t = CurrentToken();
  char name[80];
  // The token's text is taken first so that the error can show it even when the token is neither a
  // name nor a string.
  TokenText(t, name, sizeof name);
  if (!t || !(IsKeyword(kKwAnyName) || IsKeyword(kKwAnyString))) {
    PostError(4, kMsgUnknownProcedure, name, nullptr);
    return 0;
  }
  const char *text = GetValueString(t);
  // The buffer now holds the token's string value for the lookup, cut to fit if longer.
  if (text) strcpyn(name, text, sizeof name);
  void *found = g_hooks.findProcedure ? g_hooks.findProcedure(name) : nullptr;
  if (!found) {
    PostError(4, kMsgUnknownProcedure, name, nullptr);
    return 0;
  }
  *procedure = found;
  // The token is consumed only once the procedure is found; on failure it stays current and
  // *procedure is untouched.
  NextToken();
  return 1;
}

}  // namespace cv
