// Seamless tables: the states split into four member tables and a catalogue that names
// them (core/tests/tables/data/seamless_states.txt, the statements a user types). The
// catalogue opens as one seamless table with its first member, the other members open when
// asked for, together they hold the unsplit table's rows, and the statements that would
// change the seamless table or a member's files are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dialog_answers.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "objects/object_record.h"
#include "edit_support.h"
#include "open_table_support.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "tables/rows/row_fetch.h"
#include "tables/seamless_tables.h"
#include "tables/table_hooks.h"
#include "queries/queries.h"

namespace {
namespace seamless_tables_test {

// Runs the committed statements that split the states in a fresh folder; the folder.
std::string MakeSeamlessStates() {
  const std::string folder = cvtest::FreshFolder("seamless");
  cvtest::CopyFixtureTable("us/states", folder);
  std::filesystem::create_directory(folder + "/sheets");
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/tables/data/seamless_states.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (std::size_t at = line.find("$DIR"); at != std::string::npos; at = line.find("$DIR"))
      line.replace(at, 4, folder);
    EXPECT_EQ(cvtest::RunText(line), 1) << line << ": " << cvtest::FirstErrorText();
  }
  cvtest::CloseEverything();
  return folder;
}

// The names of a table's rows, in row order.
std::vector<std::string> Names(const std::string &table) {
  std::vector<std::string> names;
  cv::TableRecord *t = cv::FindTable(table.c_str());
  if (!t) return names;
  int column = -1;
  if (!cv::FindColumn(t, "name", &column)) return names;
  cv::FetchRow(t, cv::kFetchFirst, 0);
  char text[300];
  while (cv::FetchRow(t, cv::kFetchNext, 0)) {
    cv::FormatColumnValue(&t->columns[column], text, sizeof text);
    names.emplace_back(text);
  }
  return names;
}

int OpenTableCount() {
  int n = 0;
  for (cv::TableRecord *t = cv::FirstOpenTable(0); t; t = t->next) ++n;
  return n;
}

class SeamlessTables : public ::testing::Test {
 protected:
  void SetUp() override {
    cvtest::CloseEverything();
    folder_ = MakeSeamlessStates();
  }
  void TearDown() override { cvtest::CloseEverything(); }
  cv::TableRecord *OpenSeamless() {
    EXPECT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/states_seamless.tab\" As sheets"), 1)
        << cvtest::FirstErrorText();
    return cv::FindTable("sheets");
  }
  std::string folder_;
};

