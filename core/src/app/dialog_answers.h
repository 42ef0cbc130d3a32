// Answers for the dialogs of a batch run (the launcher's "--answers FILE").
//
// Headless, a modal dialog takes scripted answers or is cancelled. An answers file
// gives a run its answers as text, one dialog after another, in the order the dialogs
// open:
//
//   # a comment line
//   dialog 1910              the dialog by its template id,
//   dialog "Buffer Objects"  or by its title (letter case aside)
//   set 4 25                 a control's value: an edit's text, a list's or combo's item
//                            (its text, or the start of it), on/off for a check box,
//                            on for a radio button
//   item 5 2                 a list's or combo's item by its position (0 the first)
//   type 7 some text         text typed into any control (a combo's edit part)
//   press 12                 a button, by its control id
//   ok                       OK (control 1)
//   cancel                   Cancel (Esc)
//   tablet 1200 800 1        the digitizer tablet's puck at (1200, 800) counts with the
//                            button bits 1 (button n is bit n - 1; 0 none held); the
//                            dialog polls it. A file with tablet lines gives the run a
//                            stand-in tablet (24000 x 18000 counts, 1000 per inch, 4
//                            buttons) in the tablet library's place
//
//   @click 5                 pointer and key events (input_event_lines.h) aimed at the
//   @window 5                dialog, at one of its controls after "@window ID", or at
//   @click 40 12             the cells that dropped down from a picker after
//   @window popup            "@window popup"; a pointer event without its point hits
//   @key Enter               the middle of the window aimed at
//
//   menu "Zoom In"           the shortcut menu the next right-click opens: its item by
//   menu 3                   its text or its number (1 the first)
//
//   message 3810             the next message box with a choice of buttons, by the
//   message "The map has"    resource id of its text (its arguments standing for anything)
//   press "Replace"          or by the start of its text (letter case aside); its one press
//   press 2                  line names the button by its text (letter case aside) or its
//                            number (1 the first)
//
// Every answer ends its dialog with a button (ok, cancel or press) or a tablet line. A value may stand
// in double quotes ("" for one quote) to keep its blanks or to be empty. The file is
// UTF-8; words are matched without regard to letter case.
//
// The answers are worked as a user would work the dialog: a control the dialog lacks,
// a disabled or hidden one, an item the list does not hold cancel the dialog with an
// error on standard error, and so does an answer whose dialog is not the one that
// opened (the answer then waits for its own dialog). A dialog with no answer left is
// cancelled with a note saying so, and answers never used are an error at the end.
// A message box with a choice takes its answer the same way: one the next answer does
// not name (a message answer for another box), or a button the box lacks, is an error
// and the box takes its default button; with no message answer next, the box takes its
// default with a note naming the box and the button. Boxes with one button (errors,
// notes) are never answered.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/framework/fw_dialogs.h"

namespace cv {

// Texts of the answers (resource ids).
enum DialogAnswerText : unsigned {
  kTextAnswersDialogName = 66575,
  kTextAnswersYes = 66592,
  kTextAnswersNo = 66593,
  kTextAnswersAbort = 66594,
  kTextAnswersNoControl = 66580,
  kTextAnswersDisabled = 66581,
  kTextAnswersHidden = 66582,
  kTextAnswersNoItem = 66583,
  kTextAnswersAmbiguous = 66584,
  kTextAnswersBadValue = 66585,
  kTextAnswersNoValue = 66586,
  kTextAnswersNoPosition = 66587,
  kTextAnswersNotButton = 66588,
  kTextAnswersItemsHeld = 66589,
  kTextAnswersNoTablet = 66591,
  kTextAnswersNoDropDown = 72021,
  kTextAnswersWhere = 72025,         // ^0 the line, ^1 the file
};

constexpr std::size_t kMaxAnswersFileSize = 1 << 20;
constexpr int kMaxAnswerControlId = 32767;  // control ids travel in 16-bit event fields

struct DialogAnswer {
  unsigned dialogId = 0;       // the template id; 0 when the title names the dialog
  std::string title;           // system character set; empty when the id names it
  int line = 0;                // of its "dialog" line
  std::vector<FwScriptStep> steps;
  std::vector<int> stepLines;  // the line of each step
  // A message box's answer ("message" line): the box by the resource id of its text or by
  // the start of its text (system character set), and the button pressed by its number
  // (1 the first) or, when 0, by its label.
  bool messageBox = false;
  unsigned messageId = 0;
  std::string messageText;
  int button = 0;
  std::string buttonLabel;
  int buttonLine = 0;  // of its "press" line; 0 while it has none
  // A shortcut menu's answer ("menu" line): the item chosen by its number (1 the first)
  // or, when 0, by its text.
  bool menu = false;
  int menuItem = 0;
  std::string menuText;
};

// Where a file was refused: its line (0 for the whole file), the message and its
// argument.
struct DialogAnswersFault {
  int line = 0;
  unsigned message = 0;
  std::string argument;
};

// Reads the text of an answers file. False with the fault for a malformed file;
// nothing is added to out then.
bool ParseDialogAnswers(const std::string &text, std::vector<DialogAnswer> *out,
                        DialogAnswersFault *fault);

// Reads the file (an operating-system path) and queues its answers after those already
// queued. False when it cannot be read or is malformed: the error is shown (standard
// error) and nothing is queued.
bool LoadDialogAnswersFile(const char *path);
std::size_t DialogAnswersLeft();
// Shows the error for answers never used (when there are), then forgets them all.
void EndDialogAnswers();
void ForgetDialogAnswers();  // without a word
// Whether a dialog the loop cancels for want of an answer, or one the next answer does
// not name, is told on standard error: on once the application has started (its
// documents opened), until it ends. Before, such dialogs are cancelled quietly.
void SetDialogAnswerNotes(bool on);
// The same for one dialog of the start (Quick Start): a dialog cancelled for want of an
// answer is told; an answer for a later dialog still waits.
void SetStartupDialogNotes(bool on);
// Whether the next answer waiting is for the dialog of that template id.
bool NextDialogAnswerIsFor(unsigned templateId);

// The button a message box takes (its index, -1 for its default) for the next answer, as
// the framework's box hook: labels are null for a common box's buttons, named then by
// their codes.
int AnswerMessageBox(const char *text, const char *const *labels, const int *codes, int count,
                     int defaultIndex);

// The next answer when it is a shortcut menu's: the item by its text or number, and where
// the answer stands (for messages); false, leaving the answers as they are, otherwise.
bool TakeMenuAnswer(std::string *text, int *number, std::string *where);

// Gives the framework's dialogs and message boxes their answers (the script hooks).
void InstallDialogAnswers();

}  // namespace cv
