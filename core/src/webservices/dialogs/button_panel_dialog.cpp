// The button panel of the web-service dialogs.
#include <cstdint>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/res_string.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/button_panel_dialog.h"

namespace cv {

namespace {

// Hands a page callback its index along with its parameter, so that Id() can turn the page's own
// control number into the one used in the panel.
PanelPageContext Context(FwObject dialog, ButtonPanelDialog *p, int page) {
  return PanelPageContext{dialog, page, p->pages[page].parameter};
}

// Both bounds are exclusive: page 0 owns 101 to 199, page 1 owns 201 to 299. The panel's own
// controls (4, 6, 99) lie below 100 and so belong to no page.
bool IsPageControl(int id, int page) { return id > PanelControl(page, 0) && id < PanelControl(page + 1, 0); }

void ShowPage(FwObject dialog, ButtonPanelDialog *p, int page, int show) {
  for (FwObject control : GetWinControls(dialog)) {
    if (IsPageControl(GetDlgCtlId(control), page)) ShowDialogControl(dialog, GetDlgCtlId(control), show);
  }
}

void LeavePage(FwObject dialog, ButtonPanelDialog *p) {
  const PanelPage &page = p->pages[p->current];
  if (page.leave) page.leave(Context(dialog, p, p->current));
}

// Every opening sends the page a creation event, so a page procedure must cope with getting it
// repeatedly and refill its controls from the parameter. The current index is set before the tab
// is selected: a tab command arriving for that selection finds chosen equal to current and does
// nothing.
void OpenPage(FwObject dialog, ButtonPanelDialog *p, int index) {
  for (int k = 0; k < p->pageCount; ++k) ShowPage(dialog, p, k, k == index);
  p->current = index;
  SetListSel(GetDlgCtl(dialog, kPanelTabs), index, 1);
  FwEvent create{kFwEventCreate, 0, 0, 0};
  if (p->pages[index].proc) p->pages[index].proc(Context(dialog, p, index), &create);
}

void Finish(FwObject dialog, ButtonPanelDialog *p, int result) {
  p->result = static_cast<std::int16_t>(result);
  CloseDialogWindow(dialog);
}

int ButtonPanelDialogProc(FwObject dialog, FwEvent *event) {
  auto *p = static_cast<ButtonPanelDialog *>(GetWinData(dialog));
  if (!p) return 0;
  if (event->code == kFwEventCreate) {
    FwObject tabs = GetDlgCtl(dialog, kPanelTabs);
    ClearList(tabs);
    for (int k = 0; k < p->pageCount; ++k) AddListItem(tabs, -1, LoadResString(p->pages[k].titleId));
    ShowDialogControl(dialog, kPanelBack, p->mode > 0 ? 1 : 0);
    if (p->okCaption >= 0) SetDialogText(dialog, 1, LoadResString(static_cast<unsigned>(p->okCaption)));
    if (p->title >= 0) SetDialogTitle(dialog, LoadResString(static_cast<unsigned>(p->title)));
    // No page is left before this first opening, as no controls have been filled that could be
    // copied back.
    OpenPage(dialog, p, 0);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const int id = event->param;
  switch (id) {
    case kPanelTabs: {
      const int chosen = GetListSelIndex(GetDlgCtl(dialog, kPanelTabs));
      if (chosen >= 0 && chosen < p->pageCount && chosen != p->current) {
        LeavePage(dialog, p);
        OpenPage(dialog, p, chosen);
      }
      return 0;
    }
    case kFwOk:
      LeavePage(dialog, p);
      // Runs after LeavePage, so the callback sees the values just entered. If it calls
      // SelectPanelPage, the current page is left a second time, so leave callbacks must bear
      // repetition.
      if (p->validate && !p->validate(dialog, p->validateParameter)) return 0;
      Finish(dialog, p, 1);
      return 0;
    case kFwCancel:
      Finish(dialog, p, 0);
      return 0;
    case kPanelBack:
      if (p->mode <= 0) return 0;
      LeavePage(dialog, p);
      Finish(dialog, p, 2);
      return 0;
    case kPanelHelp:
      ShowHelpById(1, GetCurrentDialogId());
      return 0;
    default:
      break;
  }
  // A control of the current page: its procedure hears it by the page's own id.
  if (IsPageControl(id, p->current) && p->pages[p->current].proc) {
    // The procedure gets a copy, so the caller's event keeps the panel-wide id. Control 11 of page
    // 1 arrives as 211 and is passed on as 211 - 200 = 11.
    FwEvent local = *event;
    local.param = id - PanelControl(p->current, 0);
    p->pages[p->current].proc(Context(dialog, p, p->current), &local);
  }
  return 0;
}

}  // namespace

int RunButtonPanel(ButtonPanelDialog *p) {
  if (!p || p->pageCount <= 0 || !p->pages) return 0;
  FwDialogTemplate frame;
  if (!LoadDialogTemplate(kButtonPanelDialog, &frame)) return 0;
  frame.kind = kDialogKindModal;
  frame.id = kButtonPanelDialog;
  for (int k = 0; k < p->pageCount; ++k) {
    FwDialogTemplate page;
    if (!LoadDialogTemplate(p->pages[k].templateId, &page)) return 0;
    for (FwControlDef control : page.controls) {
      // Only ids 1 to 99 fit a page's range; 100 on page 0 would become 200, the base of page 1.
      if (control.id <= 0 || control.id >= 100) continue;
      control.id = PanelControl(k, control.id);
      // All pages start hidden; OpenPage reveals the first one at creation.
      control.style |= kFwStyleHidden;
      frame.controls.push_back(control);
    }
  }
  p->current = 0;
  if (!RunDialogFromDefinition(&frame, kDialogStyle, ButtonPanelDialogProc, p)) return 0;
  return p->result;
}

// Selecting the page already shown does nothing, so its controls keep what was typed.
void SelectPanelPage(FwObject panel, int page) {
  auto *p = static_cast<ButtonPanelDialog *>(GetWinData(panel));
  if (!p || page < 0 || page >= p->pageCount || page == p->current) return;
  LeavePage(panel, p);
  OpenPage(panel, p, page);
}

}  // namespace cv
