// The built-in functions that report the state of the session and of the running
// program: SystemInfo, SessionInfo, Timer, NumTables, the program's, home and running
// program's folders, Ask, and TriggerControl / ReadControlValue of the program's
// custom dialog (reached through the custom-dialog runtime's hooks). (CommandInfo lives with its slots; Err, Error$ and UBound
// with the program runtime.)
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/builtins/builtin_table.h"
#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "coordsys/coordsys.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_box.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "language/programs/programs.h"
#include "foundation/res_string.h"
#include "foundation/system_services.h"
#include "language/builtins/text_function_support.h"
#include "foundation/units.h"
#include "foundation/value.h"
#include "foundation/vfile.h"

namespace cv {

namespace {

// Answers built-in calls that ask about the session, the system or the running program, taking the
// facts from other services and from the environment. A handler reads its arguments from the value
// stack, then writes its result over argument 1, or into the result slot when the function takes
// no argument. InstallSessionFunctions attaches the handlers to rows of the built-in table by
// name. The two dialog functions keep no dialog state here: they go through g_dialogHooks, which
// SetCustomDialogHooks must fill before they can answer for a running program.
constexpr std::int16_t kProductVersion = 950;
constexpr const char *kVersionText = "9.5.0.0062";
constexpr unsigned kResLocalFormat = 6900;
constexpr unsigned kResNeutralDateFormat = 6901;
constexpr unsigned kResNeutralNumberFormat = 6902;
constexpr int kMaxAskPrompt = 299;
constexpr int kApplicationActive = 10050;

// Replaces argument 1 (or the free slot) by a plain value.
int SetNumber(Value *slot, std::int64_t n, unsigned tag) {
  // The old value is released before the slot is cleared, since clearing first would lose whatever
  // it owns. Callers must have read their argument by now.
  FreeValue(slot);
  *slot = Value{};
  return SetValueFromInt64(n, tag, slot);
}

// Any non-zero value of on is stored as 1, so a Logical made here holds just 0 or 1.
int SetLogical(Value *slot, int on) {
  FreeValue(slot);
  *slot = Value{};
  return MakeValue(slot, kTagLogical, on ? 1 : 0);
}

// The build number: the last point-separated number of the version text.
std::int16_t BuildNumber() {
  // For 9.5.0.0062 the last point leads to 0062, which atoi reads as decimal 62 in spite of the
  // leading zeros. A text without a point is read from its start.
  const char *last = std::strrchr(kVersionText, '.');
  return static_cast<std::int16_t>(std::atoi(last ? last + 1 : kVersionText));
}

int EvalSystemInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int16_t attribute = 0;
  // The attribute is copied out first because arg is also the slot that the answer overwrites.
  if (!ValueToShort(arg, &attribute)) return PostBadArgument(row, 1);
  const FormatSettings *formats = GetFormatSettingsInForce();
  switch (attribute) {
    case 1: return SetNumber(arg, 1, kTagSmallInt);
    case 2: return SetNumber(arg, SyntaxVersion(), kTagSmallInt);
    case 3: return SetNumber(arg, kProductVersion, kTagSmallInt);
    case 4: case 6: return SetLogical(arg, 0);
    case 5: return SetTextResult(arg, CharsetName(SystemCharset()));
    case 7: return SetNumber(arg, GetWinAttr(kFwApplication, kApplicationActive), kTagInteger);
    case 8: return SetNumber(arg, GetDeferredStatementState(), kTagInteger);
    case 9: return SetNumber(arg, static_cast<std::int32_t>(GetFwFrame()), kTagInteger);
    // A null formats pointer counts as local formats, just as an unset numberFormat does. Numbers
    // and dates are tested separately, so attributes 10 and 11 can give different answers.
    case 10:
      return SetTextResult(arg, LoadResString(formats && formats->numberFormat
                                                  ? kResNeutralNumberFormat : kResLocalFormat));
    case 11:
      return SetTextResult(arg, LoadResString(formats && formats->dateFormat
                                                  ? kResNeutralDateFormat : kResLocalFormat));
    // No digitizer tablet library is part of this system.
    case 12: case 13: return SetLogical(arg, 0);
    case 14: return SetNumber(arg, 2, kTagSmallInt);
    case 15:
      return SetNumber(arg, static_cast<std::int32_t>(GetWinAttr(kFwApplication, kFwAttrMdiFrame)),
                       kTagInteger);
    case 16: return SetNumber(arg, 200, kTagInteger);
    // No automation object is registered by this system.
    case 17: return SetNumber(arg, 0, kTagInteger);
    case 18: return SetNumber(arg, BuildNumber(), kTagSmallInt);
    default: return PostArgumentOutOfRange(row, 1);
  }
}

int EvalSessionInfo(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  std::int16_t attribute = 0;
  if (!ValueToShort(arg, &attribute)) return PostBadArgument(row, 1);
  // Starts as an empty text, so attribute 1 gives an empty result and not an error when
  // GetCurrentCoordSys fails.
  char text[1024] = "";
  switch (attribute) {
    case 1: {
      CoordSys cs;
      if (GetCurrentCoordSys(&cs)) CoordSysToText(&cs, text, sizeof text, 1);
      break;
    }
    case 2: case 3: case 4: {
      // Paper units need no test of their own: the case labels let in 2, 3 and 4 only.
      const int kind = attribute == 2 ? kUnitKindDistance
                       : attribute == 3 ? kUnitKindArea : kUnitKindPaper;
      UnitKeyword(GetUnitsInForce(kind), text, sizeof text);
      break;
    }
    default: return PostArgumentOutOfRange(row, 1);
  }
  return SetTextResult(arg, text);
}

std::string FolderText(int id) {
  char dir[kMaxPath] = "";
  GetFolderPath(id, dir, sizeof dir);
  return dir;
}

// One handler for five functions, told apart by their built-in id. The default branch is a real
// function and not an error, so a further function registered with this handler needs its own case
// or it will return a folder.
int EvalStateFunction(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  *slot = Value{};
  switch (BuiltinId(row)) {
    case 261: {  // Timer: local standard time, no daylight-saving part
      // tzset must run first because it sets timezone, the seconds that local standard time lies
      // behind UTC. Five hours west of Greenwich it is 18000, so the result is 18000 less than the
      // UTC count.
      tzset();
      std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
      return SetValueFromInt64(now - static_cast<std::int64_t>(timezone), kTagInteger, slot);
    }
    case 1028:  // NumTables
      return SetValueFromLong(OpenTableCount(0), kTagSmallInt, slot);
    case 1285:  // ProgramDirectory$
      return MakeValue(slot, kTagChar, FolderText(kFolderProgram).c_str());
    case 1286: {  // HomeDirectory$
      // A HOME that is unset, empty or not an absolute path leaves text empty, and the function
      // then returns an empty text.
      const char *home = std::getenv("HOME");
      char text[kMaxPath] = "";
      // PathFromOs is given one byte less than the buffer holds, which leaves room for the slash
      // appended when the converted path lacks one: /srv/maps becomes /srv/maps/.
      if (home && *home == '/' && PathFromOs(home, text, sizeof text - 1) &&
          text[std::strlen(text) - 1] != '/')
        std::strcat(text, "/");
      return MakeValue(slot, kTagChar, text);
    }
    default: {  // ApplicationDirectory$: the running program's folder
      ProgramContext *p = CurrentProgram();
      std::string path = p && GetRunMode() == kRunModeProgram ? ProgramPath(p) : "";
      // Either kind of separator ends the folder, and the cut keeps it: /maps/town/run gives
      // /maps/town/. With no running program the path is empty, no separator is found and the
      // result is an empty text.
      std::size_t slash = path.find_last_of("/\\");
      return MakeValue(slot, kTagChar, slash == std::string::npos ? "" : path.substr(0, slash + 1).c_str());
    }
  }
}

// Each hook is tested before it is called; one that is not set counts as state -1, which posts the
// error for a missing dialog.
CustomDialogHooks g_dialogHooks;

// A current program does not count as running unless the run mode says so; callers must expect
// null.
ProgramContext *RunningProgram() {
  return GetRunMode() == kRunModeProgram ? CurrentProgram() : nullptr;
}

// TriggerControl(): the control whose event called the running dialog handler; 0
// outside a running program.
int EvalTriggerControl(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  *slot = Value{};
  ProgramContext *p = RunningProgram();
  std::int32_t id = 0;
  if (p) {
    // A negative state is posted here as an error, 0 fails with nothing posted at this point, and
    // a positive state means that id has been filled in.
    const int state = g_dialogHooks.triggerControl ? g_dialogHooks.triggerControl(p, &id) : -1;
    if (state < 0) {
      PostError(4, kMsgNoCurrentDialogTrigger, nullptr, nullptr);
      return 0;
    }
    if (state == 0) return 0;
  }
  return SetValueFromLong(id, kTagInteger, slot);
}

// ReadControlValue(id): the current value of a control of the running program's dialog.
int EvalReadControlValue(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  ProgramContext *p = RunningProgram();
  // Outside a running program this fails, where EvalTriggerControl answers 0, and it does so
  // before the argument is even converted.
  if (!p) {
    PostError(4, kMsgSilentFailure, nullptr, nullptr);
    return 0;
  }
  std::int16_t id = 0;
  if (!ValueToShort(arg, &id)) return PostBadArgument(row, 1);
  Value out{};
  const int state = g_dialogHooks.readControlValue ? g_dialogHooks.readControlValue(p, id, &out) : -1;
  if (state < 0) {
    PostError(4, kMsgNoCurrentDialogValue, nullptr, nullptr);
    return 0;
  }
  if (state == 0) {
    // Releases whatever the hook stored in out before it reported 0, as nothing else refers to it.
    FreeValue(&out);
    return PostArgumentOutOfRange(row, 1);
  }
  // The argument is given up only once a value is at hand. The plain copy hands anything out owns
  // to the slot, so out must not be freed afterwards.
  FreeValue(arg);
  *arg = out;
  return 1;
}

int EvalAsk(Value **top, const BuiltinFunctionRow *row) {
  const char *texts[3];
  for (int k = 1; k <= 3; ++k) {
    texts[k - 1] = TextArgument(BuiltinArgument(*top, row, k));
    if (!texts[k - 1]) return PostBadArgument(row, k);
  }
  char prompt[kMaxAskPrompt + 1];
  strcpyn(prompt, texts[0], sizeof prompt);
  // The prompt is passed through %s so that percent signs in it are shown and not taken as format
  // directives. An answer of 0 becomes true, any other answer false.
  int answer = ShowButtonMessage(texts[1], texts[2], nullptr, "%s", prompt);
  return SetLogical(BuiltinArgument(*top, row, 1), answer == 0);
}

}  // namespace

// Replaces the whole set of hooks at once. GetCustomDialogHooks returns a reference to the live
// set, so a caller that wants to restore the old hooks later must copy them before calling this.
void SetCustomDialogHooks(const CustomDialogHooks &hooks) { g_dialogHooks = hooks; }
const CustomDialogHooks &GetCustomDialogHooks() { return g_dialogHooks; }

void InstallSessionFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  };
  static const Entry entries[] = {
      {"SystemInfo", EvalSystemInfo},          {"SessionInfo", EvalSessionInfo},
      {"Timer", EvalStateFunction},            {"NumTables", EvalStateFunction},
      {"ProgramDirectory$", EvalStateFunction}, {"HomeDirectory$", EvalStateFunction},
      {"ApplicationDirectory$", EvalStateFunction}, {"Ask", EvalAsk},
      {"TriggerControl", EvalTriggerControl},  {"ReadControlValue", EvalReadControlValue},
  };
  for (const Entry &e : entries) {
    // A name without a row in the table is skipped without an error, so a misspelt entry here
    // merely leaves its function without this handler.
    int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
