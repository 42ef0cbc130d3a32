// What the tests that work a desktop on the tests' display by xdotool share: a shell
// command's output, a pause, the display's lock, xdotool's geometry values and the start of
// the desktop.
#pragma once

#include <string>

#include "app_support.h"

namespace displaytest {

// The command's standard output, its last line ends and blanks cut.
inline std::string Shell(const std::string &command) { return apptest::ShellOutput(command); }
void Pause(int ms);
using apptest::LockTestDisplay;
// A value of xdotool's "getwindowgeometry --shell" output ("WIDTH=360\nHEIGHT=..."); -1 when
// it has none.
int GeometryValue(const std::string &shell, const std::string &name);
// "zodavozi --desktop -nosplash" started on the display with no input, its session bus the one
// given, its home dir/home and its standard error dir/run.err; the process's id (-1: none).
int StartDesktop(const char *display, const std::string &busAddress, const std::string &dir);

}  // namespace displaytest
