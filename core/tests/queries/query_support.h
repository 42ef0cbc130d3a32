// Helpers of the query suites: statements run as typed and the state cleared between
// tests.
#pragma once

#include <string>

#include "statement_support.h"

namespace qtest {

using cvtest::FirstErrorText;
using cvtest::RunText;
// The selection cleared, every open table closed and the error stack cleared.
void CloseEverything();

}  // namespace qtest
