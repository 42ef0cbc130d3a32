// A window query over the US counties kept in PostGIS, through a live table: the rows whose
// objects meet a window of the western states read with their objects, as a map of the
// window reads them (scripts/bench_live_window.sh loads the table, registers it, and
// times ogr2ogr -spat on the same window for the side-by-side figure). Each iteration
// opens the table afresh, so nothing is served from the rectangle kept by the last one.
// The server's settings come from the environment (scripts/pg_test_server.sh env), the
// table file from CV_BENCH_LIVE_TAB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "tables/rows/row_fetch.h"
#include "language/interpreter/statement_text.h"

namespace {

std::string BenchEnv(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

bool Run(const std::string &text) { return cv::RunStatementText(text.c_str(), 0) != 0; }

void BM_LiveWindowQuery(benchmark::State &state) {
  const std::string tab = BenchEnv("CV_BENCH_LIVE_TAB");
  if (BenchEnv("CV_PG_PORT").empty() || tab.empty()) {
    state.SkipWithError("run through scripts/bench_live_window.sh");
    return;
  }
  const std::string connect = "DRIVER={PostgreSQL Unicode};SERVER=" + BenchEnv("CV_PG_HOST") +
                              ";PORT=" + BenchEnv("CV_PG_PORT") + ";DATABASE=" + BenchEnv("CV_PG_DATABASE") +
                              ";UID=" + BenchEnv("CV_PG_USER") + ";PWD=" + BenchEnv("CV_PG_PASSWORD");
  // The table's own connection is opened once, as a session keeps it.
  if (!Run("Dim cv_bench_n As Integer") || !Run("cv_bench_n = Server_Connect(\"ODBC\", \"" + connect + "\")")) {
    state.SkipWithError("no connection");
    return;
  }
  const cv::DblRect window{-125.0, 36.0, -104.0, 49.0};
  std::int64_t rows = 0;
  for (auto _ : state) {
    if (!Run("Open Table \"" + tab + "\" As bench_live")) {
      state.SkipWithError("the live table does not open");
      break;
    }
    cv::TableRecord *t = cv::FindTable("bench_live");
    cv::CoordSys cs{};
    cv::GetTableCoordSys(t, &cs);
    cv::IntRect rect{0, 0, 0, 0};
    cv::CoordsToIntRect(&window, &rect, &cs);
    cv::RowCursor cursor;
    cv::ObjectHandle h = nullptr;
    cv::ObjectRecord *o = nullptr;
    cv::NewObject(&h, &o, cv::kObjPoint, 0);
    rows = 0;
    if (cv::RowCursorOpenSearch(&cursor, t, &rect)) {
      while (cv::RowCursorNext(&cursor, 1, o)) ++rows;
      cv::RowCursorClose(&cursor);
    }
    cv::FreeObject(&h);
    Run("Close Table bench_live");
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LiveWindowQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
