// The file, folder and DDE functions: path parts in old and new programs, FileExists on
// real files, temporary names, the system's and the desktop's folders, the known support
// files, the open and save dialogs (answered by scripts, cancelled, refused), the state
// of a program's open files, and DDE through a stand-in conversation layer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "language/builtins/builtin_table.h"
#include "foundation/error_stack.h"
#include "language/expressions/expression.h"
#include "dialogs/file_dialogs.h"
#include "language/interpreter/interpreter.h"
#include "foundation/message_ids.h"
#include "lxx_assembler_support.h"
#include "foundation/memory_handle.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "platform/framework/framework.h"
#include "platform/framework/fw_dialogs.h"
#include "language/programs/programs.h"
#include "language/statements/statement_files.h"
#include "test_support.h"
#include "foundation/value.h"

namespace {
namespace file_functions_test {

using namespace cv;

struct Result {
  Value v{};
  int ok = 0;
  ~Result() { FreeValue(&v); }
  std::string Text() const {
    char buffer[1024];
    ValueToText(&v, buffer, sizeof buffer, -1);
    return buffer;
  }
};

void Eval(const std::string &text, Result *r) {
  MemHandle code = ParseExpressionText(text.c_str(), 0);
  ASSERT_NE(code, nullptr) << text;
  r->ok = EvaluateExpression(static_cast<ExpressionCode *>(code), &r->v);
  ffree2(&code);
}

std::string Quoted(const std::string &s) { return "\"" + s + "\""; }

std::string ErrorsText() {
  char text[1024] = "";
  FetchErrorText(1, text, sizeof text);
  return text;
}

class FileFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    InitUserFolders();
    ClearErrors();
    ClearScriptedDialogs();
  }
  void TearDown() override {
    SetSyntaxVersion(kCurrentSyntaxVersion);
    SetUserInterfaceSuppressed(false);
    SetDdeClientHooks(DdeClientHooks{});
    ClearScriptedDialogs();
    EndAllPrograms();
  }
};

TEST_F(FileFunctions, PathPartsInOldAndNewPrograms) {
  struct Case {
    std::int16_t version;
    const char *expression, *result;
  } cases[] = {
      {250, R"(PathToDirectory$("C:\DATA\X.TAB"))", R"(C:\DATA)"},
      {250, R"(PathToDirectory$("C:\X.TAB"))", R"(C:\)"},
      {250, R"(PathToDirectory$("/srv/maps/x.tab"))", "/srv/maps"},
      {250, R"(PathToDirectory$("/x.tab"))", "/"},
      {300, R"(PathToDirectory$("C:\DATA\X.TAB"))", R"(C:\DATA\)"},
      {9999, R"(PathToDirectory$("/srv/maps/x.tab"))", "/srv/maps/"},
      {9999, R"(PathToDirectory$("x.tab"))", ""},
      {9999, R"(PathToDirectory$("C:x.tab"))", "C:"},
      {9999, R"(PathToFileName$("C:\DATA\X.TAB"))", "X.TAB"},
      {9999, R"(PathToFileName$("/srv/maps/roads.2008.tab"))", "roads.2008.tab"},
      {9999, R"(PathToFileName$("/srv/maps/"))", ""},
      {9999, R"(PathToTableName$("/srv/maps/world cities.tab"))", "world_cities"},
      {9999, R"(PathToTableName$("C:\DATA\2008 roads.TAB"))", "_2008_roads"},
  };
  for (const Case &c : cases) {
    SetSyntaxVersion(c.version);
    Result r;
    Eval(c.expression, &r);
    ASSERT_TRUE(r.ok) << c.expression;
    EXPECT_EQ(r.v.tag, static_cast<unsigned>(kTagChar));
    EXPECT_EQ(r.Text(), c.result) << c.expression << " at version " << c.version;
  }
  SetSyntaxVersion(kCurrentSyntaxVersion);
  Result bad;
  Eval("PathToFileName$(12)", &bad);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(HasError(305));
}

