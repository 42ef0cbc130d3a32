// Workspaces: the input is a whole workspace file, run as opening it runs it (header
// lines, character set, statements, included files). What it declares or sets is cleared
// after each input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "language/statements/statement_files.h"

namespace {
namespace fuzz_workspace {

void IgnoreOutput(const char *) {}

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  cv::SetMessageWindowSink(IgnoreOutput);
  const std::string path = cvfuzz::WriteInputFile("input.wor", data, size);
  cv::RunWorkspaceFile(path.c_str(), 0, nullptr, 0);
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_workspace
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_workspace::TestOneInput(data, size);
}
