// The redistricter in a workspace: the district browser is written as the Create
// Redistricter statement that makes the redistricter again over the top map (the map it
// works on is written before it); the map writer leaves the district theme out, the
// statement making it anew.
#include <string>

#include "map_window.h"
#include "map_window_writer.h"
#include "redistricter.h"
#include "window_registry.h"
#include "windows/redistrict/redistrict_internal.h"
#include "workspace_writer.h"

namespace cv {

namespace {

WindowWorkspaceWriter g_browserWriter = nullptr;

int WriteDistrictBrowser(FwObject window, void *record, std::string *out, int showState, char *maximized,
                         int flags) {
  if (!window || window != GetRedistrictSession())
    return g_browserWriter ? g_browserWriter(window, record, out, showState, maximized, flags) : 0;
  const std::string text = RedistricterStatementText();
  if (text.find(" Percentage From ") != std::string::npos) RequireWorkspaceVersion(850);
  *out += text + "\n";
  return 1;
}

}  // namespace

void InstallRedistrictWorkspace() {
  g_browserWriter = SetWindowWorkspaceWriter(kWinBrowser, WriteDistrictBrowser);
}

}  // namespace cv
