// Create Ranges From table With expression [Use method] [Quantile Using expression]
//   [Number n] [Round step] [Force Break At {Mean | Median | value}] Into Variable array
// computes the breaks of a ranged theme without making one and writes the lower and upper
// bound of range i into elements 2i - 1 and 2i of a Float array, the layout Shade's From
// Variable clause reads. The clauses between With and Into come in any order; the last of
// a kind wins. Everything is checked before the array is touched.
#include <cstring>
#include <vector>

#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "language/expressions/expression_text.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "language/programs/programs.h"
#include "foundation/message_ids.h"
#include "statements/tables/table_statements_internal.h"
#include "tables/table_record.h"
#include "themes/theme_ranges.h"
#include "language/lexer/token.h"
#include "language/clauses/clause_parsers.h"

namespace cv {

namespace {

// The compiled expressions of the statement, freed whatever way it ends.
struct CreateRangesCodes {
  MemHandle main = nullptr;
  MemHandle quantile = nullptr;
  char *method = nullptr;
  ~CreateRangesCodes() {
    ffree2(&main);
    ffree2(&quantile);
    ffree2(&method);
  }
};

bool IsNumericType(unsigned type) {
  return type == kTagDecimal || type == kTagFloat || type == kTagSmallInt || type == kTagInteger ||
         type == kTagLargeInt;
}

// Binds the expression to the table and checks that it gives numbers.
bool BindNumeric(TableRecord *table, MemHandle *code) {
  void *tables[1] = {table};
  if (!ResolveExpressionNames(1, tables, code)) return false;
  unsigned type = 0;
  int width = 0;
  if (!ExpressionToText(static_cast<const ExpressionCode *>(*code), &type, &width, nullptr, 0, 0) ||
      !IsNumericType(type)) {
    ClearErrors();
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return false;
  }
  return true;
}

// The method of a Use text, by its first characters in any letter case; 0 when unknown.
int MethodOfText(const char *text) {
  if (StringsEqualNoCaseN(text, "Equal R", 7)) return kRangeEqualRanges;
  if (StringsEqualNoCaseN(text, "Equal C", 7)) return kRangeEqualCount;
  if (StringsEqualNoCaseN(text, "Natural", 7)) return kRangeNaturalBreak;
  if (StringsEqualNoCaseN(text, "Std", 3)) return kRangeStdDev;
  return 0;
}

}  // namespace

int RunCreateRangesStatement(int) {
  NextToken();  // past Ranges
  char tableName[kTableNameSize] = "";
  CreateRangesCodes codes;
  if (!ExpectKeyword(kKwFrom) || !ParseTableName(tableName)) return 0;
  if (!ExpectKeyword(kKwWith) || !ParseExpressionCode(&codes.main, nullptr)) return 0;
  std::int32_t count = 4;
  double roundTo = 0.1, breakValue = 0;
  int breakMode = kBreakAtNone;
  bool quantile = false;
  int ok = 1;
  while (ok && !IsKeyword(kKwInto)) {
    if (IsKeyword(kKwUse)) {
      NextToken();
      ffree2(&codes.method);
      ok = ParseTextHandle(&codes.method);
    } else if (IsKeyword(kKwQuantile)) {
      NextToken();
      ffree2(&codes.quantile);
      ok = ExpectKeyword(kKwUsing) && ParseExpressionCode(&codes.quantile, nullptr);
      quantile = ok != 0;
    } else if (IsKeyword(kKwNumber)) {
      NextToken();
      ok = ParseLongClause(&count);
    } else if (IsKeyword(kKwRound)) {
      NextToken();
      ok = ParseDoubleClause(&roundTo);
    } else if (IsKeyword(kKwForce)) {
      NextToken();
      ok = ExpectKeyword(kKwBreak) && ExpectKeyword(kKwAt);
      if (!ok) break;
      if (IsKeyword(kKwMean)) {
        breakMode = kBreakAtMean;
        NextToken();
      } else if (IsKeyword(kKwMedian)) {
        breakMode = kBreakAtMedian;
        NextToken();
      } else {
        breakMode = kBreakAtValue;
        ok = ParseDoubleClause(&breakValue);
      }
    } else {
      ReportSyntaxError(kKwInto);
      ok = 0;
    }
  }
  Value *array = nullptr, *slot = nullptr;
  std::uint16_t index = 0;
  if (ok) ok = ExpectKeyword(kKwInto) && IsKeyword(kKwVariable) && ParseVariableRef(&array, &slot, &index, 0);
  if (!ok) return 0;
  if (IsCompileMode()) return 1;

  TableRecord *table = nullptr;
  if (!FindOpenTable(tableName, nullptr, &table) || !table) {
    ClearErrors();
    PostTableNotOpen(kMsgTableNotOpenToUse, tableName);
    return 0;
  }
  if (table->tableType == kTableSeamless) {
    PostError(4, kMsgTableNotUsable, tableName, nullptr);
    return 0;
  }
  if (!BindNumeric(table, &codes.main)) return 0;
  Value *target = FollowVariableReference(array, index, nullptr, nullptr);
  std::uint8_t element = 0;
  if (!target || !GetArrayVariableInfo(target, &element, nullptr) || element != kTagFloat) {
    PostError(4, kMsgWrongValueType, nullptr, nullptr);
    return 0;
  }
  // A range count the computation cannot hold fails the statement (the dispatcher tells).
  if (count < kThemeMinRanges || count > kThemeMaxRanges) return 0;
  int method = kRangeEqualCount;
  if (quantile) {
    if (!BindNumeric(table, &codes.quantile)) return 0;
    method = kRangeQuantile;
  } else if (codes.method) {
    method = MethodOfText(codes.method);
    if (!method) {
      PostError(4, kMsgRangesUnknownMethod, codes.method, nullptr);
      return 0;
    }
  }
  RangeData data;
  RangeSettings settings;
  settings.method = method;
  settings.count = count;
  settings.roundTo = roundTo;
  settings.breakAtMode = breakMode;
  settings.breakAtValue = breakValue;
  std::vector<double> lower, upper;
  if (!ScanExpressionValues(table, codes.main, quantile ? codes.quantile : nullptr, nullptr, &data) ||
      !ComputeRangeBreaks(data, &settings, &lower, &upper))
    return 0;
  if (!RedimArrayVariable(target, static_cast<std::uint16_t>(2 * count))) return 0;
  Value *items = ArrayVariableItems(target);
  for (int i = 0; i < count; ++i) {
    if (!SetValueFromDouble(lower[static_cast<std::size_t>(i)], kTagFloat, &items[2 * i]) ||
        !SetValueFromDouble(upper[static_cast<std::size_t>(i)], kTagFloat, &items[2 * i + 1]))
      return 0;
  }
  return 1;
}

void InstallCreateRangesStatement() {
  RegisterStatementHandler(kDispatchCreate, kKwRanges, RunCreateRangesStatement, kHandlerParsesInCompileMode);
}

}  // namespace cv
