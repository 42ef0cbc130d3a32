// The redistricter in a workspace: written with the map it works on (the themes' map
// writer appends its Create Redistricter statement, the district theme and its legend
// after the map), so the district browser's own writer writes nothing; the map writer
// leaves the district theme out, the statement making it anew.
#include <string>

#include "windows/map/map_window.h"
#include "windows/map/map_window_writer.h"
#include "windows/redistrict/redistricter.h"
#include "windows/registry/window_registry.h"
#include "windows/redistrict/redistrict_internal.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

WindowWorkspaceWriter g_browserWriter = nullptr;

int WriteDistrictBrowser(FwObject window, void *record, std::string *out, int showState, char *maximized,
                         int flags) {
  if (!window || window != GetRedistrictSession())
    return g_browserWriter ? g_browserWriter(window, record, out, showState, maximized, flags) : 0;
  (void)out;
  return 1;
}

}  // namespace

void InstallRedistrictWorkspace() {
  g_browserWriter = SetWindowWorkspaceWriter(kWinBrowser, WriteDistrictBrowser);
}

}  // namespace cv
