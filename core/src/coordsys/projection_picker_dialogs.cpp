// The dialogs of the projection picker on the dialog runner: Choose Projection (template
// 1870) over the picker record (its categories, members and OK rule), and the bounds of
// a NonEarth choice (template 1880). They are the runners RunChooseProjectionDialog
// calls; a headless run answers them from its scripts (or an answers file) like any
// other dialog, and with no answer they are cancelled.
#include <string>

#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "dialogs/help.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "dialogs/unit_fields.h"

namespace cv {

namespace {

enum PickerDialog : unsigned { kChooseProjectionDialog = 1870, kNonEarthBoundsDialog = 1880 };
enum PickerControl : int { kCtlCategory = 4, kCtlMembers = 5, kCtlPickerHelp = 6 };
enum BoundsControl : int { kCtlFirstBound = 4, kCtlFirstUnit = 8, kCtlBoundsHelp = 12 };

struct PickerRun {
  ProjectionPicker *picker;
  int confirmed;
};

void ShowOkState(FwObject dialog, const ProjectionPicker *pk) {
  EnableWin(GetDlgCtl(dialog, 1), ProjectionPickerOkEnabled(pk));
}

// The member list of the current category, the remembered (or chosen) member selected.
void FillMembers(FwObject dialog, const ProjectionPicker *pk) {
  FwObject list = GetDlgCtl(dialog, kCtlMembers);
  SuspendListRedraw(list);
  ClearList(list);
  char name[kMaxPickerName];
  const int n = ProjectionPickerMemberCount(pk);
  for (int i = 0; i < n; ++i) {
    ProjectionPickerMemberName(pk, i, name, sizeof name);
    const int at = AddListItem(list, -1, name);
    SetListItemData(list, at, i);
  }
  const int member = ProjectionPickerMember(pk);
  if (member >= 0) {
    SetListSel(list, member, 1);
    SetListTopIndex(list, member);
  }
  ResumeListRedraw(list);
  ShowOkState(dialog, pk);
}

void FillCategories(FwObject dialog, const ProjectionPicker *pk) {
  FwObject combo = GetDlgCtl(dialog, kCtlCategory);
  ClearList(combo);
  char name[kMaxPickerName];
  const int n = ProjectionPickerCategoryCount(pk);
  for (int i = 0; i < n; ++i) {
    ProjectionPickerCategoryName(pk, i, name, sizeof name);
    AddListItem(combo, -1, name);
  }
  if (n > 0) SetListSel(combo, ProjectionPickerCategory(pk), 1);
}

// OK, or a double click on a member: the dialog closes when the entry reads.
void Confirm(FwObject dialog, PickerRun *run) {
  if (!ProjectionPickerOkEnabled(run->picker) || !ConfirmProjectionPicker(run->picker)) return;
  run->confirmed = 1;
  CloseDialogWindow(dialog);
}

int ChooseProjectionProc(FwObject dialog, FwEvent *event) {
  auto *run = static_cast<PickerRun *>(GetWinData(dialog));
  if (!run) return 0;
  ProjectionPicker *pk = run->picker;
  if (event->code == kFwEventCreate) {
    FillCategories(dialog, pk);
    FillMembers(dialog, pk);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      Confirm(dialog, run);
      break;
    case kFwCancel:
      CloseDialogWindow(dialog);
      break;
    case kCtlCategory: {
      if (event->a != kFwNotifySelChange) break;
      const int index = GetListSelIndex(GetDlgCtl(dialog, kCtlCategory));
      if (index < 0 || index == ProjectionPickerCategory(pk)) break;
      SelectProjectionPickerCategory(pk, index);
      FillMembers(dialog, pk);
      break;
    }
    case kCtlMembers: {
      if (event->a != kFwNotifySelChange && event->a != kFwNotifyDoubleClick) break;
      FwObject list = GetDlgCtl(dialog, kCtlMembers);
      const int index = GetListSelIndex(list);
      SelectProjectionPickerMember(pk, index >= 0 ? static_cast<int>(GetListItemData(list, index)) : -1);
      ShowOkState(dialog, pk);
      if (event->a == kFwNotifyDoubleClick) Confirm(dialog, run);
      break;
    }
    case kCtlPickerHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

int RunChooseProjection(ProjectionPicker *picker) {
  PickerRun run{picker, 0};
  RunDialog(kDialogKindModal, kChooseProjectionDialog, kDialogStyle, ChooseProjectionProc, &run);
  return run.confirmed;
}

// OK: the four numbers as typed. A field that is not a number, or bounds without an
// area, are told and the dialog stays open.
void AcceptBounds(FwObject dialog, NonEarthBoundsDialog *d) {
  double v[4];
  for (int i = 0; i < 4; ++i) {
    if (GetDialogDouble(dialog, kCtlFirstBound + i, &v[i])) continue;
    char text[256] = "";
    GetDialogText(dialog, kCtlFirstBound + i, text, sizeof text);
    PostError(4, kMsgInvalidNumberFormat, text, nullptr);
    ReportErrors(1);
    FocusDialogControl(dialog, kCtlFirstBound + i);
    return;
  }
  if (!CheckClauseBounds(v[0], v[1], v[2], v[3])) {
    ReportErrors(1);
    FocusDialogControl(dialog, kCtlFirstBound);
    return;
  }
  d->x1 = v[0], d->y1 = v[1], d->x2 = v[2], d->y2 = v[3];
  ConfirmNonEarthBoundsDialog(d);
  CloseDialogWindow(dialog);
}

int NonEarthBoundsProc(FwObject dialog, FwEvent *event) {
  auto *d = static_cast<NonEarthBoundsDialog *>(GetWinData(dialog));
  if (!d) return 0;
  if (event->code == kFwEventCreate) {
    // The numbers with six decimals, the unit's abbreviation beside each; what the
    // fields show is what the dialog keeps.
    const FieldFormat format{static_cast<std::uint16_t>(d->units), 6, 0};
    const DblRect shown = {d->x1, d->y1, d->x2, d->y2};
    double back[4];
    SetDialogRect(back, dialog, kCtlFirstBound, kCtlFirstUnit, &shown, &format);
    d->x1 = back[0], d->y1 = back[1], d->x2 = back[2], d->y2 = back[3];
    d->shown = {back[0], back[1], back[2], back[3]};
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kFwOk:
      AcceptBounds(dialog, d);
      break;
    case kFwCancel:
      d->confirmed = 0;
      d->changed = 0;
      CloseDialogWindow(dialog);
      break;
    case kCtlBoundsHelp:
      ShowHelpById(1, GetCurrentDialogId());
      break;
    default:
      break;
  }
  return 0;
}

int RunNonEarthBounds(NonEarthBoundsDialog *d) {
  d->confirmed = 0;
  RunDialog(kDialogKindModal, kNonEarthBoundsDialog, kDialogStyle, NonEarthBoundsProc, d);
  return d->confirmed;
}

}  // namespace

void InstallProjectionPickerDialogs() {
  SetProjectionPickerRunner(RunChooseProjection);
  SetNonEarthBoundsRunner(RunNonEarthBounds);
}

}  // namespace cv
