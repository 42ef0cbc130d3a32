// Message boxes of the windows layer, and the flag that suppresses the user interface.
//
// With the flag set (batch runs, automation with dialogs suppressed) nothing is shown:
// every box posts its text as error 1541 instead, and button boxes answer the first
// button.
#pragma once

#include <cstdarg>

namespace cv {

void SetUserInterfaceSuppressed(bool suppressed);
bool IsUserInterfaceSuppressed();

int ShowButtonMessage(const char *button1, const char *button2, const char *button3,
                      const char *format, ...) __attribute__((format(printf, 4, 5)));
// Whether somebody answered the last ShowButtonMessage: false when it took its first
// button by itself (the interface suppressed, or a batch run with no answer for it).
bool LastButtonMessageAnswered();
void ShowMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ShowAlertMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ShowErrorMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace cv
