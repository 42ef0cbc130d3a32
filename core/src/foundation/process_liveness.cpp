// Process liveness: files a process names with its number (a copy's replacement names, a
// hidden settings request) are left alone while it runs and taken back once it has ended.
// A killed process stays in the process table until its parent collects it; until then a
// signal of 0 still reaches it, so its state is read to tell an ended one from a running one.
#include "foundation/process_liveness.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace cv {

bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno == EPERM;
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE *f = std::fopen(stat.c_str(), "r");
  if (!f) return true;
  char line[512];
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return true;
  // "pid (name) S ...": the state follows the name's closing parenthesis.
  const char *close = std::strrchr(line, ')');
  if (!close || close[1] != ' ') return true;
  const char state = close[2];
  return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace cv
