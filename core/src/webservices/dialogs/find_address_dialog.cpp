// The find-address dialog (template 3617): the server (combo 5, its address in label 7),
// the address (edits 11 .. 25 and the country combo 27), Find (31) asks the server and
// lists the places it gives (list 29), OK takes the selected place. Options (30) opens
// the matching options in the button panel; a cancelled panel leaves the record as it was.
#include <cstdio>
#include <cstring>
#include <string.h>
#include <string>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/button_panel_dialog.h"
#include "webservices/dialogs/find_address.h"
#include "webservices/dialogs/geocode_dialog_lists.h"
#include "webservices/dialogs/geocode_pages.h"
#include "webservices/dialogs/geocode_server_countries.h"
#include "webservices/dialogs/geocode_server_dialogs.h"

namespace cv {

namespace {

enum : int {
  kServerCombo = 5,
  kServers = 6,
  kServerAddress = 7,
  kServerInfo = 8,
  kSubdivisions = 9,
  kCloseMatches = 10,
  kCountry = 27,
  kCountries = 28,
  kCandidates = 29,
  kOptions = 30,
  kFind = 31,
  kExtra1 = 32,
  kExtra2 = 33,
};
// The edit of each address text (the country is combo 27).
constexpr int kFieldControl[kFindFieldCount] = {11, 13, 15, 19, 21, 23, 25, 17, kCountry};
// One title for each list column, in the order FillCandidateList writes them: 0 the place's text,
// 1 to 7 the address fields, 8 left empty, 9 x and 10 y.
constexpr unsigned kColumnTitles[11] = {7239, 7241, 7242, 7243, 7244, 7245, 7246, 7247, 7248, 7250, 7249};
constexpr unsigned kHelpCommand = 3617;
constexpr unsigned kHelpStatement = 3619;

// Column widths the user left, for the rest of the run (-1: two elevenths of the list).
int g_columnWidths[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void Enable(FwObject dialog, int id, bool on) { EnableWin(GetDlgCtl(dialog, id), on ? 1 : 0); }

// The buffer starts zeroed, so a control that yields nothing gives an empty string; the result is
// then cut at the first terminator.
std::string Text(FwObject dialog, int id, int size) {
  std::string b(static_cast<std::size_t>(size), '\0');
  GetDialogText(dialog, id, b.data(), size);
  b.resize(std::strlen(b.c_str()));
  return b;
}

void FillServerCombo(FwObject dialog, FindAddressRecord *r) {
  FillGeocodeServerCombo(dialog, kServerCombo, r->server.address, r->server.user);
}

// The selected server into the record and its address into label 7.
void TakeSelectedServer(FwObject dialog, FindAddressRecord *r) {
  TakeSelectedGeocodeServer(dialog, kServerCombo, &r->server, kServerAddress, r->server.address);
}

// Derives the enabled state from the geocode kind, the subdivision flag and the list selection.
// Controls 17 to 20 need both a kind that uses places and the flag. The server controls, Find and
// Options are not touched here, so what creation disables in statement mode stays disabled.
void UpdateEnabling(FwObject dialog, FindAddressRecord *r) {
  const int k = r->options.options.geocodeKind;
  const bool s = r->subdivisionFields != 0;
  const bool street = k == kGeocodeStreetAddress, place = k == 0 || k == 4, postal = k == 0 || k == 1;
  for (int id = 11; id <= 14; ++id) Enable(dialog, id, street);
  for (int id : {15, 16, 21, 22}) Enable(dialog, id, place);
  for (int id = 23; id <= 26; ++id) Enable(dialog, id, postal);
  for (int id = 17; id <= 20; ++id) Enable(dialog, id, place && s);
  Enable(dialog, kSubdivisions, place);
  // OK needs a selected place. The dialog procedure comes here after each command that does not
  // close the dialog, including those without a case of their own, so the button follows the list.
  Enable(dialog, 1, GetListViewSelection(dialog, kCandidates) >= 0);
}

// Writes only to the array it is given: Find passes a copy's address, OK the record's own.
void ReadAddress(FwObject dialog, std::string out[kFindFieldCount]) {
  for (int f = 0; f < kFindFieldCount; ++f) out[f] = Text(dialog, kFieldControl[f], 32);
}

// Row i must stay candidate i, because OK uses the selected row directly as an index into the
// candidates.
void FillCandidateList(FwObject dialog, const FindAddressRecord *r) {
  ClearList(GetDlgCtl(dialog, kCandidates));
  // Columns after the place's text: street, the subdivisions, postal codes, a further
  // text (none here), then x and y.
  static const int kShownFields[] = {kFindStreet, kFindMunicipalitySubdivision, kFindMunicipality,
                                     kFindCountrySecondarySubdivision, kFindCountrySubdivision,
                                     kFindPostalCode, kFindSecondaryPostalCode};
  for (std::size_t i = 0; i < r->candidates.size(); ++i) {
    const AddressCandidate &c = r->candidates[i];
    const int row = static_cast<int>(i);
    AddListItem(GetDlgCtl(dialog, kCandidates), -1, c.text.c_str());
    SetListItemData(GetDlgCtl(dialog, kCandidates), row, row);
    for (int col = 0; col < 7; ++col)
      SetListViewItemText(dialog, kCandidates, row, col + 1, c.fields[kShownFields[col]].c_str());
    char number[64];
    // Ten significant digits are for display only: -73.98765432109 shows as -73.98765432. The
    // chosen place is copied from the record, so it keeps the full value.
    std::snprintf(number, sizeof number, "%.10g", c.x);
    SetListViewItemText(dialog, kCandidates, row, 9, number);
    std::snprintf(number, sizeof number, "%.10g", c.y);
    SetListViewItemText(dialog, kCandidates, row, 10, number);
  }
  // Selecting the first place lets OK be used straight after a search; with an empty list there is
  // no row to select.
  if (!r->candidates.empty()) SelectListViewItem(dialog, kCandidates, 0);
}

void StoreColumnWidths(FwObject dialog) {
  for (int c = 0; c < 11; ++c) g_columnWidths[c] = GetListViewColumnWidth(dialog, kCandidates, c);
}

// The options page works directly on the record's block, so the whole block is saved first and put
// back unless the panel finished with 1. A panel that could not be shown answers 0 and is treated
// like Cancel.
int RunFindAddressOptions(FindAddressRecord *r) {
  const GeocodeOptionsBlock saved = r->options;
  PanelPage page{7221, kOptionsPage, GeocodeOptionsPageProc, LeaveGeocodeOptionsPage, &r->options};
  ButtonPanelDialog panel{};
  // Mode 0 hides Back, which leaves 1 and 0 as the results. The zeroed record has no validate
  // callback, so OK finishes at once.
  panel.mode = 0;
  panel.title = panel.okCaption = panel.spare = -1;
  panel.pageCount = 1;
  panel.pages = &page;
  if (RunButtonPanel(&panel) == 1) return 1;
  r->options = saved;
  return 0;
}

// The widths are read from the live list control, so they must be stored before the window is
// closed.
void End(FwObject dialog, FindAddressRecord *r, int outcome) {
  r->outcome = outcome;
  StoreColumnWidths(dialog);
  CloseDialogWindow(dialog);
}

int FindAddressDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<FindAddressRecord *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    FillServerCombo(dialog, r);
    for (int f = 0; f < kFindFieldCount; ++f) SetDialogText(dialog, kFieldControl[f], r->address[f].c_str());
    for (int c = 0; c < 11; ++c) AddListViewColumn(dialog, kCandidates, c, LoadResString(kColumnTitles[c]));
    int rect[4] = {};
    GetControlSize(dialog, kCandidates, rect);
    // Without a stored width, a list 550 wide gives each column 2 * 550 / 11 = 100. The eleven
    // together take twice the list's width. A stored width of 0 counts as the user's choice and is
    // kept.
    for (int c = 0; c < 11; ++c)
      SetListViewColumnWidth(dialog, kCandidates, c,
                             g_columnWidths[c] >= 0 ? g_columnWidths[c] : 2 * (rect[2] - rect[0]) / 11);
    FillCandidateList(dialog, r);
    ShowDialogControl(dialog, kExtra1, r->extraButtons ? 1 : 0);
    ShowDialogControl(dialog, kExtra2, r->extraButtons ? 1 : 0);
    if (r->okCaption >= 0) SetDialogText(dialog, 1, LoadResString(static_cast<unsigned>(r->okCaption)));
    if (r->title >= 0) SetDialogTitle(dialog, LoadResString(static_cast<unsigned>(r->title)));
    // The default goes into the record as well as the combo, so it outlasts the dialog even when
    // the user cancels.
    if (r->address[kFindCountry].empty()) r->address[kFindCountry] = "USA";
    SetDialogText(dialog, kCountry, r->address[kFindCountry].c_str());
    SetCtlChecked(GetDlgCtl(dialog, kSubdivisions), r->subdivisionFields ? 1 : 0);
    SetCtlChecked(GetDlgCtl(dialog, kCloseMatches), r->options.options.closeMatchesOnly ? 1 : 0);
    if (r->mode == 0) {
      for (int id : {4, static_cast<int>(kServerCombo), static_cast<int>(kServers), static_cast<int>(kServerInfo)})
        Enable(dialog, id, false);
      // The places are those of the statement's answer, which a new search would not be.
      Enable(dialog, kFind, false);
      Enable(dialog, kOptions, false);
    }
    // In statement mode the server in the record stays as the caller gave it; the combo must not
    // replace it.
    if (r->mode != 0) TakeSelectedServer(dialog, r);
    UpdateEnabling(dialog, r);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kServerCombo:
      TakeSelectedServer(dialog, r);
      break;
    case kServers:
      // The choice lands in the record first, the combo is refilled from it, and the selection is
      // then read back so that record, combo and address label agree.
      ChooseGeocodeServerFromList(&r->server);
      FillServerCombo(dialog, r);
      TakeSelectedServer(dialog, r);
      break;
    case kServerInfo:
      if (const GeocodeServerEntry *e = SelectedGeocodeServer(dialog, kServerCombo))
        ShowGeocodeServerInfo(r->server, e->name.c_str());
      break;
    case kCountries: {
      char country[33] = "";
      strcpyn(country, Text(dialog, kCountry, sizeof country).c_str(), sizeof country);
      // The buffer goes in holding the combo's current text and is read back afterwards, so the
      // record takes whatever country the call leaves in it.
      FillGeocodeCountryCombo(dialog, kCountry, r->server, country, sizeof country, r->options.options.geocodeKind);
      r->address[kFindCountry] = country;
      break;
    }
    case kSubdivisions:
      // The flag is flipped, not read from the check box. The two agree because creation set the
      // box from this same field.
      r->subdivisionFields = r->subdivisionFields ? 0 : 1;
      break;
    case kCloseMatches:
      r->options.options.closeMatchesOnly = r->options.options.closeMatchesOnly ? 0 : 1;
      break;
    case kOptions:
      RunFindAddressOptions(r);
      break;
    case kFind: {
      // The search runs on a copy, so the typed address does not reach the record until OK; only
      // the places found are moved back.
      FindAddressRecord search = *r;
      ReadAddress(dialog, search.address);
      const bool asked = FindAddressCandidates(&search);
      r->candidates = std::move(search.candidates);
      // The copy is about to go out of scope, and a plain memset there could be optimized away.
      // The record keeps its own password for further searches.
      explicit_bzero(search.server.password, sizeof search.server.password);
      FillCandidateList(dialog, r);
      // A search that could not be made has already shown its errors, so this message is kept for
      // a server that answered with no places.
      if (asked && r->candidates.empty()) ShowMessage("%s", LoadResString(kMsgNoCandidates));
      break;
    }
    case kExtra1:
    case kExtra2:
      // Button 32 gives 2 and button 33 gives 3, which ChooseGeocodeCandidate returns unchanged as
      // skip and automatic. The chosen flag is still false from the start of the run.
      End(dialog, r, event->param == kExtra1 ? 2 : 3);
      // The dialog has been closed by now, so this returns directly and does not go on to
      // UpdateEnabling, which works on its controls.
      return 0;
    case kFwOk: {
      ReadAddress(dialog, r->address);
      const int row = GetListViewSelection(dialog, kCandidates);
      // The outcome can be 1 with no place chosen, so callers must test this flag before using the
      // candidate; the Geocode statement then treats the row as skipped.
      r->chosen = row >= 0 && row < static_cast<int>(r->candidates.size());
      r->chosenIndex = r->chosen ? row : -1;
      if (r->chosen) r->candidate = r->candidates[static_cast<std::size_t>(row)];
      if (r->mode != 0) TakeSelectedServer(dialog, r);
      End(dialog, r, 1);
      return 0;
    }
    // The address edits are not read here, but the server, the two check boxes and accepted
    // options were written to the record as they changed, and they stay.
    case kFwCancel:
      r->chosen = false;
      r->chosenIndex = -1;
      End(dialog, r, 0);
      return 0;
    case 99:
      ShowHelpById(1, r->mode ? kHelpCommand : kHelpStatement);
      break;
    default:
      break;
  }
  UpdateEnabling(dialog, r);
  return 0;
}

}  // namespace

// The outcome and flag are reset first because a caller may reuse its record: a dialog that never
// opens then reads as cancelled, not as the previous run's choice.
int RunFindAddressDialog(FindAddressRecord *r) {
  r->outcome = 0;
  r->chosen = false;
  RunDialog(kDialogKindModal, kFindAddressDialog, kDialogStyle, FindAddressDialogProc, r);
  return r->outcome;
}

}  // namespace cv
