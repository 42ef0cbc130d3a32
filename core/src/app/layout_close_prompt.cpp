// Before a layout window closes at the user's word: a layout changed since it was made or
// a workspace last made or kept it, with the layout close warning of the preferences on,
// asks first (save a workspace, go on, or keep the layout). The exit, and Close Window
// without Interactive, take the layout without asking. Close All and a map's close ask
// about such layouts too (LayoutWorkAtRisk).
#include "app/app.h"
#include "app/app_internal.h"
#include "app/close_prompts.h"
#include "windows/layout/layout_window.h"
#include "settings/preferences.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr unsigned kResLayoutCloseCaption = 18000;
constexpr int kPrefLayoutCloseWarning = 6;

bool LayoutCloseWarningOn() {
  unsigned char warn[2] = {1, 0};
  if (GetPreferenceRecord()) GetPreference(warn, kPrefLayout, kPrefLayoutCloseWarning, 2);
  return warn[0] || warn[1];
}

int ConfirmLayoutClose(FwObject window) {
  const LayoutRecord *l = GetLayoutRecord(window);
  if (!l) return 1;
  if (GetExitGuard() || l->closeWithoutAsking || !l->modified || !LayoutCloseWarningOn()) return 1;
  ActivateAppWindow(window);
  return ConfirmWindowWorkLoss(kMsgLayoutWorkLost, kResLayoutCloseCaption);
}

}  // namespace

int LayoutWorkAtRisk(FwObject shown) {
  if (!LayoutCloseWarningOn()) return 0;
  WindowCursor cursor;
  while (AppWindowRecord *r = NextWindowRecord(&cursor)) {
    if (r->type != kWinLayout || r->closing) continue;
    LayoutRecord *l = GetLayoutRecord(r->window);
    if (l && l->modified && (!shown || CountFramesOfWindow(l, shown) > 0)) return 1;
  }
  return 0;
}

void InstallLayoutClosePrompt() {
  SetWindowTypeClosePrompt(kWinLayout, ConfirmLayoutClose);
}

}  // namespace cv
