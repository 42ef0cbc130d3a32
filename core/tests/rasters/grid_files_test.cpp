// Grid objects over the grid engine: a read-only grid's range, size, place and cells against
// GDAL's own reading of the same files (references by scripts/make_grid_fixtures.sh); the
// histogram; a writeable grid written whole and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>

#include "coordsys/coordsys.h"
#include "grid_engine_support.h"
#include "dialogs/edit_box.h"
#include "rasters/grid_files.h"
#include "windows/lexaform_window.h"
#include "foundation/system_services.h"
#include "objects/object_record.h"
#include "tables/open_tables.h"
#include "raster_table_support.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace grid_files_test {

// Each of these files has a reference of the same name with .ref added, and all go through the
// same checks.
const char *const kContinuousFixtures[] = {"heights.asc", "heights_f32.tif", "heights.img"};

TEST(GridFiles, ReadOnlyGridAgreesWithGdalsTools) {
  for (const char *file : kContinuousFixtures) {
    SCOPED_TRACE(file);
    cvtest::GridReference ref;
    ASSERT_TRUE(cvtest::ReadGridReference(cvtest::GridFixture(std::string(file) + ".ref"), &ref));
    cv::CCVReadOnlyGrid grid;
    // Room for the inflections is made before Open; the tests here that read an inflection table
    // back from a file keep this order.
    ASSERT_TRUE(grid.AllocInflections());
    ASSERT_TRUE(grid.Open(cvtest::GridFixture(file).c_str()));
    EXPECT_EQ(grid.Columns(), ref.columns);
    EXPECT_EQ(grid.Rows(), ref.rows);
    // CellMin is the smaller of the two dimensions: 5 for heights.asc with its 6 columns and 5
    // rows.
    EXPECT_EQ(grid.CellMin(), std::min(ref.columns, ref.rows));
    EXPECT_DOUBLE_EQ(grid.Minimum(), ref.minimum);
    EXPECT_DOUBLE_EQ(grid.Maximum(), ref.maximum);
    ASSERT_NE(grid.Histogram(), nullptr);
    // Cells with a value are counted here because the histogram leaves out those without: its
    // total must match this count and not columns times rows.
    int withValue = 0;
    for (const auto &cell : ref.cells) {
      SCOPED_TRACE(testing::Message() << cell.column << "," << cell.row);
      cv::Value v{};
      const bool has = grid.GetCellValue(cell.column, cell.row, &v);
      EXPECT_EQ(has, !cell.none);
      if (!cell.none) {
        ++withValue;
        EXPECT_EQ(v.tag, cv::kTagDecimal);
        EXPECT_NEAR(v.u.number, cell.value, 1e-6);
      }
    }
    EXPECT_EQ(grid.Histogram()->Total(), static_cast<std::uint32_t>(withValue));
    // Outside the grid: false, nothing opened.
    cv::Value v{};
    // Columns and rows count from 0, so the column count itself is the first index past the edge.
    EXPECT_FALSE(grid.GetCellValue(ref.columns, 0, &v));
    EXPECT_FALSE(grid.GetCellValue(0, ref.rows, &v));
    EXPECT_FALSE(grid.GetCellValue(-1, 0, &v));
  }
}

TEST(GridFiles, CellsOfAGridKeptOpenAreTheSame) {
  cv::CCVReadOnlyGrid grid;
  ASSERT_TRUE(grid.Open(cvtest::GridFixture("heights.asc").c_str()));
  ASSERT_TRUE(grid.KeepOpen());
  cv::Value v{};
  EXPECT_TRUE(grid.GetCellValue(5, 0, &v));
  EXPECT_DOUBLE_EQ(v.u.number, 18);
  EXPECT_FALSE(grid.GetCellValue(3, 0, &v));  // no value
  grid.Close();
  // Closing ends the kept-open state but not the use of the object: a cell read after it still
  // finds the file and returns its value.
  EXPECT_TRUE(grid.GetCellValue(2, 1, &v));
  EXPECT_DOUBLE_EQ(v.u.number, 13.5);
}

