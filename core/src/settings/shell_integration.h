// Opening documents and web addresses with the desktop's own programs. The target goes
// to the opener ("xdg-open") as one argument of an argument vector: no command shell
// ever sees it, so blanks do not split it and nothing in it is run.
#pragma once

#include <string>
#include <vector>

namespace cv {

// Runs `argv` (argv[0] looked up on PATH) and waits for it; answers its exit status,
// 127 when it could not be started. Tests install their own.
using ShellRunner = int (*)(const std::vector<std::string> &argv);
void SetShellRunner(ShellRunner runner);
int RunArgumentVector(const std::vector<std::string> &argv);
// Starts the program (argv[0] looked up on PATH, no command shell) and waits for it to
// end, at most timeoutMs milliseconds (0: without limit). 1 when it ended within the
// time, whatever its exit status; 0 when it could not start or is still running (it is
// left to finish and collected by a later call).
int RunProcessAndWait(const std::vector<std::string> &argv, unsigned timeoutMs);

// A web address with every byte outside the characters a URL may carry written as %XX
// (blanks, quotes, control and 8-bit characters); "%" already followed by two hex
// digits is kept.
std::string EncodeUrl(const std::string &url);
// True for "scheme:" addresses (http, https, ftp, mailto, file).
bool IsWebAddress(const char *target);

// Opens a document, folder or web address. Leading blanks are removed from `target` in
// place. A local path must exist (error 1611 otherwise); a web address is encoded. 33
// on success, else the failure's code with the error posted (severity 4).
int OpenWithShell(char *target);

// Mail: starts the desktop's mail composer ("xdg-email") with the files attached. 1
// when it started; 0 with error 44010 when there is no composer.
int SendDocumentsByMail(const std::vector<std::string> &paths, const char *subject);

}  // namespace cv
