// Reports handed to the desktop's opener: the launcher run with an opener of the test's own
// on its PATH (a script that records its arguments and answers as xdg-open does), through
// the Open Report and Create Report statements and the Open Report and New Report menu
// commands with scripted dialog answers; the reports Create Report makes (PDF documents),
// their names, their pages read back by poppler's pdftotext against what GDAL reads from the
// same table, and their fonts. Runs without a display write reports and open none.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <thread>

#include "automation/automation_layer.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "platform/framework/fw_dialogs.h"
#include "windows/registry/window_registry.h"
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
// system's), HOME, an answers file when given, and a display named (the opener of the test
// needs none: it only records) unless told otherwise.
LauncherRun RunLauncher(const std::string &folder, const std::string &statements, const std::string &path,
                const std::string &home, const std::string &answers = "", bool display = true,
                const std::string &workingFolder = "") {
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
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(126);
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);  // the registry file
    ::setenv("XDG_DOCUMENTS_DIR", home.c_str(), 1);  // where the open dialog starts
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("WAYLAND_DISPLAY");
    if (display) ::setenv("DISPLAY", ":report-test", 1);
    else ::unsetenv("DISPLAY");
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
  const std::string report = folder + "/sales \"2026\".pdf";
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
    const LauncherRun run = RunLauncher(folder, "Open Report \"" + folder + "/sales \"\"2026\"\"\"\nPrint \"after\"\n",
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
      RunLauncher(folder, "Open Report \"" + folder + "/sales \"\"2026\"\".pdf\"\n", "/nonexistent", folder);
  EXPECT_NE(none.output.find("No program to open reports with was found"), std::string::npos) << none.output;
  EXPECT_EQ(none.exitCode, 1);
  // Without a display nothing can show it: the statement says so and starts nothing.
  ::unlink((folder + "/arguments").c_str());
  const LauncherRun headless =
      RunLauncher(folder, "Open Report \"" + folder + "/sales \"\"2026\"\".pdf\"\n", path, folder, "", false);
  EXPECT_NE(headless.output.find("There is no display to show the report " + report + " on."), std::string::npos)
      << headless.output;
  EXPECT_EQ(headless.exitCode, 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "/arguments"));
}

// The opener does not run in the launcher's folder: a relative name reaches it whole.
TEST(ReportWriter, OpenReportHandsTheOpenerTheWholePath) {
  const std::string folder = cvtest::FreshFolder("report_relative");
  WriteOpener(folder);
  std::filesystem::create_directories(folder + "/work");
  cvtest::WriteWhole(folder + "/work/sales.pdf", "report");
  for (const char *name : {"sales.pdf", "./sales.pdf", "../work/sales.pdf"}) {
    ::unlink((folder + "/arguments").c_str());
    const LauncherRun run = RunLauncher(folder, std::string("Open Report \"") + name + "\"\n",
                                        folder + ":/usr/bin:/bin", folder, "", true, folder + "/work");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(cvtest::ReadWhole(folder + "/arguments"),
              "1\n" + std::filesystem::canonical(folder).string() + "/work/sales.pdf\n")
        << name;
  }
}

