// Helpers of the open-table suites: writable copies of the fixture tables, statements run
// as typed, and files read and written whole.
#pragma once

#include <string>

#include "test_support.h"

namespace cvtest {

// Runs one statement without echo; errors stay on the error stack.
int RunText(const std::string &statement);
// The text of the first error on the stack ("" when none).
std::string FirstErrorText();
// Every open table closed and the error stack cleared.
void CloseEverything();
// Virtual file handles in use (to see that nothing is left behind).
int OpenFileHandles();

}  // namespace cvtest
