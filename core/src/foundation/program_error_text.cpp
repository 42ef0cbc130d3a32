// Error$'s form of the pending errors, built from the stored entries.
#include "foundation/program_error_text.h"

#include <cstring>
#include <string>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"

namespace cv {

// Joins the entries' texts in a string first, so that the size is tested before anything is cut.
// When even the first text does not fit, the answer is 0 though the note is still written.
int FetchProgramErrorText(char *buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return 0;
  buffer[0] = 0;
  ErrorStack *s = GetErrorStack();
  if (!s) return 0;
  std::string out;
  std::string previousPrefix;
  bool lost = s->overflow != 0;
  int any = 0;
  for (int i = 0; i < kErrorEntries; ++i) {
    const ErrorEntry &entry = s->entries[i];
    if (entry.id == 0 || entry.id == kErrorMarkerId) break;
    std::string text = FormatErrorEntry(&entry);
    const std::string prefix = entry.prefixLength ? s->text + entry.prefixOffset : "";
    if (!prefix.empty() && prefix == previousPrefix && text.compare(0, prefix.size(), prefix) == 0)
      text.erase(0, prefix.size());
    previousPrefix = prefix;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t separator = any ? 1 : 0;
    // The last 1 is for the closing zero: in a buffer of 10, 4 bytes held, a blank and a text of 4
    // just fit.
    if (out.size() + separator + text.size() + 1 > static_cast<std::size_t>(bufferSize)) {
      lost = true;
      break;
    }
    if (separator) out += ' ';
    out += text;
    any = 1;
  }
  if (lost) {
    // The note goes after the text when it fits, else over its end.
    std::string note = LoadResString(kMsgErrorsLost);
    if (!out.empty()) note.insert(0, 1, ' ');
    const std::size_t limit = static_cast<std::size_t>(bufferSize - 1);
    if (note.size() > limit) note.resize(limit);
    // The note was cut to the limit above, so the subtraction cannot go below zero: with a limit
    // of 19, a text of 15 and a note of 8, the text keeps 11.
    if (out.size() + note.size() > limit) out.resize(limit - note.size());
    out += note;
  }
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return any;
}

}  // namespace cv
