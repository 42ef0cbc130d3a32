// What the dialog toolkit installs in the framework below it: the open and close steps
// of every dialog window, the idle moments that drive the progress meter and the polls of
// dialogs watching a device, the picker cells scripts choose, and the procedure of the
// bitmap control class that the pointer and keys reach; and in the foundation, the folder
// browser that ChooseFolder runs (the Directories dialog's Add, Modify and Browse).
#include "install_hooks.h"
#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/dialog_poll.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/controls/matrix_picker.h"
#include "foundation/paths.h"
#include "dialogs/progress_meter.h"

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
