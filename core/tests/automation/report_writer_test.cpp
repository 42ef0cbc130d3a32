// Reports handed to the desktop's opener: the launcher run with an opener of the test's own
// on its PATH (a script that records its arguments and answers as xdg-open does), through
// the Open Report statement and the Open Report menu command with scripted dialog answers.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace {
namespace report_writer_test {

std::string Launcher() { return std::string(CV_BINARY_DIR) + "/bin/zodavozi"; }

// The opener: writes its argument count and arguments, one a line, and exits with the
// status in the file "status" beside it (0 when there is none).
void WriteOpener(const std::string &folder) {
  const std::string script = folder + "/xdg-open";
  cvtest::WriteWhole(script,
                     "#!/bin/sh\n"
                     "here=$(dirname \"$0\")\n"
                     "printf '%s\\n' \"$#\" \"$@\" > \"$here/arguments\"\n"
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

}  // namespace report_writer_test
}  // namespace
