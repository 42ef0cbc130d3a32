// Running the application inside a test: input from a pipe, steps recorded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace apptest {

// The output of a shell command, its trailing line breaks and blanks cut.
std::string ShellOutput(const std::string &command);
// One desktop at a time on the tests' display: the keyboard's focus and the pointer are the
// display's, so runs of two tests at once would work each other's windows. Answers the
// lock's descriptor, held until closed.
int LockTestDisplay(const std::string &display);

// Runs VelMain with the command line; the statements are its terminal input (batch).
int RunApp(const std::string &commandLine, const std::string &input = "");
// Also called for every step of the runs that follow (null: none).
void SetExtraObserver(void (*observer)(int phase, const char *step));
// The steps of the last run, "start:Name" and "exit:Name", in order.
const std::vector<std::string> &Steps();
// Where a step of a phase stands in the last run; -1 when it did not run.
int StepIndex(const std::string &phaseAndName);

struct ProcessResult {
  int status = -1;
  std::string out, err;
};
// Runs the launcher as a process in the folder, with the arguments (already quoted for
// the shell), the environment additions ("NAME=value ...") and the standard input.
ProcessResult RunLauncher(const std::string &args, const std::string &input,
                          const std::string &env = "", const std::string &folder = "");
// The same with the program named (a path, or a bare name the shell finds on PATH); its
// standard output goes to outputPath when one is given (then out stays empty).
ProcessResult RunProgram(const std::string &program, const std::string &args, const std::string &input,
                         const std::string &env = "", const std::string &folder = "",
                         const std::string &outputPath = "");

// The environment additions (for RunLauncher) that preload the step killer
// (core/tests/app/step_killer.c): the run's every change of the folder (a file made or
// opened for writing, renamed or removed) is a step, and just before step `at` (0: none)
// the run is sent SIGKILL, or the signal given; each step is written to the log when one
// is named ("<n> <call> <path>" a line).
std::string StepKillerEnvironment(const std::string &folder, int at, const std::string &log = "", int signal = 0);
// The number of steps a run made, from its log.
int StepKillerSteps(const std::string &log);
// The environment additions for a whole run that, with the step killer, keeps the folder as
// it is just before each step n in "<snapshots>/<n>" (a new empty folder outside it): what a
// run killed at step n leaves, from one run. PutBackStepSnapshot makes the folder step n's
// again (its files, permissions and subfolders).
std::string StepSnapshotEnvironment(const std::string &folder, const std::string &log, const std::string &snapshots);
void PutBackStepSnapshot(const std::string &folder, const std::string &snapshots, int step);
// Files made once a run for the tests that start from them (a table of many rows written by
// the launcher): the first call under `key` runs `make` on a fresh folder, and every call
// copies the files that folder then holds (not its subfolders) into each of `folders`.
// False when the making failed (a fatal failure of the test that made it).
bool CopyMadeOnce(const std::string &key, const std::function<void(const std::string &)> &make,
                  const std::vector<std::string> &folders);
// The bytes of every file of the folder (not of its subfolders), by name; and their names
// with their sizes ("a.tab(148) a.dat(200) "), for messages.
using FolderFiles = std::map<std::string, std::string>;
FolderFiles TakeFolderFiles(const std::string &folder);
std::string FolderFileNames(const FolderFiles &files);
// The environment additions that give a run its own user folders (XDG config, data and
// cache under folder) and its own home: what it saves there (preferences, colour file)
// stays with it rather than reaching the runs after it.
std::string OwnUserFolders(const std::string &folder, const std::string &home);

// The messages of a batch run without where they came from: the "(standard input:N) "
// before each message and the "The statement: ..." lines after it are left out, for tests
// about what a message says rather than where.
std::string MessageTexts(const std::string &err);
// The same texts by the line of standard input each message names (a line of a message
// that names none goes with the message before it; lines before any such message under 0),
// for one run of several statements whose messages are checked each on its own.
std::map<int, std::string> MessageTextsByLine(const std::string &err);

// The error block a batch run reported for line `line` of its standard input: from its
// "Error: (standard input:N) " up to the "The statement: " line after it; empty when the
// line reported none. `statement` (when asked for) gets the text of that statement line.
std::string ErrorBlockOfLine(const std::string &err, int line, std::string *statement = nullptr);

// Whether two PNG files hold the same picture, pixel for pixel.
bool SamePngPixels(const std::string &a, const std::string &b);

}  // namespace apptest
