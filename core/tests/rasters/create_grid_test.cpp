// Create Grid with the interpolator plug-ins of the program's folder: the grids made from the
// world places compared cell by cell with what gdal_grid makes of the same points
// (scripts/make_grid_interpolation_references.sh), the aggregation of points sharing a cell,
// the statement's failures, and the parameter list and point source a plug-in is handed.
#include <gtest/gtest.h>

#include "themes/grid_theme_part.h"
#include "themes/theme_record.h"
#include "windows/map/map_window.h"
#include "windows/registry/window_registry.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <regex>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "dialogs/dialog_runner.h"
#include "dialogs/edit_box.h"
#include "foundation/error_stack.h"
#include "rasters/grid_engine.h"
#include "rasters/grid_interpolation.h"
#include "windows/lexaform_window.h"
#include "tables/open_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "dialogs/progress_meter.h"
#include "raster_table_support.h"
#include "rasters/raster_tables.h"
#include "rasters/raster_engine.h"
#include "foundation/system_services.h"
#include "tables/metadata/table_metadata.h"
#include "tables/structure/table_structure.h"
#include "statement_support.h"
#include "test_support.h"

namespace {
namespace create_grid_test {

std::string Reference(const std::string &name) {
  return std::string(CV_SOURCE_DIR) + "/core/tests/rasters/interpolation_data/" + name;
}

// An ASCII grid: its size, lower-left corner, cell size and cells (row 0 at the top).
struct AsciiGrid {
  int columns = 0, rows = 0;
  double left = 0, bottom = 0, cell = 0, none = -9999;
  std::vector<double> cells;
};
bool ReadAsciiGrid(const std::string &path, AsciiGrid *g) {
  std::ifstream in(path);
  std::string key;
  for (int i = 0; i < 6 && in >> key; ++i) {
    if (key == "ncols") in >> g->columns;
    else if (key == "nrows") in >> g->rows;
    else if (key == "xllcorner") in >> g->left;
    else if (key == "yllcorner") in >> g->bottom;
    else if (key == "cellsize") in >> g->cell;
    else if (key == "NODATA_value") in >> g->none;
  }
  double v = 0;
  while (in >> v) g->cells.push_back(v);
  return g->columns > 0 && g->cells.size() == static_cast<size_t>(g->columns) * g->rows;
}

// The points gdal_grid was given, in cells of the reference grid.
struct CellPoint {
  int column, row;
  double value;
};
std::vector<CellPoint> ReferencePoints(const AsciiGrid &g) {
  std::vector<CellPoint> out;
  std::ifstream in(Reference("points.csv"));
  std::string line;
  std::getline(in, line);
  const double top = g.bottom + g.cell * g.rows;
  while (std::getline(in, line)) {
    double x = 0, y = 0, z = 0;
    if (std::sscanf(line.c_str(), "%lf,%lf,%lf", &x, &y, &z) != 3) continue;
    out.push_back({static_cast<int>(std::lround((x - g.left) / g.cell - 0.5)),
                   static_cast<int>(std::lround((top - y) / g.cell - 0.5)), z});
  }
  return out;
}

// True when the nearest `most` points within the radius of the cell are not one set: the
// next point is as far as the last one taken (which of them counts is anybody's choice).
bool NearestAreTied(const std::vector<CellPoint> &points, int column, int row, double radius, size_t most) {
  std::vector<double> d2;
  for (const auto &p : points) {
    const double dx = p.column - column, dy = p.row - row, d = dx * dx + dy * dy;
    if (d <= radius * radius) d2.push_back(d);
  }
  if (d2.size() <= most) return false;
  std::sort(d2.begin(), d2.end());
  return d2[most - 1] == d2[most];
}

// The cell of an open grid table (NaN without value).
struct OpenGrid {
  cv::CvGridHandle handle = nullptr;
  int columns = 0, rows = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  double Cell(int column, int row) const {
    double value = 0;
    std::uint8_t none = 0;
    auto get = cv::BoundGridEntry<cv::GE_GetContinuousValue_Fn>(cv::ProcessGridEngineHolder(),
                                                            cv::kGridWord_GE_GetContinuousValue);
    if (!get(handle, column, row, &value, &none) || none) return std::nan("");
    return value;
  }
  // The grid's inflection count (-1 when the engine gives none).
  int Inflections() const {
    unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE] = {};
    if (cv::BoundGridEntry<cv::GE_GetInflections_Fn>(cv::ProcessGridEngineHolder(), cv::kGridWord_GE_GetInflections)(
            handle, block) != 1)
      return -1;
    std::int16_t count = 0;
    std::memcpy(&count, block, 2);
    return count;
  }
};
bool OpenGridTable(const std::string &name, OpenGrid *g) {
  cv::TableRecord *table = nullptr;
  if (!cv::FindOpenTable(name.c_str(), nullptr, &table) || !table) return false;
  g->handle = cv::GetTableGridHandle(table);
  if (!g->handle) return false;
  cv::GridEngineHolder *h = cv::ProcessGridEngineHolder();
  char wkt[4096];
  cv::BoundGridEntry<cv::GE_GetDimensions_Fn>(h, cv::kGridWord_GE_GetDimensions)(g->handle, &g->columns, &g->rows);
  cv::BoundGridEntry<cv::GE_GetCoordSysInfo_Fn>(h, cv::kGridWord_GE_GetCoordSysInfo)(
      g->handle, wkt, sizeof wkt, &g->minX, &g->minY, &g->maxX, &g->maxY);
  return true;
}

class CreateGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("create_grid");
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places ReadOnly"), 1)
        << cvtest::FirstErrorText();
  }
  void TearDown() override { cvtest::RunText("Close All"); }
  std::string Q(const std::string &name) { return "\"" + folder_ + "/" + name + "\""; }
  std::string folder_;
};

