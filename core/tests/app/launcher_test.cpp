// The launcher as a user runs it: statements on standard input, documents on the
// command line, and the exit status that scripts rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app_support.h"
#include "test_support.h"

namespace {

using apptest::RunLauncher;

TEST(Launcher, PrintsWhatAStatementComputes) {
  auto r = RunLauncher("", "Print 1+2\n");
  EXPECT_EQ(r.out, "3\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Tables left open are closed at the end of input: the close walks the table list
// while it unlinks from it, which an optimised build once got wrong.
TEST(Launcher, TablesLeftOpenAreClosedAtTheEnd) {
  const std::string input = "Open Table \"" + cvtest::FixturePath("world/countries.tab") +
                            "\" As c ReadOnly\nOpen Table \"" +
                            cvtest::FixturePath("world/places.tab") +
                            "\" ReadOnly\nPrint NumTables()\n";
  auto r = RunLauncher("", input);
  EXPECT_EQ(r.out, "2\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Alterations of the application's dialogs outlive the programs that made them; the end
// of the session frees them (a sanitized build fails the run on anything left).
TEST(Launcher, DialogAlterationsAreFreedAtTheEnd) {
  auto r = RunLauncher("", "Alter CorvaneDialog 51 Control 1152 Value \"kept.tab\", Disable\n"
                           "Print \"altered\"\n");
  EXPECT_EQ(r.out, "altered\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Output that cannot be written fails the run: a script must not take a batch whose
// results were lost for a good one.
TEST(Launcher, OutputThatCannotBeWrittenFailsTheRun) {
  const std::string launcher = std::string(CV_BINARY_DIR) + "/bin/zodavozi";
  EXPECT_EQ(apptest::RunProgram(launcher, "", "Print 1\n", "", "", "/dev/null").status, 0);
  const auto r = apptest::RunProgram(launcher, "", "Print 1\n", "", "", "/dev/full");
  EXPECT_EQ(r.status, 1) << r.err;
  // And says why, on standard error.
  EXPECT_NE(r.err.find("Error: The standard output could not be written: "), std::string::npos) << r.err;
}

TEST(Launcher, AWrongStatementShowsItsErrorAndFailsTheRun) {
  auto r = RunLauncher("", "Print 2*3\nFrobnicate the map\nPrint \"after\"\n");
  // The lines after the wrong one still run, in order.
  EXPECT_EQ(r.out, "6\nafter\n");
  EXPECT_NE(r.err.find("Frobnicate"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}

// Two messages of one failure are two lines, and a lexer's error fails a batch.
TEST(Launcher, MessagesStandOnLinesOfTheirOwn) {
  auto r = RunLauncher("", "Print Nowhere\n");
  EXPECT_NE(r.status, 0);
  std::size_t name = r.err.find("Nowhere");
  ASSERT_NE(name, std::string::npos) << r.err;
  std::size_t lineEnd = r.err.find('\n', name);
  ASSERT_NE(lineEnd, std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" could not evaluate", lineEnd), std::string::npos) << r.err;
  EXPECT_EQ(r.err.substr(name, lineEnd - name).find("Print"), std::string::npos) << r.err;

  // A text in quotes left open: nothing of the line runs.
  r = RunLauncher("", "Print \"unterminated\n");
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("closing quote"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}

// A warning is told as a warning and fails nothing: a check that finds nothing, an
// operation that makes nothing (both were shown as errors and failed the run).
TEST(Launcher, AWarningIsShownAsAWarningAndTheRunSucceeds) {
  const std::string dir = cvtest::FreshFolder("launcher-warning");
  const std::string input =
      "Create Table t (n Integer) File \"" + dir + "/t.tab\"\n"
      "Create Map For t CoordSys Earth Projection 1, 104\n"
      "Insert Into t (n, obj) Values (1, CreateCircle(0, 0, 10))\n"
      "Insert Into t (n, obj) Values (2, CreateCircle(50, 50, 10))\n"
      "Commit Table t\n"
      "Objects Check From t Into Table t Overlap\n"
      "Select * From t\n"
      "Create Object As Intersect From Selection Into Table t\n"
      "Print TableInfo(t, 8)\n";
  auto r = RunLauncher("", input);
  EXPECT_EQ(r.out, "2\n");
  // In a batch run each names the line of the input it comes from.
  EXPECT_EQ(r.err, "Warning: (standard input:6) No overlaps, gaps or self-intersections were found.\n"
                   "Warning: (standard input:8) The operation produced no objects.\n");
  EXPECT_EQ(r.status, 0);
  // An error beside them still fails the run.
  r = RunLauncher("", input + "Frobnicate\n");
  EXPECT_NE(r.status, 0);
}

TEST(Launcher, HelpAndVersionStartNothing) {
  auto r = RunLauncher("--help", "Print 1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.rfind("Usage: zodavozi", 0), 0u) << r.out;
  // Every switch the launcher takes has its line.
  for (const char *part : {"standard input", "Exit status", "  --version ", "  --answers FILE\n", "  -nosplash ",
                           "  -server ", "  -noexec ", "  -Automation ", "  -Embedding ", "  -RegServer ",
                           "  -UnregServer ", "  -HelpDiag ", "  -CaptureDrawTime\n", "  -ShowFutureDialogs\n"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  EXPECT_EQ(r.out.find("\n1\n"), std::string::npos) << r.out;  // no statement ran

  r = RunLauncher("--version", "Print 1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Corvane 9.50\n");
  EXPECT_EQ(r.err, "");
}

TEST(Launcher, TextIsUtf8AtTheTerminal) {
  auto r = RunLauncher("", "Print \"Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve\"\n", "LANG=C.UTF-8");
  EXPECT_EQ(r.out, "Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve\n");
  EXPECT_EQ(r.status, 0);
}

TEST(Launcher, RunsAWorkspaceNamedOnTheCommandLineThenTheInput) {
  std::string dir = cvtest::TempDir() + "/with blank";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Sums.WOR") << "!Workspace\n!Version 950\n!Charset WindowsLatin1\n"
                                      "Dim total As Integer\ntotal = 17 + 25\nPrint total\n";
  auto r = RunLauncher("-nosplash '" + dir + "/Sums.WOR'", "Print total * 2\n");
  EXPECT_EQ(r.out, "42\n84\n") << r.err;
  EXPECT_EQ(r.status, 0);
}

// A double quote in a file name reaches the run as part of the name, with or without a
// blank beside it.
TEST(Launcher, FileNamesHoldingDoubleQuotesOpen) {
  const std::string dir = cvtest::TempDir() + "/quoted";
  std::filesystem::create_directories(dir);
  for (const std::string name : {"say\"hi\".WOR", "say \"hi\" there.WOR", "\"\".WOR"}) {
    SCOPED_TRACE(name);
    std::ofstream(dir + "/" + name) << "!Workspace\n!Version 950\n!Charset WindowsLatin1\nPrint \"ran\"\n";
    auto r = RunLauncher("-nosplash '" + dir + "/" + name + "'", "");
    EXPECT_EQ(r.out, "ran\n") << r.err;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Launcher, AMissingResourceFileEndsTheRunWithItsMessage) {
  auto r = RunLauncher("", "Print 1\n", "CORVANE_RESOURCES=/nonexistent/cvres950.txt");
  EXPECT_NE(r.err.find("Resource file /nonexistent/cvres950.txt is missing or invalid"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.status, 0);
}

TEST(Launcher, TheExampleWorkspaceComputes) {
  auto r = RunLauncher(std::string("'") + CV_SOURCE_DIR + "/examples/distances.wor'", "");
  EXPECT_NE(r.out.find("Paris - Berlin: 877.5 km"), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// An operator, an open parenthesis or a comma left at the end of a line misses its
// operand there: the error says so for the first statement, typed, in a text that
// Run Command runs, and in a workspace (naming the first statement's line).
TEST(Launcher, AnExpressionLeftOpenIsBlamedOnItsOwnLine) {
  const std::string said = "Found [the end of the statement] where [a value] was expected.";
  const std::string folder = cvtest::FreshFolder("launcher-open-end");
  for (const char *first : {"Print 1 +", "Print (1 +", "Print Format$(1,"}) {
    // Typed: each line is a statement text of its own; the second one runs.
    auto typed = RunLauncher("", std::string(first) + "\nPrint 2\n");
    EXPECT_NE(typed.err.find(said), std::string::npos) << first << ": " << typed.err;
    EXPECT_EQ(typed.out, "2\n") << first;
    EXPECT_NE(typed.status, 0) << first;

    // One text of two lines: nothing of it runs.
    std::string quoted;
    for (const char *c = first; *c; ++c) quoted += *c == '"' ? std::string("\"\"") : std::string(1, *c);
    auto text = RunLauncher("", "Run Command \"" + quoted + "\" + Chr$(10) + \"Print 2\"\n");
    EXPECT_NE(text.err.find(said), std::string::npos) << first << ": " << text.err;
    EXPECT_EQ(text.out, "") << first;
    EXPECT_NE(text.status, 0) << first;

    std::ofstream(folder + "/open.wor") << "!Workspace\n!Version 950\n" << first << "\nPrint 2\n";
    auto file = RunLauncher("'" + folder + "/open.wor'", "");
    EXPECT_NE(file.err.find("open.wor:3) " + said), std::string::npos) << first << ": " << file.err;
    EXPECT_EQ(file.out, "") << first;
    EXPECT_NE(file.status, 0) << first;
  }
}

std::string LauncherFileText(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "Print 1" needs none of the outside libraries that are opened on first use: the loader
// maps none of them (its own account of the files it opened, LD_DEBUG=files).
TEST(Launcher, APlainStatementOpensNoDeferredLibrary) {
  const std::string folder = cvtest::FreshFolder("launcher-libraries");
  auto r = RunLauncher("", "Print 1\n", "LD_DEBUG=files,bindings LD_DEBUG_OUTPUT='" + folder + "/ld'");
  EXPECT_EQ(r.out, "1\n") << r.err;
  EXPECT_EQ(r.status, 0);
  std::string log;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    log += LauncherFileText(entry.path().string());
  // The account is there: the C library is in it.
  ASSERT_NE(log.find("file=libc.so.6"), std::string::npos) << log.substr(0, 2000);
  // Nor the line editor (standard input is no terminal), the outside-call library, ICU's
  // collation, ICU's conversion library with its data (text that is ASCII alone converts
  // without it), or fontconfig with FreeType under it (the faces of the stored default
  // styles are looked up when first wanted).
  for (const char *library : {"libcairo", "libpango", "libharfbuzz", "libxml2", "libgdal", "libgeos",
                              "libcups", "libX11", "libreadline", "libtinfo", "libffi", "libicui18n",
                              "libicuuc", "libicudata", "libfontconfig", "libfreetype"})
    EXPECT_EQ(log.find(std::string("file=") + library), std::string::npos) << library;
  // No converter or character table is reached for that text either (the loader accounts
  // for every function it binds).
  ASSERT_NE(log.find("symbol `"), std::string::npos) << "no account of the bindings";
  for (const char *function : {"ucnv_open", "u_isupper", "u_toupper"})
    EXPECT_EQ(log.find(std::string("symbol `") + function), std::string::npos) << function;
}

// Texts of ASCII characters compare in the locale's order without ICU's collation: a run
// that opens an indexed table, finds a row by a text and compares texts in the locale's
// order maps none of its libraries (names of tables and columns compared on the way
// included); a text beyond ASCII still opens it.
TEST(Launcher, AsciiTextComparisonsOpenNoCollationLibrary) {
  const std::string dir = cvtest::FreshFolder("launcher-ascii-collation");
  const std::string tab = cvtest::CopyFixtureTable("world/places", dir);
  auto made = RunLauncher("", "Open Table \"" + tab + "\" As places\nCreate Index On places (name)\n");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string statements = "Open Table \"" + tab + "\" As places\n"
                                 "Select * From places Where name = \"Fiji\" Into one NoSelect\n"
                                 "Print TableInfo(one, 8)\n"
                                 "Print StringCompareIntl(\"b\", \"B\")\n";
  struct Case {
    const char *more;
    bool opened;
  } cases[] = {{"", false}, {"Print StringCompareIntl(\"\xc3\xa9\", \"f\")\n", true}};
  for (const Case &c : cases) {
    const std::string log = dir + (c.opened ? "/ld-beyond" : "/ld-ascii");
    std::filesystem::create_directories(log);
    auto r = RunLauncher("", statements + c.more, "LD_DEBUG=files LD_DEBUG_OUTPUT='" + log + "/ld'");
    EXPECT_EQ(r.out, std::string("1\n-1\n") + (c.opened ? "-1\n" : "")) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text;
    for (const auto &entry : std::filesystem::directory_iterator(log)) text += LauncherFileText(entry.path().string());
    ASSERT_NE(text.find("file=libc.so.6"), std::string::npos);
    EXPECT_EQ(text.find("file=libicui18n") != std::string::npos, c.opened) << c.more;
  }
}

// A query that reads the points of a table looks up no face of the stored default
// styles (the record a row's object is read into takes none): only what shows the text
// font (the current font) opens fontconfig.
TEST(Launcher, PointsReadByAQueryOpenNoFontLibrary) {
  const std::string dir = cvtest::FreshFolder("launcher-point-faces");
  const std::string statements = "Open Table \"" + cvtest::FixturePath("world/places.tab") + "\" As places ReadOnly\n"
                                 "Select Sum(CentroidX(obj)) From places Into s NoSelect\n"
                                 "Print s.COL1 <> 0\n";
  struct Case {
    const char *more;
    bool opened;
  } cases[] = {{"", false}, {"Print StyleAttr(CurrentFont(), 1) <> \"\"\n", true}};
  for (const Case &c : cases) {
    const std::string log = dir + (c.opened ? "/ld-font" : "/ld-points");
    std::filesystem::create_directories(log);
    auto r = RunLauncher("", statements + c.more, "LD_DEBUG=files LD_DEBUG_OUTPUT='" + log + "/ld'");
    EXPECT_EQ(r.out, std::string("T\n") + (c.opened ? "T\n" : "")) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text;
    for (const auto &entry : std::filesystem::directory_iterator(log)) text += LauncherFileText(entry.path().string());
    ASSERT_NE(text.find("file=libc.so.6"), std::string::npos);
    EXPECT_EQ(text.find("file=libfontconfig") != std::string::npos, c.opened) << c.more;
  }
}

// The launcher finds what lives beside it (the resource file and the support files in lib/,
// the server drivers in bin/) from the file it runs from, not from the name it was started
// by nor the working folder: started through links in other folders, by a relative link,
// a link to a link, and a bare name found on PATH, from a working folder of its own.
TEST(Launcher, FindsItsFilesWhenStartedThroughALinkFromAnotherFolder) {
  namespace fs = std::filesystem;
  const fs::path program = fs::path(CV_BINARY_DIR) / "bin" / "zodavozi";
  const fs::path links = cvtest::FreshFolder("launcher-links");
  const std::string work = cvtest::FreshFolder("launcher-links-work");
  fs::create_directories(links / "deeper");
  fs::create_symlink(program, links / "zv");
  fs::create_symlink(fs::relative(program, links / "deeper"), links / "deeper" / "zv-relative");
  fs::create_symlink(links / "zv", links / "deeper" / "zv-chained");
  // A linked folder along the path, and a path with a ".." in it: neither is the
  // program's own path as it stands.
  fs::create_symlink(fs::path(CV_BINARY_DIR), links / "tree");
  // An empty script: the scripted server driver answers nothing, but it must be found.
  cvtest::WriteWhole(work + "/empty-script.txt", "");
  const char *path = std::getenv("PATH");
  const std::string onPath = "PATH='" + (links / "deeper").string() + ":" + (path ? path : "") + "'";
  const std::string input =
      "Print ProgramDirectory$()\n"
      "Print CoordSysName$(\"CoordSys Earth Projection 8, 104, \"\"m\"\", -75, 0, 0.9996, 500000, 0\")\n"
      "Print Server_Connect(\"SCRIPTED\", \"SCRIPT=empty-script.txt\")\n";
  struct Start {
    std::string program, env;
  } starts[] = {
      {(links / "zv").string(), ""},
      {(links / "deeper" / "zv-relative").string(), ""},
      {(links / "deeper" / "zv-chained").string(), ""},
      {"zv-relative", onPath},
      {(links / "tree" / "bin" / "zodavozi").string(), ""},
      {(fs::path(CV_BINARY_DIR) / "bin" / ".." / "bin" / "zodavozi").string(), ""},
      {program.string(), ""},
  };
  for (const Start &start : starts) {
    SCOPED_TRACE(start.program);
    auto r = apptest::RunProgram(start.program, "", input, start.env, work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::istringstream lines(r.out);
    std::string folder, coordSys, connection;
    std::getline(lines, folder);
    std::getline(lines, coordSys);
    std::getline(lines, connection);
    // The program's folder is lib/ beside bin/ (where the resource file was read from).
    ASSERT_FALSE(folder.empty()) << r.out;
    EXPECT_EQ(folder.back(), '/') << folder;
    EXPECT_TRUE(fs::equivalent(folder, fs::path(CV_BINARY_DIR) / "lib")) << folder;
    // Told without links, "." or "..", however the program was reached.
    EXPECT_EQ(folder, fs::canonical(fs::path(CV_BINARY_DIR) / "lib").string() + "/");
    // The name comes from the projection file there.
    EXPECT_EQ(coordSys, "WGS 84 / UTM zone 18N");
    EXPECT_EQ(connection, "1");
  }
  // A script that names the launcher as its interpreter: the kernel passes the script's
  // name where it passes the program's, and the launcher's folder is still its own (the
  // script, given as the document to open, is refused as no kind it opens).
  const fs::path script = links / "deeper" / "zv-script";
  cvtest::WriteWhole(script.string(), "#!" + program.string() + "\n");
  fs::permissions(script, fs::perms::owner_all);
  auto r = apptest::RunProgram(script.string(), "", "Print ProgramDirectory$()\n", "", work);
  std::string folder = r.out.substr(0, r.out.find('\n'));
  ASSERT_FALSE(folder.empty()) << r.out << r.err;
  EXPECT_TRUE(fs::equivalent(folder, fs::path(CV_BINARY_DIR) / "lib")) << folder;
}

// ---- Dialogs answered from a file (--answers) ------------------------------------------------

// A copy of the states with Utah selected; the statements that follow print the row
// count, then the last row's area in square miles.
struct BufferRun {
  std::string dir, tab, answers;
};

BufferRun PrepareBuffer(const std::string &name, const std::string &answers) {
  BufferRun b;
  b.dir = cvtest::FreshFolder(name);
  b.tab = cvtest::CopyFixtureTable("us/states", b.dir);
  b.answers = b.dir + "/answers.txt";
  cvtest::WriteWhole(b.answers, answers);
  return b;
}

std::string BufferStatements(const BufferRun &b) {
  return "Open Table \"" + b.tab + "\" As states\n"
         "Select Area(obj, \"sq mi\"), Perimeter(obj, \"mi\") From states Where name = \"Utah\" Into utah NoSelect\n"
         "Fetch First From utah\n"
         "Print utah.COL1\n"
         "Print utah.COL2\n"
         "Select * From states Where name = \"Utah\"\n"
         "Run Menu Command 1606\n"
         "Print TableInfo(states, 8)\n"
         "Fetch Last From states\n"
         "Print Area(states.obj, \"sq mi\")\n"
         "Commit Table states\n";
}

std::vector<double> Numbers(const std::string &out) {
  std::vector<double> v;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t nl = out.find('\n', at);
    if (nl == std::string::npos) nl = out.size();
    v.push_back(std::atof(out.substr(at, nl - at).c_str()));
    at = nl + 1;
  }
  return v;
}

TEST(LauncherAnswers, ABufferFromTheObjectsMenuTakesItsAnswers) {
  // The options dialog by its title, the data dialog by its template id.
  BufferRun b = PrepareBuffer("answers_buffer",
                              "# Utah buffered by 50 miles\n"
                              "dialog \"Buffer Objects\"\n"
                              "set 4 50\n"
                              "set 6 24\n"
                              "ok\n"
                              "dialog 6280\n"
                              "set 5 on\n"
                              "ok\n");
  auto r = RunLauncher("--answers '" + b.answers + "'", BufferStatements(b));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  std::vector<double> n = Numbers(r.out);
  ASSERT_EQ(n.size(), 4u) << r.out;
  EXPECT_EQ(n[2], 57);  // one region more
  // A buffer of width w around a nearly convex area A with perimeter P covers
  // A + P w + pi w^2 (Steiner); Utah's notch takes a little of it.
  const double w = 50, expected = n[0] + n[1] * w + 3.14159265 * w * w;
  EXPECT_NEAR(n[3], expected, expected * 0.02) << r.out;
  EXPECT_GT(n[3], n[0] + n[1] * w);
}

TEST(LauncherAnswers, ADialogWithoutAnAnswerIsCancelledWithANote) {
  BufferRun b = PrepareBuffer("answers_none", "");
  auto r = RunLauncher("", BufferStatements(b));
  EXPECT_NE(r.err.find("Dialog 1910 \"Buffer Objects\" was cancelled: no answer was given for it."),
            std::string::npos)
      << r.err;
  std::vector<double> n = Numbers(r.out);
  ASSERT_EQ(n.size(), 4u) << r.out;
  EXPECT_EQ(n[2], 56);  // nothing ran
}

// A workspace named on the command line is the user's own run: its dialogs without an
// answer are named as well, whether the answers file is missing or used up.
TEST(LauncherAnswers, ADialogOfADocumentOnTheCommandLineIsNamedWhenCancelled) {
  const char *kNote = "Dialog 1910 \"Buffer Objects\" was cancelled: no answer was given for it.";
  for (const char *answers : {"", "# nothing to answer\n"}) {
    BufferRun b = PrepareBuffer(*answers ? "answers_doc_used_up" : "answers_doc_none", answers);
    const std::string wor = b.dir + "/buffer.wor";
    cvtest::WriteWhole(wor, "!Workspace\n!Version 950\n!Charset WindowsLatin1\n"
                            "Open Table \"" + b.tab + "\" As states\n"
                            "Select * From states Where name = \"Utah\"\n"
                            "Run Menu Command 1606\n");
    const std::string args = (*answers ? "--answers '" + b.answers + "' " : std::string()) + "'" + wor + "'";
    auto r = RunLauncher(args, "Print TableInfo(states, 8)\n");
    EXPECT_NE(r.err.find(kNote), std::string::npos) << answers << r.err;
    EXPECT_EQ(r.out, "56\n") << answers;  // nothing ran
    // Cancelled, the command did nothing and reported no error: the note is all.
    EXPECT_EQ(r.status, 0) << answers << r.err;
    EXPECT_EQ(r.err.find("The statement failed."), std::string::npos) << answers << r.err;
  }
}

// Answers that do not fit the dialog cancel it with an error that names the line; the
// run goes on and fails at the end.
TEST(LauncherAnswers, AnswersThatDoNotFitCancelTheDialog) {
  const struct {
    const char *answers;
    const char *error;
  } kCases[] = {
      {"dialog 1910\nset 44 5\nok\n",
       "Dialog 1910 \"Buffer Objects\" was cancelled: it has no control 44 (line 2 of "},
      {"dialog 1910\nset 5 parsecs\nok\n",
       "Dialog 1910 \"Buffer Objects\" was cancelled: control 5 has no item \"parsecs\"; it holds: "},
      {"dialog 1910\npress 4\nok\n",
       "Dialog 1910 \"Buffer Objects\" was cancelled: control 4 is no button to press (line 2 of "},
      {"dialog 1910\nset 13 x\nok\n",
       "Dialog 1910 \"Buffer Objects\" was cancelled: control 13 takes no value (a button is pressed)"},
      // An answer for another dialog waits for it, and is reported unused at the end.
      {"dialog 6280\nok\n",
       "Dialog 1910 \"Buffer Objects\" was cancelled: the next answer (line 1 of "},
      {"dialog 6280\nok\n", "1 answer(s) in "},
      // Answers that leave the dialog open (a resolution it refuses).
      {"dialog 1910\nset 6 2\nok\n",
       "Dialog 1910 \"Buffer Objects\" was cancelled: its answer (from line 1 of "},
  };
  int round = 0;
  for (const auto &c : kCases) {
    BufferRun b = PrepareBuffer("answers_unfit" + std::to_string(++round), c.answers);
    auto r = RunLauncher("--answers '" + b.answers + "'", BufferStatements(b));
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.answers << "\n" << r.err;
    std::vector<double> n = Numbers(r.out);
    ASSERT_EQ(n.size(), 4u) << c.answers << r.out;
    EXPECT_EQ(n[2], 56) << c.answers;
    EXPECT_NE(r.status, 0) << c.answers;
  }
}

// ChooseProjection$ runs the Choose Projection dialog (1870) and, for a NonEarth choice
// with its bounds asked for, the bounds dialog (1880): both take their answers from the
// file, and a cancelled choice is the empty text with the run going on.
TEST(LauncherAnswers, ChooseProjectionTakesItsAnswers) {
  const std::string dir = cvtest::FreshFolder("answers_projection");
  const struct {
    const char *answers, *statement, *out;
  } kCases[] = {
      {"dialog \"Choose Projection\"\nset 4 World\nset 5 \"WGS 84 / UTM zone 12N\"\nok\n",
       "Print ChooseProjection$(\"\", 0)\n",
       "CoordSys Earth Projection 8, 104, \"m\", -111, 0, 0.9996, 500000, 0 Bounds (-7745844.29597412, "
       "-9997964.94323674) (8745844.29597412, 9997964.94323674)\n"},
      // The system given is the one selected at the start: OK alone keeps it.
      {"dialog 1870\nok\n", "Print ChooseProjection$(\"CoordSys Earth Projection 1, 74\", 0)\n",
       "CoordSys Earth Projection 1, 74\n"},
      {"dialog 1870\nset 4 Non-Earth\nset 5 \"Non-Earth (feet)\"\nok\n"
       "dialog \"Non-Earth Bounds\"\nset 4 -100\nset 5 -50\nset 6 2500\nset 7 1200.5\nok\n",
       "Print ChooseProjection$(\"\", 1)\n",
       "CoordSys NonEarth Units \"ft\" Bounds (-100, -50) (2500, 1200.5)\n"},
      {"dialog 1870\ncancel\n", "Print \"[\" + ChooseProjection$(\"\", 0) + \"]\"\nPrint 2\n", "[]\n2\n"},
  };
  int round = 0;
  for (const auto &c : kCases) {
    const std::string answers = dir + "/answers" + std::to_string(++round) + ".txt";
    cvtest::WriteWhole(answers, c.answers);
    auto r = RunLauncher("--answers '" + answers + "'", c.statement);
    EXPECT_EQ(r.out, c.out) << c.answers;
    EXPECT_EQ(r.err, "") << c.answers;
    EXPECT_EQ(r.status, 0) << c.answers;
  }
  // Without answers the dialog is cancelled with a note, and the text is empty.
  auto r = RunLauncher("", "Print \"[\" + ChooseProjection$(\"\", 0) + \"]\"\n");
  EXPECT_EQ(r.out, "[]\n");
  EXPECT_NE(r.err.find("Dialog 1870 \"Choose Projection\" was cancelled: no answer was given for it."),
            std::string::npos)
      << r.err;
}

TEST(LauncherAnswers, AMalformedAnswersFileStartsNothing) {
  BufferRun b = PrepareBuffer("answers_bad", "dialog 1910\nset 4 50\nsubmit\n");
  auto r = RunLauncher("--answers '" + b.answers + "'", "Print 1\n");
  EXPECT_NE(r.err.find("answers.txt is not usable (line 3): \"submit\" is not an answer"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.status, 0);

  r = RunLauncher("--answers '" + b.dir + "/missing.txt'", "Print 1\n");
  EXPECT_NE(r.err.find("missing.txt cannot be read"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.status, 0);

  r = RunLauncher("--answers", "Print 1\n");
  EXPECT_NE(r.err.find("--answers needs the name of a file"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}

}  // namespace

// Remove Map Layer Interactive warns before the last table of a map with cosmetic objects
// goes: Cancel keeps the layer (and the window), Continue removes it. The run has user
// folders of its own, so the default preferences hold: the exit workspace is meant to keep
// the map that Cancel kept, and the end of input, with no workspace writer, says its drawn
// objects are lost.
TEST(LauncherAnswers, RemoveMapLayerInteractiveAsksBeforeLosingWork) {
  const std::string dir = cvtest::FreshFolder("answers_remove_layer");
  const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' XDG_DATA_HOME='" + dir +
                          "/data' XDG_CACHE_HOME='" + dir + "/cache'";
  const std::string tab = cvtest::CopyFixtureTable("us/states", dir);
  const std::string statements = "Open Table \"" + tab + "\" As states\n"
                                 "Map From states\n"
                                 "Insert Into Cosmetic1 (Obj) Values (CreatePoint(-100, 40))\n"
                                 "Remove Map Layer states Interactive\n"
                                 "Print NumWindows()\n";
  struct Case {
    const char *button;
    const char *windows;
  } cases[] = {{"cancel", "1\n"}, {"press 4", "0\n"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.button);
    const std::string answers = dir + "/answers.txt";
    cvtest::WriteWhole(answers, std::string("dialog 3622\n") + c.button + "\n");
    auto r = RunLauncher("--answers '" + answers + "'", statements, env);
    // A map still there at the end of input goes into the exit workspace: nothing is lost.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.windows);
    EXPECT_EQ(r.status, 0);
  }
}

// A batch run that added a column without Dynamic: the exit workspace cannot make that
// column again, so it leaves it out and says so in a warning; the rest of the session is
// kept, and the run's status is that of the user's statements.
TEST(Launcher, TheExitWorkspaceLeavesOutAColumnItCannotMakeAgain) {
  const std::string dir = cvtest::FreshFolder("exit_workspace_static_column");
  const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' XDG_DATA_HOME='" + dir +
                          "/data' XDG_CACHE_HOME='" + dir + "/cache'";
  const std::string states = cvtest::CopyFixtureTable("us/states", dir);
  const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
  const std::string opens = "Open Table \"" + states + "\" As states\nOpen Table \"" + counties +
                            "\" As counties\n"
                            "Add Column states (n Integer) From counties Set To Count(*) Where fips = state_fips\n"
                            "Add Column states (d Integer) From counties Set To Count(*) Where fips = state_fips Dynamic\n"
                            "Print NumCols(states)\n";
  struct Case {
    const char *more;
    int status;
  } cases[] = {{"", 0}, {"Frobnicate\n", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.more);
    auto r = RunLauncher("", opens + c.more, env);
    EXPECT_EQ(r.out, "5\n");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find("Warning: The exit workspace leaves out column n of table states"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("could not be saved"), std::string::npos) << r.err;
    const std::string saved = cvtest::ReadWhole(dir + "/data/Corvane/Corvane/corvane.WOR");
    EXPECT_NE(saved.find("As states"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Add Column states (d Integer)"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("(n Integer)"), std::string::npos) << saved;
  }
}

// What uses a column the exit workspace leaves out goes with it: a query whose Select names
// it (and the queries that read that query), the windows and layers on such queries, and
// the themes, labels and browser or graph columns made of it. The warning lists what went,
// and the workspace left reopens without an error.
TEST(Launcher, TheExitWorkspaceLeavesOutWhatUsesAColumnItLeavesOut) {
  struct Case {
    const char *what;
    std::string more;
    std::vector<std::string> gone;    // texts the saved workspace no longer holds
    std::vector<std::string> kept;    // texts it still holds
    std::string listed;               // the list of the warning ("": no list)
    std::string reopened;             // NumTables() and NumWindows() of the workspace run again
  };
  const Case cases[] = {
      {"a query naming it, and its windows", "Select name, n From states Where n > 10 Into big\nMap From big\nBrowse * From big\n",
       {"Into big", "From big"}, {"As states"}, "query table big, window big Map, window big Browser", "2 0"},
      {"a query reading that query", "Select name, n From states Into big\nSelect * From big Into big2\nBrowse * From big2\n",
       {"Into big", "Into big2", "From big2"}, {}, "query table big, query table big2, window big2 Browser", "2 0"},
      {"a theme of it", "Map From states\nShade 1 With n Ranges 0 : 10 Brush (2, 65280, 0), 10 : 1000 Brush (2, 255, 0)\n",
       {"with n", "Set Legend"}, {"Map From states"}, "a theme of states in window states Map", "2 1"},
      {"labels of it", "Map From states\nSet Map Layer 1 Label With n Auto On\n", {"With n"}, {"Map From states"},
       "the labels of states in window states Map", "2 1"},
      {"a browser column of it", "Browse name, n From states\n", {"Browse"}, {}, "window states Browser", "2 0"},
      {"a query of the table that does not name it", "Select * From states Where fips > 10 Into s2\nBrowse * From s2\n", {},
       {"Into s2", "From s2"}, "", "3 1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = cvtest::FreshFolder("exit_workspace_dependents");
    const std::string env = "XDG_CONFIG_HOME='" + dir + "/config' XDG_DATA_HOME='" + dir +
                            "/data' XDG_CACHE_HOME='" + dir + "/cache'";
    const std::string states = cvtest::CopyFixtureTable("us/states", dir);
    const std::string counties = cvtest::CopyFixtureTable("us/counties", dir);
    auto r = RunLauncher("",
                         "Open Table \"" + states + "\" As states\nOpen Table \"" + counties +
                             "\" As counties\nAdd Column states (n Integer) From counties Set To Count(*) Where fips = state_fips\n" +
                             c.more,
                         env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Warning: The exit workspace leaves out column n of table states"), std::string::npos) << r.err;
    const std::size_t list = r.err.find("The exit workspace leaves out as well what uses the columns it leaves out: ");
    if (c.listed.empty()) {
      EXPECT_EQ(list, std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find("it leaves out: " + c.listed + ".\n"), std::string::npos) << r.err;
    }
    const std::string path = dir + "/data/Corvane/Corvane/corvane.WOR";
    const std::string saved = cvtest::ReadWhole(path);
    for (const std::string &g : c.gone) EXPECT_EQ(saved.find(g), std::string::npos) << g << "\n" << saved;
    for (const std::string &k : c.kept) EXPECT_NE(saved.find(k), std::string::npos) << k << "\n" << saved;
    const std::string again = "XDG_CONFIG_HOME='" + dir + "/config2' XDG_DATA_HOME='" + dir +
                              "/data2' XDG_CACHE_HOME='" + dir + "/cache2'";
    auto back = RunLauncher("'" + path + "'", "Print NumTables() + \" \" + NumWindows()\n", again);
    EXPECT_EQ(back.err, "") << saved;
    EXPECT_EQ(back.out, c.reopened + "\n");
    EXPECT_EQ(back.status, 0);
  }
}

// A statement file's lines are blamed on its path as written: names on Linux keep their case.
TEST(Launcher, AWorkspaceErrorNamesThePathInItsOwnCase) {
  const std::string dir = cvtest::FreshFolder("Path_Case") + "/Mixed";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/Bad.WOR") << "!Workspace\n!Version 950\n!Charset WindowsLatin1\nPrint 1\nFrobnicate\n";
  auto r = RunLauncher("'" + dir + "/Bad.WOR'", "");
  EXPECT_NE(r.err.find("(" + dir + "/Bad.WOR:5) "), std::string::npos) << r.err;
  EXPECT_NE(r.status, 0);
}
