// Temporary columns of Add Column, through the statements a user types on copies of the US
// fixtures: values against the outside reader's sums of counties per state (committed
// reference made by scripts/make_temporary_column_reference.sh); the table's files are not
// touched until Commit Table, which makes the columns real; Close drops them; a Dynamic
// column follows Update, Delete and Rollback of its source, and becomes static when the
// source closes; statements that cannot keep the columns are refused and change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "edit_support.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/structure/table_structure.h"
#include "queries/temporary_columns.h"
#include "test_support.h"

namespace {
namespace temporary_columns_test {

namespace fs = std::filesystem;

const std::string kData = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/";

class TemporaryColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = cvtest::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    cvtest::CopyFixtureTable("us/states", folder_);
    cvtest::CopyFixtureTable("us/counties", folder_);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/states.tab\" As states"), 1);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/counties.tab\" As counties"), 1);
    reference_ = cvtest::ReadCsvRows(kData + "temporary_column_states.csv");
    ASSERT_EQ(reference_.size(), 57u);  // the title line and the 56 states
  }
  void TearDown() override {
    cv::SetRestructureFailureStep(0);
    cvtest::CloseEverything();
  }

  void Run(const std::string &statement) {
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText(statement), 1) << statement << ": " << cvtest::FirstErrorText();
  }

  // Every state's values of the columns, as "n|total" lines compared with the reference
  // after the given changes (row -> count change, total change).
  void ExpectStates(const std::string &table, const std::string &n, const std::string &total,
                    const std::map<std::size_t, std::pair<int, double>> &changes = {}) {
    const auto rows = cvtest::TableRows(table, {"fips", n, total});
    ASSERT_EQ(rows.size() + 1, reference_.size());
    for (std::size_t r = 1; r < reference_.size(); ++r) {
      const std::string &line = rows[r - 1];
      SCOPED_TRACE(table + " row " + std::to_string(r) + ": " + line);
      const std::size_t a = line.find('|'), b = line.find('|', a + 1);
      ASSERT_NE(b, std::string::npos);
      int count = std::stoi(reference_[r][2]);
      double sum = std::stod(reference_[r][3]);
      const auto change = changes.find(r);
      if (change != changes.end()) {
        count += change->second.first;
        sum += change->second.second;
      }
      EXPECT_EQ(line.substr(0, a), reference_[r][1]);
      EXPECT_EQ(std::stoi(line.substr(a + 1, b - a - 1)), count);
      // Floats read back with six significant digits.
      EXPECT_NEAR(std::stod(line.substr(b + 1)), sum, 1e-5 * std::fabs(sum) + 1e-9);
    }
  }

  // Update counties Set area_sqdeg = <expression> for each county of the state (Update
  // takes one row at a time: Where names a RowID).
  void SetCountyAreas(const std::string &stateFips, const std::string &expression) {
    const auto counties = cvtest::TableRows("counties", {"state_fips"});
    for (std::size_t r = 0; r < counties.size(); ++r)
      if (counties[r] == stateFips)
        Run("Update counties Set area_sqdeg = " + expression + " Where RowID = " + std::to_string(r + 1));
  }

  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto &e : fs::directory_iterator(folder_)) {
      const std::string bytes = cvtest::FileBytes(e.path().string());
      files[e.path().filename().string()] =
          std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }
    return files;
  }

  std::string folder_;
  std::vector<std::vector<std::string>> reference_;
};

unsigned FirstErrorId() {
  const auto errors = cvtest::PostedErrors();
  return errors.empty() ? 0 : errors.front().id;
}

// A static column: the outside reader's sums, seen by Fetch, expressions and Select, never
// in the table's files; Commit Table As copies it; Close drops it.
TEST_F(TemporaryColumns, StaticColumnsAgreeWithTheOutsideSumsAndCloseDropsThem) {
  const auto before = Snapshot();
  Run("Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips");
  Run("Add Column states (total Float) From counties Set To Sum(area_sqdeg) Where fips = state_fips");
  ExpectStates("states", "n", "total");
  EXPECT_EQ(Snapshot(), before);
  cv::TableRecord *states = cv::FindTable("states");
  EXPECT_EQ(cv::TemporaryColumnState(states, "total"), cv::kTempColumnStatic);
  EXPECT_EQ(cvtest::EvalText("ColumnInfo(states, \"total\", 3)"), cvtest::EvalText("ColumnInfo(states, \"area_sqdeg\", 3)"));
  // Fetch and expressions.
  Run("Fetch Rec 2 From states");
  EXPECT_EQ(cvtest::EvalText("states.n * 2"), std::to_string(2 * std::stoi(reference_[2][2])));
  // Select: a condition on the column and its values in the result.
  int many = 0;
  for (std::size_t r = 1; r < reference_.size(); ++r) many += std::stoi(reference_[r][2]) > 100;
  Run("Select fips, n, total From states Where n > 100 Into big");
  EXPECT_EQ(cvtest::EvalText("TableInfo(big, 8)"), std::to_string(many));
  for (const std::string &line : cvtest::TableRows("big", {"n"})) EXPECT_GT(std::stoi(line), 100) << line;
  // Commit Table As writes them as columns of the copy.
  Run("Commit Table states As \"" + folder_ + "/copy.tab\"");
  Run("Open Table \"" + folder_ + "/copy.tab\" As copy");
  ExpectStates("copy", "n", "total");
  Run("Close Table copy");
  // Close drops them: the table opens again with its own columns; its files never changed.
  Run("Close Table big");
  Run("Close Table states");
  Run("Open Table \"" + folder_ + "/states.tab\" As states");
  int index = -1;
  EXPECT_FALSE(cv::FindColumn(cv::FindTable("states"), "total", &index));
  auto after = Snapshot();
  for (const char *copy : {"copy.tab", "copy.dat", "copy.map", "copy.id"}) after.erase(copy);
  EXPECT_EQ(after, before);
}

