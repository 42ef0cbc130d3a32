// Every hook the foundation layer installs into layers below or beside it. Each layer
// has one such file; the application calls them in layer order from InstallCoreHooks.
#include "install_hooks.h"

namespace cv {

void InstallLocaleNumberHooks();

void InstallFoundationHooks() { InstallLocaleNumberHooks(); }

}  // namespace cv
