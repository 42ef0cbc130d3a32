// GeocodeInfo and IsogramInfo (connection, code): a setting, count or limit of a service
// connection of that kind. Both read their arguments and report failures alike; only the
// connection kind's own answer differs.
#include <cstdint>
#include <cstdio>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "webservices/geocode_connection.h"
#include "webservices/isogram_connection.h"
#include "foundation/message_ids.h"

namespace cv {

// Script calls arrive through two thin handlers, which pass their connection kind's lookup
// function and kind name to one shared evaluator. It converts both arguments, asks the lookup for
// a value, and either replaces the first argument with the answer or posts an error and returns 0.
void InstallGeocodeInfoFunction();
void InstallIsogramInfoFunction();

namespace {

constexpr int kRowGeocodeInfo = 210;
constexpr int kRowIsogramInfo = 211;

using ConnectionInfoFn = bool (*)(std::int32_t number, int code, Value *out, unsigned *errorId);

int EvalConnectionInfo(Value **top, const BuiltinFunctionRow *row, ConnectionInfoFn info, const char *kind) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int32_t number = 0;
  std::int16_t code = 0;
  if (!ValueToLong(slot, &number)) return PostBadArgument(row, 1);
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  Value result{};
  unsigned errorId = 0;
  // The answer is built in a local first, so a failed lookup leaves the argument as it was. An
  // unknown code is reported with the function's name, other errors with the kind and number, and
  // a zero errorId posts nothing here.
  if (!info(number, code, &result, &errorId)) {
    if (errorId == kMsgUnknownAttribute) {
      PostError(4, errorId, row->name, nullptr);
    } else if (errorId) {
      char text[32];
      std::snprintf(text, sizeof text, "%d", number);
      PostError(4, errorId, kind, text);
    }
    return 0;
  }
  // The argument's old value is released before the slot is overwritten.
  FreeValue(slot);
  *slot = result;
  return 1;
}

int EvalGeocodeInfoFunction(Value **top, const BuiltinFunctionRow *row) {
  return EvalConnectionInfo(top, row, EvalGeocodeInfo, "Geocode");
}

int EvalIsogramInfoFunction(Value **top, const BuiltinFunctionRow *row) {
  return EvalConnectionInfo(top, row, EvalIsogramInfo, "Isogram");
}

}  // namespace

void InstallGeocodeInfoFunction() { RegisterBuiltinHandler(kRowGeocodeInfo, EvalGeocodeInfoFunction); }
void InstallIsogramInfoFunction() { RegisterBuiltinHandler(kRowIsogramInfo, EvalIsogramInfoFunction); }

}  // namespace cv
