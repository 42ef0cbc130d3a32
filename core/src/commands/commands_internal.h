// What the command files share: the installers the commands layer's hooks file calls.
#pragma once

namespace cv {

// Run Menu Command 309, 404 and 405: the table-structure commands.
void InstallStructureMenuCommands();
// GetSeamlessSheet: the member picker of seamless tables (dialog 2203).
void InstallSeamlessMemberPicker();

}  // namespace cv
