// Spatial join of points in the 3,230 US counties (fixture us/counties), written both ways
// (`From pts, counties` and `From counties, pts`), beside SpatiaLite answering the same
// join from a database file through its R*Tree. The points (100,000 and 1,000,000, drawn
// with a fixed seed over the counties' part of the continent, in the counties' coordinate
// system) are written once per run into a temporary folder by GDAL's OGR as a native
// table, and into the SpatiaLite file with the counties read through OGR.
#include <benchmark/benchmark.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>
#include <sqlite3.h>
// (after sqlite3.h, whose types it uses)
#include <spatialite.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"

namespace {

namespace fs = std::filesystem;

// Runs one point-in-county join through the engine, with the tables named in either order, and
// through SpatiaLite. MakeData writes the same points to both stores once per size, before any
// timed loop; OpenTables then gives Join the tables it needs, while SpatialJoinSpatialite opens
// the database file by the same naming rule. Folder holds these files until the process ends
// normally. Each benchmark reports its row count and the peak memory, so that results can be
// compared as well as times.
std::string CountiesPath() {
  const char *env = std::getenv("CV_FIXTURES");
  return std::string(env && *env ? env : CV_FIXTURES_DIR) + "/us/counties.tab";
}

double PeakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Linux gives ru_maxrss in kilobytes: 512,000 becomes 500. It is the peak of the whole process
  // and never falls, so a later benchmark reports at least what earlier ones reached.
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

bool Run(const std::string &statement) {
  const int ok = cv::RunStatementQuiet(statement.c_str(), 0);
  // The result is already kept in ok, so clearing the errors here loses only their text and leaves
  // nothing behind for the next statement.
  cv::ClearErrors();
  return ok != 0;
}

// The temporary folder, removed when the run ends.
struct JoinFolder {
  fs::path path = fs::temp_directory_path() / ("cv_bench_join_" + std::to_string(::getpid()));
  JoinFolder() { fs::create_directories(path); }
  ~JoinFolder() {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

JoinFolder &Folder() {
  // Made at the first call and destroyed at normal exit, so every benchmark in the run shares the
  // one folder.
  static JoinFolder folder;
  return folder;
}

// Longitude in x and latitude in y, both in degrees.
struct JoinPoint {
  double x, y;
};

std::vector<JoinPoint> MakePoints(long n) {
  // The fixed seed gives the same points in every run with the same standard library. Longitude is
  // drawn before latitude for each point, so changing that order changes the whole set.
  std::mt19937_64 rnd(47);
  std::uniform_real_distribution<double> lon(-125.0, -67.0), lat(24.5, 49.5);
  std::vector<JoinPoint> points(static_cast<std::size_t>(n));
  for (JoinPoint &p : points) {
    p.x = lon(rnd);
    p.y = lat(rnd);
  }
  return points;
}

// Writes the points as a native table and a SpatiaLite file; the table's path, or empty.
std::string MakeData(long n) {
  // Paths by point count. An entry is added only at the very end, so a size that failed is tried
  // again at the next call, and one that succeeded is not written twice.
  static std::map<long, std::string> made;
  if (made.count(n)) return made[n];
  GDALAllRegister();
  const std::vector<JoinPoint> points = MakePoints(n);
  const std::string tab = (Folder().path / ("pts" + std::to_string(n) + ".tab")).string();
  const std::string db = (Folder().path / ("join" + std::to_string(n) + ".sqlite")).string();

  GDALDatasetH counties = GDALOpenEx(CountiesPath().c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!counties) return {};
  OGRLayerH countyLayer = GDALDatasetGetLayer(counties, 0);
  GDALDriverH driver = GDALGetDriverByName("MapInfo File");
  GDALDatasetH out = driver ? GDALCreate(driver, tab.c_str(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
  if (!out) {
    GDALClose(counties);
    return {};
  }
  // The layer takes the counties' own spatial reference, so both sides of the join share one
  // coordinate system.
  OGRLayerH layer = GDALDatasetCreateLayer(out, "pts", OGR_L_GetSpatialRef(countyLayer), wkbPoint, nullptr);
  OGRFieldDefnH field = OGR_Fld_Create("id", OFTInteger);
  OGR_L_CreateField(layer, field, 1);
  OGR_Fld_Destroy(field);
  for (std::size_t i = 0; i < points.size(); ++i) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    // Numbered from 1 here and in the SpatiaLite inserts below, so an id means the same point in
    // both stores.
    OGR_F_SetFieldInteger(f, 0, static_cast<int>(i + 1));
    OGRGeometryH g = OGR_G_CreateGeometry(wkbPoint);
    OGR_G_SetPoint_2D(g, 0, points[i].x, points[i].y);
    // The feature takes over the geometry, so destroying the feature frees both; g must not be
    // destroyed on its own.
    OGR_F_SetGeometryDirectly(f, g);
    OGR_L_CreateFeature(layer, f);
    OGR_F_Destroy(f);
  }
  // Closing completes the table on disk. The counties stay open, as their layer is read again for
  // the SpatiaLite file.
  GDALClose(out);

  sqlite3 *s = nullptr;
  sqlite3_open(db.c_str(), &s);
  void *cache = spatialite_alloc_connection();
  spatialite_init_ex(s, cache, 0);
  // The closing BEGIN leaves a transaction open over all the inserts that follow; without it
  // SQLite would commit each row on its own, which is far slower for a million points.
  sqlite3_exec(s,
               "SELECT InitSpatialMetadata(1);"
               "CREATE TABLE counties (id INTEGER PRIMARY KEY, name TEXT);"
               "SELECT AddGeometryColumn('counties', 'geom', 4269, 'GEOMETRY', 'XY');"
               "CREATE TABLE pts (id INTEGER PRIMARY KEY);"
               "SELECT AddGeometryColumn('pts', 'geom', 4269, 'POINT', 'XY');"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *insert = nullptr;
  sqlite3_prepare_v2(s, "INSERT INTO counties (name, geom) VALUES (?, CastToMultiPolygon(GeomFromWKB(?, 4269)))", -1,
                     &insert, nullptr);
  OGR_L_ResetReading(countyLayer);
  // The feature is destroyed in the loop's step expression, so the continue for a county without
  // geometry frees it too.
  for (OGRFeatureH f; (f = OGR_L_GetNextFeature(countyLayer)) != nullptr; OGR_F_Destroy(f)) {
    OGRGeometryH g = OGR_F_GetGeometryRef(f);
    if (!g) continue;
    std::vector<unsigned char> wkb(static_cast<std::size_t>(OGR_G_WkbSize(g)));
    OGR_G_ExportToWkb(g, wkbNDR, wkb.data());
    sqlite3_bind_text(insert, 1, OGR_F_GetFieldAsString(f, 1), -1, SQLITE_TRANSIENT);
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; wkb lives only for this turn of the
    // loop, and so does the feature whose name is bound above.
    sqlite3_bind_blob(insert, 2, wkb.data(), static_cast<int>(wkb.size()), SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  GDALClose(counties);
  sqlite3_prepare_v2(s, "INSERT INTO pts (id, geom) VALUES (?, MakePoint(?, ?, 4269))", -1, &insert, nullptr);
  for (std::size_t i = 0; i < points.size(); ++i) {
    sqlite3_bind_int(insert, 1, static_cast<int>(i + 1));
    sqlite3_bind_double(insert, 2, points[i].x);
    sqlite3_bind_double(insert, 3, points[i].y);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  // The indexes are made after the load, so each R*Tree is filled in one go rather than kept up to
  // date at every insert.
  sqlite3_exec(s,
               "COMMIT; SELECT CreateSpatialIndex('counties', 'geom'); SELECT CreateSpatialIndex('pts', 'geom');",
               nullptr, nullptr, nullptr);
  sqlite3_close(s);
  // The SpatiaLite cache belongs to the connection and may be freed only after that connection is
  // closed.
  spatialite_cleanup_ex(cache);
  made[n] = tab;
  return tab;
}

bool OpenTables(benchmark::State &state, long n) {
  const std::string tab = MakeData(n);
  if (tab.empty()) {
    state.SkipWithError("the points or the SpatiaLite file could not be made");
    return false;
  }
  // Both sizes are opened under the name pts, so the previous size has to be closed first. The
  // counties are the same for every size and stay open between benchmarks.
  if (cv::TableRecord *t = cv::FindTable("pts")) cv::CloseTable(t);
  if (!Run("Open Table \"" + tab + "\" As pts")) {
    state.SkipWithError("the points did not open");
    return false;
  }
  if (!cv::FindTable("counties") && !Run("Open Table \"" + CountiesPath() + "\" As counties")) {
    state.SkipWithError("counties.tab did not open");
    return false;
  }
  return true;
}

void Join(benchmark::State &state, const char *from) {
  if (!OpenTables(state, state.range(0))) return;
  // Only the order of the From list differs between the two callers; the condition and the columns
  // are the same.
  const std::string statement =
      std::string("Select pts.id, counties.name From ") + from + " Where pts.obj Within counties.obj Into j Noselect";
  for (auto _ : state) {
    if (!Run(statement)) {
      state.SkipWithError("the spatial join failed");
      return;
    }
  }
  cv::TableRecord *t = cv::FindTable("j");
  state.counters["rows"] = t ? cv::GetTableRowCount(t) : 0;
  state.counters["peak_MB"] = PeakMegabytes();
  // Frees the name j for the next benchmark that selects into it.
  if (t) cv::CloseTable(t);
}

void SpatialJoinPointsFirst(benchmark::State &state) { Join(state, "pts, counties"); }
void SpatialJoinCountiesFirst(benchmark::State &state) { Join(state, "counties, pts"); }

// SpatiaLite: each county's rectangle searched in the points' R*Tree, each candidate
// tested with ST_Within (GEOS), on a connection opened beforehand.
void SpatialJoinSpatialite(benchmark::State &state) {
  const long n = state.range(0);
  // Called only to make sure that the files exist: it returns the native table's path, so the
  // database path is built again below and must follow the naming in MakeData.
  if (MakeData(n).empty()) {
    state.SkipWithError("the SpatiaLite file could not be made");
    return;
  }
  const std::string db = (Folder().path / ("join" + std::to_string(n) + ".sqlite")).string();
  sqlite3 *s = nullptr;
  sqlite3_open_v2(db.c_str(), &s, SQLITE_OPEN_READONLY, nullptr);
  void *cache = spatialite_alloc_connection();
  spatialite_init_ex(s, cache, 0);
  sqlite3_stmt *q = nullptr;
  // The inner select gives the points whose box meets the county's rectangle, and ST_Within then
  // settles each one. The query only counts the pairs, while the engine's statement stores them in
  // a table.
  sqlite3_prepare_v2(s,
                     "SELECT count(*) FROM counties c, pts p WHERE p.ROWID IN (SELECT ROWID FROM SpatialIndex "
                     "WHERE f_table_name = 'pts' AND search_frame = c.geom) AND ST_Within(p.geom, c.geom)",
                     -1, &q, nullptr);
  long rows = 0;
  for (auto _ : state) {
    // Puts the statement back to its start, so each iteration runs the whole query again; before
    // the first step it changes nothing.
    sqlite3_reset(q);
    if (sqlite3_step(q) == SQLITE_ROW) rows = sqlite3_column_int64(q, 0);
  }
  // Finalized before the close, because sqlite3_close refuses a connection that still has open
  // statements.
  sqlite3_finalize(q);
  sqlite3_close(s);
  spatialite_cleanup_ex(cache);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_MB"] = PeakMegabytes();
}

BENCHMARK(SpatialJoinPointsFirst)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SpatialJoinCountiesFirst)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(SpatialJoinSpatialite)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
