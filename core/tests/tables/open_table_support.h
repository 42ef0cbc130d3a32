// Helpers of the open-table suites: writable copies of the fixture tables, statements run
// as typed, and files read and written whole.
#pragma once

#include <string>

namespace cvtest {

// A new empty folder below the test process's temporary folder.
std::string FreshFolder(const std::string &name);
// Copies the files of a fixture table ("world/countries": .tab, .dat, .map, .id) into
// the folder, writable; the path of the copied .tab.
std::string CopyFixtureTable(const std::string &relative, const std::string &folder);
// Runs one statement without echo; errors stay on the error stack.
int RunText(const std::string &statement);
std::string ReadWhole(const std::string &path);
void WriteWhole(const std::string &path, const std::string &text);
// The text of the first error on the stack ("" when none).
std::string FirstErrorText();
// Every open table closed and the error stack cleared.
void CloseEverything();
// Virtual file handles in use (to see that nothing is left behind).
int OpenFileHandles();

}  // namespace cvtest
