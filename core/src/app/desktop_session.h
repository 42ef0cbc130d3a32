// The desktop: the frame, its windows, menus and ButtonPads on a real display, through the
// framework's display backend (platform/framework/fw_display.h). Whether a run opens it:
// "--desktop" always; otherwise a display (DISPLAY or WAYLAND_DISPLAY) with standard input a
// terminal or at its end at once (the null device a desktop launcher gives), and neither
// "-server" nor "-Automation". Every other run is headless, as batch runs always were.
#pragma once

#include <string>

namespace cv {

// Whether the run's command line and input ask for the desktop.
bool IsDesktopRequested(int argumentCount, char **argumentVector);
bool IsDesktopAsked(int argumentCount, char **argumentVector);  // "--desktop" given
// Opens the desktop for the frame; false (and said why) when it cannot be opened.
bool StartDesktopSession(bool asked);
void StopDesktopSession();
bool IsDesktopSessionActive();

// The scene the display shows, as text (what the backend reads; tests read it too).
std::string DescribeDesktopScene();

}  // namespace cv
