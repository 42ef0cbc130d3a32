// The spatial index of map files: building it for 100,000 and 1,000,000 objects, and
// 10,000 window queries over 100,000 objects (with and without the file's block cache),
// beside the same queries on SQLite's R*Tree in memory, also in alternating rounds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "tables/map_file/map_file.h"
#include "objects/object_record.h"
#include "rect.h"
#include "foundation/vfile.h"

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

// Turns the file's block cache off for one benchmark when its argument says so (0), and
// puts the limit back at the end.
struct CacheSwitch {
  std::int64_t old;
  explicit CacheSwitch(std::int64_t on) : old(cv::GetMapBlockCacheLimit()) {
    if (on == 0) cv::SetMapBlockCacheLimit(0);
  }
  ~CacheSwitch() { cv::SetMapBlockCacheLimit(old); }
};

// Building the index; the second argument 1 with the file's block cache, 0 without it.
void BM_BuildIndex(benchmark::State &state) {
  CacheSwitch cache(state.range(1));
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
BENCHMARK(BM_BuildIndex)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int Overlap(const cv::IntRect *r, int, void *c) {
  return cv::IntRectsOverlap(r, static_cast<const cv::IntRect *>(c)) ? 1 : 0;
}

// The 10,000 windows of one round of queries, on our file.
std::size_t QueryMapFile(Built *b, cv::MapReadSession *s, cv::ObjectRecord *o) {
  std::size_t found = 0;
  unsigned seed = 99;
  for (int q = 0; q < 10000; ++q) {
    cv::IntRect window = Window(&seed);
    cv::RewindMapRead(s, &b->st);
    int code = 0;
    while (cv::ReadNextMapObject(s, &b->st, 0, Overlap, &window, o, &code)) ++found;
  }
  return found;
}

// The same objects in an R*Tree of an in-memory SQLite database.
struct Rtree {
  sqlite3 *db = nullptr;
  sqlite3_stmt *query = nullptr;
  std::int64_t sum = 0;
  bool Build(const std::vector<cv::IntRect> &rects) {
    if (sqlite3_open(":memory:", &db) != SQLITE_OK ||
        sqlite3_exec(db, "CREATE VIRTUAL TABLE boxes USING rtree_i32(id, x1, x2, y1, y2)", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      return false;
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
    return sqlite3_prepare_v2(db,
                              "SELECT id, x1, y1, x2, y2 FROM boxes WHERE x2 >= ? AND x1 <= ? AND y2 >= ? AND y1 <= ?",
                              -1, &query, nullptr) == SQLITE_OK;
  }
  ~Rtree() {
    sqlite3_finalize(query);
    sqlite3_close(db);
  }
  // Each query steps through the ids and rectangles of the entries that meet the window.
  std::size_t Query() {
    std::size_t found = 0;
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
    return found;
  }
};

// 10,000 window queries over 100,000 objects; argument 1 with the file's block cache,
// 0 without it (every block a query needs comes through the shared virtual-file cache).
void BM_WindowQueries(benchmark::State &state) {
  CacheSwitch cache(state.range(0));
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
  for (auto _ : state) found += QueryMapFile(&b, &s, o);
  state.counters["objects"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  cv::MapBlockCacheStats stats;
  cv::GetMapBlockCacheStats(&b.st, &stats);
  state.counters["file_blocks"] = static_cast<double>(cv::MapFileLength(&b.st) / b.st.blockSize);
  state.counters["cached_blocks"] = stats.blocks;
  state.counters["cache_MB"] = static_cast<double>(stats.bytes) / (1024.0 * 1024.0);
  state.counters["misses"] = static_cast<double>(stats.misses);
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::DeleteMapFile(&b.st);
}
BENCHMARK(BM_WindowQueries)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_WindowQueriesSqliteRtree(benchmark::State &state) {
  Rtree t;
  if (!t.Build(Rects(100000))) {
    state.SkipWithError("no R*Tree in this SQLite");
    return;
  }
  std::size_t found = 0;
  for (auto _ : state) found += t.Query();
  benchmark::DoNotOptimize(t.sum);
  state.counters["objects"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowQueriesSqliteRtree)->Unit(benchmark::kMillisecond);

// Both in one process, round after round: ours, then SQLite's, each round timed on the
// monotonic clock. On a shared machine the load moves while a benchmark runs; the medians
// of alternating rounds compare the two under the same load. Reports milliseconds per
// 10,000 queries.
void BM_WindowQueriesSideBySide(benchmark::State &state) {
  const auto rects = Rects(100000);
  Rtree t;
  if (!t.Build(rects)) {
    state.SkipWithError("no R*Tree in this SQLite");
    return;
  }
  Built b;
  b.path = TempPath("bench_side");
  Positions positions;
  Build(&b, rects, &positions);
  cv::MapReadSession s;
  cv::BeginMapRead(&s, &b.st);
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  cv::NewObject(&h, &o, cv::kObjRect, 0);
  std::vector<double> ours, theirs;
  bool same = true;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::size_t a = QueryMapFile(&b, &s, o);
    const auto t1 = std::chrono::steady_clock::now();
    const std::size_t c = t.Query();
    const auto t2 = std::chrono::steady_clock::now();
    same = same && a == c;
    ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  benchmark::DoNotOptimize(t.sum);
  if (!same) state.SkipWithError("the two found different numbers of objects");
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["ours_ms"] = median(ours);
  state.counters["sqlite_ms"] = median(theirs);
  state.counters["ours/sqlite"] = median(theirs) > 0 ? median(ours) / median(theirs) : 0.0;
  cv::FreeObject(&h);
  cv::EndMapRead(&s);
  cv::DeleteMapFile(&b.st);
}
BENCHMARK(BM_WindowQueriesSideBySide)->Unit(benchmark::kMillisecond)->Iterations(15);

// Every object of a 1,000,000-point file in index order, with its data: the blocks each
// read takes through the cache, and no block read twice for one pass. The argument: 1
// with the file's block cache (which holds only a part of this file), 0 without it.
void BM_ScanAllPoints(benchmark::State &state) {
  CacheSwitch cache(state.range(0));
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
BENCHMARK(BM_ScanAllPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
