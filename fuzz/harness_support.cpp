// The one-time set-up shared by the fuzz targets (see harness_support.h).
#include "harness_support.h"

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "foundation/error_stack.h"
#include "platform/framework/framework.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
// Defined only where the sanitizer header is found, so that WarmUpSymbolizer compiles to an empty
// body elsewhere.
#define CV_FUZZ_HAVE_SANITIZER_API 1
#endif
#endif

namespace cvfuzz {

namespace {

// Empty until Init has made the folder; TempDir and WriteInputFile read it as it stands, so Init
// must run before either is used.
std::string g_dir;

void IgnoreMessage(const char *, const char *, void *) {}

void RemoveDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing while the process is exiting.
  if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

// The sanitizers' reports start a symboliser program the first time they need one:
// start it now, while programs may still be started.
void WarmUpSymbolizer() {
#if defined(CV_FUZZ_HAVE_SANITIZER_API) && \
    (defined(__SANITIZE_ADDRESS__) || defined(__clang__))
  char text[256];
  __sanitizer_symbolize_pc(reinterpret_cast<void *>(&WarmUpSymbolizer), "%p %F %L", text,
                           sizeof text);
#endif
}

// No outside program may start from here on: execve and execveat fail with EPERM.
void ForbidPrograms() {
  // Jump counts are relative to the following instruction. A match on execve skips two (the
  // execveat test and the allow) and a match on execveat skips one, so both land on the last
  // return, the EPERM one. An instruction added or removed in between needs these counts adjusted.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execve, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_execveat, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // The kernel takes a filter from an unprivileged process only once no-new-privileges is set,
  // hence this order. An installed filter cannot be removed and is inherited by child processes.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::perror("fuzz harness: cannot forbid starting programs");
    std::abort();
  }
}

}  // namespace

void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  cv::InstallCoreHooks();
  // The system's temporary folder is looked up here, before TMPDIR is pointed at the private one.
  // mkdtemp fills in the X's inside this string, so it has to be a writable buffer.
  std::string tmpl = (std::filesystem::temp_directory_path() / "cvfuzz-XXXXXX").string();
  char *made = ::mkdtemp(tmpl.data());
  if (!made) {
    std::perror("fuzz harness: cannot make a private folder");
    std::abort();
  }
  g_dir = made;
  std::atexit(RemoveDir);
  for (const char *sub : {"config", "data", "cache", "documents"})
    std::filesystem::create_directories(g_dir + "/" + sub);
  ::setenv("XDG_CONFIG_HOME", (g_dir + "/config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (g_dir + "/data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (g_dir + "/cache").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (g_dir + "/documents").c_str(), 1);
  ::setenv("HOME", g_dir.c_str(), 1);
  ::setenv("TMPDIR", g_dir.c_str(), 1);
  if (::chdir(g_dir.c_str()) != 0) {
    std::perror("fuzz harness: cannot enter the private folder");
    std::abort();
  }
  cv::SetMessageSink(IgnoreMessage, nullptr);
  // Has to come before ForbidPrograms, after which the symboliser could no longer be started.
  WarmUpSymbolizer();
  ForbidPrograms();
}

const std::string &TempDir() { return g_dir; }

std::string WriteInputFile(const char *name, const std::uint8_t *data, std::size_t size) {
  std::string path = g_dir + "/" + name;
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::abort();
  }
  // An empty input skips the write, leaving an empty file; a short write ends the process.
  if (size && std::fwrite(data, 1, size, f) != size) {
    std::perror(path.c_str());
    std::abort();
  }
  std::fclose(f);
  return path;
}

void EndInput() {
  cv::ClearErrors();
  cv::ClearScriptedAnswers();
}

// Example with count 3 and 20 bytes: the header takes 8, and lengths 5 and 100 give the first part
// bytes 8 to 12, the second the remaining 7, and the third an empty file. Every name gets a file,
// and count must be at least 1.
void WriteInputParts(const std::uint8_t *data, std::size_t size, const char *const *names, int count) {
  const auto length = [&](std::size_t at) -> std::size_t {
    // A length whose four bytes are not all there counts as 0.
    if (at + 4 > size) return 0;
    return static_cast<std::size_t>(static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
                                    static_cast<std::uint32_t>(data[at + 2]) << 16 |
                                    static_cast<std::uint32_t>(data[at + 3]) << 24);
  };
  std::size_t at = 4 * static_cast<std::size_t>(count - 1);
  for (int part = 0; part < count; ++part) {
    std::size_t n = part < count - 1 ? length(4 * static_cast<std::size_t>(part)) : size;
    // An input shorter than its header starts with the position past the end; without this clamp
    // the unsigned subtraction below would wrap.
    if (at > size) at = size;
    if (n > size - at) n = size - at;
    WriteInputFile(names[part], data + at, n);
    at += n;
  }
}

// For alias T with two columns the result is Print ObjectInfo(T.obj, 1) + " " + T.col(1) + " " +
// T.col(2). Columns count from 1; when no such table is open, only the object part remains.
std::string PrintRowStatement(const std::string &alias, int maxColumns) {
  const cv::TableRecord *t = cv::FindTable(alias.c_str());
  const int columns = t ? (t->columnCount < maxColumns ? t->columnCount : maxColumns) : 0;
  std::string print = "Print ObjectInfo(" + alias + ".obj, 1)";
  for (int c = 1; c <= columns; ++c) print += " + \" \" + " + alias + ".col(" + std::to_string(c) + ")";
  return print;
}

void WalkTableRows(const std::string &alias, int maxRows, int maxColumns, const std::vector<std::string> &perRow) {
  const cv::TableRecord *t = cv::FindTable(alias.c_str());
  const std::string print = PrintRowStatement(alias, maxColumns);
  cv::RunTypedStatement(("Fetch First From " + alias).c_str());
  // Read once, before any per-row statement runs; the table pointer is not used after this.
  const std::int32_t rows = t ? cv::GetTableRowCount(t) : 0;
  for (int row = 0; row < maxRows && row < rows; ++row) {
    cv::RunTypedStatement(print.c_str());
    for (const std::string &statement : perRow) cv::RunTypedStatement(statement.c_str());
    if (!cv::RunTypedStatement(("Fetch Next From " + alias).c_str())) break;
  }
}

// Call it before EndInput, which clears the error it would show. A count of -1 means no table is
// open under the alias.
void ShowOutcome(const char *what, const std::string &alias) {
  if (!std::getenv("CV_FUZZ_SHOW")) return;
  const cv::TableRecord *t = cv::FindTable(alias.c_str());
  char why[1024] = "";
  if (!t) cv::FetchErrorText(1, why, sizeof why);
  std::fprintf(stderr, "%s: %ld rows %s\n", what, t ? static_cast<long>(cv::GetTableRowCount(t)) : -1L, why);
}

}  // namespace cvfuzz