TEST_F(FileFunctions, FileExistsOnRealFilesOnly) {
  std::string tab = cvtest::FixturePath("world/countries.tab");
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {tab, true},
      // No extension is applied, and a folder is no file.
      {tab.substr(0, tab.size() - 4), false},
      {cvtest::FixturePath("world"), false},
      {cvtest::TempDir() + "/nothing-here.tab", false},
      {"", false},
  };
  for (const Case &c : cases) {
    Result r;
    Eval("FileExists(" + Quoted(c.path) + ")", &r);
    ASSERT_TRUE(r.ok) << c.path;
    EXPECT_EQ(r.v.tag, static_cast<unsigned>(kTagLogical));
    EXPECT_EQ(ValueToBool(&r.v) != 0, c.exists) << c.path;
  }
}

TEST_F(FileFunctions, TemporaryNamesInAFolderThatExists) {
  Result r;
  Eval("TempFileName$(" + Quoted(cvtest::TempDir()) + ")", &r);
  ASSERT_TRUE(r.ok) << ErrorsText();
  std::string made = r.Text();
  EXPECT_EQ(made.rfind(cvtest::TempDir() + "/~MAP", 0), 0u) << made;
  EXPECT_EQ(made.substr(made.size() - 4), ".TMP");
  struct stat st;
  EXPECT_EQ(::stat(made.c_str(), &st), 0) << "the name is reserved by creating the file";
  Result second;
  Eval("TempFileName$(" + Quoted(cvtest::TempDir()) + ")", &second);
  EXPECT_NE(second.Text(), made);
  // An empty folder: the system's temporary folder.
  Result empty;
  Eval(R"(TempFileName$(""))", &empty);
  ASSERT_TRUE(empty.ok);
  EXPECT_EQ(empty.Text().rfind(GetTempFolder(), 0), 0u);
  ::unlink(made.c_str());
  ::unlink(second.Text().c_str());
  ::unlink(empty.Text().c_str());

  ClearErrors();
  Result missing;
  Eval("TempFileName$(" + Quoted(cvtest::TempDir() + "/no/such/folder") + ")", &missing);
  EXPECT_FALSE(missing.ok);
  EXPECT_TRUE(HasError(kMsgTempFolderRefused));
}

TEST_F(FileFunctions, FoldersOfTheSystemAndTheDesktop) {
  char version[260];
  ASSERT_TRUE(GetFolderPath(kFolderVersionData, version, sizeof version));
  std::string v = version;
  Result own;
  Eval("GetFolderPath$(-1)", &own);
  ASSERT_TRUE(own.ok);
  EXPECT_EQ(own.Text() + "/", v);
  EXPECT_NE(v.find("Corvane/Corvane/Velstar/950"), std::string::npos);
  Result product;
  Eval("GetFolderPath$(-3)", &product);
  EXPECT_EQ(product.Text(), cvtest::TempDir() + "/data/Corvane/Corvane");
  // The user's profile (40) is the home folder; documents (5) the documents folder.
  Result profile;
  Eval("GetFolderPath$(40)", &profile);
  EXPECT_EQ(profile.Text(), cvtest::TempDir());
  Result documents;
  Eval("GetFolderPath$(5)", &documents);
  EXPECT_EQ(documents.Text(), cvtest::TempDir() + "/documents");
  ClearErrors();
  Result unknown;
  Eval("GetFolderPath$(4242)", &unknown);
  EXPECT_FALSE(unknown.ok);
  EXPECT_TRUE(HasError(kMsgNoSpecialFolder));
}

TEST_F(FileFunctions, KnownSupportFilesBySlot) {
  SetKnownFolder(5, "/opt/corvane/MAPINFOW.ABB");
  Result r;
  Eval("LocateFile$(5)", &r);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.Text(), "/opt/corvane/MAPINFOW.ABB");
  SetKnownFolder(5, "");
  for (const char *bad : {"LocateFile$(16)", "LocateFile$(-1)"}) {
    ClearErrors();
    Result out;
    Eval(bad, &out);
    EXPECT_FALSE(out.ok) << bad;
    EXPECT_TRUE(HasError(644)) << bad;
  }
}

