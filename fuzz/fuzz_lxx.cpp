// Fuzz target of compiled programs: whatever the bytes, Run Application either refuses
// the file with an error or runs it, without reading outside the file, allocating what
// its counts claim before they are checked, or running for ever. Outside functions are
// switched off: random bytes must never name a library function to call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "language/interpreter/interpreter.h"
#include "language/programs/programs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  cv::SetOutsideCallsAllowed(0);
  cv::SetProgramStepBudget(20000);
  std::string path = cvfuzz::WriteInputFile("fuzz.lxx", data, size);
  std::string statement = "Run Application \"" + path + "\"";
  cv::RunStatementQuiet(statement.c_str(), 0);
  cv::CallProgramHandlers(4);
  cv::EndAllPrograms();
  cv::FreeCustomCommands();
  cvfuzz::EndInput();
  return 0;
}
