// The metadata keys of a grid's table: written by a writeable grid over the table named after
// its file, kept in the .TAB across a close, read back by a read-only grid with their clamps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "coordsys/coordsys.h"
#include "rasters/grid_files.h"
#include "tables/open_tables.h"
#include "raster_table_support.h"
#include "tables/metadata/table_metadata.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace grid_file_metadata_test {

// Each test starts with a closed grid file of 3 columns by 2 rows and a registered table file for
// it, with no table open. The tests open the table themselves, because the metadata goes through
// the open table of the grid and not through the raster file.
class GridFileMetadataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder("grid_file_metadata");
    path_ = folder_ + "/made.tif";
    ASSERT_TRUE(cv::CoordSysFromClauseText(&cs_, "CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)", 1));
    const cv::DblPoint corners[2] = {{100, 200}, {130, 220}};
    cv::IntPoint p[2];
    cv::CoordsToIntPoints(corners, p, &cs_, 2);
    // The corners span 30 m by 20 m, so cells of 10 m give 2 rows and 3 columns; the row count is
    // passed before the column count.
    grid_.SetGeometry(cs_, cs_, cv::IntRect{p[0].x, p[0].y, p[1].x, p[1].y}, 2, 3, 10);
    ASSERT_TRUE(grid_.Create(path_.c_str(), nullptr, 0, 10, nullptr));
    // The values 0 to 5 go in row by row: i = 4 lands in column 1, row 1. All lie within the range
    // 0 to 10 given to Create.
    for (int i = 0; i < 6; ++i) grid_.WriteValue(i % 3, i / 3, i);
    // The close has to come before the Register Table statement, since a written grid appears
    // under its name only when it is closed.
    grid_.Close();
    ASSERT_EQ(cvtest::RunText("Register Table \"" + path_ + "\" Type \"GRID\" CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000) Into \"" + folder_ + "/made\""), 1)
        << cvtest::FirstErrorText();
  }
  // A failed ASSERT here returns from this helper only, so the calling test runs on with the
  // failure recorded and the table possibly missing.
  void Open() { ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/made\" As made"), 1) << cvtest::FirstErrorText(); }
  // The record is looked up on each call, so a test that closed and reopened the table gets the
  // record that is open now.
  cv::TableRecord *Table() { return cv::FindTable("made"); }
  std::string folder_, path_;
  cv::CoordSys cs_{};
  // Closed in SetUp, yet still the object that writes metadata: it keeps enough about its file to
  // find the table again.
  cv::CCVWriteableGrid grid_;
};

TEST_F(GridFileMetadataTest, WrittenKeysReadBackAfterTheTableReopens) {
  Open();
  ASSERT_TRUE(grid_.WriteInflectionMetadata(2, 2.5));
  ASSERT_TRUE(grid_.WriteGridCoordSysMetadata(cs_));
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As clip"), 1);
  ASSERT_TRUE(grid_.WriteClipTableMetadata(cv::FindTable("clip")));
  // Closing and reopening makes the checks below read what the .TAB file kept, not what the open
  // record still held.
  ASSERT_EQ(cvtest::RunText("Close Table made"), 1) << cvtest::FirstErrorText();
  Open();
  // This object never opens the raster; an attached table is enough for reading metadata.
  cv::CCVReadOnlyGrid back;
  back.AttachTable(Table());
  // The starting values of -1 differ from the expected ones, so an output left unset would fail
  // the checks.
  int method = -1;
  double round = -1;
  ASSERT_TRUE(back.ReadInflectionSettings(&method, &round));
  EXPECT_EQ(method, 2);
  EXPECT_DOUBLE_EQ(round, 2.5);
  char text[400] = {};
  ASSERT_TRUE(back.ReadGridCoordSysText(text, sizeof text));
  // Searching backwards from position 0 finds a match only at the very start, so this is a prefix
  // test that lets more text follow the bounds.
  EXPECT_EQ(std::string(text).rfind("CoordSys NonEarth Units \"m\" Bounds (0, 0) (1000, 1000)", 0), 0u) << text;
  ASSERT_TRUE(back.ReadGridMetadata("\\Interpolator\\Source Data\\Clip Table\\Is Permanent", text, sizeof text));
  EXPECT_STREQ(text, "TRUE");
  // A key can hold a value and have keys below it. Here it holds the clip table's path, of which
  // only the file name is compared because the folder depends on where the fixtures are.
  ASSERT_TRUE(back.ReadGridMetadata("\\Interpolator\\Source Data\\Clip Table", text, sizeof text));
  EXPECT_EQ(std::filesystem::path(text).filename(), "places.tab");
  // The alias is stored for a query result, not for a base table, which is found by its path.
  EXPECT_FALSE(back.ReadGridMetadata("\\Interpolator\\Source Data\\Clip Table\\Alias", text, sizeof text));
  EXPECT_FALSE(back.ReadGridType(text, sizeof text));
  cvtest::RunText("Close Table made");
  cvtest::RunText("Close Table clip");
}