TEST_F(CreateGridTest, GridsOfThePlacesAreThoseOfGdalGrid) {
  // Points on whole cells are often as far from a cell as one another and often lie four on
  // a circle: the nearest eight may be chosen either way, and so may a triangulation's
  // diagonal. Such cells are left out of the nearest points' comparison; of the triangulation
  // at most a few in a hundred may differ, each still a value between the points'.
  const struct {
    const char *name, *interpolator, *parameters, *reference;
    size_t nearest;
    int mostDiffering;   // in a thousand
  } cases[] = {
      {"idw", "IDW", "3 \"Exponent\" : \"2\" \"SEARCH RADIUS\" : \"6.5\" \"MAX POINTS\" : \"1000\"", "idw.asc", 0, 0},
      {"near", "idw", "3 \"EXPONENT\" : \"2\" \"Search Radius\" : \"6.5\" \"MAX POINTS\" : \"8\"", "idw_near.asc", 8, 0},
      {"tin", "TIN", "0", "tin.asc", 0, 30},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    AsciiGrid ref;
    ASSERT_TRUE(ReadAsciiGrid(Reference(c.reference), &ref));
    const std::vector<CellPoint> points = ReferencePoints(ref);
    ASSERT_GT(points.size(), 100u);
    double low = points[0].value, high = points[0].value;
    for (const auto &p : points) low = std::min(low, p.value), high = std::max(high, p.value);
    const std::string file = std::string(c.name) + ".tif";
    ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q(file) +
                                " Type \"GTiff\" Inflect 0 Cell Size 5 Interpolate With \"" + c.interpolator +
                                "\" Using " + c.parameters),
              1)
        << cvtest::FirstErrorText();
    OpenGrid grid;
    ASSERT_TRUE(OpenGridTable(c.name, &grid));
    ASSERT_EQ(grid.columns, ref.columns);
    ASSERT_EQ(grid.rows, ref.rows);
    EXPECT_NEAR(grid.minX, ref.left, 1e-5);
    EXPECT_NEAR(grid.minY, ref.bottom, 1e-5);
    EXPECT_NEAR(grid.maxX - grid.minX, ref.cell * ref.columns, 1e-6);
    int valued = 0, compared = 0, differing = 0;
    for (int r = 0; r < ref.rows; ++r)
      for (int col = 0; col < ref.columns; ++col) {
        const double want = ref.cells[static_cast<size_t>(r) * ref.columns + col];
        const double got = grid.Cell(col, r);
        if (want == ref.none) {
          EXPECT_TRUE(std::isnan(got)) << "cell " << col << "," << r << ": " << got;
          continue;
        }
        ++valued;
        if (c.nearest && NearestAreTied(points, col, r, 6.5, c.nearest)) continue;
        ++compared;
        if (std::fabs(got - want) <= 1e-9 * std::max(1.0, std::fabs(want))) continue;
        ++differing;
        EXPECT_TRUE(got >= low && got <= high) << "cell " << col << "," << r << ": " << got;
        if (!c.mostDiffering) ADD_FAILURE() << "cell " << col << "," << r << ": " << got << " want " << want;
      }
    EXPECT_LE(differing * 1000, c.mostDiffering * valued) << differing << " of " << valued;
    EXPECT_GT(valued, ref.columns * ref.rows / 4);
    EXPECT_GT(compared, valued / 2);
  }
}

// Two points in one cell with the values 1 and 3 and one in each far corner.
TEST_F(CreateGridTest, PointsOfOneCellAreAggregatedByTheMethod) {
  ASSERT_EQ(cvtest::RunText("Create Table pts (v Float) File " + Q("pts.tab")), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For pts CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  for (const char *row : {"(0, 0, 10)", "(10, 10, 20)", "(5.2, 5.2, 1)", "(5.4, 5.3, 3)"}) {
    std::string r = row;
    const std::string x = r.substr(1, r.find(',') - 1);
    const std::string rest = r.substr(r.find(',') + 2);
    const std::string y = rest.substr(0, rest.find(','));
    const std::string v = rest.substr(rest.find(',') + 2, rest.size() - rest.find(',') - 3);
    ASSERT_EQ(cvtest::RunText("Insert Into pts (v, obj) Values (" + v + ", CreatePoint(" + x + ", " + y + "))"), 1)
        << cvtest::FirstErrorText();
  }
  const struct {
    int method;
    double value;
  } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 3}, {4, 4}, {7, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.method);
    const std::string name = "agg" + std::to_string(c.method);
    ASSERT_EQ(cvtest::RunText("Create Grid From pts With v Into " + Q(name + ".tif") +
                                " Inflect 0 Cell Size 1 Interpolate With \"IDW\" Using 1 \"Aggregation Method\" : \"" +
                                std::to_string(c.method) + "\""),
              1)
        << cvtest::FirstErrorText();
    OpenGrid grid;
    ASSERT_TRUE(OpenGridTable(name, &grid));
    // From the top-left corner (0, 10): the extent of 10 over cells of 1, plus one half,
    // rounded, so that the points of the right and bottom edges are inside.
    ASSERT_EQ(grid.columns, 11);
    ASSERT_EQ(grid.rows, 11);
    EXPECT_DOUBLE_EQ(grid.Cell(5, 4), c.value);   // x 5..6, y 5..6 from the top
    // A point alone in its cell: its value, or 1 counted.
    EXPECT_DOUBLE_EQ(grid.Cell(0, 10), c.method == 1 ? 1 : 10);
    EXPECT_DOUBLE_EQ(grid.Cell(10, 0), c.method == 1 ? 1 : 20);
  }
}

// The places span 286.76 by 154.39 degrees from their top-left corner (-110.24451,
// 79.958737): a grid has the extent over the cell size plus one half, rounded half away from
// zero, cells each way (Cell Min 10: 154.39 / 10 a cell, 10.5 rows rounded to 11).
TEST_F(CreateGridTest, CellsBorderAndInflectionsShapeTheGrid) {
  const struct {
    const char *clauses;
    int columns, rows;
    double cell;
    int border;
    int inflections;
  } cases[] = {
      {"Inflect 0 Cell Size 10", 29, 16, 10, 0, 0},
      {"Inflect 0 Cell Size 10 Border 2", 33, 20, 10, 2, 0},
      {"Inflect 0 Cell Min 10", 19, 11, 15.43884, 0, 0},
      {"Inflect 2 At 255 : 0 16711680 : 1000000 Round 10 # Use 1 # Cell Size 10", 29, 16, 10, 0, 2},
      {"Inflect 2 By Percent At 255 : 0 16711680 : 100 Cell Size 20", 15, 8, 20, 0, 2},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clauses);
    const std::string name = "shape" + std::to_string(n++);
    ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q(name + ".tif") + " " + c.clauses +
                                " Interpolate With \"IDW\" Version \"100\" Using -1"),
              1)
        << cvtest::FirstErrorText();
    OpenGrid grid;
    ASSERT_TRUE(OpenGridTable(name, &grid));
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_NEAR((grid.maxX - grid.minX) / grid.columns, c.cell, 1e-4);
    EXPECT_NEAR((grid.maxY - grid.minY) / grid.rows, c.cell, 1e-4);
    // From the places' top-left corner (a border's cells before it), over all of them.
    EXPECT_NEAR(grid.minX, -110.244510 - c.border * c.cell, 1e-4);
    EXPECT_NEAR(grid.maxY, 79.958737 + c.border * c.cell, 1e-4);
    EXPECT_GT(grid.maxX, 176.517017);
    EXPECT_LT(grid.minY, -74.429688);
    if (c.inflections) {
      unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE] = {};
      ASSERT_EQ(cv::BoundGridEntry<cv::GE_GetInflections_Fn>(cv::ProcessGridEngineHolder(), cv::kGridWord_GE_GetInflections)(
                    grid.handle, block),
                1);
      std::int16_t count = 0;
      std::memcpy(&count, block, 2);
      EXPECT_EQ(count, c.inflections);
      double last = 0;
      std::memcpy(&last, block + 16, 8);
      EXPECT_GT(last, 0);
      EXPECT_EQ(block[cv::CV_GRID_INFLECTION_COLOURS_AT], 255);        // blue first
      EXPECT_EQ(block[cv::CV_GRID_INFLECTION_COLOURS_AT + 4 + 2], 255); // then red
    }
  }
}

