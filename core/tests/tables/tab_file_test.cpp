// The .TAB definition file both ways: the fixtures written back word for word, files
// written here read back to the same definition and bytes (native and dBASE kinds, long
// metadata values in continuation chunks, quotes inside values), the layout rules of
// each version, and the old keyword form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "foundation/memory_handle.h"
#include "foundation/message_ids.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/definition/table_definition.h"
#include "tables/metadata/table_metadata.h"
#include "tables/sources/table_source.h"
#include "tables/table_versions.h"
#include "test_support.h"
#include "foundation/vfile.h"

namespace {

using cvtest::CloseEverything;
using cvtest::ReadWhole;
using cvtest::RunText;
using cvtest::WriteWhole;

// Tests build a storage in memory, write it as a .TAB and compare the text, or open the file and
// compare the definition. Closing before and after keeps tables of one test out of the next.
class TabFile : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseEverything();
    // Expected texts contain "WindowsLatin1" literally, so the system charset is fixed here and
    // does not depend on the machine running the tests.
    cv::SelectSystemCharset(cv::kCharsetWindowsLatin1);
  }
  void TearDown() override { CloseEverything(); }

  // A storage over a new .TAB path (nothing written yet), with its fields.
  cv::TableStorage *NewStorage(const std::string &tabPath, int kind,
                               std::initializer_list<cv::FieldDef> fields) {
    // The caller owns the returned storage and has to release it with FreeTableStorage, together
    // with the description, fields and metadata hung on it.
    cv::TableStorage *s = cv::NewTableStorage();
    std::snprintf(s->name, sizeof s->name, "t");
    s->tabFile = cv::NewVFileHandleUnchecked(tabPath.c_str(), cv::kKindTable);
    s->source.kind = static_cast<std::uint8_t>(kind);
    // The defaults for the kind go in first and the charset after them; in the other order the
    // defaults could replace it.
    cv::InitSourceOpenOptions(kind, &s->source.options);
    s->source.options.charset = cv::kCharsetWindowsLatin1;
    s->fieldCount = static_cast<int>(fields.size());
    // The storage needs a field array of its own, as the initializer list is gone once the
    // caller's statement ends. The definitions are copied in by value.
    falloc2(static_cast<std::uint32_t>(fields.size() * sizeof(cv::FieldDef)), &s->fields, nullptr);
    int i = 0;
    for (const cv::FieldDef &f : fields) s->fields[i++] = f;
    // 300 is only the starting point: tests of other versions overwrite it after this call and
    // before writing.
    cv::SetTableVersions(s, 300);
    return s;
  }
};

// Members not passed in, such as readOnly, autoKey and index, start at zero, and a name too long
// for its array is cut short but still terminated.
cv::FieldDef Field(const char *name, unsigned type, int width = 0, int decimals = 0) {
  cv::FieldDef f{};
  std::snprintf(f.name, sizeof f.name, "%s", name);
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

// The text is written from the definition in memory, so equality with the original shows that
// reading lost nothing and that writing keeps order, spacing and quoting.
TEST_F(TabFile, TheFixturesAreWrittenBackWordForWord) {
  for (const char *table : {"world/countries", "world/places", "world/borders", "us/states",
                            "us/counties", "shapes/shapes"}) {
    SCOPED_TRACE(table);
    std::string dir = cvtest::FreshFolder("rewrite");
    // Works on a copy, since the rewrite goes to the file the table was opened from and must not
    // touch the shared fixture.
    std::string tab = cvtest::CopyFixtureTable(table, dir);
    std::string original = ReadWhole(tab);
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\" As t")) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable("t");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(cv::WriteTableDefinition(t->members[0]));
    EXPECT_EQ(ReadWhole(tab), original);
    // The alias t is used again in the next round, so it must be free by then.
    ASSERT_TRUE(RunText("Close All"));
  }
}

