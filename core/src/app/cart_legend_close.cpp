// Before a cartographic legend closes at the user's word (Close Window Interactive): a
// legend changed since a workspace last kept it, with the legend close warning of the
// preferences on, asks first (the running programs may answer for the user). Close All,
// the exit and a map's Close Window Interactive ask about such legends too
// (LegendWorkAtRisk).
#include "app/app.h"
#include "themes/cart_legend.h"
#include "app/close_prompts.h"
#include "settings/preferences.h"
#include "windows/registry/window_registry.h"
#include "foundation/message_ids.h"

namespace cv {

namespace {

constexpr char kWindowClosingName[] = "1_WINDOW";
constexpr int kPrefLegendCloseWarning = 968;

// The legend close warning of the preferences (on unless a record says otherwise).
bool LegendCloseWarningOn() {
  unsigned char warn[2] = {1, 0};
  if (GetPreferenceRecord()) GetPreference(warn, kPrefLegend, kPrefLegendCloseWarning, 2);
  return warn[0] || warn[1];
}

int ConfirmLegendClose(FwObject window) {
  const CartLegendRecord *r = GetCartLegendRecord(window);
  if (!r) return 1;
  // Nothing a workspace would not make again is lost.
  if (!r->changed || !LegendCloseWarningOn()) return 1;
  if (NotifyTableClosing(kWindowClosingName) == 3) return 1;
  ActivateAppWindow(window);
  return ConfirmWindowWorkLoss(kMsgLegendWorkLost, kResLegendCaption);
}

}  // namespace

int LegendWorkAtRisk(FwObject map) {
  if (!LegendCloseWarningOn()) return 0;
  WindowCursor cursor;
  while (AppWindowRecord *a = NextWindowRecord(&cursor)) {
    if (a->type != kWinCartLegend || a->closing) continue;
    const CartLegendRecord *r = GetCartLegendRecord(a->window);
    if (r && r->changed && (!map || r->map == map)) return 1;
  }
  return 0;
}

void InstallCartLegendClosePrompt() {
  SetWindowTypeClosePrompt(kWinCartLegend, ConfirmLegendClose);
}

}  // namespace cv