// A dynamic column follows its source's Update, Delete and Rollback; the static one keeps
// its values; when the source closes, the dynamic column keeps what it shows.
TEST_F(TemporaryColumns, DynamicColumnsFollowTheirSource) {
  Run("Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips Dynamic");
  Run("Add Column states (total Float) From counties Set To Sum(area_sqdeg) Where fips = state_fips Dynamic");
  Run("Add Column states (fixed Float) From counties Set To Sum(area_sqdeg) Where fips = state_fips");
  ExpectStates("states", "n", "total");
  // Rows 1 and 2 are states 1 (67 counties) and 2.
  ASSERT_EQ(reference_[1][1], "1");
  ASSERT_EQ(reference_[2][1], "2");
  SetCountyAreas("1", "area_sqdeg + 1");
  ExpectStates("states", "n", "total", {{1, {0, 67.0}}});
  ExpectStates("states", "n", "fixed");
  // Delete the first county of state 2.
  const auto counties = cvtest::TableRows("counties", {"state_fips", "area_sqdeg"});
  std::size_t victim = 0;
  while (victim < counties.size() && counties[victim].rfind("2|", 0) != 0) ++victim;
  ASSERT_LT(victim, counties.size());
  const double area = std::stod(counties[victim].substr(2));
  Run("Delete From counties Where RowID = " + std::to_string(victim + 1));
  ExpectStates("states", "n", "total", {{1, {0, 67.0}}, {2, {-1, -area}}});
  Run("Rollback Table counties");
  ExpectStates("states", "n", "total");
  // The source closes: the column becomes static with the values it had.
  SetCountyAreas("2", "0");
  Run("Close Table counties");
  cv::TableRecord *states = cv::FindTable("states");
  EXPECT_EQ(cv::TemporaryColumnState(states, "total"), cv::kTempColumnStatic);
  ExpectStates("states", "n", "total", {{2, {0, -std::stod(reference_[2][3])}}});
}

// Commit Table saves pending edits and makes the columns columns of the files; a dynamic
// column is brought up to date first; reopened, the table has them with their values.
TEST_F(TemporaryColumns, CommitMakesThemReal) {
  Run("Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips");
  Run("Add Column states (total Float) From counties Set To Sum(area_sqdeg) Where fips = state_fips Dynamic");
  SetCountyAreas("1", "area_sqdeg + 1");
  Run("Update states Set name = \"First\" Where RowID = 1");
  Run("Commit Table states");
  cv::TableRecord *states = cv::FindTable("states");
  ASSERT_NE(states, nullptr);
  EXPECT_FALSE(cv::TableHasTemporaryColumns(states));
  const std::string tab = cvtest::FileBytes(folder_ + "/states.tab");
  EXPECT_NE(tab.find("    n Integer ;\n    total Float ;\n"), std::string::npos) << tab;
  Run("Rollback Table counties");  // the committed values stay as they were computed
  cvtest::CloseEverything();
  Run("Open Table \"" + folder_ + "/states.tab\" As states");
  ExpectStates("states", "n", "total", {{1, {0, 67.0}}});
  EXPECT_EQ(cvtest::TableRows("states", {"name"}).front(), "First");
}

