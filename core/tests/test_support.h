// Helpers shared by the test suites.
#pragma once

#include <string>

namespace cvtest {

// A file of the shared fixtures (real files written by other programs).
std::string FixturePath(const std::string &relative);
// A fresh folder for this test process, removed at exit.
const std::string &TempDir();
// Texts the framework's message boxes showed since the last call, in order.
std::string TakeShownMessages();

}  // namespace cvtest
