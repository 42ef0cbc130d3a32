// The statements the structure dialogs compose: Type clauses quote every text with the
// shared helper (an embedded double quote cannot end a text early) and never echo a
// password; the Alter Table composed from an edited column list makes the table the
// list says when it runs; Update Column statements run as the user chose.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "language/clauses/clause_parsers.h"
#include "edit_support.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "tables/structure/structure_statements.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {

// Each test opens tables under fixed aliases, so everything is closed after it; a table left open
// would meet the next test's Open Table.
class StructureStatements : public ::testing::Test {
 protected:
  void TearDown() override { cvtest::CloseEverything(); }
};

// Global because the echo sink is a plain function that carries no context of its own. It keeps
// growing until a test clears it, so clear it before counting entries.
std::vector<std::string> g_echoed;
// A null text is stored as an empty one, since building a std::string from a null pointer is
// undefined.
void Capture(const char *text) { g_echoed.push_back(text ? text : ""); }

// Options are read according to the type code: the native and DBF rows pass nullptr and still get
// a complete clause.
TEST_F(StructureStatements, TypeClausesQuoteEveryText) {
  cv::TableOpenOptions access{};
  std::strcpy(access.database, "/data/a \"b\".mdb");
  std::strcpy(access.tableName, "t\"x");
  std::strcpy(access.password, "p\"w");
  // The file version is not copied into the clause as it stands: 4 comes out as Version 3.0.
  access.fileVersion = 4;
  cv::TableOpenOptions text{};
  // A delimiter is written as its decimal character code, so ';' becomes 59 and needs no quoting.
  text.delimiter = ';';
  text.titles = 1;
  text.charset = 0;
  cv::TableOpenOptions sheet{};
  sheet.titles = 1;
  std::strcpy(sheet.range, "A1:\"B\"9");
  const struct {
    int code;
    const cv::TableOpenOptions *options;
    std::string want;
  } cases[] = {
      {cv::kFileTypeAccess, &access,
       " Type ACCESS Database \"/data/a \"\"b\"\".mdb\" Version 3.0 Table \"t\"\"x\" Password \"p\"\"w\""},
      {cv::kFileTypeDelimited, &text, " TYPE ASCII Delimiter 59 Titles Charset \"" + std::string(cv::CharsetName(0)) + "\""},
      {cv::kFileTypeExcel, &sheet, " TYPE XLS Titles Range \"A1:\"\"B\"\"9\""},
      {cv::kFileTypeNative100, nullptr, " TYPE NATIVE Version 100"},
      {cv::kFileTypeDbase, nullptr, " TYPE DBF"},
  };
  for (const auto &c : cases) EXPECT_EQ(cv::BuildTypeClause(c.code, c.options), c.want);
}

// A Create Table with an Access password runs without echo, and what may be shown masks
// the password; a native one is echoed as composed and creates the table it names.
TEST_F(StructureStatements, CreateTableFromFieldsNeverEchoesAPassword) {
  const std::string folder = cvtest::FreshFolder("compose_create");
  // Width and decimals reach the statement only for types that take them: the 4 of the Integer is
  // dropped, while 12 gives Char(12) and 10 with 2 gives Decimal(10,2).
  std::vector<cv::FieldEditEntry> list = {
      {"code", 4, 0, cv::kAddedField, 0, cv::kTagInteger},
      {"name", 12, 0, cv::kAddedField, 0, cv::kTagChar},
      {"pop", 10, 2, cv::kAddedField, 0, cv::kTagDecimal},
  };
  g_echoed.clear();
  // Until the old sink is put back only EXPECT checks are used. A failing ASSERT would return at
  // once and leave Capture installed for later tests.
  const cv::StatementEchoSink previous = cv::SetStatementEchoSink(Capture);
  cv::TableOpenOptions access{};
  std::strcpy(access.database, folder.c_str());
  // The quote comes after "s3cr", so searching for those four characters finds a leaked password
  // whether or not its quote was doubled.
  std::strcpy(access.password, "s3cr\"et");
  std::string shown;
  EXPECT_EQ(cv::RunCreateTableFromFields((folder + "/acc.tab").c_str(), "acc", list, cv::kFileTypeAccess, &access,
                                         -1, &shown),
            0);  // Access tables are not built here
  EXPECT_EQ(shown.find("s3cr"), std::string::npos) << shown;
  for (const std::string &e : g_echoed) EXPECT_EQ(e.find("s3cr"), std::string::npos) << e;
  cv::ClearErrors();
  // Drops what the Access attempt echoed, so that the count of one below belongs to the native
  // table alone.
  g_echoed.clear();
  // The path has no extension. The statement repeats it that way, while the definition is written
  // to the same name with .tab added.
  const std::string path = folder + "/we \"quote\"";
  EXPECT_EQ(cv::RunCreateTableFromFields(path.c_str(), "made", list, cv::kFileTypeNative, nullptr, 300, &shown), 1)
      << cvtest::FirstErrorText();
  cv::SetStatementEchoSink(previous);
  EXPECT_EQ(shown, "Create Table made (code Integer,name Char(12),pop Decimal(10,2)) file \"" + folder +
                       "/we \"\"quote\"\"\" TYPE NATIVE Version 300");
  ASSERT_EQ(g_echoed.size(), 1u);
  EXPECT_EQ(g_echoed[0], shown);
  // The definition file has its own layout, with a space before the parenthesis and a closing
  // semicolon, so this text differs from the pop Decimal(10,2) of the statement.
  EXPECT_NE(cvtest::ReadWhole(folder + "/we \"quote\".tab").find("    pop Decimal (10,2) ;"), std::string::npos);
}

