// Column indexes of open tables: built by Create Index and written into the definition,
// attached again at the next open, dropped, rebuilt when the data file is newer, brought in
// line when another program replaced the index file (with the Drop Index queued), and the
// per-table cache of temporary indexes over expressions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/charset.h"
#include "tables/column_key.h"
#include "tables/deferred_statements.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "foundation/file_kinds.h"
#include "tables/index_file.h"
#include "tables/key_lookup.h"
#include "foundation/memory_handle.h"
#include "language/expressions/name_binding.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/definition/table_definition.h"
#include "tables/indexes/table_indexes.h"
#include "tables/table_versions.h"
#include "tables/sources/table_source.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

namespace fs = std::filesystem;
using cvtest::ReadWhole;
using cvtest::RunText;

void MakeNewer(const std::string &path, int seconds) {
  fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
}

// The number of the row whose Integer key the column's index gives (0 for none).
std::int32_t FindByInteger(cv::TableRecord *t, int column, std::int32_t value) {
  cv::KeyLookup lookup{};
  cv::MemHandle code = nullptr;
  cv::MakeColumnExpression(&code, t->members[0], static_cast<std::uint8_t>(column));
  static_cast<std::uint8_t *>(code)[1] = cv::kOperandColumn;
  std::int32_t count = 0;
  std::int32_t row = 0;
  if (cv::PrepareKeyLookup(t, code, "key", 0, 0, &lookup, &count)) {
    cv::IndexKey key{};
    cv::InitColumnIndexKey(&lookup, &key);
    cv::Value v{};
    v.tag = cv::kTagInteger;
    v.u.integer = value;
    cv::MakeKeyValue(&v, &key, 0, 0);
    row = cv::LookupRowsByKey(&lookup, cv::kOpFindFirst, &key, nullptr);
    cv::FreeIndexKey(&key);
  }
  cv::FreeKeyLookup(&lookup);
  ffree2(&code);
  return row;
}

class TableIndexes : public ::testing::Test {
 protected:
  void SetUp() override { cvtest::CloseEverything(); }
  void TearDown() override { cvtest::CloseEverything(); }
};

