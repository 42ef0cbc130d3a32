// The X server of the process's own for scenes drawn without a display (see
// private_display.cpp).
#pragma once

#include <X11/Xlib.h>

#include <string>

// The connection to the process's own X server, started on the first call (tried once): null
// with the reason when it cannot be started.
Display *OpenPrivateDisplay(std::string *failure);
// Closes the connection and ends the server (tests; a run ends it by ending).
void ClosePrivateDisplay();