// Edited lists compose the Alter Table the dialog describes, and running it gives the
// table the list's columns in the list's order.
TEST_F(StructureStatements, AlterTableFromAnEditedList) {
  const std::string folder = cvtest::FreshFolder("compose_alter");
  const std::string tab = cvtest::CopyFixtureTable("world/places", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + tab + "\" As places"), 1);
  std::vector<cv::FieldEditEntry> base;
  int mappable = 0;
  ASSERT_EQ(cv::GetTableFieldList("places", &base, &mappable), 1);
  ASSERT_EQ(base.size(), 4u);
  EXPECT_EQ(mappable, 1);
  // The live fields are the "before" side of the comparison. This pointer is used only until the
  // Alter Table runs, because the run may replace what it points to.
  cv::TableStorage *s = cvtest::StorageOf("places");
  struct Case {
    const char *what;
    std::vector<cv::FieldEditEntry> list;
    std::string want;
  };
  // Each case edits its own copy of the base list. The copied entries stay tied to their original
  // columns, which is why a changed name gives a rename and not a drop with an add.
  auto edited = [&](auto change) {
    std::vector<cv::FieldEditEntry> l = base;
    change(l);
    return l;
  };
  const Case cases[] = {
      {"unchanged", base, ""},
      {"moved", edited([](auto &l) { std::swap(l[0], l[1]); }),
       "Alter Table \"places\" ( order name,code,pop,noon) Interactive"},
      {"renamed and widened", edited([](auto &l) {
         std::strcpy(l[1].name, "title");
         l[2].width = 16;
       }),
       "Alter Table \"places\" ( rename name title modify pop Decimal(16,2) ) Interactive"},
      {"dropped and added", edited([](auto &l) {
         l.erase(l.begin() + 3);
         l.push_back({"extra", 5, 0, cv::kAddedField, 0, cv::kTagChar});
       }),
       "Alter Table \"places\" ( drop noon add extra Char(5) ) Interactive"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(cv::ComposeAlterTable("places", s->fields, s->fieldCount, c.list), c.want) << c.what;
  // The last one, run: the definition holds the list.
  ASSERT_EQ(cv::RunAlterTableFromEdits("places", cases[3].list), 1) << cvtest::FirstErrorText();
  // Read into a new list, because the edited one only says what was asked for and not what the
  // table now holds.
  std::vector<cv::FieldEditEntry> now;
  ASSERT_EQ(cv::GetTableFieldList("places", &now, &mappable), 1);
  ASSERT_EQ(now.size(), 4u);
  EXPECT_STREQ(now[3].name, "extra");
  EXPECT_EQ(now[3].type, static_cast<unsigned>(cv::kTagChar));
  // A list just read from the table composes to an empty text, and that counts as success.
  EXPECT_EQ(cv::RunAlterTableFromEdits("places", now), 1);  // nothing to do
}

// A value taken from another table gives a single Add Column with its join; a value from the table
// itself gives an Alter Table followed by an Update.
TEST_F(StructureStatements, UpdateColumnStatementsRunAsChosen) {
  const std::string folder = cvtest::FreshFolder("compose_update");
  cvtest::CopyFixtureTable("world/places", folder);
  cvtest::CopyFixtureTable("world/countries", folder);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/places.tab\" As places"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder + "/countries.tab\" As countries"), 1);
  cv::UpdateColumnChoice sum{};
  sum.table = "countries";
  sum.column = "total";
  sum.newColumn = true;
  sum.type = cv::kTagFloat;
  sum.source = "places";
  sum.aggregate = 1288;
  sum.value = "pop";
  sum.relation = 2;
  const auto texts = cv::ComposeUpdateColumn(sum);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Add Column countries (total Float) From places Set To sum(pop) Where within");
  ASSERT_EQ(cv::RunUpdateColumn(sum), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cvtest::TableRows("countries", {"total"})[0], "3860205.44");
  cv::UpdateColumnChoice plain{};
  plain.table = "places";
  plain.column = "twice";
  plain.newColumn = true;
  plain.type = cv::kTagDecimal;
  plain.width = 16;
  plain.decimals = 2;
  plain.value = "pop * 2";
  // The order of the two texts matters: the Update can set the column only once the Alter Table
  // has added it.
  const auto two = cv::ComposeUpdateColumn(plain);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], "Alter Table \"places\" (Add twice Decimal(16,2))");
  EXPECT_EQ(two[1], "Update places Set twice = pop * 2");
  ASSERT_EQ(cv::RunUpdateColumn(plain), 1) << cvtest::FirstErrorText();
  // Half of this is 2723413.87, the first row's pop. Two decimals hold the doubled value without
  // rounding.
  EXPECT_EQ(cvtest::TableRows("places", {"twice"})[0], "5446827.74");
}

}  // namespace