// A copy has the source's facts and histogram, a holder of its own and no open file.
TEST(GridFiles, CopiesAreIndependent) {
  // Held by pointer so that the source can be destroyed before its copy is used.
  auto grid = std::make_unique<cv::CCVReadOnlyGrid>();
  ASSERT_TRUE(grid->AllocInflections());
  ASSERT_TRUE(grid->Open(cvtest::GridFixture("heights.asc").c_str()));
  grid->SetInterpolatorName("IDW");
  grid->SetBorder(2);
  // The source has its file open when it is copied, the case in which a shared handle would be
  // closed along with the source.
  ASSERT_TRUE(grid->KeepOpen());
  cv::CCVReadOnlyGrid copy(*grid);
  unsigned char a[cv::kGridInflectionBlockSize], b[cv::kGridInflectionBlockSize];
  grid->GetInflectionTable(a);
  // From here on, whatever the copy still borrowed from the source would be gone.
  grid.reset();
  copy.GetInflectionTable(b);
  EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  EXPECT_EQ(copy.Columns(), 6);
  EXPECT_EQ(copy.Rows(), 5);
  EXPECT_EQ(copy.Border(), 2);
  EXPECT_STREQ(copy.InterpolatorNameField(), "IDW");
  EXPECT_DOUBLE_EQ(copy.Maximum(), 18);
  ASSERT_NE(copy.Histogram(), nullptr);
  // The grid has 6 x 5 = 30 cells, of which 28 have a value.
  EXPECT_EQ(copy.Histogram()->Total(), 28u);
  ASSERT_NE(copy.Holder(), nullptr);
  cv::Value v{};
  EXPECT_TRUE(copy.GetCellValue(0, 0, &v));
  EXPECT_DOUBLE_EQ(v.u.number, 12.5);
}

TEST(GridFiles, MissingFileDoesNotOpen) {
  cv::CCVReadOnlyGrid grid;
  EXPECT_FALSE(grid.Open((cvtest::TempDir() + "/no_such_grid.asc").c_str()));
}

TEST(GridHistogram, BinsAndPercents) {
  cv::GridHistogram h(0, 100);
  // The scale is bins per unit of value: 1000 bins over a range of 100 give 10.
  EXPECT_DOUBLE_EQ(h.Scale(), 10);
  struct Case {
    // The value is scaled, and a whole result n falls in bin n - 1: 50 gives 500 and bin 499, 100
    // gives 1000 and bin 999, while 0.15 gives 1.5 and bin 1. Values outside the range go to the
    // first or last bin, as -5 and 250 show.
    double v;
    int bin;
  } cases[] = {{0, 0}, {0.1, 0}, {0.15, 1}, {50, 499}, {100, 999}, {-5, 0}, {250, 999}};
  for (const Case &c : cases) EXPECT_EQ(h.BinOf(c.v), c.bin) << c.v;
  for (int i = 0; i < 100; ++i) h.Add(i + 0.5);
  EXPECT_EQ(h.Total(), 100u);
  // Half of the values 0.5, 1.5 and so on to 99.5 lie below 50. The tolerance of 1 allows for the
  // steps between the values.
  EXPECT_NEAR(h.PercentOfValue(50), 50, 1);
  EXPECT_NEAR(h.ValueAtPercent(50), 50, 1);
  EXPECT_DOUBLE_EQ(h.ValueAtPercent(0), 0);
}

// A reset takes the new range's scale: values of the new range spread over the bins.
TEST(GridHistogram, ResetRecomputesTheScale) {
  cv::GridHistogram h(0, 10);
  // The scale must drop from 100 to 1 here. With the old one, 500 would scale to 50000 and be
  // pushed into the last bin instead of bin 499.
  h.Reset(0, 1000);
  EXPECT_DOUBLE_EQ(h.Scale(), 1);
  h.Add(500);
  EXPECT_EQ(h.Bin(499), 1);
  EXPECT_EQ(h.Total(), 1u);
  // Back to a narrow range: a value at its top stays in the last bin.
  h.Reset(0, 10);
  // The scale is 100 again, so 10 gives 1000 and bin 999; a scale left at 1 would put it in bin 9.
  h.Add(10);
  EXPECT_EQ(h.Bin(999), 1);
}

