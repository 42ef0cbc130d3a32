// Helpers of the query suites: statements run as typed and the state cleared between
// tests.
#pragma once

#include <string>

namespace qtest {

// Runs one statement without echo; errors stay on the error stack.
int RunText(const std::string &statement);
// The text of the first error on the stack ("" when none).
std::string FirstErrorText();
// The selection cleared, every open table closed and the error stack cleared.
void CloseEverything();

}  // namespace qtest
