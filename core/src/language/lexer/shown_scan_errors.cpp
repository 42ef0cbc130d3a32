// The errors a scan shows at once (see lexer_internal.h).
#include <string>
#include <vector>

#include "foundation/error_stack.h"
#include "language/lexer/lexer_internal.h"

namespace cv {

namespace {

// Owns its argument texts, because an ErrorEntry holds only offsets into its stack's text.
struct Posted {
  int severity;
  unsigned id;
  std::string arg1, arg2;
};

// The entries of a saved stack, to be posted again.
std::vector<Posted> EntriesOf(const SavedErrors &saved) {
  std::vector<Posted> out;
  const ErrorStack &s = saved.stack;
  // postCount may exceed the array, so the loop stops at kErrorEntries.
  const int count = s.postCount < kErrorEntries ? s.postCount : kErrorEntries;
  for (int i = 0; i < count; ++i) {
    const ErrorEntry &e = s.entries[i];
    if (e.id == kErrorMarkerId) continue;
    out.push_back(Posted{e.severity, e.id, std::string(s.text + e.arg1Offset, e.arg1Length),
                         std::string(s.text + e.arg2Offset, e.arg2Length)});
  }
  return out;
}

}  // namespace

ShownScanErrors::ShownScanErrors() {
  // Saved, then cleared, so that the destructor's GetLastErrorCode test sees only errors posted
  // during this object's life.
  SaveErrors(&before_);
  ClearErrors();
}

ShownScanErrors::~ShownScanErrors() {
  std::vector<Posted> kept;
  if (GetLastErrorCode() && !IsCompileMode()) {
    if (GetErrorReportMode() == 2) {
      SavedErrors mine;
      SaveErrors(&mine);
      kept = EntriesOf(mine);
    } else {
      ReportErrors(1);
    }
  }
  // The scan's errors must be reported or copied out before this, and the copies go on top of the
  // restored ones.
  RestoreErrors(&before_);
  for (const Posted &p : kept)
    PostError(p.severity, p.id, p.arg1.empty() ? nullptr : p.arg1.c_str(),
              p.arg2.empty() ? nullptr : p.arg2.c_str());
  // Posted after the restore and outside the compile mode test, so it stays posted in a check too.
  if (ending_) PostError(4, ending_, nullptr, nullptr);
}

}  // namespace cv
