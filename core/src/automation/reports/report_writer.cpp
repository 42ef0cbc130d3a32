// The reports: the Open Report statement and menu command, which hand a report to the
// desktop's opener, and the Create Report statement with the New Report command, which make
// a table's first report (report_document.cpp, a PDF) and hand it on when asked. The
// desktop's own opener (xdg-open, found on the PATH once per process) starts whatever the
// user's desktop shows such documents with. The file goes to it as an argument of its own,
// never through a shell, and a failure is told by the reason the opener gave. Without a
// display (neither an X nor a Wayland display named) nothing can show a report: a report
// made is written and not opened, and Open Report says why it cannot open one.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "automation/automation_layer.h"
#include "language/clauses/clause_parsers.h"
#include "settings/default_directories.h"
#include "foundation/error_stack.h"
#include "dialogs/file_dialogs.h"
#include "language/interpreter/interpreter.h"
#include "language/lexer/keywords.h"
#include "foundation/file_name_for_writing.h"
#include "foundation/mbstring.h"
#include "foundation/memory_handle.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "dialogs/table_lists.h"
#include "tables/table_versions.h"
#include "menus/menu_refresh.h"
#include "tables/open_tables.h"
#include "language/lexer/token.h"
#include "foundation/vfile.h"
#include "foundation/message_ids.h"

extern char **environ;

namespace cv {

namespace {

enum ReportMessage : unsigned {
  kTextOpenReportTitle = 3887,
  kTextOpenReportStatement = 6222,
  kTextCreateReportStatement = 6202,  // ^0 the table
  kNewReportTableChooser = 2553,
};
constexpr int kNewReportCommand = 1802;
constexpr int kOpenReportCommand = 1803;
constexpr int kReportFileKind = 70;
constexpr std::uint32_t kOpenDialogFlags = 0x100000;
// How long the opener is waited for: it answers at once when it cannot open the file;
// one that is still running has handed the file on.
constexpr int kOpenerWaitMilliseconds = 3000;

bool g_attempted = false;
bool g_located = false;
std::string g_opener;
std::vector<pid_t> g_running;  // openers still running, reaped later

}  // namespace

// The opener, searched once on the PATH.
int InitReportWriterPaths() {
  if (g_located) return 1;
  if (g_attempted) return 0;
  g_attempted = true;
  const char *pathList = std::getenv("PATH");
  std::string list = pathList ? pathList : "";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = list.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/xdg-open";
      struct stat st {};
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
        g_opener = candidate;
        g_located = true;
        return 1;
      }
    }
    start = end + 1;
  }
  return 0;
}

