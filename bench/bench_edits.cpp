// Edits of a native table: 100,000 rows inserted then saved (without objects, and with a
// point each, whose pending objects the edit store keeps in memory until the save), and
// 100,000 rows updated in one column (with the table's own 177) then saved. The table is a fresh copy of world/places (177 points) for each
// run, so the update works on the rows the inserts made.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/memory_handle.h"
#include "language/expressions/expression.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/indexes/table_indexes.h"
#include "foundation/value.h"

namespace {

namespace fs = std::filesystem;

// A writable copy of places in a fresh folder, opened as "places".
cv::TableRecord *FreshPlaces() {
  const fs::path folder = fs::temp_directory_path() / ("cv_bench_edits_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char *ext : {".tab", ".dat", ".map", ".id"}) {
    fs::copy_file(Fixture((std::string("world/places") + ext).c_str()), folder / (std::string("places") + ext));
    fs::permissions(folder / (std::string("places") + ext), fs::perms::owner_write, fs::perm_options::add);
  }
  const std::string tab = (folder / "places.tab").string();
  if (!cv::OpenTableByFile(tab.c_str(), "places", 0, 0, 0, 0)) return nullptr;
  return cv::FindTable("places");
}

void CloseAndClean() {
  cv::CloseAllTables();
  cv::ClearErrors();
  fs::remove_all(fs::temp_directory_path() / ("cv_bench_edits_" + std::to_string(::getpid())));
}

constexpr int kRows = 100000;

int InsertRows(cv::TableRecord *t) {
  cv::ColumnAssignment a[2]{};
  a[0].column = 0;
  a[0].kind = cv::kAssignConstant;
  cv::SetValueFromLong(7, cv::kTagInteger, &a[0].value);
  a[1].column = 1;
  a[1].kind = cv::kAssignConstant;
  char *text = nullptr;
  cv::AllocValueText(8, &a[1].value, &text);
  if (text) std::snprintf(text, 9, "inserted");
  int ok = 1;
  for (int i = 0; i < kRows && ok; ++i) {
    std::int32_t id = 0;
    ok = cv::CopyRows(t, a, 2, nullptr, 0, &id);
  }
  cv::FreeValue(&a[1].value);
  return ok;
}

void InsertThenCommit(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    cv::TableRecord *t = FreshPlaces();
    state.ResumeTiming();
    if (!t || !InsertRows(t) || !cv::SaveTableEdits(t->members[0], 1)) {
      state.SkipWithError("insert or save failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

// Rows with a point each: the pending objects gather in the edit store's in-memory object
// list, whose cost per insert must not grow with the rows already inserted.
void InsertPointsThenCommit(benchmark::State &state) {
  const int rows = static_cast<int>(state.range(0));
  cv::MemHandle code = cv::ParseExpressionText("CreatePoint(10, 20)", 0);
  if (!code || !cv::ResolveExpressionNames(0, nullptr, &code)) {
    state.SkipWithError("expression failed");
    ffree2(&code);
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    cv::TableRecord *t = FreshPlaces();
    state.ResumeTiming();
    cv::ColumnAssignment a[2]{};
    a[0].column = 0;
    a[0].kind = cv::kAssignConstant;
    cv::SetValueFromLong(7, cv::kTagInteger, &a[0].value);
    a[1].column = cv::kColumnObject;
    a[1].kind = cv::kAssignExpression;
    a[1].code = static_cast<const cv::ExpressionCode *>(code);
    int ok = t != nullptr;
    for (int i = 0; i < rows && ok; ++i) {
      std::int32_t id = 0;
      ok = cv::CopyRows(t, a, 2, nullptr, 0, &id);
    }
    if (!ok || !cv::SaveTableEdits(t->members[0], 1)) {
      state.SkipWithError("insert or save failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
  ffree2(&code);
  state.counters["rows"] = rows;
}

void UpdateOneColumnThenCommit(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    cv::TableRecord *t = FreshPlaces();
    if (!t || !InsertRows(t) || !cv::SaveTableEdits(t->members[0], 1)) {
      state.SkipWithError("setting up failed");
      break;
    }
    state.ResumeTiming();
    cv::ColumnAssignment a{};
    a.column = 0;
    a.kind = cv::kAssignConstant;
    cv::SetValueFromLong(11, cv::kTagInteger, &a.value);
    // Every row: the fixture's 177 and the 100,000 inserted ones.
    if (!cv::UpdateRows(t, t->members[0], &a, 1, 0, 0, 0) || !cv::SaveTableEdits(t->members[0], 1)) {
      state.SkipWithError("update or save failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

// The same update on an indexed column: the save also moves every row's key.
void UpdateIndexedColumnThenCommit(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    cv::TableRecord *t = FreshPlaces();
    if (!t || !InsertRows(t) || !cv::SaveTableEdits(t->members[0], 1) ||
        !cv::EnsureColumnIndex(t->members[0], 0, 0, nullptr, nullptr)) {
      state.SkipWithError("setting up failed");
      break;
    }
    state.ResumeTiming();
    cv::ColumnAssignment a{};
    a.column = 0;
    a.kind = cv::kAssignConstant;
    cv::SetValueFromLong(11, cv::kTagInteger, &a.value);
    if (!cv::UpdateRows(t, t->members[0], &a, 1, 0, 0, 0) || !cv::SaveTableEdits(t->members[0], 1)) {
      state.SkipWithError("update or save failed");
      break;
    }
    state.PauseTiming();
    CloseAndClean();
    state.ResumeTiming();
  }
  state.counters["rows"] = kRows;
}

}  // namespace

BENCHMARK(InsertThenCommit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(InsertPointsThenCommit)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UpdateOneColumnThenCommit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(UpdateIndexedColumnThenCommit)->Unit(benchmark::kMillisecond)->Iterations(1);
