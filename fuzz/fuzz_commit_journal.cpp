// Fuzz target of the save journal's marker: the input is the marker of a table in the
// fuzz folder (one path a line), left by an older version or by a save of this process,
// and opening the table's files takes it back. After a line "--" the input's rest is the
// journal of t.dat (a copy, or the bytes a save changed in place: "t.dat\tchanged" in the
// marker). Whatever
// the bytes, only files beside the marker are ever renamed, and the call ends with a
// result instead of a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "tables/edits/row_edit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  const std::string folder = cvfuzz::TempDir();
  const std::string tab = folder + "/t.tab";
  // The table's files and copies of one of them, as a save leaves them: under the name an
  // older version gives them, and under the name of this process's own save.
  const std::string own = "-journal-" + std::to_string(static_cast<long>(::getpid()));
  std::string text(reinterpret_cast<const char *>(data), size);
  std::string journal;
  const std::size_t split = text.find("\n--\n");
  if (split != std::string::npos) {
    journal = text.substr(split + 4);
    text.resize(split + 1);
  }
  for (const std::string &name : {std::string("t.dat"), std::string("t.dat-journal"), "t.dat" + own, std::string("t.map")}) {
    std::FILE *f = std::fopen((folder + "/" + name).c_str(), "wb");
    if (f) {
      if (split != std::string::npos && name != "t.dat" && name != "t.map")
        std::fwrite(journal.data(), 1, journal.size(), f);
      else
        std::fputs(name.c_str(), f);
      std::fclose(f);
    }
  }
  // Paths the input names relative to the folder are made absolute there, so that a
  // well-formed marker is reachable too.
  std::string marker;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line[0] != '/') line = folder + "/" + line;
    marker += line + "\n";
    start = end + 1;
  }
  // The marker under either name (the first byte chooses).
  const std::string markerName = size > 0 && (data[0] & 1) ? "t.tab" + own : std::string("t.tab-journal");
  cvfuzz::WriteInputFile(markerName.c_str(), reinterpret_cast<const std::uint8_t *>(marker.data()), marker.size());
  cv::RecoverTableJournal(tab.c_str());
  cv::ClearErrors();
  std::remove((folder + "/" + markerName).c_str());
  return 0;
}
