// IsogramInfo(connection, code): a setting, count or limit of an isogram connection.
#include <cstdint>
#include <cstdio>

#include "builtin_table.h"
#include "error_stack.h"
#include "isogram_connection.h"

namespace cv {

// Answers a two-argument builtin, a connection number and an attribute code, by passing both to
// EvalIsogramInfo and leaving the result where the first argument was. InstallIsogramInfoFunction
// ties the handler to its row of the builtin table.
void InstallIsogramInfoFunction();

namespace {

constexpr int kRowIsogramInfo = 211;
constexpr unsigned kMsgUnknownAttribute = 786;

int EvalIsogramInfoFunction(Value **top, const BuiltinFunctionRow *row) {
  Value *slot = BuiltinArgument(*top, row, 1);
  std::int32_t number = 0;
  std::int16_t code = 0;
  if (!ValueToLong(slot, &number)) return PostBadArgument(row, 1);
  if (!ValueToShort(BuiltinArgument(*top, row, 2), &code)) return PostBadArgument(row, 2);
  Value result{};
  unsigned errorId = 0;
  if (!EvalIsogramInfo(number, code, &result, &errorId)) {
    // An unknown attribute is reported under the function's name, any other error with the
    // connection number; a zero id posts nothing here.
    if (errorId == kMsgUnknownAttribute) {
      PostError(4, errorId, row->name, nullptr);
    } else if (errorId) {
      char text[32];
      std::snprintf(text, sizeof text, "%d", number);
      PostError(4, errorId, "Isogram", text);
    }
    return 0;
  }
  // The argument is freed only once the evaluation has succeeded, because the result takes over
  // its slot.
  FreeValue(slot);
  *slot = result;
  return 1;
}

}  // namespace

void InstallIsogramInfoFunction() { RegisterBuiltinHandler(kRowIsogramInfo, EvalIsogramInfoFunction); }

}  // namespace cv
