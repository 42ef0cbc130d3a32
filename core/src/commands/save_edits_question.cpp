/*
 * Settles a table's unsaved edits before a command goes on: the table is looked up, the user is
 * asked if need be, and the save or rollback result becomes the answer the caller acts on.
 */
#include "commands/save_edits_question.h"

#include <string>

#include "commands/table_file_commands.h"
#include "foundation/message_box.h"
#include "foundation/message_ids.h"
#include "foundation/res_string.h"
#include "language/interpreter/interpreter.h"
#include "tables/open_tables.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"

namespace cv {

namespace {

constexpr unsigned kTextRollbackTable = 6269;  // "Rollback Table %s"

// Only the first %s is replaced, so "Rollback Table %s" with Roads gives "Rollback Table Roads"; a
// text without %s comes back unchanged.
std::string WithName(unsigned id, const char *name) {
  std::string text = LoadResString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

}  // namespace

SaveEditsAnswer AskSaveTableEdits(const char *table, unsigned question) {
  if (!table) return kSaveEditsDone;
  TableRecord *t = FindTable(table);
  if (!t || !HasEditStore(t)) return kSaveEditsDone;
  // A failed run returns 0, which unmapped would read as kSaveEditsCancelled.
  const auto outcome = [](int ran) { return ran ? kSaveEditsDone : kSaveEditsFailed; };
  // FastEdit: what was typed is already meant to be in the file.
  if (t->memberCount > 0 && t->members[0] && t->members[0]->fastEdit) return outcome(SaveTableByName(table));
  const std::string save = LoadResString(kMsgSaveButton), discard = LoadResString(kMsgDiscardButton),
                    cancel = LoadResString(kMsgCancelButton);
  switch (ShowButtonMessage(save.c_str(), discard.c_str(), cancel.c_str(), "%s", WithName(question, table).c_str())) {
    case 0:
      return outcome(SaveTableByName(table));
    case 1:
      return outcome(RunStatementText(WithName(kTextRollbackTable, table).c_str(), 1));
    // Any answer but the first two buttons leaves the edits untouched.
    default:
      return kSaveEditsCancelled;
  }
}

}  // namespace cv