// Inflections By Percent stand where that share of the grid's cells with a value lie below:
// the places' populations crowd at the low end, so a quarter of the cells lie far below a
// quarter of the value range. The histogram places a value to one thousandth of the range.
TEST_F(CreateGridTest, InflectionsByPercentFollowTheCells) {
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("share.tif") +
                            " Inflect 5 By Percent At 0 : 0 4210752 : 25 8421504 : 50 12632256 : 75 16777215 : 100"
                            " Cell Size 10 Interpolate With \"IDW\" Version \"100\" Using -1"),
            1)
      << cvtest::FirstErrorText();
  OpenGrid grid;
  ASSERT_TRUE(OpenGridTable("share", &grid));
  std::vector<double> cells;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column)
      if (const double v = grid.Cell(column, row); !std::isnan(v)) cells.push_back(v);
  ASSERT_GT(cells.size(), 100u);
  const auto [low, high] = std::minmax_element(cells.begin(), cells.end());
  const double bin = (*high - *low) / 1000;
  unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE] = {};
  ASSERT_EQ(cv::BoundGridEntry<cv::GE_GetInflections_Fn>(cv::ProcessGridEngineHolder(), cv::kGridWord_GE_GetInflections)(
                grid.handle, block),
            1);
  const double percents[] = {0, 25, 50, 75, 100};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(percents[i]);
    double at = 0;
    std::memcpy(&at, block + 8 + 8 * i, 8);
    auto share = [&](double v) {
      return 100.0 * static_cast<double>(std::count_if(cells.begin(), cells.end(), [v](double c) { return c < v; })) /
             static_cast<double>(cells.size());
    };
    // At least that share lies below the value (with its bin), and less than it a bin and
    // more below.
    EXPECT_GE(share(at + bin), percents[i]) << at;
    if (percents[i] > 0) { EXPECT_LT(share(at - 2 * bin), percents[i]) << at; }
  }
  // The cells GDAL reads from the same grid (scripts/gen_grid_percent_reference.sh): the
  // inflection lies within a bin of the cell at that rank.
  std::ifstream reference(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/data/places_idw_percent.txt");
  int checked = 0;
  for (double percent = 0, value = 0; reference >> percent >> value; ++checked) {
    SCOPED_TRACE(percent);
    const int i = static_cast<int>(percent / 25);
    double at = 0;
    std::memcpy(&at, block + 8 + 8 * i, 8);
    EXPECT_NEAR(at, value, bin);
  }
  EXPECT_EQ(checked, 3);
}

// Points of one value but one far above: most cells lie in the histogram's first bin, and
// the inflection at half the cells lies with them, not far up the range.
TEST_F(CreateGridTest, AnInflectionByPercentOfCellsMostlyAlikeIsTheirValue) {
  ASSERT_EQ(cvtest::RunText("Create Table pts (v Float) File " + Q("pts.tab")), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For pts CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 5; ++y)
      ASSERT_EQ(cvtest::RunText("Insert Into pts (v, obj) Values (" + std::string(x == 2 && y == 2 ? "1000" : "0") +
                                ", CreatePoint(" + std::to_string(x) + ", " + std::to_string(y) + "))"),
                1);
  ASSERT_EQ(cvtest::RunText("Create Grid From pts With v Into " + Q("alike.tif") +
                            " Inflect 3 By Percent At 255 : 0 65280 : 50 16711680 : 100 Cell Size 0.01"
                            " Interpolate With \"IDW\" Using 1 \"Exponent\" : \"8\""),
            1)
      << cvtest::FirstErrorText();
  OpenGrid grid;
  ASSERT_TRUE(OpenGridTable("alike", &grid));
  ASSERT_EQ(grid.columns * grid.rows, 160801);
  unsigned char block[cv::CV_GRID_INFLECTION_BLOCK_SIZE] = {};
  ASSERT_EQ(cv::BoundGridEntry<cv::GE_GetInflections_Fn>(cv::ProcessGridEngineHolder(), cv::kGridWord_GE_GetInflections)(
                grid.handle, block),
            1);
  double at[3] = {};
  std::memcpy(at, block + 8, sizeof at);
  EXPECT_DOUBLE_EQ(at[0], 0);
  EXPECT_DOUBLE_EQ(at[2], 1000);
  // Half the cells lie below the middle inflection and its bin of the histogram.
  int below = 0;
  for (int row = 0; row < grid.rows; ++row)
    for (int column = 0; column < grid.columns; ++column) below += grid.Cell(column, row) < at[1] + 1.0;
  EXPECT_GE(below * 2, grid.columns * grid.rows) << at[1];
  EXPECT_LT(at[1], 100);
}

// Relief Shade writes the shading beside the grid; a grid made again under the same name
// has other cells, which the old shading does not show: it goes with the cells it shaded,
// whether the grid's table is open or not, and a run that fails keeps both.
TEST_F(CreateGridTest, AGridMadeAgainDropsTheShadingOfItsOldCells) {
  const std::string into = "Create Grid From places With ";
  const std::string rest = " Into " + Q("lit.tif") + " Inflect 0 Cell Size 20 Interpolate With \"IDW\" Using 0";
  const std::string shading = folder_ + "/lit.tif.shade.tif";
  const std::string shade = "Relief Shade Grid lit Horizontal 135 Vertical 45 Scale 50";
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    ASSERT_EQ(cvtest::RunText(into + "pop" + rest), 1) << cvtest::FirstErrorText();
    ASSERT_EQ(cvtest::RunText(shade), 1) << cvtest::FirstErrorText();
    ASSERT_TRUE(std::filesystem::exists(shading));
    EXPECT_EQ(cvtest::RasterEval("GridTableInfo(lit, 3)"), "T");
    // A run that fails (its new .TAB cannot be written) leaves the grid lit as it was.
    const std::string newTab = cv::TableReplacementName((folder_ + "/lit.TAB").c_str(), ".TAB");
    std::filesystem::create_directories(newTab + "/in");
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(into + "0 - pop" + rest), 0);
    std::filesystem::remove_all(newTab);
    EXPECT_TRUE(std::filesystem::exists(shading));
    EXPECT_EQ(cvtest::RasterEval("GridTableInfo(lit, 3)"), "T");
    if (!open) {
      ASSERT_EQ(cvtest::RunText("Close Table lit"), 1);
    }
    // The same size of grid, other values.
    ASSERT_EQ(cvtest::RunText(into + "0 - pop" + rest), 1) << cvtest::FirstErrorText();
    EXPECT_FALSE(std::filesystem::exists(shading));
    EXPECT_EQ(cvtest::RasterEval("GridTableInfo(lit, 3)"), "F");
    ASSERT_EQ(cvtest::RunText("Close Table lit"), 1);
  }
}

std::string Metadata(const char *table, const char *key) {
  cv::TableRecord *t = nullptr;
  char value[300] = "";
  if (!cv::FindOpenTable(table, nullptr, &t) || !t || !cv::GetTableMetadata(t, key, sizeof value, value)) return "(none)";
  return value;
}

