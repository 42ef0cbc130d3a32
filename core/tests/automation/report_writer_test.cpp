// Reports handed to the desktop's opener: the launcher run with an opener of the test's own
// on its PATH (a script that records its arguments and answers as xdg-open does), through
// the Open Report and Create Report statements and the Open Report and New Report menu
// commands with scripted dialog answers; the reports Create Report makes, their names,
// their data against what GDAL reads from the same table, and their fonts.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "automation/automation_layer.h"
#include "dialog_runner.h"
#include "error_stack.h"
#include "interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "window_registry.h"
#include "test_support.h"

namespace {
namespace report_writer_test {

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }

// The opener: writes its argument count and arguments, one a line (after those of earlier
// starts when it appends), and exits with the status in the file "status" beside it (0
// when there is none).
void WriteOpener(const std::string &folder, bool append = false) {
  const std::string script = folder + "/xdg-open";
  cvtest::WriteWhole(script,
                     std::string("#!/bin/sh\n"
                                 "here=$(dirname \"$0\")\n"
                                 "printf '%s\\n' \"$#\" \"$@\" ") +
                         (append ? ">>" : ">") +
                         " \"$here/arguments\"\n"
                     "[ -f \"$here/status\" ] && exit \"$(cat \"$here/status\")\"\n"
                     "exit 0\n");
  ::chmod(script.c_str(), 0755);
}

struct LauncherRun {
  std::string output;
  int exitCode = -1;
};

// The launcher on the statements, with PATH (the opener's folder first, or only the
// system's), HOME and an answers file when given.
LauncherRun RunLauncher(const std::string &folder, const std::string &statements, const std::string &path,
                const std::string &home, const std::string &answers = "") {
  const std::string in = folder + "/in.txt", out = folder + "/out.txt";
  cvtest::WriteWhole(in, statements);
  std::vector<std::string> argv = {Launcher()};
  if (!answers.empty()) {
    cvtest::WriteWhole(folder + "/answers.txt", answers);
    argv.push_back("--answers");
    argv.push_back(folder + "/answers.txt");
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    const int input = ::open(in.c_str(), O_RDONLY), output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(input, 0);
    ::dup2(output, 1);
    ::dup2(output, 2);
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);  // the registry file
    ::setenv("XDG_DOCUMENTS_DIR", home.c_str(), 1);  // where the open dialog starts
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  LauncherRun run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = cvtest::ReadWhole(out);
  return run;
}

TEST(ReportWriter, OpenReportHandsTheFileToTheOpenerOrSaysWhyNot) {
  const std::string folder = cvtest::FreshFolder("report_open");
  WriteOpener(folder);
  const std::string report = folder + "/sales \"2026\".rpt";
  cvtest::WriteWhole(report, "report");
  const std::string path = folder + ":/usr/bin:/bin";
  struct Case {
    const char *status;  // the opener's exit status ("" none: it succeeds)
    const char *shown;   // the error shown ("" none)
  };
  const Case cases[] = {
      {"", ""},
      {"2", "The report could not be opened: the file was not found."},
      {"3", "The report could not be opened: no program is associated with report files."},
      {"4", "The report could not be opened: the program could not open the file."},
      {"1", "The report could not be opened: the system is out of memory or resources."},
  };
  for (const Case &c : cases) {
    ::unlink((folder + "/status").c_str());
    ::unlink((folder + "/arguments").c_str());
    if (*c.status) cvtest::WriteWhole(folder + "/status", c.status);
    // The statement's text holds the quotes doubled, as the statement writer writes them.
    const LauncherRun run = RunLauncher(folder, "Open Report \"" + folder + "/sales \"\"2026\"\".rpt\"\nPrint \"after\"\n",
                                path, folder);
    // The opener had the file as its one argument, quotes and blank included.
    EXPECT_EQ(cvtest::ReadWhole(folder + "/arguments"), "1\n" + report + "\n") << c.status;
    if (*c.shown) {
      EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
      EXPECT_EQ(run.exitCode, 1);
    } else {
      EXPECT_EQ(run.output, "after\n");
      EXPECT_EQ(run.exitCode, 0);
    }
  }
  // Without an opener on the PATH nothing is started and the statement says so.
  const LauncherRun none =
      RunLauncher(folder, "Open Report \"" + folder + "/sales \"\"2026\"\".rpt\"\n", "/nonexistent", folder);
  EXPECT_NE(none.output.find("No program to open reports with was found"), std::string::npos) << none.output;
  EXPECT_EQ(none.exitCode, 1);
}

// The menu command composes its statement from the chosen file: a quote in the folder's
// name stays part of the name and runs nothing of its own.
TEST(ReportWriter, OpenReportCommandQuotesTheChosenFile) {
  const std::string folder = cvtest::FreshFolder("report_command");
  WriteOpener(folder);
  const std::string home = folder + "/q\" Print \"injected";
  ::mkdir(home.c_str(), 0755);
  cvtest::WriteWhole(home + "/monthly.rpt", "report");
  const LauncherRun run = RunLauncher(folder, "Run Menu Command 1803\nPrint \"after\"\n", folder + ":/usr/bin:/bin", home,
                              "dialog \"Open Report\"\nset 1152 \"monthly.rpt\"\nok\n");
  EXPECT_EQ(run.output, "after\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/arguments"), "1\n" + home + "/monthly.rpt\n");
}

