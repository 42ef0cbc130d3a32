// The launcher of the system: its arguments become one command line (an argument that
// holds a blank or a double quote is put in double quotes, its own quotes doubled) and the core library's VelMain runs the
// application. The exit status is 0 after a normal run and 1 otherwise: the resource
// file missing or refused, the runtime host not started, or, when standard input is not
// a terminal, any error reported during the run.
#include <string>

#include "app.h"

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
  int result = cv::VelMain(nullptr, nullptr, commandLine.c_str(), 1);
  return result == 0 ? 0 : 1;
}
