// Writing grids through the grid engine: the writers on offer, a grid made cell by cell in
// each of three formats and read back by GDAL's own tools, a classified grid with its
// colours, and a grid that is whole under its name or absent however its writer is stopped.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rasters/grid_engine.h"
#include "grid_engine_support.h"
#include "rasters/raster_images.h"
#include "test_support.h"

namespace {
namespace grid_engine_writers_test {

// The definition carries only a pointer to this text, so it has static storage and outlives each
// definition that Definition returns.
const char kWgs84[] =
    "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
    "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433],AUTHORITY[\"EPSG\",\"4326\"]]";

// Gives null when there is no engine, so each test asserts on the result before it calls through
// it.
cv::CvGridEngine *Engine() {
  cv::GridEngine *engine = cv::GetGridEngine();
  return engine ? engine->ops : nullptr;
}

// Makes a valid definition with square cells of 0.25 and its lower left corner at (100, -10). For
// 4 columns and 3 rows the extent is x 100 to 101 and y -10 to -9.25. Tests that need a wrong
// definition start from this one and change it.
cv::CvGridDefinition Definition(int columns, int rows) {
  cv::CvGridDefinition d{};
  d.tag = cv::CV_GRID_DEFINITION_TAG;
  d.columns = columns;
  d.rows = rows;
  d.wkt = kWgs84;
  d.minX = 100;
  d.maxX = 100 + columns * 0.25;
  d.minY = -10;
  d.maxY = -10 + rows * 0.25;
  return d;
}

// The half shows whether fractions survive the writing. Below ten columns each cell has its own
// value, so a swapped row or column shows up: column 3 of row 2 is 23.5, column 2 of row 1 is
// 12.5.
double CellValue(int column, int row) { return row * 10 + column + 0.5; }

TEST(GridEngineWriters, TheWritersOnOfferWithTheDefaultFirst) {
  int count = 0;
  ASSERT_EQ(cv::CountGridWriteHandlers(1, &count), 1);
  ASSERT_GE(count, 3);
  // The count sizes the array, and the same count is passed on as its capacity.
  std::vector<cv::CvGridHandlerEntry> entries(static_cast<std::size_t>(count));
  ASSERT_EQ(cv::FindGridWriteHandlers(1, entries.data(), count), 1);
  char name[cv::CV_GRID_HANDLER_NAME_SIZE];
  ASSERT_EQ(cv::GetGridDefaultWriteHandler(1, name), 1);
  EXPECT_STREQ(name, "GTiff");
  EXPECT_STREQ(entries[0].name, "GTiff");
  struct Case {
    const char *writer, *extension;
  } cases[] = {{"GTiff", "tif"}, {"AAIGrid", "asc"}, {"HFA", "img"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.writer);
    // Stays false when the writer is missing from the list, and also when it is listed with
    // another extension.
    bool listed = false;
    for (const cv::CvGridHandlerEntry &e : entries)
      if (std::strcmp(e.name, c.writer) == 0) listed = std::strcmp(e.extension, c.extension) == 0;
    EXPECT_TRUE(listed);
    char extension[32];
    ASSERT_EQ(cv::GetGridDefaultExtension(1, c.writer, extension), 1);
    EXPECT_STREQ(extension, c.extension);
  }
  char extension[32];
  EXPECT_EQ(cv::GetGridDefaultExtension(1, "MEM", extension), 0);     // makes no files
  EXPECT_EQ(cv::GetGridDefaultExtension(1, "NoSuch", extension), 0);
  EXPECT_EQ(cv::CountGridWriteHandlers(7, &count), 0);                // no writers of that kind
}

// Runs the same grid through each writer, checks the file with outside tools and then opens it
// again through the engine, so that an error shared by the engine's writing and reading would
// still show.
TEST(GridEngineWriters, AGridWrittenCellByCellReadsBackInGdalsTools) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string folder = cvtest::FreshFolder("grid-write");
  const char *writers[] = {"GTiff", "AAIGrid", "HFA"};
  for (const char *writer : writers) {
    SCOPED_TRACE(writer);
    char extension[32];
    ASSERT_EQ(cv::GetGridDefaultExtension(1, writer, extension), 1);
    const std::string path = folder + "/made." + extension;
    const cv::CvGridDefinition d = Definition(4, 3);
    cv::CvGridHandle h = nullptr;
    // The two numbers before the handle are the smallest and largest cell values, those of the
    // first cell (0.5) and of the last (23.5).
    ASSERT_EQ(ops->createContinuousGrid(writer, path.c_str(), nullptr, 1, 0xFFFFFF, &d, 0.5, 23.5, &h), 1);
    for (int r = 0; r < d.rows; ++r)
      for (int c = 0; c < d.columns; ++c) ASSERT_EQ(ops->writeContinuousValue(h, c, r, CellValue(c, r)), 1);
    // Replaces the 12.5 just written to column 2 of row 1; it reads back as -9999 below.
    EXPECT_EQ(ops->writeNull(h, 2, 1), 1);
    EXPECT_EQ(ops->writeContinuousValue(h, 4, 0, 1.0), 0);   // outside
    // The name must stay free while cells are being written; the test of killed writers depends on
    // the same rule.
    EXPECT_FALSE(std::filesystem::exists(path));             // nothing before the close
    EXPECT_EQ(ops->closeContinuousGrid(&h), 1);
    EXPECT_EQ(h, nullptr);
    ASSERT_TRUE(std::filesystem::exists(path));

    std::string out;
    // Each input line is a column and a row, and each answer comes on its own line in the same
    // order.
    ASSERT_TRUE(cvtest::RunForOutput("printf '0 0\\n3 0\\n2 1\\n1 2\\n3 2\\n' | gdallocationinfo -valonly '" + path + "'",
                                     &out));
    EXPECT_EQ(out, "0.5\n3.5\n-9999\n21.5\n23.5\n");
    ASSERT_TRUE(cvtest::RunForOutput("gdalinfo '" + path + "'", &out));
    EXPECT_NE(out.find("Size is 4, 3"), std::string::npos) << out;
    // The origin is the upper left corner: minX, and maxY = -10 + 3 * 0.25 = -9.25. Rows run
    // downwards from there, hence the negative height of a cell below.
    EXPECT_NE(out.find("Origin = (100.000000000000000,-9.250000000000000)"), std::string::npos) << out;
    EXPECT_NE(out.find("Pixel Size = (0.250000000000000,-0.250000000000000)"), std::string::npos) << out;
    EXPECT_NE(out.find("NoData Value=-9999"), std::string::npos) << out;
    EXPECT_NE(out.find("WGS 84"), std::string::npos) << out;
    // No file of the writing is left under another name.
    for (const auto &entry : std::filesystem::directory_iterator(folder))
      EXPECT_NE(entry.path().filename().string().rfind(".~", 0), 0u) << entry.path();

    // And through the engine.
    ASSERT_EQ(ops->openGrid(path.c_str(), nullptr, &h), 1);
    double lo = 0, hi = 0;
    EXPECT_EQ(ops->getValueRange(h, &lo, &hi), 1);
    // The minimum is 0.5 and not -9999, so the null cell was left out of the range.
    EXPECT_EQ(lo, 0.5);
    EXPECT_EQ(hi, 23.5);
    double v = 0;
    std::uint8_t none = 0;
    EXPECT_EQ(ops->getContinuousValue(h, 2, 1, &v, &none), 1);
    EXPECT_EQ(none, 1);
    EXPECT_EQ(ops->closeGrid(&h), 1);
  }
}

// Each case spoils one aspect of a definition that is otherwise good, so a refusal can only come
// from that aspect. The case with too many cells asks for 2^20 x 2^20 = 2^40 of them, more than a
// 32-bit count holds.
TEST(GridEngineWriters, AWrongDefinitionMakesNoGrid) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string folder = cvtest::FreshFolder("grid-write-bad");
  const std::string path = folder + "/bad.tif";
  struct Case {
    const char *what;
    void (*change)(cv::CvGridDefinition *);
  } cases[] = {
      {"tag", [](cv::CvGridDefinition *d) { d->tag = 0; }},
      {"no columns", [](cv::CvGridDefinition *d) { d->columns = 0; }},
      {"negative rows", [](cv::CvGridDefinition *d) { d->rows = -3; }},
      {"too many cells", [](cv::CvGridDefinition *d) { d->columns = d->rows = 1 << 20; }},
      {"empty extent", [](cv::CvGridDefinition *d) { d->maxX = d->minX; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    cv::CvGridDefinition d = Definition(4, 3);
    c.change(&d);
    // Starts as a non-null value that is never used as a handle, to prove that a refused creation
    // sets it to null.
    cv::CvGridHandle h = reinterpret_cast<cv::CvGridHandle>(1);
    EXPECT_EQ(ops->createContinuousGrid("GTiff", path.c_str(), nullptr, 1, 0, &d, 0, 1, &h), 0);
    EXPECT_EQ(h, nullptr);
  }
  cv::CvGridDefinition d = Definition(4, 3);
  cv::CvGridHandle h = nullptr;
  EXPECT_EQ(ops->createContinuousGrid("NoSuchWriter", path.c_str(), nullptr, 1, 0, &d, 0, 1, &h), 0);
  // One check at the end covers all the attempts above, since they share the same path.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(GridEngineWriters, AClassifiedGridKeepsItsClassesAndColours) {
  cv::CvGridEngine *ops = Engine();
  ASSERT_NE(ops, nullptr);
  const std::string path = cvtest::FreshFolder("grid-classes") + "/classes.tif";
  // The class numbers skip 3, so colours must be stored by class number and not by position in
  // this array. The colours are red, green and blue from the high byte down, as the gdalinfo lines
  // below confirm.
  cv::CvGridClass classes[3] = {{1, 0xFF0000, "forest"}, {2, 0x00FF00, "field"}, {4, 0x0000FF, "water"}};
  const cv::CvGridDefinition d = Definition(3, 2);
  cv::CvGridHandle h = nullptr;
  ASSERT_EQ(ops->createClassifiedGrid("GTiff", path.c_str(), classes, 3, 0, &d, &h), 1);
  // Indexed by row and then column, while the engine's calls take the column first: column 2 of
  // row 0 is 4.
  const int values[2][3] = {{1, 2, 4}, {4, 1, 2}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) ASSERT_EQ(ops->writeClassifiedValue(h, c, r, values[r][c]), 1);
  // Replaces the class 1 written at column 1 of row 1; GDAL's tool reads 65535 there afterwards.
  EXPECT_EQ(ops->writeNull(h, 1, 1), 1);
  EXPECT_EQ(ops->writeContinuousValue(h, 0, 0, 2.5), 0);   // not a continuous grid
  // The refused close must leave the handle usable, because the next line closes the grid with it.
  EXPECT_EQ(ops->closeContinuousGrid(&h), 0);               // nor closed as one
  EXPECT_EQ(ops->closeClassifiedGrid(&h), 1);

  std::string out;
  ASSERT_TRUE(cvtest::RunForOutput("gdalinfo '" + path + "'", &out));
  EXPECT_NE(out.find("Type=UInt16"), std::string::npos) << out;
  EXPECT_NE(out.find("1: 255,0,0,255"), std::string::npos) << out;
  EXPECT_NE(out.find("2: 0,255,0,255"), std::string::npos) << out;
  EXPECT_NE(out.find("4: 0,0,255,255"), std::string::npos) << out;
  ASSERT_TRUE(cvtest::RunForOutput("printf '0 0\\n2 0\\n1 1\\n' | gdallocationinfo -valonly '" + path + "'", &out));
  EXPECT_EQ(out, "1\n4\n65535\n");

  ASSERT_EQ(ops->openGrid(path.c_str(), nullptr, &h), 1);
  std::int32_t type = 0, value = 0;
  std::uint8_t none = 0;
  EXPECT_EQ(ops->getGridType(h, &type), 1);
  EXPECT_EQ(type, cv::CV_GRID_CLASSIFIED);
  // Through the process's table of entry points.
  auto classValue = cv::BoundGridEntry<cv::GE_GetClassifiedValue_Fn>(cv::ProcessGridEngineHolder(),
                                                                    cv::kGridWord_GE_GetClassifiedValue);
  ASSERT_NE(classValue, nullptr);
  EXPECT_EQ(classValue(h, 2, 0, &value, &none), 1);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(classValue(h, 1, 1, &value, &none), 1);
  EXPECT_EQ(none, 1);
  EXPECT_EQ(ops->closeGrid(&h), 1);
}

// Makes a grid of 600 x 600 cells in a child process that is killed after the given number of
// microseconds (or not at all when negative).
void WriteAndKill(const std::string &path, int killAfter) {
  // Fetched before the fork, so the child inherits the pointer. It is not checked here; the
  // calling test asserts that the engine exists first.
  cv::CvGridEngine *ops = Engine();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child reports only through its exit status, since a failed expectation in its memory would
  // never reach the parent. It leaves by _exit, which skips the exit handlers and stream buffers
  // copied from the test program.
  if (child == 0) {
    const cv::CvGridDefinition d = Definition(600, 600);
    cv::CvGridHandle h = nullptr;
    if (!ops->createContinuousGrid("GTiff", path.c_str(), nullptr, 1, 0, &d, 0, 1, &h)) ::_exit(1);
    for (int r = 0; r < d.rows; ++r)
      for (int c = 0; c < d.columns; ++c) ops->writeContinuousValue(h, c, r, CellValue(c, r));
    ::_exit(ops->closeContinuousGrid(&h) ? 0 : 1);
  }
  // A child that has already finished stays a zombie until waitpid below, so its process id cannot
  // have passed to another process when the signal is sent.
  if (killAfter >= 0) {
    ::usleep(static_cast<useconds_t>(killAfter));
    ::kill(child, SIGKILL);
  }
  // Waiting also guarantees that the child is gone before the caller looks at the file.
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child with a delay may have been killed or may have finished first, depending on the
  // machine's speed, so its status proves nothing and is not checked.
  if (killAfter < 0) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

TEST(GridEngineWriters, AKilledWriteLeavesNoGridUnderItsName) {
  ASSERT_NE(Engine(), nullptr);
  const std::string folder = cvtest::FreshFolder("grid-killed");
  int absent = 0, whole = 0;
  // Microseconds, from at once to 160 milliseconds, to stop the writer at different stages. The
  // closing -1 lets one child finish, which guarantees a whole grid for the last check.
  const int delays[] = {0, 2000, 5000, 10000, 20000, 40000, 80000, 160000, -1};
  for (int i = 0; i < static_cast<int>(std::size(delays)); ++i) {
    SCOPED_TRACE(delays[i]);
    // A name of its own for each run, so that a grid finished in one run cannot pass for the
    // result of another.
    const std::string path = folder + "/killed" + std::to_string(i) + ".tif";
    WriteAndKill(path, delays[i]);
    if (!std::filesystem::exists(path)) {
      ++absent;
      continue;
    }
    // Whatever is under the name is the whole grid.
    ++whole;
    std::string out;
    // Probes the first and the last cell, as a file cut short would lack the end: 599 * 10 + 599 +
    // 0.5 = 6589.5.
    ASSERT_TRUE(cvtest::RunForOutput("printf '0 0\\n599 599\\n' | gdallocationinfo -valonly '" + path + "'", &out));
    EXPECT_EQ(out, "0.5\n6589.5\n");
  }
  // Relies on the shortest delays: the child has 360000 cells to write before its close, and the
  // first one is killed without any wait.
  EXPECT_GE(absent, 1);
  EXPECT_GE(whole, 1);
}

}  // namespace grid_engine_writers_test
}  // namespace
