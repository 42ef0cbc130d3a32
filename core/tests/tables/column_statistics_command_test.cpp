// The Calculate Statistics command on the headless framework with scripted answers: the
// chooser lists the open tables that have a number column and their number columns, the
// result dialog shows the figures of the chosen column (against the Python statistics
// module's reference table); Cancel computes and shows nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "commands/column_statistics_command.h"
#include "foundation/error_stack.h"
#include "fixture_tables.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "test_support.h"

namespace {

const std::string kReference = std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/column_statistics.csv";

std::map<int, std::string> g_shown;
unsigned g_resultsSeen = 0;

void Closing(cv::FwObject dialog, int) {
  if (cv::GetDlgCtlId(cv::GetDlgCtl(dialog, 13)) != 13) return;  // the result dialog only
  ++g_resultsSeen;
  for (int id = 4; id <= 13; ++id) {
    char text[128] = "";
    cv::GetWinText(cv::GetDlgCtl(dialog, id), text, sizeof text);
    g_shown[id] = text;
  }
}

class ColumnStatisticsCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    g_shown.clear();
    g_resultsSeen = 0;
    cv::SetFwDialogObservers(nullptr, Closing);
  }
  void TearDown() override {
    cv::SetFwDialogObservers(nullptr, nullptr);
    cv::ClearScriptedDialogs();
    cvtest::CloseEverything();
  }
};

// The chooser's position of a table: open tables with a number column, in list order.
int TablePosition(const std::string &name) {
  int i = 0;
  for (cv::TableRecord *t = cv::FirstOpenTable(0); t; t = t->next) {
    bool numeric = false;
    for (int c = 0; c < t->columnCount; ++c) numeric = numeric || cv::IsNumericColumnType(t->columns[c].type);
    if (!numeric) continue;
    if (name == t->name) return i;
    ++i;
  }
  return -1;
}

TEST_F(ColumnStatisticsCommand, ShowsTheFiguresOfTheChosenColumn) {
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/countries.tab") + "\""), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""), 1);
  const int places = TablePosition("places");
  ASSERT_GE(places, 0);
  // places: code (Integer) and pop (Decimal) are its number columns; pop is the second.
  cv::PushScriptedDialog({3670, {cv::FwSelect(4, places), cv::FwSelect(5, 1), cv::FwPress(1)}});
  cv::PushScriptedDialog({3680, {cv::FwPress(1)}});
  cv::ColumnStatistics s{};
  ASSERT_EQ(cv::RunColumnStatisticsCommand(&s), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
  ASSERT_EQ(g_resultsSeen, 1u);
  std::vector<std::string> want;
  for (const auto &row : cvtest::ReadCsvRows(kReference))
    if (row[0] == "places" && row[1] == "pop") want = row;
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(g_shown[4], "places");
  EXPECT_EQ(g_shown[5], "pop");
  EXPECT_EQ(g_shown[6], want[2]);
  const struct {
    int control;
    std::size_t column;
  } figures[] = {{7, 3}, {8, 4}, {10, 5}, {11, 6}, {12, 7}, {13, 8}};
  for (const auto &f : figures) {
    const double expected = std::stod(want[f.column]);
    EXPECT_NEAR(std::stod(g_shown[f.control]), expected, 1e-9 * std::fabs(expected)) << f.control;
  }
  EXPECT_NEAR(std::stod(g_shown[9]), std::stod(want[4]) - std::stod(want[3]), 1e-6);
}

TEST_F(ColumnStatisticsCommand, CancelShowsNothing) {
  ASSERT_EQ(cvtest::RunText("Open Table \"" + cvtest::FixturePath("world/places.tab") + "\""), 1);
  cv::PushScriptedDialog({3670, {cv::FwPress(2)}});
  EXPECT_EQ(cv::RunColumnStatisticsCommand(nullptr), 0);
  EXPECT_EQ(g_resultsSeen, 0u);
  EXPECT_EQ(cv::ScriptedDialogsLeft(), 0u);
}

}  // namespace