TEST_F(TabFile, NativeTablesWithLongMetadataReadBackTheSame) {
  std::string dir = cvtest::FreshFolder("native");
  std::string tab = dir + "/roads.tab";
  // Both flags are set, yet the line is written as Autokey alone; reading it back has to set both
  // again. The label column has only readOnly and is written with that word.
  cv::FieldDef code = Field("code", cv::kTagInteger);
  code.readOnly = 1;
  code.autoKey = 1;
  cv::FieldDef label = Field("label", cv::kTagChar, 30);
  label.readOnly = 1;
  cv::TableStorage *s = NewStorage(tab, cv::kSourceKindNative,
                                   {code, label, Field("length", cv::kTagDecimal, 12, 3),
                                    Field("opened", cv::kTagDate), Field("open", cv::kTagLogical),
                                    Field("speed", cv::kTagSmallInt), Field("area", cv::kTagFloat)});
  // The data file has to exist before the table is opened further down; WriteTabFile adds only the
  // definition beside it.
  ASSERT_TRUE(cv::CreateTableSource(s->tabFile, nullptr, -1, 0, &s->source, cv::kSourceKindNative,
                                    s->fieldCount, s->fields, &s->source.options, 0));
  const char *description = "Roads \"main\" and side";
  falloc2(static_cast<std::uint32_t>(std::strlen(description) + 1), &s->description, nullptr);
  std::strcpy(s->description, description);
  s->metadata = cv::NewMetadataNode();
  // 600 characters do not fit in one metadata line: they are split over the key itself, \+1 and
  // \+2, with no \+3. The running alphabet shifts if a character is lost or doubled at a join.
  std::string longValue;
  for (int i = 0; i < 600; ++i) longValue += static_cast<char>('a' + i % 26);
  // 150 + 3 + 150 gives 303 characters. The quotes are doubled in the file but count once in the
  // length returned after reading.
  std::string quoted = std::string(150, 'x') + "\"q\"" + std::string(150, 'y');
  // This key works together with the ReadOnly line checked below: the definition carries that line
  // at version 300, and the table still opens as writable because the key says FALSE.
  ASSERT_TRUE(cv::SetMetadataKeyPath(s->metadata, "\\IsReadOnly", "FALSE"));
  ASSERT_TRUE(cv::SetMetadataValueChecked(s->metadata, "\\Long\\Value", longValue.c_str()));
  ASSERT_TRUE(cv::SetMetadataValueChecked(s->metadata, "\\Quoted", quoted.c_str()));
  ASSERT_TRUE(cv::SetMetadataValueChecked(s->metadata, "\\Empty", ""));
  ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
  // Kept for two uses: the checks on the layout here, and the comparison after the table has been
  // opened and written again.
  std::string written = ReadWhole(tab);
  // Freed before the open, so everything checked afterwards comes from the file and not from this
  // storage.
  cv::FreeTableStorage(s);

  EXPECT_NE(written.find("!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n"),
            std::string::npos);
  EXPECT_NE(written.find("  Description \"Roads \"\"main\"\" and side\"\n"), std::string::npos);
  EXPECT_EQ(written.find("  File "), std::string::npos);  // the .DAT has the .TAB's own name
  EXPECT_NE(written.find("  Type NATIVE Charset \"WindowsLatin1\"\n  Fields 7\n"), std::string::npos);
  EXPECT_NE(written.find("    code Integer Autokey ;\n"), std::string::npos);
  EXPECT_NE(written.find("    label Char (30) ReadOnly ;\n"), std::string::npos);
  EXPECT_NE(written.find("    length Decimal (12,3) ;\n"), std::string::npos);
  // The ReadOnly line stands directly before the metadata block, so both are searched for as one
  // text.
  EXPECT_NE(written.find("ReadOnly\nbegin_metadata\n"), std::string::npos);
  EXPECT_NE(written.find("\"\\Long\\Value\" = \""), std::string::npos);
  EXPECT_NE(written.find("\"\\Long\\Value\\+1\" = \""), std::string::npos);
  EXPECT_NE(written.find("\"\\Long\\Value\\+2\" = \""), std::string::npos);
  EXPECT_EQ(written.find("\"\\Long\\Value\\+3\""), std::string::npos);
  EXPECT_NE(written.find("\"\\Empty\" = \"\"\n"), std::string::npos);
  EXPECT_NE(written.find("end_metadata\n"), std::string::npos);

  ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("roads");
  ASSERT_NE(t, nullptr);
  // Writable in spite of the ReadOnly line in the file, since the metadata says \IsReadOnly is
  // FALSE.
  EXPECT_EQ(t->access, cv::kAccessWritable);
  cv::TableStorage *r = t->members[0];
  ASSERT_EQ(r->fieldCount, 7);
  EXPECT_STREQ(r->description, description);
  EXPECT_EQ(r->fields[0].autoKey, 1);
  EXPECT_EQ(r->fields[0].readOnly, 1);
  EXPECT_EQ(r->fields[1].readOnly, 1);
  EXPECT_EQ(r->fields[1].autoKey, 0);
  EXPECT_EQ(r->fields[2].type, cv::kTagDecimal);
  EXPECT_EQ(r->fields[2].decimals, 3);
  // The flag of a field decides about its column: label was declared read-only and cannot be
  // edited, while length can.
  EXPECT_EQ(t->columns[1].editable, 0);
  EXPECT_EQ(t->columns[2].editable, 1);
  char value[2048];
  // The pieces are joined under the plain key, and the result is the length of the whole value,
  // 600, not that of its first piece.
  EXPECT_EQ(cv::GetMetadataValue(r->metadata, "\\Long\\Value", value, sizeof value), 600);
  EXPECT_EQ(std::string(value), longValue);
  EXPECT_EQ(cv::GetMetadataValue(r->metadata, "\\Quoted", value, sizeof value), 303);
  EXPECT_EQ(std::string(value), quoted);
  // Written again, nothing changes.
  ASSERT_TRUE(cv::WriteTableDefinition(r));
  EXPECT_EQ(ReadWhole(tab), written);
}