// A bin may hold most of a grid's cells (a plain at sea level): every one of them counts,
// so the shares below a value stay those of the cells.
TEST(GridHistogram, ABinOfMostCellsCountsThemAll) {
  cv::GridHistogram h(0, 1000);
  for (int i = 0; i < 150000; ++i) h.Add(0);
  for (int i = 0; i < 50000; ++i) h.Add(900);
  // The count is well above 65535: a counter of 16 bits would wrap and show 18928.
  EXPECT_EQ(h.Bin(0), 150000u);
  // 150000 of the 200000 cells, or 75 percent, are 0. Percentages of 50 and 74 therefore still
  // give 0, 80 falls among the cells of 900, and 500 has 75 percent below it.
  EXPECT_DOUBLE_EQ(h.ValueAtPercent(50), 0);
  EXPECT_DOUBLE_EQ(h.ValueAtPercent(74), 0);
  EXPECT_NEAR(h.ValueAtPercent(80), 900, 1);
  EXPECT_DOUBLE_EQ(h.PercentOfValue(500), 75);
}

TEST(GridHistogram, FlatRangeCountsInTheFirstBin) {
  // A range of no width has no usable scale, since 1000 bins would be divided by 0. Its values all
  // count in bin 0, no share lies below the single value, and the lookup by percent returns that
  // value.
  cv::GridHistogram h(5, 5);
  h.Add(5);
  h.Add(5);
  EXPECT_EQ(h.Bin(0), 2);
  EXPECT_DOUBLE_EQ(h.PercentOfValue(5), 0);
  EXPECT_DOUBLE_EQ(h.ValueAtPercent(50), 5);
  // Reset has to handle the flat range as well as the constructor, here after a normal range had
  // set a scale.
  cv::GridHistogram g(0, 1);
  g.Reset(3, 3);
  g.Add(3);
  EXPECT_EQ(g.Bin(0), 1);
}

// A grid of 4 x 3 cells of 10 m in a plane system, written, then read back.
void MakeGeometry(cv::CCVWriteableGrid *grid, cv::CoordSys *cs) {
  // An ASSERT in this helper returns only from the helper; the calling test carries on with the
  // failure recorded.
  ASSERT_TRUE(cv::CoordSysFromClauseText(cs, "CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)", 1));
  const cv::DblPoint corners[2] = {{100, 200}, {140, 230}};
  cv::IntPoint p[2];
  cv::CoordsToIntPoints(corners, p, cs, 2);
  // The integer corners are sorted, so the rectangle has its smaller coordinates first whichever
  // way the conversion orders them.
  const cv::IntRect r{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                      std::max(p[0].y, p[1].y)};
  // 40 m by 30 m in cells of 10 m makes 4 columns and 3 rows, with the rows passed first.
  grid->SetGeometry(*cs, *cs, r, 3, 4, 10);
}