// The menu command composes its statement from the chosen file: a quote in the folder's
// name stays part of the name and runs nothing of its own.
TEST(ReportWriter, OpenReportCommandQuotesTheChosenFile) {
  const std::string folder = cvtest::FreshFolder("report_command");
  WriteOpener(folder);
  const std::string home = folder + "/q\" Print \"injected";
  ::mkdir(home.c_str(), 0755);
  cvtest::WriteWhole(home + "/monthly.pdf", "report");
  const LauncherRun run = RunLauncher(folder, "Run Menu Command 1803\nPrint \"after\"\n", folder + ":/usr/bin:/bin", home,
                              "dialog \"Open Report\"\nset 1152 \"monthly.pdf\"\nok\n");
  EXPECT_EQ(run.output, "after\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(cvtest::ReadWhole(folder + "/arguments"), "1\n" + home + "/monthly.pdf\n");
}

// The opener is looked for when a report is first handed to it, not when the menus are
// set: until then the report commands are offered, and the report's statement says when
// there is none.
TEST(ReportWriter, TheOpenerIsLookedForWhenFirstNeeded) {
  const std::string folder = cvtest::FreshFolder("report_first_need");
  const LauncherRun run = RunLauncher(folder,
                                      "Print MenuItemInfoByHandler(1803, 1)\n"
                                      "Open Report \"" + folder + "/monthly.pdf\"\n",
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

// The lines of a PDF's pages as pdftotext reads their words: each line's words joined into
// cells (words set further apart than a blank of their size begin a new cell), the lines of
// a page top to bottom. Empty when the file cannot be read.
using PdfLine = std::vector<std::string>;
std::vector<std::vector<PdfLine>> PdfPages(const std::string &pdf) {
  const std::string tsv = pdf + ".words.tsv";
  std::vector<std::vector<PdfLine>> pages;
  const std::string command = "pdftotext -tsv '" + pdf + "' '" + tsv + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return pages;
  struct Word {
    double left, top, width, height;
    std::string text;
  };
  std::map<int, std::vector<Word>> byPage;
  std::istringstream in(cvtest::ReadWhole(tsv));
  std::string line;
  std::getline(in, line);  // the titles
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    if (f.size() < 12 || f[0] != "5") continue;
    byPage[std::stoi(f[1])].push_back({std::stod(f[6]), std::stod(f[7]), std::stod(f[8]), std::stod(f[9]), f[11]});
  }
  for (auto &[page, words] : byPage) {
    std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
      return std::lround(a.top) != std::lround(b.top) ? a.top < b.top : a.left < b.left;
    });
    std::vector<PdfLine> lines;
    long top = -1000;
    double right = 0;
    for (const Word &w : words) {
      if (std::lround(w.top) != top) {
        lines.push_back({w.text});
      } else if (w.left - right > 0.45 * w.height) {
        lines.back().push_back(w.text);
      } else {
        lines.back().back() += " " + w.text;
      }
      top = std::lround(w.top);
      right = w.left + w.width;
    }
    if (static_cast<int>(pages.size()) < page) pages.resize(static_cast<std::size_t>(page));
    pages[static_cast<std::size_t>(page - 1)] = lines;
  }
  return pages;
}

// Without Into the report goes to the documents folder as "<table file> Report.pdf", the
// next name free when one is taken, and each goes to the opener.
TEST(ReportWriter, CreateReportNamesItsFilesAndHandsThemOn) {
  const ReportFolder f = MakeReportFolder("report_names");
  cvtest::WriteWhole(f.home + "/states Report 2.pdf", "taken");
  const std::string open = "Open Table \"" + f.table + "\" As usa\n";
  const LauncherRun run = RunLauncher(
      f.folder, open + "Create Report From Table usa\nCreate Report From Table usa\nCreate Report From Table usa\nPrint \"after\"\n",
      f.path, f.home);
  EXPECT_EQ(run.output, "after\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.home + "/states Report.pdf\n1\n" + f.home +
                                                            "/states Report 1.pdf\n1\n" + f.home + "/states Report 3.pdf\n");
  for (const char *made : {"states Report", "states Report 1", "states Report 3"}) {
    EXPECT_EQ(cvtest::ReadWhole(f.home + "/" + made + ".pdf").substr(0, 5), "%PDF-") << made;
    EXPECT_FALSE(Exists(f.home + "/" + made + ".dbf")) << made;
  }
  EXPECT_EQ(cvtest::ReadWhole(f.home + "/states Report 2.pdf"), "taken");
}

