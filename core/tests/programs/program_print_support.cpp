// The base of the program tests that read what their programs printed.
#include "program_print_support.h"

#include "foundation/error_stack.h"
#include "language/interpreter/interpreter.h"
#include "lxx_assembler_support.h"
#include "language/programs/programs.h"
#include "test_support.h"

namespace cvtest {

// The list is built on the first call, so a namespace-scope reference in another file can bind to
// it during static initialisation.
std::vector<std::string> &ProgramPrints() {
  static std::vector<std::string> lines;
  return lines;
}

// The sink is a captureless lambda, hence a plain function pointer, and reaches the lines through
// ProgramPrints().
void ProgramPrintTest::SetUp() {
  ProgramPrints().clear();
  previous_ = cv::SetMessageWindowSink([](const char *text) { ProgramPrints().push_back(text); });
}

// Programs end before the old sink returns, so what their end handlers print still lands in the
// list; errors go last, covering those the closing raised.
void ProgramPrintTest::TearDown() {
  cv::EndAllPrograms();
  cv::RunStatementQuiet("Close All", 0);
  cv::SetMessageWindowSink(previous_);
  cv::ClearErrors();
  TakeShownMessages();
}

int ProgramPrintTest::Run(const std::string &name, const std::string &listing) {
  return RunProgramFile(WriteProgram(name, listing));
}

int ProgramPrintTest::RunProgramFile(const std::string &path) {
  const std::string statement = "Run Application \"" + path + "\"";
  return cv::RunStatementQuiet(statement.c_str(), 0);
}

// Starting the buffer empty gives "" if nothing is written to it.
std::string ProgramPrintTest::Errors() {
  char text[1024] = "";
  cv::FetchErrorText(1, text, sizeof text);
  return text;
}

}  // namespace cvtest