TEST_F(SeamlessTables, OpensWithItsFirstMemberAndTheOthersWhenAskedFor) {
  cv::TableRecord *t = OpenSeamless();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tableType, cv::kTableSeamless);
  EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 1);
  cv::TableRecord *first = cv::GetSeamlessFirstMemberTable(t);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "sheet_a");
  EXPECT_TRUE(first->hidden);
  EXPECT_TRUE(cv::IsSeamlessMember(first));
  EXPECT_FALSE(cv::IsSeamlessMember(t));
  // The catalogue's metadata says what it is; a key it does not have reads as nothing.
  struct Key {
    const char *expression;
    const char *value;
  } keys[] = {
      {"GetMetadata$(sheets, \"\\IsSeamless\")", "TRUE"},
      {"GetMetadata$(\"sheets\", \"\\IsReadOnly\")", ""},
      {"GetMetadata$(1, \"\\IsSeamless\")", "TRUE"},
      {"GetMetadata$(sheets, 7)", ""},
  };
  for (const Key &k : keys) EXPECT_EQ(cvtest::EvalText(k.expression), k.value) << k.expression;
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Print GetMetadata$(\"nosuchtable\", \"\\IsSeamless\")"), 0);
  EXPECT_TRUE(cv::HasError(405)) << cvtest::FirstErrorText();
  cv::ClearErrors();

  // The table shows its catalogue; standing for its members it gives the current one's rows.
  EXPECT_EQ(cv::GetTableSourceRecord(t), t->members[0]);
  const int previous = cv::SetSeamlessMode(t, cv::kSeamlessMembers);
  EXPECT_EQ(cv::GetTableSourceRecord(t), first->members[0]);
  cv::SetSeamlessMode(t, previous);

  std::vector<cv::TableRecord *> members;
  ASSERT_EQ(cv::CollectSeamlessMembersInRect(t, nullptr, &members), 1);
  ASSERT_EQ(members.size(), 4u);
  // A later catalogue row ranks first.
  const char *expected[] = {"sheet_d", "sheet_c", "sheet_b", "sheet_a"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(members[i]->name, expected[i]);
  EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 4);

  // Row for row, the members hold the unsplit table.
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/states.tab\" As states"), 1);
  std::vector<std::string> joined;
  for (const char *m : {"sheet_a", "sheet_b", "sheet_c", "sheet_d"}) {
    std::vector<std::string> part = Names(m);
    EXPECT_EQ(part.size(), 14u) << m;
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_EQ(joined, Names("states"));

  // Closing the seamless table closes every member with it.
  ASSERT_EQ(cvtest::RunText("Close Table sheets"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(OpenTableCount(), 1);
  EXPECT_EQ(cv::FindTable("sheet_a"), nullptr);
}

TEST_F(SeamlessTables, FindsMembersByTableNameWithoutRegardToCase) {
  cv::TableRecord *t = OpenSeamless();
  ASSERT_NE(t, nullptr);
  char path[cv::kSeamlessPathSize];
  struct Case {
    const char *name;
    const char *path;  // "" when no catalogue row names it; "*" for the full path row
  } cases[] = {
      {"sheet_b", "sheets/sheet_b.tab"},
      {"SHEET_D", "sheets/sheet_d.tab"},
      {"Sheet_C", "*"},
      {"sheet", ""},
      {"states", ""},
  };
  for (const Case &c : cases) {
    const int found = cv::FindMemberPathByName(t, c.name, path, sizeof path);
    EXPECT_EQ(found, c.path[0] ? 1 : 0) << c.name;
    if (!found) {
      EXPECT_EQ(cv::FindSeamlessMemberByName(t, c.name), nullptr) << c.name;
      continue;
    }
    const std::string want = std::string(c.path) == "*" ? folder_ + "/sheets/sheet_c.tab" : c.path;
    EXPECT_EQ(std::string(path), want) << c.name;
    cv::TableRecord *member = cv::FindSeamlessMemberByName(t, c.name);
    ASSERT_NE(member, nullptr) << c.name;
    EXPECT_TRUE(cv::StringsEqualNoCase(member->name, c.name)) << c.name;
  }
  // A member is found again by its path text, not opened twice.
  EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 4);
  EXPECT_EQ(cv::OpenSeamlessMemberTable(t, "sheets/sheet_b.tab"), cv::FindTable("sheet_b"));
  EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 4);
}

// What would change the seamless table, or a member's files under it, is refused and
// leaves the files as they were (a packed member's map window read a freed record); the member's rows stay editable as a table of their own.
TEST_F(SeamlessTables, RefusesChangesThroughTheSeamlessTableAndToMemberFiles) {
  cv::TableRecord *t = OpenSeamless();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(cv::FindSeamlessMemberByName(t, "sheet_b"), nullptr);
  struct Case {
    const char *statement;
    unsigned error;
  } cases[] = {
      {"Update sheets Set Description = \"x\"", 683},
      {"Rollback Table sheets", 683},
      {"Commit Table sheets", 683},
      {"Create Index On sheets (Description)", 683},
      {"Set Table sheets Datum 74", 891},
      {"Insert Into sheets (Path) Values (\"sheets/sheet_e.tab\")", 891},
      {"Delete From sheets", 891},
      {"Alter Table sheet_b (Drop area_sqdeg)", 683},
      {"Drop Table sheet_b", 1330},
      {"Rename Table sheet_b As \"renamed.tab\"", 1330},
      // Packed, it would open anew under the seamless table's old record of it.
      {"Pack Table sheet_b Graphic Data", 1330},
      {"Pack Table sheet_b Data Interactive", 1330},
  };
  const std::string before = cvtest::ReadWhole(folder_ + "/sheets/sheet_b.dat");
  for (const Case &c : cases) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(c.statement), 0) << c.statement;
    EXPECT_TRUE(cv::HasError(c.error)) << c.statement << ": " << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
  EXPECT_EQ(cvtest::ReadWhole(folder_ + "/sheets/sheet_b.dat"), before);
  EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 2);

  // Editing a member by its name: the edit is saved into the member's own files.
  ASSERT_EQ(cvtest::RunText("Update sheet_b Set name = \"Renamed\" Where RowID = 3"), 1)
      << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Commit Table sheet_b"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table sheets"), 1);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/sheets/sheet_b.tab\""), 1);
  EXPECT_EQ(Names("sheet_b").at(2), "Renamed");
}

