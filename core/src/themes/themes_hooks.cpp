// What the themes layer installs: the map's hooks for thematic layers (freeing a layer's
// theme, its display name) and for drawing them; the theme legend windows; Modify Thematic
// Map in the chain of menu commands; cartographic legend windows, functions and workspaces.
#include "app.h"
#include "theme_dialogs.h"
#include "cart_legend.h"
#include "grid_theme_part.h"
#include "theme_drawing.h"
#include "theme_legend.h"
#include "theme_layers.h"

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
