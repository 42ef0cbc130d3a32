// A base of the tests that run assembled programs and read what they printed: the
// message window's lines are kept while the test runs; at its end every program ends,
// every table closes and the errors and shown messages are cleared.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/statements/statement_files.h"

namespace cvtest {

// The lines the message window received while a ProgramPrintTest ran.
std::vector<std::string> &ProgramPrints();

class ProgramPrintTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Assembles a listing and runs it with Run Application; the statement's result.
  static int Run(const std::string &name, const std::string &listing);
  // Runs a program file with Run Application; the statement's result.
  static int RunProgramFile(const std::string &path);
  // The text of the first error on the stack ("" when there is none).
  static std::string Errors();

 private:
  cv::MessageWindowSink previous_ = nullptr;
};

}  // namespace cvtest
