// The desktop opener. Targets are handed over as single arguments of an argument
// vector started with posix_spawnp; nothing goes through a command shell, so a file
// name with blanks, quotes or ";" opens that file and runs nothing. A local path is
// confirmed to exist before the opener is asked; a web address is encoded first.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/error_stack.h"
#include "foundation/paths.h"
#include "settings/shell_integration.h"
#include "foundation/message_ids.h"

// Starts other programs and turns their exit statuses into the codes callers expect. OpenWithShell
// and SendDocumentsByMail build an argument vector for RunArgumentVector, which uses the runner in
// g_runner or, when that is null, SpawnAndWait. RunProcessAndWait does not go through g_runner;
// because it may give up waiting, it leaves process ids in g_unfinished, and its next call
// collects those that have ended.
extern char **environ;

namespace cv {

namespace {

ShellRunner g_runner = nullptr;

int SpawnAndWait(const std::vector<std::string> &argv) {
  if (argv.empty()) return 127;
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 127;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  // A program killed by a signal has no exit status and answers 127, the same as one that could
  // not start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

bool IsUrlByte(unsigned char c) {
  return std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

// The prefix must be lower case, since only the text is folded. A shorter text stops at its
// terminating zero, which matches no prefix character.
bool StartsWithNoCase(const char *text, const char *prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
  return true;
}

// Programs RunProcessAndWait stopped waiting for: collected once they end.
std::vector<pid_t> g_unfinished;

void CollectUnfinished() {
  for (std::size_t i = 0; i < g_unfinished.size();) {
    int status = 0;
    pid_t r = ::waitpid(g_unfinished[i], &status, WNOHANG);
    if (r == 0) {
      ++i;
      continue;
    }
    // Reached when the program has ended and also when waitpid fails, so a dead id does not stay.
    // The next id slides into position i, which is therefore not advanced.
    g_unfinished.erase(g_unfinished.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

int RunProcessAndWait(const std::vector<std::string> &argv, unsigned timeoutMs) {
  CollectUnfinished();
  if (argv.empty() || argv[0].empty()) return 0;
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return 0;
  unsigned waited = 0;
  for (;;) {
    int status = 0;
    // Without a limit the call blocks; with one it polls, and 0 means still running. For 12 ms the
    // counter goes 0, 5, 10, 15, and the wait is given up as 15 >= 12.
    pid_t r = ::waitpid(pid, &status, timeoutMs == 0 ? 0 : WNOHANG);
    if (r == pid) return 1;
    if (r < 0 && errno != EINTR) return 0;
    if (timeoutMs != 0 && r == 0) {
      if (waited >= timeoutMs) {
        g_unfinished.push_back(pid);
        return 0;
      }
      ::usleep(5000);
      waited += 5;
    }
  }
}

void SetShellRunner(ShellRunner runner) { g_runner = runner; }

int RunArgumentVector(const std::vector<std::string> &argv) {
  return g_runner ? g_runner(argv) : SpawnAndWait(argv);
}

std::string EncodeUrl(const std::string &url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    // An existing escape keeps its "%", and its digits pass as ordinary bytes in the next rounds.
    // "a b%20c%" becomes "a%20b%20c%25": no digits follow the last "%", so it is encoded itself.
    if (c == '%' && i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(url[i + 2]))) {
      out += '%';
    } else if (IsUrlByte(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool IsWebAddress(const char *target) {
  if (!target) return false;
  for (const char *scheme : {"http://", "https://", "ftp://", "mailto:", "file://"})
    if (StartsWithNoCase(target, scheme)) return true;
  return false;
}

int OpenWithShell(char *target) {
  if (!target) return 0;
  // Leading blanks go, in the caller's text too.
  std::size_t skip = std::strspn(target, " \t");
  if (skip) std::memmove(target, target + skip, std::strlen(target + skip) + 1);
  std::string argument;
  if (IsWebAddress(target)) {
    argument = EncodeUrl(target);
  } else {
    char os[1100];
    struct stat st {};
    if (!*target || !PathToOs(target, os, sizeof os) || ::stat(os, &st) != 0) {
      PostError(4, kMsgShellFileNotFound, target, nullptr);
      return 2;  // file not found
    }
    // A name that starts with "-" must not read as an option of the opener.
    argument = os[0] == '/' ? std::string(os) : std::string("./") + os;
  }
  int status = RunArgumentVector({"xdg-open", argument});
  switch (status) {
    case 0: return 33;
    case 2: PostError(4, kMsgShellFileNotFound, target, nullptr); return 2;
    case 3:
    case 127: PostError(4, kMsgShellNoOpener, target, nullptr); return 32;
    default: {
      char code[16];
      std::snprintf(code, sizeof code, "%d", status);
      PostError(4, kMsgShellFailed, target, code);
      // Success is reported as 33, so a failing exit status above 32 must not pass through: 4
      // returns 4, but 126 returns 0.
      return status > 32 ? 0 : status;
    }
  }
}

int SendDocumentsByMail(const std::vector<std::string> &paths, const char *subject) {
  std::vector<std::string> argv = {"xdg-email"};
  if (subject && *subject) {
    argv.push_back("--subject");
    argv.push_back(subject);
  }
  for (const std::string &p : paths) {
    char os[1100];
    // A path that cannot be converted is left out without an error; the composer still opens with
    // the rest.
    if (!PathToOs(p.c_str(), os, sizeof os)) continue;
    argv.push_back("--attach");
    argv.push_back(os);
  }
  int status = RunArgumentVector(argv);
  if (status == 0) return 1;
  PostError(4, kMsgMailNotAvailable, "xdg-email", nullptr);
  return 0;
}

}  // namespace cv