namespace {

// Whether a display is there to show a report on.
bool HasDisplay() {
  for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char *value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

void ReapFinishedOpeners() {
  for (auto it = g_running.begin(); it != g_running.end();)
    it = ::waitpid(*it, nullptr, WNOHANG) == *it ? g_running.erase(it) : std::next(it);
}

// The reason text of a failed start, by the shell's failure number.
unsigned ReasonText(int failure) {
  switch (failure) {
    case 0: return 1382;   // out of memory or resources
    case 2: return 1390;   // file not found
    case 3: return 1393;   // path not found
    case 5: return 1384;   // access denied
    case 8: return 1392;   // not enough memory
    case 11: return 1383;  // bad format
    case 26: return 1394;  // sharing violation
    case 27: return 1385;  // association incomplete
    case 28: return 1388;  // timed out
    case 29: return 1387;  // request failed
    case 30: return 1386;  // busy
    case 31: return 1391;  // no association
    case 32: return 1389;  // library not found
    default: return 1395;
  }
}

// The shell's failure number of a start that failed with errno, or of the opener's exit
// status (1 wrong use, 2 no such file, 3 no program for the file, 4 the program failed).
int FailureOfErrno(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES: case EPERM: return 5;
    case ENOMEM: return 8;
    case ENOEXEC: return 11;
    default: return 0;
  }
}
int FailureOfExit(int status) {
  switch (status) {
    case 2: return 2;
    case 3: return 31;
    case 4: return 29;
    default: return 0;
  }
}

int PostNotStarted(int failure) {
  const std::string reason = LoadResString(ReasonText(failure));
  PostError(4, kMsgReportNotStarted, reason.c_str(), nullptr);
  return 0;
}

int RunOpenReportStatement(int) {
  NextToken();  // past Report
  char *text = nullptr;
  if (!ParseReportFileClause(&text)) return 0;
  const std::string path = text ? text : "";
  if (text) ffree2(&text);
  if (IsCompileMode()) return 1;
  if (!HasDisplay()) {
    PostError(4, kMsgNoDisplayForReport, path.c_str(), nullptr);
    return 0;
  }
  return LaunchReportDesigner(path.c_str());
}

// Create Report From Table t [Into file] [Interactive]: the clauses in any order, again
// and again; a later Into clears an earlier Interactive. Without Into, or with
// Interactive, the new report goes to the opener.
int RunCreateReportStatement(int) {
  NextToken();  // past Report
  if (!ExpectKeyword(kKwFrom) || !ExpectKeyword(kKwTable)) return 0;
  char table[kTableNameSize];
  if (!ParseFromTableName(table)) return 0;
  std::string file, given;  // the Into name with the report extension, and as typed
  bool into = false, interactive = false;
  for (;;) {
    if (IsKeyword(kKwInto)) {
      NextToken();
      char *name = nullptr;
      if (!ParseFileNameClause(&name)) return 0;
      given = name ? name : "";
      AddDefaultExtension(name, 70);
      file = name ? name : "";
      ffree2(&name);
      into = true;
      interactive = false;
    } else if (IsKeyword(kKwInteractive)) {
      NextToken();
      interactive = true;
    } else {
      break;
    }
  }
  if (IsCompileMode()) return 1;
  if (into && (!CheckFileNameForWriting(given.c_str()) || !CheckFileNameForWriting(file.c_str()))) return 0;
  std::string report = into ? file : std::string();
  if (!CreateReportDefinition(&report, table)) return 0;
  if (!interactive && into) return 1;
  if (!HasDisplay()) {
    // A run without a display (a batch run on a server) makes the report all the same.
    PostError(kSeverityWarning, kMsgReportWrittenUnshown, report.c_str(), nullptr);
    return 1;
  }
  return LaunchReportDesigner(report.c_str());
}

std::uint16_t IsReportTable(const DialogTableInfo *info) {
  TableRecord *t = nullptr;
  return info && FindOpenTable(info->name, nullptr, &t) && IsMapObjectTable(t) ? 1 : 0;
}

// New Report: the table chosen becomes a Create Report statement.
int RunNewReportCommand() {
  char *names = nullptr;
  if (!ChooseTable(kNewReportTableChooser, IsReportTable, &names, 0) || !names) {
    std::free(names);
    return 1;
  }
  std::string statement = LoadResString(kTextCreateReportStatement);
  const std::size_t at = statement.find("^0");
  if (at != std::string::npos) statement.replace(at, 2, names);
  std::free(names);
  return RunStatementText(statement.c_str(), 1);
}

// Whether the report commands are offered: unless the opener was looked for in vain. It
// is looked for when a report is first handed to it, not when the menus are set (a run
// that makes no report never searches the PATH).
int ReportWriterMayBeThere() { return g_located || !g_attempted; }

int ReportMenuCommand(long id) {
  if (id == kNewReportCommand) return RunNewReportCommand();
  if (id != kOpenReportCommand) return kMenuCommandNotMine;
  char path[kFilePathSize] = "";
  GetDefaultDirectoryOfKind(kReportFileKind, path, sizeof path);
  int kind = kReportFileKind;
  const std::string title = LoadResString(kTextOpenReportTitle);
  if (ChooseFileToOpen(path, title.c_str(), kOpenDialogFlags, &kind, nullptr) != kFileDialogAccepted) return 1;
  // The chosen file's folder becomes the report directory.
  SetDefaultDirectory(kReportFileKind, path);
  const std::string statement = ComposeOpenReportStatement(path);
  return RunStatementText(statement.c_str(), 1);
}

}  // namespace

std::string ComposeOpenReportStatement(const char *path) {
  // The file name is written as the statement writer writes texts: a quote in it is
  // doubled and stays part of the name.
  const std::string name = path ? path : "";
  std::string quoted(name.size() * 2 + 3, '\0');
  QuoteText(quoted.data(), name.c_str(), quoted.size());
  quoted.resize(std::strlen(quoted.c_str()));
  std::string skeleton = LoadResString(kTextOpenReportStatement);
  if (skeleton.empty()) skeleton = "Open Report ^0";
  const std::size_t at = skeleton.find("^0");
  if (at == std::string::npos) return skeleton + " " + quoted;
  return skeleton.replace(at, 2, quoted);
}

int LaunchReportDesigner(const char *reportPath) {
  if (!InitReportWriterPaths()) {
    PostError(4, kMsgReportWriterMissing, nullptr, nullptr);
    return 0;
  }
  ReapFinishedOpeners();
  // The opener runs elsewhere than here: it is handed the whole path, in the system's
  // own encoding of file names.
  char whole[kMaxPath] = {};
  strcpyn(whole, reportPath ? reportPath : "", sizeof whole);
  char osPath[kMaxPath * 3] = {};
  if (!*whole || !NormalizePath(whole) || !PathToOs(whole, osPath, sizeof osPath))
    return PostNotStarted(FailureOfErrno(ENOENT));
  std::vector<char *> argv = {const_cast<char *>(g_opener.c_str()), osPath, nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, g_opener.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawned != 0) return PostNotStarted(FailureOfErrno(spawned));
  for (int waited = 0; waited < kOpenerWaitMilliseconds; waited += 20) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return 1;
      return PostNotStarted(WIFEXITED(status) ? FailureOfExit(WEXITSTATUS(status)) : 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  g_running.push_back(pid);
  return 1;
}

void InstallReportWriter() {
  RegisterStatementHandler(kDispatchOpen, kKwReport, RunOpenReportStatement, kHandlerParsesInCompileMode);
  RegisterStatementHandler(kDispatchCreate, kKwReport, RunCreateReportStatement, kHandlerParsesInCompileMode);
  AddMenuCommandHandler(ReportMenuCommand);
  SetReportWriterProbe(&ReportWriterMayBeThere);
}

}  // namespace cv
