// The error stack's entries as plain records for the tests' comparisons.
#include "foundation/error_stack.h"
#include "test_support.h"

namespace cvtest {

std::vector<PostedError> PostedErrors() {
  std::vector<PostedError> out;
  const cv::ErrorStack *s = cv::GetErrorStack();
  for (int i = 0; i < s->postCount && i < cv::kErrorEntries; ++i) {
    const cv::ErrorEntry &e = s->entries[i];
    out.push_back({e.id, std::string(s->text + e.arg1Offset, e.arg1Length).c_str(),
                   std::string(s->text + e.arg2Offset, e.arg2Length).c_str()});
  }
  return out;
}

}  // namespace cvtest
