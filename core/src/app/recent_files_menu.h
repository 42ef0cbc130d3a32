// The recent-files submenu: ten item slots filled from the recent-files list (texts
// "&1. " .. "1&0. " with the abbreviated path, help text 2063, commands 150..159).
#pragma once

#include <cstdint>

#include "settings/preferences.h"

namespace cv {

struct RecentFileMenuItem {
  char text[81];
  char help[120];
  int command;
  std::int16_t enabled;
};
struct RecentFilesMenu {
  RecentFileMenuItem items[kRecentFileCount];
  int count;
  std::int16_t hasContent;  // the submenu's own item shows it has entries
};

// Made by the start with the menus (filled from the preferences), gone at exit.
void CreateRecentFilesMenu();
void DestroyRecentFilesMenu();
// Null while there is no submenu.
const RecentFilesMenu *GetRecentFilesMenu();
// Refills the submenu from the list; 0 when there is none.
int UpdateRecentFilesMenu();
// A file opened or saved by the user: to the top of the list, the submenu rebuilt and
// the list stored in the preferences. Nothing happens without the submenu. 1 when noted.
int NoteRecentFile(const char *path, int kind);
// Commands 150..159: the entry leaves the list and opens again by kind (tables through
// an Open Table statement, workspaces and programs run, which puts them back on top).
int OpenRecentFile(int command);

}  // namespace cv
