// The tool table of the drawing windows: tool ids as the mouse-event code knows them and
// the menu commands (1701..1737) that the menus and ButtonPads know them by, the cursor
// each tool shows, and making a tool current from its command.
#include "windows/map/map_tools.h"
#include "platform/framework/fw_menus.h"
#include "platform/framework/fw_window_services.h"
#include "windows/registry/window_registry.h"

namespace cv {

namespace {

struct ToolRow {
  int tool;
  unsigned command;
};
// Scanned in order; the last row (tool 12, command 0) ends the table and stands for no tool.
constexpr ToolRow kToolTable[] = {
    {0, 1701},  {19, 1702}, {17, 1703}, {18, 1704}, {10, 1705}, {11, 1706}, {15, 1707},
    {14, 1708}, {9, 1709},  {16, 1710}, {20, 1711}, {4, 1712},  {2, 1713},  {3, 1714},
    {5, 1715},  {7, 1716},  {6, 1717},  {8, 1718},  {13, 1719}, {22, 1722}, {23, 1723},
    {21, 1720}, {27, 1721}, {24, 1730}, {26, 1733}, {28, 1734}, {29, 1735}, {45, 1736},
    {46, 1737}, {kToolNone, 0},
};

unsigned g_checkedCommand = 0;

}  // namespace

unsigned ToolToCommand(int tool) {
  for (const ToolRow &row : kToolTable) {
    if (row.command == 0) break;
    if (row.tool == tool) return row.command;
  }
  return 0;
}

int CommandToTool(unsigned command) {
  for (const ToolRow &row : kToolTable) {
    if (row.command == 0) break;
    if (row.command == command) return row.tool;
  }
  return kToolNone;
}

int IsToolCommand(unsigned command) { return command != 0 && CommandToTool(command) != kToolNone; }

int ToolCursorId(int tool, int variant) {
  switch (tool) {
    case kToolSelect:
      return variant == 0 ? kCursorArrow : variant == 1 ? kCursorMove : -1;
    case kToolText:
      return 135;
    case 10:
      return 129;
    case 11:
      return 130;
    case 17: case 22: case 26: case 29:
      return 128;
    case kToolPan:
      return 132;
    case kToolDragWindow:
      return 142;
    case kToolHotlink:
      return variant == 0 ? 162 : variant == 1 ? 163 : -1;
    default:
      return kCursorDefaultTool;
  }
}

void SetToolCursor(FwObject window, int tool, int variant) {
  const int cursor = ToolCursorId(tool, variant);
  if (window && cursor >= 0) SetWinCursor(window, cursor);
}

void SetCurrentToolByCommand(unsigned command) {
  // A tool button of a program: tool 27, its button kept with the program tools; one of a
  // kind not built leaves the tool as it was.
  const int program = ChooseProgramTool(command);
  if (program < 0) return;
  if (program > 0) {
    if (g_checkedCommand) CheckFwMenuCommand(g_checkedCommand, 0);
    g_checkedCommand = 0;
    SetCurrentMapTool(kToolProgram);
    return;
  }
  const int tool = CommandToTool(command);
  // The menus show the new tool's command checked; the custom ButtonPad tools are kept by
  // the ButtonPads, which are not part of this build.
  const unsigned rowCommand = ToolToCommand(tool);
  if (g_checkedCommand != rowCommand) {
    if (g_checkedCommand) CheckFwMenuCommand(g_checkedCommand, 0);
    if (rowCommand) CheckFwMenuCommand(rowCommand, 1);
    g_checkedCommand = rowCommand;
  }
  SetCurrentMapTool(tool);
}

void SetCurrentToolIdOnly(int tool) { SetCurrentMapToolQuiet(tool); }

}  // namespace cv
