// What the parts of redistricting install, each in its own file.
#pragma once

namespace cv {

void InstallRedistricterHooks();      // selection and window-closing hooks (redistricter.cpp)
void InstallRedistrictStatements();   // Create and Set Redistricter
void InstallRedistrictCommands();     // the menu commands
void InstallRedistrictDialogs();      // New Redistricting and Redistricting Options
void InstallRedistrictWorkspace();    // the district browser's and theme's workspace writers

}  // namespace cv
