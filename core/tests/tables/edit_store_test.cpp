// The edit store of a table: its row-state keys, the reuse of its locations, what readers
// see through it (row values, the row cursor's objects), and the undo of the last
// operation with its budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tables/edits/edit_store.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "objects/object_record.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/edits/row_edit.h"
#include "tables/rows/row_fetch.h"
#include "test_support.h"

namespace {

class EditStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::SetUndoBudgets(10, 1000000);
    folder_ = cvtest::FreshFolder("edit_store");
    tab_ = cvtest::CopyFixtureTable("world/places", folder_);
    ASSERT_EQ(cvtest::RunText("Open Table \"" + tab_ + "\""), 1) << cvtest::FirstErrorText();
    s_ = cvtest::StorageOf("places");
    ASSERT_NE(s_, nullptr);
  }
  void TearDown() override {
    cvtest::CloseEverything();
    cv::SetUndoBudgets(10, 1000000);
  }
  cv::EditStore *Store() { return cv::GetEditStore(s_); }
  std::string folder_, tab_;
  cv::TableStorage *s_ = nullptr;
};

TEST(RowStateKey, BytesAndOrder) {
  struct Case {
    std::uint32_t row;
    std::uint8_t state;
    std::array<std::uint8_t, 5> bytes;
  };
  const Case cases[] = {
      {0, 127, {0x80, 0x00, 0x00, 0x00, 0x7f}},
      {1, 2, {0x80, 0x00, 0x00, 0x01, 0x02}},
      {0x0102, 12, {0x80, 0x00, 0x01, 0x02, 0x0c}},
      {0x7fffffff, 3, {0xff, 0xff, 0xff, 0xff, 0x03}},
      {0x80000000u, 4, {0x00, 0x00, 0x00, 0x00, 0x04}},
  };
  for (const Case &c : cases) {
    std::uint8_t key[5];
    cv::MakeRowStateKey(c.row, c.state, key);
    EXPECT_EQ(0, std::memcmp(key, c.bytes.data(), 5)) << c.row;
    std::uint32_t row = 0;
    std::uint8_t state = 0;
    cv::ReadRowStateKey(key, &row, &state);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(state, c.state);
  }
  // Byte order is row order, then state order, for the rows a table can have.
  std::vector<std::pair<std::uint32_t, std::uint8_t>> entries = {
      {5, 13}, {0, 127}, {5, 2}, {300, 4}, {70000, 3}, {5, 12}, {1, 3}, {0x7fffffff, 2}};
  auto keyOf = [](const std::pair<std::uint32_t, std::uint8_t> &e) {
    std::array<std::uint8_t, 5> k{};
    cv::MakeRowStateKey(e.first, e.second, k.data());
    return k;
  };
  auto byKey = entries;
  std::sort(byKey.begin(), byKey.end(), [&](auto &a, auto &b) { return keyOf(a) < keyOf(b); });
  auto byValue = entries;
  std::sort(byValue.begin(), byValue.end());
  EXPECT_EQ(byKey, byValue);
}

TEST_F(EditStoreTest, RewriteKeepsItsLocationAndFreedLocationsAreReused) {
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"A\" Where RowID = 3"), 1);
  cv::EditStore *es = Store();
  ASSERT_NE(es, nullptr);
  const std::int32_t loc = cv::EditStoreRowLocation(es, 3);
  ASSERT_GE(loc, 0);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"B\" Where RowID = 3"), 1);
  EXPECT_EQ(cv::EditStoreRowLocation(es, 3), loc);
  EXPECT_EQ(cv::EditStoreLocationCount(es), 1);
  EXPECT_EQ(cv::GetRowEntryState(es, 3), cv::kEntryRowWritten);

  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 3"), 1);
  EXPECT_EQ(cv::GetRowEntryState(es, 3), cv::kEntryRowDeleted);
  EXPECT_EQ(cv::EditStoreFreeLocations(es), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"C\" Where RowID = 9"), 1);
  EXPECT_EQ(cv::EditStoreRowLocation(es, 9), loc);
  EXPECT_EQ(cv::EditStoreFreeLocations(es), 0);
  EXPECT_EQ(cv::EditStoreLocationCount(es), 1);

  // An appended row is state 4 and stays so when it is written again.
  ASSERT_EQ(cvtest::RunText("Insert Into places (code, name) Values (7, \"N\")"), 1);
  EXPECT_EQ(cv::GetRowEntryState(es, 178), cv::kEntryRowAppended);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"M\" Where RowID = 178"), 1);
  EXPECT_EQ(cv::GetRowEntryState(es, 178), cv::kEntryRowAppended);
  EXPECT_EQ(cv::NextNewRowId(s_), 179);
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[177], "M");
}

