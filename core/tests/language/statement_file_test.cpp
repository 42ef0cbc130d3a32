// Statements read from files: header and comment lines, Include, Define, long lines, the
// position prefix of errors, and a real table definition file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace {
namespace statement_file_test {

using namespace cv;

std::vector<std::string> g_words;
std::string g_failText;

std::string CurrentText() {
  char text[64];
  TokenText(CurrentToken(), text, sizeof text);
  return text;
}

// Takes every token up to the next statement word.
int CollectHandler(int) {
  g_words.push_back("[" + CurrentText() + "]");
  NextToken();
  while (CurrentToken() && !IsStatementStartToken(CurrentToken())) {
    g_words.push_back(CurrentText());
    NextToken();
  }
  return 1;
}

// A table definition reads its clauses to the end: type is also a statement word.
int CollectAllHandler(int) {
  g_words.push_back("[" + CurrentText() + "]");
  NextToken();
  while (CurrentToken()) {
    g_words.push_back(CurrentText());
    NextToken();
  }
  return 1;
}

// Fails with a message; remembers the formatted text (with its position prefix).
int FailHandler(int) {
  PostError(4, 1541, "failed here", nullptr);
  ErrorStack *s = GetErrorStack();
  g_failText = FormatErrorEntry(&s->entries[0]);
  NextToken();
  return 0;
}

std::string Joined() {
  std::string out;
  for (const std::string &w : g_words) out += (out.empty() ? "" : " ") + w;
  return out;
}

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Runs a statement file through the interpreter as the workspace runner does.
int RunFile(const std::string &path) {
  int file = NewVFileHandle(path.c_str(), kKindProgramSource);
  if (file < kVFileFirstHandle) return -1;
  if (!VFileOpenStream(file, kVFileRead, nullptr)) {
    VFileFree(file);
    return -1;
  }
  int ok = RunStatements(nullptr, file, 0, nullptr);
  VFileClose(file);
  VFileFree(file);
  return ok;
}

class StatementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    g_words.clear();
    g_failText.clear();
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
    dir_ = cvtest::TempDir() + "/";
    oldNote_ = RegisterStatementHandler(kDispatchMain, kKwNote, CollectHandler);
    oldDefinition_ = RegisterStatementHandler(kDispatchMain, kKwDefinition, CollectAllHandler);
    oldBeep_ = RegisterStatementHandler(kDispatchMain, kKwBeep, FailHandler);
  }
  void TearDown() override {
    RegisterStatementHandler(kDispatchMain, kKwNote, oldNote_);
    RegisterStatementHandler(kDispatchMain, kKwDefinition, oldDefinition_);
    RegisterStatementHandler(kDispatchMain, kKwBeep, oldBeep_);
    ClearErrors();
  }
  std::string dir_;
  StatementHandler oldNote_ = nullptr, oldDefinition_ = nullptr, oldBeep_ = nullptr;
};

TEST_F(StatementFile, RealTableDefinitionFile) {
  std::string path = cvtest::FixturePath("world/countries.tab");
  SetErrorReportMode(2);
  int ok = RunFile(path);
  char text[2048] = "";
  FetchErrorText(1, text, sizeof text);
  ASSERT_EQ(ok, 1) << text;
  EXPECT_EQ(Joined(),
            "[definition] table type NATIVE charset WindowsLatin1 fields 6 code integer ; "
            "name char ( 40 ) ; area_deg float ; parts integer ; founded date ; "
            "updated datetime ;");
}

TEST_F(StatementFile, DefineExpandsLaterLines) {
  std::string path = dir_ + "define.lx";
  WriteFile(path,
            "!workspace\n"
            "' a comment line\n"
            "note PI before\n"
            "Define PI 3.14159 ' the value\n"
            "Define GREETING \"it's\" ! a comment\n"
            "note x = PI * 2\n"
            "NOTE pi greeting\r\n");
  ASSERT_EQ(RunFile(path), 1);
  EXPECT_EQ(Joined(), "[note] PI before [note] x = 3.14159 * 2 [note] 3.14159 it's");
}

