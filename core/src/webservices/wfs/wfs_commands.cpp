// The WFS table commands: 119 registers a new WFS table through the WFS table dialog
// (template 2567: a server address, typed or chosen from the server list, its feature types
// from the capabilities, the properties and filter rows, the table's file, a feature limit
// and, for a server that takes transactions, Editable), then opens it; 422 refreshes the
// chosen WFS tables that have no unsaved edits (chooser 2646); 423 changes the request of
// one WFS table (chooser 2645, the same dialog with the server, type and file fixed).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "byte_order.h"
#include "coordsys/coordsys.h"
#include "dialogs/dialog_controls.h"
#include "foundation/error_stack.h"
#include "foundation/message_box.h"
#include "render/style_clause.h"
#include "dialogs/styles/style_dialogs.h"
#include "render/style_records.h"
#include "windows/map/map_window.h"
#include "settings/preferences.h"
#include "windows/registry/window_registry.h"
#include "dialogs/dialog_runner.h"
#include "language/interpreter/interpreter.h"
#include "foundation/mbstring.h"
#include "tables/open_tables.h"
#include "foundation/paths.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"
#include "platform/webservice/web_service_abi.h"
#include "foundation/res_string.h"
#include "language/statements/statement_files.h"
#include "tables/table_record.h"
#include "tables/table_versions.h"
#include "foundation/vfile.h"
#include "webservices/web_service_library.h"
#include "webservices/wfs/wfs_dialogs.h"
#include "webservices/wfs/wfs_features.h"
#include "webservices/wfs/wfs_messages.h"
#include "webservices/wfs/wfs_request.h"
#include "webservices/wfs/wfs_tables.h"

