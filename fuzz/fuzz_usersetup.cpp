// Per-user set-up settings files ("name = code" lines): the input is a whole settings
// file. Every group must come back with a bounded destination and a copy flag of 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "harness_support.h"
#include "app/user_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  std::string path = cvfuzz::WriteInputFile("usersetup.ini", data, size);
  cv::SetupGroup groups[cv::kSetupGroupCount];
  if (cv::ReadUserSetupSettings(groups, path.c_str()) != 1) std::abort();
  for (const cv::SetupGroup &g : groups) {
    if (std::memchr(g.destination, 0, sizeof g.destination) == nullptr) std::abort();
    if (g.copy != 0 && g.copy != 1) std::abort();
  }
  cvfuzz::EndInput();
  return 0;
}
