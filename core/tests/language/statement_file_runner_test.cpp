// Workspace, table definition and program files: header lines, versions, the file's
// character set, error positions, and which files count as the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/charset.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "language/expressions/name_binding.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "foundation/message_ids.h"
#include "test_support.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"

namespace {
namespace statement_file_runner_test {

using namespace cv;

std::vector<std::string> g_printed;
std::vector<std::string> g_lastWorkspaces;
int g_loaderCalls = 0;
long g_loaderOffset = -1;
std::vector<std::string> g_definitionWords;

void Capture(const char *text) { g_printed.push_back(text); }

void WriteFile(const std::string &path, const std::string &text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// The Definition statement of a table file: its words are collected and one word of the
// definition block counts the statements.
int DefinitionHandler(int) {
  DefinitionBlock()[0] += 1;
  NextToken();
  while (CurrentToken()) {
    char text[64];
    TokenText(CurrentToken(), text, sizeof text);
    g_definitionWords.push_back(text);
    NextToken();
  }
  return 1;
}

std::int16_t *g_seenVersion = nullptr;
int RecordSyntaxVersion(int) {
  if (g_seenVersion) *g_seenVersion = SyntaxVersion();
  NextToken();
  return 1;
}

class StatementFileRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    g_printed.clear();
    g_lastWorkspaces.clear();
    g_definitionWords.clear();
    g_loaderCalls = 0;
    g_loaderOffset = -1;
    previousSink_ = SetMessageWindowSink(Capture);
    oldDefinition_ = RegisterStatementHandler(kDispatchMain, kKwDefinition, DefinitionHandler);
    StatementFileHooks hooks;
    hooks.setLastWorkspace = [](const char *path) { g_lastWorkspaces.push_back(path); };
    hooks.loadAndRun = [](int file, std::uint16_t, const char *) {
      ++g_loaderCalls;
      g_loaderOffset = VFileStreamTell(file);
      return 1;
    };
    SetStatementFileHooks(hooks);
    ClearErrors();
    SetErrorReportMode(2);
    dir_ = cvtest::TempDir() + "/";
  }
  void TearDown() override {
    SetMessageWindowSink(previousSink_);
    RegisterStatementHandler(kDispatchMain, kKwDefinition, oldDefinition_);
    SetStatementFileHooks(StatementFileHooks{});
    FreeStatementVariables();
    ClearErrors();
    SetErrorReportMode(1);
    cvtest::TakeShownMessages();
  }
  int RunFile(const std::string &name, const std::string &text) {
    WriteFile(dir_ + name, text);
    ClearErrors();
    return RunWorkspaceFile((dir_ + name).c_str(), 0, nullptr, 0);
  }
  static std::vector<unsigned> Ids() {
    std::vector<unsigned> ids;
    ErrorStack *s = GetErrorStack();
    for (int i = 0; i < s->postCount && i < kErrorEntries; ++i) ids.push_back(s->entries[i].id);
    return ids;
  }
  static std::string AllErrors() {
    char text[4096] = "";
    FetchErrorText(1, text, sizeof text);
    return text;
  }
  std::string dir_;
  MessageWindowSink previousSink_ = nullptr;
  StatementHandler oldDefinition_ = nullptr;
};

TEST_F(StatementFileRunner, WorkspaceRunsItsStatements) {
  ASSERT_EQ(RunFile("simple.wor",
                    "!Workspace\n!Version 950\n!Charset WindowsLatin1\n"
                    "Dim x As Integer\nx = 2 + 3\nPrint x * 10\n"),
            1)
      << AllErrors();
  EXPECT_EQ(g_printed, (std::vector<std::string>{"50"}));
  ASSERT_EQ(g_lastWorkspaces.size(), 1u);
  EXPECT_NE(g_lastWorkspaces[0].find("simple.wor"), std::string::npos);
  EXPECT_EQ(WorkspaceNestingLevel(), 0);
}

TEST_F(StatementFileRunner, HeaderWordsIgnoreCaseAndCharsetIsOptional) {
  ASSERT_EQ(RunFile("lower.wor", "!WORKSPACE\r\n!version 700\r\nPrint \"ok\"\r\n"), 1)
      << AllErrors();
  EXPECT_EQ(g_printed, (std::vector<std::string>{"ok"}));
}

TEST_F(StatementFileRunner, NewerVersionsAreRefused) {
  EXPECT_EQ(RunFile("new.wor", "!Workspace\n!Version 951\nPrint 1\n"), 0);
  ASSERT_FALSE(Ids().empty());
  EXPECT_EQ(Ids()[0], kMsgNewerWorkspace);
  EXPECT_NE(AllErrors().find("9.51"), std::string::npos) << AllErrors();
  EXPECT_TRUE(g_printed.empty());
  // A version that did not run leaves no syntax version behind: statements typed next
  // run as the current language.
  std::int16_t seen = 0;
  g_seenVersion = &seen;
  StatementHandler old = RegisterStatementHandler(kDispatchMain, kKwBeep, RecordSyntaxVersion);
  for (const char *text : {"!Workspace\n!Version 951\nBeep\n",
                           "!Workspace\n!Version 120\n!Charset Klingon\nBeep\n"}) {
    EXPECT_EQ(RunFile("refused.wor", text), 0) << text;
    seen = 0;
    ClearErrors();
    EXPECT_EQ(RunStatementQuiet("Beep", 0), 1);
    EXPECT_EQ(seen, kCurrentSyntaxVersion) << text;
  }
  // ... while a workspace that runs has its own version.
  EXPECT_EQ(RunFile("old.wor", "!Workspace\n!Version 120\nBeep\n"), 1) << AllErrors();
  EXPECT_EQ(seen, 120);
  RegisterStatementHandler(kDispatchMain, kKwBeep, old);
  g_seenVersion = nullptr;
}

TEST_F(StatementFileRunner, BadHeaders) {
  struct Case {
    const char *text;
    unsigned message;
  } cases[] = {
      {"", kMsgBadHeaderLines},
      {"!Workspace\n", kMsgBadHeaderLines},
      {"!Workspace\nPrint 1\n", kMsgBadHeaderLines},
      {"!Workspace\n!Version\nPrint 1\n", kMsgBadHeaderLines},
      {"!Workspace\n!Version -3\nPrint 1\n", kMsgBadHeaderLines},
      {"!Workspace\n!Version 99999999999\nPrint 1\n", kMsgBadHeaderLines},
      {"Print 1\n!Version 950\n", kMsgBadHeaderLines},
      {"!table\n!version 300\n", kMsgBadHeaderLines},  // a table file needs a table
      {"!Workspace\n!Version 950\n!Charset Klingon\nPrint 1\n", kMsgUnknownCharset},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RunFile("bad.wor", c.text), 0) << c.text;
    ASSERT_FALSE(Ids().empty()) << c.text;
    EXPECT_EQ(Ids()[0], c.message) << c.text;
  }
  EXPECT_TRUE(g_printed.empty());
}