namespace cv {

namespace {

constexpr int kCommandNewWfsTable = 119;
constexpr int kCommandWfsRefresh = 422;
constexpr int kCommandWfsSettings = 423;
constexpr unsigned kTemplate = 2567;
constexpr unsigned kRefreshChooser = 2646;
constexpr unsigned kSettingsChooser = 2645;
constexpr int kPrefWfsFrontMapOnly = 614;  // of the web-service section: 2 bytes
constexpr unsigned kTextSettingsTitle = 4401, kTextSettingsLockedTitle = 4402;

enum Control : int {
  kAddress = 4, kConnect = 5, kInfo = 7, kLayers = 8, kProperties = 9, kFilter = 10,
  kLimitOn = 22, kLimit = 23, kSrs = 14, kFile = 17, kTitle = 20, kServers = 24, kEditable = 27,
  kSymbol = 11, kLine = 12, kRegion = 13, kPickCoordSys = 15, kCoordSysName = 16,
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
  // The chosen type's properties that take columns, and the query on them.
  std::vector<WfsPropertyChoice> properties;
  std::vector<std::string> chosen;
  std::vector<WfsFilterRow> filters;
  // Settings of an open table: its request as loaded; every control but Cancel is off
  // while it has unsaved edits.
  bool settings = false;
  bool pendingEdits = false;
  WfsRequest loaded;
  // The table's default styles and system (none chosen: the server's), and what changed.
  StyleSet styles{};
  bool stylesChanged = false;
  CoordSys cs{};
  bool csSet = false, csChanged = false;
};

std::string Text(FwObject d, int id);

std::string CoordSysClause(const CoordSys &cs) {
  char text[1024] = "";
  CoordSysToText(&cs, text, sizeof text, 1);
  return text;
}

// The EPSG code the server is asked in for the system; 0 (said) when there is none.
int AskableCode(const CoordSys &cs, const char *table) {
  char name[256] = "";
  int code = 0;
  if (!FindCoordSysName(&cs, name, sizeof name, &code) || code <= 0) {
    ClearErrors();
    ShowMessage("%s", ExpandResText(kMsgWfsCoordSysNotAsked, {table, CoordSysClause(cs)}).c_str());
    return 0;
  }
  return code;
}

void ShowCoordSysName(FwObject dialog, const Dialog *g) {
  char name[256] = "";
  int code = 0;
  if (g->csSet && FindCoordSysName(&g->cs, name, sizeof name, &code)) SetDialogText(dialog, kCoordSysName, name);
  else SetDialogText(dialog, kCoordSysName, g->csSet ? CoordSysClause(g->cs).c_str() : "");
  ClearErrors();
}

void PickStyles(FwObject dialog, Dialog *g, int which) {
  std::uint32_t changed = 0;
  std::int16_t ok = 0;
  if (which == kSymbol) ok = PickSymbolStyle(&g->styles.symbol, &changed, 0xFF0001C1, 0);
  else if (which == kLine) ok = PickLineStyle(&g->styles.linePen, &changed, 7, 0);
  else ok = PickRegionStyle(&g->styles, &changed, kRegionEnableMask, 0);
  if (ok) g->stylesChanged = true;
  (void)dialog;
}

void PickSystem(FwObject dialog, Dialog *g) {
  CoordSys cs = g->csSet ? g->cs : CoordSys{};
  int changed = 0;
  if (!PickCoordSys(&cs, 1, &changed)) return;
  if (!AskableCode(cs, g->settings ? g->loaded.typeName.c_str() : Text(dialog, kFile).c_str())) return;
  g->cs = cs;
  g->csSet = true;
  g->csChanged = true;
  ShowCoordSysName(dialog, g);
}

// The system and styles chosen into the request.
void TakeDefaults(Dialog *g, WfsRequest *r) {
  if (g->csSet && g->csChanged) {
    char name[256] = "";
    int code = 0;
    if (FindCoordSysName(&g->cs, name, sizeof name, &code) && code > 0) {
      r->srsName = "EPSG:" + std::to_string(code);
      r->coordSys = CoordSysClause(g->cs);
    }
    ClearErrors();
  }
  if (g->stylesChanged) r->styles = PackWfsStyles(g->styles);
}

// The clauses of the system and styles the user chose (for the registration and the
// refresh statements).
std::string RefreshClauses(const Dialog &g) {
  std::string clauses;
  if (g.csChanged && g.csSet) clauses += " " + CoordSysClause(g.cs);
  if (g.stylesChanged) {
    char b[512];
    FormatSymbolClause(g.styles.symbol, b, sizeof b);
    clauses += std::string(" ") + b;
    FormatPenClause(g.styles.linePen, b, sizeof b);
    clauses += std::string(" LineStyle ") + b;
    FormatPenClause(g.styles.borderPen, b, sizeof b);
    clauses += std::string(" RegionStyle ") + b;
    FormatBrushClause(g.styles.brush, b, sizeof b);
    clauses += std::string(" ") + b;
  }
  return clauses;
}

int32_t OnProperty(void *user, const char *name, const char *type, int32_t) {
  if (name && *name && WfsValueType(type)) {
    const unsigned t = WfsValueType(type);
    static_cast<Dialog *>(user)->properties.push_back(
        WfsPropertyChoice{name, t == kTagInteger || t == kTagLargeInt || t == kTagFloat});
  }
  return 1;
}

// The properties of the type, for the property and filter dialogs.
void DescribeType(FwObject dialog, Dialog *g, const std::string &type) {
  g->properties.clear();
  auto describe = reinterpret_cast<CvWfsDescribeFn>(ResolveWebServiceEntry("WFS_DescribeFeatureType"));
  void *client = describe ? CreateWfsClient() : nullptr;
  if (client && !describe(client, g->server.c_str(), "1.0.0", type.c_str(), OnProperty, g))
    ShowWebServiceErrors(reinterpret_cast<std::intptr_t>(dialog));
  EnableWin(GetDlgCtl(dialog, kProperties), g->properties.empty() ? 0 : 1);
  EnableWin(GetDlgCtl(dialog, kFilter), g->properties.empty() ? 0 : 1);
}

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
  g->chosen.clear();
  g->filters.clear();
  DescribeType(dialog, g, t.name);
}

bool ReadLimit(FwObject dialog, int *limit) {
  *limit = 0;
  if (IsCtlChecked(GetDlgCtl(dialog, kLimitOn))) {
    char *end = nullptr;
    const std::string text = Text(dialog, kLimit);
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 1 || v > 2147483647L) {
      FocusDialogControl(dialog, kLimit);
      return false;
    }
    *limit = static_cast<int>(v);
  }
  return true;
}

// Settings of an open table: the request as the dialog leaves it.
bool AcceptSettings(FwObject dialog, Dialog *g) {
  int limit = 0;
  if (!ReadLimit(dialog, &limit)) return false;
  g->request = g->loaded;
  g->request.maxFeatures = limit;
  g->request.properties = g->chosen;
  g->request.filters = g->filters;
  TakeDefaults(g, &g->request);
  g->result = 1;
  return true;
}

