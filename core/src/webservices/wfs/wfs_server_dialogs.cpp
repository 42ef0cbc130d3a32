// The WFS server dialogs: the list of servers (2565: list 4, Add 5, Edit 6, Remove 7,
// Default 8), one server's entry (2566: address 4, name 5, information 8) and one
// server's information (2568: address 4, feature types 5, transactions 6).
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_runner.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "foundation/res_string.h"
#include "foundation/mbstring.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/webservice/web_service_abi.h"
#include "foundation/res_string.h"
#include "webservices/web_service_library.h"
#include "webservices/wfs/wfs_dialogs.h"
#include "webservices/wfs/wfs_server_list.h"

namespace cv {

namespace {

// Runs the server list, entry and information dialogs. The list dialog works directly on the list
// that WfsServers() returns, so Add, Edit, Remove and Default change it at once; OK saves it and
// Cancel calls ForgetWfsServerList. The entry dialog edits a copy, which EditEntry writes back
// after OK. For the information dialog the data is gathered beforehand: the library's capabilities
// call delivers the feature types through OnType, and the dialog then just shows the collected
// lines.
constexpr unsigned kListTemplate = 2565, kEntryTemplate = 2566, kInfoTemplate = 2568;
constexpr unsigned kTextTransactional = 53132, kTextReadOnly = 53133, kTextDefaultMark = 53134;

std::string Trimmed(FwObject d, int id) {
  char b[2048] = "";
  GetDialogText(d, id, b, sizeof b);
  std::string s = b;
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

struct EntryRun {
  WfsServerEntry entry;
  int self = -1;  // its index in the list, -1 for a new one
  int result = 0;
};

int EntryProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<EntryRun *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, 4, r->entry.address.c_str());
    SetDialogText(dialog, 5, r->entry.name.c_str());
    SetDialogText(dialog, 8, r->entry.info.c_str());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1) {
    const std::string address = Trimmed(dialog, 4);
    if (address.empty()) {
      ShowMessage("%s", LoadResString(kMsgNoAddress));
      FocusDialogControl(dialog, 4);
      return 0;
    }
    // An edited entry may keep its own address: self is its index, so finding itself is no
    // duplicate. A new entry has self -1, so an address found at any index is refused.
    const int other = FindWfsServer(address);
    if (other >= 0 && other != r->self) {
      ShowMessage("%s", LoadResString(kMsgDuplicateServer));
      FocusDialogControl(dialog, 4);
      return 0;
    }
    r->entry = WfsServerEntry{address, Trimmed(dialog, 5), Trimmed(dialog, 8)};
    r->result = 1;
    CloseDialogWindow(dialog);
  } else if (event->param == 2) {
    CloseDialogWindow(dialog);
  }
  return 0;
}

// The entry dialog on one entry; true after OK.
bool EditEntry(WfsServerEntry *entry, int self) {
  EntryRun r{*entry, self, 0};
  RunDialog(kDialogKindModal, kEntryTemplate, kDialogStyle, EntryProc, &r);
  if (r.result) *entry = r.entry;
  return r.result != 0;
}

struct ListRun {
  std::string chosen;
  int result = 0;
};

void FillServers(FwObject dialog) {
  FwObject list = GetDlgCtl(dialog, 4);
  ClearList(list);
  const auto &servers = WfsServers();
  const int def = DefaultWfsServer();
  // Items are added in server order, so the selected position that ListProc reads is an index into
  // the same vector.
  for (std::size_t k = 0; k < servers.size(); ++k) {
    std::string text = servers[k].address;
    if (!servers[k].name.empty()) text += "  " + servers[k].name;
    if (static_cast<int>(k) == def) text += LoadResString(kTextDefaultMark);
    AddListItem(list, -1, text.c_str());
  }
  // Edit, Remove and Default need an entry to act on; Add is left alone so that an empty list can
  // be filled.
  const bool any = !servers.empty();
  EnableWin(GetDlgCtl(dialog, 6), any ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, 7), any ? 1 : 0);
  EnableWin(GetDlgCtl(dialog, 8), any ? 1 : 0);
}

