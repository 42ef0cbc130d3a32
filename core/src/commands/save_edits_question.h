// The question a command asks before it changes a table that has unsaved edits: the edits
// are saved or discarded first, or the command is given up. A table in FastEdit mode is
// saved without asking (its edits are written as they are made).
#pragma once

namespace cv {

enum SaveEditsAnswer : int {
  kSaveEditsFailed = -1,     // the save or the discard failed (its errors are posted)
  kSaveEditsCancelled = 0,   // the user gave the command up: nothing saved or discarded
  kSaveEditsDone = 1,        // no unsaved edits (or the table is not open), or they went
};
// Asks with the text `question` (one %s for the table) whether the table's edits are
// saved ("Save"), dropped ("Discard") or the command given up ("Cancel").
SaveEditsAnswer AskSaveTableEdits(const char *table, unsigned question);

}  // namespace cv