// More rows than one chunk of the store's records (4,096 locations): every row's values
// read back through the store, locations freed across a chunk's end are taken by new rows,
// and a statement failing part way gives each row it changed its pending values back.
TEST_F(EditStoreTest, TheRecordsOfManyRowsAcrossTheStoresChunks) {
  ASSERT_EQ(cvtest::RunText("Create Table big (n Integer, t Char (12)) File \"" + folder_ + "/big\""), 1)
      << cvtest::FirstErrorText();
  constexpr int kCopies = 52;  // of the 177 places: 9,204 rows, three chunks
  for (int k = 0; k < kCopies; ++k)
    ASSERT_EQ(cvtest::RunText("Insert Into big (n, t) Select RowID + " + std::to_string(k * 177) +
                              ", \"r\" From places"),
              1)
        << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table big"), 1) << cvtest::FirstErrorText();
  cv::TableStorage *big = cvtest::StorageOf("big");
  ASSERT_NE(big, nullptr);
  const std::string rows = std::to_string(kCopies * 177);
  auto count = [](const std::string &where) {
    if (!cvtest::RunText("Select Count(*) From big Where " + where + " Into counted NoSelect")) return std::string("-");
    const std::string n = cvtest::EvalText("counted.COL1");
    cvtest::RunText("Close Table counted");
    return n;
  };
  ASSERT_EQ(cvtest::RunText("Update big Set t = \"v\" + Str$(n)"), 1) << cvtest::FirstErrorText();
  cv::ClearErrors();
  cv::EditStore *es = cv::GetEditStore(big);
  ASSERT_NE(es, nullptr);
  EXPECT_EQ(cv::EditStoreLocationCount(es), kCopies * 177);
  EXPECT_EQ(count("t = \"v\" + Str$(n)"), rows);
  for (int row = 4000; row <= 4200; ++row)
    ASSERT_EQ(cvtest::RunText("Delete From big Where RowID = " + std::to_string(row)), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::EditStoreFreeLocations(es), 201);
  ASSERT_EQ(cvtest::RunText("Insert Into big (n, t) Select RowID + 20000, \"new\" + Str$(RowID) From places"), 1);
  EXPECT_EQ(cv::EditStoreFreeLocations(es), 24);
  EXPECT_EQ(cv::EditStoreLocationCount(es), kCopies * 177);
  EXPECT_EQ(count("t = \"v\" + Str$(n)"), std::to_string(kCopies * 177 - 201));
  EXPECT_EQ(count("t = \"new\" + Str$(n - 20000)"), "177");
  // Fails at n = 9000, after the rows before it were rewritten.
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Update big Set t = Str$(10 \\ (n - 9000))"), 0);
  cv::ClearErrors();
  EXPECT_EQ(count("t = \"v\" + Str$(n)"), std::to_string(kCopies * 177 - 201));
  EXPECT_EQ(count("t = \"new\" + Str$(n - 20000)"), "177");
  // Saved, the files hold what the store held.
  ASSERT_EQ(cvtest::RunText("Commit Table big"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(count("t = \"v\" + Str$(n)"), std::to_string(kCopies * 177 - 201));
  EXPECT_EQ(count("t = \"new\" + Str$(n - 20000)"), "177");
}

// Every kind of column value goes into the store and comes back as it was: rows of each
// type rewritten with their own values read the same from the store as from the files
// before, texts grown past their record's room and shrunk again read as written, and a
// save keeps what the store held.
TEST_F(EditStoreTest, EveryKindOfValueComesBackFromTheStore) {
  ASSERT_EQ(cvtest::RunText("Create Table every (code Integer, small SmallInt, name Char (254), amount Decimal (10,3), "
                            "ratio Float, born Date, ok Logical, noon Time, stamp DateTime) File \"" +
                            folder_ + "/every\""),
            1)
      << cvtest::FirstErrorText();
  const char *rows[] = {
      "1, -5, Chr$(196) + \"rmel \"\"q\"\"\", 1234.5, 0.125, \"19991231\", 1 = 1, \"12:34:56\", "
      "NumberToDateTime(20200229235958000)",
      "-2147483647, 32767, \"\", -0.001, -1e10, \"20000101\", 1 = 0, \"00:00:00\", NumberToDateTime(19700101000000000)",
      "3, 0, String$(254, \"w\"), 0, 0, \"\", 1 = 0, \"\", NumberToDateTime(19991231235959000)",
      "2147483647, -32767, \"x\", -99999.999, -1.5e-7, \"19000101\", 1 = 1, \"23:59:59\", NumberToDateTime(20240229134530000)",
  };
  for (const char *row : rows)
    ASSERT_EQ(cvtest::RunText(std::string("Insert Into every (code, small, name, amount, ratio, born, ok, noon, stamp) "
                                          "Values (") +
                              row + ")"),
              1)
        << row << ": " << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table every"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> columns = {"code", "small", "name", "amount", "ratio", "born", "ok", "noon", "stamp"};
  const std::vector<std::string> saved = cvtest::TableRows("every", columns);
  ASSERT_EQ(saved.size(), 4u);
  // The whole record of each row goes into the store, whatever column the Update sets.
  ASSERT_EQ(cvtest::RunText("Update every Set small = small"), 1) << cvtest::FirstErrorText();
  ASSERT_NE(cv::GetEditStore(cvtest::StorageOf("every")), nullptr);
  EXPECT_EQ(cvtest::TableRows("every", columns), saved);
  // Longer texts than the rows' records had room for, then shorter ones again.
  ASSERT_EQ(cvtest::RunText("Update every Set name = Left$(name + String$(200, \"z\"), 254)"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Select Count(*) From every Where Len(name) >= 200 Into counted NoSelect"), 1);
  EXPECT_EQ(cvtest::EvalText("counted.COL1"), "4");
  cvtest::RunText("Close Table counted");
  ASSERT_EQ(cvtest::RunText("Update every Set name = Left$(name, Len(name) - 200)"), 1) << cvtest::FirstErrorText();
  const std::vector<std::string> shrunk = cvtest::TableRows("every", columns);
  ASSERT_EQ(shrunk.size(), 4u);
  for (std::size_t k : {0u, 1u, 3u}) EXPECT_EQ(shrunk[k], saved[k]) << k;
  ASSERT_EQ(cvtest::RunText("Commit Table every"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("every", columns), shrunk);
}

// Rows edited in any order (a statement goes through them in order, a program or a
// browser in any): each keeps its own entry and values, and freed locations are taken
// again in the order they were freed.
TEST_F(EditStoreTest, RowsEditedInAnyOrderKeepTheirEntries) {
  const std::vector<std::vector<int>> orders = {
      {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}, {5, 1, 8, 2, 7, 3, 6, 4}, {2, 4, 6, 8, 1, 3, 5, 7}};
  for (const std::vector<int> &order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    for (int row : order)
      ASSERT_EQ(cvtest::RunText("Update places Set name = \"R" + std::to_string(row) + "\" Where RowID = " +
                                std::to_string(row)),
                1)
          << cvtest::FirstErrorText();
    cv::EditStore *es = Store();
    ASSERT_NE(es, nullptr);
    for (int row = 1; row <= 8; ++row) EXPECT_EQ(cv::GetRowEntryState(es, row), cv::kEntryRowWritten) << row;
    EXPECT_EQ(cv::GetRowEntryState(es, 9), 0);
    const std::int32_t four = cv::EditStoreRowLocation(es, 4), six = cv::EditStoreRowLocation(es, 6);
    ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 6"), 1);
    ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 4"), 1);
    EXPECT_EQ(cv::EditStoreFreeLocations(es), 2);
    ASSERT_EQ(cvtest::RunText("Update places Set name = \"N20\" Where RowID = 20"), 1);
    EXPECT_EQ(cv::EditStoreRowLocation(es, 20), six);
    ASSERT_EQ(cvtest::RunText("Update places Set name = \"N15\" Where RowID = 15"), 1);
    EXPECT_EQ(cv::EditStoreRowLocation(es, 15), four);
    EXPECT_EQ(cv::EditStoreFreeLocations(es), 0);
    const std::vector<std::string> names = cvtest::TableRows("places", {"name"});
    for (int row : {1, 2, 3, 5, 7, 8}) EXPECT_EQ(names[static_cast<std::size_t>(row - 1)], "R" + std::to_string(row));
    EXPECT_EQ(cv::GetRowEntryState(es, 4), cv::kEntryRowDeleted);
    EXPECT_EQ(cv::GetRowEntryState(es, 6), cv::kEntryRowDeleted);
    EXPECT_EQ(cv::ReadRowValues(s_, 15), 1);
    EXPECT_STREQ(cv::GetValueString(&s_->fields[1].value), "N15");
    EXPECT_EQ(cv::ReadRowValues(s_, 20), 1);
    EXPECT_STREQ(cv::GetValueString(&s_->fields[1].value), "N20");
    ASSERT_EQ(cvtest::RunText("Rollback Table places"), 1) << cvtest::FirstErrorText();
  }
}

TEST_F(EditStoreTest, ReadersSeeTheEdits) {
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Changed\", obj = CreatePoint(1, 2) Where RowID = 2"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 4"), 1);
  ASSERT_EQ(cvtest::RunText("Delete Object From places Where RowID = 5"), 1);
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_NE(t, nullptr);
  // Values: the edit store first.
  EXPECT_EQ(cv::ReadRowValues(s_, 2), 1);
  EXPECT_STREQ(cv::GetValueString(&s_->fields[1].value), "Changed");
  EXPECT_EQ(cv::ReadRowValues(s_, 4), 0);
  EXPECT_EQ(cv::ReadRowValues(s_, 5), 1);
  // Objects: through the row cursor, edited rows from the store, deleted ones not at all.
  cv::RowCursor cursor;
  ASSERT_TRUE(cv::RowCursorOpen(&cursor, t));
  cv::ObjectHandle h = nullptr;
  cv::ObjectRecord *o = nullptr;
  ASSERT_TRUE(cv::NewObject(&h, &o, cv::kObjPoint, 0));
  std::vector<std::uint32_t> seen;
  while (cv::RowCursorNext(&cursor, 1, o)) seen.push_back(o->rowId);
  EXPECT_EQ(cv::RowCursorReadRow(&cursor, 4, 1, o), 0);
  EXPECT_EQ(cv::RowCursorReadRow(&cursor, 5, 1, o), 0);
  ASSERT_EQ(cv::RowCursorReadRow(&cursor, 2, 1, o), 1);
  cv::FreeObject(&h);
  cv::RowCursorClose(&cursor);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen.size(), 175u);  // 177 rows, 4 and 5 without objects, 2 once
  EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end());
  EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), 4u));
  EXPECT_FALSE(std::binary_search(seen.begin(), seen.end(), 5u));
  ASSERT_EQ(cvtest::RunText("Fetch Rec 2 From places"), 1);
  EXPECT_EQ(cvtest::EvalText("CentroidX(places.obj)"), "1");
  EXPECT_EQ(cvtest::EvalText("CentroidY(places.obj)"), "2");
}