// Covers a table whose data file has neither the name nor the folder of its .TAB, which is when a
// File line is needed.
TEST_F(TabFile, DbaseTablesKeepTheirTypeLineAndFile) {
  std::string dir = cvtest::FreshFolder("dbase");
  std::string tab = dir + "/parcels.tab";
  cv::TableStorage *s = NewStorage(tab, cv::kSourceKindDbase,
                                   {Field("owner", cv::kTagChar, 20), Field("area", cv::kTagDecimal, 10, 2),
                                    Field("built", cv::kTagDate), Field("lots", cv::kTagInteger)});
  // The data file under another name in a folder below.
  std::filesystem::create_directories(dir + "/data");
  // Here the data file is given by path with 0 for the .TAB handle, while the native test passes
  // the handle and no path.
  ASSERT_TRUE(cv::CreateTableSource(0, (dir + "/data/Parcels2024.dbf").c_str(), -1, 0, &s->source,
                                    cv::kSourceKindDbase, s->fieldCount, s->fields,
                                    &s->source.options, 0))
      << cvtest::FirstErrorText();
  ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
  cv::FreeTableStorage(s);
  std::string written = ReadWhole(tab);
  // The path is written relative to the folder of the .TAB and with a forward slash, so the folder
  // can be moved as a whole.
  EXPECT_NE(written.find("  File \"data/Parcels2024.dbf\"\n"), std::string::npos) << written;
  EXPECT_NE(written.find("  Type DBF Charset \"WindowsLatin1\"\n"), std::string::npos) << written;
  EXPECT_NE(written.find("    owner Char (20) ;\n"), std::string::npos);
  // No metadata node was set on this storage, so the block is left out entirely and not written
  // empty.
  EXPECT_EQ(written.find("begin_metadata"), std::string::npos);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\"")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("parcels");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->members[0]->source.kind, cv::kSourceKindDbase);
  EXPECT_EQ(t->access, cv::kAccessWritable);  // a dBASE file can be edited
  ASSERT_EQ(t->columnCount, 4);
  // The column was declared Integer, and that type must survive the way through the .dbf and the
  // definition.
  EXPECT_EQ(t->columns[3].type, cv::kTagInteger);
  ASSERT_TRUE(cv::WriteTableDefinition(t->members[0]));
  EXPECT_EQ(ReadWhole(tab), written);
}

