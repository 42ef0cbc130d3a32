// The New Browser command (601) of the menus: tables chosen in the table chooser, each
// browsed with its default browser columns.
#pragma once

namespace cv {

// 1 done (also when the user cancels); 0 when a browser could not be opened (posted).
int RunNewBrowserCommand();
void InstallNewBrowserCommand();

}  // namespace cv
