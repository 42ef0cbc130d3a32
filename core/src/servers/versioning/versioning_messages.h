// The messages of versioned tables and workspaces (texts in 95_versioning.txt).
#pragma once

namespace cv {

enum : unsigned {
  kMsgNotVersioningConnection = 1150,   // ^0 a table or the connection's number
  kMsgMergeFailed = 1152,               // ^0 the table
  kMsgRefreshFromParentFailed = 1153,   // ^0 the table
  kMsgDisableVersioningFailed = 1154,   // ^0 the table
  kMsgEnableVersioningFailed = 1155,    // ^0 the table
  kMsgRemoveWorkspaceFailed = 1156,     // ^0 the workspace
  kMsgCreateWorkspaceFailed = 1157,     // ^0 the workspace
  kMsgNoVersioningConnection = 1158,
  kMsgWorkspaceInUse = 1159,            // ^0 the workspace
  kMsgWorkspaceHasChildrenBox = 1161,
  kMsgConflictsLeft = 1162,             // ^0 the table
  kMsgConflictsPartly = 1163,           // ^0 the table
  kMsgResolveFailed = 1165,             // ^0 the table
  kMsgResolveModeRange = 1164,
  kMsgTableNotVersioned = 1166,         // ^0 the table
  kMsgInteractiveNeedsOracle10 = 1167,
  kMsgOperationCancelled = 1285,
  kMsgTableNotOpenHere = 311,           // ^0 the table
  kMsgTableNotBaseOrEdited = 683,       // ^0 the table
  kMsgLinkedNotConnected = 1566,        // ^0 the table, ^1 why

  kMsgWorkspaceMissing = 46800,         // ^0 the workspace
  kMsgWorkspaceName = 46801,            // ^0 the name
  kMsgWhereNotOneCondition = 46802,     // ^0 the text
  kMsgVersioningTableRefused = 46803,   // ^0 the table, ^1 why
  kMsgWorkspaceHasChildren = 46804,     // ^0 the workspace
  kMsgWorkspaceIsLive = 46805,
  kMsgWorkspaceExists = 46806,          // ^0 the workspace
  kMsgResolveInTransaction = 46807,
  kMsgVersioningRowsLeft = 46808,       // ^0 the table
  kMsgConflictRowsUnreadable = 46860,   // ^0 the table, ^1 why

  kResConflictDone = 4529,              // ^0 resolved, ^1 counted
  kResConflictCancelled = 4530,         // ^0 resolved, ^1 counted
  kResConflictObjectValue = 4531,
  kResConflictCommit = 5022,
  kResConflictRollback = 5023,
  kResLinkRefreshStatement = 6938,
};

}  // namespace cv