// A printable delimiter such as the comma is written in quotes. Tab, space and the quote itself
// are written as decimal codes of two digits: 09, 32 and 34.
TEST_F(TabFile, TypeLinesOfEachKind) {
  std::string dir = cvtest::FreshFolder("kinds");
  struct Case {
    int kind;
    char delimiter;
    int titles;
    const char *expected;
  } cases[] = {
      {cv::kSourceKindDelimited, '\t', 1, "  Type ASCII Delimiter 09 Titles Charset \"WindowsLatin1\"\n"},
      {cv::kSourceKindDelimited, ',', 0, "  Type ASCII Delimiter \",\" Charset \"WindowsLatin1\"\n"},
      {cv::kSourceKindDelimited, '"', 0, "  Type ASCII Delimiter 34 Charset \"WindowsLatin1\"\n"},
      {cv::kSourceKindDelimited, ' ', 0, "  Type ASCII Delimiter 32 Charset \"WindowsLatin1\"\n"},
      {cv::kSourceKindExcel, 0, 1, "  Type XLS Titles Range \"A1:C9\"\n"},
      {cv::kSourceKindFme, 0, 0, "  Type FME Charset \"WindowsLatin1\"\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string tab = dir + "/k" + std::to_string(n++) + ".tab";
    // No data file is made for these kinds, as writing a definition does not need one. The charset
    // is set for all of them, yet the XLS line is expected without it.
    cv::TableStorage *s = NewStorage(tab, c.kind, {Field("a", cv::kTagChar, 5)});
    s->source.options.delimiter = c.delimiter;
    s->source.options.titles = static_cast<std::uint8_t>(c.titles);
    if (c.kind == cv::kSourceKindExcel) std::strcpy(s->source.options.range, "A1:C9");
    ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
    std::string written = ReadWhole(tab);
    EXPECT_NE(written.find(c.expected), std::string::npos) << written;
    EXPECT_NE(written.find("  Fields 1\n    a Char (5) ;\n"), std::string::npos) << written;
    cv::FreeTableStorage(s);
  }
}

TEST_F(TabFile, VersionRulesOfTheLayout) {
  std::string dir = cvtest::FreshFolder("versions");
  // The expected headers show the rule for the extra lines. With 450/300/650 both appear; with
  // 450/650/650 the edit version equals the read version and is left out; with three equal numbers
  // neither is written.
  struct Case {
    int table, readEntire, edit;
    bool metadata;
    // The ReadOnly line depends on the version as well: the same \IsReadOnly value brings it at
    // 300 but not at 450.
    bool readOnlyLine;
    const char *header;
  } cases[] = {
      {300, 300, 300, true, true, "!table\n!version 300\n!charset WindowsLatin1\n\n"},
      {450, 450, 450, true, false, "!table\n!version 450\n!charset WindowsLatin1\n\n"},
      {450, 300, 650, false, false,
       "!table\n!version 450\n!charset WindowsLatin1\n!readentire_version 300\n!edit_version 650\n\n"},
      {450, 650, 650, false, false,
       "!table\n!version 450\n!charset WindowsLatin1\n!readentire_version 650\n\n"},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string tab = dir + "/v" + std::to_string(n++) + ".tab";
    cv::TableStorage *s = NewStorage(tab, cv::kSourceKindNative, {Field("a", cv::kTagInteger)});
    // Set one by one after NewStorage, which has put its own versions into all three.
    s->tableVersion = c.table;
    s->readEntireVersion = c.readEntire;
    s->editVersion = c.edit;
    if (c.metadata) {
      s->metadata = cv::NewMetadataNode();
      cv::SetMetadataKeyPath(s->metadata, "\\IsReadOnly", "FALSE");
    }
    ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
    std::string written = ReadWhole(tab);
    // rfind with position 0 matches only at the very start, so nothing may come before the header.
    EXPECT_EQ(written.rfind(c.header, 0), 0u) << written;
    EXPECT_EQ(written.find("ReadOnly\nbegin_metadata") != std::string::npos, c.readOnlyLine) << written;
    cv::FreeTableStorage(s);
  }
  // A Time column needs version 900 whatever the storage said.
  std::string tab = dir + "/time.tab";
  // The storage starts at 300 like the others; the Time column alone raises it while the file is
  // written.
  cv::TableStorage *s = NewStorage(tab, cv::kSourceKindNative, {Field("at", cv::kTagTime)});
  ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
  EXPECT_EQ(ReadWhole(tab).rfind("!table\n!version 900\n", 0), 0u);
  // Writing changes the storage it is given: the raised version is stored back and not only put
  // into the file.
  EXPECT_EQ(s->editVersion, 900);
  cv::FreeTableStorage(s);
  // Below 300: the keyword form; a native table lists its fields without a type line.
  tab = dir + "/old.tab";
  s = NewStorage(tab, cv::kSourceKindNative, {Field("a", cv::kTagChar, 8), Field("b", cv::kTagSmallInt)});
  // 100 selects the keyword form, in which the whole text is compared: no charset line, no
  // Definition Table and no semicolons after the fields.
  cv::SetTableVersions(s, 100);
  // Eight bytes are exactly the seven characters of "old one" and the terminator.
  falloc2(8, &s->description, nullptr);
  std::strcpy(s->description, "old one");
  ASSERT_TRUE(cv::WriteTabFile(s, nullptr));
  EXPECT_EQ(ReadWhole(tab), "!table\n!version 100\nDESCRIPTION: old one\nFIELDS: 2\n    a Char (8)\n    b SmallInt\n");
  cv::FreeTableStorage(s);
}

// The old keyword form is read into the same definition.
TEST_F(TabFile, OldDefinitionsAreRead) {
  std::string dir = cvtest::FreshFolder("old");
  // A dBASE file made here, described by an old-style .TAB.
  cv::TableStorage *s = NewStorage(dir + "/scratch.tab", cv::kSourceKindDbase,
                                   {Field("NAME", cv::kTagChar, 12), Field("POP", cv::kTagDecimal, 9, 1),
                                    Field("WHEN", cv::kTagDate), Field("OK", cv::kTagLogical)});
  // The .dbf gets its column names in capitals, while the .TAB below writes them in small letters,
  // so the names checked later show which of the two is used.
  ASSERT_TRUE(cv::CreateTableSource(0, (dir + "/towns.dbf").c_str(), -1, 0, &s->source,
                                    cv::kSourceKindDbase, s->fieldCount, s->fields,
                                    &s->source.options, 0));
  cv::FreeTableStorage(s);
  // The scratch storage served only to build the .dbf. The result is ignored, so it does not
  // matter whether a scratch.tab exists.
  std::remove((dir + "/scratch.tab").c_str());
  WriteWhole(dir + "/towns.tab",
             "!table\n!version 100\n"
             "DESCRIPTION: \"Towns of the region\"\n"
             "FILE: towns.dbf\n"
             "FORMAT: DBF ANSI\n"
             "FIELDS: 4\n"
             "  name Char (12)\n"
             "  pop Decimal (9, 1)\n"
             "  when Date\n"
             "  ok Logical\n");
  ASSERT_TRUE(RunText("Open Table \"" + dir + "/towns.tab\"")) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("towns");
  ASSERT_NE(t, nullptr);
  cv::TableStorage *r = t->members[0];
  // The quotes around the description belong to the line and not to the value; the keyword form
  // written in the version test has none.
  EXPECT_STREQ(r->description, "Towns of the region");
  EXPECT_EQ(r->source.kind, cv::kSourceKindDbase);
  ASSERT_EQ(t->columnCount, 4);
  // The table takes the name as the definition spells it, not the POP of the .dbf.
  EXPECT_STREQ(t->columns[1].name, "pop");
  EXPECT_EQ(t->columns[1].type, cv::kTagDecimal);
  EXPECT_EQ(t->columns[1].decimals, 1);
  EXPECT_EQ(t->columns[3].type, cv::kTagLogical);
  // Opening keeps the old version number and does not raise the definition to a newer one.
  EXPECT_EQ(r->tableVersion, 100);

  // Format lines of delimited text: the delimiter in its three written forms.
  struct Case {
    const char *format;
    char delimiter;
    int titles;
    int charset;
  } cases[] = {
      {"FORMAT: ASCII Delimiter \",\" Titles", ',', 1, 34},
      {"FORMAT: ASCII Delimiter ; Charset WindowsLatin2", ';', 0, cv::kCharsetWindowsLatin2},
      {"FORMAT: ASCII Delimiter 09", '\t', 0, 34},
      {"FORMAT: ASCII Delimiter 9", '9', 0, 34},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    std::string path = dir + "/text.tab";
    WriteWhole(path, std::string("!table\n!version 100\n") + c.format + "\nFIELDS: 1\n  a Char (4)\n");
    // Runs the definition reader alone on a context filled by hand, because there is no text file
    // behind text.tab that a full open could use.
    cv::OpenContext ctx{};
    ctx.mode = 1;
    ctx.storage = cv::NewTableStorage();
    ctx.tabFile = cv::NewVFileHandleUnchecked(path.c_str(), cv::kKindTable);
    ASSERT_TRUE(cv::RunTableDefinitionFile(&ctx)) << cvtest::FirstErrorText();
    EXPECT_EQ(ctx.storage->source.kind, cv::kSourceKindDelimited);
    EXPECT_EQ(ctx.storage->source.options.delimiter, c.delimiter);
    EXPECT_EQ(ctx.storage->source.options.titles, c.titles);
    EXPECT_EQ(ctx.storage->source.options.charset, c.charset);
    // The storage takes over the .TAB handle before the clean-up. It is freed last and still
    // reached through ctx, so freeing the context's parts must leave ctx.storage in place.
    ctx.storage->tabFile = ctx.tabFile;
    cv::FreeOpenContextParts(&ctx);
    cv::FreeTableStorage(ctx.storage);
  }
  // A field line that cannot be read fails with the line, and an old file without fields.
  for (const char *body : {"FIELDS: 2\n  a Char (4)\n  b Whatever\n", "FORMAT: DBF\n",
                           "FORMAT: ASCII Titles\nFIELDS: 1\n  a Char (4)\n"}) {
    // The three bodies have an unknown type name, no FIELDS line at all, and an ASCII format
    // without a Delimiter clause.
    SCOPED_TRACE(body);
    // Without this an error from the round before would satisfy the check on the last error code.
    cv::ClearErrors();
    WriteWhole(dir + "/bad.tab", std::string("!table\n!version 100\n") + body);
    EXPECT_FALSE(RunText("Open Table \"" + dir + "/bad.tab\""));
    EXPECT_NE(cv::GetLastErrorCode(), 0);
    // A refused open must not leave a half-built table registered under the name.
    EXPECT_EQ(cv::FindTable("bad"), nullptr);
  }
}

TEST_F(TabFile, AWriteThatCannotHappenLeavesTheFileAsItWas) {
  std::string dir = cvtest::FreshFolder("keep");
  std::string tab = cvtest::CopyFixtureTable("world/borders", dir);
  std::string original = ReadWhole(tab);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\""));
  cv::TableRecord *t = cv::FindTable("borders");
  // A metadata value with a line break is refused before anything is written.
  EXPECT_FALSE(cv::SetTableMetadata(t, "\\Note", "two\nlines"));
  // The refusal has to come from the check on the characters in the value; any other failure would
  // also leave the file alone.
  EXPECT_TRUE(cv::HasError(cv::kMsgMetadataBadCharacters));
  EXPECT_EQ(ReadWhole(tab), original);
  cv::ClearErrors();
  // The same call with an acceptable value succeeds, and the file read next already holds it:
  // setting metadata on an open table writes its definition without a separate commit.
  ASSERT_TRUE(cv::SetTableMetadata(t, "\\Note", "one line"));
  std::string now = ReadWhole(tab);
  EXPECT_NE(now.find("\"\\Note\" = \"one line\""), std::string::npos);
  EXPECT_NE(now.find("\"\\IsReadOnly\" = \"FALSE\""), std::string::npos);
  // The file keeps its permissions when it is replaced.
  auto perms = std::filesystem::status(tab).permissions();
  // Only the read bit of the group is checked, so the copied fixture must have it to begin with. A
  // replacement made through a private temporary file would lose it.
  EXPECT_NE(perms & std::filesystem::perms::group_read, std::filesystem::perms::none);
  // No temporary file stays in the folder.
  int files = 0;
  // Counts every entry of the folder, which was fresh and got only the copied table. The number is
  // the table's own files, so it changes if the fixture gains or loses one.
  for (const auto &e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 4);
}

}  // namespace