TEST_F(EditStoreTest, UndoAndRedoOfTheLastOperation) {
  const std::vector<std::string> before = cvtest::TableRows("places", {"name", "code"});
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Gone\" Where RowID = 1"), 1);
  ASSERT_EQ(cvtest::RunText("Delete From places Where RowID = 6"), 1);  // the last operation
  const std::vector<std::string> edited = cvtest::TableRows("places", {"name", "code"});
  EXPECT_EQ(edited[5], "-");
  ASSERT_TRUE(cv::HasUndoOperation());
  char text[64];
  cv::OperationStatusText(text, sizeof text, cv::UndoOperationKind(), cv::UndoIsRedo());
  EXPECT_STREQ(text, "Undo Delete");

  ASSERT_EQ(cv::RunUndo(), 1);
  std::vector<std::string> undone = cvtest::TableRows("places", {"name", "code"});
  EXPECT_EQ(undone[5], before[5]);
  EXPECT_EQ(undone[0], "Gone|242");  // the earlier operation is not undone
  cv::OperationStatusText(text, sizeof text, cv::UndoOperationKind(), cv::UndoIsRedo());
  EXPECT_STREQ(text, "Redo Delete");

  ASSERT_EQ(cv::RunUndo(), 1);  // redo
  EXPECT_EQ(cvtest::TableRows("places", {"name", "code"}), edited);
  ASSERT_EQ(cv::RunUndo(), 1);
  EXPECT_EQ(cvtest::TableRows("places", {"name", "code"})[5], before[5]);
}