TEST_F(FileFunctions, DialogTypesNameTheirFileKind) {
  struct Case {
    const char *type;
    int kind;
  } cases[] = {{"TAB", 1}, {".TAB", 1}, {"*.TAB", 1}, {"tab", 1}, {"*.txt", 4}, {"WOR", 3},
               {"LXX", 16}, {"clr", 43}, {"XYZ", 36}, {"", 36}};
  for (const Case &c : cases) EXPECT_EQ(FileKindOfTypeText(c.type), c.kind) << c.type;
}

TEST_F(FileFunctions, FileDialogsAnsweredCancelledAndRefused) {
  std::string tab = cvtest::FixturePath("world/countries.tab");
  PushScriptedDialog({0, {FwType(1152, tab), FwPress(1)}});
  Result chosen;
  Eval(R"(FileOpenDlg("", "", "", "Open a table"))", &chosen);
  ASSERT_TRUE(chosen.ok) << ErrorsText();
  EXPECT_EQ(chosen.Text(), std::filesystem::path(tab).lexically_normal().string());

  // Cancelled: the empty text, and no failure.
  PushScriptedDialog({0, {FwPress(2)}});
  Result cancelled;
  Eval("FileSaveAsDlg(" + Quoted(cvtest::TempDir()) + R"(, "out.txt", "TXT", "Save"))", &cancelled);
  EXPECT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.Text(), "");

  // With dialogs suppressed nobody can answer: cancelled, and the suppression's own
  // message is not left as the program's error.
  SetUserInterfaceSuppressed(true);
  ClearErrors();
  Result suppressed;
  Eval(R"(FileOpenDlg("", "", "TAB", "Open"))", &suppressed);
  EXPECT_TRUE(suppressed.ok);
  EXPECT_EQ(suppressed.Text(), "");
  EXPECT_EQ(GetLastErrorCode(), 0);
  SetUserInterfaceSuppressed(false);

  ClearErrors();
  Result bad;
  Eval(R"(FileOpenDlg("", "", 3, "Open"))", &bad);
  EXPECT_FALSE(bad.ok);
  EXPECT_TRUE(HasError(305));
}

// The dialogs answer the full path of the file, whatever the folder they started in: a
// name typed into the current folder is made full, a name typed in another letter case
// is the file that is there, and a name saved without an extension takes the type's.
TEST_F(FileFunctions, FileDialogsAnswerFullPaths) {
  const std::string folder = cvtest::FreshFolder("dialog-paths");
  cvtest::WriteWhole(folder + "/places.tab", "!table\n");
  char real[4096] = "", before[4096] = "";
  ASSERT_NE(realpath(folder.c_str(), real), nullptr);
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  struct Case {
    const char *call, *typed, *answer;
  } cases[] = {
      {R"(FileOpenDlg("", "", "TAB", "Open"))", "places.tab", "/places.tab"},
      {R"(FileOpenDlg("", "", "TAB", "Open"))", "PLACES.TAB", "/places.tab"},
      {R"(FileSaveAsDlg("", "", "TXT", "Save"))", "out", "/out.txt"},
      {R"(FileSaveAsDlg("", "", "TXT", "Save"))", "out.csv", "/out.csv"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.typed);
    PushScriptedDialog({0, {FwType(1152, c.typed), FwPress(1)}});
    Result r;
    Eval(c.call, &r);
    EXPECT_TRUE(r.ok) << ErrorsText();
    EXPECT_EQ(r.Text(), std::string(real) + c.answer);
  }
  ASSERT_EQ(chdir(before), 0);
}

