// The installation's "mode.xml": the input is the whole file. The reader of bytes and the
// workgroup look-up of the file must agree, a found path is non-empty and ends inside the
// caller's 260 bytes, and a file that names nothing leaves the buffer untouched.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/charset.h"
#include "harness_support.h"
#include "app/user_setup.h"
#include "platform/xml/first_attribute.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (1u << 16)) return 0;
  std::string fromMemory;
  const int inMemory =
      cv::ReadRootFirstAttribute(reinterpret_cast<const char *>(data), static_cast<int>(size), &fromMemory);
  cvfuzz::WriteInputFile("mode.xml", data, size);
  char buffer[260];
  std::memset(buffer, 0x5A, sizeof buffer);
  const int found = cv::GetWorkgroupPathFromXML(cvfuzz::TempDir().c_str(), buffer, sizeof buffer);
  if (found) {
    if (!inMemory || fromMemory.empty()) std::abort();
    if (std::memchr(buffer, 0, sizeof buffer) == nullptr || buffer[0] == 0) std::abort();
  } else {
    // Only a value that comes to nothing in the system character set may be refused.
    if (inMemory && !cv::Utf8ToSystem(fromMemory.c_str()).empty()) std::abort();
    for (unsigned char b : buffer)
      if (b != 0x5A) std::abort();
  }
  cvfuzz::EndInput();
  return 0;
}