namespace {

// The states' definition with its columns renamed.
std::string TabFileRenamedStates(const std::string &original, const char *second, const char *third) {
  // The two lines are matched exactly, including indent and width. If the fixture's text changes,
  // find gives npos and replace throws std::out_of_range, so the test cannot go on with columns
  // that were not renamed.
  std::string text = original;
  const std::string name = "    name Char (254) ;\n", area = "    area_sqdeg Float ;\n";
  text.replace(text.find(name), name.size(), std::string("    ") + second + " Char (254) ;\n");
  text.replace(text.find(area), area.size(), std::string("    ") + third + " Float ;\n");
  return text;
}

}  // namespace

// A definition header goes on over lines that begin with a statement's word ("Type NATIVE
// ...", columns named like statements): such a line ends an expression left open in typed
// or program text, never the header, and the table opens with the columns it names.
TEST_F(TabFile, HeaderLinesBeginningWithStatementWordsOpen) {
  // The first pair keeps the original names as a control: if that row fails too, the cause is not
  // the statement words.
  const struct {
    const char *second, *third;
  } cases[] = {{"name", "area_sqdeg"}, {"Print", "Type"}, {"Set", "Close"},
               {"Update", "Dim"},      {"Select", "Fetch"}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.second);
    std::string dir = cvtest::FreshFolder("statement-words" + std::to_string(n++));
    std::string tab = cvtest::CopyFixtureTable("us/states", dir);
    // The old text is read completely before the file is opened for writing, as arguments are
    // evaluated before the call.
    WriteWhole(tab, TabFileRenamedStates(ReadWhole(tab), c.second, c.third));
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\" As t")) << cvtest::FirstErrorText();
    cv::TableRecord *t = cv::FindTable("t");
    ASSERT_NE(t, nullptr);
    const cv::TableStorage *s = t->members[0];
    // Three fields mean that the header was read to its end; a header cut off at a line starting
    // with Print or Set would have fewer or fail to open.
    ASSERT_EQ(s->fieldCount, 3);
    EXPECT_STREQ(s->fields[0].name, "fips");
    EXPECT_STREQ(s->fields[1].name, c.second);
    EXPECT_STREQ(s->fields[2].name, c.third);
    ASSERT_TRUE(RunText("Close All"));
  }
}