// A program presets and locks controls of the open dialog by its help id (51 for tables):
// the value it gave is what the user accepts, and it comes back after the dialog's own
// handling changed it (a type chosen rewrites the name's extension). A value given alone
// is the user's to change. Hide also disables.
TEST_F(FileFunctions, AlteredOpenDialogKeepsWhatTheProgramLocked) {
  const std::string folder = cvtest::FreshFolder("dialog-alter");
  const std::string tab = folder + "/places.tab";
  cvtest::WriteWhole(tab, "!table\n");
  auto run = [&](const std::vector<FwScriptStep> &steps) {
    FwDialogScript script{0, steps};
    script.strict = true;
    PushScriptedDialog(script);
    Result r;
    Eval("FileOpenDlg(" + Quoted(folder) + R"(, "", "TAB", "Open"))", &r);
    EXPECT_TRUE(r.ok) << ErrorsText();
    return r.Text();
  };
  const std::string alter = "Alter CorvaneDialog 51 Control 1152 Value " + Quoted(tab);
  auto statement = [](const std::string &text) {
    EXPECT_EQ(RunStatementQuiet(text.c_str(), 0), 1) << text << ": " << ErrorsText();
  };
  statement(alter + ", Disable Control 1136 Hide");
  EXPECT_EQ(run({FwPress(1)}), tab);
  // The user can neither type into the disabled name nor choose in the hidden list.
  EXPECT_EQ(run({FwType(1152, "other.tab"), FwPress(1)}), "");
  EXPECT_EQ(run({FwSelect(1136, 1), FwPress(1)}), "");

  statement("Alter CorvaneDialog 51 Default");
  statement(alter + ", Disable");
  // Choosing "all files" makes the name "places.*"; the locked name comes back.
  EXPECT_EQ(run({FwSelect(1136, 1), FwPress(1)}), tab);

  statement("Alter CorvaneDialog 51 Default");
  statement(alter);
  EXPECT_EQ(run({FwPress(1)}), tab);
  // Not locked: the name keeps the extension of the type chosen, and no such file is
  // there (the dialog stays open, and the script ends it).
  EXPECT_EQ(run({FwSelect(1136, 1), FwPress(1)}), "");
  // Default: the dialog as it always was (its pattern names no file).
  statement("Alter CorvaneDialog 51 Default");
  EXPECT_EQ(run({FwPress(1)}), "");
  cvtest::TakeShownMessages();
}

// ---- The state of a program's files ------------------------------------------------------

std::vector<std::string> g_lines;
void Capture(const char *text) { g_lines.push_back(text); }

std::string Replace(std::string text, const std::string &from, const std::string &to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

int RunListing(const std::string &listing, std::string *output) {
  std::string path = cvtest::WriteProgram("state.lxx", Replace(listing, "DIR", cvtest::TempDir()));
  g_lines.clear();
  ClearErrors();
  MessageWindowSink previous = SetMessageWindowSink(Capture);
  int ok = RunStatementQuiet(("Run Application \"" + path + "\"").c_str(), 0);
  SetMessageWindowSink(previous);
  EndAllPrograms();
  output->clear();
  for (const std::string &l : g_lines) *output += l + "|";
  return ok;
}

// Ten bytes and a line end written; a binary read of four bytes; three records of 100
// bytes in a random file.
const char *kFileState = R"(
global N integer
global S char
proc Main
  code 252 kw:Open kw:File 253 "DIR/ten.txt" 255 kw:For kw:Output kw:As 253 #1 255 254
       252 kw:Print kw:# 253 #1 255 kw:, 253 "0123456789" 255 254
       252 kw:Close kw:File 253 #1 255 254
       252 kw:Open kw:File 253 "DIR/ten.txt" 255 kw:For kw:Binary kw:As 253 #2 255 254
       252 kw:Get 253 #2 255 kw:, 253 #1 255 kw:, G:N 254
       252 kw:Print 253 #2 245 fn:Seek 1 255 254
       252 kw:Print 253 #2 245 fn:LOF 1 255 254
       252 kw:Print 253 #2 #1 245 fn:FileAttr 2 255 254
       252 kw:Print 253 #2 245 fn:EOF 1 255 254
       252 kw:Open kw:File 253 "DIR/records.bin" 255 kw:For kw:Random kw:As 253 #3 255 kw:Len kw:= 253 #100 255 254
       252 kw:Put 253 #3 255 kw:, 253 #1 255 kw:, G:N 254
       252 kw:Put 253 #3 255 kw:, 253 #3 255 kw:, G:N 254
       252 kw:Print 253 #3 245 fn:Seek 1 255 254
       252 kw:Print 253 #3 245 fn:LOF 1 255 254
       252 kw:Print 253 #3 #1 245 fn:FileAttr 2 255 254
       252 kw:Print 253 #3 #2 245 fn:FileAttr 2 255 254
       252 kw:Print 253 245 fn:ApplicationDirectory$ 0 255 254
       252 kw:Print 253 #3 #3 245 fn:FileAttr 2 255 254
       248
endproc
)";