TEST_F(StatementFileRunner, CharsetLineConvertsTheTexts) {
  // "Café" written in the Macintosh character set: é is 0x8E there.
  ASSERT_EQ(RunFile("mac.wor", "!Workspace\n!Version 950\n!Charset MacRoman\nPrint \"Caf\x8e\"\n"),
            1)
      << AllErrors();
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0], "Caf\xe9");  // WindowsLatin1 inside the system
}

// A file included by a statement file is in the including file's character set (its own
// byte-order mark aside): a UTF-8 workspace's included lines came in as the system set,
// and "Grüße" reached the statements as "GrÃ¼ÃŸe".
TEST_F(StatementFileRunner, AnIncludedFileTakesTheCharsetOfTheIncludingFile) {
  struct Case {
    const char *set;            // the including file's charset line
    std::string included;       // the text the included file holds
    const char *printed;        // in the system set (WindowsLatin1)
  } cases[] = {
      {"UTF-8", "Print \"Gr\xc3\xbc\xc3\x9f\x65\"\n", "Gr\xfc\xdf\x65"},
      {"WindowsLatin1", "Print \"Gr\xfc\xdf\x65\"\n", "Gr\xfc\xdf\x65"},
      {"MacRoman", "Print \"Caf\x8e\"\n", "Caf\xe9"},
      {"WindowsLatin1", "\xef\xbb\xbfPrint \"Caf\xc3\xa9\"\n", "Caf\xe9"},  // its own mark
  };
  for (const Case &c : cases) {
    g_printed.clear();
    WriteFile(dir_ + "included.txt", c.included);
    ASSERT_EQ(RunFile("including.wor", std::string("!Workspace\n!Version 950\n!Charset ") + c.set +
                                          "\nInclude \"included.txt\"\nPrint \"after\"\n"),
              1)
        << c.set << ": " << AllErrors();
    EXPECT_EQ(g_printed, (std::vector<std::string>{c.printed, "after"})) << c.set;
  }
}