// The grid opens as a table that keeps how it was made.
TEST_F(CreateGridTest, TheGridTableKeepsHowItWasMade) {
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Ignore 0 Into " + Q("made.tif") +
                              " Type \"GTiff\" Inflect 2 At 255 : 0 16711680 : 1000000 Round 10 # Use 2 # Cell Size 10"
                              " Interpolate With \"IDW\" Version \"100\" Using 2 \"Exponent\" : \"3\" \"search radius\" : \"6.5\""),
            1)
      << cvtest::FirstErrorText();
  const struct {
    const char *key, *value;
  } cases[] = {
      {"\\Interpolator", "IDW"},
      {"\\Interpolator\\Version", "100"},
      {"\\Interpolator\\Parameter\\EXPONENT", "3"},
      {"\\Interpolator\\Parameter\\SEARCH RADIUS", "6.5"},
      {"\\Interpolator\\Parameter\\GRID HEIGHT", "(none)"},
      {"\\Interpolator\\Source Data\\Table\\Is Permanent", "TRUE"},
      {"\\Interpolator\\Source Data\\Expression", "pop"},
      {"\\Interpolator\\Source Data\\Ignore", "0"},
      {"\\Interpolator\\Source Data\\Grid Type", "GTiff"},
      {"\\Inflections\\Spread Method", "2"},
      {"\\Inflections\\Round By", "10"},
      {"\\Legend\\Title", "places by pop"},
  };
  for (const auto &c : cases) EXPECT_EQ(Metadata("made", c.key), c.value) << c.key;
  EXPECT_NE(Metadata("made", "\\Interpolator\\Source Data\\Table").find("places.tab"), std::string::npos);
}

// The legend of a grid layer is titled as the grid's table says ("\\Legend\\Title", which
// Create Grid writes); a grid table without that key is titled by its name.
TEST_F(CreateGridTest, TheGridLegendTakesTheTitleOfTheTable) {
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("titled.tif") +
                            " Inflect 2 At 255 : 0 16711680 : 1000000 Cell Size 20 Interpolate With \"IDW\" Using -1"),
            1)
      << cvtest::FirstErrorText();
  const struct {
    const char *set;  // metadata statement first (empty none)
    const char *title;
  } cases[] = {
      {"", "places by pop"},
      {"Metadata Table titled SetKey \"\\Legend\\Title\" To \"Population\"", "Population"},
      {"Metadata Table titled Dropkey \"\\Legend\\Title\"", "titled"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.title);
    if (c.set[0]) { ASSERT_EQ(cvtest::RunText(c.set), 1) << cvtest::FirstErrorText(); }
    ASSERT_EQ(cvtest::RunText("Map From titled"), 1) << cvtest::FirstErrorText();
    cv::MapWindowRecord *map = cv::GetMapRecord(cv::GetTopWindowOfType(cv::kWinMap));
    ASSERT_NE(map, nullptr);
    // As the legend windows read a grid layer's theme.
    cv::ThemeRecord *theme = cv::LoadGridThemeFromLayer(cv::GetMapLayer(map, 0));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(cv::UpdateGridThemeBins(theme), 1);
    int explicitTitle = 0;
    const char *title = cv::GetLegendTitle(theme, &explicitTitle);
    EXPECT_STREQ(title ? title : "", c.title);
    cv::FreeThemeHandle(&theme);
    cv::CloseAllAppWindows();
  }
}

// Without a Use clause the stored spread method says how the inflections were given: a
// grid theme reads method 0 as percentages, which inflections given by value are not.
TEST_F(CreateGridTest, TheSpreadMethodFollowsHowTheInflectionsWereGiven) {
  const struct {
    const char *inflect, *method;
  } cases[] = {
      {"Inflect 2 At 255 : 0 16711680 : 1000000", "1"},
      {"Inflect 2 By Percent At 255 : 0 16711680 : 100", "0"},
      {"Inflect 2 At 255 : 0 16711680 : 1000000 # Use 3 #", "3"},
      {"Inflect 2 By Percent At 255 : 0 16711680 : 100 # Use 2 #", "2"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.inflect);
    const std::string name = "spread" + std::to_string(n++);
    ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q(name + ".tif") + " " + c.inflect +
                              " Cell Size 20 Interpolate With \"IDW\" Version \"100\" Using -1"),
              1)
        << cvtest::FirstErrorText();
    EXPECT_EQ(Metadata(name.c_str(), "\\Inflections\\Spread Method"), c.method);
  }
}

// With a CoordSys clause the points are taken into that system and the grid is made there:
// Mercator on WGS 84, where the places' extent is (-12272362.716, -12650175.027) -
// (19649784.449, 15470177.797) by cs2cs (+proj=longlat +datum=WGS84 +to +proj=merc
// +datum=WGS84).
TEST_F(CreateGridTest, TheCoordSysClauseMakesTheGridInThatSystem) {
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("merc.tif") +
                              " CoordSys Earth Projection 10, 104, \"m\", 0 Inflect 0 Cell Size 100 Units \"km\""
                              " Interpolate With \"IDW\" Using 1 \"SEARCH RADIUS\" : \"5\""),
            1)
      << cvtest::FirstErrorText();
  OpenGrid grid;
  ASSERT_TRUE(OpenGridTable("merc", &grid));
  const double minX = -12272362.716, minY = -12650175.027, maxX = 19649784.449, maxY = 15470177.797;
  EXPECT_EQ(grid.columns, std::lround((maxX - minX) / 1e5 + 0.5));
  EXPECT_EQ(grid.rows, std::lround((maxY - minY) / 1e5 + 0.5));
  EXPECT_NEAR((grid.maxX - grid.minX) / grid.columns, 1e5, 1e-3);
  EXPECT_NEAR(grid.minX, minX, 1);
  EXPECT_NEAR(grid.maxY, maxY, 1);
  EXPECT_EQ(Metadata("merc", "\\Interpolator\\Source Data\\Grid Coordsys"), "CoordSys Earth Projection 10, 104, \"m\", 0");
}