// A definition file names its columns in words of its own: a program variable of the same
// name (of any type, with any value) neither renames a column nor stops the table from
// opening, and a copy written with Commit Table As reads back with the same names.
TEST_F(TabFile, ColumnsNamedLikeVariablesKeepTheirNames) {
  // The rows cover String, Integer, Float and Logical variables, the Float without a value, and
  // clashes with the second or third column. In "tabvar_e = 1 = 1" the first sign assigns and the
  // second compares, so the value is true.
  const struct {
    const char *declare;  // the variable and its value, before the table opens
    const char *second, *third;
  } cases[] = {{"Dim tabvar_a As String\ntabvar_a = \"zap\"", "tabvar_a", "tabvar_b"},
               {"Dim tabvar_c As Integer\ntabvar_c = 7", "tabvar_c", "area_sqdeg"},
               {"Dim tabvar_d As Float", "name", "tabvar_d"},
               {"Dim tabvar_e As Logical\ntabvar_e = 1 = 1", "tabvar_e", "tabvar_f"}};
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.declare);
    std::string dir = cvtest::FreshFolder("variable-names" + std::to_string(n++));
    std::string tab = cvtest::CopyFixtureTable("us/states", dir);
    WriteWhole(tab, TabFileRenamedStates(ReadWhole(tab), c.second, c.third));
    // The variable must exist before the table is opened, since the clash can happen only while
    // the definition is being read.
    ASSERT_TRUE(RunText(c.declare)) << cvtest::FirstErrorText();
    ASSERT_TRUE(RunText("Open Table \"" + tab + "\" As t")) << cvtest::FirstErrorText();
    // The copy is written while the variable still exists, so writing the names is put to the same
    // test as reading them.
    ASSERT_TRUE(RunText("Commit Table t As \"" + dir + "/copy.tab\"")) << cvtest::FirstErrorText();
    ASSERT_TRUE(RunText("Open Table \"" + dir + "/copy.tab\" As c")) << cvtest::FirstErrorText();
    // Both the original and the copy are checked, because a name replaced only on writing would
    // show in the copy alone.
    for (const char *alias : {"t", "c"}) {
      cv::TableRecord *t = cv::FindTable(alias);
      ASSERT_NE(t, nullptr);
      const cv::TableStorage *s = t->members[0];
      ASSERT_EQ(s->fieldCount, 3);
      EXPECT_STREQ(s->fields[0].name, "fips");
      EXPECT_STREQ(s->fields[1].name, c.second);
      EXPECT_STREQ(s->fields[2].name, c.third);
    }
    ASSERT_TRUE(RunText("Close All"));
  }
}

