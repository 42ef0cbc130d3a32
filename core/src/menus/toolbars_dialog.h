// The Toolbars dialog (command 605): every ButtonPad with whether it shows and whether it
// floats, and the options of all buttons (large, in colour, with tooltips). Its changes
// run as Alter ButtonPad statements, echoed as if typed.
#pragma once

#include <string>

namespace cv {

constexpr unsigned kToolbarsCommand = 605;
constexpr unsigned kToolbarsDialog = 5022;

// Runs the dialog; 1 when it ran (whatever button closed it), 0 when there is no pad.
int RunToolbarsDialog();
// The statement that shows or hides a pad and docks or floats it (the title quoted).
std::string ComposeAlterPadStatement(const char *title, int show, int docked);
// The three options of every button: large buttons, colour icons and tooltips.
int ButtonsAreLarge();
int ButtonsAreInColour();
int ButtonTooltipsShown();
void SetButtonTooltipsShown(int on);

}  // namespace cv