// A file saved by a Windows editor begins with the UTF-8 byte-order mark: the mark is no
// part of the first header line, and the texts are UTF-8 whatever charset line follows.
TEST_F(StatementFileRunner, ByteOrderMarkMeansUtf8) {
  const std::string bom = "\xef\xbb\xbf";
  struct Case {
    const char *name;
    std::string text;
    const char *printed;
  } cases[] = {
      {"bom.wor", bom + "!Workspace\r\n!Version 950\r\nPrint \"Caf\xc3\xa9\"\r\n", "Caf\xe9"},
      {"bomlatin.wor", bom + "!Workspace\n!Version 950\n!Charset WindowsLatin1\nPrint \"Caf\xc3\xa9\"\n",
       "Caf\xe9"},
      {"bomascii.wor", bom + "!workspace\n!version 700\nPrint \"ok\"\n", "ok"},
      // Only the mark at the very start is one.
      {"nobom.wor", "!Workspace\n!Version 950\n!Charset WindowsLatin1\nPrint \"Caf\xe9\"\n", "Caf\xe9"},
  };
  for (const Case &c : cases) {
    g_printed.clear();
    ASSERT_EQ(RunFile(c.name, c.text), 1) << c.name << ": " << AllErrors();
    EXPECT_EQ(g_printed, (std::vector<std::string>{c.printed})) << c.name;
  }
  // Errors still count the lines from the first.
  EXPECT_EQ(RunFile("bomerror.wor", bom + "!Workspace\n!Version 950\nPrint 1\nError 9999\n"), 0);
  EXPECT_NE(AllErrors().find("bomerror.wor:4) "), std::string::npos) << AllErrors();
  // A mark in the middle of the first line is no header.
  EXPECT_EQ(RunFile("midbom.wor", "!" + bom + "Workspace\n!Version 950\nPrint 1\n"), 0);
  ASSERT_FALSE(Ids().empty());
  EXPECT_EQ(Ids()[0], kMsgBadHeaderLines);
}

// The statement an error shows is its text as written, at most as long as the error's
// place holds: a text cut there ends in "...", after a whole character (never half of a
// double-byte one), and a text that fits is shown as it is.
TEST_F(StatementFileRunner, TheStatementAnErrorShowsSaysWhenItWasCut) {
  const std::string head = "Print nosuchvar + \"";
  // Shift-JIS pairs after an even number of single bytes: a cut at an odd length falls
  // inside a pair.
  std::string pairs;
  for (int i = 0; i < 120; ++i) pairs += "\x83\x40";
  struct Case {
    const char *name;
    std::string statement;  // its lines, as the file holds them
    std::string shown;      // what the error shows
    int charset;
  } cases[] = {
      {"short.wor", head + "abc\"", head + "abc\"", kCharsetWindowsLatin1},
      // 199 bytes fit whole; 200 do not.
      {"fits.wor", head + std::string(179, 'a') + "\"", head + std::string(179, 'a') + "\"", kCharsetWindowsLatin1},
      {"line.wor", head + std::string(180, 'a') + "\"", head + std::string(180, 'a') + "...", kCharsetWindowsLatin1},
      // Lines joined past the text's room.
      {"lines.wor", head + std::string(150, 'a') + "\"\n  + \"" + std::string(150, 'b') + "\"",
       head + std::string(150, 'a') + "\" + \"" + std::string(78, 'b') + "...", kCharsetWindowsLatin1},
      {"joined.wor", head + "a\"\n  + \"b\"", head + "a\" + \"b\"", kCharsetWindowsLatin1},
      {"pairs.wor", head + "x" + pairs + "\"", head + "x" + pairs.substr(0, 178) + "...", kCharsetWindowsJapanese},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SelectSystemCharset(c.charset));
    const std::string set = c.charset == kCharsetWindowsJapanese ? "WindowsJapanese" : "WindowsLatin1";
    const int ran = RunFile(c.name, "!Workspace\n!Version 950\n!Charset " + set + "\n" + c.statement + "\nPrint 2\n");
    const std::vector<cvtest::PostedError> posted = cvtest::PostedErrors();
    SelectSystemCharset(kCharsetWindowsLatin1);
    EXPECT_EQ(ran, 0);
    std::string shown = "(none)";
    for (const cvtest::PostedError &e : posted)
      if (e.id == 40233) shown = e.arg1;
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(StatementFileRunner, ErrorsCarryTheFileAndLine) {
  EXPECT_EQ(RunFile("broken.wor", "!Workspace\n!Version 950\nPrint 1\n\nDim c(3) As Integer\nPrint 2\n"),
            0);
  std::string errors = AllErrors();
  EXPECT_NE(errors.find("broken.wor:5) "), std::string::npos) << "[" << errors << "]";
  std::vector<unsigned> ids = Ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), kMsgStatementFileFailed), ids.end());
  // The file is checked whole before it runs: nothing of it ran.
  EXPECT_TRUE(g_printed.empty());
}

