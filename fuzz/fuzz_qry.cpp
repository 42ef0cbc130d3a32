// Fuzz target of the query-file reader: the bytes are a .QRY file, read from disk into
// its clauses; clauses that were read are written back, read again (they must come back
// the same) and turned into Select text. Whatever the bytes, the reader refuses with its
// message or gives clauses; nothing is run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/error_stack.h"
#include "harness_support.h"
#include "queries/queries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  cvfuzz::Init();
  if (size > 65536) return 0;
  const std::string path = cvfuzz::WriteInputFile("fuzz.QRY", data, size);
  cv::QueryClauses clauses;
  if (cv::ReadQueryFile(path.c_str(), &clauses)) {
    const std::string again = cvfuzz::TempDir() + "/again.QRY";
    cv::QueryClauses second;
    if (cv::WriteQueryFile(again.c_str(), clauses) && cv::ReadQueryFile(again.c_str(), &second)) {
      // Into keeps its first word only; the rest comes back as written.
      if (second.fields != clauses.fields || second.tables != clauses.tables ||
          second.where != clauses.where || second.group != clauses.group ||
          second.order != clauses.order || second.browse != clauses.browse)
        std::abort();
    }
    std::string select;
    cv::BuildSelectText(clauses, "Query1", &select);
  }
  cv::ClearErrors();
  return 0;
}