// Into names the file (.pdf added when the name has none) and keeps the opener out unless
// Interactive follows it; a later Into clears an earlier Interactive. Open Report on a name
// without extension opens its .pdf. Without a display the reports are written and none is
// opened, each with a warning that says where it went.
TEST(ReportWriter, ReportClausesChooseTheFileAndWhetherItIsOpened) {
  const ReportFolder f = MakeReportFolder("report_clauses");
  struct Case {
    std::string clauses;
    const char *made;    // the report made, in the folder
    bool opened;
  };
  const Case cases[] = {
      {"Into \"" + f.folder + "/a\"", "a.pdf", false},
      {"Into \"" + f.folder + "/b.pdf\" Interactive", "b.pdf", true},
      {"Interactive Into \"" + f.folder + "/c\"", "c.pdf", false},
      {"Into \"" + f.folder + "/x\" Interactive Into \"" + f.folder + "/d\"", "d.pdf", false},
  };
  for (const bool display : {true, false}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(display ? "display: " : "no display: ") + c.clauses);
      ::unlink((f.folder + "/arguments").c_str());
      const std::string report = f.folder + "/" + c.made;
      ::unlink(report.c_str());
      const LauncherRun run = RunLauncher(
          f.folder, "Open Table \"" + f.table + "\"\nCreate Report From Table states " + c.clauses + "\nPrint \"after\"\n",
          f.path, f.home, "", display);
      EXPECT_EQ(run.exitCode, 0) << run.output;
      EXPECT_EQ(cvtest::ReadWhole(report).substr(0, 5), "%PDF-");
      EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), c.opened && display ? "1\n" + report + "\n" : "");
      const std::string warned = "Warning: (standard input:2) The report " + report +
                                 " was written; there is no display to show it on.\n";
      EXPECT_EQ(run.output, (c.opened && !display ? warned : std::string()) + "after\n");
    }
  }
  EXPECT_FALSE(Exists(f.folder + "/x.pdf"));
  ::unlink((f.folder + "/arguments").c_str());
  const LauncherRun open = RunLauncher(f.folder, "Open Report \"" + f.folder + "/a\"\n", f.path, f.home);
  EXPECT_EQ(open.exitCode, 0) << open.output;
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.folder + "/a.pdf\n");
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

// The report, read back from its pages: its title and the table's name and rows on the
// first, every column's title over the rows on each page, every row of the table in order
// (GDAL's reading of the fixture for the codes and names), and each page's foot with the
// title and "Page n of m".
TEST(ReportWriter, ReportListsEveryRowUnderTheColumnsTitlesPageByPage) {
  const ReportFolder f = MakeReportFolder("report_content");
  const LauncherRun run = RunLauncher(
      f.folder, "Open Table \"" + f.table + "\"\nCreate Report From Table states Into \"" + f.folder + "/All <States> & Co.v1\"\n",
      f.path, f.home);
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::string pdf = f.folder + "/All <States> & Co.v1.pdf";
  const auto pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 2u) << "pdftotext (poppler-utils) could not read " << pdf;
  const std::string title = "All <States> & Co";
  EXPECT_EQ(pages[0].at(0), PdfLine{title});
  EXPECT_EQ(pages[0].at(1), PdfLine{"Table states, 56 rows"});
  std::vector<std::vector<std::string>> rows;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const std::vector<PdfLine> &lines = pages[p];
    const std::size_t header = p == 0 ? 2 : 0;
    ASSERT_GT(lines.size(), header + 2);
    EXPECT_EQ(lines[header], (PdfLine{"fips", "name", "area_sqdeg"}));
    EXPECT_EQ(lines.back(), (PdfLine{title, "Page " + std::to_string(p + 1) + " of 2"}));
    for (std::size_t k = header + 1; k + 1 < lines.size(); ++k) {
      ASSERT_EQ(lines[k].size(), 3u) << ::testing::PrintToString(lines[k]);
      rows.push_back({lines[k][0], lines[k][1]});
      EXPECT_GT(std::atof(lines[k][2].c_str()), 0.0) << lines[k][2];
    }
  }
  EXPECT_EQ(rows, ReferenceRows());
  // The document carries its title; its text face is the report font (Arial, drawn by the
  // family that stands for it).
  std::string info;
  const std::string infoFile = f.folder + "/info.txt";
  ASSERT_EQ(std::system(("pdfinfo '" + pdf + "' > '" + infoFile + "'; pdffonts '" + pdf + "' >> '" + infoFile + "'").c_str()), 0);
  info = cvtest::ReadWhole(infoFile);
  EXPECT_NE(info.find("Title:           " + title + "\n"), std::string::npos) << info;
  EXPECT_NE(info.find("LiberationSans"), std::string::npos) << info;
}

