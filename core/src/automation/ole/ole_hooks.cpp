// Everything the window-data layer installs: Copy of a map window as its data object.
#include "automation/ole/ole_layer.h"
#include "workspace_writer.h"

namespace cv {

void InstallOleHooks() { SetWindowCopyHandler(&CopyWindowToClipboard); }

}  // namespace cv