// A member the seamless table opened for itself is the seamless table's: the user's Close
// Table is refused (it would close nothing) before any question about its edits, and the
// member keeps serving the seamless table. One the user opened too is closed for the user
// (hidden) and stays the seamless table's until that closes.
TEST_F(SeamlessTables, CloseTableOfAMemberIsRefusedUnlessTheUserOpenedItToo) {
  cv::TableRecord *t = OpenSeamless();
  ASSERT_NE(t, nullptr);
  cv::TableRecord *b = cv::FindSeamlessMemberByName(t, "sheet_b");
  ASSERT_NE(b, nullptr);
  for (const char *statement : {"Close Table sheet_b", "Close Table sheet_b Interactive"}) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(statement), 0) << statement;
    EXPECT_TRUE(cv::HasError(1330)) << statement << ": " << cvtest::FirstErrorText();
    EXPECT_EQ(cv::FindTable("sheet_b"), b) << statement;
    EXPECT_FALSE(b->closing) << statement;
    EXPECT_TRUE(cv::IsSeamlessMember(b)) << statement;
  }
  cv::ClearErrors();
  EXPECT_EQ(Names("sheet_b").size(), 14u);

  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/sheets/sheet_b.tab\""), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::FindTable("sheet_b"), b);
  EXPECT_FALSE(b->hidden);
  ASSERT_EQ(cvtest::RunText("Close Table sheet_b"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::FindTable("sheet_b"), b);
  EXPECT_TRUE(b->hidden);
  EXPECT_TRUE(cv::IsSeamlessMember(b));
  // Given back to the seamless table alone, it is refused again.
  EXPECT_EQ(cvtest::RunText("Close Table sheet_b"), 0);
  EXPECT_TRUE(cv::HasError(1330)) << cvtest::FirstErrorText();
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Close Table sheets"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(cv::FindTable("sheet_b"), nullptr);
  EXPECT_EQ(OpenTableCount(), 0);
}

TEST_F(SeamlessTables, SetTableSeamlessOffClosesTheMembersAndOnOpensTheFirstAgain) {
  cv::TableRecord *t = OpenSeamless();
  ASSERT_NE(t, nullptr);
  std::vector<cv::TableRecord *> members;
  ASSERT_EQ(cv::CollectSeamlessMembersInRect(t, nullptr, &members), 1);
  EXPECT_EQ(OpenTableCount(), 5);
  ASSERT_EQ(cvtest::RunText("Set Table sheets Seamless Off"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(t->tableType, cv::kTableOrdinary);
  EXPECT_EQ(t->seamlessState, nullptr);
  EXPECT_EQ(OpenTableCount(), 1);
  // Ordinary again: its catalogue rows are plain rows.
  EXPECT_EQ(cv::GetTableRowCount(t), 4);
  ASSERT_EQ(cvtest::RunText("Set Table sheets Seamless On"), 1) << cvtest::FirstErrorText();
  EXPECT_EQ(t->tableType, cv::kTableSeamless);
  EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 1);
  EXPECT_NE(cv::FindTable("sheet_a"), nullptr);
}

// A catalogue whose first member cannot be opened is no seamless table: it opens as an
// ordinary table (1331) and Set Table cannot make it seamless (1332). A member that is
// itself seamless is never opened as a member.
// Opened by a name relative to the working folder, the catalogue's members are still
// found relative to the catalogue's own folder (the open goes there to open them and
// comes back), and the working folder is as it was after the open.
TEST_F(SeamlessTables, OpensByARelativeNameWithItsMembersBesideIt) {
  namespace fs = std::filesystem;
  const fs::path home = fs::current_path();
  const fs::path catalogue(folder_ + "/states_seamless.tab");
  fs::current_path(catalogue.parent_path().parent_path());
  const std::string relative = (catalogue.parent_path().filename() / catalogue.filename()).string();
  const int opened = cvtest::RunText("Open Table \"" + relative + "\" As sheets");
  const fs::path after = fs::current_path();
  fs::current_path(home);
  ASSERT_EQ(opened, 1) << cvtest::FirstErrorText();
  EXPECT_EQ(after, catalogue.parent_path().parent_path());
  cv::TableRecord *t = cv::FindTable("sheets");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tableType, cv::kTableSeamless);
  cv::TableRecord *first = cv::GetSeamlessFirstMemberTable(t);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "sheet_a");
  EXPECT_EQ(Names("sheet_a").size(), 14u);
}

