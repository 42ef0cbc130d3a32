// Rows of native tables: a full scan of a table of 1,000,000 points (every row fetched,
// a Float column summed, every object read through the row cursor), made by
// scripts/make_point_table.sh into the folder named by CV_BENCH_POINTS (default
// build/bench-data/points.tab); and rectangle searches over us/counties.tab.
#include <benchmark/benchmark.h>

#include "bench_fixtures.h"

#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "tables/rows/object_store.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"

namespace {

// Measures two ways of reading a native table: from end to end, and by rectangle. Both benchmarks
// open their table before the timed loop, let one object receive everything the row cursor reads,
// and close the table afterwards, so opening and allocating stay out of the figures. PointTable
// treats an empty CV_BENCH_POINTS as unset, and its default path depends on the working directory.
std::string PointTable() {
  const char *env = std::getenv("CV_BENCH_POINTS");
  return env && *env ? env : "build/bench-data/points.tab";
}

void FullScanOfPoints(benchmark::State &state) {
  const std::string path = PointTable();
  if (!cv::OpenTableByFile(path.c_str(), "points", 0, 0, 1, 0)) {
    state.SkipWithError("points.tab did not open: make it with scripts/make_point_table.sh");
    cv::ClearErrors();
    return;
  }
  cv::TableRecord *t = cv::FindTable("points");
  int valueColumn = -1;
  cv::FindColumn(t, "value", &valueColumn);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  // Allocated once and filled again by each cursor step, so the scan does not pay for a new object
  // per row.
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  std::int64_t rows = 0;
  for (auto _ : state) {
    double sum = 0;
    std::int64_t objects = 0;
    cv::AcquireTable(t);
    cv::TableStorage *s = t->members[0];
    cv::FetchRow(t, cv::kFetchFirst, 0);
    while (cv::FetchRow(t, cv::kFetchNext, 0)) sum += s->fields[valueColumn].value.u.number;
    // A second pass over the same table: the timed figure is the sum of the fetch loop above and
    // this object loop.
    cv::RowCursor c;
    if (cv::RowCursorOpen(&c, t)) {
      while (cv::RowCursorNext(&c, 1, o)) ++objects;
      cv::RowCursorClose(&c);
    }
    cv::ReleaseTable(t);
    rows = objects;
    // Keeps the compiler from dropping the sum, which nothing else reads.
    benchmark::DoNotOptimize(sum);
  }
  state.counters["rows"] = static_cast<double>(rows);
  cv::FreeObject(&h);
  cv::CloseTableByName("points", 0);
  cv::ClearErrors();
}
BENCHMARK(FullScanOfPoints)->Iterations(3)->Unit(benchmark::kMillisecond);

void RectangleSearchesOverCounties(benchmark::State &state) {
  const std::string path = Fixture("us/counties.tab");
  if (!cv::OpenTableByFile(path.c_str(), "counties", 0, 0, 1, 0)) {
    state.SkipWithError("counties.tab did not open");
    cv::ClearErrors();
    return;
  }
  cv::TableRecord *t = cv::FindTable("counties");
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  // A window of a tenth of the table's bounds each way, moved over them: 100 searches.
  cv::IntRect b{};
  cv::GetObjectStoreBounds(&cv::GetTableSourceRecord(t)->objects, &b);
  // Widened before subtracting, since 32-bit bounds of -1,500,000,000 and 1,500,000,000 lie
  // 3,000,000,000 apart, more than an int32 holds. The step is then 300,000,000, and window i = 3
  // runs from -600,000,000 to -300,000,000. The division rounds down, so the last window can end
  // up to 9 units short of the far edge.
  const std::int64_t w = (static_cast<std::int64_t>(b.x2) - b.x1) / 10;
  const std::int64_t ht = (static_cast<std::int64_t>(b.y2) - b.y1) / 10;
  std::int64_t found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      for (int j = 0; j < 10; ++j) {
        cv::IntRect r{static_cast<std::int32_t>(b.x1 + i * w), static_cast<std::int32_t>(b.y1 + j * ht),
                      static_cast<std::int32_t>(b.x1 + (i + 1) * w),
                      static_cast<std::int32_t>(b.y1 + (j + 1) * ht)};
        cv::RowCursor c;
        // A search that does not open is passed over, and its cursor is not closed.
        if (!cv::RowCursorOpenSearch(&c, t, &r)) continue;
        while (cv::RowCursorNext(&c, 1, o)) ++found;
        cv::RowCursorClose(&c);
      }
    }
  }
  state.counters["found"] = static_cast<double>(found);
  cv::FreeObject(&h);
  cv::CloseTableByName("counties", 0);
  cv::ClearErrors();
}
BENCHMARK(RectangleSearchesOverCounties)->Unit(benchmark::kMillisecond);

}  // namespace
