// The File menu's Open commands: the user picks files of a kind, and each is opened as its
// kind calls for (a table by an Open Table statement, a workspace or a compiled program by
// a Run Application statement), then a table is shown as the view choice says (a browser,
// a new map window, a layer of the front map, or the automatic choice) and goes to the top
// of the recent files. Everything is done by statements, so they are echoed and recorded.
#pragma once

#include <cstdint>
#include <string>

namespace cv {

// The view a table opened by the Open command gets.
enum OpenViewChoice : std::uint16_t {
  kOpenViewNone = 0,
  kOpenViewBrowser = 1,
  kOpenViewNewMap = 2,
  kOpenViewFrontMap = 16,
  kOpenViewAutomatic = 32,
};
std::uint16_t SetOpenViewChoice(std::uint16_t choice);
std::uint16_t GetOpenViewChoice();
struct TableRecord;
// Shows a table just opened as the view choice says (automatic: a mappable table in a map,
// a new one or the front one when the table lies in its view; any other in a browser).
void ShowOpenedTableInView(TableRecord *table);

// The Open Table statement the command runs for a path: text, quoted path, " Interactive"
// (or " Hide" for a temporary table of a native copy).
std::string ComposeOpenTableCommand(const char *path, const char *password, bool hidden);
// Opens one table file and shows it; 1 when the table opened.
int RunOpenTableCommand(const char *path, const char *password);
int OpenTableByPath(const char *path);
// The copy of a text or worksheet file in the native format: the file's temporary
// registration opened hidden, saved as the table `path`, closed and deleted, then `path`
// opened and shown as by RunOpenTableCommand. 1 when the copy opened.
int RunOpenTableCopyCommand(const char *path, const char *temporaryPath);
// Menu command 102 (fromDatabase 0) and 116 (1): the Open dialog and the files it returns.
int RunFileOpenCommand(int fromDatabase, int kind);
// Menu commands 108 (workspaces) and 110 (compiled programs).
int OpenFilesOfKindCommand(unsigned titleId, int kind, int multiple);
void InstallFileOpenCommands();

}  // namespace cv