namespace {

// What an open of a .TAB gave: its errors and messages, or the definition it read.
std::string OpenedDefinition(const std::string &tab) {
  // Errors and messages still waiting from earlier work are dropped, so the text returned
  // describes this open only.
  cv::ClearErrors();
  cvtest::TakeShownMessages();
  std::string out;
  const int ok = RunText("Open Table \"" + tab + "\" As t");
  // The errors are collected with both arguments, and before ClearErrors below empties them. This
  // makes two refusals equal only if their texts are equal too.
  for (const cvtest::PostedError &e : cvtest::PostedErrors())
    out += "error " + std::to_string(e.id) + " [" + e.arg1 + "] [" + e.arg2 + "]\n";
  out += cvtest::TakeShownMessages();
  cv::ClearErrors();
  // Nothing was opened in this case, so there is no table to close before returning.
  if (!ok) return out + "refused\n";
  cv::TableRecord *t = cv::FindTable("t");
  if (!t) return out + "no table\n";
  const cv::TableStorage *s = t->members[0];
  // Values are written with labels, so a failed comparison shows which one differs. A property not
  // listed here is not compared, so a new one read from the definition has to be added.
  out += "kind " + std::to_string(s->source.kind) + " charset " + std::to_string(s->source.options.charset) +
         " neutral " + std::to_string(s->source.options.neutralCharset) + " given " +
         std::to_string(s->source.options.charsetGiven) + " version " + std::to_string(s->tableVersion) + "/" +
         std::to_string(s->readEntireVersion) + "/" + std::to_string(s->editVersion) + " access " +
         std::to_string(s->access) + " linked " + std::to_string(s->dbmsLinked) + " wfs " +
         std::to_string(s->wfsLinked) + "\n";
  for (int i = 0; i < s->fieldCount; ++i) {
    const cv::FieldDef &f = s->fields[i];
    out += std::string(f.name) + " " + std::to_string(f.type) + " " + std::to_string(f.width) + " " +
           std::to_string(f.decimals) + (f.index ? " indexed" : "") + (f.readOnly ? " readonly" : "") + "\n";
  }
  // Frees the alias t and the files, because the caller writes the same .TAB again and opens it a
  // second time.
  RunText("Close All");
  return out;
}

}  // namespace

