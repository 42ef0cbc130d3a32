// Resource messages with their arguments, for the texts the statements show rather
// than post.
#include <cstring>

#include "language/statements/statements_internal.h"
#include "mbstring.h"
#include "message_box.h"
#include "res_string.h"

namespace cv {

std::string FormatMessageText(unsigned id, const char *arg0, const char *arg1) {
  std::string out;
  const char *msg = LoadResString(id);
  for (const char *p = msg; p && *p;) {
    if (*p == '^' && (p[1] == '0' || p[1] == '1')) {
      const char *arg = p[1] == '0' ? arg0 : arg1;
      if (arg) out += arg;
      p += 2;
      continue;
    }
    if (*p == '^' && p[1] == '^') {
      out += '^';
      p += 2;
      continue;
    }
    const char *next = NextChar(p);
    out.append(p, static_cast<std::size_t>(next - p));
    p = next;
  }
  return out;
}

void ShowMessageFormatted(unsigned id, const char *arg0, const char *arg1) {
  std::string text = FormatMessageText(id, arg0, arg1);
  ShowMessage("%s", text.c_str());
}

}  // namespace cv
