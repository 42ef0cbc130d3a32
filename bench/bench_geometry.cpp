// Geometry operations on the fixture tables: the union of all 3,230 counties into one
// region (through a topology session and through the geometry library), a 10 km buffer
// of every state, and the erase of every county by a 100 km buffer of one of them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "coordsys/coordsys.h"
#include "foundation/error_stack.h"
#include "objects/geometry_conversion.h"
#include "tables/map_file/map_file.h"
#include "objects/object_operations.h"
#include "objects/topology_session.h"
#include "foundation/vfile.h"

namespace {

using namespace cv;

// Four benchmarks run over tables that Load reads once and keeps until the process ends, so file
// reading stays out of the timed loops. They all borrow the same Table by const reference: its
// objects belong to the cache and are freed by its destructor, while each benchmark frees the
// objects it makes. The two unions take the same counties by different routes and both report a
// rings counter, which lets their results be compared. Errors raised along the way are cleared at
// the end of each pass, so they do not pile up.
struct Table {
  CoordSys cs{};
  std::vector<ObjectHandle> objects;
  ~Table() {
    for (ObjectHandle &h : objects) FreeObject(&h);
  }
};

// An empty CV_FIXTURES counts as unset.
std::string Fixture(const std::string &relative) {
  const char *env = std::getenv("CV_FIXTURES");
  return std::string(env && *env ? env : CV_FIXTURES_DIR) + "/" + relative;
}

// Every object of a fixture table, read from its map and row-position files.
const Table &Load(const std::string &base, std::uint32_t rows) {
  // Holding the tables through unique_ptr keeps references handed out earlier valid when the
  // vector grows. The name alone is the key: the row count matters only on the first load of a
  // table.
  static std::vector<std::pair<std::string, std::unique_ptr<Table>>> cache;
  for (auto &entry : cache)
    if (entry.first == base) return *entry.second;
  auto table = std::make_unique<Table>();
  MapFileState st;
  MapHeaderImage image;
  const std::string path = Fixture(base);
  // A map that does not open leaves an empty table, which is cached like any other.
  if (OpenMapFile(&st, &image, 0, (path + ".map").c_str(), -1)) {
    table->cs = image.coordSys;
    BeginMapFileUse(&st, &image, kVFileRead, nullptr);
    RowPositionFile ids;
    OpenRowPositionFile(&ids, 0, (path + ".id").c_str(), 1);
    MapReadSession s;
    BeginMapRead(&s, &st);
    // Rows count from 1. A row whose object cannot be read adds nothing, so objects[i] is row i +
    // 1 only while no earlier row was left out.
    for (std::uint32_t row = 1; row <= rows; ++row) {
      ObjectHandle h = nullptr;
      ObjectRecord *o = nullptr;
      // Each row gets a new object for the reader to fill; it passes to the table on success and
      // is freed here otherwise.
      NewObject(&h, &o, kObjPoint, 0);
      int code = 0;
      if (ReadMapObjectOfRow(&s, &st, row, 1, GetRowPosition, &ids, nullptr, nullptr, o, &code))
        table->objects.push_back(h);
      else
        FreeObject(&h);
    }
    // Closed in the reverse order of opening, since the read session works on the open map file.
    EndMapRead(&s);
    CloseRowPositionFile(&ids, 0);
    FreeMapFile(&st);
  }
  ClearErrors();
  cache.emplace_back(base, std::move(table));
  return *cache.back().second;
}

void CombineCountiesNative(benchmark::State &state) {
  const Table &t = Load("us/counties", 3230);
  for (auto _ : state) {
    TopologySession *s = nullptr;
    InitTopologySession(&s, 0, 0, &t.cs, static_cast<std::int32_t>(t.objects.size()));
    for (std::size_t i = 0; i < t.objects.size(); ++i)
      AddObjectToTopology(s, t.objects[i], 0, 1, static_cast<std::int32_t>(i + 1), 0, 0, nullptr);
    ObjectHandle out = nullptr;
    GetTopologyResultObject(s, kTopoUnion, &out, 1);
    // SkipWithError only marks the run as failed; control goes on, so the session and any result
    // are still freed below.
    if (!out || out->type != kObjRegion) state.SkipWithError("no region");
    state.counters["rings"] = out ? out->u.poly.sectionCount : 0;
    FreeObject(&out);
    FreeTopologySession(&s);
    ClearErrors();
  }
}
BENCHMARK(CombineCountiesNative)->Unit(benchmark::kMillisecond)->Iterations(3);

// The counties as the rows of one group.
class CountyRows : public GeometryOperationRows {
 public:
  explicit CountyRows(const Table &t) : t_(t) {}
  bool Open() override { return true; }
  std::int32_t RowCount() override { return static_cast<std::int32_t>(t_.objects.size()); }
  // Hands out a duplicate, so the cached county outlives whatever the operation does with its
  // copy. n counts from 1, hence n - 1, and the constant key puts all rows in one group.
  bool ReadRow(std::int32_t n, ObjectHandle *object, std::uint32_t *rowId, std::int64_t *key) override {
    *object = DuplicateObject(t_.objects[static_cast<std::size_t>(n - 1)]);
    *rowId = static_cast<std::uint32_t>(n);
    *key = 1;
    return true;
  }
  const CoordSys *ObjectCoordSys() override { return &t_.cs; }
  // Takes over the result: notes its ring count, or -1 when it is not a region, then frees it.
  bool StoreResult(ObjectHandle *object, std::uint32_t) override {
    rings = (*object)->type == kObjRegion ? (*object)->u.poly.sectionCount : -1;
    FreeObject(object);
    return true;
  }
  // Stays 0 when no result is stored.
  int rings = 0;

