// The WMS table commands (menu 118 new WMS table, 421 WMS table settings), the WMS table
// dialog they run and the server dialogs (the server list, a server's properties and its
// information).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cv {

// What the WMS table dialog edits. The new-table command keeps one for the whole run, so the
// next run starts from the previous table.
struct WmsTableDialogState {
  int result = 0;
  std::string descriptionPath, tablePath, serverAddress;
  int viewMode = 32;             // 32 automatic, 16 add to the front map, 2 new map, 0 none
  bool showNames = false;
  bool settingsMode = false;
  std::string coordSysClause;    // of the selected SRS, for the Register statement
  std::string confirmedPath;
};

// Runs template 2561 on the state; 1 after OK with the description file written.
int RunWmsTableDialog(WmsTableDialogState *state);
int RunOpenWmsCommand();
int RunWmsTableSettingsCommand();
// The server list (template 2562); address in: the row to select, out: the row at OK.
// 1 after OK (the list saved).
int RunWmsServerList(std::string *address);
int RunWmsServerListDialog();
void ShowWmsServerInfo(const char *address);
// A server's properties (template 2563): mode 1 keeps the address. 1 after OK.
struct WmsServerDialogRecord {
  std::string name, address;
  std::int32_t numbers[5] = {-1, -1, -1, -1, -1};  // three time-outs, two size limits
  int mode = 0;
  int entry = -1;                                   // the list row edited, -1 a new server
};
int RunWmsServerProperties(WmsServerDialogRecord *record);

void InstallWmsMenuCommands();

}  // namespace cv
