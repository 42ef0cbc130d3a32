// Message boxes through the framework, with the suppressed-interface rules.
#include "foundation/message_box.h"

#include <cstdio>

#include "foundation/error_stack.h"
#include "foundation/message_ids.h"
#include "foundation/text_fit.h"
#include "platform/framework/framework.h"

namespace cv {

namespace {
bool g_suppressed = false;
bool g_lastAnswered = false;

void Format(char *buf, size_t size, const char *format, va_list args) {
  FormatFittingTextV(buf, size, format, args);
}
}  // namespace

void SetUserInterfaceSuppressed(bool suppressed) { g_suppressed = suppressed; }
bool IsUserInterfaceSuppressed() { return g_suppressed; }

int ShowButtonMessage(const char *b1, const char *b2, const char *b3, const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  Format(text, sizeof text, format, args);
  va_end(args);
  if (g_suppressed) {
    // Nobody can answer: the first button is taken, and the text is kept as an error
    // so that the caller (an automation client, a batch run) still learns of it.
    PostError(4, kMsgSuppressedBox, text, nullptr);
    g_lastAnswered = false;
    return 0;
  }
  const int answer = ShowButtonBox(b1, b2, b3, text);
  g_lastAnswered = LastButtonBoxAnswered();
  return answer;
}

bool LastButtonMessageAnswered() { return g_lastAnswered; }

void ShowMessage(const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  Format(text, sizeof text, format, args);
  va_end(args);
  // Not shown, but never silent: a failure told this way (a bad normalisation table at
  // start-up) reaches the error stack.
  if (g_suppressed) {
    PostError(4, kMsgSuppressedBox, text, nullptr);
    return;
  }
  // A native modal box disables the framework's windows around it.
  ShowInfoBox(text);
}

void ShowAlertMessage(const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  Format(text, sizeof text, format, args);
  va_end(args);
  if (g_suppressed) PostError(4, kMsgSuppressedBox, text, nullptr);
  else ShowAlertBox(text);
}

void ShowErrorMessage(const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  Format(text, sizeof text, format, args);
  va_end(args);
  if (g_suppressed) PostError(4, kMsgSuppressedBox, text, nullptr);
  else ShowErrorBox(text);
}

}  // namespace cv