 private:
  const Table &t_;
};

void CombineCountiesLibrary(benchmark::State &state) {
  const Table &t = Load("us/counties", 3230);
  for (auto _ : state) {
    CountyRows rows(t);
    if (!RunGeometryOperation(kOpUnion, &rows, nullptr, 0, 0, nullptr)) state.SkipWithError("union failed");
    state.counters["rings"] = rows.rings;
    ClearErrors();
  }
}
BENCHMARK(CombineCountiesLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BufferStates(benchmark::State &state) {
  const Table &t = Load("us/states", 56);
  for (auto _ : state) {
    // Starts again on each pass, so the counter shows the buffers of one pass, not the sum of
    // three.
    int made = 0;
    for (ObjectHandle o : t.objects) {
      ObjectHandle b = BufferObjectNative(o, 10, kUnitKilometer, kMeasureCartesian, 12, &t.cs, nullptr);
      if (b) ++made;
      FreeObject(&b);
    }
    state.counters["buffers"] = made;
    ClearErrors();
  }
}
BENCHMARK(BufferStates)->Unit(benchmark::kMillisecond)->Iterations(3);

void EraseCountiesByABuffer(benchmark::State &state) {
  const Table &t = Load("us/counties", 3230);
  // A 100 km buffer of a county in the middle of the country.
  ObjectHandle eraser = BufferObjectNative(t.objects[1500], 100, kUnitKilometer, kMeasureSpherical, 24, &t.cs, nullptr);
  // The eraser is made before this loop, so its cost is not timed, and it serves every pass until
  // it is freed after the last.
  for (auto _ : state) {
    int changed = 0;
    for (ObjectHandle o : t.objects) {
      ObjectHandle rest = EraseObject(o, eraser, &t.cs);
      // Counts only results whose county's bounding rectangle meets the eraser's. With 20 such
      // counties of which 3 give no object, near is 17; a far county is left out although its
      // result is not null.
      if (rest && !ObjectMBRsOverlap(o, eraser)) {
      } else if (rest) {
        ++changed;
      }
      FreeObject(&rest);
    }
    state.counters["near"] = changed;
    ClearErrors();
  }
  FreeObject(&eraser);
}
BENCHMARK(EraseCountiesByABuffer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
