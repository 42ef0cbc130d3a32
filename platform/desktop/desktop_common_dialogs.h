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
// "chooser type TEXT" for the type chosen at the start, "chooser name TEXT", the name
// it proposes, "chooser view TEXT", the preferred view it shows at the start, and "chooser
// check LABEL STATE enabled|greyed", its copy box as it shows at the start.
std::string DumpFileColumns();

// A type of the file chooser as it lists it: the caller's description with its patterns
// once, in the chooser's form (blanks between them); a description that already ends with
// its patterns in parentheses ("Tables (*.tab)") keeps them in their place.
QString NameFilterText(const QString &description, const QString &patterns);
// Notes the file chooser's folder and types for the dump, once it shows.
void NoteFileQuestion(QFileDialog *dialog);
// The open dialog's preferred-view list, in a row of its own under the chooser's type:
// its label, its entries ("Entry\0Entry\0\0", UTF-8) and the entry shown at the start (-1
// none). Nothing for a question without entries.
void AddPreferredView(QFileDialog *dialog, const char *label, const char *entries, int index);
// The entry chosen in that list; -1 when the chooser has none.
int ChosenPreferredView(QFileDialog *dialog);
// The open dialog's copy box, in a row of its own under the preferred view: its label
// (UTF-8; nothing without one), its state at the start and, per type of the chooser in
// order, '1' where it can be ticked and '0' where it is greyed; it follows the type chosen.
void AddCopyCheck(QFileDialog *dialog, const char *label, int state, const char *types);
// The box's state (1 ticked, 0 not); -1 when the chooser has none.
int ChosenCopyCheck(QFileDialog *dialog);
// The tests' answer waiting for the file chooser: the preferred view of the "view TEXT"
// given before it picked, the path typed into its name field (the type that takes it
// picked first), the copy box clicked into the state of "check 0|1" when it can be, then
// Open or Save; "answer" alone: Cancel.
void AnswerFileChooser(QFileDialog *dialog);

// The operations of the module's table (desktop_abi.h).
int ChooseFolder(const char *title, const char *start, char *out, int outSize);
int ChooseColour(const char *title, uint32_t *colour);
// The tests' answer to the next chooser ("answer TEXT", "answer"), or the preferred view
// and copy box the next file chooser is answered with ("view TEXT", "check 0|1"); false
// when the words are not one.
bool TriggerCommonDialog(const std::string &what);

}  // namespace cvd