TEST(GridFiles, WriteableGridIsWrittenWholeAndClamped) {
  const std::string folder = cvtest::FreshFolder("grid_files_write");
  for (const char *handler : {"GTiff", "AAIGrid"}) {
    SCOPED_TRACE(handler);
    const std::string path = folder + "/made_" + handler + (std::string(handler) == "GTiff" ? ".tif" : ".asc");
    {
      // The writer lives in its own block, so it is closed and destroyed before the file is opened
      // for reading.
      cv::CCVWriteableGrid grid;
      cv::CoordSys cs{};
      MakeGeometry(&grid, &cs);
      EXPECT_NEAR(grid.Bounds().x1, 100, 1e-6);
      EXPECT_NEAR(grid.Bounds().y2, 230, 1e-6);
      EXPECT_NEAR(grid.Bounds().x2, 140, 1e-6);
      EXPECT_NEAR(grid.Bounds().y1, 200, 1e-6);
      ASSERT_TRUE(grid.Create(path.c_str(), handler, 0, 20, nullptr));
      // Each cell gets its running number, so column 1, row 1 holds 5 and a swap of rows and
      // columns would show when it is read back.
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
          EXPECT_EQ(grid.WriteValue(column, row, row * 4 + column), 1);
      // A cell may be written again before the close, and the last value counts. Clamping to the
      // range given to Create is not an error, so the result is still 1.
      EXPECT_EQ(grid.WriteValue(3, 2, 55), 1);  // clamped to 20
      EXPECT_EQ(grid.WriteValue(0, 0, -3), 1);  // clamped to 0
      EXPECT_FALSE(std::filesystem::exists(path));  // nothing under the name before the close
      grid.Close();
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    cv::CCVReadOnlyGrid back;
    ASSERT_TRUE(back.Open(path.c_str()));
    EXPECT_EQ(back.Columns(), 4);
    EXPECT_EQ(back.Rows(), 3);
    cv::Value v{};
    ASSERT_TRUE(back.GetCellValue(3, 2, &v));
    EXPECT_DOUBLE_EQ(v.u.number, 20);
    ASSERT_TRUE(back.GetCellValue(0, 0, &v));
    EXPECT_DOUBLE_EQ(v.u.number, 0);
    ASSERT_TRUE(back.GetCellValue(1, 1, &v));
    EXPECT_DOUBLE_EQ(v.u.number, 5);
    // The position must survive the file as well as the values, in both formats.
    EXPECT_NEAR(back.Bounds().x1, 100, 1e-6);
    EXPECT_NEAR(back.Bounds().y2, 230, 1e-6);
  }
}

// A writer the engine does not know falls back on its default writer (a GeoTIFF); a grid
// whose folder does not exist is absent after its close.
TEST(GridFiles, CreateWritersAndFailures) {
  const std::string folder = cvtest::FreshFolder("grid_files_create");
  {
    cv::CCVWriteableGrid grid;
    cv::CoordSys cs{};
    MakeGeometry(&grid, &cs);
    ASSERT_TRUE(grid.Create((folder + "/fallback.tif").c_str(), "NoSuchWriter", 0, 1, nullptr));
    grid.WriteValue(0, 0, 1);
    grid.Close();
  }
  const std::string bytes = cvtest::ReadWhole(folder + "/fallback.tif");
  ASSERT_GE(bytes.size(), 4u);
  // A TIFF starts with its byte order: II for little-endian or MM for big-endian. Checking the
  // bytes shows the format really written, whatever the extension says.
  EXPECT_TRUE(bytes.compare(0, 3, "II*") == 0 || bytes.compare(0, 2, "MM") == 0);  // a TIFF
  cv::CCVWriteableGrid grid;
  cv::CoordSys cs{};
  MakeGeometry(&grid, &cs);
  // Create may succeed or fail here, and both are accepted, because the file gets its name only at
  // the close. What counts is that nothing is left on disk.
  if (grid.Create((folder + "/no/such/folder/x.tif").c_str(), nullptr, 0, 1, nullptr)) grid.WriteValue(0, 0, 1);
  // Close is called even if Create failed, so it has to accept a grid that was not created.
  grid.Close();
  cv::CCVWriteableGrid unmade;
  EXPECT_EQ(unmade.WriteValue(0, 0, 1), 0);  // no grid created
  // Testing the topmost missing folder also shows that no part of the path was created on the way.
  EXPECT_FALSE(std::filesystem::exists(folder + "/no"));
}

TEST(GridFiles, WriteInflectionsTurnsPercentsIntoValues) {
  const std::string path = cvtest::FreshFolder("grid_files_inflections") + "/infl.tif";
  cv::CCVWriteableGrid grid;
  cv::CoordSys cs{};
  MakeGeometry(&grid, &cs);
  ASSERT_TRUE(grid.Create(path.c_str(), nullptr, 0, 100, nullptr));
  // The twelve cells rise evenly from 0 to exactly 100 (i = 11 gives 1100 / 11), so the lowest and
  // highest cells match the ends of the range.
  for (int i = 0; i < 12; ++i) grid.WriteValue(i % 4, i / 4, i * 100.0 / 11);
  unsigned char table[cv::kGridInflectionBlockSize] = {};
  cv::SetInflectionCount(table, 2);
  // On the way in, the inflection values are percents: the 0 percent and 100 percent points of the
  // cells.
  cv::SetInflectionValue(table, 0, 0);
  cv::SetInflectionValue(table, 1, 100);
  // The table is converted in place, so the caller's percents are replaced by values. Here both
  // happen to be the same numbers, 0 and 100. The call comes before Close, while the grid is still
  // being written.
  ASSERT_TRUE(grid.WriteInflections(table, 5));
  EXPECT_DOUBLE_EQ(cv::GetInflectionValue(table, 0), 0);
  EXPECT_DOUBLE_EQ(cv::GetInflectionValue(table, 1), 100);
  grid.Close();
  cv::CCVReadOnlyGrid back;
  // No table is attached to this grid, so the inflections can only come from the raster file
  // itself.
  ASSERT_TRUE(back.AllocInflections());
  ASSERT_TRUE(back.Open(path.c_str()));
  unsigned char read[cv::kGridInflectionBlockSize] = {};
  back.GetInflectionTable(read);
  EXPECT_EQ(cv::GetInflectionCount(read), 2);
  EXPECT_DOUBLE_EQ(cv::GetInflectionValue(read, 1), 100);
}

// Cell positions: whole numbers are the cells' centres.
TEST(GridFiles, GridToCellPutsCellCentresOnWholeNumbers) {
  // Only the geometry is needed to convert positions; the grid is not created on disk.
  cv::CCVWriteableGrid grid;
  cv::CoordSys cs{};
  MakeGeometry(&grid, &cs);
  // The column is (x - 100) / 10 - 0.5 and the row (230 - y) / 10 - 0.5, counted down from the top
  // edge. So x = 125 gives column 2 and y = 215 gives row 1, while the outer corners lie half a
  // cell beyond the outermost centres.
  struct Case {
    double x, y, column, row;
  } cases[] = {{105, 225, 0, 0}, {135, 205, 3, 2}, {125, 215, 2, 1}, {100, 230, -0.5, -0.5}, {140, 200, 3.5, 2.5}};
  for (const Case &c : cases) {
    const cv::DblPoint at{c.x, c.y};
    cv::IntPoint p{};
    cv::CoordsToIntPoints(&at, &p, &cs, 1);
    cv::DblPoint cell{};
    grid.GridToCell(p, &cell);
    EXPECT_NEAR(cell.x, c.column, 1e-6) << c.x;
    EXPECT_NEAR(cell.y, c.row, 1e-6) << c.y;
  }
}

// Two overlapping regions of a table merge into the clip region: the cells whose centres
// they cover are written, the others left without value.
TEST(GridFiles, ClipRegionFromATablesRegions) {
  // The session's coordinate system the test sets is put back however it ends: left, the
  // grids the later tests of the program make would be laid out in its metres.
  struct SessionSystemKept {
    // The index is read when the object is made, before the Set statement below changes the
    // session. The destructor also runs when an ASSERT leaves the test early.
    const int index = cv::GetSessionCoordSysIndex();
    ~SessionSystemKept() { cv::SetSessionCoordSysIndex(index); }
  } kept;
  const std::string folder = cvtest::FreshFolder("grid_files_clip");
  const std::string plane = "CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)";
  ASSERT_EQ(cvtest::RunText("Create Table clipper (id Integer) File \"" + folder + "/clipper.tab\""), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For clipper " + plane), 1) << cvtest::FirstErrorText();
  // The session's system is what the coordinates in the Create Region statements are read in, so
  // they are metres of the same plane as the grid.
  ASSERT_EQ(cvtest::RunText("Set " + plane), 1) << cvtest::FirstErrorText();
  cvtest::RunText("Dim part As Object");
  ASSERT_EQ(cvtest::RunText("Create Region Into Variable part 1 4 (100, 200) (112, 200) (112, 230) (100, 230)"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into clipper (id, obj) Values (1, part)"), 1) << cvtest::FirstErrorText();
  // The first region covers x from 100 to 112 and this one from 108 to 120. Column 0 has its
  // centre at 105, in the first region only, and column 1 at 115, in this one only, so both must
  // be merged to give the expected cells.
  ASSERT_EQ(cvtest::RunText("Create Region Into Variable part 1 4 (108, 200) (120, 200) (120, 230) (108, 230)"), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into clipper (id, obj) Values (2, part)"), 1);
  const std::string path = folder + "/clipped.tif";
  {
    cv::CCVWriteableGrid grid;
    cv::CoordSys cs{};
    MakeGeometry(&grid, &cs);
    ASSERT_TRUE(grid.Create(path.c_str(), nullptr, 0, 10, nullptr));
    cv::GridClipRecord clip;
    // The inserted rows are not committed yet, so the merge also has to see pending rows of the
    // table.
    ASSERT_TRUE(grid.MergeClipObjects(cv::FindTable("clipper"), &clip));
    ASSERT_NE(clip.object, nullptr);
    // A missing object is refused, and the refusal must not prevent the real region from being set
    // next.
    EXPECT_FALSE(grid.SetClipRegion(nullptr, clip.csIndex));
    ASSERT_TRUE(grid.SetClipRegion(clip.object, clip.csIndex));
    // Cells outside the region also return 1: leaving them without value is a result of clipping
    // and not a failed write.
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 4; ++column) EXPECT_EQ(grid.WriteValue(column, row, 1 + column), 1);
    grid.Close();
  }
  ASSERT_EQ(cvtest::RunText("Commit Table clipper"), 1);
  cvtest::RunText("Close Table clipper");
  cv::CCVReadOnlyGrid back;
  ASSERT_TRUE(back.Open(path.c_str()));
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column) {
      cv::Value v{};
      // The centres of columns 2 and 3, at 125 and 135, lie outside the merged region, which ends
      // at 120, so only columns 0 and 1 have values.
      EXPECT_EQ(back.GetCellValue(column, row, &v), column < 2) << column << "," << row;
    }
}

// A tall grid's histogram samples every step-th row and column; the timing line, when the
// feedback setting asks for it, says how many cells each step skips.
TEST(GridFiles, TallGridsAreSampledAndTimed) {
  const std::string folder = cvtest::FreshFolder("grid_files_sampling");
  // PrepareRegistryWrite describes the change and WriteRegistryValue carries it out, so the two go
  // in pairs.
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, nullptr, 0x400000, "Feedback",
                           cv::kRegWriteNumber);
  ASSERT_NE(cv::WriteRegistryValue(), 0u);
  // The window has to be open before a grid is opened, because the timing line is shown in it.
  ASSERT_EQ(cv::OpenLexaformWindow(nullptr), 1);
  // Up to 1024 rows, the line has no word about skipping. At 1025 rows the wording changes but the
  // step is still 1, so 0 cells are skipped and all 2050 counted. At 3000 rows the step is 3: 1000
  // rows are sampled, and of the 2 columns only the first, which makes 1000 cells.
  struct Case {
    int rows;
    std::uint32_t sampled;  // cells the histogram counts (2 columns)
    const char *line;
  } cases[] = {{1024, 2048, "Histogram for 1024 X 2 grid took"},
               {1025, 2050, "skipping every 0 cells."},
               {3000, 1000, "skipping every 2 cells."}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rows);
    const std::string path = folder + "/tall" + std::to_string(c.rows) + ".tif";
    {
      cv::CCVWriteableGrid grid;
      cv::CoordSys cs{};
      // The bounds are wider than in the other tests because 3000 rows of 1 m would not fit within
      // 1000 m.
      ASSERT_TRUE(cv::CoordSysFromClauseText(&cs, "CoordSys NonEarth Units \"m\" Bounds (0, 0) (100000, 100000)", 1));
      const cv::DblPoint corners[2] = {{0, 0}, {2, static_cast<double>(c.rows)}};
      cv::IntPoint p[2];
      cv::CoordsToIntPoints(corners, p, &cs, 2);
      grid.SetGeometry(cs, cs, cv::IntRect{p[0].x, p[0].y, p[1].x, p[1].y}, c.rows, 2, 1);
      ASSERT_TRUE(grid.Create(path.c_str(), nullptr, 0, 1, nullptr));
      for (int row = 0; row < c.rows; ++row)
        for (int column = 0; column < 2; ++column) grid.WriteValue(column, row, 0.5);
      grid.Close();
    }
    cv::CCVReadOnlyGrid back;
    // Opening the file builds the histogram, and with it the timing line looked for below.
    ASSERT_TRUE(back.Open(path.c_str()));
    ASSERT_NE(back.Histogram(), nullptr);
    EXPECT_EQ(back.Histogram()->Total(), c.sampled);
    char text[8192] = {};
    cv::GetEditBoxText(cv::GetLexaformEditBox(), text, sizeof text);
    const std::string shown = text;
    // The window stays open over all cases, so the line is searched for within the text; the three
    // lines differ, so one case cannot pass on the line of another.
    EXPECT_NE(shown.find(c.line), std::string::npos) << shown;
  }
  cv::CloseLexaformWindow();
  // The setting is removed again so that grids opened by later tests are not timed.
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, "Feedback", 0, nullptr, cv::kRegDeleteValue);
  cv::WriteRegistryValue();
}