// The opener is looked for when a report is first handed to it, not when the menus are
// set: until then the report commands are offered, and the report's statement says when
// there is none.
TEST(ReportWriter, TheOpenerIsLookedForWhenFirstNeeded) {
  const std::string folder = cvtest::FreshFolder("report_first_need");
  const LauncherRun run = RunLauncher(folder,
                                      "Print MenuItemInfoByHandler(1803, 1)\n"
                                      "Open Report \"" + folder + "/monthly.rpt\"\n",
                                      "/nonexistent", folder);
  EXPECT_EQ(run.output.substr(0, 2), "T\n") << run.output;
  EXPECT_NE(run.output.find("No program to open reports with was found"), std::string::npos) << run.output;
}

// A folder with the opener (appending), the fixture table us/states and a home folder
// whose documents folder is where reports go when no folder is set.
struct ReportFolder {
  std::string folder, home, table, path;
};
ReportFolder MakeReportFolder(const std::string &name) {
  ReportFolder f;
  f.folder = cvtest::FreshFolder(name);
  WriteOpener(f.folder, true);
  f.home = f.folder + "/home";
  ::mkdir(f.home.c_str(), 0755);
  f.table = cvtest::CopyFixtureTable("us/states", f.folder);
  f.path = f.folder + ":/usr/bin:/bin";
  return f;
}

bool Exists(const std::string &path) { return ::access(path.c_str(), F_OK) == 0; }

// Without Into the report goes to the documents folder as "<table file> Report", the next
// name free of both its files when one is taken, and each goes to the opener.
TEST(ReportWriter, CreateReportNamesItsFilesAndHandsThemOn) {
  const ReportFolder f = MakeReportFolder("report_names");
  cvtest::WriteWhole(f.home + "/states Report 2.dbf", "taken");  // a data file alone takes its name
  const std::string open = "Open Table \"" + f.table + "\" As usa\n";
  const LauncherRun run = RunLauncher(
      f.folder, open + "Create Report From Table usa\nCreate Report From Table usa\nCreate Report From Table usa\nPrint \"after\"\n",
      f.path, f.home);
  EXPECT_EQ(run.output, "after\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.home + "/states Report.rpt\n1\n" + f.home +
                                                            "/states Report 1.rpt\n1\n" + f.home + "/states Report 3.rpt\n");
  for (const char *made : {"states Report", "states Report 1", "states Report 3"}) {
    EXPECT_TRUE(Exists(f.home + "/" + made + ".rpt")) << made;
    EXPECT_TRUE(Exists(f.home + "/" + made + ".dbf")) << made;
  }
  EXPECT_EQ(cvtest::ReadWhole(f.home + "/states Report 2.dbf"), "taken");
  EXPECT_FALSE(Exists(f.home + "/states Report 2.rpt"));
}