// A grid open as a table is made again in its place: the table reads the new grid, its map
// layer stays; a run that fails leaves the old grid and table as they were.
TEST_F(CreateGridTest, AnOpenGridTableIsRefreshed) {
  const std::string statement = "Create Grid From places With pop Into " + Q("open.tif") +
                                " Inflect 0 Cell Size ";
  const std::string rest = " Interpolate With \"IDW\" Using 1 \"EXPONENT\" : \"2\"";
  ASSERT_EQ(cvtest::RunText(statement + "10" + rest), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Map From open"), 1) << cvtest::FirstErrorText();
  OpenGrid before;
  ASSERT_TRUE(OpenGridTable("open", &before));
  ASSERT_EQ(before.columns, 29);
  const double was = before.Cell(12, 2);
  // A failing run changes nothing.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("open.tif") +
                              " Type \"NoSuchWriter\" Inflect 0 Cell Size 20" + rest),
            0);
  EXPECT_EQ(cvtest::RasterErrorId(), 1371u) << cvtest::FirstErrorText();
  OpenGrid same;
  ASSERT_TRUE(OpenGridTable("open", &same));
  EXPECT_EQ(same.columns, 29);
  EXPECT_DOUBLE_EQ(same.Cell(12, 2), was);
  // Nor does one whose new .TAB cannot be written after its grid was: the new grid is gone.
  const std::string tab = folder_ + "/open.TAB";
  const std::string newTab = cv::TableReplacementName(tab.c_str(), ".TAB");
  std::filesystem::create_directories(newTab + "/in");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText(statement + "20" + rest), 0);
  ASSERT_TRUE(OpenGridTable("open", &same));
  EXPECT_EQ(same.columns, 29);
  EXPECT_DOUBLE_EQ(same.Cell(12, 2), was);
  EXPECT_FALSE(std::filesystem::exists(cv::TableReplacementName(tab.c_str(), ".tif")));
  std::filesystem::remove_all(newTab);
  // The refresh: cells of 20 degrees, the table and its layer still there.
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText(statement + "20" + rest), 1) << cvtest::FirstErrorText();
  OpenGrid after;
  ASSERT_TRUE(OpenGridTable("open", &after));
  EXPECT_EQ(after.columns, 15);
  EXPECT_EQ(after.rows, 8);
  EXPECT_NEAR((after.maxX - after.minX) / after.columns, 20, 1e-6);
  EXPECT_EQ(cvtest::RunText("Print GetGridCellValue(\"open\", 6, 1)"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::RunText("Set Map Layer \"open\" Contrast 60"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(Metadata("open", "\\Interpolator"), "IDW");
  // Only the grid and its table remain in the folder.
  std::vector<std::string> files;
  for (const auto &e : std::filesystem::directory_iterator(folder_)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"open.TAB", "open.tif"}));
}

// The grid's table is the grid file's name with ".TAB" for its extension, whatever that
// extension is (a ".tab" name is the table's: the grid takes the writer's extension, as a
// name without any does). Every file the writer makes goes in with the grid: an ASCII grid
// keeps its inflections in its ".asc.aux.xml", made again with the grid open as a table.
TEST_F(CreateGridTest, TheGridTableIsNamedAfterTheGridFile) {
  const std::string rest = " Cell Size 20 Interpolate With \"IDW\" Using 0";
  const struct {
    const char *into, *type, *inflect, *table;
    int inflections;
    std::vector<std::string> files;
  } cases[] = {
      {"pop.grd", "", "Inflect 0", "pop", 0, {"pop.TAB", "pop.grd"}},
      {"made", "", "Inflect 0", "made", 0, {"made.TAB", "made.tif"}},
      {"both.tab", "", "Inflect 0", "both", 0, {"both.TAB", "both.tif"}},
      {"v1.2.tif", "", "Inflect 0", "v1_2", 0, {"v1.2.TAB", "v1.2.tif"}},
      {"asc.asc", "AAIGrid", "Inflect 2 At 255 : 0 16711680 : 1000000", "asc", 2,
       {"asc.TAB", "asc.asc", "asc.asc.aux.xml"}},
      {"asc.asc", "AAIGrid", "Inflect 3 At 255 : 0 65280 : 500000 16711680 : 1000000", "asc", 3,
       {"asc.TAB", "asc.asc", "asc.asc.aux.xml"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.into + std::string(" ") + c.inflect);
    const std::string type = *c.type ? std::string(" Type \"") + c.type + "\"" : "";
    ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q(c.into) + type + " " + c.inflect + rest), 1)
        << cvtest::FirstErrorText();
    OpenGrid grid;
    ASSERT_TRUE(OpenGridTable(c.table, &grid));
    EXPECT_EQ(grid.columns, 15);
    if (c.inflections) { EXPECT_EQ(grid.Inflections(), c.inflections); }
    // The files of that name (the .TAB's without its extension), and nothing left of a run.
    const std::string stem = c.files[0].substr(0, c.files[0].size() - 4);
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(folder_)) {
      const std::string name = e.path().filename().string();
      if (name.compare(0, stem.size() + 1, stem + ".") == 0 || name.find(".~cv") != std::string::npos)
        files.push_back(name);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files);
  }
}

// A clock of the progress meter that moves 3 seconds a reading: each slice of the
// interpolation is one of its steps, so that Cancel comes while it runs.
std::uint32_t g_ticks = 0;
std::uint32_t SlowClock() { return g_ticks += 300; }

std::string Whole(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cancel in the progress meter while the grid is interpolated: the run fails as cancelled
// and the grid it was to replace, open as a table or not, is as it was, nothing else beside
// it (the grid is never written, its replacement files are gone).
TEST_F(CreateGridTest, ACancelledRunLeavesTheGridItWasToReplace) {
  const std::string into = "Create Grid From places With pop Into " + Q("kept.tif") + " Inflect 0 Cell Size ";
  const std::string rest = " Interpolate With \"IDW\" Using 1 \"EXPONENT\" : \"2\"";
  ASSERT_EQ(cvtest::RunText(into + "10" + rest), 1) << cvtest::FirstErrorText();
  const std::string grid = Whole(folder_ + "/kept.tif"), tab = Whole(folder_ + "/kept.TAB");
  ASSERT_GT(grid.size(), 1000u);
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    if (!open) { ASSERT_EQ(cvtest::RunText("Close Table kept"), 1) << cvtest::FirstErrorText(); }
    cv::SetDialogTickSource(SlowClock);
    cv::PushScriptedDialog({cv::kProgressDialogId, {cv::FwIdle(2), cv::FwPress(2)}});
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(into + "2" + rest), 0);
    cv::ClearScriptedDialogs();
    cv::SetDialogTickSource(nullptr);
    EXPECT_EQ(cvtest::RasterErrorId(), cv::kMsgOperationCancelled) << cvtest::FirstErrorText();
    cv::ClearErrors();
    EXPECT_EQ(Whole(folder_ + "/kept.tif"), grid);
    EXPECT_EQ(Whole(folder_ + "/kept.TAB"), tab);
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(folder_)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"kept.TAB", "kept.tif"}));
    if (open) {
      OpenGrid same;
      ASSERT_TRUE(OpenGridTable("kept", &same));
      EXPECT_EQ(same.columns, 29);
    }
  }
}

// A refresh killed before any of its moves, or after the last: the next open of the table
// finds one whole grid with its own .TAB, the old one until the .TAB moved in, the new one
// after, and nothing else beside them.
int g_killAt = 0;
void KillAt(int step) {
  if (step == g_killAt) _exit(9);
}