TEST_F(GridFileMetadataTest, StoredNumbersAreClamped) {
  Open();
  cv::TableRecord *t = Table();
  ASSERT_NE(t, nullptr);
  cv::CCVReadOnlyGrid back;
  back.AttachTable(t);
  // The spread method is held to 0 to 3 when read: 7 comes back as 3, -2 as 0, and 1 is unchanged.
  struct Case {
    const char *stored;
    int method;
  } methods[] = {{"7", 3}, {"-2", 0}, {"1", 1}};
  for (const Case &c : methods) {
    // The text is stored directly in the table, past the grid's writers. The grid was attached
    // before, so each read must fetch the current value.
    ASSERT_TRUE(cv::SetTableMetadata(t, "\\Inflections\\Spread Method", c.stored));
    ASSERT_TRUE(cv::SetTableMetadata(t, "\\Inflections\\Round By", "0"));
    int method = -1;
    double round = -1;
    ASSERT_TRUE(back.ReadInflectionSettings(&method, &round));
    EXPECT_EQ(method, c.method) << c.stored;
  }
  // Type 8 has a fixed width of 12 with 4 decimals, whatever is stored (20 and 2 here). Otherwise
  // the type is cut to 17 (from 30), a negative width becomes 0 and the decimals are cut to 10
  // (from 15); 2, 8, 3 passes unchanged.
  struct Expression {
    const char *type, *width, *decimals;
    int wantType, wantWidth, wantDecimals;
  } expressions[] = {{"8", "20", "2", 8, 12, 4}, {"30", "-1", "15", 17, 0, 10}, {"2", "8", "3", 2, 8, 3}};
  for (const Expression &e : expressions) {
    SCOPED_TRACE(e.type);
    ASSERT_TRUE(cv::SetTableMetadata(t, "\\Interpolator\\Source Data\\Expression", "Pop / 2"));
    ASSERT_TRUE(cv::SetTableMetadata(t, "\\Interpolator\\Source Data\\Expression Type", e.type));
    ASSERT_TRUE(cv::SetTableMetadata(t, "\\Interpolator\\Source Data\\Expression Width", e.width));
    ASSERT_TRUE(cv::SetTableMetadata(t, "\\Interpolator\\Source Data\\Expression Decimal Width", e.decimals));
    char text[257] = {};
    int type = -1, width = -1, decimals = -1;
    ASSERT_TRUE(back.ReadSourceExpression(text, sizeof text, &type, &width, &decimals));
    EXPECT_STREQ(text, "Pop / 2");
    EXPECT_EQ(type, e.wantType);
    EXPECT_EQ(width, e.wantWidth);
    EXPECT_EQ(decimals, e.wantDecimals);
  }
  ASSERT_TRUE(cv::SetTableMetadata(t, "\\Interpolator\\Source Data\\Ignore", "-99.5"));
  cv::Value ignore{};
  ASSERT_TRUE(back.ReadIgnoreValue(&ignore));
  EXPECT_DOUBLE_EQ(ignore.u.number, -99.5);
  ASSERT_TRUE(cv::SetTableMetadata(t, "\\Interpolator", "IDW"));
  char name[64] = {};
  ASSERT_TRUE(back.GetInterpolatorName(name, sizeof name));
  EXPECT_STREQ(name, "IDW");
  // Only the name was stored, so the missing version key makes the read return false.
  EXPECT_FALSE(back.GetInterpolatorVersion(name, sizeof name));
  cvtest::RunText("Close Table made");
}

// A clip table stored by reference: a base table opens again (hidden) from its file; a query
// result is found by its alias only while it is open.
TEST_F(GridFileMetadataTest, ReferencedClipTablesAreFoundAgain) {
  Open();
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places"), 1);
  ASSERT_TRUE(grid_.WriteClipTableMetadata(cv::FindTable("places")));
  // With the table closed, the name can be found only by opening the stored file again.
  ASSERT_EQ(cvtest::RunText("Close Table places"), 1);
  cv::CCVReadOnlyGrid back;
  back.AttachTable(Table());
  char name[40] = {};
  ASSERT_TRUE(back.GetClipTableName(name, sizeof name));
  EXPECT_STREQ(name, "places");
  EXPECT_STREQ(back.ClipTableNameField(), "places");
  // The statement can name places although the test closed it, because GetClipTableName has opened
  // it again.
  ASSERT_EQ(cvtest::RunText("Select * From places Into chosen"), 1) << cvtest::FirstErrorText();
  // This replaces the earlier reference, and the grid attached before sees the new one without
  // attaching again.
  ASSERT_TRUE(grid_.WriteClipTableMetadata(cv::FindTable("chosen")));
  char text[64] = {};
  ASSERT_TRUE(back.ReadGridMetadata("\\Interpolator\\Source Data\\Clip Table\\Is Permanent", text, sizeof text));
  EXPECT_STREQ(text, "FALSE");
  ASSERT_TRUE(back.ReadGridMetadata("\\Interpolator\\Source Data\\Clip Table\\Alias", text, sizeof text));
  EXPECT_STREQ(text, "chosen");
  EXPECT_TRUE(back.GetClipTableName(name, sizeof name));
  EXPECT_STREQ(name, "chosen");
  ASSERT_EQ(cvtest::RunText("Close Table chosen"), 1);
  // A query result has no file to reopen, so once it is closed its alias leads nowhere.
  EXPECT_FALSE(back.GetClipTableName(name, sizeof name));
  cvtest::RunText("Close Table places");
  cvtest::RunText("Close Table made");
}