// Into names the files (.rpt added when the name has none) and keeps the opener out unless
// Interactive follows it; a later Into clears an earlier Interactive. Open Report on a name
// without extension opens its .rpt.
TEST(ReportWriter, ReportClausesChooseTheFileAndWhetherItIsOpened) {
  const ReportFolder f = MakeReportFolder("report_clauses");
  struct Case {
    std::string clauses;
    const char *made;    // the report made, in the folder
    bool opened;
  };
  const Case cases[] = {
      {"Into \"" + f.folder + "/a\"", "a.rpt", false},
      {"Into \"" + f.folder + "/b.rpt\" Interactive", "b.rpt", true},
      {"Interactive Into \"" + f.folder + "/c\"", "c.rpt", false},
      {"Into \"" + f.folder + "/x\" Interactive Into \"" + f.folder + "/d\"", "d.rpt", false},
  };
  for (const Case &c : cases) {
    ::unlink((f.folder + "/arguments").c_str());
    const LauncherRun run = RunLauncher(
        f.folder, "Open Table \"" + f.table + "\"\nCreate Report From Table states " + c.clauses + "\nPrint \"after\"\n",
        f.path, f.home);
    EXPECT_EQ(run.output, "after\n") << c.clauses;
    const std::string report = f.folder + "/" + c.made;
    EXPECT_TRUE(Exists(report)) << c.clauses;
    EXPECT_TRUE(Exists(report.substr(0, report.size() - 4) + ".dbf")) << c.clauses;
    EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), c.opened ? "1\n" + report + "\n" : "") << c.clauses;
  }
  EXPECT_FALSE(Exists(f.folder + "/x.rpt"));
  ::unlink((f.folder + "/arguments").c_str());
  const LauncherRun open = RunLauncher(f.folder, "Open Report \"" + f.folder + "/a\"\n", f.path, f.home);
  EXPECT_EQ(open.exitCode, 0) << open.output;
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.folder + "/a.rpt\n");
}

// The rows of a dBASE file (its fields trimmed), for the fields wanted by position.
std::vector<std::vector<std::string>> DbaseRows(const std::string &bytes, const std::vector<int> &fields) {
  std::vector<std::vector<std::string>> rows;
  if (bytes.size() < 32) return rows;
  const auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8); };
  const std::uint32_t count = u16(4) | u16(6) << 16;
  const std::size_t headerSize = u16(8), recordSize = u16(10);
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // offset in the record, length
  std::size_t offset = 1;
  for (std::size_t at = 32; at + 32 <= headerSize && bytes[at] != '\r'; at += 32) {
    const std::size_t length = static_cast<unsigned char>(bytes[at + 16]);
    spans.push_back({offset, length});
    offset += length;
  }
  for (std::uint32_t r = 0; r < count && headerSize + (r + 1) * recordSize <= bytes.size(); ++r) {
    std::vector<std::string> row;
    for (int field : fields) {
      const auto [at, length] = spans.at(static_cast<std::size_t>(field));
      std::string value = bytes.substr(headerSize + r * recordSize + at, length);
      value.erase(0, value.find_first_not_of(' '));
      value.erase(value.find_last_not_of(' ') + 1);
      row.push_back(value);
    }
    rows.push_back(row);
  }
  return rows;
}

// The reference rows: code and name as GDAL reads them from the fixture.
std::vector<std::vector<std::string>> ReferenceRows() {
  std::ifstream in(std::string(CV_SOURCE_DIR) + "/core/tests/automation/data/states_report_rows.csv");
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // the titles
  const auto unquote = [](std::string s) { return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s; };
  while (std::getline(in, line)) {
    const std::size_t comma = line.find(',');
    rows.push_back({unquote(line.substr(0, comma)), unquote(line.substr(comma + 1))});
  }
  return rows;
}

// The description lists every column across the section, its title in the page header and
// its field in the details; the data file beside it holds the table's rows.
TEST(ReportWriter, ReportDescribesEveryColumnAndHoldsTheRows) {
  const ReportFolder f = MakeReportFolder("report_content");
  const LauncherRun run = RunLauncher(
      f.folder, "Open Table \"" + f.table + "\"\nCreate Report From Table states Into \"" + f.folder + "/All <States> & Co.v1\"\n",
      f.path, f.home);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string report = cvtest::ReadWhole(f.folder + "/All <States> & Co.v1.rpt");
  EXPECT_EQ(report,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<report title=\"All &lt;States&gt; &amp; Co\" table=\"states\">\n"
            "  <data file=\"All &lt;States&gt; &amp; Co.v1.dbf\" type=\"dBASE\" table=\"All &lt;States&gt; &amp; Co\"/>\n"
            "  <font object=\"text\" charset=\"0\" face=\"Arial\"/>\n"
            "  <font object=\"field\" charset=\"0\" face=\"Arial\"/>\n"
            "  <section name=\"PageHeader\" width=\"10800\">\n"
            "    <text x=\"0\" y=\"0\" width=\"3600\">fips</text>\n"
            "    <text x=\"3600\" y=\"0\" width=\"3600\">name</text>\n"
            "    <text x=\"7200\" y=\"0\" width=\"3600\">area_sqdeg</text>\n"
            "  </section>\n"
            "  <section name=\"Details\" width=\"10800\">\n"
            "    <field x=\"0\" y=\"0\" width=\"3600\" column=\"1\">{states.fips}</field>\n"
            "    <field x=\"3600\" y=\"0\" width=\"3600\" column=\"2\">{states.name}</field>\n"
            "    <field x=\"7200\" y=\"0\" width=\"3600\" column=\"3\">{states.area_sqdeg}</field>\n"
            "  </section>\n"
            "</report>\n");
  const std::vector<std::vector<std::string>> reference = ReferenceRows();
  ASSERT_GT(reference.size(), 40u);
  EXPECT_EQ(DbaseRows(cvtest::ReadWhole(f.folder + "/All <States> & Co.v1.dbf"), {0, 1}), reference);
}

