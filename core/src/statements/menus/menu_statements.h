// The Calling clause shared by the menu and ButtonPad statements, and the installer of the
// menu statements.
#pragma once

#include <cstdint>

namespace cv {

// After "Calling": a command number, or a procedure of the running program, which keeps one
// command id (32000 and up) however many items call it. 65535 in compile mode. 1701 when
// the statement ends there, 631 for a procedure the program does not have.
int ParseCallingClause(std::uint32_t *command);
void InstallMenuStatements();

}  // namespace cv
