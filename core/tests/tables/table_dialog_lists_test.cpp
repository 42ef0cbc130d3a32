// The dialogs' table and column lists show the tables really open: names in the order
// of the open-table list, hidden tables left out, columns with their statement names and
// types, and the editable-table predicates following the table's access.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "open_table_support.h"
#include "dialogs/table_lists.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

using cvtest::RunText;

class TableDialogLists : public ::testing::Test {
 protected:
  void SetUp() override { cvtest::CloseEverything(); }
  void TearDown() override { cvtest::CloseEverything(); }
};

std::string OpenStatement(const std::string &relative, const std::string &tail = "") {
  return "Open Table \"" + cvtest::FixturePath(relative) + "\"" + tail;
}

std::vector<std::string> ColumnTexts(cv::DialogTable table, std::vector<unsigned> *types) {
  struct Collected {
    std::vector<std::string> texts;
    std::vector<unsigned> *types;
  } collected{{}, types};
  cv::FillColumnListEx(
      &table, 1, 1,
      [](const cv::DialogColumnInfo *column, const char *text, void *data) {
        auto *c = static_cast<Collected *>(data);
        c->texts.push_back(text);
        if (c->types) c->types->push_back(column->type);
        return 1;
      },
      0, &collected);
  return collected.texts;
}

TEST_F(TableDialogLists, ListsShowTheOpenTablesAndTheirColumns) {
  EXPECT_EQ(cv::CountTables(nullptr), 0);
  ASSERT_EQ(RunText(OpenStatement("world/countries.tab")), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(RunText(OpenStatement("world/places.tab", " As towns Hide")), 1);
  ASSERT_EQ(RunText(OpenStatement("us/states.tab")), 1);

  // The hidden table is no choice; the other two are, found by name in any case.
  EXPECT_EQ(cv::CountTables(nullptr), 2);
  int selection = -1;
  cv::DialogTable countries = cv::FindTableOrSelection("COUNTRIES", &selection);
  ASSERT_NE(countries, nullptr);
  EXPECT_EQ(selection, 0);
  EXPECT_NE(cv::FindTableOrSelection("states", &selection), nullptr);

  std::vector<unsigned> types;
  std::vector<std::string> names = ColumnTexts(countries, &types);
  EXPECT_EQ(names, (std::vector<std::string>{"code", "name", "area_deg", "parts", "founded", "updated"}));
  EXPECT_EQ(types, (std::vector<unsigned>{cv::kTagInteger, cv::kTagChar, cv::kTagFloat,
                                          cv::kTagInteger, cv::kTagDate, cv::kTagDateTime}));

  // Closing a table takes it out of every list at once.
  ASSERT_EQ(RunText("Close Table states"), 1);
  char name[64] = "";
  EXPECT_EQ(cv::FindFirstTable(nullptr, name, sizeof name), 1);
  EXPECT_STREQ(name, "countries");
}

TEST_F(TableDialogLists, EditablePredicatesFollowTheTablesAccess) {
  std::string folder = cvtest::FreshFolder("dialog_lists");
  std::string copy = cvtest::CopyFixtureTable("world/countries", folder);
  std::string second = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(RunText("Open Table \"" + copy + "\" As editable"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(RunText("Open Table \"" + second + "\" As locked ReadOnly"), 1)
      << cvtest::FirstErrorText();

  char name[64] = "";
  EXPECT_EQ(cv::FindFirstTable(cv::IsTableEditable, name, sizeof name), 1);
  EXPECT_STREQ(name, "editable");
  EXPECT_EQ(cv::CountTables(cv::IsOrdinaryNonJoinTable), 2);
}

}  // namespace