// A definition file with lines ended by CR LF is read by the statements' reader; the same
// definition with LF alone may be read by a shorter way: both give the same table, or the
// same refusal with the same texts, whatever the definition holds.
TEST_F(TabFile, DefinitionsReadTheSameWhateverTheirLineEnds) {
  std::string base = cvtest::FreshFolder("line-ends-base");
  std::string tab = cvtest::CopyFixtureTable("us/states", base);
  ASSERT_TRUE(RunText("Open Table \"" + tab + "\" As t")) << cvtest::FirstErrorText();
  // Creates the index that "Index 1" in the case texts refers to. The "missing slot" case names
  // slot 7, which this does not create.
  ASSERT_TRUE(RunText("Create Index On t(name)")) << cvtest::FirstErrorText();
  // The table is closed before its files are copied, so that the copies do not depend on anything
  // still held in memory.
  ASSERT_TRUE(RunText("Close All"));
  const std::string head = "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n";
  const std::string type = "  Type NATIVE Charset \"WindowsLatin1\"\n";
  const std::string fields = "  Fields 3\n    fips Integer ;\n    name Char (254) Index 1 ;\n    area_sqdeg Float ;\n";
  // No row says what should come of it, only that both line ends must give the same. A refusal is
  // as good as a table here, so a new case needs nothing but its text.
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"as written", head + type + fields},
      {"fields first", head + fields + type},
      {"no charset", head + "  Type NATIVE\n" + fields},
      {"neutral", head + "  Type NATIVE Charset \"Neutral\"\n" + fields},
      {"twice a charset", head + "  Type NATIVE Charset \"Neutral\" Charset \"WindowsLatin1\"\n" + fields},
      {"unknown charset", head + "  Type NATIVE Charset \"Klingon\"\n" + fields},
      {"unknown file charset", "!table\n!version 300\n!charset Klingon\n\nDefinition Table\n" + type + fields},
      {"newer version", "!table\n!version 999\n!charset WindowsLatin1\n\nDefinition Table\n" + type + fields},
      {"edit version", "!table\n!version 300\n!charset WindowsLatin1\n!edit_version 990\n\nDefinition Table\n" + type + fields},
      {"keyword names", head + type + "  Fields 3\n    Type Integer ;\n    Value Char (254) Index 1 ;\n    Table Float ;\n"},
      {"directive word", head + type + "  Fields 3\n    fips Integer ;\n    Define Char (254) ;\n    area_sqdeg Float ;\n"},
      {"statement word", head + type + "  Fields 3\n    fips Integer ;\n    Print Char (254) ;\n    area_sqdeg Float ;\n"},
      {"column number name", head + type + "  Fields 3\n    COL1 Integer ;\n    name Char (254) ;\n    area_sqdeg Float ;\n"},
      {"reserved name", head + type + "  Fields 3\n    fips Integer ;\n    RowID Char (254) ;\n    area_sqdeg Float ;\n"},
      {"unique", head + type + "  Fields 3\n    fips Integer ;\n    name Char (254) Index 1 Unique ;\n    area_sqdeg Float ;\n"},
      {"missing slot", head + type + "  Fields 3\n    fips Integer ;\n    name Char (254) Index 7 ;\n    area_sqdeg Float ;\n"},
      {"read-only column", head + type + "  Fields 3\n    fips Integer ReadOnly ;\n    name Char (254) ;\n    area_sqdeg Float ;\n"},
      {"wide char", head + type + "  Fields 3\n    fips Integer ;\n    name Char (300) ;\n    area_sqdeg Float ;\n"},
      {"no width", head + type + "  Fields 3\n    fips Integer ;\n    name Char (0) ;\n    area_sqdeg Float ;\n"},
      {"decimal", head + type + "  Fields 3\n    fips Decimal (10, 0) ;\n    name Char (254) ;\n    area_sqdeg Decimal (12,30) ;\n"},
      {"small types", head + type + "  Fields 3\n    fips SmallInt ;\n    name Char (200) ;\n    area_sqdeg Date ;\n"},
      {"fewer fields", head + type + "  Fields 2\n    fips Integer ;\n    name Char (254) ;\n    area_sqdeg Float ;\n"},
      {"more fields", head + type + "  Fields 4\n    fips Integer ;\n    name Char (254) ;\n    area_sqdeg Float ;\n"},
      {"no fields", head + type + "  Fields 0\n"},
      {"no semicolon", head + type + "  Fields 3\n    fips Integer\n    name Char (254) ;\n    area_sqdeg Float ;\n"},
      {"unknown type", head + "  Type NATIVEX\n" + fields},
      {"wfs type", head + "  Type WFS Charset \"WindowsLatin1\"\n" + fields},
      {"linked type", head + "  Type LINKED Charset \"WindowsLatin1\"\n" + fields},
      {"dbase type", head + "  Type DBF Charset \"WindowsLatin1\"\n" + fields},
      {"read-only table", head + type + fields + "  ReadOnly\n"},
      {"description", head + "  Description \"states\"\n" + type + fields},
      {"metadata", head + type + fields + "begin_metadata\n\"\\a\" = \"b\"\nend_metadata\n"},
      {"long name", head + type + "  Fields 3\n    fips_and_a_name_longer_than_any_column Integer ;\n    name Char (254) ;\n    area_sqdeg Float ;\n"},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Index 0 holds the result for LF and index 1 the one for CR LF.
    std::string results[2];
    // The same folder for both: the texts that name a file are the same.
    std::string dir = cvtest::FreshFolder("line-ends" + std::to_string(n++));
    // The case texts have no File line, so the data files are looked for under the name of the
    // .TAB. It must therefore be called states, like the copied files.
    std::string copy = dir + "/states.tab";
    for (const auto &entry : std::filesystem::directory_iterator(base))
      if (entry.path().extension() != ".tab")
        WriteWhole(dir + "/" + entry.path().filename().string(), ReadWhole(entry.path().string()));
    // Both rounds write to the same path and share the data files, so the line ends are the only
    // difference between them.
    for (int crlf = 0; crlf < 2; ++crlf) {
      // A replaced line feed moves one place on, so the search resumes two places after the old
      // position; sooner, it would find the same one for ever. In "a\nb\n" the first is at 1, the
      // search goes on from 3 and finds the next at 4.
      std::string text = c.text;
      if (crlf)
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
          text.replace(at, 1, "\r\n");
      WriteWhole(copy, text);
      results[crlf] = OpenedDefinition(copy);
    }
    // An EXPECT and not an ASSERT, so one differing definition does not hide the rest; the trace
    // gives the name of the case.
    EXPECT_EQ(results[0], results[1]);
  }
}
