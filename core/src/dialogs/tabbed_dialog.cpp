// Tabbed dialogs: one modeless page dialog at a time, shown over a placeholder control of
// the dialog that owns the tab control; Ctrl+Tab moves between pages.
#include "dialogs/dialog_runner.h"
#include "foundation/res_string.h"

namespace cv {

namespace {

// Ties a TabbedDialog record to the dialog that owns the tab control by storing its pointer in a
// window attribute, so the record must live as long as that dialog. InitTabbedDialog stores the
// pointer and installs the Ctrl+Tab filter, and so comes first. SelectTabPage moves the tab and
// sends the dialog a selection command; SwitchTabPage does the actual exchange of page windows.
// EndTabbedDialog removes the filter and closes the last page.
TabbedDialog *TabsOf(FwObject window) {
  return reinterpret_cast<TabbedDialog *>(GetWinAttr(window, kFwAttrDialogUser));
}

// The window that owns a tab control, walking up from any window inside the dialog.
FwObject FindTabOwner(FwObject window, FwObject *tabControl) {
  for (FwObject w = window; w && FwObjectExists(w); w = GetWinParent(w)) {
    if (!IsFwDialog(w)) continue;
    for (FwObject c : GetWinControls(w))
      if (GetWinType(c) == kFwCtlTab && TabsOf(w)) {
        *tabControl = c;
        return w;
      }
  }
  return 0;
}

}  // namespace

std::int16_t InitTabbedDialog(FwObject tabControl, TabbedDialog *tabs) {
  if (!tabControl || !tabs) return 0;
  SetWinAttr(GetWinParent(tabControl), kFwAttrDialogUser, reinterpret_cast<std::intptr_t>(tabs));
  SetFwKeyFilter(TabSwitchHookProc);
  ClearList(tabControl);
  int ok = 1;
  for (int i = 0; i < tabs->pageCount; ++i)
    if (AddListItem(tabControl, i, LoadResString(tabs->pages[i].titleMessage)) != i) ok = 0;
  return static_cast<std::int16_t>(ok);
}

FwObject SwitchTabPage(FwObject tabControl, FwObject dialog, TabbedDialog *tabs) {
  if (!tabs) return 0;
  int index = GetListSelIndex(tabControl);
  if (tabs->pageWindow) {
    // The leave handler runs while the page window still exists, so it can read the page's
    // controls.
    if (tabs->current >= 0 && tabs->current < tabs->pageCount && tabs->pages[tabs->current].leave)
      tabs->pages[tabs->current].leave(tabs->pageWindow, tabs->pages[tabs->current].parameter);
    CloseDialogWindow(tabs->pageWindow);
    tabs->pageWindow = 0;
  }
  // With no valid tab selected the old page is already closed and none replaces it.
  if (index < 0 || index >= tabs->pageCount) return 0;
  const TabPage &page = tabs->pages[index];
  FwObject w = static_cast<FwObject>(
      RunDialog(kDialogKindModeless, page.dialogId, kDialogStyle, page.proc, page.parameter));
  if (w) {
    SetWinParent(w, dialog);
    int place[4], own[4];
    GetWinOuterRect(GetDlgCtl(dialog, static_cast<int>(tabs->placeholderId)), place);
    GetWinOuterRect(w, own);
    // Keeps the page's own size and moves its corner to the placeholder. A placeholder at 100,50
    // and a page at 10,20 to 210,170 give 100,50 to 300,200.
    MoveWin(w, place[0], place[1], place[0] + own[2] - own[0], place[1] + own[3] - own[1]);
    ShowWin(w, 1);
  }
  tabs->pageWindow = w;
  tabs->current = index;
  return w;
}

FwObject SelectTabPage(FwObject dialog, FwObject tabControl, int index) {
  TabbedDialog *tabs = TabsOf(dialog);
  // The page is already current, so it is neither left nor reopened.
  if (GetListSelIndex(tabControl) == index && tabs && tabs->current == index)
    return tabs->pageWindow;
  SetListSel(tabControl, index, 1);
  FwEvent e{kFwEventCommand, static_cast<std::int16_t>(GetDlgCtlId(tabControl)), kTabSelChange,
            0};
  SendWinEvent(dialog, &e);
  // Fetched again, as the dialog's handler has run in between.
  tabs = TabsOf(dialog);
  return tabs ? tabs->pageWindow : 0;
}

FwObject SelectTabPageById(FwObject dialog, FwObject tabControl, std::uint32_t pageId) {
  TabbedDialog *tabs = TabsOf(dialog);
  if (!tabs) return 0;
  for (int i = 0; i < tabs->pageCount; ++i)
    if (tabs->pages[i].pageId == pageId) return SelectTabPage(dialog, tabControl, i);
  return tabs->pageWindow;
}

void EndTabbedDialog(TabbedDialog *tabs) {
  // Done even without a record, because the filter was installed apart from it.
  SetFwKeyFilter(nullptr);
  if (!tabs) return;
  if (tabs->pageWindow) CloseDialogWindow(tabs->pageWindow);
  tabs->pageWindow = 0;
}

void CallTabPageHandler(TabbedDialog *tabs) {
  if (!tabs || tabs->current < 0 || tabs->current >= tabs->pageCount) return;
  const TabPage &page = tabs->pages[tabs->current];
  if (page.leave) page.leave(tabs->pageWindow, page.parameter);
}

int TabSwitchHookProc(FwObject window, int key, int modifiers) {
  if (key != kFwKeyTab || !(modifiers & kFwModCtrl)) return 0;
  FwObject tabControl = 0;
  FwObject owner = FindTabOwner(window, &tabControl);
  if (!owner) return 0;
  TabbedDialog *tabs = TabsOf(owner);
  int n = tabs->pageCount;
  if (n >= 2) {
    int c = tabs->current < 0 ? 0 : tabs->current;
    // Adding n - 1 steps back without going negative: page 0 of 3 gives 2.
    int next = (modifiers & kFwModShift) ? (c + n - 1) % n : (c + 1) % n;
    SelectTabPage(owner, tabControl, next);
  }
  // The key counts as handled even with a single page.
  return 1;
}

}  // namespace cv