// A grid made again over one that is not open goes the same way.
TEST_F(CreateGridTest, ARefreshKilledBetweenItsMovesIsWholeAtTheNextOpen) {
  const std::string rest = " Interpolate With \"IDW\" Using 1 \"EXPONENT\" : \"2\"";
  // A GeoTIFF: the grid and the .TAB put aside (1, 2), the new ones moved in (3, the .TAB 4),
  // all done (5). An ASCII grid with its inflections in its ".asc.aux.xml": three files put
  // aside (1..3), moved in (4..6, the .TAB 6), done (7).
  const struct {
    int killAt;
    bool made;     // the new grid (15 columns of 20 degrees) at the next open, else the old one
    bool open;     // the old grid open as a table while it is made again
    bool ascii;
  } cases[] = {{1, false, true, false},  {2, false, true, false}, {3, false, true, false},
               {4, false, true, false},  {5, true, true, false},  {1, false, false, false},
               {3, false, false, false}, {4, false, false, false}, {5, true, false, false},
               {2, false, false, true},  {5, false, false, true}, {6, false, true, true},
               {7, true, false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.killAt) + (c.open ? " open" : " closed") + (c.ascii ? " ascii" : ""));
    const std::string into = "Create Grid From places With pop Into " + Q(c.ascii ? "open.asc" : "open.tif") +
                             (c.ascii ? " Type \"AAIGrid\"" : "");
    const std::string oldInflect = c.ascii ? " Inflect 2 At 255 : 0 16711680 : 1000000" : " Inflect 0";
    const std::string newInflect = c.ascii ? " Inflect 3 At 255 : 0 65280 : 500000 16711680 : 1000000" : " Inflect 0";
    cv::CloseAllTables();
    cv::ClearErrors();
    for (const auto &e : std::filesystem::directory_iterator(folder_)) std::filesystem::remove_all(e.path());
    ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places ReadOnly"), 1);
    ASSERT_EQ(cvtest::RunText(into + oldInflect + " Cell Size 10" + rest), 1) << cvtest::FirstErrorText();
    if (!c.open) { ASSERT_EQ(cvtest::RunText("Close Table open"), 1) << cvtest::FirstErrorText(); }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      g_killAt = c.killAt;
      cv::SetTableFileMoveWatcher(KillAt);
      cvtest::RunText(into + newInflect + " Cell Size 20" + rest);
      _exit(3);   // never killed: the refresh did not move its files
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 9);
    // The kill left its files beside the table.
    size_t left = 0;
    for (const auto &e : std::filesystem::directory_iterator(folder_))
      left += e.path().filename().string().find(".~cv") != std::string::npos;
    EXPECT_GT(left, 0u);
    // A new session: no table open, the grid's table opened again.
    cv::CloseAllTables();
    ASSERT_EQ(cvtest::RunText("Open Table " + Q("open.TAB")), 1) << cvtest::FirstErrorText();
    OpenGrid grid;
    ASSERT_TRUE(OpenGridTable("open", &grid));
    EXPECT_EQ(grid.columns, c.made ? 15 : 29);
    // The .TAB is the grid's own: its corners give the grid's cells.
    cv::TableRecord *table = nullptr;
    ASSERT_TRUE(cv::FindOpenTable("open", nullptr, &table) && table);
    const cv::RasterTableRecord *record = cv::GetTableRasterRecord(table);
    ASSERT_TRUE(record && record->setup);
    std::int32_t widest = 0;
    for (int i = 0; i < record->setup->count; ++i) widest = std::max(widest, record->setup->points[i].pixelX);
    EXPECT_EQ(widest, grid.columns);
    EXPECT_NEAR((grid.maxX - grid.minX) / grid.columns, c.made ? 20 : 10, 1e-6);
    if (c.ascii) { EXPECT_EQ(grid.Inflections(), c.made ? 3 : 2); }  // the inflections of the same grid
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(folder_)) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    const std::vector<std::string> whole = c.ascii ? std::vector<std::string>{"open.TAB", "open.asc", "open.asc.aux.xml"}
                                                   : std::vector<std::string>{"open.TAB", "open.tif"};
    EXPECT_EQ(files, whole);
  }
  cv::SetTableFileMoveWatcher(nullptr);
}

// Cells whose centre is outside the clip have no value; those inside are the unclipped grid's.
// The grid of the places at 10 degrees has its cell centres at -105.24 + 10 c, 74.96 - 10 r:
// the rectangle (0, 0) - (100, 50) holds columns 11..20 of rows 3..7.
TEST_F(CreateGridTest, ClippingLeavesCellsOutsideWithoutValue) {
  const std::string rest = " Inflect 0 Cell Size 10 Interpolate With \"IDW\" Using 1 \"EXPONENT\" : \"2\"";
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("whole.tif") + rest), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\" As countries ReadOnly"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Dim clip As Object"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Rect Into Variable clip (0, 0) (100, 50)"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("rect.tif") +
                              " Clipping Object CreatePoint(0, 0) Object clip" + rest),
            1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("land.tif") +
                              " Clipping Table countries" + rest),
            1)
      << cvtest::FirstErrorText();
  OpenGrid whole, rect, land;
  ASSERT_TRUE(OpenGridTable("whole", &whole));
  ASSERT_TRUE(OpenGridTable("rect", &rect));
  ASSERT_TRUE(OpenGridTable("land", &land));
  ASSERT_EQ(rect.columns, 29);
  ASSERT_EQ(rect.rows, 16);
  int inside = 0;
  for (int row = 0; row < rect.rows; ++row)
    for (int column = 0; column < rect.columns; ++column) {
      SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
      const bool in = column >= 11 && column <= 20 && row >= 3 && row <= 7;
      const double all = whole.Cell(column, row), clipped = rect.Cell(column, row);
      if (!in) {
        EXPECT_TRUE(std::isnan(clipped));
      } else if (!std::isnan(all)) {
        ++inside;
        EXPECT_DOUBLE_EQ(clipped, all);
      }
    }
  EXPECT_GT(inside, 40);
  // By the countries: on land (Iowa, Romania) the values, at sea (mid and south Atlantic) none.
  const struct {
    int column, row;
    bool land;
  } cells[] = {{1, 3, true}, {13, 3, true}, {8, 7, false}, {9, 10, false}};
  for (const auto &c : cells) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
    ASSERT_FALSE(std::isnan(whole.Cell(c.column, c.row)));
    if (c.land) EXPECT_DOUBLE_EQ(land.Cell(c.column, c.row), whole.Cell(c.column, c.row));
    else EXPECT_TRUE(std::isnan(land.Cell(c.column, c.row)));
  }
  // Cell by cell as gdal_rasterize burns the countries into the same frame
  // (scripts/make_grid_clip_reference.sh): a value where a cell's centre is on land.
  std::ifstream maskFile(std::string(CV_SOURCE_DIR) + "/core/tests/rasters/grid_clip_data/countries_mask.asc");
  std::string line;
  for (int i = 0; i < 5; ++i) std::getline(maskFile, line);
  std::vector<int> mask;
  for (int v = 0; maskFile >> v;) mask.push_back(v);
  ASSERT_EQ(mask.size(), 29u * 16u);
  int landCells = 0;
  for (int row = 0; row < 16; ++row)
    for (int column = 0; column < 29; ++column) {
      if (std::isnan(whole.Cell(column, row))) continue;
      const bool onLand = mask[row * 29 + column] == 1;
      landCells += onLand;
      EXPECT_EQ(!std::isnan(land.Cell(column, row)), onLand) << column << "," << row;
    }
  EXPECT_GT(landCells, 100);
  EXPECT_NE(Metadata("land", "\\Interpolator\\Source Data\\Clip Table").find("countries.tab"), std::string::npos);
  EXPECT_EQ(Metadata("land", "\\Interpolator\\Source Data\\Clip Table\\Is Permanent"), "TRUE");
}

