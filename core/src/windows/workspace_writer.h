// The workspace writer: the whole session (its open tables, then every window, layouts
// last) as Lexaform statements that the workspace runner reads back, and one window by
// itself with the tables it shows (the window's copy for the clipboard and the
// information functions).
//
// A workspace file is replaced whole or not at all: the text is composed in memory and
// written beside the old file, which it replaces by a rename only once every byte is on
// disk. A save that fails leaves the previous workspace (the exit workspace too) as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "foundation/listener_list.h"
#include "platform/framework/framework_app.h"

namespace cv {

// Flags of a window written by itself (the map writer's flags pass through).
enum WindowWorkspaceFlag : int {
  kWindowWriteNoPosition = 1,
  kWindowWriteQueries = 2,
  kWindowWriteNoTables = 4,
};

// The statements that write one window of a type into out, with its show state (0 normal,
// 1 minimised, 2 maximised) and the flags. The map writer fills maximizedBuffer (256
// bytes) for a maximised map. 1 on success; a writer that fails posts why.
using WindowWorkspaceWriter = int (*)(FwObject window, void *record, std::string *out, int showState,
                                      char *maximizedBuffer, int flags);
// Installs the writer of a window type (the layers of the windows do, as they land); the
// previous one is answered. Types without a writer fail the save and say which window.
WindowWorkspaceWriter SetWindowWorkspaceWriter(int type, WindowWorkspaceWriter writer);
// What other layers write after a window of a type once its writer succeeded: the theme and
// cartographic legends of a map, the theme legends of a graph. Each adds its listener for the
// type; they hear in the order they were added, with the window's record, the text so far,
// where the window's own text began in it (at the end when the writer left the window out)
// and the writer's flags.
using WindowWrittenListeners = ListenerList<FwObject, void *, std::string *, std::size_t, int>;
WindowWrittenListeners &WindowWrittenListenersOf(int type);

// Windows that a layout frame shows but that their title does not name alone (two legends
// of one map share one): while a workspace is composed, each is kept in a variable of its
// own as it is made, and the frames name that variable rather than the title. The writer
// of a window calls NameWorkspaceWindowMade right after the statement that makes the
// window the front one; it writes nothing for other windows, or outside a workspace.
void NameWorkspaceWindowMade(FwObject window, std::string *out);
// The variable that holds the window's id from there on; "" when it has none (yet).
std::string WorkspaceWindowVariable(FwObject window);
// Other windows that statements later in the workspace name by id: as a workspace is
// composed, each layer whose statements do so adds the windows it needs to the list, and
// those are kept in variables as the framed windows are.
using WorkspaceNamedWindowListeners = ListenerList<std::vector<FwObject> *>;
WorkspaceNamedWindowListeners &WorkspaceNamedWindowsListeners();

// The whole workspace text as it would be saved at path (the folder relative table paths
// are written against; null: absolute paths). 1 on success.
int ComposeWorkspaceText(const char *path, std::string *out);
// While a workspace is being composed for a file: that file's path (windows that keep
// files of their own beside it, a graph's template); null otherwise.
const char *WorkspacePathBeingWritten();
// Saves the session at path (the ".wor" extension added when it has none). 1 on success;
// a failure posts 350 with the name and leaves any file of that name untouched.
int WriteWorkspace(const char *path);
// What a window's writer marks as kept once the workspace it wrote into is on disk (a
// layout's changes, a map's themes and edited labels): closing then has nothing of it to
// warn about. The marks run only when the file was written, and are dropped when the
// save failed, when the text was only composed, or for a window written as a copy.
void MarkWhenWorkspaceSaved(std::function<void()> mark);
// What saves a workspace name ending in "cws" (the Save CWS Window dialog, which the CWS
// layer installs): answers the save's result. Without one such a save is not available.
using CwsWorkspaceHandler = int (*)(const char *path);
void SetCwsWorkspaceHandler(CwsWorkspaceHandler handler);
// The statements of one window with the tables it shows (absolute paths), as a copy.
int ComposeWindowWorkspaceText(FwObject window, int flags, std::string *out);
// The window's display quality as Set Window clauses: Enhanced, then Smooth with the
// text, image and vector smoothing that enhanced rendering puts to use; nothing while
// enhanced rendering is off, unless allClauses asks for every clause (a window's clone).
// With append the clauses continue the statement being written; otherwise they are a
// statement of their own ("Set Window FrontWindow() ...\n"). Raises the version to 950
// while enhanced rendering is on.
std::string WindowSmoothingText(FwObject window, bool allClauses, bool append);
// The lines that keep the id of a maximised window just written (the front one) in the
// variable the workspace maximises at its end: declared only when the text written so far
// has not declared it.
std::string MaximizedWindowVariableText(const std::string &written);

// The window copy on the clipboard: "Corvane Window Workspace" holds a 16-bit version
// and the statement text ended by a 0 byte.
int CopyWindowToWorkspaceClipboard(FwObject window);
// What Copy of a map window with nothing selected runs instead, when a layer offers more
// formats than the window copy (the window's data object); 1 when something was copied.
using WindowCopyHandler = int (*)(FwObject window);
void SetWindowCopyHandler(WindowCopyHandler handler);
// Runs the window copy on the clipboard: checked whole first (version, size, the end
// byte, every statement parsed and of the kinds a window copy holds), then run. 1 done.
int PasteWindowWorkspace();
// The same for a block of that format from elsewhere (a window dropped from another
// process): checked whole, then run. 1 done.
int RunWindowWorkspaceBlock(const void *data, std::size_t size);
// The check alone, on a block of that format: 1 when it may run, with the text in *text.
int CheckWindowWorkspaceBlock(const void *data, std::size_t size, std::string *text);

void InstallWorkspaceWriter();

}  // namespace cv
