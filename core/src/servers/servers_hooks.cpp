// What the remote-database layer offers the language: the Server statement and the
// Server_ functions, the menu commands of the connection dialogs, and Save Copy As's copy
// to a server.
namespace cv {

void InstallServerFunctions();
void InstallServerStatement();
void InstallServerMenuCommands();
void InstallBoundColumnWatch();
void InstallServerLinkStatements();
void InstallLiveRemoteSource();
void InstallServerTableRegistration();
void InstallLiveObjects();
void InstallVersioningCommands();
void InstallMappableTableCommands();
void InstallLiveCatalogLegend();
void InstallServerHooks();

void InstallServerHooks() {
  InstallServerFunctions();
  InstallServerStatement();
  InstallServerMenuCommands();
  InstallBoundColumnWatch();
  InstallServerLinkStatements();
  InstallLiveRemoteSource();
  InstallServerTableRegistration();
  InstallLiveObjects();
  InstallVersioningCommands();
  InstallMappableTableCommands();
  InstallLiveCatalogLegend();
}

}  // namespace cv
