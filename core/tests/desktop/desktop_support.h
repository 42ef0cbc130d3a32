// The desktop's tests: a run of the application on the desktop (Qt's offscreen platform, no
// display needed) whose body runs once the start is over, with the frame, its menus, pads and
// command-line documents made; the widgets read back as text and input sent to a window's
// widget as the display sends it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/desktop_abi.h"
#include "statement_support.h"

namespace desktoptest {

// Runs the application with "--desktop" and the command line; the body runs inside the run.
// Answers VelMain's result (-97 when the body never ran).
int RunOnDesktop(const std::string &commandLine, const std::function<void()> &body);
const CvdOps *Display();
// The widgets after a sync, as lines of text; the first line beginning with the text.
std::string Dump();
std::string Line(const std::string &dump, const std::string &start);
// Every line of the dump beginning with the text.
std::vector<std::string> LinesStarting(const std::string &dump, const std::string &start);
// A dump line's tab-separated fields.
std::vector<std::string> Fields(const std::string &line);
// A statement run as typed (1 when it ran; its errors cleared, not kept from being shown),
// and an expression's value as text.
int RunStatement(const std::string &statement);
using cvtest::EvalTextQuiet;
// A press and release of a button (0 left, 1 right) at a point of the window's widget.
void Click(CvdWindow window, int x, int y, int button = 0);

}  // namespace desktoptest