TEST_F(TableIndexes, CreateIndexBuildsItAndTheDefinitionKeepsIt) {
  std::string dir = cvtest::FreshFolder("create");
  std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_TRUE(RunText("Create Index On places(code)")) << cvtest::FirstErrorText();
  EXPECT_TRUE(fs::exists(dir + "/places.IND"));
  EXPECT_NE(ReadWhole(tab).find("    code Integer Index 1 ;\n"), std::string::npos);
  // The first row's code is found again through the index.
  ASSERT_TRUE(cv::AcquireTable(t));
  ASSERT_TRUE(cv::ReadSourceRecord(&t->members[0]->source, t->members[0]->fields, 42));
  std::int32_t code = t->members[0]->fields[0].value.u.integer;
  cv::ReleaseTable(t);
  EXPECT_EQ(FindByInteger(t, 0, code), 42);
  // The other uniqueness is refused; the same is given again.
  EXPECT_FALSE(cv::EnsureColumnIndex(t->members[0], 0, 1, nullptr, nullptr));
  EXPECT_TRUE(cv::HasError(cv::kMsgIndexOtherUnique));
  EXPECT_TRUE(cv::HasError(cv::kMsgIndexCannotBuild));
  cv::ClearErrors();
  EXPECT_TRUE(cv::EnsureColumnIndex(t->members[0], 0, 0, nullptr, nullptr));
  // Statement errors.
  EXPECT_FALSE(RunText("Create Index On places(nothing)"));
  EXPECT_TRUE(cv::HasError(cv::kMsgColumnNotFound));
  cv::ClearErrors();
  EXPECT_FALSE(RunText("Drop Index places(RowID)"));
  EXPECT_TRUE(cv::HasError(cv::kMsgIndexOnPseudoColumn));
  cv::ClearErrors();
  EXPECT_FALSE(RunText("Create Index On nowhere(code)"));
  EXPECT_TRUE(cv::HasError(cv::kMsgTableNotOpen));
  cv::ClearErrors();
  // At the next open the index is attached from the definition.
  ASSERT_TRUE(RunText("Close All"));
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  t = cv::FindTable("places");
  ASSERT_NE(t->members[0]->fields[0].index, nullptr);
  EXPECT_EQ(FindByInteger(t, 0, code), 42);
  // Dropped: the slot and the definition's words go; the file stays while it holds
  // another index, and goes with the last one (an empty 512-byte file was left).
  ASSERT_TRUE(RunText("Create Index On places(name)")) << cvtest::FirstErrorText();
  ASSERT_TRUE(RunText("Drop Index places(code)")) << cvtest::FirstErrorText();
  EXPECT_EQ(t->members[0]->fields[0].index, nullptr);
  EXPECT_NE(ReadWhole(tab).find("    code Integer ;\n"), std::string::npos);
  EXPECT_NE(ReadWhole(tab).find("    name Char (40) Index "), std::string::npos) << ReadWhole(tab);
  EXPECT_TRUE(fs::exists(dir + "/places.IND"));
  ASSERT_TRUE(RunText("Drop Index places(name)")) << cvtest::FirstErrorText();
  EXPECT_EQ(ReadWhole(tab).find(" Index "), std::string::npos) << ReadWhole(tab);
  EXPECT_FALSE(fs::exists(dir + "/places.IND"));
  EXPECT_EQ(t->members[0]->indexFile, nullptr);
  // The table goes on without one: it reads, and takes a new index.
  ASSERT_TRUE(RunText("Close All"));
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
  ASSERT_TRUE(RunText("Create Index On places(code)")) << cvtest::FirstErrorText();
  t = cv::FindTable("places");
  EXPECT_EQ(FindByInteger(t, 0, code), 42);
}

