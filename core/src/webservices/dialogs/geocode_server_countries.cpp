// The countries of a geocoding server: the information dialog (template 3604) and the
// country combos, both read through the geocoder of the server's connection.
#include "webservices/dialogs/geocode_server_countries.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "webservices/geocode_connection.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "webservices/service_connections.h"
#include "webservices/web_service_library.h"
#include "foundation/message_ids.h"
#include "platform/framework/framework_app.h"
#include "webservices/dialogs/geocode_dialog_lists.h"
#include "webservices/dialogs/geocode_job.h"
#include "webservices/geocode_calls.h"

namespace cv {

namespace {

// Asks a server's geocoder which countries it serves and shows them in a sortable list dialog or a
// combo. Both uses get their connection from ConnectionForGeocodeServer, which reuses one found
// under a key of address and user or creates it. ReadCountries copies the answers into Country
// records, and the dialog's rows refer to these by index. Sorting therefore rearranges rows and
// not records, and its directions last for the process, beyond a single dialog.
enum : int { kAddress = 4, kName = 5, kDescription = 6, kList = 7 };
constexpr int kColumns = 6;
constexpr unsigned kColumnTitles[kColumns] = {7226, 7227, 7228, 7229, 7230, 7231};
// Indexed by column minus one, so column 3 looks up entry 2 and asks for kind 4.
constexpr int kColumnKinds[3] = {0, 1, 4};  // columns 1, 2 and 3
constexpr int kColumnClick = -108;

struct Country {
  std::string name, alpha2, alpha3;
  std::vector<std::int32_t> kinds;
  bool Offers(int kind) const { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); }
};

// The service's countries for a kind; false (the library's errors shown) when it cannot say.
bool ReadCountries(void *geocoder, int kind, std::vector<Country> &out) {
  const GeocodeCalls *c = GetGeocodeCalls();
  if (!c || !geocoder) return false;
  const std::int32_t count = c->countries(geocoder, kind);
  // A negative count is a failure; a count of zero is a valid answer that returns true and adds
  // nothing.
  if (count < 0) {
    ShowWebServiceErrors(0);
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    // Declared inside the loop so that no text or kind of the previous country remains when a call
    // fills only some of them.
    char name[256] = "", alpha2[3] = "", alpha3[4] = "";
    std::int32_t kinds[8] = {};
    const std::int32_t n = c->country(geocoder, i, name, sizeof name, alpha2, alpha3, kinds, 8);
    // A failure partway keeps the countries read so far, and the function still returns true.
    if (n < 0) break;
    // The reported number of kinds may exceed the 8 slots, so the range is capped: 11 copies 8 and
    // does not read past the array.
    out.push_back({name, alpha2, alpha3, std::vector<std::int32_t>(kinds, kinds + std::min(n, 8))});
  }
  return true;
}

// The geocoder is borrowed from the connection and not freed here. The record is a local of
// ShowGeocodeServerInfo and serves as the window data of the dialog.
struct InfoRecord {
  std::string address, name;
  void *geocoder = nullptr;
  std::vector<Country> countries;
};

// Ascending order of each column, flipped by each click, for the process.
bool g_ascending[kColumns] = {true, true, true, true, true, true};

std::string CellText(const Country &c, int column) {
  switch (column) {
    case 0: return c.name;
    case 1:
    case 2:
    // An offered kind is marked by repeating the column's title in the cell; otherwise the cell is
    // empty.
    case 3: return c.Offers(kColumnKinds[column - 1]) ? LoadResString(kColumnTitles[column]) : "";
    case 4: return c.alpha2;
    default: return c.alpha3;
  }
}

// Rows are inserted at the top; a row's data is its country's place in the record.
void AddRow(FwObject dialog, const InfoRecord &r, std::size_t index) {
  const Country &c = r.countries[index];
  AddListItem(GetDlgCtl(dialog, kList), 0, c.name.c_str());
  SetListItemData(GetDlgCtl(dialog, kList), 0, static_cast<std::intptr_t>(index));
  for (int col = 1; col < kColumns; ++col) SetListViewItemText(dialog, kList, 0, col, CellText(c, col).c_str());
}

void SortRows(FwObject dialog, InfoRecord &r, int column) {
  if (column < 0 || column >= kColumns) return;
  const bool ascending = g_ascending[column];
  // Flipped before sorting, so the first click on a column sorts ascending and the next one
  // descending.
  g_ascending[column] = !ascending;
  // Only this list of indexes is sorted; the records stay in place, which keeps the index stored
  // with each row correct.
  std::vector<std::size_t> order(r.countries.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // An offered kind sorts as the text "YES", one not offered as an empty text.
  auto key = [&](std::size_t i) {
    // Fixed words make the order independent of the resource text; ascending puts the countries
    // without the kind first.
    if (column >= 1 && column <= 3) return std::string(r.countries[i].Offers(kColumnKinds[column - 1]) ? "YES" : "");
    return CellText(r.countries[i], column);
  };
  // Equal keys keep the order of the records, not that of the previous sort, because the indexes
  // start from 0 each time. Descending swaps the comparison and does not reverse the result, so
  // ties stay in that order too.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const int c = CompareNoCase(key(a).c_str(), key(b).c_str());
    return ascending ? c < 0 : c > 0;
  });
  ClearList(GetDlgCtl(dialog, kList));
  // Inserted at the top: the last of the order first.
  for (auto it = order.rbegin(); it != order.rend(); ++it) AddRow(dialog, r, *it);
}

int InfoDialogProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<InfoRecord *>(GetWinData(dialog));
  // Everything below needs the record, so an event that arrives without one is ignored.
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    // An address can contain a password, so the control gets the masked form while the record
    // keeps the full text.
    SetDialogText(dialog, kAddress, MaskUrlPassword(r->address).c_str());
    SetDialogText(dialog, kName, r->name.c_str());
    std::string description;
    if (const GeocodeCalls *c = GetGeocodeCalls(); c && r->geocoder) {
      // ReadCountries has already reported a service failure, so the dialog only closes.
      if (!ReadCountries(r->geocoder, 0, r->countries)) {
        CloseDialogWindow(dialog);
        return 0;
      }
      char text[1024] = "";
      c->description(r->geocoder, text, sizeof text);
      description = text;
    }
    SetDialogText(dialog, kDescription, description.c_str());
    ClearList(GetDlgCtl(dialog, kList));
    for (int col = 0; col < kColumns; ++col) AddListViewColumn(dialog, kList, col, LoadResString(kColumnTitles[col]));
    // Each row goes in at the top, so the opening order is the reverse of the records: three
    // countries appear as 2, 1, 0.
    for (std::size_t i = 0; i < r->countries.size(); ++i) AddRow(dialog, *r, i);
    int rect[4] = {};
    GetControlSize(dialog, kList, rect);
    for (int col = 0; col < kColumns; ++col) SetListViewColumnWidth(dialog, kList, col, (rect[2] - rect[0]) / kColumns);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == kList && event->a == kColumnClick) SortRows(dialog, *r, static_cast<int>(event->b));
  if (event->param == 1 || event->param == 2) CloseDialogWindow(dialog);
  return 0;
}

std::string ConnectionKey(const GeocodeServerAccess &s) {
  std::string key = std::string(s.address) + "\\" + s.user;
  // Lookup and naming both use this shortened key, so a long address still finds its connection
  // again. Kind and password are not part of it.
  if (key.size() > 255) key.resize(255);
  return key;
}

}  // namespace

GeocodeServiceConnection *ConnectionForGeocodeServer(const GeocodeServerAccess &s) {
  if (!s.address[0]) {
    ShowMessage("%s", LoadResString(kMsgEmptyAddress));
    return nullptr;
  }
  const std::string key = ConnectionKey(s);
  if (GeocodeServiceConnection *c = FindGeocodeConnectionByName(key.c_str())) return c;
  GeocodeServiceConnection *c =
      CreateGeocodeConnection(s.address, s.user, s.kind == 1 ? s.password : "", s.kind == 1, true, kConnectionErrorsShow);
  // Without this name the next call would not find the connection and would create another.
  if (c) c->SetName(key);
  return c;
}

int ShowGeocodeServerInfo(const GeocodeServerAccess &server, const char *name) {
  GeocodeServiceConnection *c = ConnectionForGeocodeServer(server);
  if (!c || !c->Geocoder()) return 0;
  InfoRecord r;
  r.address = server.address;
  r.name = name ? name : "";
  r.geocoder = c->Geocoder();
  return static_cast<int>(RunDialog(kDialogKindModal, kServerInfoDialog, kDialogStyle, InfoDialogProc, &r));
}

void FillGeocodeCountryCombo(FwObject dialog, int id, const GeocodeServerAccess &server, char *country, int size,
                             int kind) {
  FwObject combo = GetDlgCtl(dialog, id);
  ClearList(combo);
  std::vector<Country> countries;
  // When the connection or the read fails, the list of countries stays empty and the code below
  // still runs, clearing the country text.
  if (GeocodeServiceConnection *c = ConnectionForGeocodeServer(server); c && c->Geocoder())
    ReadCountries(c->Geocoder(), kind, countries);
  // The items are the codes the Geocode statement's country takes.
  bool prefix = false;
  const std::size_t typed = std::strlen(country);
  for (const Country &c : countries) {
    if (!c.Offers(kind)) continue;
    AddListItem(combo, -1, c.alpha3.c_str());
    // Typing "US" is kept because "USA" begins with it; an empty text never counts as a match.
    prefix = prefix || (typed > 0 && StringsEqualNoCaseN(c.alpha3.c_str(), country, static_cast<int>(typed)));
  }
  if (!prefix && size > 0) country[0] = 0;
  if (country[0]) {
    // A text that begins a code but cannot be selected as an item is put into the combo as typed.
    if (!SelectComboText(dialog, id, country)) SetWinText(combo, country);
    return;
  }
  if (CountListItems(combo) > 0) {
    SetListSel(combo, 0, 1);
    char first[64] = "";
    GetListItemText(combo, 0, first, sizeof first);
    // The caller's buffer is updated with the selection, so the stored country agrees with what
    // the combo shows.
    strcpyn(country, first, size);
  }
}

}  // namespace cv
