// The paged preference dialogs: every event goes to each page's procedure; OK collects
// every page, then validates, and a refusal keeps the dialog open on the page at fault.
#include "preference_dialogs/paged_prefs_dialog.h"

#include "dialogs/dialog_runner.h"
#include "platform/framework/fw_dialogs.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// A page out of range is ignored, leaving the current page and the list selection as they were.
void ShowPage(FwObject dialog, PagedPrefsDialog *paged, int page) {
  if (page < 0 || page >= paged->pageCount) return;
  paged->current = page;
  FwObject list = GetDlgCtl(dialog, kPageListControl);
  if (list) SetListSel(list, page, 1);
}

int PagedProc(FwObject dialog, FwEvent *event) {
  auto *paged = static_cast<PagedPrefsDialog *>(GetWinData(dialog));
  if (!paged) return 0;
  // There is no return here: the event goes on to the page procedures below, which fill their
  // controls.
  if (event->code == kFwEventCreate) {
    if (paged->caption && ResStringExists(paged->caption)) SetWinText(dialog, LoadResString(paged->caption));
    FwObject list = GetDlgCtl(dialog, kPageListControl);
    // A missing caption still adds an empty entry, so a list index stays equal to its page index.
    for (int i = 0; list && i < paged->pageCount; ++i)
      AddListItem(list, -1, ResStringExists(paged->pages[i].caption) ? LoadResString(paged->pages[i].caption) : "");
    ShowPage(dialog, paged, paged->current);
  }
  if (event->code == kFwEventCommand && event->param == kPageListControl) {
    FwObject list = GetDlgCtl(dialog, kPageListControl);
    int chosen = list ? GetListSelIndex(list) : -1;
    if (chosen >= 0) paged->current = chosen;
    return 0;
  }
  if (event->code == kFwEventCommand && event->param == 1) {
    // Pages are collected whichever is current, since the validator reads their data. The values
    // stay in that data after a refusal, so callers must check the result before using them.
    for (int i = 0; i < paged->pageCount; ++i)
      if (paged->pages[i].collect) paged->pages[i].collect(dialog, paged->pages[i].data);
    // Starts as the current page, so a validator that refuses without naming one leaves the user
    // there.
    int page = paged->current;
    if (paged->validate && !paged->validate(dialog, paged->validateData, &page)) {
      ShowPage(dialog, paged, page);
      return 0;
    }
    paged->result = 1;
    CloseDialogWindow(dialog);
    return 0;
  }
  if (event->code == kFwEventCommand && event->param == 2) {
    CloseDialogWindow(dialog);
    return 0;
  }
  // Each page sees the event and picks out its own control ids, so an id used by two pages would
  // be handled twice.
  for (int i = 0; i < paged->pageCount; ++i)
    if (paged->pages[i].proc) paged->pages[i].proc(dialog, event, paged->pages[i].data);
  return 0;
}

}  // namespace

int RunPagedPrefsDialog(unsigned dialogId, PagedPrefsDialog *paged) {
  // Only an accepted OK sets this to 1, so clearing it makes any other way of closing count as
  // Cancel, even for a reused record.
  paged->result = 0;
  RunDialog(kDialogKindModal, dialogId, kDialogStyle, PagedProc, paged);
  return paged->result;
}

}  // namespace cv
