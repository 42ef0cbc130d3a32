// The launcher of the system: its arguments become one command line (an argument that
// holds a blank or a double quote is put in double quotes, its own quotes doubled) and the core library's VelMain runs the
// application. The exit status is 0 after a normal run and 1 otherwise: the resource
// file missing or refused, the runtime host not started, or, when standard input is not
// a terminal, any error reported during the run.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/termination.h"
#include "foundation/process_end.h"

// Outside the sanitizer builds the process ends as soon as the application has shut down
// (its tables closed, its files and settings written) and what it printed is flushed: the
// static cleanup that would follow only frees memory and closes handles the system takes
// back at once, and touching every page of it again was a tenth of a short run. The
// sanitizer builds run that cleanup, which their leak check needs.
#if defined(__SANITIZE_ADDRESS__)
#define CV_END_AT_ONCE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define CV_END_AT_ONCE 0
#endif
#endif
#ifndef CV_END_AT_ONCE
#define CV_END_AT_ONCE 1
#endif

// SIGTERM and SIGHUP are the run's to take from its first instant: before anything else of
// the program starts (the core's own static set-up included, run after this), so that a
// signal in the first milliseconds ends the run as one later does, through the
// application's exit, instead of killing the process where it stands. The handler only
// marks the request; the application takes it once it runs.
// A start with them blocked (a parent that held them) gets them now: one that came before
// is taken at once, by the handler.
__attribute__((constructor(101))) static void TakeEndingSignalsFirst() {
  cv::InstallTerminationSignals();
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
}

int main(int argc, char **argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.empty()) continue;  // an empty word names nothing
    if (!commandLine.empty()) commandLine += ' ';
    if (arg.find_first_of(" \"") == std::string::npos) {
      commandLine += arg;
      continue;
    }
    // In double quotes, a quote of the name itself doubled.
    commandLine += '"';
    for (char c : arg) commandLine += c == '"' ? std::string("\"\"") : std::string(1, c);
    commandLine += '"';
  }
  // The session's shutdown may leave to the system what the system takes back at the end.
  cv::SetProcessEndsWithSession(CV_END_AT_ONCE != 0);
  int result = cv::VelMain(nullptr, nullptr, commandLine.c_str(), 1);
  int status = result == 0 ? 0 : 1;
  // Output that could not be written (a full disk, a closed pipe) is a failed run, not a
  // silent one.
  // (The core writes through the C library's streams; C++ streams of its own are synchronised
  // with them.)
  if (std::fflush(nullptr) != 0 || std::ferror(stdout)) status = 1;
  if (CV_END_AT_ONCE) ::_exit(status);
  return status;
}
