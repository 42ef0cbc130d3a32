// The WFS table commands: 119 registers a new WFS table through the WFS table dialog
// (template 2567: a server address, its feature types from the capabilities, the table's
// file, a feature limit and, for a server that takes transactions, Editable), then opens
// it; 422 refreshes the chosen WFS tables that have no unsaved edits (chooser 2646).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_controls.h"
#include "dialog_runner.h"
#include "interpreter.h"
#include "mbstring.h"
#include "open_tables.h"
#include "paths.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/webservice/web_service_abi.h"
#include "res_string.h"
#include "statement_files.h"
#include "table_record.h"
#include "table_versions.h"
#include "vfile.h"
#include "web_service_library.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"
#include "wfs_tables.h"

namespace cv {

namespace {

constexpr int kCommandNewWfsTable = 119;
constexpr int kCommandWfsRefresh = 422;
constexpr unsigned kTemplate = 2567;
constexpr unsigned kRefreshChooser = 2646;
constexpr unsigned kMsgRegisterWords = 6248;
constexpr unsigned kMsgNoLayerChosen = 4368;

enum Control : int {
  kOk = 1, kCancel = 2, kAddress = 4, kConnect = 5, kLayers = 8, kLimitOn = 22, kLimit = 23, kSrs = 14,
  kFile = 17, kTitle = 20, kEditable = 27,
};

struct FeatureType {
  std::string name, title, srs;
};

struct Dialog {
  std::vector<FeatureType> types;
  bool transactional = false;
  std::string server;
  WfsRequest request;
  std::string tablePath, requestPath;
  bool editable = false;
  int result = 0;
};

std::string Text(FwObject d, int id) {
  char b[2048] = "";
  GetDialogText(d, id, b, sizeof b);
  std::string s = b;
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

int32_t OnType(void *user, const char *name, const char *title, const char *srs) {
  static_cast<Dialog *>(user)->types.push_back(FeatureType{name, title, srs});
  return 1;
}

// The server's feature types into the layer list; Editable only for a server that takes
// transactions.
void Connect(FwObject dialog, Dialog *g) {
  g->types.clear();
  g->transactional = false;
  ClearList(GetDlgCtl(dialog, kLayers));
  g->server = Text(dialog, kAddress);
  auto caps = reinterpret_cast<CvWfsCapabilitiesFn>(ResolveWebServiceEntry("WFS_Capabilities"));
  void *client = caps ? CreateWfsClient() : nullptr;
  if (client && !g->server.empty()) {
    const int flags = caps(client, g->server.c_str(), "1.0.0", OnType, g);
    if (flags < 0) ShowWebServiceErrors(reinterpret_cast<std::intptr_t>(dialog));
    g->transactional = flags > 0 && (flags & CV_WFS_TRANSACTIONAL);
  }
  for (const FeatureType &t : g->types)
    AddListItem(GetDlgCtl(dialog, kLayers), -1, t.title.empty() ? t.name.c_str() : t.title.c_str());
  EnableWin(GetDlgCtl(dialog, kEditable), g->transactional ? 1 : 0);
  if (!g->transactional) SetCtlChecked(GetDlgCtl(dialog, kEditable), 0);
}

void LayerChosen(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(GetDlgCtl(dialog, kLayers));
  if (at < 0 || at >= static_cast<int>(g->types.size())) return;
  const FeatureType &t = g->types[static_cast<std::size_t>(at)];
  SetDialogText(dialog, kTitle, t.title.c_str());
  SetDialogText(dialog, kSrs, t.srs.c_str());
  // The table's file: the type's name, its characters a file name cannot hold replaced.
  std::string name = t.name;
  for (char &c : name)
    if (std::string("\\/:*?<>|").find(c) != std::string::npos) c = '_';
  SetDialogText(dialog, kFile, (name + ".TAB").c_str());
}

bool Accept(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(GetDlgCtl(dialog, kLayers));
  if (at < 0 || at >= static_cast<int>(g->types.size())) {
    PostError(4, kMsgNoLayerChosen, nullptr, nullptr);
    return false;
  }
  const FeatureType &t = g->types[static_cast<std::size_t>(at)];
  int limit = 0;
  if (IsCtlChecked(GetDlgCtl(dialog, kLimitOn))) {
    char *end = nullptr;
    const std::string text = Text(dialog, kLimit);
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 1 || v > 2147483647L) {
      FocusDialogControl(dialog, kLimit);
      return false;
    }
    limit = static_cast<int>(v);
  }
  std::string path = Text(dialog, kFile);
  if (path.empty()) {
    FocusDialogControl(dialog, kFile);
    return false;
  }
  if (path[0] != '/') {
    char folder[kMaxPath] = "";
    GetDefaultDirectory(83, folder, sizeof folder);
    std::string full = folder;
    if (!full.empty() && full.back() != '/') full += '/';
    path = full + path;
  }
  char buf[kMaxPath];
  strcpyn(buf, path.c_str(), sizeof buf);
  ReplaceExtension(buf, ".TAB");
  g->tablePath = buf;
  ReplaceExtension(buf, ".xml");
  g->requestPath = buf;
  g->request = WfsRequest{};
  g->request.server = g->server;
  g->request.typeName = t.name;
  g->request.srsName = WfsSrsCode(t.srs) ? "EPSG:" + std::to_string(WfsSrsCode(t.srs)) : t.srs;
  g->request.maxFeatures = limit;
  if (!WriteWfsRequest(g->requestPath.c_str(), g->request)) {
    PostError(4, kMsgWfsCannotWrite, g->requestPath.c_str(), nullptr);
    return false;
  }
  g->editable = g->transactional && IsCtlChecked(GetDlgCtl(dialog, kEditable));
  g->result = 1;
  return true;
}

int Proc(FwObject dialog, FwEvent *event) {
  auto *g = static_cast<Dialog *>(GetWinData(dialog));
  if (!g) return 0;
  if (event->code == kFwEventCreate) {
    EnableWin(GetDlgCtl(dialog, kEditable), 0);
    SetDialogText(dialog, kLimit, "10");
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kOk:
      if (Accept(dialog, g)) CloseDialogWindow(dialog);
      break;
    case kCancel: CloseDialogWindow(dialog); break;
    case kConnect: Connect(dialog, g); break;
    case kLayers:
      if (event->a == kFwNotifySelChange) LayerChosen(dialog, g);
      break;
    default: break;
  }
  return 0;
}

std::string Quoted(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

int ChooserProc(FwObject dialog, FwEvent *event) {
  auto *names = static_cast<std::vector<std::string> *>(GetWinData(dialog));
  if (!names) return 0;
  if (event->code == kFwEventCreate) {
    for (const auto &n : *names) AddListItem(GetDlgCtl(dialog, 4), -1, n.c_str());
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  if (event->param == 1 || event->param == 2) {
    std::vector<std::string> chosen;
    FwObject list = GetDlgCtl(dialog, 4);
    if (event->param == 1)
      for (int i = 0; i < CountListItems(list); ++i)
        if (IsListItemSelected(list, i)) chosen.push_back((*names)[static_cast<std::size_t>(i)]);
    *names = chosen;
    CloseDialogWindow(dialog);
  }
  return 0;
}

}  // namespace

int RunOpenWfsCommand() {
  if (!LoadWebServiceLibrary()) return 0;
  Dialog g;
  RunDialog(kDialogKindModal, kTemplate, kDialogStyle, Proc, &g);
  if (!g.result || g.tablePath.empty() || g.requestPath.empty()) return 0;
  const std::string statement = std::string(LoadResString(kMsgRegisterWords)) + " " + Quoted(g.requestPath) +
                                " Type \"WFS\"" + (g.editable ? " Editable" : "") + " Into " + Quoted(g.tablePath);
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  return RunStatementText(("Open Table " + Quoted(g.tablePath)).c_str(), 1);
}

// The chosen WFS tables without unsaved edits, each refreshed by its own statement.
int RefreshWfsTables(const std::vector<std::string> *given) {
  std::vector<std::string> names;
  if (given) {
    names = *given;
  } else {
    for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
      if (!t->hidden && IsCleanWfsTable(t)) names.push_back(t->name);
    if (names.empty()) return 0;
    RunDialog(kDialogKindModal, kRefreshChooser, kDialogStyle, ChooserProc, &names);
  }
  int ok = 1;
  for (const std::string &n : names)
    if (!RunStatementText(("WFS Refresh Table " + n).c_str(), 1)) ok = 0;
  return ok && !names.empty();
}

namespace {

int WfsMenuCommand(long id) {
  if (id == kCommandNewWfsTable) {
    RunOpenWfsCommand();
    return 1;
  }
  if (id == kCommandWfsRefresh) {
    RefreshWfsTables(nullptr);
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallWfsMenuCommands() { AddMenuCommandHandler(WfsMenuCommand); }

}  // namespace cv
