// What the window layer installs: the event procedure the frame and every window run
// with, the window clauses' lookups, the message window behind Print, WindowID and
// WindowInfo, the map window (its event handler, tear-down, functions and the clause
// parsers' layer and coordinate-system lookups), and the window placements the dialogs'
// window functions report; and the display conversions that widen a map layer's searches.
#include <vector>

#include "app/app.h"
#include "windows/browser/browser_window.h"
#include "windows/dialog_helpers/list_pair_chooser.h"
#include "windows/graph/graph_window.h"
#include "windows/map3d/map3d_window.h"
#include "windows/layout/layout_window.h"
#include "windows/statistics/statistics_window.h"
#include "windows/map/cleanup_commands.h"
#include "language/clauses/clause_parsers.h"
#include "windows/map/layer_styles.h"
#include "windows/map/map_tools.h"
#include "windows/map/map_window.h"
#include "windows/redistrict/redistricter.h"
#include "dialogs/table_lists.h"
#include "dialogs/window_placement.h"
#include "windows/lexaform_window.h"
#include "windows/map/rotate_command.h"
#include "windows/tool_windows/ruler_window.h"
#include "windows/tool_windows/status_bar.h"
#include "windows/windows_internal.h"
#include "windows/workspace_writer.h"

namespace cv {

namespace {

// The frame's events reach the shell's frame handler first; its creation is the moment
// the screen's configured size is set, before the shell reads the screen metrics.
int AppEventProcedure(FwObject window, FwEvent *event) {
  if (!event) return 0;
  FwObject frame = static_cast<FwObject>(GetWinAttr(kFwApplication, kFwAttrFrame));
  if (window != 0 && window == frame) {
    if (event->code == kFwEventCreate) {
      // The screen's settings are the start's first: read with the rest of them, from
      // one look at the settings file (the start ends the reads before the user's first
      // statement).
      BeginStartupReadMemo();
      SetupScreenFromRegistry();
    }
    FrameEventHandler(window, event);
    // The shell has dealt with the frame's own events; windows see the rest.
    if (event->code == kFwEventCreate || event->code == kFwEventClose || event->code == kFwEventQuit)
      return 1;
  }
  DispatchFrameworkEvent(window, event);
  return 1;
}

long TopWindowOfType(int type) { return static_cast<long>(GetTopWindowOfType(type)); }
long FrontDocWindow() { return static_cast<long>(GetFrontDocWindow()); }
long SpecialWindow(int number) {
  switch (number) {
    case 1003: return static_cast<long>(CreateMessageWindow());
    case 1007: return static_cast<long>(CreateRulerWindow(nullptr));
    case 1008: return static_cast<long>(GetSingleWindow(kSingleInfo));
    case 1009: return static_cast<long>(GetSingleWindow(kSingleThemeLegend));
    case 1010: return static_cast<long>(GetSingleWindow(kSingleStatistics));
    default: return 0;
  }
}
int InList(long window) { return IsWindowInList(static_cast<FwObject>(window)) ? 1 : 0; }
int TypeOf(long window) {
  int type = 0;
  GetWindowTypeAndData(static_cast<FwObject>(window), &type, nullptr);
  return type;
}

bool DocumentPlacement(FwObject window, DblPoint *position, double *width, double *height) {
  double x = 0, y = 0;
  if (!GetWindowPlacementInches(window, &x, &y, width, height)) return false;
  if (position) *position = DblPoint{x, y};
  return true;
}

bool ToolWindowShown(FwObject window) { return IsAppWindowShown(window); }

// The column combos' "Expression..." item: the Expression dialog over the combo's tables.
int EditComboExpression(char *text, int size, const DialogTable *tables, int count, int requiredType) {
  std::vector<TableRecord *> bound;
  for (int i = 0; i < count && tables; ++i) bound.push_back(static_cast<TableRecord *>(const_cast<void *>(tables[i])));
  return EditExpression(text, size, bound.data(), static_cast<int>(bound.size()), requiredType);
}

// Set Paper Units typed (or run from a workspace) changes the paper units as the
// preferences do: every window hears it as it hears theirs.
void SessionUnitsSet(int kind, int) {
  if (kind == kUnitKindPaper) BroadcastWindowNotice(kNoticePaperUnits);
}

}  // namespace

void InstallWindowHooks() {
  AppHooks app = GetAppHooks();
  app.dispatchWindowEvent = AppEventProcedure;
  SetAppHooks(app);
  InstallWorkspaceWriter();

  ClauseHooks clauses = GetClauseHooks();
  clauses.topWindowOfType = TopWindowOfType;
  clauses.frontDocWindow = FrontDocWindow;
  clauses.specialWindow = SpecialWindow;
  clauses.isWindowInList = InList;
  clauses.windowType = TypeOf;
  SetClauseHooks(clauses);
  SessionUnitsSetListeners().Add(SessionUnitsSet);

  WindowPlacementHooks placement;
  placement.documentPlacement = DocumentPlacement;
  placement.isToolWindowShown = ToolWindowShown;
  SetWindowPlacementHooks(placement);

  TableListProvider lists = GetTableListProvider();
  lists.editExpression = EditComboExpression;
  SetTableListProvider(lists);

  InstallMessageWindow();
  InstallLexaformWindow();
  InstallRulerWindow();
  InstallStatusBarWindows();
  InstallInfoWindow();
  InstallRulerTool();
  InstallWindowInfoFunctions();
  InstallMapWindow();
  InstallBrowserWindow();
  InstallGraphWindow();
  InstallMap3DWindow();
  InstallLayoutWindow();
  InstallStatisticsWindow();
  InstallLayerStyleHooks();
  InstallMapSearchDisplay();
  InstallObjectsMenuCommands();
  InstallRotatePointTool();
  InstallMapToolDispatch();
  InstallRedistricter();
}

}  // namespace cv