int ListProc(FwObject dialog, FwEvent *event) {
  auto *r = static_cast<ListRun *>(GetWinData(dialog));
  if (!r) return 0;
  if (event->code == kFwEventCreate) {
    FillServers(dialog);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  auto &servers = WfsServers();
  const int at = GetListSelIndex(GetDlgCtl(dialog, 4));
  // Guards the indexing below: with nothing selected, Edit, Remove and Default do nothing.
  const bool chosen = at >= 0 && at < static_cast<int>(servers.size());
  switch (event->param) {
    case kFwOk: {
      // Saving comes before closing: if it fails, the dialog stays open with the edits still in
      // the list.
      if (!SaveWfsServerList()) return 0;
      // Without a selection the default server is taken. If that index is negative, result still
      // becomes 1 and chosen stays empty.
      const int pick = chosen ? at : DefaultWfsServer();
      if (pick >= 0) r->chosen = servers[static_cast<std::size_t>(pick)].address;
      r->result = 1;
      CloseDialogWindow(dialog);
      break;
    }
    case kFwCancel:
      ForgetWfsServerList();
      CloseDialogWindow(dialog);
      break;
    case 5: {
      WfsServerEntry e;
      if (EditEntry(&e, -1)) {
        servers.push_back(e);
        // A size of one means the list was empty before, so the new server becomes the default.
        if (servers.size() == 1) SetDefaultWfsServer(0);
        FillServers(dialog);
      }
      break;
    }
    case 6:
      if (chosen && EditEntry(&servers[static_cast<std::size_t>(at)], at)) FillServers(dialog);
      break;
    case 7:
      if (chosen) {
        const int def = DefaultWfsServer();
        servers.erase(servers.begin() + at);
        // The default is kept as an index, so it must follow entries that move down. With the
        // default at 3, removing 1 makes it 2 and removing 5 leaves it at 3; removing 3 itself
        // passes the default to entry 0.
        SetDefaultWfsServer(def > at ? def - 1 : def == at ? 0 : def);
        FillServers(dialog);
      }
      break;
    case 8:
      if (chosen) {
        SetDefaultWfsServer(at);
        FillServers(dialog);
      }
      break;
    default: break;
  }
  return 0;
}

struct InfoRun {
  std::vector<std::string> types;
};

// Builds one list line per call. A null name counts as empty text, a null or empty title or SRS is
// left out, and so is a title equal to the name. For example "roads", "Main roads" and "EPSG:4326"
// give "roads - Main roads (EPSG:4326)".
int32_t OnType(void *user, const char *name, const char *title, const char *srs) {
  std::string line = name ? name : "";
  if (title && *title && std::string(title) != line) line += " - " + std::string(title);
  if (srs && *srs) line += " (" + std::string(srs) + ")";
  static_cast<InfoRun *>(user)->types.push_back(line);
  return 1;
}

struct InfoShown {
  std::string address;
  InfoRun run;
  bool transactional = false;
};

int InfoProc(FwObject dialog, FwEvent *event) {
  auto *s = static_cast<InfoShown *>(GetWinData(dialog));
  if (!s) return 0;
  if (event->code == kFwEventCreate) {
    SetDialogText(dialog, 4, s->address.c_str());
    for (const std::string &t : s->run.types) AddListItem(GetDlgCtl(dialog, 5), -1, t.c_str());
    SetDialogText(dialog, 6, LoadResString(s->transactional ? kTextTransactional : kTextReadOnly));
    return 0;
  }
  if (event->code == kFwEventCommand && (event->param == 1 || event->param == 2)) CloseDialogWindow(dialog);
  return 0;
}

}  // namespace

int RunWfsServerListDialog(std::string *chosen) {
  ListRun r;
  RunDialog(kDialogKindModal, kListTemplate, kDialogStyle, ListProc, &r);
  if (r.result && chosen) *chosen = r.chosen;
  return r.result;
}

void RunWfsServerInfoDialog(const std::string &address, const std::string &version) {
  if (address.empty() || !LoadWebServiceLibrary()) return;
  auto caps = reinterpret_cast<CvWfsCapabilitiesFn>(ResolveWebServiceEntry("WFS_Capabilities"));
  void *client = caps ? CreateWfsClient() : nullptr;
  if (!client) return;
  InfoShown s;
  s.address = address;
  // OnType casts its user pointer to InfoRun, so the run member is passed here, not the whole
  // InfoShown.
  const int flags = caps(client, address.c_str(), version.c_str(), OnType, &s.run);
  // A negative result must be caught before the flag test below: a negative int has high bits set,
  // which a mask could match by accident.
  if (flags < 0) {
    RetrieveWebServiceErrors(true);
    return;
  }
  s.transactional = (flags & CV_WFS_TRANSACTIONAL) != 0;
  RunDialog(kDialogKindModal, kInfoTemplate, kDialogStyle, InfoProc, &s);
}

}  // namespace cv