// The lines of a statement file are numbered from its first line: every header line
// read before the statements counts, whichever of the optional ones are there.
TEST_F(StatementFileRunner, ErrorLinesCountEveryHeaderLine) {
  struct Case {
    const char *name;
    const char *text;
    const char *where;
  } cases[] = {
      {"plain.wor", "!Workspace\n!Version 950\nPrint 1\nError 9999\n", "plain.wor:4) "},
      {"charset.wor", "!Workspace\n!Version 950\n!Charset WindowsLatin1\nPrint 1\nError 9999\n",
       "charset.wor:5) "},
      {"crlf.wor", "!Workspace\r\n!Version 950\r\n!charset Neutral\r\nError 9999\r\n",
       "crlf.wor:4) "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RunFile(c.name, c.text), 0) << c.name;
    std::string errors = AllErrors();
    EXPECT_NE(errors.find(c.where), std::string::npos) << "[" << errors << "]";
  }
}

TEST_F(StatementFileRunner, ErrorsNameTheLineOfTheFailingStatement) {
  // An expression reads one token past its end; at the end of a line that token is on a
  // later line, or back in the including file.
  WriteFile(dir_ + "tail.lx", "Print 1\nError 9999\n");
  struct Case {
    const char *name;
    const char *text;
    const char *where;
  } cases[] = {
      {"next.wor", "!Workspace\n!Version 950\nPrint 1\nPrint 2\nError 9999\nPrint 3\n",
       "next.wor:5) "},
      {"gap.wor", "!Workspace\n!Version 950\nError 9999\n\n' a comment\n\nPrint 3\n",
       "gap.wor:3) "},
      {"include.wor", "!Workspace\n!Version 950\nInclude \"tail.lx\"\nPrint 3\n",
       "tail.lx:2) "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(RunFile(c.name, c.text), 0) << c.name;
    std::string errors = AllErrors();
    EXPECT_NE(errors.find(c.where), std::string::npos) << "[" << errors << "]";
  }
}

TEST_F(StatementFileRunner, IncludeAndNestedWorkspaces) {
  WriteFile(dir_ + "part.lx", "Print \"included\"\n");
  WriteFile(dir_ + "inner.wor", "!Workspace\n!Version 950\nPrint \"inner\"\n");
  ASSERT_EQ(RunFile("outer.wor",
                    "!Workspace\n!Version 950\nInclude \"part.lx\"\n"
                    "Run Application \"inner.wor\"\nPrint \"outer\"\n"),
            1)
      << AllErrors();
  EXPECT_EQ(g_printed, (std::vector<std::string>{"included", "inner", "outer"}));
}

TEST_F(StatementFileRunner, AWorkspaceCannotRunItselfAgain) {
  EXPECT_EQ(RunFile("self.wor", "!Workspace\n!Version 950\nRun Application \"self.wor\"\n"), 0);
  std::vector<unsigned> ids = Ids();
  EXPECT_NE(std::find(ids.begin(), ids.end(), kMsgFileOpenElsewhere), ids.end());
}

// A device, a pipe or a folder named as a statement file is refused at once: reading it
// would never end (or never start).
TEST_F(StatementFileRunner, OnlyRegularFilesRun) {
  std::string fifo = dir_ + "pipe.wor";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string device = dir_ + "zero.wor";
  ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
  std::string folder = dir_ + "folder.wor";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const std::string &path : {fifo, device, folder}) {
    ClearErrors();
    EXPECT_EQ(RunWorkspaceFile(path.c_str(), 0, nullptr, 0), 0) << path;
    ASSERT_FALSE(Ids().empty()) << path;
    EXPECT_EQ(Ids()[0], kMsgNotRegularFile) << path;
  }
  // A link to a regular file is a regular file.
  WriteFile(dir_ + "target.wor", "!Workspace\n!Version 950\nPrint \"linked\"\n");
  ASSERT_EQ(::symlink((dir_ + "target.wor").c_str(), (dir_ + "link.wor").c_str()), 0);
  ClearErrors();
  EXPECT_EQ(RunWorkspaceFile((dir_ + "link.wor").c_str(), 0, nullptr, 0), 1) << AllErrors();
  EXPECT_EQ(g_printed, (std::vector<std::string>{"linked"}));
}

