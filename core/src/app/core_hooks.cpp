// Wires the layers together: each layer's installer registers the hooks, statement
// handlers and built-in handlers it offers to the layers below it. Called once, before
// anything runs, by the application entry, the test main, the fuzz targets and the
// benchmarks; later calls do nothing.
#include "app/app.h"
#include "commands/save_copy_commands.h"
#include "servers/server_table_save.h"

namespace cv {

// The remote-database layer (core/src/servers).
void InstallServerHooks();
// The menu commands and their dialogs (core/src/commands).
void InstallCommandHooks();
// CWS documents of map windows (core/src/cws).
void InstallCwsHooks();
// Find and geocoding against tables (core/src/find).
void InstallFindHooks();
// Raster images and their engine, raster tables (core/src/rasters).
void InstallRastersHooks();
// The web-service library, its clients and connections (core/src/webservices).
void InstallWebServicesHooks();
// The automation server on the session bus (core/src/automation).
void InstallAutomationHooks();

void InstallCoreHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Bottom up, so a layer may replace a default an earlier layer set.
  InstallFoundationHooks();
  InstallDialogHooks();
  InstallLanguageHooks();
  InstallObjectHooks();
  InstallTableHooks();
  InstallQueryHooks();
  InstallCoordSysHooks();
  InstallRenderHooks();
  InstallInterchangeHooks();
  InstallWindowHooks();
  InstallMenuHooks();
  InstallOutputHooks();
  InstallRastersHooks();
  InstallThemesHooks();
  InstallStatementHooks();
  InstallCwsHooks();
  InstallServerHooks();
  InstallCommandHooks();
  // Save Copy As offers a server table as its last type: the copy is the servers' layer's.
  SetServerSaveCopy(SaveTableCopyToServer);
  InstallFindHooks();
  InstallWebServicesHooks();
  InstallAutomationHooks();
  InstallAppHooks();
}

}  // namespace cv
