// What the tests that work a desktop on the tests' display by xdotool share: a shell
// command's output, a pause, the display's lock, xdotool's geometry values and the start of
// the desktop.
#pragma once

#include <string>

#include "app_support.h"
#include "desktop_display_support.h"

namespace displaytest {

using apptest::LockTestDisplay;
using desktopdisplay::GeometryValue;
using desktopdisplay::Pause;
using desktopdisplay::Shell;
// "zodavozi --desktop -nosplash" started on the display with no input, its session bus the one
// given, its home dir/home and its standard error dir/run.err; the process's id (-1: none).
int StartDesktop(const char *display, const std::string &busAddress, const std::string &dir);

}  // namespace displaytest
