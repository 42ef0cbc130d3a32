// The conflict-row dialog: the three versions of a row side by side, the version to keep
// (parent, child or base), and whether that choice settles the remaining rows too.
#include "servers/versioning/conflict_row_dialog.h"

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"
#include "servers/versioning/versioning_messages.h"

namespace cv {

namespace {

// Runs one modal dialog per conflicting row and hands the answer back through a
// ConflictRowDialogState that the caller owns. RunConflictRowDialog passes that state to the
// window, ConflictRowProc fills the controls from it on creation, and only OK writes the choice
// back. ConflictRowLines builds the comparison list from the same state, with Cell turning a
// version's state into what its column shows. The choice and the apply-to-all mark live in the
// state, so a caller that reuses it carries them to the next row.
constexpr unsigned kConflictRowDialog = 12180;
constexpr unsigned kResColumnHeading = 4525;
constexpr unsigned kResParentHeading = 4526;
constexpr unsigned kResChildHeading = 4527;
constexpr unsigned kResBaseHeading = 4528;
constexpr unsigned kResConflictOf = 4532;   // ^0 this one, ^1 how many, ^2 the table
constexpr unsigned kResDeletedValue = 4535;
constexpr unsigned kResNextButton = 3305;
constexpr unsigned kResFinishButton = 5034;
constexpr int kRowCtlList = 4;
constexpr int kRowCtlParent = 6;
constexpr int kRowCtlChild = 7;
constexpr int kRowCtlBase = 8;
constexpr int kRowCtlApplyAll = 9;
constexpr int kRowCtlKeyValue = 10;
constexpr int kRowCtlText = 11;
constexpr int kRowCtlKeyName = 12;

// The state is tested before the values, so a deleted version shows the deleted text even where it
// still carries values. A column past the end of the values gives an empty cell.
std::string Cell(const ConflictVersion &v, std::size_t column) {
  if (v.state == "YES") return LoadResString(kResDeletedValue);
  if (v.state == "NE" || column >= v.values.size()) return "";
  return v.values[column];
}

// Number 2 of 5 shows the next text while apply-to-all is clear and the finish text once it is
// checked; number 5 of 5 shows the finish text either way.
void SetButtonText(FwObject dialog, const ConflictRowDialogState *s) {
  const bool more = s->number < s->count && !IsCtlChecked(GetControlWindow(dialog, kRowCtlApplyAll));
  SetDialogText(dialog, 1, LoadResString(more ? kResNextButton : kResFinishButton));
}

int ConflictRowProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<ConflictRowDialogState *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    FwObject list = GetControlWindow(dialog, kRowCtlList);
    ClearList(list);
    for (const std::string &line : ConflictRowLines(*s)) AddListItem(list, -1, line.c_str());
    SetDialogText(dialog, kRowCtlKeyValue, s->row ? s->row->key.c_str() : "");
    SetDialogText(dialog, kRowCtlKeyName, s->keyColumn.c_str());
    SetDialogText(dialog, kRowCtlText,
                  ExpandResText(kResConflictOf, {std::to_string(s->number), std::to_string(s->count), s->table})
                      .c_str());
    const bool baseMissing = s->row && s->row->base.state == "NE";
    EnableWin(GetControlWindow(dialog, kRowCtlBase), baseMissing ? 0 : 1);
    int keep = s->keep;
    // The base may be preselected from an earlier row, yet this row may have none, so the child is
    // shown instead. Only the local copy changes; s->keep stays as it was until OK.
    if (keep == kKeepBase && baseMissing) keep = kKeepChild;
    CheckRadioInGroup(dialog, keep == kKeepParent ? kRowCtlParent : keep == kKeepBase ? kRowCtlBase : kRowCtlChild,
                      kRowCtlParent, kRowCtlBase);
    SetCtlChecked(GetControlWindow(dialog, kRowCtlApplyAll), s->applyToAll ? 1 : 0);
    // The last conflict has no rows left to apply the choice to.
    EnableWin(GetControlWindow(dialog, kRowCtlApplyAll), s->number < s->count ? 1 : 0);
    // Comes after the box is set, because the button text is read from the box and not from the
    // state.
    SetButtonText(dialog, s);
    // From here only OK sets it, so a window closed in some other way counts as cancelled.
    s->ok = false;
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kRowCtlApplyAll:
      SetButtonText(dialog, s);
      break;
    case kFwOk:
      // The child is what remains when neither the parent nor the base button is checked.
      s->keep = IsCtlChecked(GetControlWindow(dialog, kRowCtlParent))  ? kKeepParent
                : IsCtlChecked(GetControlWindow(dialog, kRowCtlBase)) ? kKeepBase
                                                                   : kKeepChild;
      s->applyToAll = IsCtlChecked(GetControlWindow(dialog, kRowCtlApplyAll)) != 0;
      s->ok = true;
      CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      // The previous keep and applyToAll are left untouched on cancel.
      s->ok = false;
      CloseDialogWindow(dialog);
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

const char *ConflictKeepWord(int keep) {
  return keep == kKeepBase ? "BASE" : keep == kKeepParent ? "PARENT" : "CHILD";
}

std::vector<std::string> ConflictRowLines(const ConflictRowDialogState &s) {
  std::vector<std::string> lines;
  if (!s.row) return lines;
  const ConflictRow &r = *s.row;
  lines.push_back(std::string(LoadResString(kResColumnHeading)) + "\t" + LoadResString(kResParentHeading) + " (" +
                  r.parent.workspace + ")\t" + LoadResString(kResChildHeading) + " (" + r.child.workspace + ")\t" +
                  LoadResString(kResBaseHeading));
  for (std::size_t i = 0; i < s.columns.size(); ++i) {
    // The skipped key still counts in i, which keeps each name lined up with its place in the
    // versions' values.
    if (StringsEqualNoCase(s.columns[i].c_str(), s.keyColumn.c_str())) continue;
    std::string parent = Cell(r.parent, i), child = Cell(r.child, i), base = Cell(r.base, i);
    lines.push_back(s.columns[i] + "\t" + parent + "\t" + child + "\t" + base);
  }
  return lines;
}

bool RunConflictRowDialog(ConflictRowDialogState *state) {
  // Cleared before the run, so a dialog that never reaches its procedure is reported as a
  // cancellation too.
  state->ok = false;
  RunDialog(kDialogKindModal, kConflictRowDialog, kDialogStyle, ConflictRowProc, state);
  if (!state->ok) PostError(4, kMsgOperationCancelled, nullptr, nullptr);
  return state->ok;
}

}  // namespace cv
