// The framework's display: a second backend beside the headless one. Without it (every batch
// run, the tests, a process started to serve automation clients) the framework is headless as
// it always was. With it, the desktop module (bin/cvdesktop.so, over Qt Widgets, loaded from
// the program's folder on first use so that a batch run never loads the toolkit) shows the
// frame and its windows on the display and hands the user's input back through the host
// table the program gives it.
//
// While a display is open the framework's loop waits through it (the display's events are
// handled while the loop waits for its terminal and bus descriptors), the loop goes on when
// no terminal input is left, and message boxes are real modal boxes (their text still goes to
// standard error as before).
#pragma once

#include <cstdint>
#include <string>

#include "core/include/rect.h"
#include "platform/desktop/desktop_abi.h"

namespace cv {

// The module's file, beside the running program.
std::string FwDisplayModulePath();
// Loads the module and opens the display with the host's table; false with the reason.
bool StartFwDisplay(const CvdHost *host, std::string *why);
void StopFwDisplay();
bool IsFwDisplayOpen();
// The module's operations while the display is open; null otherwise.
const CvdOps *FwDisplay();

// Where the frame stands on the display's screen, as the display reports it whenever the frame
// moves or its bars change: the top left corner of its document area and the frame's whole
// rectangle (left, top, right, bottom; its menu bar, ButtonPads and status bar included). The
// framework's own coordinates keep the document area at the screen's origin; a point that
// goes to or comes from another program (a window dragged between copies of the program) is
// moved by the corner. Without a display the corner is the origin and the frame has no
// rectangle of its own.
void SetFwDocumentAreaOnScreen(IntPoint corner);
void SetFwFrameOnScreen(const IntRect &frame);
// A point of the framework's screen coordinates on the display's screen, and back.
IntPoint FwPointToDisplay(IntPoint framework);
IntPoint FwPointFromDisplay(IntPoint display);
// Whether a point of the display's screen is over a window of this program as the user sees
// the windows stacked: its frame, or a dialog or floating bar of its own, on top of whatever
// else stands there (false without a display). A part of the frame that another program's
// window covers is not over it.
bool IsOverFwFrame(IntPoint display);
// Whether the frame itself is the window on top at a point of the display's screen (true
// without a display: nothing else stands there).
bool IsFwFrameOnTopAt(IntPoint display);

// The file chooser of the program's file dialogs: asked before a file dialog runs (a
// display's chooser, given by whoever opened the display). Answers 1 chosen, 0 cancelled,
// -1 when the dialog is to run as without a display (answers waiting, no display).
using FwFileChooser = int (*)(const CvdFileQuestion *question, std::string *chosen, int *filterIndex);
void SetFwFileChooser(FwFileChooser chooser);
FwFileChooser GetFwFileChooser();

// The folder and colour choosers of the program's folder browser and colour dialog, asked
// the same way: 1 chosen (the folder in the system's text), 0 cancelled, -1 run as without a
// display.
using FwFolderChooser = int (*)(const std::string &start, std::string *chosen);
using FwColourChooser = int (*)(std::uint32_t *colour);
void SetFwCommonChoosers(FwFolderChooser folder, FwColourChooser colour);
FwFolderChooser GetFwFolderChooser();
FwColourChooser GetFwColourChooser();

}  // namespace cv
