// Everything the window-data layer installs: Copy of a map window as its data object, and
// the clipboard shared with the other processes of the session bus, and the drag-window tool.
#include "automation/ole/ole_layer.h"
#include "windows/workspace_writer.h"

namespace cv {

void InstallOleHooks() {
  SetWindowCopyHandler(&CopyWindowToClipboard);
  InstallSharedClipboard();
  InstallWindowDrag();
}

}  // namespace cv
