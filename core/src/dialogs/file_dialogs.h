// Open and save dialogs, and folder browsing.
//
// Every file the user picks interactively (to open, import, run, save, export or
// register) is picked in one file dialog driven by this module, which adds a type list
// built from the system's file kinds, with the current file kind following the chosen
// type; extra controls (a preferred-view list, a check box, an Options button, a note);
// and the acceptance rules of the save dialog. One dialog runs at a time.
//
// Without a display the file dialog is a modal framework dialog (the resource file's
// templates 2580 open, 2581 open with the preferred-view list, 2582 save; a missing template
// fails the dialog with 973) whose controls are those of the system dialog:
// 1 OK, 2 Cancel, 1038 Help, 1136 the type list, 1137 the folder, 1152 the file name
// (several names each in double quotes for a multiple selection), 511, 513-517 the
// extras. Scripts type the name, choose the type (and the view) and press OK; with no
// script the dialog is cancelled. On the desktop the display's own chooser stands for it,
// with the preferred-view list and the copy box under its type list.
#pragma once

#include <climits>
#include <cstdint>

#include "foundation/memory_handle.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

enum FileDialogResult : std::uint32_t {
  kFileDialogFailed = 0,
  kFileDialogCancelled = 1,
  kFileDialogAccepted = 2,
  kFileDialogExtraButton = 5,
};

constexpr int kFilterBufferSize = 1024;
// Paths the dialogs hand over hold as much as any path of the system (PATH_MAX, the
// kMaxPath of the virtual file layer).
constexpr int kFilePathSize = PATH_MAX;
constexpr int kMultiSelectWorkSize = PATH_MAX;

enum FileDialogTemplate : unsigned {
  kOpenDialogTemplate = 2580,
  kOpenWithViewTemplate = 2581,
  kSaveDialogTemplate = 2582,
};

// Save callback operations: 1 accept a chosen path (non-zero accepts), 2 the Options
// button was pressed, 3 whether the Options button is enabled.
using SaveCallback = std::int16_t (*)(int operation, int kind, const char *path, void *record);
// The part of the caller's save-options record the dialog reads.
struct SaveOptionsRecord {
  std::int16_t coordSysTest;     // non-zero: the projection test of type changes applies
  std::int32_t projectionType;   // of the coordinate system the table is saved in
  std::int16_t flag1;            // select type position 3 at set-up
  void *sourceTable;
  std::int16_t flag2, flag3;     // warning line of the database view
  std::int16_t flag4;            // type list 2019 instead of 2020
};

// A connection of the remote database view.
struct ConnectionInfo {
  std::uint32_t handle;
  char text[1025];
  char kindText[32];
  char name[141];
  char path[513];
  char owner[129];
  char table[129];
};
struct DatabaseChoice {
  std::uint32_t optionWord;
  void *tableNames;   // the caller's table-name list
  ConnectionInfo connection;
};

// The type list of a dialog: resource text, position-to-kind table, class and help id.
struct FileTypeList {
  unsigned textId;
  int (*kindOfPosition)(int position);
  int (*positionOfKind)(int kind);
  int listClass;
  unsigned helpId;
};
FileTypeList ChooseOpenTypeList(std::uint32_t flags, bool hasViewVariable, int kind);
FileTypeList ChooseSaveTypeList(std::uint32_t flags, int kind, const SaveOptionsRecord *options);

// The pattern of a kind ("*.tab"), at most size bytes.
void GetKindPattern(int kind, char *buffer, int size);
// Whether the Open dialog's copy box (a copy of the file in the native format) can be
// ticked for a kind: delimited and comma-separated text and the worksheets.
bool IsCopyableOpenKind(int kind);
// The kind a name chosen in File > Open opens as. A name typed while the native tables are
// listed whose extension is in the patterns of another kind of that list (a .csv, a .shp)
// opens as that kind; any other name keeps the chosen kind.
int OpenKindOfChosenName(const char *path, int chosen);
// Builds the filter: pairs of NUL-terminated description and pattern texts ended by an
// empty text, always within the buffer (an entry that does not fit is left out whole).
// Answers the number of entries, 0 when no filter applies.
int BuildFileFilter(char *buffer, int size, const FileTypeList &list, int kind);
// The default extension of a filter pattern: the text after "*." up to ';' ("*" for
// "*.*"), lowercase.
void DefaultExtensionFromPattern(const char *pattern, char *out, int size);
// The initial folder and proposed name of a path; the open dialog drops the trailing
// separator of a folder of five characters or more.
void SplitInitialPath(const char *path, bool open, char *folder, char *name);
// Joins a multiple selection ("folder\0name\0name\0\0") into full paths added to the
// list; names whose full path does not fit are refused with 41552. Answers the count added.
int CollectMultipleSelection(const char *result, MemHandle *list);

std::uint32_t ChooseFileToOpen(char *path, const char *title, std::uint32_t flags, int *kind,
                               std::uint16_t *viewCode);
std::uint32_t ChooseFilesToOpen(MemHandle *nameList, char *path, const char *title,
                                std::uint32_t flags, int *kind, std::uint16_t *viewCode,
                                std::uint16_t *check, DatabaseChoice *database,
                                unsigned helpId);
std::uint32_t ChooseFileToSave(char *path, const char *title, std::uint32_t flags, int *kind,
                               SaveCallback callback, void *record);
std::uint32_t ChooseFileToSaveEx(char *path, const char *title, std::uint32_t flags, int *kind,
                                 SaveCallback callback, void *record, unsigned helpId);
std::uint32_t ChooseSaveDestination(char *path, const char *title, std::uint32_t flags,
                                    int *kind, SaveCallback callback, void *record,
                                    DatabaseChoice *database, unsigned helpId);
std::uint32_t RunOpenFileDialog(MemHandle *nameList, char *path, const char *title,
                                std::uint32_t flags, int *kind, std::uint16_t *viewCode,
                                std::uint16_t *check, DatabaseChoice *database,
                                unsigned helpId);
std::uint32_t RunSaveFileDialog(char *path, const char *title, std::uint32_t flags, int *kind,
                                SaveCallback callback, void *record, DatabaseChoice *database,
                                unsigned helpId);
void GetLastFileDialogRecord(ConnectionInfo *out);
void SetFileDialogRecord(const ConnectionInfo *in);
bool ConfirmReplaceFile(const char *path);
// A window's rectangle in its parent's client coordinates.
void GetChildRect(FwObject window, FwObject parent, int rect[4]);
bool CheckSaveTarget(char *path, std::uint32_t flags, int kind);
// What the table engine answers about a table name (null: every name is free).
using TableNameInUse = bool (*)(const char *name);
void SetTableNameInUseCheck(TableNameInUse check);
// The raster engine's patterns for kind 44 (grids: kind 69); null or empty: none.
using RasterPatternSource = bool (*)(int grids, char *buffer, int size);
void SetRasterPatternSource(RasterPatternSource source);

// --- Folders ------------------------------------------------------------------------------------
// In: the folder to start at (empty: the current directory); out: the chosen folder in
// capitals ending in one separator. 1 when chosen, 0 when cancelled (buffer unchanged).
// Without a display the browser is a modal dialog (41560): control 1152 holds the folder
// typed or chosen, 3 shows the folder being browsed.
constexpr unsigned kFolderBrowserDialogId = 41560;
std::int16_t BrowseForFolder(char *path, int size);

}  // namespace cv
