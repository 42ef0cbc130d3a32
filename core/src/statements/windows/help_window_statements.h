// The help window of the window statements (help_window_statements.cpp).
#pragma once

namespace cv {

// Set Window Help: the clauses from the current token on; 1, or 0 with the error posted.
int RunSetHelpWindow();
// Open Window Help (1) and Close Window Help (0).
int ShowHelpWindow(int show);

}  // namespace cv
