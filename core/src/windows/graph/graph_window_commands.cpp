// The graph window's own commands and menus: Copy puts the graph on the clipboard twice,
// as the statements that recreate the window (Paste makes a copy of it) and as a picture
// of what the window shows; the menus follow the graph in front (what applies to a graph
// is enabled, the row and object commands are not); the right button shows the graph's
// shortcut menu.
#include <cstring>
#include <vector>

#include "windows/edit_menu_texts.h"
#include "render/fonts.h"
#include "windows/graph/graph_kit_types.h"
#include "windows/graph/graph_window.h"
#include "windows/map/map_window.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "platform/graphics/graphics.h"
#include "platform/image_files/image_files.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "windows/registry/window_registry.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

constexpr unsigned kTextCopyGraph = 2147;

void Enable(unsigned command, bool on) { EnableFwMenuCommand(command, on ? 1 : 0); }

// The picture of the window: a header of two 32-bit words (width, height), then the
// pixels row by row, 0x00RRGGBB each.
bool PutGraphPicture(FwObject window, GraphWindowRecord *g) {
  int c[4] = {0, 0, 0, 0};
  GetWindowClientRect(window, c);
  const int width = c[2] - c[0], height = c[3] - c[1];
  if (width <= 0 || height <= 0) return false;
  FwObject target = CreateImageDrawTarget(width, height);
  if (!target) return false;
  GraphWindowRecord copy = *g;
  if (copy.stale) ReadGraphData(&copy);
  LayoutGraph(&copy, target, IntRect{0, 0, width, height});
  DrawGraph(&copy, target);
  // The copy shares the compiled columns: they stay with the window.
  copy.columns.clear();
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  const bool read = ReadDrawTargetPixels(static_cast<std::intptr_t>(target), &pixels, &w, &h) != 0;
  ForgetWindowFont(target);
  DestroyDrawTarget(target);
  if (!read || w <= 0 || h <= 0) return false;
  std::vector<std::uint32_t> block;
  block.reserve(pixels.size() + 2);
  block.push_back(static_cast<std::uint32_t>(w));
  block.push_back(static_cast<std::uint32_t>(h));
  block.insert(block.end(), pixels.begin(), pixels.end());
  SetClipboardFormatData(kFwClipboardNamed, kClipFormatGraphPicture, block.data(), block.size() * sizeof block[0]);
  return true;
}

int GraphWindowMenuCommand(long id) {
  FwObject window = GetFrontWindow();
  if (id == 203) {
    if (GraphWindowRecord *g = GetGraphRecord(window)) return CopyGraphWindow(window, g);
  }
  return kMenuCommandNotMine;
}

}  // namespace

int CopyGraphWindow(FwObject window, GraphWindowRecord *g) {
  if (!window || !g) return 0;
  EmptyFwClipboard();
  if (!CopyWindowToWorkspaceClipboard(window)) return 0;
  return PutGraphPicture(window, g) ? 1 : 0;
}

void UpdateGraphMenus(FwObject window, GraphWindowRecord *g) {
  if (!window || !g || window != GetFrontWindow()) return;
  Enable(111, true);
  Enable(112, true);
  // Save Window As: the window can be saved as an image.
  Enable(609, true);
  // Mail: a picture of the window, or the session.
  Enable(114, true);
  Enable(115, true);
  for (unsigned c : {307u, 308u}) Enable(c, false);  // the thematic map commands are a map's
  Enable(202, false);
  SetFwMenuCommandText(203, LoadResString(kTextCopyGraph));
  Enable(203, true);
  if (HasClipboardFormat(kFwClipboardNamed, kClipFormatWindowWorkspace)) {
    SetFwMenuCommandText(204, LoadResString(kTextEditPasteWindow));
    Enable(204, true);
  } else {
    SetFwMenuCommandText(204, LoadResString(kTextEditPaste));
    Enable(204, false);
  }
  for (unsigned c : {205u, 206u, 207u}) Enable(c, false);
  SetFwMenuCommandText(303, LoadResString(kTextEditSelectAll));
  Enable(303, false);
  for (unsigned group : {1600u, 700u, 800u, 900u, 1100u}) EnableFwMenuGroup(group, 0);
  // A graph's own dialogs serve graphs made without a template, the charting kit's those
  // made with one; of the kit's, what the chart's type has no use for is off.
  const bool kit = IsKitGraph(g);
  EnableFwMenuGroup(1000, kit ? 0 : 1);
  EnableFwMenuGroup(2000, kit ? 1 : 0);
  if (kit) {
    const KitChartType type = KitTypeOfChart(g->s);
    for (long c : {2003L, 2004L, 2006L}) Enable(static_cast<unsigned>(c), KitCommandApplies(type, c));
  }
  // Of the tools only the select tool, and Link Selection's for a graph that selects its
  // rows (it stays current then).
  SetWindowToolCommands([](unsigned command, const void *graph) {
    return command == 1735 && static_cast<const GraphWindowRecord *>(graph)->linked != 0;
  }, g);
}

void InstallGraphWindowCommands() {
  AddMenuCommandHandler(GraphWindowMenuCommand);
}

}  // namespace cv