TEST_F(EditStoreTest, UndoOfInsertAndOfAnUpdateOfManyColumns) {
  const std::vector<std::string> before = cvtest::TableRows("places", {"name", "code", "pop"});
  ASSERT_EQ(cvtest::RunText("Insert Into places (code, name, obj) Values (5, \"New\", CreatePoint(3, 4))"), 1)
      << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("places", {"name"}).size(), 178u);
  ASSERT_EQ(cv::RunUndo(), 1);
  std::vector<std::string> rows = cvtest::TableRows("places", {"name", "code", "pop"});
  ASSERT_EQ(rows.size(), 178u);  // the row number stays taken, the row is gone
  EXPECT_EQ(rows.back(), "-");
  rows.pop_back();
  EXPECT_EQ(rows, before);

  ASSERT_EQ(cvtest::RunText("Update places Set name = \"X\", code = 1, pop = 2 Where RowID = 7"), 1);
  ASSERT_EQ(cv::RunUndo(), 1);
  rows = cvtest::TableRows("places", {"name", "code", "pop"});
  rows.pop_back();
  EXPECT_EQ(rows, before);
}

TEST_F(EditStoreTest, BudgetsEndTheRecording) {
  cv::SetUndoBudgets(3, 1000000);
  ASSERT_EQ(cvtest::RunText("Update places Set code = 1 Where RowID = 1"), 1);
  EXPECT_TRUE(cv::HasUndoOperation());
  // Four rows against a budget of three: the undo is given up, the edits stay.
  ASSERT_EQ(cvtest::RunText("Update places Set code = 2"), 1);
  EXPECT_FALSE(cv::HasUndoOperation());
  EXPECT_EQ(cv::RunUndo(), 0);
  EXPECT_EQ(cvtest::TableRows("places", {"code"})[3], "2");
  EXPECT_EQ(cv::UndoRowBudget(Store()), -1);

  // Bytes: each recorded operation costs 264 bytes and each old value 40 more.
  cv::SetUndoBudgets(100, 264 + 40 + 300);
  ASSERT_EQ(cvtest::RunText("Update places Set code = 3 Where RowID = 1"), 1);
  EXPECT_TRUE(cv::HasUndoOperation());
  cv::SetUndoBudgets(100, 264 + 20);
  ASSERT_EQ(cvtest::RunText("Update places Set code = 7 Where RowID = 2"), 1);
  EXPECT_FALSE(cv::HasUndoOperation());
}

TEST_F(EditStoreTest, UndoOffRecordsNothingAndKeepsAnotherTablesUndo) {
  const std::string other = cvtest::CopyFixtureTable("world/countries", folder_);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + other + "\""), 1);
  ASSERT_EQ(cvtest::RunText("Update countries Set name = \"Z\" Where RowID = 1"), 1);
  ASSERT_TRUE(cv::HasUndoOperation());
  ASSERT_EQ(cvtest::RunText("Set Table places Undo Off"), 1);
  ASSERT_EQ(cvtest::RunText("Update places Set name = \"Q\" Where RowID = 1"), 1);
  EXPECT_EQ(cv::UndoTable(), cvtest::StorageOf("countries"));
  ASSERT_EQ(cv::RunUndo(), 1);
  EXPECT_EQ(cvtest::TableRows("countries", {"name"})[0], "Fiji");
  EXPECT_EQ(cvtest::TableRows("places", {"name"})[0], "Q");
}

}  // namespace
