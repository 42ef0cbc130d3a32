// Tools > Pick Table (1738): the table picker, the dialog that lists the open tables flat
// or grouped by kind (the same as Open Window TableList).
#pragma once

namespace cv {

int RunTablePickerDialog();
void InstallTablePickerCommand();

}  // namespace cv
