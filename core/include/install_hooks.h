// The layers' installers: each layer's one wiring place (core/src/<layer>/<layer>_hooks.cpp)
// registers its hooks, statement handlers and built-in handlers in its installer, and
// InstallCoreHooks (core/src/app/core_hooks.cpp) calls them all once, bottom up (VelMain,
// the test main, fuzz targets and benchmarks call it before anything else). Kept apart from
// the shell's own header so that a layer defining its installer includes nothing above it.
#pragma once

namespace cv {

void InstallCoreHooks();
void InstallFoundationHooks();
void InstallDialogHooks();
void InstallLanguageHooks();
void InstallObjectHooks();
void InstallTableHooks();
void InstallQueryHooks();
void InstallCoordSysHooks();
void InstallRenderHooks();
void InstallInterchangeHooks();
void InstallWindowHooks();
void InstallMenuHooks();
void InstallOutputHooks();
void InstallThemesHooks();
void InstallStatementHooks();
void InstallAppHooks();

}  // namespace cv
