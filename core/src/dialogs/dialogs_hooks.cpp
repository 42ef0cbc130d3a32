// What the dialog toolkit installs in the framework below it: the open and close steps
// of every dialog window, the idle moments that drive the progress meter and the polls of
// dialogs watching a device, the picker cells scripts choose, and the procedure of the
// bitmap control class that the pointer and keys reach; and in the foundation, the folder
// browser that ChooseFolder runs (the Directories dialog's Add, Modify and Browse).
#include "app.h"
#include "bitmap_buttons.h"
#include "dialog_poll.h"
#include "dialog_runner.h"
#include "file_dialogs.h"
#include "matrix_picker.h"
#include "paths.h"
#include "progress_meter.h"

namespace cv {

namespace {

int ChooseFolderWithBrowser(char *path, int size) { return BrowseForFolder(path, size); }

}  // namespace

void InstallDialogHooks() {
  SetFwDialogObservers(OnDialogOpened, ReleaseDialogControls);
  SetFwIdleHook(DialogIdleHook);
  SetFwPickHook(PickMatrixCell);
  RegisterBitmapControlClass();
  SetChooseFolderHook(ChooseFolderWithBrowser);
}

}  // namespace cv