// A Commit whose rewrite fails at any file move keeps every file as it was and the columns
// temporary (a dynamic one still follows its source); the next Commit makes them real.
TEST_F(TemporaryColumns, AFailedCommitKeepsThem) {
  Run("Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips");
  Run("Add Column states (total Float) From counties Set To Sum(area_sqdeg) Where fips = state_fips Dynamic");
  const auto before = Snapshot();
  for (int step : {1, 3}) {
    SCOPED_TRACE(step);
    cv::SetRestructureFailureStep(step);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Commit Table states"), 0);
    bool said = false;
    for (const auto &e : cvtest::PostedErrors()) said = said || e.id == 60000u;
    EXPECT_TRUE(said) << cvtest::FirstErrorText();
    cv::SetRestructureFailureStep(0);
    EXPECT_EQ(Snapshot(), before);
    cv::TableRecord *states = cv::FindTable("states");
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(cv::TemporaryColumnState(states, "n"), cv::kTempColumnStatic);
    EXPECT_EQ(cv::TemporaryColumnState(states, "total"), cv::kTempColumnDynamic);
    ExpectStates("states", "n", "total");
  }
  SetCountyAreas("1", "area_sqdeg + 1");
  ExpectStates("states", "n", "total", {{1, {0, 67.0}}});
  Run("Commit Table states");
  EXPECT_FALSE(cv::TableHasTemporaryColumns(cv::FindTable("states")));
  ExpectStates("states", "n", "total", {{1, {0, 67.0}}});
}

// A new column holds from the start what its files will: a text cut to its width, a
// Decimal rounded to its decimals. A value the column cannot hold refuses the Add Column
// at once, naming the value; never a column that Commit Table then half writes (the new
// column in the files, its values lost, while it says the files were kept).
TEST_F(TemporaryColumns, NewColumnsHoldWhatTheirFilesWill) {
  Run("Add Column states (short Char (3)) From counties Set To name Where fips = state_fips");
  Run("Add Column states (tenth Decimal (8,1)) From counties Set To Max(area_sqdeg) Where fips = state_fips");
  for (const std::string &line : cvtest::TableRows("states", {"short", "tenth"})) {
    const std::size_t bar = line.find('|');
    EXPECT_LE(bar, 3u) << line;
    const std::string tenth = line.substr(bar + 1);
    const std::size_t point = tenth.find('.');
    EXPECT_TRUE(point == std::string::npos || tenth.size() - point <= 2) << line;
  }
  const auto shown = cvtest::TableRows("states", {"short", "tenth"});
  Run("Commit Table states");
  EXPECT_EQ(cvtest::TableRows("states", {"short", "tenth"}), shown);

  const auto before = Snapshot();
  const std::vector<std::string> columnsBefore = cvtest::TableRows("states", {"fips", "name"});
  const struct {
    std::string statement;
    unsigned error;
  } cases[] = {
      {"Add Column states (big Decimal (3,1)) From counties Set To Max(area_sqdeg * 1000) Where fips = state_fips", 14020},
      {"Add Column states (small SmallInt) Values 1, 40000", 45510},
      {"Add Column states (day Date) Values \"not a date\"", 45510},
      {"Add Column states (big Decimal (3,1)) Values 1, 12345", 14020},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    EXPECT_TRUE(cv::HasError(c.error)) << cvtest::FirstErrorText();
    EXPECT_FALSE(cv::TableHasTemporaryColumns(cv::FindTable("states")));
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Commit Table states"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(cvtest::TableRows("states", {"fips", "name"}), columnsBefore);
  }
}

// Statements that cannot keep the columns, or that would mix them up, are refused with a
// reason; the files and the columns stay as they were.
TEST_F(TemporaryColumns, RefusedStatementsChangeNothing) {
  Run("Add Column states (total Float) From counties Set To Sum(area_sqdeg) Where fips = state_fips Dynamic");
  Run("Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips");
  const auto before = Snapshot();
  const struct {
    std::string statement;
    unsigned error;
  } cases[] = {
      // A dynamic column read by another dynamic one (a static one may read it).
      {"Add Column counties (t2 Float) From states Set To total Where state_fips = fips Dynamic", 1295},
      {"Add Column states (total) From counties Set To Sum(area_sqdeg) Where fips = state_fips", 60001},
      {"Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips", 757},
      {"Alter Table states (Add extra Integer)", 60003},
      {"Pack Table states Data", 60003},
      {"Rename Table states As \"" + folder_ + "/renamed.tab\"", 60003},
      {"Add Column states (label Char (4)) Values \"a\"", 60003},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0);
    EXPECT_EQ(FirstErrorId(), c.error) << cvtest::FirstErrorText();
    EXPECT_EQ(Snapshot(), before);
    ExpectStates("states", "n", "total");
  }
  // Rows are not written through a temporary column.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Update states Set total = 1"), 0);
  ExpectStates("states", "n", "total");
  // A static column may read a dynamic one.
  Run("Add Column counties (t2 Float) From states Set To total Where state_fips = fips");
  EXPECT_EQ(cv::TemporaryColumnState(cv::FindTable("counties"), "t2"), cv::kTempColumnStatic);
  const std::string firstState = cvtest::TableRows("counties", {"state_fips"}).front();
  double expected = -1;
  for (std::size_t r = 1; r < reference_.size(); ++r)
    if (reference_[r][1] == firstState) expected = std::stod(reference_[r][3]);
  EXPECT_NEAR(std::stod(cvtest::TableRows("counties", {"t2"}).front()), expected, 1e-5 * expected);
}

}  // namespace temporary_columns_test
}  // namespace