// Columns that need more than a portrait page's width turn the page; more than a landscape
// one's, they are narrowed alike and a text too long for its column ends in an ellipsis.
TEST(ReportWriter, WideTablesTurnThePageAndCutLongTexts) {
  const ReportFolder f = MakeReportFolder("report_wide");
  struct Case {
    int columns;
    bool landscape, cut;
  } const cases[] = {
      {2, false, false},
      {7, true, false},
      {16, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns");
    std::string create = "Create Table wide (";
    std::string insert = "Insert Into wide Values (";
    for (int k = 0; k < c.columns; ++k) {
      create += std::string(k ? ", " : "") + "c" + std::to_string(k) + " Char(60)";
      insert += std::string(k ? ", " : "") + "\"Column " + std::to_string(k) + " holds a text\"";
    }
    const std::string pdf = f.folder + "/wide" + std::to_string(c.columns) + ".pdf";
    const LauncherRun run = RunLauncher(f.folder,
                                        create + ") File \"" + f.folder + "/wide" + std::to_string(c.columns) +
                                            ".tab\"\n" + insert + ")\nCreate Report From Table wide Into \"" + pdf + "\"\n",
                                        f.path, f.home, "", true);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string infoFile = f.folder + "/info.txt";
    ASSERT_EQ(std::system(("LC_ALL=C pdfinfo '" + pdf + "' > '" + infoFile + "'").c_str()), 0);
    // The locale's paper (A4 or Letter), turned or not.
    const std::string info = cvtest::ReadWhole(infoFile);
    double width = 0, height = 0;
    const std::size_t size = info.find("Page size:");
    ASSERT_NE(size, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_EQ(width > height, c.landscape) << info;
    const auto pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_GE(pages[0].size(), 4u);
    const PdfLine &row = pages[0][3];
    ASSERT_EQ(row.size(), static_cast<std::size_t>(c.columns)) << ::testing::PrintToString(row);
    for (int k = 0; k < c.columns; ++k) {
      const std::string whole = "Column " + std::to_string(k) + " holds a text";
      if (c.cut) {
        EXPECT_EQ(row[static_cast<std::size_t>(k)].find("\xE2\x80\xA6"), row[static_cast<std::size_t>(k)].size() - 3)
            << row[static_cast<std::size_t>(k)];
        EXPECT_EQ(whole.find(row[static_cast<std::size_t>(k)].substr(0, row[static_cast<std::size_t>(k)].size() - 3)), 0u);
      } else {
        EXPECT_EQ(row[static_cast<std::size_t>(k)], whole);
      }
    }
  }
}

// A table that is not open makes nothing; a report that cannot be written leaves nothing of
// its own; neither reaches the opener.
TEST(ReportWriter, CreateReportThatFailsLeavesNothing) {
  const ReportFolder f = MakeReportFolder("report_failures");
  ::mkdir((f.folder + "/held.pdf").c_str(), 0755);  // a folder where the report would go
  struct Case {
    std::string statement;
    const char *shown;   // a piece of the error shown
  };
  const Case cases[] = {
      {"Create Report From Table nowhere Into \"" + f.folder + "/n\"", "Table nowhere is not open."},
      {"Create Report From Table states Into \"" + f.folder + "/held\" Interactive", "held.pdf"},
  };
  for (const Case &c : cases) {
    const LauncherRun run =
        RunLauncher(f.folder, "Open Table \"" + f.table + "\"\n" + c.statement + "\n", f.path, f.home);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
  }
  EXPECT_FALSE(Exists(f.folder + "/n.pdf"));
  EXPECT_TRUE(std::filesystem::is_directory(f.folder + "/held.pdf"));
  EXPECT_FALSE(Exists(f.folder + "/arguments"));
  // Nothing of the failed writes is left beside them.
  for (const auto &entry : std::filesystem::directory_iterator(f.folder))
    EXPECT_NE(entry.path().filename().string().rfind(".~cv", 0), 0u) << entry.path();
}

// The report is ours to make: without an opener on the PATH it is made all the same, and
// only handing it on fails, saying so.
TEST(ReportWriter, CreateReportNeedsTheOpenerOnlyToOpenTheReport) {
  const ReportFolder f = MakeReportFolder("report_no_opener");
  const std::string open = "Open Table \"" + f.table + "\"\n";
  const LauncherRun made =
      RunLauncher(f.folder, open + "Create Report From Table states Into \"" + f.folder + "/quiet\"\n", "/nonexistent", f.home);
  EXPECT_EQ(made.exitCode, 0) << made.output;
  EXPECT_TRUE(Exists(f.folder + "/quiet.pdf"));
  const LauncherRun opened = RunLauncher(
      f.folder, open + "Create Report From Table states Into \"" + f.folder + "/shown\" Interactive\n", "/nonexistent", f.home);
  EXPECT_EQ(opened.exitCode, 1);
  EXPECT_NE(opened.output.find("No program to open reports with was found"), std::string::npos) << opened.output;
  EXPECT_TRUE(Exists(f.folder + "/shown.pdf"));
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
    EXPECT_EQ(cvtest::ReadWhole(f.folder + "/f.pdf").substr(0, 5), "%PDF-");
  }
}

// The folder of the report Open Report's dialog chose is where the next new report goes.
TEST(ReportWriter, OpenReportCommandChoosesTheReportDirectory) {
  const ReportFolder f = MakeReportFolder("report_directory");
  const std::string sub = f.home + "/reports";
  ::mkdir(sub.c_str(), 0755);
  cvtest::WriteWhole(sub + "/monthly.pdf", "report");
  const LauncherRun run = RunLauncher(f.folder,
                                      "Run Menu Command 1803\nOpen Table \"" + f.table +
                                          "\"\nCreate Report From Table states\n",
                                      f.path, f.home, "dialog \"Open Report\"\nset 1152 \"reports/monthly.pdf\"\nok\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"),
            "1\n" + sub + "/monthly.pdf\n1\n" + sub + "/states Report.pdf\n");
  EXPECT_TRUE(Exists(sub + "/states Report.pdf"));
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
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.home + "/states Report.pdf\n");
  const auto pages = PdfPages(f.home + "/states Report.pdf");
  ASSERT_FALSE(pages.empty());
  ASSERT_GE(pages[0].size(), 2u);
  EXPECT_EQ(pages[0][1], PdfLine{"Table usa, 56 rows"});
  ::unlink((f.folder + "/arguments").c_str());
  const LauncherRun alone = RunLauncher(f.folder, "Open Table \"" + counties + "\"\nRun Menu Command 1802\n", f.path, f.home);
  EXPECT_EQ(alone.exitCode, 0) << alone.output;
  EXPECT_EQ(cvtest::ReadWhole(f.folder + "/arguments"), "1\n" + f.home + "/counties Report.pdf\n");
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

