// What the themes layer installs: the map's hooks for thematic layers (freeing a layer's
// theme, its display name) and for drawing them; the theme legend windows; Modify Thematic
// Map in the chain of menu commands; cartographic legend windows, functions and workspaces.
#include "install_hooks.h"
#include "themes/theme_dialogs.h"
#include "themes/cart_legend.h"
#include "themes/grid_theme_part.h"
#include "themes/theme_drawing.h"
#include "themes/theme_legend.h"
#include "themes/theme_layers.h"

namespace cv {

void InstallThemesHooks() {
  InstallThemeLayers();
  InstallGridThemePart();
  InstallThemeDrawing();
  InstallThemeLegendWindows();
  InstallThemeLegendWorkspace();
  InstallThemeDialogCommands();
  InstallCartLegendWindows();
  InstallCartLegendFunctions();
  InstallCartLegendWorkspace();
}

}  // namespace cv