TEST_F(SeamlessTables, ACatalogueWithoutItsFirstMemberOpensAsAnOrdinaryTable) {
  std::remove((folder_ + "/sheets/sheet_a.tab").c_str());
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/states_seamless.tab\" As sheets"), 1);
  EXPECT_TRUE(cv::HasError(1331)) << cvtest::FirstErrorText();
  cv::TableRecord *t = cv::FindTable("sheets");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tableType, cv::kTableOrdinary);
  EXPECT_EQ(t->seamlessState, nullptr);
  EXPECT_EQ(OpenTableCount(), 1);
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Set Table sheets Seamless On"), 0);
  EXPECT_TRUE(cv::HasError(1332));
  EXPECT_EQ(t->tableType, cv::kTableOrdinary);
  EXPECT_EQ(OpenTableCount(), 1);
  cv::ClearErrors();

  // A catalogue whose first row names a seamless table: itself.
  ASSERT_EQ(cvtest::RunText("Close Table sheets"), 1);
  ASSERT_EQ(cvtest::RunText("Create Table itself (Path Char(200), Description Char(40)) File \"" + folder_ +
                            "/itself.tab\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Create Map For itself CoordSys Earth"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Insert Into itself (Path, Obj) Values (\"itself.tab\", CreatePoint(0, 0))"), 1);
  ASSERT_EQ(cvtest::RunText("Insert Into itself (Path, Obj) Values (\"sheets/sheet_b.tab\", CreatePoint(0, 0))"), 1);
  ASSERT_EQ(cvtest::RunText("Commit Table itself"), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Close Table itself"), 1);
  cvtest::WriteWhole(folder_ + "/itself.tab", cvtest::ReadWhole(folder_ + "/itself.tab") +
                                                  "begin_metadata\n\"\\IsSeamless\" = \"TRUE\"\nend_metadata\n");
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/itself.tab\""), 1) << cvtest::FirstErrorText();
  EXPECT_TRUE(cv::HasError(1331)) << cvtest::FirstErrorText();
  cv::TableRecord *itself = cv::FindTable("itself");
  ASSERT_NE(itself, nullptr);
  EXPECT_EQ(itself->tableType, cv::kTableOrdinary);
  EXPECT_EQ(OpenTableCount(), 1);
}

// A member that is gone or damaged is left out and the user is told once, with its path
// (a warning: the statement did its work); the other members are read as before. The
// members were skipped without a word, a search giving fewer rows as if complete.
TEST_F(SeamlessTables, AMissingOrDamagedMemberIsLeftOutAndTold) {
  std::remove((folder_ + "/sheets/sheet_b.tab").c_str());
  cvtest::WriteWhole(folder_ + "/sheets/sheet_d.tab", "!table\n!version 300\nDefinition Table\n  Fields 9\n");
  cv::TableRecord *t = OpenSeamless();
  ASSERT_NE(t, nullptr);
  // Each reading of every member (as a map showing them all reads them) tells of a member
  // not told of yet (one message at a time), until both were told; then nothing more is
  // said.
  std::vector<std::string> told;
  for (const cvtest::PostedError &e : cvtest::PostedErrors()) told.push_back(e.arg2);
  for (int reading = 0; reading < 3; ++reading) {
    SCOPED_TRACE(reading);
    cv::ClearErrors();
    ASSERT_EQ(cvtest::RunText("Map From sheets"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cv::CountOpenSeamlessMembers(t), 2);  // sheet_a and sheet_c
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    EXPECT_LE(posted.size(), reading < 2 ? 1u : 0u);
    for (const cvtest::PostedError &e : posted) {
      EXPECT_EQ(e.id, 57311u) << e.arg1 << " " << e.arg2;
      EXPECT_EQ(e.arg1, "sheets");
      told.push_back(e.arg2);
    }
    ASSERT_EQ(cvtest::RunText("Close Window FrontWindow()"), 1);
  }
  std::sort(told.begin(), told.end());
  EXPECT_EQ(told, (std::vector<std::string>{"sheets/sheet_b.tab", "sheets/sheet_d.tab"}));
}

}  // namespace seamless_tables_test
}  // namespace

