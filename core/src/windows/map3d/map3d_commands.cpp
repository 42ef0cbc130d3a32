// The 3D window's menu commands while it is in front: Copy (the statements that make a copy
// of the window, for Paste), reset the camera, refresh the texture, wireframe, a clone of
// the window and the previous view. Tools are the map tools' codes: 1701 rotates, 1702
// pans, 1705/1706 zoom, 1707 picks the row under the point.
#include <cstdio>

#include "foundation/error_stack.h"
#include "windows/map3d/map3d_window.h"
#include "windows/map/map_window.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

int Map3DMenuCommand(long id) {
  FwObject window = GetFrontWindow();
  if ((id == 817 || id == 818) && GetMapRecord(window))
    return id == 817 ? RunCreateMap3DDialog(window) : RunCreatePrismMapDialog(window);
  if (!IsMap3DWindow(window)) {
    if (id < 2101 || id > 2107) return kMenuCommandNotMine;
    // The 3D window's own commands: say which window is in front instead.
    char number[32];
    std::snprintf(number, sizeof number, "%ld", static_cast<long>(window));
    PostError(4, kMsgNotMap3D, number, nullptr);
    return 0;
  }
  switch (id) {
    case 203: case 2101: case 2102: case 2103: case 2104: case 2105: case 2106: case 2107:
      return RunMap3DCommand(window, static_cast<int>(id));
    default:
      return kMenuCommandNotMine;
  }
}

}  // namespace

void InstallMap3DCommands() { AddMenuCommandHandler(Map3DMenuCommand); }

}  // namespace cv
