// Statements: the input is statement text, one statement a line, run as lines typed at
// the statement window are (at most 64 lines an input, so one input stays short). What
// the statements declare or set is cleared after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"

namespace {
namespace fuzz_statement {

void IgnoreOutput(const char *) {}

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  cv::SetMessageWindowSink(IgnoreOutput);
  const std::string input(reinterpret_cast<const char *>(data), size);
  std::size_t start = 0;
  for (int line = 0; line < 64 && start <= input.size(); ++line) {
    std::size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string text = input.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    cv::RunTypedStatement(text.c_str());
    start = end + 1;
  }
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_statement
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_statement::TestOneInput(data, size);
}