// A zero byte in a header line is no header line, and never swallows the lines after it.
TEST_F(StatementFileRunner, ZeroBytesInTheFile) {
  static const char kInHeader[] = "!Workspace\n!Version 950\0junk\nPrint 1\n";
  EXPECT_EQ(RunFile("zh.wor", std::string(kInHeader, sizeof kInHeader - 1)), 0);
  EXPECT_TRUE(HasError(kMsgBadHeaderLines));
  // The statement before the damaged line reads into it (an expression looks one token
  // ahead) and fails with it; the file is checked whole before it runs, so none of the
  // statements before ran.
  static const char kInStatement[] =
      "!Workspace\n!Version 950\nPrint 1\nPrint 2\nPrint 3\0 + 3\nPrint 4\n";
  EXPECT_EQ(RunFile("zs.wor", std::string(kInStatement, sizeof kInStatement - 1)), 0);
  EXPECT_NE(AllErrors().find("zs.wor:5) "), std::string::npos) << AllErrors();
  EXPECT_TRUE(HasError(kMsgLineHasZeroByte));
  EXPECT_TRUE(g_printed.empty());
}

TEST_F(StatementFileRunner, StartupWorkspaceIsNotRemembered) {
  ASSERT_EQ(RunFile("STARTUP.WOR", "!Workspace\n!Version 950\n"), 1) << AllErrors();
  ASSERT_EQ(RunFile("corvane.wor", "!Workspace\n!Version 950\n"), 1) << AllErrors();
  EXPECT_TRUE(g_lastWorkspaces.empty());
}

TEST_F(StatementFileRunner, FileNotFoundIgnoringCase) {
  WriteFile(dir_ + "Mixed.WOR", "!Workspace\n!Version 950\nPrint \"found\"\n");
  ClearErrors();
  ASSERT_EQ(RunWorkspaceFile((dir_ + "mixed.wor").c_str(), 0, nullptr, 0), 1) << AllErrors();
  EXPECT_EQ(g_printed, (std::vector<std::string>{"found"}));
  ClearErrors();
  EXPECT_EQ(RunWorkspaceFile((dir_ + "absent.wor").c_str(), 0, nullptr, 0), 0);
  EXPECT_FALSE(Ids().empty());
}

TEST_F(StatementFileRunner, ProgramFilesGoToTheLoader) {
  std::string header = std::string(LoadResString(kResProgramHeader)) + "\n!Version 950\n";
  std::string binary(512, '\0');
  ASSERT_EQ(RunFile("tool.lxx", header + binary), 1) << AllErrors();
  EXPECT_EQ(g_loaderCalls, 1);
  EXPECT_EQ(g_loaderOffset, 256);  // the binary part, whatever the header's length
  EXPECT_EQ(RunFile("newer.lxx", std::string(LoadResString(kResProgramHeader)) +
                                     "\n!Version 1200\n" + binary),
            0);
  EXPECT_EQ(Ids()[0], kMsgNewerWorkspace);
  EXPECT_EQ(g_loaderCalls, 1);
  SetStatementFileHooks(StatementFileHooks{});
  EXPECT_EQ(RunFile("tool.lxx", header + binary), 0);
  EXPECT_EQ(Ids()[0], kMsgProgramLoaderMissing);
}

class TableDefinition : public StatementFileRunner {
 protected:
  int RunTable(const std::string &path, StatementFileTable *table) {
    int file = NewVFileHandle(path.c_str(), kKindTable);
    if (file < kVFileFirstHandle) return -1;
    *table = StatementFileTable{};
    table->file = file;
    std::snprintf(table->name, sizeof table->name, "%s", "world");
    ClearErrors();
    int ok = RunWorkspaceFile(nullptr, 0, table, 0);
    VFileClose(file);
    VFileFree(file);
    return ok;
  }
};