namespace {
namespace seamless_tables_test {

// A Select names a member, never the seamless table: the seamless table's rows are its
// catalogue, and a selection is of one table, so a Select from it is refused (683, naming
// it) in every form, before anything changes: the rows selected in a member stay selected,
// named by SelectionInfo, and the next Update of Selection changes that member.
TEST_F(SeamlessTables, SelectOfTheSeamlessTableIsRefusedAndTheMemberSelectionStays) {
  ASSERT_NE(OpenSeamless(), nullptr);
  ASSERT_EQ(cvtest::RunText("Open Table \"" + folder_ + "/states.tab\" As states"), 1);
  ASSERT_EQ(cvtest::RunText("Select * From sheet_a Where RowID <= 3"), 1) << cvtest::FirstErrorText();
  const int tables = OpenTableCount();
  const char *refused[] = {
      "Select * From sheets",
      "Select name, fips From sheets Where fips > 30 Order By name Into q",
      "Select Count(*) From sheets Into q NoSelect",
      "Select * From states, sheets Where states.obj Intersects sheets.obj Into q",
      "Select name From states Where obj Intersects (Select obj From sheets) Into q",
  };
  for (const char *text : refused) {
    SCOPED_TRACE(text);
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(text), 0);
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front().id, 683u);
    EXPECT_EQ(posted.front().arg1, "sheets");
    EXPECT_EQ(cv::FindTable("q"), nullptr);
    EXPECT_EQ(OpenTableCount(), tables);
    EXPECT_EQ(cvtest::EvalText("SelectionInfo(1)"), "sheet_a");
    EXPECT_EQ(cvtest::EvalText("SelectionInfo(3)"), "3");
  }
  cv::ClearErrors();
  ASSERT_EQ(cvtest::RunText("Update Selection Set name = \"Changed\""), 1) << cvtest::FirstErrorText();
  ASSERT_EQ(cvtest::RunText("Select name From sheet_a Where name = \"Changed\" Into changed NoSelect"), 1);
  EXPECT_EQ(cvtest::EvalText("TableInfo(changed, 8)"), "3");
  ASSERT_EQ(cvtest::RunText("Rollback Table sheet_a"), 1) << cvtest::FirstErrorText();
}

