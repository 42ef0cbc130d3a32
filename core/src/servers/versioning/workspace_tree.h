// The workspaces of a connection as the dialogs list them: each under its parent, its
// depth shown by indenting, LIVE first when asked for; and the dialog (12060) that asks
// for a new workspace's name and description.
#pragma once

#include <string>
#include <vector>

#include "servers/server_layer.h"

namespace cv {

struct WorkspaceLine {
  std::string workspace;
  std::string parent;  // empty for LIVE
  std::string shown;   // the workspace indented by its depth
};
std::vector<WorkspaceLine> WorkspaceTreeLines(DbmsConnection *c, bool withLive);
// False when the user cancels.
bool AskNewWorkspace(std::string *name, std::string *description);

}  // namespace cv
