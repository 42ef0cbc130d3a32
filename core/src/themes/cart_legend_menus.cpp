// The menus while a cartographic legend window is in front: the legend commands apply,
// the commands of rows, objects, maps and layouts do not, and of the tools only the
// select and pointer tools stay (a tool that cannot pick a frame gives way to the select
// tool). The frame properties command edits the picked frame, or the window's own
// properties when no frame is picked, and says which.
#include "themes/cart_legend.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "foundation/res_string.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

constexpr unsigned kTextFrameProperties = 4083;
constexpr unsigned kTextWindowProperties = 4084;

void Enable(unsigned command, bool on) { EnableFwMenuCommand(command, on ? 1 : 0); }

}  // namespace

void UpdateCartLegendMenus(FwObject legend, const CartLegendRecord *r) {
  if (!legend || !r || legend != GetFrontWindow()) return;
  EnableFwMenuGroup(1900, 1);
  for (unsigned group : {700u, 800u, 900u, 1000u, 1100u, 1600u}) EnableFwMenuGroup(group, 0);
  Enable(111, true);
  Enable(112, true);
  // Save Window As: the window can be saved as an image.
  Enable(609, true);
  for (unsigned c : {201u, 202u, 205u, 206u, 207u, 209u, 303u, 307u, 308u}) Enable(c, false);
  // Copy takes the legend, Paste a window copy; mail sends its picture or the session.
  for (unsigned c : {114u, 115u, 203u}) Enable(c, true);
  Enable(204, HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace) != 0);
  SetWindowToolCommands([](unsigned command, const void *) { return command == 1702; }, nullptr);
  const bool picked = r->selected >= 0 && r->selected < static_cast<int>(r->frames.size());
  Enable(1904, picked);
  SetFwMenuCommandText(1901, LoadResString(picked ? kTextFrameProperties : kTextWindowProperties));
}

}  // namespace cv
