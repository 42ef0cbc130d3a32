// Helpers of the open-table suites: writable copies of the fixture tables, statements run
// as typed, and files read and written whole.
#pragma once

#include <string>

#include "statement_support.h"
#include "test_support.h"

namespace cvtest {

// Every open table closed and the error stack cleared.
void CloseEverything();
// Virtual file handles in use (to see that nothing is left behind).
int OpenFileHandles();

}  // namespace cvtest
