// Helpers shared by the test suites.
#pragma once

#include <string>
#include <vector>

namespace cvtest {

// How long a run signalled to end (SIGTERM) may take to be gone: its work stops within a
// second; under the sanitizers the child's exit also scans its whole heap for leaks and
// unmaps its shadow memory, which on a loaded machine takes seconds more than the stop.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSignalledRunGoneWithin = 5.0;
#else
constexpr double kSignalledRunGoneWithin = 1.0;
#endif

// The rows of a table that a test's long work runs over (a run killed part way, two runs
// saving at once), given as the optimised build takes them. The sanitizers make that work
// some five to twenty times slower (an Export of 60,000 points: 0.3 s optimised, 1.4 to 3.3 s
// under them, of which the start is 0.05 s): a quarter of the rows there still lasts
// longer than the optimised run, and the moments a test picks as parts of the run's
// length fall in the same steps.
constexpr int LongWorkRows(int optimised) {
#if defined(__SANITIZE_ADDRESS__)
  return optimised / 4;
#else
  return optimised;
#endif
}

// A file of the shared fixtures (real files written by other programs).
std::string FixturePath(const std::string &relative);
// A fresh folder for this test process, removed at exit.
const std::string &TempDir();
// A new empty folder "<name>-<n>" below the test process's temporary folder.
std::string FreshFolder(const std::string &name);
// Copies the files of a fixture table ("world/countries": .tab, .dat, .map, .id, .ind)
// into the folder, writable; the path of the copied .tab.
std::string CopyFixtureTable(const std::string &relative, const std::string &folder);
// The same copy made read-only (no write permission for anyone), for a test of a table the
// user cannot change: the fixtures themselves may well be writable.
std::string CopyFixtureTableReadOnly(const std::string &relative, const std::string &folder);
// A file's bytes ("" when it cannot be read); a file written with the bytes.
std::string ReadWhole(const std::string &path);
void WriteWhole(const std::string &path, const std::string &bytes);
// Texts the framework's message boxes showed since the last call, in order.
std::string TakeShownMessages();

// The errors posted on the error stack since it was last cleared, oldest first, with
// their two argument texts.
struct PostedError {
  unsigned id;
  std::string arg1, arg2;
};
std::vector<PostedError> PostedErrors();

// For its lifetime, the screen a headless frame reports when it starts (1920 x 1080 pixels
// at 96 per inch) stands in the framework and the screen metrics, as in a running
// program; the framework's values before it come back, and are read again, when it ends.
class HeadlessScreen {
 public:
  HeadlessScreen();
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen &) = delete;
  HeadlessScreen &operator=(const HeadlessScreen &) = delete;

 private:
  long saved_[4];
};

}  // namespace cvtest