TEST_F(StatementFile, DefineErrors) {
  struct Case {
    const char *text;
    unsigned message;
    const char *words;
  } cases[] = {
      // Defined twice: reported, the first definition stays, scanning goes on.
      {"Define A 1\nDefine a 2\nnote A\n", kMsgMacroDefinedTwice, "[note] 1"},
      {"Define 12 x\nnote y\n", kMsgDefineNotName, "[note] y"},
      // No text, or a name defined as itself: scanning ends.
      {"Define B\nnote y\n", kMsgDefineEmpty, ""},
      {"Define B b\nnote y\n", kMsgDefineEmpty, ""},
      // Two names that expand into each other must not loop forever.
      {"Define A B\nDefine B A\nnote A\nnote y\n", kMsgMacroExpansionLoop, "[note]"},
  };
  for (const Case &c : cases) {
    g_words.clear();
    ClearErrors();
    SetErrorReportMode(2);  // keep the errors to look at them
    std::string path = dir_ + "bad_define.lx";
    WriteFile(path, c.text);
    EXPECT_EQ(RunFile(path), 0) << c.text;
    EXPECT_TRUE(HasError(c.message)) << c.text;
    EXPECT_EQ(Joined(), c.words) << c.text;
    SetErrorReportMode(1);
  }
}

TEST_F(StatementFile, IncludeRunsTheOtherFileInPlace) {
  std::string sub = dir_ + "sub";
  CreateDirectoryTree(sub.c_str());
  WriteFile(sub + "/Inner.LX", "note inner1\nDefine Q 7\nnote inner2 Q\n");
  WriteFile(dir_ + "outer.lx",
            "note before\nInclude \"sub\\inner.lx\" ' rest dropped\nnote after Q\n");
  ASSERT_EQ(RunFile(dir_ + "outer.lx"), 1);
  // The included file's Define stays in force after it.
  EXPECT_EQ(Joined(), "[note] before [note] inner1 [note] inner2 7 [note] after 7");
}

// An editor may put the UTF-8 byte-order mark first in any file: an included one (checked
// whole before the run and then run) reads from the byte after it, as the main file does.
TEST_F(StatementFile, IncludedFilesSkipTheByteOrderMark) {
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string included;
    std::string words;
  } cases[] = {
      {mark + "note marked\n", "[note] marked [note] after"},
      {mark + "Define Q 5\r\nnote x Q\r\n", "[note] x 5 [note] after"},
      // A mark that is the whole file leaves nothing to run.
      {mark, "[note] after"},
      // Only the very first bytes are a mark.
      {"note plain\n", "[note] plain [note] after"},
  };
  int index = 0;
  for (const Case &c : cases) {
    g_words.clear();
    ClearErrors();
    std::string name = "bom" + std::to_string(index++);
    WriteFile(dir_ + name + "_inc.lx", c.included);
    WriteFile(dir_ + name + ".lx", "Include \"" + name + "_inc.lx\"\nnote after\n");
    EXPECT_EQ(RunFile(dir_ + name + ".lx"), 1) << name << ": " << cvtest::TakeShownMessages();
    EXPECT_EQ(Joined(), c.words) << name;
  }
}

TEST_F(StatementFile, FailureInsideAnIncludedFile) {
  WriteFile(dir_ + "inc_fail.lx", "note i1\nbeep\nnote never\n");
  WriteFile(dir_ + "host.lx", "note h1\n\nInclude \"inc_fail.lx\"\nnote never\n");
  SetErrorReportMode(2);
  EXPECT_EQ(RunFile(dir_ + "host.lx"), 0);
  EXPECT_EQ(Joined(), "[note] h1 [note] i1");
  EXPECT_NE(g_failText.find("inc_fail.lx:2) "), std::string::npos) << g_failText;
  // The included file was closed with the run: it can be opened again.
  ClearErrors();
  g_words.clear();
  WriteFile(dir_ + "inc_fail.lx", "note again\n");
  EXPECT_EQ(RunFile(dir_ + "host.lx"), 1);
  EXPECT_EQ(Joined(), "[note] h1 [note] again [note] never");
}

// An Include line that fails, for a missing file or without a name in quotes, is shown
// naming its own line and dropped; the statement before it and the lines after it run.
TEST_F(StatementFile, IncludeOfAMissingFileIsReportedAndSkipped) {
  WriteFile(dir_ + "missing.lx", "note a\nInclude \"nowhere.lx\"\nnote b\nInclude x\nnote c\n");
  SetErrorReportMode(1);
  EXPECT_EQ(RunFile(dir_ + "missing.lx"), 1);
  EXPECT_EQ(Joined(), "[note] a [note] b [note] c");
  std::string shown = cvtest::TakeShownMessages();
  EXPECT_NE(shown.find("nowhere.lx"), std::string::npos) << shown;
  EXPECT_NE(shown.find(std::string("missing.lx:4) ") + LoadResString(kMsgIncludeNeedsString)),
            std::string::npos)
      << shown;
}