// A clip that cannot be made fails before anything is written.
TEST_F(CreateGridTest, AClipThatCannotBeMadeWritesNothing) {
  const struct {
    const char *clip;
    unsigned id;
  } cases[] = {
      {"Clipping Table nowhere", 1373},
      {"Clipping Object CreatePoint(0, 0)", 656},
      {"Clipping Object 5", 1373},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.clip);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("clip.tif") + " " + c.clip +
                                " Inflect 0 Cell Size 10 Interpolate With \"IDW\" Using 0"),
              0);
    EXPECT_EQ(cvtest::RasterErrorId(), c.id) << cvtest::FirstErrorText();
  }
  std::ifstream written(folder_ + "/clip.tif");
  EXPECT_FALSE(written.good());
}

// Points the interpolator can give no cell a value from (a triangulation of points on one
// line has no triangle) make no grid: the statement fails saying so, and neither a grid file
// nor a table is left (such a grid could not be opened as a grid). Points around a triangle
// make one.
TEST_F(CreateGridTest, AGridWithoutAnyValueIsNotMade) {
  ASSERT_EQ(cvtest::RunText("Create Table pts (v Float) File " + Q("pts.tab")), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For pts CoordSys Earth Projection 1, 104"), 1) << cvtest::FirstErrorText();
  const struct {
    const char *name;
    std::vector<const char *> points;
    bool made;
  } cases[] = {
      {"online", {"CreatePoint(0, 0)", "CreatePoint(1, 1)", "CreatePoint(2, 2)"}, false},
      {"triangle", {"CreatePoint(0, 0)", "CreatePoint(2, 0)", "CreatePoint(1, 2)"}, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Delete From pts"), 1) << cvtest::FirstErrorText();
    int v = 1;
    for (const char *point : c.points)
      ASSERT_EQ(cvtest::RunText("Insert Into pts (v, obj) Values (" + std::to_string(v++) + ", " + point + ")"), 1)
          << cvtest::FirstErrorText();
    cv::ClearErrors();
    const std::string file = std::string(c.name) + ".tif";
    EXPECT_EQ(cvtest::RunText("Create Grid From pts With v Into " + Q(file) +
                              " Inflect 0 Cell Size 0.25 Interpolate With \"TIN\" Using 0"),
              c.made ? 1 : 0);
    cv::TableRecord *table = nullptr;
    EXPECT_EQ(cv::FindOpenTable(c.name, nullptr, &table) && table, c.made);
    EXPECT_EQ(std::ifstream(folder_ + "/" + file).good(), c.made);
    EXPECT_EQ(std::ifstream(folder_ + "/" + c.name + ".TAB").good(), c.made);
    if (c.made) {
      EXPECT_EQ(cvtest::EvalTextQuiet(std::string("GridTableInfo(\"") + c.name + "\", 2)"), "3");
    } else {
      EXPECT_EQ(cvtest::RasterErrorId(), 71101u) << cvtest::FirstErrorText();
    }
  }
}

void SetFeedback(std::uint32_t value) {
  cv::PrepareRegistryWrite(cv::kHkeyLocalMachine, cv::kCommonSettingsKey, nullptr, value, "Feedback",
                           cv::kRegWriteNumber);
  cv::WriteRegistryValue();
}
std::string LexaformText() {
  cv::EditBox *box = cv::GetLexaformEditBox();
  if (!box) return "";
  std::string s(static_cast<std::size_t>(cv::GetEditBoxTextLength(box)) + 1, '\0');
  s.resize(static_cast<std::size_t>(cv::GetEditBoxText(box, s.data(), static_cast<int>(s.size()))));
  return s;
}

// With bit 0x400000 of "Feedback" the run's two timing lines go to the Lexaform window.
TEST_F(CreateGridTest, TimingLinesWhenAskedFor) {
  ASSERT_EQ(cv::OpenLexaformWindow(nullptr), 1);
  for (std::uint32_t feedback : {0u, 0x400000u}) {
    const std::string statement = "Create Grid From places With pop Into " + Q("timed" + std::to_string(feedback) + ".tif") +
                                  " Inflect 0 Cell Size 10 Interpolate With \"IDW\" Using 0";
    SCOPED_TRACE(feedback);
    SetFeedback(feedback);
    cv::LexaformCommand(1101);   // cleared
    ASSERT_EQ(cvtest::RunText(statement), 1) << cvtest::FirstErrorText();
    const std::string text = LexaformText();
    const std::regex lines("Preprocessing took [0-9]+\\.[0-9]{3} second\\(s\\)\r?\n"
                           "Interpolation took [0-9]+\\.[0-9]{3} second\\(s\\)");
    EXPECT_EQ(std::regex_search(text, lines), feedback != 0) << text;
  }
  SetFeedback(0);
  cv::CloseLexaformWindow();
  cv::ResetLexaformWindowMemory();
}

TEST_F(CreateGridTest, FailuresSayWhy) {
  const struct {
    std::string statement;
    unsigned id;
  } cases[] = {
      {"Create Grid From nowhere With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 0", 405},
      {"Create Grid From places With name Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 0", 684},
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"Kriging\" Using 0", 1370},
      {"Create Grid From places With pop Into " + Q("a.tif") + " Type \"NoSuchWriter\" Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 0", 1371},
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 0 Interpolate With \"IDW\" Using 0", 1371},
      {"Create Grid From places With 0 * pop Ignore 0 Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 0", 1378},
      // Parameters the interpolator cannot take (it said nothing of why before).
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 1 \"Exponent\" : \"nan\"", 1371},
      // Values that are no numbers (taken as 0 before: an exponent of 0, every cell the mean).
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 1 \"Exponent\" : \"abc\"", 1372},
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 2 \"Exponent\" : \"2\" \"Search Radius\" : \"\"", 1372},
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 5 Interpolate With \"IDW\" Using 1 \"Search Radius\" : \"6 km\"", 1372},
      // More cells than a grid can be made of, also beyond 2^31 of them.
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 0.015 Interpolate With \"IDW\" Using 0", 1541},
      {"Create Grid From places With pop Into " + Q("a.tif") + " Inflect 0 Cell Size 0.001 Interpolate With \"IDW\" Using 0", 1541},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    EXPECT_EQ(cvtest::RasterErrorId(), c.id) << cvtest::FirstErrorText();
  }
  // The size told is the one asked for, however large.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Create Grid From places With pop Into " + Q("a.tif") +
                            " Inflect 0 Cell Size 1e-300 Interpolate With \"IDW\" Using 0"),
            0);
  EXPECT_NE(cvtest::FirstErrorText().find("A grid of 1.543884"), std::string::npos) << cvtest::FirstErrorText();
  EXPECT_NE(cvtest::FirstErrorText().find("e+302 x 2.867615"), std::string::npos) << cvtest::FirstErrorText();
  // Nothing was written.
  std::ifstream written(folder_ + "/a.tif");
  EXPECT_FALSE(written.good());
}

