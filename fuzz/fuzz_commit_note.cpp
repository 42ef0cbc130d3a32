// The note a linked copy's save leaves beside its journal, naming the server transaction
// its edits went with: the input is the note's text. A note that reads gives an id of
// digits only (the one part that reaches SQL) and a connection; nothing may be read
// outside the input, crash or leak. (Asking the server is not fuzzed: it connects.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harness_support.h"
#include "servers/server_commit_note.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  cv::ServerCommitNote note;
  if (cv::ParseServerCommitNote(text.c_str(), &note)) {
    if (note.xid.empty() || note.xid.find_first_not_of("0123456789") != std::string::npos) std::abort();
    if (note.connection.empty()) std::abort();
  }
  return 0;
}