// A report is made without a progress meter, whatever the progress bars setting, which it
// leaves as it was; a report whose file is a pipe reaches the reader whole, and one that
// cannot be written changes nothing. The pipe holds one page: the report's writing waits
// for the reader, so the setting the reader sees is the one the report was made under.
TEST(ReportWriter, ReportsShowNoMeterAndLeaveTheProgressSettingAsItWas) {
  const std::string folder = cvtest::FreshFolder("report_quiet");
  const std::string table = cvtest::CopyFixtureTable("us/states", folder);
  ASSERT_EQ(cv::RunStatementText(("Open Table \"" + table + "\" As quiet").c_str(), 0), 1);
  ::mkdir((folder + "/held.pdf").c_str(), 0755);  // a report that cannot be written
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
    const std::string pipe = folder + "/piped.pdf";
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    ASSERT_GE(::fcntl(readEnd, F_SETPIPE_SZ, 4096), 0);
    std::atomic<int> offWhileWritten{-1};
    std::string data;
    std::thread reader([&] {
      pollfd wait{readEnd, POLLIN, 0};
      if (::poll(&wait, 1, 60000) != 1) return;
      if (wait.revents & POLLIN) offWhileWritten = cv::WereProgressBarsSwitchedOff() ? 1 : 0;
      ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) & ~O_NONBLOCK);
      char buffer[4096];
      for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<std::size_t>(n));
    });
    // A meter shown would take this answer (Cancel) and stop the report.
    cv::PushScriptedDialog({cv::kProgressDialogId, {cv::FwPress(2)}});
    const int made = cv::RunStatementText(
        ("Create Report From Table quiet Into \"" + folder + "/" + c.report + ".pdf\"").c_str(), 0);
    if (!c.made) {
      // Nothing wrote into the pipe: a writer that comes and goes lets the reader go.
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    reader.join();
    ::close(readEnd);
    EXPECT_EQ(made, c.made);
    EXPECT_EQ(cv::ScriptedDialogsLeft(), 1u);
    cv::ClearScriptedDialogs();
    EXPECT_EQ(cv::WereProgressBarsSwitchedOff(), c.off);
    if (c.made) {
      EXPECT_EQ(offWhileWritten, c.off ? 1 : 0);
      EXPECT_EQ(data.substr(0, 5), "%PDF-");
      EXPECT_NE(data.find("%%EOF"), std::string::npos);
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(folder + "/held.pdf"));
    }
    cv::ClearErrors();
  }
  cv::RunStatementText("Set ProgressBars On", 0);
  cv::RunStatementText("Close Table quiet", 0);
}

}  // namespace report_writer_test
}  // namespace
