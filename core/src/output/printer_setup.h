// Printer set-up (the Printer button of the Preferences and the File menu's command 217):
// the system's default printer (radio 10) or a named one (radio 11; list 0x470 of the
// printing layer's printers, paper list 0x471, orientation 0x420 / 0x421). OK stores the
// choice in preference section 14 (with a named printer also its name, paper code and
// orientation); choosing the default keeps the stored name.
#pragma once

namespace cv {

constexpr unsigned kPrinterSetupDialog = 1746;

// 1 when OK stored the choice.
int RunPrinterSetupCommand();
int StorePrinterPreference(int choice, const char *name, int paperCode, int orientation);
// Menu command 217 runs the dialog; other ids go on to the handlers before.
void InstallPrinterSetupCommand();

}  // namespace cv
