// Operations the shell's own files share: the step observer, and what the start-up
// made that the shutdown releases.
#pragma once

#include "app/app.h"

namespace cv {

void NotifyAppStep(int phase, const char *step);
void SetFrameNumber2(std::int16_t value);
void StopIdleTimer();
void FreeWorkBuffer();
void FreeProgramContext();
void DestroyHiddenWindow();
void RemoveAppTempFolder();
void ResetExitState();
// Exit, the recent files, the preference dialogs, About and the product links
// (shell_menu_commands.cpp).
void InstallShellMenuCommands();
// The Help menu's commands, and the desktop's opener as the viewer of help files.
void InstallHelpMenuCommands();

}  // namespace cv
