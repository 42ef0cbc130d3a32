// What the remote-database layer offers the language: the Server statement and the
// Server_ functions.
namespace cv {

void InstallServerFunctions();
void InstallServerStatement();
void InstallServerHooks();

void InstallServerHooks() {
  InstallServerFunctions();
  InstallServerStatement();
}

}  // namespace cv
