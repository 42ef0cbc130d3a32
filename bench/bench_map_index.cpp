// The spatial index of map files: building it for 100,000 and 1,000,000 objects, and
// 10,000 window queries over 100,000 objects, beside the same queries on SQLite's
// R*Tree in memory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coordsys.h"
#include "map_file.h"
#include "object_record.h"
#include "rect.h"
#include "vfile.h"

namespace {

struct Positions {
  std::vector<std::uint32_t> pos;
  static int Set(std::uint32_t row, std::uint32_t p, void *c) {
    auto *self = static_cast<Positions *>(c);
    if (self->pos.size() <= row) self->pos.resize(row + 1, 0);
    self->pos[row] = p;
    return 1;
  }
};

std::string TempPath(const char *name) {
  const char *dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name + std::to_string(getpid()) + ".MAP";
}

// The windows of the query benchmarks: 20,000 units square anywhere in the area.
cv::IntRect Window(unsigned *seed) {
  *seed = *seed * 1103515245u + 12345u;
  int x = static_cast<int>(*seed % 2000000) - 1000000;
  *seed = *seed * 1103515245u + 12345u;
  int y = static_cast<int>(*seed % 2000000) - 1000000;
  return cv::IntRect{x, y, x + 20000, y + 20000};
}

std::vector<cv::IntRect> Rects(int n) {
  std::vector<cv::IntRect> v(static_cast<std::size_t>(n));
  unsigned s = 12345;
  for (auto &r : v) {
    s = s * 1103515245u + 12345u;
    int x = static_cast<int>(s % 2000000) - 1000000;
    s = s * 1103515245u + 12345u;
    int y = static_cast<int>(s % 2000000) - 1000000;
    s = s * 1103515245u + 12345u;
    r = cv::IntRect{x, y, x + static_cast<int>(s % 5000), y + static_cast<int>((s >> 12) % 5000)};
  }
  return v;
}

struct Built {
  cv::MapFileState st;
  cv::MapHeaderImage image;
  std::string path;
};

void Build(Built *b, const std::vector<cv::IntRect> &rects, Positions *positions) {
  cv::CoordSys cs;
  cv::SetDefaultLongLat(&cs);
  cv::VFileCacheInit();
  cv::CreateMapFile(&b->st, &b->image, 0, b->path.c_str(), -1, &cs, 0);
  cv::BeginMapFileUse(&b->st, &b->image, cv::kVFileReadWrite, nullptr);
  cv::MapWriteSession w;
  cv::BeginMapWrite(&w, &b->st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjRect, 0);
  std::uint32_t row = 1;
  for (const auto &r : rects) {
    o->mbr = r;
    cv::InsertMapObject(&w, &b->st, &b->image, o, row++, Positions::Set, positions);
  }
  cv::FreeObject(&h);
  cv::EndMapWrite(&w);
  cv::CountMapObject(&b->image, cv::kObjRect, 0, static_cast<int>(rects.size()));
}

void BM_BuildIndex(benchmark::State &state) {
  const auto rects = Rects(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Built b;
    b.path = TempPath("bench_build");
    Positions positions;
    Build(&b, rects, &positions);
    benchmark::DoNotOptimize(b.st.depth);
    cv::DeleteMapFile(&b.st);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildIndex)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

int Overlap(const cv::IntRect *r, int, void *c) {
  return cv::IntRectsOverlap(r, static_cast<const cv::IntRect *>(c)) ? 1 : 0;
}

void BM_WindowQueries(benchmark::State &state) {
  const auto rects = Rects(100000);
  Built b;
  b.path = TempPath("bench_query");
  Positions positions;
  Build(&b, rects, &positions);
  cv::MapReadSession s;
  cv::BeginMapRead(&s, &b.st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjRect, 0);
  std::size_t found = 0;
  for (auto _ : state) {
    unsigned seed = 99;
    for (int q = 0; q < 10000; ++q) {
      cv::IntRect window = Window(&seed);
      cv::RewindMapRead(&s, &b.st);
      int code = 0;
      while (cv::ReadNextMapObject(&s, &b.st, 0, Overlap, &window, o, &code)) ++found;
    }
  }
  state.counters["objects"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::DeleteMapFile(&b.st);
}
BENCHMARK(BM_WindowQueries)->Unit(benchmark::kMillisecond);

// The same objects and windows in an R*Tree of an in-memory SQLite database: each query
// steps through the ids and rectangles of the entries that meet the window.
void BM_WindowQueriesSqliteRtree(benchmark::State &state) {
  const auto rects = Rects(100000);
  sqlite3 *db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
      sqlite3_exec(db, "CREATE VIRTUAL TABLE boxes USING rtree_i32(id, x1, x2, y1, y2)", nullptr, nullptr,
                   nullptr) != SQLITE_OK) {
    state.SkipWithError("no R*Tree in this SQLite");
    sqlite3_close(db);
    return;
  }
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt *insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO boxes VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr);
  std::int64_t id = 1;
  for (const auto &r : rects) {
    sqlite3_bind_int64(insert, 1, id++);
    sqlite3_bind_int(insert, 2, r.x1);
    sqlite3_bind_int(insert, 3, r.x2);
    sqlite3_bind_int(insert, 4, r.y1);
    sqlite3_bind_int(insert, 5, r.y2);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_stmt *query = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, x1, y1, x2, y2 FROM boxes WHERE x2 >= ? AND x1 <= ? AND y2 >= ? AND y1 <= ?",
                     -1, &query, nullptr);
  std::size_t found = 0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    unsigned seed = 99;
    for (int q = 0; q < 10000; ++q) {
      cv::IntRect window = Window(&seed);
      sqlite3_bind_int(query, 1, window.x1);
      sqlite3_bind_int(query, 2, window.x2);
      sqlite3_bind_int(query, 3, window.y1);
      sqlite3_bind_int(query, 4, window.y2);
      while (sqlite3_step(query) == SQLITE_ROW) {
        ++found;
        sum += sqlite3_column_int64(query, 0) + sqlite3_column_int(query, 1) + sqlite3_column_int(query, 4);
      }
      sqlite3_reset(query);
    }
  }
  benchmark::DoNotOptimize(sum);
  state.counters["objects"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  sqlite3_finalize(query);
  sqlite3_close(db);
}
BENCHMARK(BM_WindowQueriesSqliteRtree)->Unit(benchmark::kMillisecond);

// Every object of a 1,000,000-point file in index order, with its data: the blocks each
// read takes through the cache, and no block read twice for one pass.
void BM_ScanAllPoints(benchmark::State &state) {
  const auto rects = Rects(1000000);
  Built b;
  b.path = TempPath("bench_scan");
  Positions positions;
  {
    cv::CoordSys cs;
    cv::SetDefaultLongLat(&cs);
    cv::VFileCacheInit();
    cv::CreateMapFile(&b.st, &b.image, 0, b.path.c_str(), -1, &cs, 0);
    cv::BeginMapFileUse(&b.st, &b.image, cv::kVFileReadWrite, nullptr);
    cv::MapWriteSession w;
    cv::BeginMapWrite(&w, &b.st);
    cv::ObjectHandle ph = nullptr;
    cv::ObjectRecord *p = nullptr;
    cv::NewObject(&ph, &p, cv::kObjPoint, 0);
    std::uint32_t row = 1;
    for (const auto &r : rects) {
      p->u.point.x = r.x1;
      p->u.point.y = r.y1;
      p->mbr = cv::IntRect{r.x1, r.y1, r.x1, r.y1};
      cv::InsertMapObject(&w, &b.st, &b.image, p, row++, Positions::Set, &positions);
    }
    cv::FreeObject(&ph);
    cv::EndMapWrite(&w);
  }
  cv::MapReadSession s;
  cv::BeginMapRead(&s, &b.st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjPoint, 0);
  std::size_t found = 0;
  for (auto _ : state) {
    cv::RewindMapRead(&s, &b.st);
    int code = 0;
    while (cv::ReadNextMapObject(&s, &b.st, 1, nullptr, nullptr, o, &code)) ++found;
  }
  state.counters["objects"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::DeleteMapFile(&b.st);
}
BENCHMARK(BM_ScanAllPoints)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