// Map positions to cells as GDAL places them (gdallocationinfo -geoloc, references by
// scripts/make_grid_location_references.sh).
TEST(GridFiles, PositionsFallInTheCellsGdalFinds) {
  for (const char *file : {"heights.asc", "heights_f32.tif"}) {
    SCOPED_TRACE(file);
    cv::CCVReadOnlyGrid grid;
    ASSERT_TRUE(grid.Open(cvtest::GridFixture(file).c_str()));
    std::ifstream in(cvtest::GridFixture(std::string(file) + ".locations"));
    ASSERT_TRUE(in.good());
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
      SCOPED_TRACE(line);
      std::istringstream words(line);
      double x = 0, y = 0;
      std::string column, row, value;
      words >> x >> y >> column >> row >> value;
      cv::DblPoint cell{};
      // This takes coordinates in the grid's own system, whereas GridToCell takes integer map
      // points.
      grid.GridCoordsToCell(cv::DblPoint{x, y}, &cell);
      // Centres are whole numbers, so adding a half and rounding down gives the cell: -0.5 becomes
      // 0. A plain cast would round towards zero and turn -0.7 + 0.5 = -0.2 into column 0,
      // although the position lies outside.
      const int c = static_cast<int>(std::floor(cell.x + 0.5)), r = static_cast<int>(std::floor(cell.y + 0.5));
      const bool inside = c >= 0 && r >= 0 && c < grid.Columns() && r < grid.Rows();
      ++count;
      // Outside positions carry no cell numbers, so the loop moves on before std::stoi would throw
      // on the word.
      if (column == "outside") {
        EXPECT_FALSE(inside);
        continue;
      }
      ASSERT_TRUE(inside);
      EXPECT_EQ(c, std::stoi(column));
      EXPECT_EQ(r, std::stoi(row));
      cv::Value v{};
      const bool has = grid.GetCellValue(c, r, &v);
      EXPECT_EQ(has, value != "none");
      if (has) {
        EXPECT_NEAR(v.u.number, std::stod(value), 1e-6);
      }
    }
    // Without this count an empty or shortened reference file would pass with few checks made, or
    // none.
    EXPECT_EQ(count, 8);
  }
}

}  // namespace grid_files_test
}  // namespace
