// The table-dependent command states. Most commands of the menus and ButtonPads depend on
// what is open: Close Table wants a closable table, Browse a browsable one, Map Of one with
// objects. After every change of the open tables, of the selection or of the windows the
// counts of the tables that qualify for each command are taken again, and a command's state
// changes only when its count crosses between none, one and many (so a window handler that
// disabled a command in between is not overruled until the count crosses again).
//
// Commands 100..2599 have a place in a table of states (25 groups of a hundred, each with a
// known number of commands); the commands of programs (32000 and up), the recent files
// (150..159) and the window list (620..699) are always enabled; any other id is unknown.
#pragma once

#include <cstdint>

namespace cv {

// The place of a command in the state table: 0..274, -2 always enabled, -1 unknown.
int MenuCommandSlot(std::uint32_t commandId);
// 1 enabled, 0 disabled or unknown.
int IsCommandEnabled(std::uint32_t commandId);
// Every command of the hundred-group of id takes the state (groups without places: nothing).
// Menus and buttons follow at the release of the hold.
void SetMenuGroupEnabled(std::uint32_t id, int enabled);
// Holding collects the changes; the release brings the menu records and buttons up to date
// once. Holds are not counted: the first release synchronises.
void HoldMenuUpdates(int hold);
// "..." added to or taken from the shown text of the command's items (before a tab).
void AddEllipsisToMenuCommand(std::uint32_t commandId);
void RemoveEllipsisFromMenuCommand(std::uint32_t commandId);

// What the rules count: per open table (the selection's table first), one count per test.
struct MenuTableCounts {
  int tables = 0;
  int closable = 0;
  int mapObjects = 0;
  int browsable = 0;
  int objectEditable = 0;
  int plainBaseTables = 0;
  int mappable = 0;
  int joinable = 0;
  int editable = 0;
  int notCurrentTarget = 0;
  int ordinaryNotJoin = 0;
  int pointTargets = 0;
  int plainMappedBase = 0;
  int images = 0;
  int rasters = 0;
  int numericColumns = 0;
  int linkedRemote = 0;
  int deletable = 0;
  int packable = 0;
  int relocatable = 0;
  int groupable = 0;
  int queries = 0;
  int pointStores = 0;
  int wms = 0;
  int mappedObjects = 0;
  int wfs = 0;
  int cleanWfs = 0;
  int fme = 0;
  int versioned = 0;
  int baseTables = 0;  // of the open-table list only
  int editedBase = 0;
  int revertible = 0;
};

// What else the rules look at.
struct MenuRefreshFacts {
  bool layoutListed = false;      // a layout window is open
  bool mapEverActive = false;     // a map window is open or was ever in front
  bool reportWriter = false;
  bool mail = false;
  int dbms = 0;                   // the remote-database layer: > 0 ready, 0 none
  int connections = 0;
  bool versioning = false;
  bool anySelection = false;
  bool selectionNotEmpty = false;
  const void *selectionTable = nullptr;
  int selectionSize = 0;          // 0, 1 or 2 for more
  int editTargetCount = 0;
};

// The counts and facts as they stand now.
MenuTableCounts CountMenuTables();
MenuRefreshFacts GatherMenuRefreshFacts();
// Whether the report writer's opener is there (the report layer installs it; none: no).
using ReportWriterProbe = int (*)();
void SetReportWriterProbe(ReportWriterProbe probe);

// The rules over given counts and facts (RefreshMenus gives the real ones).
void ApplyMenuRefresh(const MenuTableCounts &counts, const MenuRefreshFacts &facts);
void RefreshMenus();
// A change of the open tables puts the refresh off: it runs once, when the states are next
// read or given (the menus or pads described or drawn, a program asking, an item or button
// run, a window setting its own commands) or at the next RefreshMenus, whichever comes
// first; the menu records settle it before they change too, so that it acts on the records
// it would have acted on. While a table is being closed the tables are not counted; the
// close refreshes after.
void MarkMenusStale();
void SettleStaleMenuStates();
// The program is ending and its states are shown no more: a refresh put off is dropped.
void DropStaleMenuStates();
namespace menu_refresh_detail {
extern bool g_stale;
}
inline void SettleMenuStates() {
  if (menu_refresh_detail::g_stale) SettleStaleMenuStates();
}
// The selection changed: the commands on selected rows follow it, and the rules run again
// when the number of selected rows crosses between none, one and many.
void FollowSelectionChange();
// Forget the remembered counts and set the initial states, then refresh (new menus).
void ResetMenuStates();
void ResetMenuStatesWith(const MenuTableCounts &counts, const MenuRefreshFacts &facts);
// The states with no document window left.
void SetMenusForNoWindow();

}  // namespace cv