TEST_F(GridFileMetadataTest, InterpolatorAndSourceKeys) {
  Open();
  // Each parameter becomes a key of its own under Parameter, with its number as short text: 2
  // gives "2" and 0.5 gives "0.5".
  ASSERT_TRUE(grid_.WriteInterpolatorMetadata({{"EXPONENT", 2}, {"SMOOTHING", 0.5}}, "IDW", "105"));
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places"), 1);
  cv::Value ignore{};
  cv::SetValueFromDouble(-1.5, cv::kTagDecimal, &ignore);
  ASSERT_TRUE(grid_.WriteInterpolatorSourceMetadata(cv::FindTable("places"), "Pop", 8, 20, 2, &ignore, nullptr));
  cv::CCVReadOnlyGrid back;
  back.AttachTable(Table());
  // The writer already applies the 4 decimals of type 8, so the 2 passed in is stored as "4",
  // while the width stays 20. The legend title is composed from the table's name and the
  // expression.
  struct Key {
    const char *key, *value;
  } keys[] = {{"\\Interpolator", "IDW"},
              {"\\Interpolator\\Version", "105"},
              {"\\Interpolator\\Parameter\\EXPONENT", "2"},
              {"\\Interpolator\\Parameter\\SMOOTHING", "0.5"},
              {"\\Interpolator\\Source Data\\Table\\Is Permanent", "TRUE"},
              {"\\Interpolator\\Source Data\\Expression", "Pop"},
              {"\\Interpolator\\Source Data\\Expression Type", "8"},
              {"\\Interpolator\\Source Data\\Expression Width", "20"},
              {"\\Interpolator\\Source Data\\Expression Decimal Width", "4"},
              {"\\Interpolator\\Source Data\\Ignore", "-1.5"},
              {"\\Legend\\Title", "places by Pop"}};
  for (const Key &k : keys) {
    char text[300] = {};
    EXPECT_TRUE(back.ReadGridMetadata(k.key, text, sizeof text)) << k.key;
    EXPECT_STREQ(text, k.value) << k.key;
  }
  char text[300] = {};
  EXPECT_FALSE(back.ReadGridType(text, sizeof text));
  std::vector<cv::GridParameter> read;
  ASSERT_TRUE(back.ReadInterpolatorParameters(&read));
  // The lists are in different orders, so the comparison must go by name and not by position.
  EXPECT_TRUE(cv::GridParametersEqual(read, {{"SMOOTHING", 0.5}, {"EXPONENT", 2}}));
  // The name set on the object is compared with the stored "IDW" without regard to case, so "idw"
  // counts as unchanged.
  back.SetInterpolatorName("idw");
  EXPECT_FALSE(back.HasInterpolatorChanged({{"EXPONENT", 2}, {"SMOOTHING", 0.5}}));
  EXPECT_TRUE(back.HasInterpolatorChanged({{"EXPONENT", 3}, {"SMOOTHING", 0.5}}));
  // A parameter that is stored but absent from the list counts as a change.
  EXPECT_TRUE(back.HasInterpolatorChanged({{"EXPONENT", 2}}));
  // Until now no version was set on the object and none was compared; 106 against the stored 105
  // is a change even with equal parameters.
  back.SetInterpolatorVersion("106");
  EXPECT_TRUE(back.HasInterpolatorChanged({{"EXPONENT", 2}, {"SMOOTHING", 0.5}}));
  // A fresh object carries no version, so the different name alone must cause the change reported
  // below.
  cv::CCVReadOnlyGrid other;
  other.AttachTable(Table());
  other.SetInterpolatorName("Triangulation");
  EXPECT_TRUE(other.HasInterpolatorChanged({{"EXPONENT", 2}, {"SMOOTHING", 0.5}}));
  // The source table is already open, so the same record comes back instead of a second opening.
  EXPECT_EQ(back.OpenInterpolatorSourceTable(), cv::FindTable("places"));
  cvtest::RunText("Close Table places");
  cvtest::RunText("Close Table made");
}

// Without its table open the writers find nothing to write to.
TEST_F(GridFileMetadataTest, WritersNeedTheGridsTable) {
  // SetUp has only registered the table, and this test does not open it.
  EXPECT_FALSE(grid_.WriteInflectionMetadata(1, 0));
  cv::CCVReadOnlyGrid none;
  int method = 9;
  double round = 9;
  EXPECT_FALSE(none.ReadInflectionSettings(&method, &round));
  // A failed read leaves the caller's value alone, so a default set beforehand survives.
  EXPECT_EQ(method, 9);
}

}  // namespace grid_file_metadata_test
}  // namespace