TEST_F(FileFunctions, StateOfTheFilesAProgramOpened) {
  std::string out;
  EXPECT_EQ(RunListing(kFileState, &out), 0);
  // Seek after four bytes is byte 5; after record 3 of 100 bytes it is record 4.
  EXPECT_EQ(out, "5|11|4|F|4|300|3|300|" + cvtest::TempDir() + "/|") << ErrorsText();
  // FileAttr's attribute 3 is out of range.
  EXPECT_TRUE(HasError(644));
  ::unlink((cvtest::TempDir() + "/ten.txt").c_str());
  ::unlink((cvtest::TempDir() + "/records.bin").c_str());
}

TEST_F(FileFunctions, FileStateOutsideProgramsAndForUnopenedNumbers) {
  for (const char *text : {"EOF(1)", "Seek(1)", "LOF(1)", "FileAttr(1, 1)"}) {
    ClearErrors();
    Result r;
    Eval(text, &r);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_TRUE(HasError(592)) << text;
  }
  Result dir;
  Eval("ApplicationDirectory$()", &dir);
  EXPECT_TRUE(dir.ok);
  EXPECT_EQ(dir.Text(), "");
  const char *listing = R"(
proc Main
  code 252 kw:Print 253 #7 245 fn:LOF 1 255 254 248
endproc
)";
  std::string out;
  EXPECT_EQ(RunListing(listing, &out), 0);
  EXPECT_TRUE(HasError(366));
}

// ---- DDE ------------------------------------------------------------------------------------

struct DdeCall {
  std::string service, topic, caller;
};
std::vector<DdeCall> g_dde;

int FakeInitiate(const char *service, const char *topic, const char *caller, std::int32_t *channel) {
  g_dde.push_back({service, topic, caller});
  if (std::string(service) == "Nobody") return 0;
  *channel = 7;
  return 1;
}

int FakeRequest(std::int32_t channel, const char *item, std::string *answer) {
  if (channel != 7) return 0;
  if (std::string(item) == "Silent") return -1;
  *answer = std::string("answer to ") + item;
  return 1;
}

TEST_F(FileFunctions, DdeWithoutAConversationLayerIsNotAvailable) {
  Result r;
  Eval(R"(DDEInitiate("Excel", "Sheet1"))", &r);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(HasError(kMsgFunctionNotAvailable));
  // The arguments are checked first.
  ClearErrors();
  Result bad;
  Eval(R"(DDEInitiate(1, "Sheet1"))", &bad);
  EXPECT_TRUE(HasError(305));
}

TEST_F(FileFunctions, DdeConversationsThroughTheHooks) {
  g_dde.clear();
  DdeClientHooks hooks;
  hooks.initiate = FakeInitiate;
  hooks.request = FakeRequest;
  SetDdeClientHooks(hooks);
  Result channel;
  Eval(R"(DDEInitiate("", ""))", &channel);
  ASSERT_TRUE(channel.ok);
  EXPECT_EQ(channel.Text(), "7");
  ASSERT_EQ(g_dde.size(), 1u);
  EXPECT_EQ(g_dde[0].service, "Corvane");
  EXPECT_EQ(g_dde[0].topic, "SYSTEM");
  EXPECT_EQ(g_dde[0].caller, "INTERPRET");

  Result refused;
  Eval(R"(DDEInitiate("Nobody", "Topics"))", &refused);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(HasError(697));

  struct Case {
    const char *expression;
    bool ok;
    unsigned error;
    const char *answer;
  } cases[] = {
      {R"(DDERequest$(7, "Topics"))", true, 0, "answer to Topics"},
      {R"(DDERequest$(8, "Topics"))", false, 696, ""},
      {R"(DDERequest$(7, "Silent"))", false, 698, ""},
      {R"(DDERequest$(7, 12))", false, 305, ""},
  };
  for (const Case &c : cases) {
    ClearErrors();
    Result r;
    Eval(c.expression, &r);
    EXPECT_EQ(r.ok != 0, c.ok) << c.expression;
    if (c.ok) EXPECT_EQ(r.Text(), c.answer);
    else EXPECT_TRUE(HasError(c.error)) << c.expression;
  }
}

}  // namespace file_functions_test
}  // namespace
