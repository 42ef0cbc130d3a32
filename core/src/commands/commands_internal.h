// What the command files share: the installers the commands layer's hooks file calls.
#pragma once

namespace cv {

// Run Menu Command 309, 404 and 405: the table-structure commands.
void InstallStructureMenuCommands();

}  // namespace cv