// Where an Include finds its file: the including file's own folder (exactly, or ignoring
// letter case), then, for a bare name only, the program's folder.
TEST_F(StatementFile, IncludeResolution) {
  char savedProgram[1040] = "";
  GetFolderPath(kFolderProgram, savedProgram, sizeof savedProgram);
  SetIncludeFallbackFolder(nullptr);
  struct Case {
    const char *main;                   // main.lx
    std::vector<std::pair<const char *, const char *>> files;  // under the case folder
    const char *words;
    const char *reported;               // a name the failure shows, or null
  } cases[] = {
      // The including folder wins over the program's folder.
      {"Include \"a.lx\"\nnote last\n", {{"a.lx", "note here\n"}, {"prog/a.lx", "note prog\n"}},
       "[note] here [note] last", nullptr},
      // A bare name missing beside the including file comes from the program's folder.
      {"Include \"b.lx\"\nnote last\n", {{"prog/b.lx", "note prog\n"}}, "[note] prog [note] last",
       nullptr},
      // The retry ignoring case happens before the program's folder is tried.
      {"Include \"C.LX\"\n", {{"c.lx", "note lower\n"}, {"prog/C.LX", "note prog\n"}},
       "[note] lower", nullptr},
      {"Include \"PROG/Mixed.Lx\"\n", {{"prog/mixed.lx", "note mixed\n"}}, "[note] mixed",
       nullptr},
      // A name with a folder part is never looked for in the program's folder.
      {"Include \"sub\\d.lx\"\nnote last\n", {{"prog/sub/d.lx", "note prog\n"}}, "[note] last",
       "d.lx"},
      // A nested Include resolves against the file that holds it, not the main file.
      {"Include \"sub/inner.lx\"\n",
       {{"sub/inner.lx", "Include \"leaf.lx\"\n"},
        {"sub/leaf.lx", "note subleaf\n"},
        {"leaf.lx", "note mainleaf\n"}},
       "[note] subleaf", nullptr},
      // ... and falls back to the program's folder, not the main file's folder.
      {"Include \"sub/inner.lx\"\n",
       {{"sub/inner.lx", "Include \"leaf.lx\"\n"},
        {"leaf.lx", "note mainleaf\n"},
        {"prog/leaf.lx", "note progleaf\n"}},
       "[note] progleaf", nullptr},
      // A source file takes its name as written: no extension is put on or swapped.
      {"Include \"defs.txt\"\n", {{"defs.txt", "note text\n"}, {"defs.LX", "note lx\n"}},
       "[note] text", nullptr},
      {"Include \"e\"\nnote last\n", {{"e.LX", "note lx\n"}}, "[note] last", "e"},
  };
  int index = 0;
  for (const Case &c : cases) {
    std::string base = dir_ + "resolve" + std::to_string(index++) + "/";
    CreateDirectoryTree((base + "prog").c_str());
    CreateDirectoryTree((base + "sub").c_str());
    CreateDirectoryTree((base + "prog/sub").c_str());
    for (const auto &f : c.files) WriteFile(base + f.first, f.second);
    WriteFile(base + "main.lx", c.main);
    SetFolder(kFolderProgram, (base + "prog").c_str());
    g_words.clear();
    ClearErrors();
    cvtest::TakeShownMessages();
    RunFile(base + "main.lx");
    EXPECT_EQ(Joined(), c.words) << c.main;
    std::string shown = cvtest::TakeShownMessages();
    if (c.reported) {
      EXPECT_NE(shown.find(c.reported), std::string::npos) << c.main << shown;
    } else {
      EXPECT_EQ(shown, "") << c.main;
    }
  }
  // A folder set by the owner takes the place of the program's folder.
  std::string own = dir_ + "resolve_own/";
  CreateDirectoryTree((own + "lib").c_str());
  WriteFile(own + "lib/f.lx", "note own\n");
  WriteFile(own + "main.lx", "Include \"f.lx\"\n");
  SetIncludeFallbackFolder((own + "lib").c_str());
  g_words.clear();
  EXPECT_EQ(RunFile(own + "main.lx"), 1);
  EXPECT_EQ(Joined(), "[note] own");
  SetIncludeFallbackFolder(nullptr);
  SetFolder(kFolderProgram, savedProgram[0] ? savedProgram : nullptr);
}

