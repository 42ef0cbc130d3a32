// The desktop's folder and colour choosers and what its file chooser shares with them
// (desktop_common_dialogs.cpp).
#pragma once

#include <stdint.h>

#include <string>

class QFileDialog;
class QString;

namespace cvd {

// A file or folder chooser sized so that its details' columns (size, type, date) show whole.
void ShowFileColumnsWhole(QFileDialog *dialog);
// The columns of the chooser shown last, as lines "chooser TITLE WIDTH NEEDED", then the
// file chooser's question: "chooser folder DIR", one "chooser filter TEXT" per type and
// "chooser type TEXT" for the type chosen at the start and "chooser name TEXT", the name
// it proposes.
std::string DumpFileColumns();

// A type of the file chooser as it lists it: the caller's description with its patterns
// once, in the chooser's form (blanks between them); a description that already ends with
// its patterns in parentheses ("Tables (*.tab)") keeps them in their place.
QString NameFilterText(const QString &description, const QString &patterns);
// Notes the file chooser's folder and types for the dump, once it shows.
void NoteFileQuestion(QFileDialog *dialog);
// The tests' answer waiting for the file chooser: the path typed into its name field, then
// Open or Save; "answer" alone: Cancel.
void AnswerFileChooser(QFileDialog *dialog);

// The operations of the module's table (desktop_abi.h).
int ChooseFolder(const char *title, const char *start, char *out, int outSize);
int ChooseColour(const char *title, uint32_t *colour);
// The tests' answer to the next chooser ("answer TEXT", "answer"); false when the words are
// not one.
bool TriggerCommonDialog(const std::string &what);

}  // namespace cvd
