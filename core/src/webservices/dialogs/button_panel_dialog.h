// The button panel of the web-service dialogs: one modal dialog that shows a set of
// pages as tabs, with OK (finish), Cancel, Back and Help. The geocode command runs its
// five pages in it and the find-address dialog its options page.
//
// Headless, the panel is one dialog holding every page's controls: page k's control c is
// PanelControl(k, c), and only the current page's controls are shown. Control 4 lists the
// tab titles; choosing one leaves the current page (its leave callback copies the page's
// values into its parameter) and opens the chosen one (its procedure gets the creation
// event again and fills the controls from the parameter). OK and Back leave the current
// page first; Cancel does not. A validate callback may refuse the finish and keep the
// panel open on whatever page it selects.
#pragma once

#include <cstdint>

#include "platform/framework/fw_dialogs.h"

namespace cv {

constexpr unsigned kButtonPanelDialog = 3626;
constexpr int kPanelTabs = 4;
constexpr int kPanelBack = 6;
constexpr int kPanelHelp = 99;

// Page k's control c.
constexpr int PanelControl(int page, int control) { return 100 * (page + 1) + control; }

// What a page procedure is handed: the panel, the page's index and its parameter.
struct PanelPageContext {
  FwObject panel;
  int page;
  void *parameter;
  int Id(int control) const { return PanelControl(page, control); }
};
// Creation (code 0) and the commands of the page's own controls (code 15, param the
// page's control id, without the page's offset).
using PanelPageProc = void (*)(const PanelPageContext &page, FwEvent *event);
using PanelPageLeave = int (*)(const PanelPageContext &page);

struct PanelPage {
  std::uint32_t titleId;     // text of the tab
  std::uint32_t templateId;  // the page's controls
  PanelPageProc proc;
  PanelPageLeave leave;      // may be null: nothing to copy
  void *parameter;
};

struct ButtonPanelDialog {
  std::int16_t mode;         // > 0 shows Back
  std::int32_t title;        // text id, -1 keeps the panel's own
  std::int32_t okCaption;    // text id, -1 keeps "OK"
  std::int32_t spare;
  std::int32_t pageCount;
  std::int32_t current;      // the page shown
  PanelPage *pages;
  // Asked on OK; 0 keeps the panel open (it may select another page first).
  int (*validate)(FwObject panel, void *parameter);
  void *validateParameter;
  std::int16_t result;       // 0 cancelled, 1 finished, 2 back
};

// Runs the panel; the answer is the result (also left in the record), 0 when it could not
// be shown.
int RunButtonPanel(ButtonPanelDialog *panel);
// Brings a page to the front (from a validate callback); the current page is left first.
void SelectPanelPage(FwObject panel, int page);

}  // namespace cv