bool Accept(FwObject dialog, Dialog *g) {
  if (g->settings) return AcceptSettings(dialog, g);
  const int at = GetListSelIndex(GetDlgCtl(dialog, kLayers));
  if (at < 0 || at >= static_cast<int>(g->types.size())) {
    PostError(4, kMsgChooseFeatureType, nullptr, nullptr);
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
  g->request.properties = g->chosen;
  g->request.filters = g->filters;
  TakeDefaults(g, &g->request);
  if (!WriteWfsRequest(g->requestPath.c_str(), g->request)) {
    PostError(4, kMsgWfsCannotWrite, g->requestPath.c_str(), nullptr);
    return false;
  }
  g->editable = g->transactional && IsCtlChecked(GetDlgCtl(dialog, kEditable));
  g->result = 1;
  return true;
}

// The dialog on an open table's request: server, type and file fixed; a table with unsaved
// edits only lets the user cancel.
void StartSettings(FwObject dialog, Dialog *g) {
  g->server = g->loaded.server;
  SetDialogText(dialog, kAddress, g->server.c_str());
  SetDialogText(dialog, kFile, g->tablePath.c_str());
  SetDialogText(dialog, kTitle, g->loaded.typeName.c_str());
  SetDialogText(dialog, kSrs, g->loaded.srsName.c_str());
  SetCtlChecked(GetDlgCtl(dialog, kLimitOn), g->loaded.maxFeatures > 0 ? 1 : 0);
  SetDialogText(dialog, kLimit, std::to_string(g->loaded.maxFeatures > 0 ? g->loaded.maxFeatures : 10).c_str());
  SetCtlChecked(GetDlgCtl(dialog, kEditable), g->editable ? 1 : 0);
  for (int id : {kAddress, kConnect, kServers, kLayers, kFile, kEditable}) EnableWin(GetDlgCtl(dialog, id), 0);
  g->chosen = g->loaded.properties;
  g->filters = g->loaded.filters;
  if (!g->loaded.styles.empty()) UnpackWfsStyles(g->loaded.styles, &g->styles);
  g->csSet = !g->loaded.coordSys.empty() && CoordSysFromClauseText(&g->cs, g->loaded.coordSys.c_str(), 1);
  ShowCoordSysName(dialog, g);
  SetDialogTitle(dialog, LoadResString(g->pendingEdits ? kTextSettingsLockedTitle : kTextSettingsTitle));
  if (g->pendingEdits) {
    for (int id : {int(kFwOk), int(kInfo), int(kProperties), int(kFilter), int(kLimitOn), int(kLimit), int(kSymbol),
                   int(kLine), int(kRegion), int(kPickCoordSys)})
      EnableWin(GetDlgCtl(dialog, id), 0);
    return;
  }
  DescribeType(dialog, g, g->loaded.typeName);
}

int Proc(FwObject dialog, FwEvent *event) {
  auto *g = static_cast<Dialog *>(GetWinData(dialog));
  if (!g) return 0;
  if (event->code == kFwEventCreate) {
    EnableWin(GetDlgCtl(dialog, kEditable), 0);
    EnableWin(GetDlgCtl(dialog, kProperties), 0);
    EnableWin(GetDlgCtl(dialog, kFilter), 0);
    SetDialogText(dialog, kLimit, "10");
    g->styles = *GetCurrentStyles();
    if (g->settings) StartSettings(dialog, g);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  switch (event->param) {
    case kProperties: RunWfsPropertyDialog(g->properties, &g->chosen); break;
    case kSymbol: case kLine: case kRegion: PickStyles(dialog, g, event->param); break;
    case kPickCoordSys: PickSystem(dialog, g); break;
    case kFilter: RunWfsFilterDialog(g->properties, &g->filters); break;
    case kInfo: RunWfsServerInfoDialog(Text(dialog, kAddress), "1.0.0"); break;
    case kServers: {
      std::string address;
      if (RunWfsServerListDialog(&address) && !address.empty()) {
        SetDialogText(dialog, kAddress, address.c_str());
        Connect(dialog, g);
      }
      break;
    }
    case kFwOk:
      if (Accept(dialog, g)) CloseDialogWindow(dialog);
      break;
    case kFwCancel: CloseDialogWindow(dialog); break;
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
                                " Type \"WFS\"" + RefreshClauses(g) + (g.editable ? " Editable" : "") + " Into " +
                                Quoted(g.tablePath);
  if (!RunStatementText(statement.c_str(), 1)) return 0;
  return RunStatementText(("Open Table " + Quoted(g.tablePath)).c_str(), 1);
}

// Menu command 423: the request of one open WFS table changed through the WFS table dialog.
// A changed request registers the table again from it (closed first, opened after); an
// unchanged one refreshes the table.
int RunWfsTableSettingsCommand() {
  std::vector<std::string> names;
  for (TableRecord *t = FirstOpenTable(0); t; t = t->next)
    if (!t->hidden && IsWfsTable(t)) names.push_back(t->name);
  if (names.empty() || !LoadWebServiceLibrary()) return 0;
  RunDialog(kDialogKindModal, kSettingsChooser, kDialogStyle, ChooserProc, &names);
  if (names.empty()) return 0;
  const std::string name = names.front();
  TableRecord *t = FindTable(name.c_str());
  if (!t) return 0;
  Dialog g;
  g.settings = true;
  char tab[kMaxPath];
  GetTableFileName(t, tab, sizeof tab);
  g.tablePath = tab;
  // What a command killed while it registered left behind goes first.
  RemoveWfsSettingsLeftover(g.tablePath);
  char buf[kMaxPath];
  strcpyn(buf, tab, sizeof buf);
  ReplaceExtension(buf, ".xml");
  g.requestPath = buf;
  ReplaceExtension(buf, ".fid");
  g.editable = CheckFileAccess(buf, 0) == 0;
  g.pendingEdits = !IsCleanWfsTable(t);
  if (!ReadWfsRequest(g.requestPath.c_str(), &g.loaded)) {
    PostError(4, kMsgWfsRequestMissing, g.requestPath.c_str(), nullptr);
    return 0;
  }
  RunDialog(kDialogKindModal, kTemplate, kDialogStyle, Proc, &g);
  if (!g.result) return 0;
  const bool changed = g.request.maxFeatures != g.loaded.maxFeatures || g.request.properties != g.loaded.properties ||
                       g.request.filters != g.loaded.filters;
  if (!changed) return RunStatementText(("WFS Refresh Table " + name + RefreshClauses(g)).c_str(), 1);
  // The new request is registered from a file of its own: the table's files change only
  // when the fetch has succeeded, all of them together.
  const std::string aside = WfsSettingsRequestPath(g.tablePath);
  if (!WriteWfsRequest(aside.c_str(), g.request)) {
    PostError(4, kMsgWfsCannotWrite, aside.c_str(), nullptr);
    return 0;
  }
  const std::string statement = std::string(LoadResString(kMsgCloseTableWords)) + name + "\n" +
                                LoadResString(kMsgRegisterWords) + " " + Quoted(aside) + " Type \"WFS\"" +
                                RefreshClauses(g) + (g.editable ? " Editable" : "") + " Into " + Quoted(g.tablePath);
  const int ok = RunStatementText(statement.c_str(), 1);
  std::remove(aside.c_str());
  // The table comes back, refreshed or as it was.
  RunStatementText(("Open Table " + Quoted(g.tablePath)).c_str(), 1);
  return ok;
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
  // The preference to refresh only what the front map shows: a table that is a layer of
  // the front map is refreshed Using Map.
  std::uint8_t limit[2] = {0, 0};
  const bool frontMapOnly = GetPreference(limit, kPrefWebServices, kPrefWfsFrontMapOnly, 2) && GetU16(limit) != 0;
  MapWindowRecord *front = frontMapOnly ? GetMapRecord(GetTopWindowOfType(kWinMap)) : nullptr;
  int ok = 1;
  for (const std::string &n : names) {
    std::string statement = "WFS Refresh Table " + n;
    TableRecord *t = FindTable(n.c_str());
    bool shown = false;
    for (auto *l = front ? static_cast<LayerRecord *>(static_cast<void *>(front->layers.first)) : nullptr; l && t;
         l = l->next)
      shown = shown || l->table == t;
    if (shown) statement += " Using Map";
    if (!RunStatementText(statement.c_str(), 1)) ok = 0;
  }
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
  if (id == kCommandWfsSettings) {
    RunWfsTableSettingsCommand();
    return 1;
  }
  return kMenuCommandNotMine;
}

}  // namespace

void InstallWfsMenuCommands() { AddMenuCommandHandler(WfsMenuCommand); }

}  // namespace cv
