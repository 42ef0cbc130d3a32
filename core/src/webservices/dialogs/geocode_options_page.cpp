// The matching-options page (template 3611) of the geocode panel and of the find-address
// dialog's options panel: what must match, the fallbacks, and the most places offered.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dialogs/dialog_controls.h"
#include "foundation/mbstring.h"
#include "foundation/res_string.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/geocode_pages.h"

namespace cv {

namespace {

// Carries the matching options between a GeocodeOptionsBlock and the page's controls, out when the
// page is created and back when it is left. Both directions walk the same check box table, so a
// row added there is shown and stored alike. The limit on places travels as text: the combo shows
// a number or the resource text for all, and leaving turns that text back into a number or -1.
constexpr unsigned kTextAllCandidates = 7232;
constexpr int kCandidateChoices[] = {1, 2, 5, 10, 20, 30, 40, 50};

struct CheckOption {
  int control;
  std::int16_t GeocodeMatchOptions::*field;
};
constexpr CheckOption kChecks[] = {
    {5, &GeocodeMatchOptions::matchStreetNumber},  {6, &GeocodeMatchOptions::matchStreetName},
    {7, &GeocodeMatchOptions::matchMunicipality},  {8, &GeocodeMatchOptions::matchPostalCode},
    {10, &GeocodeMatchOptions::fallbackPostalCode}, {11, &GeocodeMatchOptions::fallbackGeographic},
};

}  // namespace

void GeocodeOptionsPageProc(const PanelPageContext &page, FwEvent *event) {
  if (event->code != kFwEventCreate) return;
  auto *block = static_cast<GeocodeOptionsBlock *>(page.parameter);
  const GeocodeMatchOptions &o = block->options;
  const bool streets = o.geocodeKind == kGeocodeStreetAddress;
  for (const CheckOption &c : kChecks) SetCtlChecked(GetDlgCtl(page.panel, page.Id(c.control)), o.*c.field ? 1 : 0);
  // The range also covers ids 4 and 9, which carry no option of their own but are disabled with
  // the boxes around them when the kind is not a street address.
  for (int id = 4; id <= 11; ++id) EnableWin(GetDlgCtl(page.panel, page.Id(id)), streets ? 1 : 0);
  FwObject combo = GetDlgCtl(page.panel, page.Id(17));
  ClearList(combo);
  AddListItem(combo, -1, LoadResString(kTextAllCandidates));
  SetListItemData(combo, 0, -1);
  // A limit that equals no listed choice, -1 included, leaves row 0 selected, the row for all.
  int selected = 0;
  for (int n : kCandidateChoices) {
    // With a minimum of 5 the rows are all, 5, 10, 20 and so on, which is why the selected row
    // comes from the insert position and not from the index in the table.
    if (n < block->minimumCandidates) continue;
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    const int at = AddListItem(combo, -1, text);
    SetListItemData(combo, at, n);
    if (n == o.maxCandidates) selected = at;
  }
  SetListSel(combo, selected, 1);
  for (int id : {17, 18, 19}) EnableWin(GetDlgCtl(page.panel, page.Id(id)), block->interactive ? 1 : 0);
  for (int id : {12, 13, 14}) EnableWin(GetDlgCtl(page.panel, page.Id(id)), block->createPoints ? 1 : 0);
  for (int id : {15, 16})
    EnableWin(GetDlgCtl(page.panel, page.Id(id)), block->createPoints && block->needsCoordSys ? 1 : 0);
}

int LeaveGeocodeOptionsPage(const PanelPageContext &page) {
  auto *block = static_cast<GeocodeOptionsBlock *>(page.parameter);
  GeocodeMatchOptions &o = block->options;
  for (const CheckOption &c : kChecks) o.*c.field = IsCtlChecked(GetDlgCtl(page.panel, page.Id(c.control))) ? 1 : 0;
  char text[32] = {};
  GetDialogText(page.panel, page.Id(17), text, sizeof text);
  // An empty combo counts as all, and the text must come from the same resource that filled row 0;
  // a text of "20" stores 20.
  if (!text[0] || StringsEqualNoCase(text, LoadResString(kTextAllCandidates))) o.maxCandidates = -1;
  else o.maxCandidates = std::atoi(text);
  return 1;
}

}  // namespace cv
