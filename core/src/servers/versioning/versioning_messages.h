// The messages of versioned tables and workspaces (texts in 95_versioning.txt).
#pragma once

namespace cv {

enum : unsigned {
  kResConflictDone = 4529,              // ^0 resolved, ^1 counted
  kResConflictCancelled = 4530,         // ^0 resolved, ^1 counted
  kResConflictObjectValue = 4531,
  kResConflictCommit = 5022,
  kResConflictRollback = 5023,
  kResLinkRefreshStatement = 6938,
};

}  // namespace cv
