// Expression evaluation: one compiled arithmetic-and-comparison expression over a
// statement variable, evaluated a million times with the variable changing each row;
// beside it SQLite evaluating the same expression over the same million rows of an
// in-memory table (SELECT count(*) ... WHERE), so the two figures can be compared on one
// machine. Both count the rows where the expression is true, and the counts must agree.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>

#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/value.h"

namespace {

constexpr int kRows = 1000000;
constexpr const char *kExpression = "(x*3+7.5)/2 > 100 And x Mod 7 <> 3 Or x-1 = 0";

// Rows where the expression holds, worked out directly: Mod and % keep the sign of the
// left operand and x is never negative here, so both engines must give this count.
std::int64_t ExpectedTrues() {
  std::int64_t n = 0;
  for (std::int64_t x = 0; x < kRows; ++x) {
    if (((x * 3 + 7.5) / 2 > 100 && x % 7 != 3) || x - 1 == 0) ++n;
  }
  return n;
}

void BM_EvaluateArithmeticComparison(benchmark::State &state) {
  std::uint16_t index = 0;
  cv::DeclareStatementVariable("x", cv::kTagInteger, &index);
  cv::MemHandle code = cv::ParseExpressionText(kExpression, 0);
  if (!code) {
    cv::FreeStatementVariables();
    state.SkipWithError("the expression does not compile");
    return;
  }
  auto *compiled = static_cast<const cv::ExpressionCode *>(code);
  // No variable is declared while the rows run, so the slot stays where it is.
  cv::Value *x = &cv::StatementVariableValues()[index];
  std::int64_t trues = 0;
  for (auto _ : state) {
    trues = 0;
    for (int row = 0; row < kRows; ++row) {
      x->u.integer = row;
      cv::Value result{};
      cv::EvaluateExpression(compiled, &result);
      trues += result.u.logical;
    }
  }
  benchmark::DoNotOptimize(trues);
  if (trues != ExpectedTrues()) state.SkipWithError("wrong count of true rows");
  state.SetItemsProcessed(state.iterations() * kRows);
  ::ffree2(&code);
  cv::FreeStatementVariables();
}
BENCHMARK(BM_EvaluateArithmeticComparison)->Unit(benchmark::kMillisecond);

// The same million rows in SQLite: one INTEGER column in an in-memory table, and the
// expression in the WHERE clause of a count.
void BM_SqliteArithmeticComparison(benchmark::State &state) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("SQLite cannot open an in-memory database");
    return;
  }
  sqlite3_exec(db,
               "CREATE TABLE t(x INTEGER);"
               "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < 999999)"
               " INSERT INTO t SELECT x FROM n;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *select = nullptr;
  const char *sql =
      "SELECT count(*) FROM t WHERE (x*3+7.5)/2 > 100 AND x % 7 <> 3 OR x-1 = 0";
  if (sqlite3_prepare_v2(db, sql, -1, &select, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    state.SkipWithError("SQLite cannot prepare the count");
    return;
  }
  std::int64_t trues = 0;
  for (auto _ : state) {
    sqlite3_reset(select);
    if (sqlite3_step(select) == SQLITE_ROW) trues = sqlite3_column_int64(select, 0);
  }
  benchmark::DoNotOptimize(trues);
  if (trues != ExpectedTrues()) state.SkipWithError("wrong count of true rows");
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(BM_SqliteArithmeticComparison)->Unit(benchmark::kMillisecond);

}  // namespace
