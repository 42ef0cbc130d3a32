// The desktop's folder and colour choosers (desktop_common_dialogs.cpp).
#pragma once

#include <stdint.h>

#include <string>

class QFileDialog;

namespace cvd {

// A file or folder chooser sized so that its details' columns (size, type, date) show whole.
void ShowFileColumnsWhole(QFileDialog *dialog);
// The columns of the chooser shown last, as lines "chooser TITLE WIDTH NEEDED".
std::string DumpFileColumns();

// The operations of the module's table (desktop_abi.h).
int ChooseFolder(const char *title, const char *start, char *out, int outSize);
int ChooseColour(const char *title, uint32_t *colour);
// The tests' answer to the next chooser ("answer TEXT", "answer"); false when the words are
// not one.
bool TriggerCommonDialog(const std::string &what);

}  // namespace cvd