// A table that is not open makes nothing; a report that cannot be written takes its data
// file with it; neither reaches the opener.
TEST(ReportWriter, CreateReportThatFailsLeavesNothing) {
  const ReportFolder f = MakeReportFolder("report_failures");
  ::mkdir((f.folder + "/held.rpt").c_str(), 0755);  // a folder where the report would go
  struct Case {
    std::string statement;
    const char *shown;   // a piece of the error shown
    const char *absent;
  };
  const Case cases[] = {
      {"Create Report From Table nowhere Into \"" + f.folder + "/n\"", "Table nowhere is not open.", "n.dbf"},
      {"Create Report From Table states Into \"" + f.folder + "/held\" Interactive", "held.rpt", "held.dbf"},
  };
  for (const Case &c : cases) {
    const LauncherRun run =
        RunLauncher(f.folder, "Open Table \"" + f.table + "\"\n" + c.statement + "\n", f.path, f.home);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(f.folder + "/" + c.absent)) << c.statement;
  }
  EXPECT_FALSE(Exists(f.folder + "/n.rpt"));
  EXPECT_FALSE(Exists(f.folder + "/arguments"));
}

// The report is ours to make: without an opener on the PATH it is made all the same, and
// only handing it on fails, saying so.
TEST(ReportWriter, CreateReportNeedsTheOpenerOnlyToOpenTheReport) {
  const ReportFolder f = MakeReportFolder("report_no_opener");
  const std::string open = "Open Table \"" + f.table + "\"\n";
  const LauncherRun made =
      RunLauncher(f.folder, open + "Create Report From Table states Into \"" + f.folder + "/quiet\"\n", "/nonexistent", f.home);
  EXPECT_EQ(made.exitCode, 0) << made.output;
  EXPECT_TRUE(Exists(f.folder + "/quiet.rpt"));
  EXPECT_TRUE(Exists(f.folder + "/quiet.dbf"));
  const LauncherRun opened = RunLauncher(
      f.folder, open + "Create Report From Table states Into \"" + f.folder + "/shown\" Interactive\n", "/nonexistent", f.home);
  EXPECT_EQ(opened.exitCode, 1);
  EXPECT_NE(opened.output.find("No program to open reports with was found"), std::string::npos) << opened.output;
  EXPECT_TRUE(Exists(f.folder + "/shown.rpt"));
  EXPECT_FALSE(Exists(f.folder + "/arguments"));
}

// The font character set and the face's id of each character set.
TEST(ReportWriter, CharacterSetsChooseTheReportFont) {
  struct Case {
    int charset, fontCharset, faceId;
  } const cases[] = {
      {0, 0, 10},    {10, 0, 10},   {34, 0, 10},   {35, 0, 10},   {11, 238, 11}, {36, 238, 11},
      {12, 178, 12}, {13, 204, 13}, {42, 204, 13}, {14, 161, 14}, {15, 177, 15}, {16, 162, 16},
      {54, 222, 54}, {55, 186, 55}, {56, 163, 56}, {17, 0, 17},   {1, 0, 1},     {100, 0, 0},
  };
  for (const Case &c : cases) {
    const cv::ReportFont font = cv::ReportFontOfCharset(c.charset);
    EXPECT_EQ(font.fontCharset, c.fontCharset) << c.charset;
    EXPECT_EQ(font.faceId, c.faceId) << c.charset;
  }
}

