// The language's time-of-day built-in functions: CurTime, NumberToTime, Hour, Minute and
// Second. Times are TimeRec values; a number reads as hhmmssfff.
#include "language/builtins/builtin_table.h"
#include "foundation/date_time.h"
#include "foundation/error_stack.h"
#include "foundation/value.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

// The clock is read into a local first; the slot is then freed of what it owned before the Time
// value is built in it.
int EvalCurTime(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinResultSlot(*top, row);
  TimeRec now{};
  GetCurrentTimeRec(&now);
  FreeValue(slot);
  return MakeValue(slot, kTagTime, &now);
}

// Takes number tags alone, so a text argument is refused here. 143005250 gives 14:30:05.250; a
// number that yields an unset or out-of-range time posts an error and leaves the slot as it was.
int EvalNumberToTime(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  if (!IsNumberTag(arg->tag)) return PostBadArgument(row, 1);
  TimeRec t{};
  if (!ValueToTime(arg, &t) || !IsTimeSet(t) || !IsValidTime(&t)) {
    PostError(4, kMsgBadConversion, nullptr, nullptr);
    return 0;
  }
  // t already holds the result, so freeing the slot is harmless even where it is the argument's
  // own.
  Value *slot = BuiltinResultSlot(*top, row);
  FreeValue(slot);
  return MakeValue(slot, kTagTime, &t);
}

// One handler serves Hour, Minute and Second; the row's id picks the part once the time is read.
int EvalTimePart(Value **top, const BuiltinFunctionRow *row) {
  Value *arg = BuiltinArgument(*top, row, 1);
  TimeRec t{};
  if (!ValueToTime(arg, &t) || !IsTimeSet(t)) return PostBadArgument(row, 1);
  Value *slot = BuiltinResultSlot(*top, row);
  FreeValue(slot);
  switch (BuiltinId(row)) {
    case 3138: return SetValueFromLong(t.hour, kTagSmallInt, slot);
    case 3139: return SetValueFromLong(t.minute, kTagSmallInt, slot);
    // Second keeps its fraction: 5 s and 250 ms give 5.25. Dividing by 1000.0 avoids integer
    // division.
    default: return SetValueFromDouble(t.second + t.milliseconds / 1000.0, kTagFloat, slot);
  }
}

}  // namespace

void InstallTimeFunctions() {
  struct Entry {
    const char *name;
    BuiltinHandler handler;
  } entries[] = {
      {"CurTime", EvalCurTime}, {"NumberToTime", EvalNumberToTime}, {"Hour", EvalTimePart},
      {"Minute", EvalTimePart}, {"Second", EvalTimePart},
  };
  // A name without a row in the builtin table is skipped silently.
  for (const Entry &e : entries) {
    const int row = FindBuiltinRow(e.name);
    if (row >= 0) RegisterBuiltinHandler(row, e.handler);
  }
}

}  // namespace cv
