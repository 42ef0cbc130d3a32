// Expression evaluation: one compiled arithmetic-and-comparison expression over a
// statement variable, evaluated a million times with the variable changing each row.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "expression.h"
#include "interpreter.h"
#include "memory_handle.h"
#include "name_binding.h"
#include "value.h"

namespace {

constexpr int kRows = 1000000;

void BM_EvaluateArithmeticComparison(benchmark::State &state) {
  cv::SetExpressionCompiler(cv::ParseExpressionCode);
  std::uint16_t index = 0;
  cv::DeclareStatementVariable("x", cv::kTagInteger, &index);
  cv::MemHandle code =
      cv::ParseExpressionText("(x * 3 + 7.5) / 2 > 100 And x Mod 7 <> 3 Or x - 1 = 0", 0);
  if (!code) {
    state.SkipWithError("the expression does not compile");
    return;
  }
  auto *compiled = static_cast<const cv::ExpressionCode *>(code);
  cv::Value *x = &cv::StatementVariableValues()[index];
  std::int64_t trues = 0;
  for (auto _ : state) {
    for (int row = 0; row < kRows; ++row) {
      x->u.integer = row;
      cv::Value result{};
      cv::EvaluateExpression(compiled, &result);
      trues += result.u.logical;
    }
  }
  benchmark::DoNotOptimize(trues);
  state.SetItemsProcessed(state.iterations() * kRows);
  ::ffree2(&code);
  cv::FreeStatementVariables();
}
BENCHMARK(BM_EvaluateArithmeticComparison)->Unit(benchmark::kMillisecond);

}  // namespace