// The fonts written for the report writer's new objects, under both of its keys, follow
// the set the common settings name; with "no character set" the font's set is 0.
TEST(ReportWriter, CreateReportWritesTheFontsTheSettingsChoose) {
  const ReportFolder f = MakeReportFolder("report_fonts");
  struct Case {
    const char *settings;  // the common settings' values
    const char *charset;   // the font character set written, as the registry file holds it
  } const cases[] = {
      {"\"ReportCharsetMode\"=dword:00000002\n\"ReportCharset\"=sz:\"WindowsGreek\"\n", "000000a1"},
      {"\"ReportCharsetMode\"=dword:00000002\n\"ReportCharset\"=sz:\"CodePage852\"\n", "000000ee"},
      {"\"ReportCharsetMode\"=dword:00000001\n\"ReportCharset\"=sz:\"WindowsGreek\"\n", "00000000"},
  };
  ::mkdir((f.home + "/.config").c_str(), 0755);
  ::mkdir((f.home + "/.config/corvane").c_str(), 0755);
  const std::string registry = f.home + "/.config/corvane/registry.txt";
  for (const Case &c : cases) {
    cvtest::WriteWhole(registry, std::string("[HKEY_LOCAL_MACHINE\\Software\\Corvane\\Corvane\\Common]\n") + c.settings);
    const LauncherRun run = RunLauncher(
        f.folder, "Open Table \"" + f.table + "\"\nCreate Report From Table states Into \"" + f.folder + "/f\"\n", f.path,
        f.home);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string written = cvtest::ReadWhole(registry);
    const std::string values = std::string("@class=\"Corvane Initialization Data\"\n\"TextFontCharSet\"=dword:") +
                               c.charset + "\n\"TextFontFace\"=sz:\"Arial\"\n\"FieldFontCharSet\"=dword:" + c.charset +
                               "\n\"FieldFontFace\"=sz:\"Arial\"\n";
    for (const char *key : {"Crystal Reports for Corvane Vel", "Crystal Reports Designer Component"}) {
      const std::string section =
          std::string("[HKEY_CURRENT_USER\\Software\\Seagate Software\\") + key + "\\NewObject]\n" + values;
      EXPECT_NE(written.find(section), std::string::npos) << c.settings << written;
    }
    const std::string description = cvtest::ReadWhole(f.folder + "/f.rpt");
    EXPECT_NE(description.find(std::string("<font object=\"text\" charset=\"") +
                               std::to_string(std::stoi(c.charset, nullptr, 16)) + "\" face=\"Arial\"/>"),
              std::string::npos)
        << description;
  }
}

// The folder of the report Open Report's dialog chose is where the next new report goes.
TEST(ReportWriter, OpenReportCommandChoosesTheReportDirectory) {
  const ReportFolder f = MakeReportFolder("report_directory");
  const std::string sub = f.home + "/reports";
  ::mkdir(sub.c_str(), 0755);
  cvtest::WriteWhole(sub + "/monthly.rpt", "report");
  const LauncherRun run = RunLauncher(f.folder,
                                      "Run Menu Command 1803\nOpen Table \"" + f.table +
                                          "\"\nCreate Report From Table states\n",
                                      f.path, f.home, "dialog \"Open Report\"\nset 1152 \"reports/monthly.rpt\"\nok\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"),
            "1\n" + sub + "/monthly.rpt\n1\n" + sub + "/states Report.rpt\n");
  EXPECT_TRUE(Exists(sub + "/states Report.dbf"));
}

// New Report lists the open tables, and the one chosen becomes its Create Report statement;
// with one table open, that one is taken.
TEST(ReportWriter, NewReportCommandMakesTheChosenTablesReport) {
  const ReportFolder f = MakeReportFolder("report_command_new");
  const std::string counties = cvtest::CopyFixtureTable("us/counties", f.folder);
  const LauncherRun run = RunLauncher(f.folder,
                                      "Open Table \"" + counties + "\"\nOpen Table \"" + f.table +
                                          "\" As usa\nRun Menu Command 1802\nPrint \"after\"\n",
                                      f.path, f.home, "dialog \"New Report\"\nset 4 \"usa\"\nok\n");
  EXPECT_EQ(run.output, "after\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.home + "/states Report.rpt\n");
  EXPECT_NE(cvtest::ReadWhole(f.home + "/states Report.rpt").find("{usa.name}"), std::string::npos);
  ::unlink((f.folder + "/arguments").c_str());
  const LauncherRun alone = RunLauncher(f.folder, "Open Table \"" + counties + "\"\nRun Menu Command 1802\n", f.path, f.home);
  EXPECT_EQ(alone.exitCode, 0) << alone.output;
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.home + "/counties Report.rpt\n");
}

