// Helpers shared by the test suites.
#pragma once

#include <string>
#include <vector>

namespace cvtest {

// A file of the shared fixtures (real files written by other programs).
std::string FixturePath(const std::string &relative);
// A fresh folder for this test process, removed at exit.
const std::string &TempDir();
// Texts the framework's message boxes showed since the last call, in order.
std::string TakeShownMessages();

// The errors posted on the error stack since it was last cleared, oldest first, with
// their two argument texts.
struct PostedError {
  unsigned id;
  std::string arg1, arg2;
};
std::vector<PostedError> PostedErrors();

}  // namespace cvtest
