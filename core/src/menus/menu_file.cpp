// Start-up of the menus: the menu definition file (statements that create the menus and the
// bar) is run once; when it defines a menu bar every menu is kept as its default, which As
// Default restores later. Without the file, or when it defines no bar, the built-in
// definitions are used and no defaults exist.
//
// A batch run that never shows, asks or changes a menu has no use for them, and running the
// file is most of what a short run's start costs: the start only notes where the file is,
// and the menus are built when anything first reads or changes a menu, a ButtonPad or the
// toolbar rows. Command states given before then (the table-dependent rules, a window's own
// commands) are kept by the framework and by the pending changes of the items; the file's
// own states give way to every state given since the start, as they would had the file run
// at the start (menu_command_state.cpp).
#include <cstdio>
#include <string>

#include "menus/button_pads.h"
#include "foundation/error_stack.h"
#include "foundation/file_kinds.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "menus/menu_records.h"
#include "menus/menu_refresh.h"
#include "menus/toolbar_manager.h"
#include "foundation/message_ids.h"
#include "menus/menus_internal.h"
#include "foundation/paths.h"
#include "language/programs/programs.h"
#include "platform/framework/fw_menus.h"
#include "menus/shortcut_menus.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "menus/button_images.h"

namespace cv {

void DefineBuiltinMenus();

namespace {

constexpr int kKindMenuFile = 40;            // .MNU
constexpr int kKnownFolderMenuFile = 7;

enum class MenuBuild { kBuilt, kPending, kBuilding };
MenuBuild g_build = MenuBuild::kBuilt;
// The menu file found at the start (empty: none), so that a later build reads the file the
// start would have read, whatever the current folder has become.
std::string g_pendingFile;

// The menu definition file's path; false when there is none.
bool FindMenuFile(std::string *found) {
  char name[kMaxPath];
  strcpyt(name, ResStringExists(kMsgProductFileName) ? LoadResString(kMsgProductFileName) : "corvane", sizeof name);
  char path[kMaxPath];
  SetKindExtensionSized(path, sizeof path, name, kKindMenuFile);
  if (!LocateSupportFile(path, kKindMenuFile, 0)) return false;
  *found = path;
  return true;
}

// Runs the menu definition file as a statement file; false when there is none to run.
bool RunMenuFile(const std::string &path) {
  if (path.empty()) return false;
  const int file = NewVFileHandle(path.c_str(), kKindMenuFile);
  if (file <= 0) return false;
  if (VFileOpenStream(file, kVFileRead, nullptr)) {
    SetKnownFolder(kKnownFolderMenuFile, path.c_str());
    RunStatements(nullptr, file, 0, nullptr);
    VFileClose(file);
  }
  VFileFree(file);
  return true;
}

int BuildMenus(const std::string &path) {
  FreeMenus();
  FreeButtonPads();
  // The built-in icons come first, so that the file's buttons and programs' icon files
  // number theirs after them.
  LoadStartupIconStrips();
  // A damaged file leaves what it did define; the built-ins stand in for a missing bar.
  RunMenuFile(path);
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
  return fromFile;
}

// The build on first use: whatever the statement or program that asked is doing, the
// menus are made as the start makes them: owned by no program, and without touching the
// caller's errors.
void BuildPendingMenus() {
  g_build = MenuBuild::kBuilding;
  SavedErrors callers{};
  SaveErrors(&callers);
  ClearErrors();
  const int holdOwners = HoldMenuOwners(1);
  BuildMenus(g_pendingFile);
  HoldMenuOwners(holdOwners);
  // What was said since the start goes over what the file said.
  ApplyPendingCommandStates();
  EndFwMenuCommandNotes();
  // Items show their commands' states, however those were given (a window sets its own
  // commands in the framework alone).
  SyncMenuItemsWithCommands();
  RestoreErrors(&callers);
  g_pendingFile.clear();
  g_build = MenuBuild::kBuilt;
}

}  // namespace

int InitMenus() {
  g_build = MenuBuild::kBuilding;
  std::string path;
  FindMenuFile(&path);
  const int fromFile = BuildMenus(path);
  g_build = MenuBuild::kBuilt;
  DropPendingCommandStates();
  // New menus: the table-dependent states are worked out from scratch.
  ResetMenuStates();
  return fromFile;
}

void InitMenusOnFirstUse() {
  g_build = MenuBuild::kBuilding;
  FreeMenus();
  FreeButtonPads();
  DropPendingCommandStates();
  g_pendingFile.clear();
  FindMenuFile(&g_pendingFile);
  // From here the framework notes which commands are given a state, so that the file,
  // run later, changes only the others.
  BeginFwMenuCommandNotes();
  g_build = MenuBuild::kPending;
  ResetMenuStates();
}

namespace {
int g_holdOwners = 0;
}  // namespace

int HoldMenuOwners(int hold) {
  const int previous = g_holdOwners;
  g_holdOwners = hold;
  return previous;
}

ProgramContext *CurrentMenuOwner() { return g_holdOwners ? nullptr : CurrentProgram(); }

int AreMenusPending() { return g_build == MenuBuild::kPending ? 1 : 0; }

void EnsureMenusBuilt() {
  // A statement only being checked acts on nothing, and no statement file can run then:
  // the build waits for the statement's run.
  if (g_build == MenuBuild::kPending && !IsCompileMode()) BuildPendingMenus();
}

void ForgetPendingMenus() {
  if (g_build != MenuBuild::kPending) return;
  g_build = MenuBuild::kBuilt;
  g_pendingFile.clear();
  DropPendingCommandStates();
  EndFwMenuCommandNotes();
}

}  // namespace cv