// GetSeamlessSheet: the member picker (dialog 2203) answered as a batch run answers it. A
// description typed exactly (letter case aside) opens its member for the user; one that
// is no description shows the page around it with the nearest chosen, which a second OK
// takes; paging and picking from the list; Cancel gives the empty text.
TEST_F(SeamlessTables, GetSeamlessSheetOpensTheMemberPickedByItsDescription) {
  ASSERT_NE(OpenSeamless(), nullptr);
  struct Case {
    const char *answers;
    const char *member;  // "" when cancelled
  } cases[] = {
      {"dialog 2203\nset 5 \"states c\"\nok\n", "sheet_c"},
      {"dialog 2203\nset 5 \"States\"\nok\nok\n", "sheet_a"},
      {"dialog 2203\nset 5 \"States Dx\"\nok\nok\n", "sheet_d"},
      {"dialog 2203\nitem 8 1\nok\n", "sheet_b"},
      {"dialog 2203\nitem 8 3\nok\n", "sheet_d"},
      {"dialog \"Choose a Member Table\"\ncancel\n", ""},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answers);
    const std::string answers = folder_ + "/picker" + std::to_string(n++) + ".txt";
    cvtest::WriteWhole(answers, c.answers);
    ASSERT_TRUE(cv::LoadDialogAnswersFile(answers.c_str()));
    EXPECT_EQ(cvtest::EvalText("GetSeamlessSheet(\"sheets\")"), c.member) << cvtest::FirstErrorText();
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    if (!*c.member) continue;
    cv::TableRecord *m = cv::FindTable(c.member);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(cv::GetTableRowCount(m), 14);
  }
  // Browse of the seamless table browses the member picked, opened for the user; a
  // cancelled pick browses nothing and is no failure.
  const struct {
    const char *answers;
    const char *browsed;  // "" when cancelled
  } browses[] = {
      {"dialog 2203\nset 5 \"States B\"\nok\n", "sheet_b"},
      {"dialog 2203\ncancel\n", ""},
  };
  for (const auto &b : browses) {
    SCOPED_TRACE(b.answers);
    const std::string answers = folder_ + "/browse" + std::to_string(n++) + ".txt";
    cvtest::WriteWhole(answers, b.answers);
    ASSERT_TRUE(cv::LoadDialogAnswersFile(answers.c_str()));
    const std::string windows = cvtest::EvalText("NumWindows()");
    EXPECT_EQ(cvtest::RunText("Browse * From sheets"), 1) << cvtest::FirstErrorText();
    EXPECT_EQ(cv::DialogAnswersLeft(), 0u);
    cv::ForgetDialogAnswers();
    if (!*b.browsed) {
      EXPECT_EQ(cvtest::EvalText("NumWindows()"), windows);
      continue;
    }
    EXPECT_EQ(cvtest::EvalText("WindowInfo(FrontWindow(), 10)"), b.browsed);
    EXPECT_EQ(cvtest::EvalText("TableInfo(" + std::string(b.browsed) + ", 8)"), "14");
  }
  // A member picked whose file is gone: said so, and nothing is browsed.
  std::remove((folder_ + "/sheets/sheet_a.tab").c_str());
  const std::string gone = folder_ + "/gone.txt";
  cvtest::WriteWhole(gone, "dialog 2203\nset 5 \"States A\"\nok\n");
  ASSERT_TRUE(cv::LoadDialogAnswersFile(gone.c_str()));
  cv::ClearErrors();
  EXPECT_EQ(cvtest::RunText("Browse * From sheets"), 0);
  EXPECT_TRUE(cv::HasError(370)) << cvtest::FirstErrorText();
  cv::ForgetDialogAnswers();
  // Not seamless, not open, no text.
  const struct {
    const char *call;
    unsigned error;
  } refused[] = {{"GetSeamlessSheet(\"sheet_a\")", 1998},
                 {"GetSeamlessSheet(\"nosuch\")", 311},
                 {"GetSeamlessSheet(3)", 305}};
  for (const auto &r : refused) {
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText(std::string("Print ") + r.call), 0) << r.call;
    EXPECT_TRUE(cv::HasError(r.error)) << r.call << ": " << cvtest::FirstErrorText();
  }
  cv::ClearErrors();
}

// Export of a seamless table is refused and writes nothing: its own rows are only the
// catalogue of its members. A member exports as any table.
TEST_F(SeamlessTables, ExportRefusesTheSeamlessTableAndWritesNothing) {
  ASSERT_NE(OpenSeamless(), nullptr);
  const char *formats[] = {"DBF", "CSV", "CVF", "DXF"};
  for (const char *f : formats) {
    const std::string target = folder_ + "/out." + f;
    cv::ClearErrors();
    EXPECT_EQ(cvtest::RunText("Export sheets Into \"" + target + "\" Type \"" + f + "\""), 0) << f;
    EXPECT_TRUE(cv::HasError(763)) << f << ": " << cvtest::FirstErrorText();
    EXPECT_FALSE(std::filesystem::exists(target)) << f;
  }
  cv::ClearErrors();
  const std::string member = folder_ + "/member.csv";
  ASSERT_EQ(cvtest::RunText("Export sheet_a Into \"" + member + "\" Type \"CSV\" Overwrite"), 1)
      << cvtest::FirstErrorText();
  EXPECT_TRUE(std::filesystem::exists(member));
}

}  // namespace seamless_tables_test
}  // namespace