// Progress bars switched off hide the meter of a long operation: an export's meter, which a
// script waits to cancel, shows only while they are on.
TEST(ReportWriter, ProgressBarsSwitchedOffHideTheMeter) {
  const std::string folder = cvtest::FreshFolder("report_meter");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_EQ(cv::RunStatementText(("Open Table \"" + table + "\" As meter").c_str(), 0), 1);
  for (const bool off : {false, true}) {
    ASSERT_EQ(cv::RunStatementText(off ? "Set ProgressBars Off" : "Set ProgressBars On", 0), 1);
    cv::PushScriptedDialog({cv::kProgressDialogId, {cv::FwPress(2)}});
    const std::string csv = folder + (off ? "/off.csv" : "/on.csv");
    EXPECT_EQ(cv::RunStatementText(("Export meter Into \"" + csv + "\" Type \"CSV\"").c_str(), 0), off ? 1 : 0);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), off ? 1u : 0u);
    cv::ClearScriptedDialogs();
    cv::ClearErrors();
  }
  cv::RunStatementText("Set ProgressBars On", 0);
  cv::RunStatementText("Close Table meter", 0);
}

// The report's data is exported with progress bars switched off, and the setting is put
// back after, also when the export fails. The data file is a pipe here, made smaller than
// the data: the export is held in its writing until the test reads, so the setting the test
// sees before reading is the one the export runs under.
TEST(ReportWriter, ReportDataIsExportedWithoutProgressBars) {
  const std::string folder = cvtest::FreshFolder("report_quiet");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_EQ(cv::RunStatementText(("Open Table \"" + table + "\" As quiet").c_str(), 0), 1);
  ::mkdir((folder + "/held.dbf").c_str(), 0755);  // a data file that cannot be written
  struct Case {
    const char *setting;  // the Set ProgressBars statement before
    bool off;             // the setting before and after
    const char *report;
    int made;
  } const cases[] = {
      {"Set ProgressBars On", false, "piped", 1},
      {"Set ProgressBars Off", true, "piped", 1},
      {"Set ProgressBars On", false, "held", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.report);
    ASSERT_EQ(cv::RunStatementText(c.setting, 0), 1);
    const std::string pipe = folder + "/piped.dbf";
    ::unlink(pipe.c_str());
    ::unlink((folder + "/piped.rpt").c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // The pipe is open for reading before the export starts, and holds one page: the
    // export's first write wakes the reader, and its writing then waits for the reader.
    const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    ASSERT_GE(::fcntl(readEnd, F_SETPIPE_SZ, 4096), 0);
    std::atomic<int> offWhileExported{-1};
    std::string data;
    std::thread reader([&] {
      pollfd wait{readEnd, POLLIN, 0};
      if (::poll(&wait, 1, 60000) != 1) return;
      if (wait.revents & POLLIN) offWhileExported = cv::WereProgressBarsSwitchedOff() ? 1 : 0;
      ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
      char buffer[4096];
      for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<std::size_t>(n));
    });
    const int made = cv::RunStatementText(
        ("Create Report From Table quiet Into \"" + folder + "/" + c.report + ".rpt\"").c_str(), 0);
    if (!c.made) {
      // Nothing wrote into the pipe: a writer that comes and goes lets the reader go.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    reader.join();
    ::close(readEnd);
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(cv::WereProgressBarsSwitchedOff(), c.off);
    if (c.made) {
      EXPECT_EQ(offWhileExported, 1);
      EXPECT_GT(data.size(), 1000u);
      EXPECT_TRUE(Exists(folder + "/piped.rpt"));
    } else {
      EXPECT_FALSE(Exists(folder + "/held.rpt"));
    }
    cv::ClearErrors();
  }
  cv::RunStatementText("Set ProgressBars On", 0);
  cv::RunStatementText("Close Table quiet", 0);
}

}  // namespace report_writer_test
}  // namespace