bool EndsWith(const char *text, const std::string &tail) {
  std::string t = text ? text : "";
  return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(StatementFile, IncludedNamesForTheOwner) {
  std::string base = dir_ + "names/";
  CreateDirectoryTree((base + "sub").c_str());
  WriteFile(base + "main.lx",
            "Include \"one.lx\"\nnote m\nInclude \"absent.lx\"\nInclude \"two.lx\"\n");
  WriteFile(base + "one.lx", "Include \"sub/deep.lx\"\nnote one\n");
  WriteFile(base + "sub/deep.lx", "Include \"Leaf.lx\"\n");
  WriteFile(base + "sub/leaf.lx", "note leaf\n");
  WriteFile(base + "two.lx", "note two\n");

  IncludedFileList list;
  KeepIncludedNamesOfNextRun(&list);
  RunFile(base + "main.lx");
  EXPECT_EQ(Joined(), "[note] leaf [note] one [note] m [note] two");
  // Include order, nested ones right after their includer; the failed one is not there;
  // the path is the one opened (its letter case as found on disk).
  const char *expected[] = {"names/one.lx", "names/sub/deep.lx", "names/sub/leaf.lx",
                            "names/two.lx"};
  ASSERT_EQ(IncludedFileCount(&list), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(EndsWith(IncludedFileName(&list, i), expected[i]))
        << i << ": " << (IncludedFileName(&list, i) ? IncludedFileName(&list, i) : "null");
  EXPECT_EQ(IncludedFileName(&list, 4), nullptr);
  EXPECT_EQ(IncludedFileName(&list, -1), nullptr);

  // The request covers one run: a later run keeps nothing for this owner.
  RunFile(base + "two.lx");
  RunFile(base + "main.lx");
  EXPECT_EQ(IncludedFileCount(&list), 4);
  FreeIncludedFileNames(&list);
  EXPECT_EQ(IncludedFileCount(&list), 0);
  EXPECT_EQ(IncludedFileName(&list, 0), nullptr);

  // A request withdrawn before any run leaves the list alone.
  KeepIncludedNamesOfNextRun(&list);
  KeepIncludedNamesOfNextRun(nullptr);
  RunFile(base + "main.lx");
  EXPECT_EQ(IncludedFileCount(&list), 0);
}

TEST_F(StatementFile, SelfIncludeStops) {
  WriteFile(dir_ + "self.lx", "Include \"self.lx\"\nnote x\n");
  SetErrorReportMode(2);
  EXPECT_EQ(RunFile(dir_ + "self.lx"), 0);
  // Refused at once, by name; never endless.
  EXPECT_TRUE(HasError(kMsgIncludeCycle));
  EXPECT_EQ(Joined(), "[note] x");
  // Also through another file, and under another spelling of the same file.
  WriteFile(dir_ + "ping.lx", "note ping\nInclude \"pong.lx\"\n");
  WriteFile(dir_ + "pong.lx", "note pong\nInclude \"./PING.lx\"\nnote back\n");
  g_words.clear();
  ClearErrors();
  SetErrorReportMode(1);  // shown where it arises: the file goes on
  cvtest::TakeShownMessages();
  EXPECT_EQ(RunFile(dir_ + "ping.lx"), 1);
  EXPECT_NE(cvtest::TakeShownMessages().find("includes itself"), std::string::npos);
  EXPECT_EQ(Joined(), "[note] ping [note] pong [note] back");
}

// A device, a pipe or a folder named by Include is refused with a message and the file
// goes on; reading it would never end (or never start).
TEST_F(StatementFile, IncludeReadsOnlyRegularFiles) {
  ASSERT_EQ(::mkfifo((dir_ + "inc_pipe.lx").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir_ + "inc_device.lx").c_str()), 0);
  ASSERT_EQ(::mkdir((dir_ + "inc_folder.lx").c_str(), 0700), 0);
  for (const char *name : {"inc_pipe.lx", "inc_device.lx", "inc_folder.lx", "/dev/zero"}) {
    WriteFile(dir_ + "device_host.lx",
              std::string("note a\nInclude \"") + name + "\"\nnote b\n");
    g_words.clear();
    cvtest::TakeShownMessages();
    EXPECT_EQ(RunFile(dir_ + "device_host.lx"), 1) << name;
    EXPECT_EQ(Joined(), "[note] a [note] b") << name;
    std::string shown = cvtest::TakeShownMessages();
    EXPECT_NE(shown.find("is not a regular file"), std::string::npos) << name << ": " << shown;
  }
}

// Text with zero bytes in it, written as a literal.
template <std::size_t N>
std::string Raw(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// A zero byte ends a line's text before its line end: the file is damaged, and the rest
// is not run (nor silently dropped) but reported at that line.
TEST_F(StatementFile, ZeroByteEndsTheFileWithAnError) {
  std::string longLine = "note " + std::string(3000, 'w');
  longLine[2600] = '\0';  // in the second part of a line longer than the buffer
  struct Case {
    std::string text;
    const char *words;
    const char *where;
  } cases[] = {
      {Raw("note a\nnote b\0c\nnote d\n"), "[note] a", "zero.lx:2)"},
      {Raw("note a\nnote b\0c"), "[note] a", "zero.lx:2)"},
      {Raw("\0\nnote a\n"), "", "zero.lx:1)"},
      {"note a\n" + longLine + "\nnote z\n", "[note] a", "zero.lx:2)"},
  };
  for (const Case &c : cases) {
    WriteFile(dir_ + "zero.lx", c.text);
    g_words.clear();
    ClearErrors();
    SetErrorReportMode(2);
    EXPECT_EQ(RunFile(dir_ + "zero.lx"), 0) << c.words;
    EXPECT_EQ(Joined().substr(0, std::strlen(c.words)), c.words);
    EXPECT_EQ(Joined().find("note d"), std::string::npos);
    EXPECT_TRUE(HasError(kMsgLineHasZeroByte)) << c.words;
    char text[2048] = "";
    FetchErrorText(1, text, sizeof text);
    EXPECT_NE(std::string(text).find(c.where), std::string::npos) << text;
    SetErrorReportMode(1);
  }
}

// Defines expand within a budget for each statement: one that feeds itself a token at
// a time, or doubles at every level, ends with a message instead of running for ever,
// while a statement that uses many Defines, and many such statements, run.
TEST_F(StatementFile, DefineExpansionHasABudgetPerStatement) {
  std::string doubling;
  for (int k = 0; k < 40; ++k)
    doubling += "Define D" + std::to_string(k) + " D" + std::to_string(k + 1) + " D" +
                std::to_string(k + 1) + "\n";
  struct Case {
    std::string text;
  } endless[] = {
      {"Define A 1 A\nnote A\nnote never\n"},
      {doubling + "note D0\nnote never\n"},
  };
  for (const Case &c : endless) {
    g_words.clear();
    ClearErrors();
    SetErrorReportMode(2);
    WriteFile(dir_ + "budget.lx", c.text);
    EXPECT_EQ(RunFile(dir_ + "budget.lx"), 0);
    EXPECT_TRUE(HasError(kMsgExpansionBudget));
    EXPECT_EQ(Joined().find("never"), std::string::npos);
    SetErrorReportMode(1);
  }
  // 20,000 uses in one statement, and four such statements in the file: more than the
  // budget in all, within it for each.
  std::string uses;
  for (int i = 0; i < 100; ++i) uses += " X";
  std::string many = "Define X 1\n";
  for (int statement = 0; statement < 4; ++statement) {
    many += "note\n";
    for (int line = 0; line < 200; ++line) many += uses + "\n";
  }
  g_words.clear();
  ClearErrors();
  WriteFile(dir_ + "many.lx", many);
  EXPECT_EQ(RunFile(dir_ + "many.lx"), 1);
  EXPECT_EQ(g_words.size(), 4u * 20001u);
  EXPECT_EQ(std::count(g_words.begin(), g_words.end(), "1"), 80000);
}

TEST_F(StatementFile, LongLinesLoseNoToken) {
  std::string line = "note";
  for (int i = 0; i < 900; ++i) line += " w" + std::to_string(i);
  ASSERT_GT(line.size(), 4000u);
  WriteFile(dir_ + "long.lx", line + "\nbeep\n");
  SetErrorReportMode(2);
  EXPECT_EQ(RunFile(dir_ + "long.lx"), 0);
  ASSERT_EQ(g_words.size(), 901u);
  for (int i = 0; i < 900; ++i) ASSERT_EQ(g_words[i + 1], "w" + std::to_string(i));
  // The long line is still line 1: the failure is on line 2.
  EXPECT_NE(g_failText.find("long.lx:2)"), std::string::npos) << g_failText;
}

TEST_F(StatementFile, ErrorsCarryThePosition) {
  WriteFile(dir_ + "Pos.lx", "!header\n\nnote a\nbeep\nnote never\n");
  SetErrorReportMode(2);
  EXPECT_EQ(RunFile(dir_ + "Pos.lx"), 0);
  EXPECT_EQ(g_failText.find("("), 0u);
  // The path as written: names keep their case.
  EXPECT_NE(g_failText.find("Pos.lx:4) "), std::string::npos) << g_failText;
  EXPECT_EQ(Joined(), "[note] a");
  // Statement text in memory has no prefix.
  ClearErrors();
  g_failText.clear();
  EXPECT_EQ(RunStatementQuiet("beep", 0), 0);
  EXPECT_EQ(g_failText.find("("), std::string::npos) << g_failText;
}

}  // namespace statement_file_test
}  // namespace