TEST_F(CreateGridTest, ThePluginsOfTheProgramsFolderAreListed) {
  cv::ForgetInterpolatorPluginNames();
  const char *names = cv::GetInterpolatorPluginNames();
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names, "IDW;TIN;");
  EXPECT_EQ(cv::GetInterpolatorPluginNames(), names);   // made once
  CvInterpolator *found = cv::FindInterpolatorPlugin("tin");
  ASSERT_NE(found, nullptr);
  char own[65];
  found->ops->getName(found, own, sizeof own);
  EXPECT_STREQ(own, "TIN");
  cv::ReleaseInterpolator(&found);
  EXPECT_EQ(found, nullptr);
}

// A folder without plug-ins: no names, and the list is not looked for again.
TEST(CreateGridPlugins, AFolderWithoutPluginsHasNone) {
  const std::string empty = cvtest::FreshFolder("no_plugins");
  cv::SetEngineLibraryFolder(empty);
  cv::ForgetInterpolatorPluginNames();
  EXPECT_EQ(cv::GetInterpolatorPluginNames(), nullptr);
  EXPECT_EQ(cv::FindInterpolatorPlugin("IDW"), nullptr);
  cv::SetEngineLibraryFolder("");
  EXPECT_EQ(cv::GetInterpolatorPluginNames(), nullptr);   // made once per process
  cv::ForgetInterpolatorPluginNames();
  EXPECT_NE(cv::GetInterpolatorPluginNames(), nullptr);
}

TEST(CreateGridParameters, NamesAreUpperCasedOrderedAndCut) {
  cv::ParameterList *list = cv::NewParameterList();
  CvParameterList *l = &list->base;
  l->ops->set(l, "search radius", 50);
  l->ops->set(l, "Exponent", 2);
  double v = -1;
  EXPECT_EQ(l->ops->get(l, "SEARCH RADIUS", &v), 1);
  EXPECT_EQ(v, 50);
  EXPECT_EQ(l->ops->get(l, "MAX POINTS", &v), 0);
  EXPECT_EQ(v, 50);   // untouched
  char name[5];
  ASSERT_EQ(l->ops->enumerate(l, 1, name, sizeof name, &v), 1);
  EXPECT_STREQ(name, "EXPO");
  ASSERT_EQ(l->ops->enumerate(l, 0, name, sizeof name, &v), 1);
  EXPECT_STREQ(name, "SEAR");
  EXPECT_EQ(l->ops->enumerate(l, 0, name, sizeof name, &v), 0);
  cv::ParameterList *copy = cv::CopyParameterList(l);
  EXPECT_EQ(cv::ParameterListsEqual(l, &copy->base), 1);
  copy->base.ops->set(&copy->base, "EXPONENT", 3);
  EXPECT_EQ(cv::ParameterListsEqual(l, &copy->base), 0);
  EXPECT_EQ(l->ops->remove(l, "exponent"), 1);
  EXPECT_EQ(l->ops->remove(l, "exponent"), 0);
  EXPECT_EQ(l->ops->count(l), 1);
  cv::FreeParameterList(&copy);
  cv::FreeParameterList(&list);
  EXPECT_EQ(list, nullptr);
}

TEST(CreateGridPointSource, PointsAreReadByIndex) {
  cv::GridPointSource *source = cv::NewGridPointSource();
  source->points = {{1, 1, 1}, {1, 1, 3}, {0, 2, 5}};
  ASSERT_TRUE(cv::AggregateGridPoints(source, 0));
  CvPointSource *s = &source->base;
  ASSERT_EQ(s->ops->getCount(s), 2);
  CvGridPoint p{};
  EXPECT_EQ(s->ops->getPoint(s, 2, &p), 0);
  EXPECT_EQ(s->ops->getPoint(s, -1, &p), 0);
  ASSERT_EQ(s->ops->getPoint(s, 1, &p), 1);
  EXPECT_EQ(p.value, 2);
  EXPECT_EQ(source->minimum, 2);
  EXPECT_EQ(source->maximum, 5);
  cv::FreeGridPointSource(&source);
  cv::GridPointSource *empty = cv::NewGridPointSource();
  EXPECT_FALSE(cv::AggregateGridPoints(empty, 0));
  cv::FreeGridPointSource(&empty);
}

// A plug-in of three steps whose step gives up (returns 0) at the step given, before its
// last: the run fails and says a step failed, so Create Grid reports an error and keeps no
// grid; a run whose steps all go on, and one whose last step also says it is the end, are
// whole. (A run that ended at a failed step counted as done, and a grid without its rows
// was reported made.)
struct StepPlugin {
  CvInterpolator base{};
  int failAt = 0;  // 0: none
  int steps = 0;
  bool endsWithZero = false;
};
StepPlugin *Step(CvInterpolator *self) { return reinterpret_cast<StepPlugin *>(self); }
const CvInterpolatorOps kStepOps = [] {
  CvInterpolatorOps ops{};
  ops.preprocess = [](CvInterpolator *, CvParameterList *, CvPointSource *) -> int32_t { return 1; };
  ops.beginRun = [](CvInterpolator *) -> int32_t { return 3; };
  ops.step = [](CvInterpolator *self, int16_t *finished) -> int32_t {
    StepPlugin *p = Step(self);
    ++p->steps;
    *finished = p->steps >= 3 ? 1 : 0;
    if (p->steps == p->failAt) {
      *finished = 0;
      return 0;
    }
    return p->steps >= 3 && p->endsWithZero ? 0 : 1;
  };
  ops.endRun = [](CvInterpolator *) {};
  return ops;
}();

TEST(CreateGridRun, AStepThatCannotGoOnBeforeTheLastFailsTheRun) {
  cv::GridPointSource *source = cv::NewGridPointSource();
  cv::ParameterList *list = cv::NewParameterList();
  struct Case {
    int failAt;
    bool endsWithZero;
    bool whole;
    int steps;
  };
  for (const Case &c : {Case{0, false, true, 3}, Case{0, true, true, 3}, Case{2, false, false, 2},
                        Case{1, false, false, 1}}) {
    SCOPED_TRACE(c.failAt);
    StepPlugin plugin;
    plugin.base.ops = &kStepOps;
    plugin.failAt = c.failAt;
    plugin.endsWithZero = c.endsWithZero;
    bool stepFailed = !c.whole;
    EXPECT_EQ(cv::RunGridInterpolation(&list->base, &source->base, &plugin.base, &stepFailed), c.whole);
    EXPECT_EQ(stepFailed, !c.whole);
    EXPECT_EQ(plugin.steps, c.steps);
  }
  cv::FreeParameterList(&list);
  cv::FreeGridPointSource(&source);
}

}  // namespace create_grid_test
}  // namespace
