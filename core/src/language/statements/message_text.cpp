// Resource messages with their arguments, for the texts the statements show rather
// than post.
#include <cstring>

#include "language/statements/statements_internal.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"

namespace cv {

std::string FormatMessageText(unsigned id, const char *arg0, const char *arg1) {
  return ExpandResText(id, {arg0 ? arg0 : "", arg1 ? arg1 : ""});
}

void ShowMessageFormatted(unsigned id, const char *arg0, const char *arg1) {
  std::string text = FormatMessageText(id, arg0, arg1);
  ShowMessage("%s", text.c_str());
}

}  // namespace cv
