// Start-up of the menus: the menu definition file (statements that create the menus and the
// bar) is run once; when it defines a menu bar every menu is kept as its default, which As
// Default restores later. Without the file, or when it defines no bar, the built-in
// definitions are used and no defaults exist.
#include <cstdio>
#include <string>

#include "button_pads.h"
#include "error_stack.h"
#include "file_kinds.h"
#include "interpreter.h"
#include "mbstring.h"
#include "menu_records.h"
#include "menu_refresh.h"
#include "toolbar_manager.h"
#include "menus/menus_internal.h"
#include "paths.h"
#include "shortcut_menus.h"
#include "res_string.h"
#include "vfile.h"

namespace cv {

void DefineBuiltinMenus();

namespace {

constexpr int kKindMenuFile = 40;            // .MNU
constexpr int kKnownFolderMenuFile = 7;
constexpr unsigned kMsgMenuFileName = 6000;  // the base name the support files share

// Runs the menu definition file as a statement file; false when there is none to run.
bool RunMenuFile() {
  char name[kMaxPath];
  strcpyn(name, ResStringExists(kMsgMenuFileName) ? LoadResString(kMsgMenuFileName) : "corvane", sizeof name);
  char path[kMaxPath];
  SetKindExtensionSized(path, sizeof path, name, kKindMenuFile);
  if (!LocateSupportFile(path, kKindMenuFile, 0)) return false;
  const int file = NewVFileHandle(path, kKindMenuFile);
  if (file <= 0) return false;
  if (VFileOpenStream(file, kVFileRead, nullptr)) {
    SetKnownFolder(kKnownFolderMenuFile, path);
    RunStatements(nullptr, file, 0, nullptr);
    VFileClose(file);
  }
  VFileFree(file);
  return true;
}

}  // namespace

int InitMenus() {
  FreeMenus();
  FreeButtonPads();
  // A damaged file leaves what it did define; the built-ins stand in for a missing bar.
  RunMenuFile();
  ClearErrors();
  int fromFile = 0;
  if (GetMenuSlot(0)) {
    TakeMenuDefaults();
    // The standard pads go where the user left them last time; as they then stand, they
    // are what As Default restores.
    ApplyButtonPadPreferences();
    SnapshotButtonPads();
    fromFile = 1;
  } else {
    DefineBuiltinMenus();
  }
  BuildShortcutMenus();
  if (GetMenuSlot(0)) RebuildMenuBar(1);
  // New menus: the table-dependent states are worked out from scratch.
  ResetMenuStates();
  return fromFile;
}

}  // namespace cv
