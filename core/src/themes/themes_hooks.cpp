// What the themes layer installs: the map's hooks for thematic layers (freeing a layer's
// theme, its display name) and for drawing them; the theme legend windows.
#include "app.h"
#include "cart_legend.h"
#include "theme_drawing.h"
#include "theme_legend.h"
#include "theme_layers.h"

namespace cv {

void InstallThemesHooks() {
  InstallThemeLayers();
  InstallThemeDrawing();
  InstallThemeLegendWindows();
  InstallThemeLegendWorkspace();
  InstallCartLegendWindows();
  InstallCartLegendFunctions();
  InstallCartLegendWorkspace();
}

}  // namespace cv