TEST_F(TableDefinition, ErrorLinesCountEveryHeaderLine) {
  struct Case {
    const char *header;
    int line;  // of the failing statement
  } cases[] = {
      {"!table\n!version 900\n", 3},
      {"!table\n!version 900\n!charset WindowsLatin1\n", 4},
      {"!table\n!version 900\n!readentire_version 900\n", 4},
      {"!table\n!version 900\n!charset WindowsLatin1\n!readentire_version 900\n"
       "!edit_version 900\n",
       6},
  };
  int n = 0;
  for (const Case &c : cases) {
    std::string name = "lines" + std::to_string(n++) + ".tab";
    WriteFile(dir_ + name, std::string(c.header) + "Error 9999\nDefinition Table\n");
    StatementFileTable table{};
    EXPECT_EQ(RunTable(dir_ + name, &table), 0) << c.header;
    std::string where = name + ":" + std::to_string(c.line) + ") ";
    EXPECT_NE(AllErrors().find(where), std::string::npos) << where << " [" << AllErrors() << "]";
  }
}

TEST_F(TableDefinition, RealTableFile) {
  StatementFileTable table{};
  ASSERT_EQ(RunTable(cvtest::FixturePath("world/countries.tab"), &table), 1) << AllErrors();
  EXPECT_EQ(table.version, 900);
  EXPECT_EQ(table.editVersion, 900);
  EXPECT_EQ(table.readOnly, 0);
  EXPECT_EQ(table.definition[0], 1);  // the definition block came back
  ASSERT_GE(g_definitionWords.size(), 3u);
  EXPECT_EQ(g_definitionWords[0], "table");
}

TEST_F(TableDefinition, VersionsOfReadingAndEditing) {
  std::string body = "Definition Table\n  Type NATIVE Charset \"WindowsLatin1\"\n";
  WriteFile(dir_ + "edit.tab", "!table\n!version 900\n!charset WindowsLatin1\n"
                               "!edit_version 1000\n" + body);
  StatementFileTable table{};
  ASSERT_EQ(RunTable(dir_ + "edit.tab", &table), 1) << AllErrors();
  EXPECT_EQ(table.readOnly, 1);
  EXPECT_EQ(table.editVersion, 1000);
  EXPECT_NE(cvtest::TakeShownMessages().find("10.0"), std::string::npos);

  WriteFile(dir_ + "read.tab", "!table\n!version 900\n!readentire_version 1100\n" + body);
  ASSERT_EQ(RunTable(dir_ + "read.tab", &table), 1) << AllErrors();
  EXPECT_EQ(table.readEntireVersion, 1100);
  EXPECT_EQ(table.editVersion, 1100);
  EXPECT_NE(cvtest::TakeShownMessages().find("11.0"), std::string::npos);

  WriteFile(dir_ + "newer.tab", "!table\n!version 1000\n" + body);
  EXPECT_EQ(RunTable(dir_ + "newer.tab", &table), 0);
  EXPECT_EQ(Ids()[0], kMsgNewerTable);
  EXPECT_NE(AllErrors().find("world"), std::string::npos);

  WriteFile(dir_ + "old.tab", "!table\n!version 100\nDefinition Table\n");
  EXPECT_EQ(RunTable(dir_ + "old.tab", &table), 0);
  EXPECT_EQ(table.oldFormat, 1);
  EXPECT_EQ(Ids()[0], kMsgOldTableReaderMissing);
}

TEST(SameFile, FullPathsDecide) {
  std::string dir = cvtest::TempDir() + "/same";
  ASSERT_EQ(system(("mkdir -p '" + dir + "/one' '" + dir + "/two'").c_str()), 0);
  WriteFile(dir + "/one/a.wor", "x");
  WriteFile(dir + "/two/a.wor", "y");
  EXPECT_EQ(IsSameFile((dir + "/one/a.wor").c_str(), (dir + "/two/a.wor").c_str()), 0);
  EXPECT_EQ(IsSameFile((dir + "/one/a.wor").c_str(), (dir + "/one/../one/./a.wor").c_str()), 1);
  EXPECT_EQ(IsSameFile((dir + "/one/a.wor").c_str(), (dir + "\\one\\a.wor").c_str()), 1);
  EXPECT_EQ(IsSameFile((dir + "/one/missing.wor").c_str(), (dir + "/one/MISSING.wor").c_str()),
            1);
  EXPECT_EQ(IsSameFile("", "a"), 0);
  char text[16];
  FormatVersionNumber(text, sizeof text, 951);
  EXPECT_STREQ(text, "9.51");
  FormatVersionNumber(text, sizeof text, 1000);
  EXPECT_STREQ(text, "10.0");
}

}  // namespace statement_file_runner_test
}  // namespace
