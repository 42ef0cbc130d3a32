// The conflict-row dialog (12180): one conflicting row of a versioned table in its three
// versions (the parent's, the base and the child's), and the version to keep.
#pragma once

#include <string>
#include <vector>

#include "servers/versioning/workspace_operations.h"

namespace cv {

enum ConflictKeep : int { kKeepBase = 2, kKeepChild = 3, kKeepParent = 4 };
// The word of DBMS_WM.ResolveConflicts (and of our model) for a kept version.
const char *ConflictKeepWord(int keep);

struct ConflictRowDialogState {
  std::string table;
  std::string keyColumn;
  std::vector<std::string> columns;
  const ConflictRow *row = nullptr;
  int number = 1, count = 1;   // this conflict's place and how many there are
  int keep = kKeepChild;       // preselected: the previous choice
  bool applyToAll = false;     // kept between rows
  bool ok = false;
};

// The dialog's lines: column, parent, child and base texts, tab-separated (the key column
// left out; a deleted version shows the deleted text, one not existing an empty cell).
std::vector<std::string> ConflictRowLines(const ConflictRowDialogState &state);
// Runs the dialog; false when cancelled (1285 posted).
bool RunConflictRowDialog(ConflictRowDialogState *state);

}  // namespace cv
