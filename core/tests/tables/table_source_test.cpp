// Table sources: the kind switch and its file types, nested uses up to the limit and back
// down again, a source disabled when its file changed beyond repair (with the table's
// Close queued), rows kept in memory, and the kinds other layers will supply.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/table_hooks.h"
#include "tables/sources/table_source.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using cvtest::RunText;

// The tests find tables by name in state shared by the whole process, so everything is closed both
// before and after each one.
class TableSources : public ::testing::Test {
 protected:
  void SetUp() override { cvtest::CloseEverything(); }
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_F(TableSources, KindsAndFileTypes) {
  struct Case {
    int kind;
    int fileType;
  } kinds[] = {{1, 18}, {2, 20}, {3, 4}, {4, 21}, {5, 17}, {6, 44}, {8, 63},
               {9, 67}, {12, 85}, {0, 0}, {10, 0}, {11, 0}, {13, 0}};
  for (const Case &c : kinds) EXPECT_EQ(cv::SourceKindToFileType(c.kind), c.fileType) << c.kind;
  // Several file types share a kind, so the way back is not an exact inverse: file type 1 gives
  // kind 5, which gives 17. Starting from a kind with a nonzero file type, the round trip does
  // return to it, as 6 gives 44 and 44 gives 6.
  struct Back {
    int fileType;
    int kind;
  } types[] = {{1, 5}, {2, 5}, {17, 5}, {4, 3}, {18, 1}, {76, 1}, {20, 2}, {21, 4},
               {44, 6}, {69, 6}, {63, 8}, {67, 9}, {85, 12}, {3, 0}, {5, 0}};
  for (const Back &b : types) EXPECT_EQ(cv::FileTypeToSourceKind(b.fileType), b.kind) << b.fileType;
  cv::SourceOpenOptions o{};
  cv::InitSourceOpenOptions(cv::kSourceKindCsv, &o);
  EXPECT_EQ(o.delimiter, ',');
  cv::InitSourceOpenOptions(cv::kSourceKindDelimited, &o);
  EXPECT_EQ(o.delimiter, '\t');
}

TEST_F(TableSources, NestedUsesStopAtTheLimitAndComeDownAgain) {
  std::string dir = cvtest::FreshFolder("uses");
  std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  cv::TableStorage *s = cv::FindTable("places")->members[0];
  cv::TableSource *src = &s->source;
  // The statement that opened the table left no use behind, so 254 opens bring the count to
  // exactly 254.
  for (int i = 0; i < 254; ++i) ASSERT_TRUE(cv::OpenTableSource(s, src, 1)) << i;
  EXPECT_EQ(src->useCount, 254);
  // The use beyond the limit is refused with a reason, and leaves the count alone.
  EXPECT_FALSE(cv::OpenTableSource(s, src, 1));
  EXPECT_TRUE(cv::HasError(cv::kMsgSourceUsesExhausted));
  EXPECT_EQ(src->useCount, 254);
  cv::ClearErrors();
  // One release for each open that succeeded; the refused one must not be paired with a release.
  for (int i = 0; i < 254; ++i) ASSERT_TRUE(cv::ReleaseTableSource(src));
  EXPECT_EQ(src->useCount, 0);
  EXPECT_EQ(src->dbf.dbf, nullptr);  // the last release closed the file
  // And it can be used again.
  ASSERT_TRUE(cv::OpenTableSource(s, src, 1));
  ASSERT_TRUE(cv::ReleaseTableSource(src));
  // A disabled source refuses uses and ignores releases.
  src->useCount = cv::kSourceDisabled;
  EXPECT_FALSE(cv::OpenTableSource(s, src, 1));
  EXPECT_TRUE(cv::ReleaseTableSource(src));
  EXPECT_EQ(src->useCount, cv::kSourceDisabled);
  // Back to an idle count, so that TearDown closes the table from an ordinary state.
  src->useCount = 0;
  cv::ClearErrors();
}

TEST_F(TableSources, AFileChangedBeyondRepairDisablesTheSourceAndQueuesItsClose) {
  std::string dir = cvtest::FreshFolder("changed");
  std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  cv::TableRecord *t = cv::FindTable("borders");
  // Using the table once before the change shows that the later refusal is due to the change.
  ASSERT_TRUE(cv::AcquireTable(t));
  cv::ReleaseTable(t);
  // Another program rewrites the definition and the data file: the name column is wider.
  std::string text = cvtest::ReadWhole(tab);
  std::size_t at = text.find("Char (254)");
  // Stops the test if the text is absent: npos + 10 would wrap round to 9 and a garbled definition
  // would be written.
  ASSERT_NE(at, std::string::npos);
  // The 10 is the length of "Char (254)", so the rest of the definition follows unchanged.
  cvtest::WriteWhole(tab, text.substr(0, at) + "Char (200)" + text.substr(at + 10));
  // Five seconds ahead of now, so the time differs from that of the fresh copy even where file
  // times are coarse.
  std::filesystem::last_write_time(dir + "/borders.dat",
                                   std::filesystem::file_time_type::clock::now() +
                                       std::chrono::seconds(5));
  EXPECT_FALSE(cv::AcquireTable(t));
  EXPECT_TRUE(cv::HasError(cv::kMsgSourceFileChanged));
  // The close is only queued at this point, so t and its member can still be read.
  EXPECT_EQ(t->members[0]->source.useCount, cv::kSourceDisabled);
  // An ASSERT, because the next line reads entry 0 of the queue.
  ASSERT_EQ(cv::DeferredStatementCount(), 1);
  EXPECT_STREQ(cv::DeferredStatementText(0), "Close Table borders");
  cv::ClearErrors();
  // Returns how many statements ran. The table is gone afterwards, so t must not be used from here
  // on.
  EXPECT_EQ(cv::RunDeferredStatements(), 1);
  EXPECT_EQ(cv::FindTable("borders"), nullptr);
}

TEST_F(TableSources, KindZeroCountsRowsAndOtherKindsSayTheyAreMissing) {
  cv::TableSource src{};
  ASSERT_TRUE(cv::CreateTableSource(0, nullptr, -1, 0, &src, cv::kSourceKindNone, 0, nullptr,
                                    nullptr, 0));
  // The source stores no values: it takes null columns and just hands out 1, 2, 3 when the row
  // goes in as 0.
  for (int expected = 1; expected <= 3; ++expected) {
    std::int32_t row = 0;
    ASSERT_TRUE(cv::AppendSourceRecord(&src, nullptr, &row));
    EXPECT_EQ(row, expected);
  }
  EXPECT_EQ(src.file, 0);
  cv::FreeSourceHeader(&src, nullptr, 0);
  // Worksheets cannot be created.
  std::string dir = cvtest::FreshFolder("kinds");
  cv::TableSource lotus{};
  EXPECT_FALSE(cv::CreateTableSource(0, (dir + "/w.wks").c_str(), -1, 0, &lotus,
                                     cv::kSourceKindLotus, 0, nullptr, nullptr, 0));
  EXPECT_TRUE(cv::HasError(cv::kMsgSourceCannotCreate));
  // The refusal has to come before anything is created on disk.
  EXPECT_FALSE(std::filesystem::exists(dir + "/w.wks"));
  cv::ClearErrors();
  // A delimited-text source cannot replace rows.
  cv::TableSource text{};
  // Setting the kind is enough, as the refusal depends on it and no file is opened. Errors are
  // cleared between the checks so that each one sees only what its own call reported.
  text.kind = cv::kSourceKindDelimited;
  EXPECT_FALSE(cv::WriteSourceRecord(&text, nullptr, 1));
  EXPECT_TRUE(cv::HasError(cv::kMsgRowsCannotBeWritten));
  cv::ClearErrors();
  EXPECT_FALSE(cv::DeleteSourceRecord(&text, 1));
  EXPECT_TRUE(cv::HasError(cv::kMsgRowsCannotBeDeleted));
  cv::ClearErrors();
  // A remote source before its layer exists: not available yet, by name.
  cv::TableSource remote{};
  EXPECT_FALSE(cv::OpenTableSourceFile(nullptr, 0, &remote, cv::kSourceKindRemote, 0, nullptr,
                                       nullptr));
  EXPECT_TRUE(cv::HasError(cv::kMsgSourceKindNotAvailable));
  cv::ClearErrors();
}

TEST_F(TableSources, RowsKeptInMemory) {
  cv::FieldDef columns[2] = {};
  std::strcpy(columns[0].name, "a");
  columns[0].type = cv::kTagChar;
  columns[0].width = 10;
  std::strcpy(columns[1].name, "b");
  columns[1].type = cv::kTagInteger;
  cv::TableSource src{};
  ASSERT_TRUE(cv::CreateTableSource(0, nullptr, -1, 0, &src, cv::kSourceKindMemory, 2, columns,
                                    nullptr, 0));
  for (int i = 1; i <= 3; ++i) {
    // The columns are reused on every pass, so the old value is freed before a new one is made;
    // the first pass frees a zeroed value.
    cv::FreeValue(&columns[0].value);
    cv::MakeValue(&columns[0].value, cv::kTagChar, ("row" + std::to_string(i)).c_str());
    cv::FreeValue(&columns[1].value);
    cv::MakeValue(&columns[1].value, cv::kTagInteger, i * 10);
    // Zero asks the source to number the row, and the number it chose comes back in the same
    // variable.
    std::int32_t row = 0;
    ASSERT_TRUE(cv::AppendSourceRecord(&src, columns, &row));
    EXPECT_EQ(row, i);
  }
  // A row number that is not zero is kept, so 7 is accepted although only rows 1 to 3 exist.
  std::int32_t given = 7;
  ASSERT_TRUE(cv::AppendSourceRecord(&src, columns, &given));
  EXPECT_EQ(given, 7);
  // The columns still hold "row3" and 30 from the loop. Getting "row2" and 20 shows that the
  // source kept its own copy of each row.
  ASSERT_TRUE(cv::ReadSourceRecord(&src, columns, 2));
  char text[16];
  cv::CopyValueString(text, &columns[0].value, sizeof text);
  EXPECT_STREQ(text, "row2");
  EXPECT_EQ(columns[1].value.u.integer, 20);
  cv::FreeValue(&columns[1].value);
  cv::MakeValue(&columns[1].value, cv::kTagInteger, 99);
  // Only the integer was replaced, so the row is written back as "row2" and 99.
  ASSERT_TRUE(cv::WriteSourceRecord(&src, columns, 2));
  ASSERT_TRUE(cv::DeleteSourceRecord(&src, 1));
  EXPECT_FALSE(cv::ReadSourceRecord(&src, columns, 1));
  // Row 2 is still found under its own number once row 1 is deleted: rows do not move up, and the
  // 99 written before the deletion is still there.
  ASSERT_TRUE(cv::ReadSourceRecord(&src, columns, 2));
  EXPECT_EQ(columns[1].value.u.integer, 99);
  cv::ClearErrors();
  cv::FreeSourceHeader(&src, columns, 2);
}

}  // namespace
