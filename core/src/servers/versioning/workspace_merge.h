// Merging a versioned linked table into its parent workspace and refreshing it from there,
// with the conflicts between the two settled first.
#pragma once

#include <string>

#include "servers/versioning/workspace_operations.h"

namespace cv {

// How conflicts are settled: 0 row by row in the conflict-row dialog, 1 not at all (the
// operation stops), 2 the base versions kept, 3 the parent's, 4 the child's.
enum ConflictResolveMode : int {
  kResolveInteractive = 0,
  kResolveStop = 1,
  kResolveRevertToBase = 2,
  kResolveUseParent = 3,
  kResolveUseCurrent = 4,
};

// The statements' cores: 1 on success (the linked table then read again from its server);
// 0 with the reason posted.
bool ServerMergeTable(const char *table, const std::string &where, bool removeData, int mode);
bool ServerRefreshTable(const char *table, const std::string &where, int mode);

// Resolution results: 0 rolled back (nothing resolved), 1 some conflicts resolved, 2 all,
// 3 failed.
// c: the connection (for quoting the WHERE text of one row); may be null for Oracle.
int ResolveWorkspaceConflicts(WorkspaceOperations *ops, VersioningServer server, DbmsConnection *c,
                              const std::string &where, const std::string &table, const std::string &keyColumn,
                              int mode, const std::string &workspace);

}  // namespace cv