// The index file is found beside its definition in the letter case it has on disk, and is
// used under that name (its handle names the file found); with none there the table opens
// without its index.
TEST_F(TableIndexes, TheIndexFileIsFoundInItsOwnLetterCase) {
  const struct {
    const char *name;
    const char *onDisk;  // nullptr: no index file at all
  } cases[] = {{"as written", "places.IND"}, {"lower case", "places.ind"}, {"none", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    cvtest::CloseEverything();
    const std::string dir = cvtest::FreshFolder(std::string("index-case-") + (c.onDisk ? c.onDisk : "none"));
    const std::string tab = cvtest::CopyFixtureTable("world/places", dir);
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
    ASSERT_TRUE(RunText("Create Index On places(code)")) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable("places");
    ASSERT_TRUE(cv::AcquireTable(t));
    ASSERT_TRUE(cv::ReadSourceRecord(&t->members[0]->source, t->members[0]->fields, 42));
    const std::int32_t code = t->members[0]->fields[0].value.u.integer;
    cv::ReleaseTable(t);
    ASSERT_TRUE(RunText("Close All"));
    if (c.onDisk) fs::rename(dir + "/places.IND", dir + "/" + c.onDisk);
    else fs::remove(dir + "/places.IND");
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
    t = cv::FindTable("places");
    ASSERT_NE(t, nullptr);
    cv::TableStorage *s = t->members[0];
    if (!c.onDisk) {
      EXPECT_EQ(s->indexFile, nullptr);
      EXPECT_EQ(s->fields[0].index, nullptr);
      continue;
    }
    ASSERT_NE(s->indexFile, nullptr);
    ASSERT_NE(s->fields[0].index, nullptr);
    char path[cv::kMaxPath];
    ASSERT_GT(cv::VFileGetPath(s->indexFile->file, path), 0);
    EXPECT_EQ(fs::path(path).filename().string(), c.onDisk);
    EXPECT_EQ(FindByInteger(t, 0, code), 42);
  }
}

TEST_F(TableIndexes, AReplacedIndexFileDropsTheIndexesItLost) {
  std::string dir = cvtest::FreshFolder("replaced");
  std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  ASSERT_TRUE(RunText("Create Index On places(code)"));
  ASSERT_TRUE(RunText("Create Index On places(name)"));
  cv::TableRecord *t = cv::FindTable("places");
  ASSERT_TRUE(cv::AcquireTable(t));
  cv::ReleaseTable(t);
  // Another program puts an index file with only the first slot in its place.
  std::string other = dir + "/other.IND";
  {
    int handle = cv::NewVFileHandleUnchecked(other.c_str(), cv::kKindIndex);
    cv::IndexFile *file = nullptr;
    ASSERT_TRUE(cv::CreateIndexFile(handle, 0, &file));
    ASSERT_TRUE(cv::BeginIndexFileUse(file, 2));
    cv::IndexRecord record{};
    ASSERT_TRUE(cv::AddIndexToFile(file, &record, cv::kTagInteger, 4, 0));
    cv::FreeIndexRecord(&record);
    cv::EndIndexFileUse(file);
    cv::CloseIndexFile(file);
  }
  fs::copy_file(other, dir + "/places.IND", fs::copy_options::overwrite_existing);
  MakeNewer(dir + "/places.IND", 5);
  ASSERT_TRUE(cv::AcquireTable(t)) << cvtest::FirstErrorText();
  cv::ReleaseTable(t);
  EXPECT_NE(t->members[0]->fields[0].index, nullptr);  // slot 1 is still there
  EXPECT_EQ(t->members[0]->fields[1].index, nullptr);  // slot 2 went
  ASSERT_EQ(cv::DeferredStatementCount(), 1);
  EXPECT_STREQ(cv::DeferredStatementText(0), "Drop Index places(name)");
  EXPECT_EQ(cv::RunDeferredStatements(), 1);
  EXPECT_EQ(cvtest::FirstErrorText(), "");
  EXPECT_NE(ReadWhole(tab).find("    name Char (40) ;\n"), std::string::npos);
  EXPECT_NE(ReadWhole(tab).find("    code Integer Index 1 ;\n"), std::string::npos);
}

TEST_F(TableIndexes, AnIndexOlderThanItsDbaseFileIsBuiltAgain) {
  std::string dir = cvtest::FreshFolder("stale");
  // A dBASE table of two columns and three rows.
  cv::TableStorage *s = cv::NewTableStorage();
  std::strcpy(s->name, "codes");
  s->tabFile = cv::NewVFileHandleUnchecked((dir + "/codes.tab").c_str(), cv::kKindTable);
  s->fieldCount = 2;
  falloc2(2 * sizeof(cv::FieldDef), &s->fields, nullptr);
  std::strcpy(s->fields[0].name, "id");
  s->fields[0].type = cv::kTagInteger;
  std::strcpy(s->fields[1].name, "label");
  s->fields[1].type = cv::kTagChar;
  s->fields[1].width = 8;
  cv::SetTableVersions(s, 300);
  ASSERT_TRUE(cv::CreateTableSource(s->tabFile, nullptr, -1, 0, &s->source, cv::kSourceKindDbase, 2,
                                    s->fields, nullptr, 0));
  for (int i = 1; i <= 3; ++i) {
    cv::FreeValue(&s->fields[0].value);
    cv::MakeValue(&s->fields[0].value, cv::kTagInteger, i * 100);
    cv::FreeValue(&s->fields[1].value);
    cv::MakeValue(&s->fields[1].value, cv::kTagChar, "x");
    std::int32_t row = 0;
    ASSERT_TRUE(cv::AppendSourceRecord(&s->source, s->fields, &row));
  }
  ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
  cv::FreeTableStorage(s);
  ASSERT_TRUE(RunText("Open Table \"" + dir + "/codes.tab\"")) << cvtest::FirstErrorText();
  ASSERT_TRUE(RunText("Create Index On codes(id)")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("codes");
  EXPECT_EQ(FindByInteger(t, 0, 300), 3);
  // Another program appends a row and the index does not know it yet.
  fs::copy_file(dir + "/codes.DBF", dir + "/codes_copy.dbf");
  {
    cv::TableSource other{};
    cv::FieldDef fields[2] = {};
    std::strcpy(fields[0].name, "id");
    fields[0].type = cv::kTagInteger;
    std::strcpy(fields[1].name, "label");
    fields[1].type = cv::kTagChar;
    fields[1].width = 8;
    ASSERT_TRUE(cv::OpenTableSourceFile((dir + "/codes_copy.dbf").c_str(), 0, &other,
                                        cv::kSourceKindDbase, 2, fields, nullptr));
    cv::MakeValue(&fields[0].value, cv::kTagInteger, 400);
    cv::FreeValue(&fields[1].value);
    cv::MakeValue(&fields[1].value, cv::kTagChar, "y");
    std::int32_t row = 0;
    ASSERT_TRUE(cv::AppendSourceRecord(&other, fields, &row));
    cv::FreeSourceHeader(&other, fields, 2);
  }
  fs::copy_file(dir + "/codes_copy.dbf", dir + "/codes.DBF", fs::copy_options::overwrite_existing);
  MakeNewer(dir + "/codes.DBF", 10);
  EXPECT_EQ(cv::GetTableRowCount(t), 3);
  ASSERT_TRUE(cv::AcquireTable(t)) << cvtest::FirstErrorText();
  cv::ReleaseTable(t);
  EXPECT_EQ(cv::GetTableRowCount(t), 4);
  EXPECT_EQ(FindByInteger(t, 0, 400), 4);
  EXPECT_EQ(FindByInteger(t, 0, 100), 1);
}

// The rows layer is not part of these tests: column values are read from the storage's
// buffers, which the base-table fetch fills.
int ReadFieldValue(void *storage, std::uint8_t column, cv::Value *out) {
  auto *s = static_cast<cv::TableStorage *>(storage);
  return cv::DuplicateValue(out, &s->fields[column].value);
}

TEST_F(TableIndexes, TemporaryIndexesAreKeptAndBuiltAgainWhenStale) {
  cv::TableBindingHooks saved = cv::GetTableBindingHooks();
  cv::TableBindingHooks hooks = saved;
  hooks.readColumnValue = ReadFieldValue;
  cv::SetTableBindingHooks(hooks);
  // A copy: the column's own index is made beside it below.
  const std::string dir = cvtest::FreshFolder("temporary_indexes");
  const std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  cv::TableRecord *t = cv::FindTable("borders");
  cv::MemHandle code = nullptr;
  ASSERT_TRUE(cv::MakeColumnExpression(&code, t->members[0], 1));
  static_cast<std::uint8_t *>(code)[1] = cv::kOperandColumn;
  cv::KeyLookup lookup{};
  std::int32_t count = 0;
  ASSERT_TRUE(cv::PrepareKeyLookup(t, code, "borders.name", 0, 1, &lookup, &count))
      << cvtest::FirstErrorText();
  EXPECT_EQ(lookup.method, cv::kLookupTemporary);
  EXPECT_EQ(count, 177);
  cv::IndexRecord *first = lookup.record;
  cv::FreeKeyLookup(&lookup);
  ASSERT_NE(t->temporaryIndexes, nullptr);
  ASSERT_TRUE(cv::PrepareKeyLookup(t, code, "borders.name", 0, 1, &lookup, &count));
  EXPECT_EQ(lookup.record, first);  // the same entry, not built again
  // A row whose name is known is found by its key.
  ASSERT_TRUE(cv::AcquireTable(t));
  ASSERT_TRUE(cv::ReadSourceRecord(&t->members[0]->source, t->members[0]->fields, 17));
  cv::IndexKey key{};
  cv::InitColumnIndexKey(&lookup, &key);
  cv::MakeKeyValue(&t->members[0]->fields[1].value, &key, 0, 0);
  cv::ReleaseTable(t);
  std::int32_t row = cv::LookupRowsByKey(&lookup, cv::kOpFindFirst, &key, nullptr);
  EXPECT_EQ(row, 17);
  cv::FreeIndexKey(&key);
  cv::FreeKeyLookup(&lookup);
  // After the rows changed, the entry is stale and is built again.
  t->members[0]->changeStamp = cv::NextTableChangeStamp();
  auto *entry = reinterpret_cast<cv::TemporaryIndexEntry *>(t->temporaryIndexes->entries.first);
  std::uint32_t builtAt = entry->changeStamp;
  ASSERT_TRUE(cv::PrepareKeyLookup(t, code, "borders.name", 0, 1, &lookup, &count));
  EXPECT_GT(entry->changeStamp, builtAt);
  EXPECT_EQ(count, 177);
  cv::FreeKeyLookup(&lookup);
  // A plain column of a base table uses the column's own index when it can be built.
  // When it cannot (here a folder of the index file's name stands in its way, which holds
  // for every user, the superuser too), a temporary index stands in.
  fs::create_directory(dir + "/borders.IND");
  fs::create_directory(dir + "/borders.ind");
  ASSERT_TRUE(cv::PrepareKeyLookup(t, code, "borders.name", 0, 0, &lookup, &count));
  EXPECT_EQ(lookup.method, cv::kLookupTemporary);
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  cv::FreeKeyLookup(&lookup);
  // Once nothing stands in the way, the column's own index is built and used.
  fs::remove(dir + "/borders.IND");
  fs::remove(dir + "/borders.ind");
  ASSERT_TRUE(cv::PrepareKeyLookup(t, code, "borders.name", 0, 0, &lookup, &count));
  EXPECT_EQ(lookup.method, cv::kLookupColumnIndex);
  EXPECT_EQ(cv::GetLastErrorCode(), 0);
  cv::FreeKeyLookup(&lookup);
  ffree2(&code);
  cv::SetTableBindingHooks(saved);
}

// A text index is written and read alike whether or not the program loaded its character
// tables at start-up (the launcher does; a tool linking the library may not): an index made
// by one is opened by the other and finds the same rows, a name of another case included.
TEST_F(TableIndexes, TextKeysAreTheSameWhicheverProgramMadeTheIndex) {
  struct Case {
    bool writerLoads, readerLoads;
  } cases[] = {{false, true}, {true, false}, {false, false}, {true, true}};
  auto startUp = [](bool loads) {
    cv::FreeNormalizationTables();
    if (loads) { ASSERT_TRUE(cv::LoadNormalizationTables(cv::SystemCharset())); }
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "writer " << c.writerLoads << " reader " << c.readerLoads);
    cvtest::CloseEverything();
    std::string dir = cvtest::FreshFolder("textkeys");
    std::string tab = cvtest::CopyFixtureTable("world/places", dir);
    startUp(c.writerLoads);
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\" As places"));
    ASSERT_TRUE(RunText("Create Index On places(name)")) << cvtest::FirstErrorText();
    ASSERT_TRUE(RunText("Close Table places"));
    startUp(c.readerLoads);
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\" As places")) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable("places");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->members[0]->fields[1].index, nullptr) << "the index is attached";
    for (const char *name : {"Tanzania", "TANZANIA"}) {
      ASSERT_TRUE(RunText(std::string("Select code From places Where name = \"") + name +
                          "\" Into found NoSelect"));
      EXPECT_EQ(cv::GetTableRowCount(cv::FindTable("found")), 1) << name;
    }
  }
  cvtest::CloseEverything();
  cv::FreeNormalizationTables();
}

}  // namespace
