// Seamless tables: the input is a folder of table files, packed as entries of a name (a
// line of its own, "sheets/" the only folder allowed), the length as a decimal line, and
// that many bytes. The harness unpacks them into a fresh folder and opens
// "catalogue.tab" (a seamless table through its metadata, or an ordinary table made
// seamless with Set Table), then reads it as a user would: a Select (refused, the rows
// being a catalogue), searches at points and rectangles, and the map of the members with
// their labels; everything is closed again (what it prints is shown on standard error
// when CV_FUZZ_SHOW is set). Members that are missing, damaged or unlike
// each other must be refused, never read past.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "coordsys/coordsys.h"
#include "harness_support.h"
#include "language/expressions/name_binding.h"
#include "tables/open_tables.h"
#include "language/statements/statement_files.h"

namespace {
namespace fuzz_seamless {

constexpr int kMaxFiles = 32;

// What the statements print; shown on standard error when CV_FUZZ_SHOW is set.
void Output(const char *text) {
  if (std::getenv("CV_FUZZ_SHOW")) std::fprintf(stderr, "%s\n", text);
}

bool NameAllowed(const std::string &name) {
  if (name.empty() || name.size() > 64) return false;
  std::string rest = name;
  if (rest.rfind("sheets/", 0) == 0) rest = rest.substr(7);
  if (rest.empty() || rest[0] == '.') return false;
  for (char c : rest) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Unpacks the entries into folder; the number of files written.
int Unpack(const std::string &input, const std::string &folder) {
  std::filesystem::create_directories(folder + "/sheets");
  std::size_t at = 0;
  int files = 0;
  while (files < kMaxFiles && at < input.size()) {
    const std::size_t nameEnd = input.find('\n', at);
    if (nameEnd == std::string::npos) break;
    const std::string name = input.substr(at, nameEnd - at);
    const std::size_t lengthEnd = input.find('\n', nameEnd + 1);
    if (lengthEnd == std::string::npos || lengthEnd - nameEnd - 1 > 8) break;
    std::size_t length = 0;
    for (std::size_t k = nameEnd + 1; k < lengthEnd; ++k) {
      if (input[k] < '0' || input[k] > '9') return files;
      length = length * 10 + static_cast<std::size_t>(input[k] - '0');
    }
    at = lengthEnd + 1;
    if (length > input.size() - at) length = input.size() - at;
    if (NameAllowed(name)) {
      if (std::FILE *f = std::fopen((folder + "/" + name).c_str(), "wb")) {
        if (length) std::fwrite(input.data() + at, 1, length, f);
        std::fclose(f);
        ++files;
      }
    }
    at += length;
  }
  return files;
}

void Run(const std::string &text) { cv::RunTypedStatement(text.c_str()); }

// One input, run as the target runs it.
int TestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > (4u << 20)) return 0;
  cv::SetMessageWindowSink(Output);
  const std::string folder = cvfuzz::TempDir() + "/seamless";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  const std::string input(reinterpret_cast<const char *>(data), size);
  if (Unpack(input, folder) > 0) {
    Run("Open Table \"" + folder + "/catalogue.tab\" As cat");
    Run("Set Table cat Seamless On Preserve");
    Run("Select * From cat Into rows NoSelect");
    Run("Map From cat");
    Run("Set Map Layer 1 Label Auto On Overlap On");
    Run("Dim n As Integer");
    Run("n = SearchRect(FrontWindow(), -180, -90, 180, 90)");
    Run("n = SearchPoint(FrontWindow(), -100, 40)");
    Run("Print SearchInfo(1, 1) + SearchInfo(1, 2)");
    Run("Print TableInfo(cat, 8)");
    Run("Set Table cat Seamless Off");
    Run("Close All");
  }
  cv::CloseAllTables();
  cv::FreeStatementVariables();
  cv::FreeSessionCoordSysTable();
  std::filesystem::remove_all(folder, ec);
  cvfuzz::EndInput();
  return 0;
}

}  // namespace fuzz_seamless
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  return fuzz_seamless::TestOneInput(data, size);
}
