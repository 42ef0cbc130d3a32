// What the start opens, and the exit workspace: the "Startup" workspaces of the known
// folders, the documents named on the command line (or dropped on the frame), and,
// when none was named, the Quick Start dialog or the previous run's exit workspace.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/framework_app.h"

namespace cv {

enum StartupDocumentText : unsigned {
  kTextOpenTableStatement = 6227,     // the start of a queued Open Table statement
  kTextRunWorkspaceStatement = 6261,  // the start of a queued workspace run
  kTextQuickStartWorkspace = 3020,    // the installation's sample workspace (base name)
  kTextQuickStartNoWorkspace = 3015,
  kTextQuickStartOpenButton = 5020,
};

// The path of a start-up file record (system text) and the kind of its extension or
// type code (0 when none matches).
void ResolveStartupFile(const FwStartupFile *file, std::string *path, int *kind);
// Opens one document: workspaces and programs run at once (direct) or through a queued
// statement; tables (and a table's companion files) open through a queued Open Table
// statement; other kinds are refused with message 466. 1 when it counts as a document
// opened (a queued table does not).
int OpenCommandLineFile(const FwStartupFile *file, int direct, int refuse);
// A file dropped on the frame: as a command-line document with queued statements.
void OpenDroppedFile(const char *path);
// A document a later run handed to this one (a file manager's open): as a document of the
// command line, a table opening in its view.
void OpenHandedDocument(const char *path);
// The statements the start composes; the path is quoted with inner quotes doubled and
// never cut.
std::string ComposeOpenTableStatement(const char *path, int direct);
std::string ComposeRunWorkspaceStatement(const char *path);

// The full paths of the documents named on the command line, in order (a relative name
// taken from the current folder).
std::vector<std::string> CommandLineDocumentPaths();

void RunStartupWorkspaces();
// The "AddUser" workspace of the program folder, after a per-user set-up.
void RunAddUserWorkspace();
// Locates the exit workspace, then runs the Quick Start dialog when its preference is
// on, else the exit workspace when the preferences ask for it at start-up.
void OpenExitWorkspaceOrQuickStart(int enabled);
// The exit workspace as located at start-up (empty when none was found), and where the
// exit saves it: that file when it may be written, else the user's product folder.
const char *GetExitWorkspacePath();
void GetExitWorkspaceSavePath(char *dst, int size);

// The Quick Start dialog (template 6120): choice 4 the exit workspace, 5 the last
// workspace, 6 open a workspace, 7 open a table. Answers what the chosen run answered
// (1 when nothing was run).
struct QuickStartRecord {
  std::int16_t result = 0;
  std::int16_t choice = 0;
  char lastWorkspace[260] = {};
};
int RunQuickStartDialog();
// The last record the dialog worked on (tests).
const QuickStartRecord &LastQuickStartRecord();

}  // namespace cv
