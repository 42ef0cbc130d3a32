// The WMS table dialog (template 2561): a server from the list, its layers, the chosen
// layers in request order with a style each, the SRS, the image format, transparency and
// background, and for a new table its file and view. OK writes the request to the table's
// description file. In settings mode (an open table) file, server and view stay as they are.
//
// Headless, the server's layer tree is a list of its layers in tree order (parents before
// their children), each named by its title.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/controls/bitmap_buttons.h"
#include "dialogs/controls/colour_palette.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/dialog_runner.h"
#include "dialogs/file_dialogs.h"
#include "dialogs/help.h"
#include "foundation/mbstring.h"
#include "foundation/message_box.h"
#include "foundation/paths.h"
#include "foundation/res_string.h"
#include "foundation/vfile.h"
#include "webservices/web_service_library.h"
#include "webservices/wms/wms_commands.h"
#include "webservices/wms/wms_library.h"
#include "webservices/wms/wms_tables.h"
#include "foundation/message_ids.h"
#include "platform/framework/fw_dialogs.h"

namespace cv {

namespace {

// Runs a modal dialog that builds or edits one map request held by the web-service library; the
// controls mirror that request. RunWmsTableDialog puts a Dialog on its stack, Create fills the
// controls, and Proc routes commands to helpers that change the request and then refill the lists
// that depend on it. Server, request and layer calls go through the WmsCalls table. A server must
// be selected before NewRequestForServer makes a request, and LoadServerIntoDialog follows because
// formats and SRS texts are read against that request. Accept checks the choices, saves the
// description and sets the result in the caller's state.
constexpr unsigned kTemplate = 2561;

enum Control : int {
  kTree = 4, kServers = 5, kStyles = 8, kLayerNote = 9, kFile = 10, kView = 11, kBrowse = 12,
  kFormats = 13, kSrs = 14, kSrsText = 15, kTransparent = 16, kSwatch = 17, kAddress = 18, kServerInfo = 19,
  kAdd = 20, kRemove = 21, kUp = 22, kDown = 23, kChosen = 24, kColour = 25, kServerList = 26, kShowNames = 27,
  kHelp = 99,
};

// View mode of each row of the view combo, by row index, so the order has to match the items of
// kMsgViewItems. Mode 16 selects row 1 in Create, and row 1 gives 16 back in Accept.
constexpr int kViewValues[] = {32, 16, 2, 0};

// Working data of one dialog run. The vectors run parallel to the rows of their list controls, so
// a list and its vector must be cleared and filled together; a selected row number is used
// directly as an index.
struct Dialog {
  WmsTableDialogState *state = nullptr;
  const WmsCalls *calls = nullptr;
  void *client = nullptr;
  // Handle from WMS_ConnectServer for the selected address. The dialog never releases it, unlike
  // the request; null after a failed connection.
  void *server = nullptr;
  void *request = nullptr;                 // owned
  std::vector<void *> treeLayers;          // the rows of the layer list
  std::vector<std::string> srsTexts;       // the rows of the SRS combo
  std::vector<std::string> srsNames;
  std::vector<std::string> servers;        // the addresses of the server combo's rows
  // The layer whose styles the style combo shows now. It can come from the layer list or from the
  // chosen list; treeActive tells which.
  void *styleLayer = nullptr;
  // True while the style combo belongs to a row of the layer list that is not yet added. A style
  // picked then waits for AddTreeLayer; when false, a style change goes straight to the selected
  // chosen layer.
  bool treeActive = false;
  // Background as 0xRRGGBB, white at first. It is kept outside the request so that it survives a
  // change of server, which replaces the request.
  std::uint32_t background = 0xFFFFFF;
};

FwObject Ctl(FwObject d, int id) { return GetDlgCtl(d, id); }

// Reads a control's text without leading and trailing blanks and tabs; text of blanks alone gives
// an empty string. For "  a b " the first kept index is 2 and the last 4, so 4 - 2 + 1 = 3
// characters remain: "a b".
std::string Text(FwObject d, int id) {
  char b[1024] = "";
  GetDialogText(d, id, b, sizeof b);
  std::string s = b;
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string ListText(FwObject d, int id, int index) {
  char b[1024] = "";
  if (GetListItemText(Ctl(d, id), index, b, sizeof b) < 0) return {};
  return b;
}

// Turns an untyped entry of the call table into a function of type Fn; the caller's second pair of
// parentheses then invokes it. The compiler cannot check that Fn fits the entry, so a wrong type
// shows up only at run time. One type serves many entries of the same shape: CvWmsCountFn is also
// used for flags, the default row and saving the server list.
template <typename Fn>
Fn Call(void *entry) {
  return WmsCall<Fn>(entry);
}

std::string LayerText(Dialog *g, void *layer, int which) {
  char b[1024] = "";
  Call<CvWmsObjectTextFn>(g->calls->WMS_LayerText)(layer, which, b, sizeof b);
  return b;
}

std::string LayerCaption(Dialog *g, void *layer) {
  std::string t = LayerText(g, layer, CV_WMS_LAYER_TITLE);
  return t.empty() ? LayerText(g, layer, CV_WMS_LAYER_NAME) : t;
}

void ShowErrors(FwObject dialog) { ShowWebServiceErrors(reinterpret_cast<std::intptr_t>(dialog)); }

// Ends the ownership of the request. It may be called with no request, and the pointer is null
// afterwards, which the other functions read as "nothing to edit".
void ReleaseRequest(Dialog *g) {
  if (g->request) Call<CvWsDestroyFn>(g->calls->WMS_Request_Destroy)(&g->request);
  g->request = nullptr;
}

// --- SRS -------------------------------------------------------------------------------------

void ApplySelectedSrs(FwObject dialog, Dialog *g) {
  // Resolves the selected SRS, shows it, keeps its coordinate system clause for the caller and
  // writes the SRS to the request. No selection counts as an empty text, which the lookup refuses.
  const int at = GetListSelIndex(Ctl(dialog, kSrs));
  const std::string srs = at >= 0 && at < static_cast<int>(g->srsTexts.size()) ? g->srsTexts[static_cast<std::size_t>(at)] : "";
  char name[300] = "";
  CoordSys cs{};
  if (!LookupSrsCoordSys(srs.c_str(), name, &cs, sizeof name)) {
    SetDialogText(dialog, kSrsText, LoadResString(kMsgNoSrsSystem));
  } else {
    // The line beside the combo shows the other form: with names in the combo it shows the SRS
    // text, with texts in the combo it shows the name.
    SetDialogText(dialog, kSrsText, g->state->showNames ? srs.c_str() : name);
    double own[4];
    // For projection 0 the request's own bounds replace those from the lookup. This has to come
    // before CoordSysToText, since the clause is written from cs. Without bounds from the request
    // the looked-up ones stay.
    if (GetCoordSysProjection(&cs) == 0 && g->request &&
        Call<CvWmsBoundsFn>(g->calls->WMS_Request_Bounds)(g->request, 1, own)) {
      const DblRect b{own[0], own[1], own[2], own[3]};
      SetCoordSysBounds(&cs, &b);
    }
    char clause[300] = "";
    if (CoordSysToText(&cs, clause, sizeof clause, 1)) g->state->coordSysClause = clause;
  }
  // The request gets the SRS even when no coordinate system was found for it; Accept is where such
  // an SRS is refused. The clause in the state then still holds its previous value.
  if (!srs.empty() && g->request) Call<CvWmsSetTextFn>(g->calls->WMS_Request_SetText)(g->request, CV_WMS_REQUEST_SRS, srs.c_str());
}

// Text of one SRS row. An SRS without a known name falls back to its text, so that its row is not
// blank in names mode.
std::string Shown(Dialog *g, std::size_t i) {
  return g->state->showNames && !g->srsNames[i].empty() ? g->srsNames[i] : g->srsTexts[i];
}

// The SRS texts the request offers, shown as texts or names; the current one selected, else
// the front map's, else EPSG:4326 or CRS:84 (the last of them), else the first.
void FillSrsCombo(FwObject dialog, Dialog *g, const std::string &current) {
  // Callers must pass current as a copy, not as a reference into srsTexts, because that vector is
  // cleared before current is compared.
  FwObject combo = Ctl(dialog, kSrs);
  ClearList(combo);
  SetDialogText(dialog, kSrsText, "");
  g->srsTexts.clear();
  g->srsNames.clear();
  const int n = g->request ? Call<CvWmsCountFn>(g->calls->WMS_Request_SrsCount)(g->request) : 0;
  int first = -1, fallback = -1;
  for (int i = 0; i < n; ++i) {
    char srs[256] = "";
    Call<CvWmsIndexTextFn>(g->calls->WMS_Request_SrsText)(g->request, i, srs, sizeof srs);
    char name[300] = "";
    CoordSys cs{};
    // Names are looked up only when they will be shown. The name is pushed even if empty, to keep
    // srsNames as long as srsTexts.
    if (g->state->showNames) LookupSrsCoordSys(srs, name, &cs, sizeof name);
    g->srsTexts.push_back(srs);
    g->srsNames.push_back(name);
    AddListItem(combo, -1, Shown(g, g->srsTexts.size() - 1).c_str());
    if (current == srs && first < 0) first = i;
    else if (std::strcmp(srs, "EPSG:4326") == 0 || std::strcmp(srs, "CRS:84") == 0) fallback = i;
  }
  // With no current SRS and the offers EPSG:3857, EPSG:4326, CRS:84, first stays -1 and fallback
  // ends at 2, so CRS:84 is selected. If neither fallback is offered, row 0 is taken; with no
  // offers, chosen is -1 and nothing is selected.
  const int chosen = first >= 0 ? first : fallback >= 0 ? fallback : n > 0 ? 0 : -1;
  if (chosen >= 0) SetListSel(combo, chosen, 1);
  // Called explicitly so that the text line, the clause and the request follow the new selection,
  // also when the list came out empty.
  ApplySelectedSrs(dialog, g);
}

std::string SelectedSrs(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(Ctl(dialog, kSrs));
  return at >= 0 && at < static_cast<int>(g->srsTexts.size()) ? g->srsTexts[static_cast<std::size_t>(at)] : "";
}

// --- Styles ----------------------------------------------------------------------------------

void FillStyleCombo(FwObject dialog, Dialog *g, void *layer, const std::string &current) {
  // Lists the styles of a layer and selects the one with the id in current, or the first if none
  // matches. Recording the layer in styleLayer lets SelectedStyle turn a row back into an id
  // later. A null layer leaves the combo empty.
  FwObject combo = Ctl(dialog, kStyles);
  ClearList(combo);
  g->styleLayer = layer;
  if (!layer) return;
  const int n = Call<CvWmsCountFn>(g->calls->WMS_LayerStyleCount)(layer);
  int chosen = -1;
  for (int i = 0; i < n; ++i) {
    char id[256] = "", caption[256] = "";
    Call<CvWmsItemTextFn>(g->calls->WMS_LayerStyleText)(layer, i, 0, id, sizeof id);
    Call<CvWmsItemTextFn>(g->calls->WMS_LayerStyleText)(layer, i, 1, caption, sizeof caption);
    // A row shows the style's id, else its caption, else a fixed text. The row text is therefore
    // not a reliable id.
    AddListItem(combo, -1, id[0] ? id : caption[0] ? caption : LoadResString(kMsgNoStyleName));
    if (current == id && chosen < 0) chosen = i;
  }
  if (n > 0) SetListSel(combo, chosen >= 0 ? chosen : 0, 1);
  const std::string note = LayerText(g, layer, CV_WMS_LAYER_ABSTRACT);
  SetDialogText(dialog, kLayerNote, note.c_str());
}

// Asks the library for the id by row number rather than reading the combo, since the row may show
// a caption or the fixed text. Empty when no row is selected or no layer is shown.
std::string SelectedStyle(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(Ctl(dialog, kStyles));
  if (at < 0 || !g->styleLayer) return {};
  char id[256] = "";
  Call<CvWmsItemTextFn>(g->calls->WMS_LayerStyleText)(g->styleLayer, at, 0, id, sizeof id);
  return id;
}

// --- The server and its layers --------------------------------------------------------------

void FillChosenList(FwObject dialog, Dialog *g) {
  // Rebuilds the chosen list from the request, which holds the true order. Clearing the list drops
  // its selection, so callers that need one set it again.
  FwObject list = Ctl(dialog, kChosen);
  ClearList(list);
  const int n = g->request ? Call<CvWmsCountFn>(g->calls->WMS_Request_LayerCount)(g->request) : 0;
  for (int i = 0; i < n; ++i) {
    char title[1024] = "", name[1024] = "";
    Call<CvWmsItemTextFn>(g->calls->WMS_Request_LayerText)(g->request, i, 2, title, sizeof title);
    Call<CvWmsItemTextFn>(g->calls->WMS_Request_LayerText)(g->request, i, 0, name, sizeof name);
    AddListItem(list, -1, title[0] ? title : name);
  }
}

// The table being edited cannot take a new description: its .TAB or description file
// cannot be written.
bool TableLocked(const WmsTableDialogState *s) {
  return (!s->tablePath.empty() && IsFileLocked(s->tablePath.c_str())) ||
         (!s->descriptionPath.empty() && IsFileLocked(s->descriptionPath.c_str()));
}

// Brings buttons and title in line with the selections; Proc calls it after each command and
// Create at its end. OK needs only a request here, while the number of layers is checked in
// Accept.
void RefreshButtons(FwObject dialog, Dialog *g) {
  const bool chosen = GetListSelIndex(Ctl(dialog, kChosen)) >= 0;
  EnableWin(Ctl(dialog, kRemove), chosen);
  EnableWin(Ctl(dialog, kUp), chosen);
  EnableWin(Ctl(dialog, kDown), chosen);
  EnableWin(Ctl(dialog, kAdd), GetListSelIndex(Ctl(dialog, kTree)) >= 0);
  EnableWin(Ctl(dialog, kFwOk), g->request != nullptr);
  if (!g->state->settingsMode) {
    SetDialogTitle(dialog, LoadResString(kMsgTitleNew));
    return;
  }
  // An open table whose files cannot be written is shown, not edited: only Cancel, Help,
  // the server's information and properties and the names switch stay.
  const bool locked = TableLocked(g->state);
  SetDialogTitle(dialog, LoadResString(locked ? kMsgTitleLocked : kMsgTitleSettings));
  // The lock pass comes last because it has to override the enabling done above. It is repeated at
  // each refresh, as the lines above would otherwise switch the buttons on again.
  if (!locked) return;
  for (int id : {int(kFwOk), int(kTree), int(kStyles), int(kLayerNote), int(kFormats), int(kSrs), int(kSrsText),
                 int(kTransparent), int(kSwatch), int(kAdd), int(kRemove), int(kUp), int(kDown), int(kChosen),
                 int(kColour)})
    EnableWin(Ctl(dialog, id), 0);
}

// The background's swatch on button 17: the colour framed in the interface's frame colour.
void ShowSwatch(FwObject dialog, std::uint32_t colour) {
  // A control with a client area of 2 pixels or less in a direction gets 16 there, so there is
  // room for an inner area.
  const DrawRect r = GetControlClientRect(dialog, kSwatch);
  const int w = r.right - r.left > 2 ? r.right - r.left : 16, h = r.bottom - r.top > 2 ? r.bottom - r.top : 16;
  BitmapHandle bitmap = CreateDialogBitmap(w, h);
  if (DrawSurface *surface = BeginDialogDraw(bitmap)) {
    FillDrawRect(surface, DrawRect{0, 0, w + 1, h + 1}, GetInterfaceColour(15));
    // Starts one pixel inside the first fill, which stays visible around it as the frame.
    FillDrawRect(surface, DrawRect{1, 1, w - 1, h - 1}, colour & 0xFFFFFFu);
    EndDialogDraw(surface);
  }
  BitmapRecord *record = MakeBitmapRecord(&bitmap);
  // The drawing bitmap is released before the record is tested, so it is freed on the failing path
  // too.
  DestroyDialogBitmap(bitmap);
  if (!record) return;
  if (FindBitmapButton(dialog, kSwatch)) ReplaceButtonBitmap(dialog, kSwatch, &record);
  else SetButtonBitmap(dialog, kSwatch, &record, 0, 0, 0);
  FreeBitmapRecord(&record);
}

// Button 25: the colour dialog on the background; a colour chosen there goes to the
// request (BGCOLOR of its GetMap requests).
void ChooseBackground(FwObject dialog, Dialog *g) {
  // Works on a copy: cancelling the colour dialog leaves background, swatch and request as they
  // were.
  std::uint32_t colour = g->background;
  if (!RunColourDialog(&colour)) return;
  g->background = colour & 0xFFFFFFu;
  ShowSwatch(dialog, g->background);
  if (g->request) Call<CvWmsSetNumberFn>(g->calls->WMS_Request_SetBackground)(g->request, g->background);
}

// Connects the selected server and fills the layers, formats and SRS texts.
bool LoadServerIntoDialog(FwObject dialog, Dialog *g) {
  // Needs a selected server row and is meant to run with a request in place. It refills all that
  // depends on the server and leaves the chosen list empty; Create fills that again for a loaded
  // request. False means nothing was filled.
  const int at = GetListSelIndex(Ctl(dialog, kServers));
  if (at < 0 || at >= static_cast<int>(g->servers.size())) return false;
  // A reference into servers; it stays valid because nothing called from here refills that vector.
  const std::string &address = g->servers[static_cast<std::size_t>(at)];
  g->server = Call<CvWmsConnectServerFn>(g->calls->WMS_ConnectServer)(g->client, address.c_str());
  if (!g->server) {
    ShowErrors(dialog);
    // Without a connection the request is of no use to the dialog. Dropping it also makes
    // RefreshButtons disable OK.
    ReleaseRequest(g);
    return false;
  }
  FwObject tree = Ctl(dialog, kTree);
  ClearList(tree);
  g->treeLayers.clear();
  const int n = Call<CvWmsCountFn>(g->calls->WMS_ServerLayerCount)(g->server);
  for (int i = 0; i < n; ++i) {
    void *layer = Call<CvWmsItemFn>(g->calls->WMS_ServerLayer)(g->server, i);
    g->treeLayers.push_back(layer);
    AddListItem(tree, -1, LayerCaption(g, layer).c_str());
  }
  SetDialogText(dialog, kAddress, address.c_str());
  FwObject formats = Ctl(dialog, kFormats);
  ClearList(formats);
  char current[256] = "";
  if (g->request) Call<CvWmsObjectTextFn>(g->calls->WMS_Request_Text)(g->request, CV_WMS_REQUEST_FORMAT, current, sizeof current);
  const int count = Call<CvWmsCountFn>(g->calls->WMS_ServerFormatCount)(g->server);
  int chosen = -1;
  for (int i = 0; i < count; ++i) {
    char f[256] = "";
    Call<CvWmsIndexTextFn>(g->calls->WMS_ServerFormatText)(g->server, i, f, sizeof f);
    AddListItem(formats, -1, f);
    if (chosen < 0 && std::strcmp(f, current) == 0) chosen = i;
  }
  // The request's own format wins if the server offers it; otherwise the server's default row is
  // selected, and a negative default selects nothing.
  if (chosen < 0) chosen = Call<CvWmsCountFn>(g->calls->WMS_ServerDefaultFormat)(g->server);
  if (chosen >= 0) SetListSel(formats, chosen, 1);
  char srs[256] = "";
  if (g->request) Call<CvWmsObjectTextFn>(g->calls->WMS_Request_Text)(g->request, CV_WMS_REQUEST_SRS, srs, sizeof srs);
  FillSrsCombo(dialog, g, srs);
  // Done last, after the request has been read; it empties only the control, not the request's
  // layers.
  ClearList(Ctl(dialog, kChosen));
  return true;
}

// The server list's names; the state's address (or the default server's) selected. An
// address the list lacks joins it, named after the server's title.
void FillServerCombo(FwObject dialog, Dialog *g) {
  FwObject combo = Ctl(dialog, kServers);
  ClearList(combo);
  g->servers.clear();
  auto count = [&] { return Call<CvWmsCountFn>(g->calls->WMS_ServerList_Count)(g->client); };
  auto text = [&](int i, int which) {
    char b[1024] = "";
    Call<CvWmsItemTextFn>(g->calls->WMS_ServerList_Text)(g->client, i, which, b, sizeof b);
    return std::string(b);
  };
  // The state's address comes first; the library's default server is used only when the state
  // names none.
  std::string wanted = g->state->serverAddress;
  if (wanted.empty()) {
    const int d = Call<CvWmsCountFn>(g->calls->WMS_ServerList_Default)(g->client);
    if (d >= 0) wanted = text(d, 1);
  }
  int found = -1;
  // Addresses are compared without regard to case. The loop does not stop at a match, so the last
  // of several equal entries is selected.
  for (int i = 0; i < count(); ++i)
    if (strcasecmp(text(i, 1).c_str(), wanted.c_str()) == 0) found = i;
  if (found < 0 && !wanted.empty()) {
    void *server = Call<CvWmsConnectServerFn>(g->calls->WMS_ConnectServer)(g->client, wanted.c_str());
    char title[1024] = "";
    // A failed connection costs only the title: the entry is added all the same, with its address
    // as its name.
    if (server) Call<CvWmsObjectTextFn>(g->calls->WMS_ServerText)(server, CV_WMS_SERVER_TITLE, title, sizeof title);
    const std::int32_t numbers[5] = {-1, -1, -1, -1, -1};
    found = Call<CvWmsServerListAddFn>(g->calls->WMS_ServerList_Add)(g->client, wanted.c_str(), title[0] ? title : wanted.c_str(), numbers);
    if (found >= 0) Call<CvWmsCountFn>(g->calls->WMS_ServerList_Save)(g->client);
    RetrieveWebServiceErrors(false);
  }
  // The list is read again from the library, after a possible addition, so that found, the combo's
  // rows and servers all count the same entries.
  for (int i = 0; i < count(); ++i) {
    AddListItem(combo, -1, text(i, 0).c_str());
    g->servers.push_back(text(i, 1));
  }
  if (!g->servers.empty()) SetListSel(combo, found >= 0 ? found : 0, 1);
}

// Replaces the request with a fresh one for the selected server. The old one goes first, so every
// failure leaves the request null.
void NewRequestForServer(FwObject dialog, Dialog *g) {
  ReleaseRequest(g);
  const int at = GetListSelIndex(Ctl(dialog, kServers));
  if (at < 0 || at >= static_cast<int>(g->servers.size())) return;
  g->server = Call<CvWmsConnectServerFn>(g->calls->WMS_ConnectServer)(g->client, g->servers[static_cast<std::size_t>(at)].c_str());
  g->request = g->server ? Call<CvWmsRequestCreateFn>(g->calls->WMS_Request_Create)(g->server) : nullptr;
  if (!g->request) {
    ShowErrors(dialog);
    return;
  }
  // A fresh request does not know the dialog's settings, so background and transparency are handed
  // over here; the check box must already be set when this runs.
  Call<CvWmsSetNumberFn>(g->calls->WMS_Request_SetBackground)(g->request, g->background);
  Call<CvWmsSetNumberFn>(g->calls->WMS_Request_SetTransparent)(g->request, IsCtlChecked(Ctl(dialog, kTransparent)) ? 1u : 0u);
}

// Path offered for a new table. A slash is added only if the folder lacks one, and an empty folder
// gives a bare file name.
std::string DefaultTablePath() {
  char folder[kMaxPath] = "";
  GetDefaultDirectory(83, folder, sizeof folder);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + LoadResString(kMsgDefaultTableName) + ".TAB";
}

// --- Commands --------------------------------------------------------------------------------

void AddTreeLayer(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(Ctl(dialog, kTree));
  if (!g->request || at < 0 || at >= static_cast<int>(g->treeLayers.size())) return;
  void *layer = g->treeLayers[static_cast<std::size_t>(at)];
  // Layers without the requestable flag can be listed and selected, but adding them does nothing.
  if (!(Call<CvWmsCountFn>(g->calls->WMS_LayerFlags)(layer) & CV_WMS_LAYER_REQUESTABLE)) return;
  // The style combo counts only while it shows this very layer from the layer list. Otherwise it
  // belongs to a chosen layer, and the new one is added with an empty style.
  const std::string style = g->treeActive && g->styleLayer == layer ? SelectedStyle(dialog, g) : "";
  if (!Call<CvWmsRequestAddLayerFn>(g->calls->WMS_Request_AddLayer)(g->request, layer, style.c_str())) {
    ShowErrors(dialog);
    return;
  }
  FwObject list = Ctl(dialog, kChosen);
  const int row = AddListItem(list, -1, LayerCaption(g, layer).c_str());
  SetListSel(list, row, 1);
  // From here on the style combo edits the row just added, so style changes must reach the
  // request.
  g->treeActive = false;
  FillStyleCombo(dialog, g, layer, style);
  // The SRS texts are read again after the layers changed. The selected SRS is taken as a copy
  // before the refill and stays selected if it is still offered.
  FillSrsCombo(dialog, g, SelectedSrs(dialog, g));
  if (Text(dialog, kFile).empty() && !g->state->settingsMode) SetDialogText(dialog, kFile, DefaultTablePath().c_str());
}

// Shows the styles of the selected chosen layer with its current style. The request keeps only the
// layer's name, so the server is asked for the layer with that name.
void ChosenSelected(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(Ctl(dialog, kChosen));
  if (at < 0 || !g->request || !g->server) return;
  char name[1024] = "", style[256] = "";
  Call<CvWmsItemTextFn>(g->calls->WMS_Request_LayerText)(g->request, at, 0, name, sizeof name);
  Call<CvWmsItemTextFn>(g->calls->WMS_Request_LayerText)(g->request, at, 1, style, sizeof style);
  g->treeActive = false;
  FillStyleCombo(dialog, g, Call<CvWmsFindLayerFn>(g->calls->WMS_ServerFindLayer)(g->server, name), style);
}

void MoveChosen(FwObject dialog, Dialog *g, bool up) {
  const int at = GetListSelIndex(Ctl(dialog, kChosen));
  if (at < 0 || !Call<CvWmsMoveFn>(g->calls->WMS_Request_MoveLayer)(g->request, at, up ? 1 : 0)) return;
  FillChosenList(dialog, g);
  const int count = CountListItems(Ctl(dialog, kChosen));
  // The selection follows the moved layer and is held within the list: of three rows, row 1 moved
  // down selects row 2, and row 0 moved up stays at 0.
  const int to = up ? (at > 0 ? at - 1 : 0) : (at + 1 < count ? at + 1 : at);
  SetListSel(Ctl(dialog, kChosen), to, 1);
}

void RemoveChosen(FwObject dialog, Dialog *g) {
  const int at = GetListSelIndex(Ctl(dialog, kChosen));
  if (at < 0 || !Call<CvWmsIndexFn>(g->calls->WMS_Request_RemoveLayer)(g->request, at)) return;
  FillChosenList(dialog, g);
  const int count = CountListItems(Ctl(dialog, kChosen));
  // Selects the row before the removed one: removing row 2 selects row 1, removing row 0 selects
  // the new row 0.
  if (count > 0) SetListSel(Ctl(dialog, kChosen), at > 0 ? at - 1 : 0, 1);
  else SetDialogText(dialog, kFile, "");
  FillSrsCombo(dialog, g, SelectedSrs(dialog, g));
}

// Checks the choices in turn and puts the focus on the control that stops it. False keeps the
// dialog open; true lets Proc close it, and state->result then tells whether a description was
// saved.
bool Accept(FwObject dialog, Dialog *g) {
  WmsTableDialogState *s = g->state;
  if (!g->request || Call<CvWmsCountFn>(g->calls->WMS_Request_LayerCount)(g->request) == 0) {
    ShowMessage("%s", LoadResString(kMsgChooseServerLayer));
    FocusDialogControl(dialog, kTree);
    return false;
  }
  // The lookup is only a test here; the clause the caller receives was stored by ApplySelectedSrs
  // when this SRS was selected.
  CoordSys cs{};
  char name[300];
  if (!LookupSrsCoordSys(SelectedSrs(dialog, g).c_str(), name, &cs, sizeof name)) {
    ShowMessage("%s", LoadResString(kMsgSrsWithoutSystem));
    FocusDialogControl(dialog, kSrs);
    return false;
  }
  char path[kMaxPath] = "";
  strcpyn(path, Text(dialog, kFile).c_str(), sizeof path);
  if (!path[0]) {
    FocusDialogControl(dialog, kFile);
    return false;
  }
  // A name without a leading slash is taken relative to the default folder. With the folder
  // /home/maps, "roads" becomes /home/maps/roads, then /home/maps/roads.TAB, and a new table's
  // description becomes /home/maps/roads.xml.
  if (path[0] != '/') {
    char folder[kMaxPath] = "";
    GetDefaultDirectory(83, folder, sizeof folder);
    std::string full = folder;
    if (!full.empty() && full.back() != '/') full += '/';
    strcpyn(path, (full + path).c_str(), sizeof path);
  }
  ReplaceExtension(path, ".TAB");
  // A new table asks before it replaces a file (once for the path the save dialog confirmed).
  if (!s->settingsMode && s->confirmedPath != path && CheckFileAccess(path, 0) == 0 && !ConfirmReplaceFile(path)) {
    FocusDialogControl(dialog, kFile);
    return false;
  }
  // Both are stored before path is changed to the .xml name below; later they would hold the wrong
  // extension.
  s->confirmedPath = path;
  s->tablePath = path;
  // An open table's settings go into the description it reads (its definition names it,
  // whatever its name); a new table's beside its .TAB.
  if (!s->settingsMode || s->descriptionPath.empty()) {
    ReplaceExtension(path, ".xml");
    s->descriptionPath = path;
  }
  const int server = GetListSelIndex(Ctl(dialog, kServers));
  if (server >= 0 && server < static_cast<int>(g->servers.size())) s->serverAddress = g->servers[static_cast<std::size_t>(server)];
  const int view = GetListSelIndex(Ctl(dialog, kView));
  s->viewMode = view >= 0 && view < 4 ? kViewValues[view] : 2;
  // If saving fails, the errors are shown and the dialog still closes, but with result 0 and both
  // paths cleared, so the caller has no table to open.
  if (!Call<CvWmsRequestSaveFn>(g->calls->WMS_Request_Save)(g->request, s->descriptionPath.c_str())) {
    ShowErrors(dialog);
    s->result = 0;
    s->tablePath.clear();
    s->descriptionPath.clear();
    return true;
  }
  s->result = 1;
  return true;
}

// Fills the dialog for the first time. The order matters: the description gives the server
// address, the address selects the server row, and that row is what the request and the layer
// lists are read from.
void Create(FwObject dialog, Dialog *g) {
  WmsTableDialogState *s = g->state;
  SetDialogText(dialog, kSrsText, "");
  void *loaded = nullptr;
  // A description that is missing or does not load is no obstacle: the dialog goes on with a new
  // request for the selected server.
  if (!s->descriptionPath.empty() && CheckFileAccess(s->descriptionPath.c_str(), 0) == 0) {
    loaded = Call<CvWmsRequestLoadFn>(g->calls->WMS_Request_Load)(g->client, s->descriptionPath.c_str());
    if (!loaded) ShowErrors(dialog);
    else {
      char address[1024] = "";
      Call<CvWmsObjectTextFn>(g->calls->WMS_Request_Text)(loaded, CV_WMS_REQUEST_ADDRESS, address, sizeof address);
      s->serverAddress = address;
    }
  }
  FillServerCombo(dialog, g);
  // The loaded request passes into the Dialog here, and ReleaseRequest frees it at the end like
  // one made by NewRequestForServer.
  if (loaded) g->request = loaded;
  FillComboFromMessage(dialog, kView, kMsgViewItems, 1);
  for (int i = 0; i < 4; ++i)
    if (kViewValues[i] == s->viewMode) SetListSel(Ctl(dialog, kView), i, 1);
  SetDialogText(dialog, kFile, s->tablePath.c_str());
  s->confirmedPath.clear();
  if (g->request) {
    g->background = Call<CvWmsNumberFn>(g->calls->WMS_Request_Background)(g->request);
    SetCtlChecked(Ctl(dialog, kTransparent), Call<CvWmsNumberFn>(g->calls->WMS_Request_Transparent)(g->request) ? 1 : 0);
  } else {
    // Transparent is the default for a new request. The box has to be checked first, because
    // NewRequestForServer reads it.
    SetCtlChecked(Ctl(dialog, kTransparent), 1);
    NewRequestForServer(dialog, g);
  }
  ShowSwatch(dialog, g->background);
  SetCtlChecked(Ctl(dialog, kShowNames), s->showNames ? 1 : 0);
  if (g->request && LoadServerIntoDialog(dialog, g)) {
    FillChosenList(dialog, g);
    if (CountListItems(Ctl(dialog, kChosen)) > 0 && Text(dialog, kFile).empty()) SetDialogText(dialog, kFile, DefaultTablePath().c_str());
  }
  if (s->settingsMode) {
    for (int id : {int(kServers), int(kFile), int(kView), int(kBrowse), 28, 29, 30}) EnableWin(Ctl(dialog, id), 0);
    // In settings mode this button opens the properties of the table's own server instead of the
    // server list, so its caption changes too.
    SetDialogText(dialog, kServerList, LoadResString(kMsgServerProperties));
  }
  RefreshButtons(dialog, g);
}

// Handles creation and commands: event->param is the control, event->a the notification. Events
// without a Dialog attached are ignored.
int Proc(FwObject dialog, FwEvent *event) {
  auto *g = static_cast<Dialog *>(GetWinData(dialog));
  if (!g) return 0;
  if (event->code == kFwEventCreate) {
    Create(dialog, g);
    return 0;
  }
  if (event->code != kFwEventCommand) return 0;
  const bool selChange = event->a == kFwNotifySelChange;
  switch (event->param) {
    case kFwOk:
      if (Accept(dialog, g)) CloseDialogWindow(dialog);
      break;
    case kFwCancel:
      g->state->result = 0;
      CloseDialogWindow(dialog);
      break;
    case kHelp:
      ShowHelpById(1, g->state->settingsMode ? 2566 : 2565);
      break;
    case kServers:
      if (selChange) {
        NewRequestForServer(dialog, g);
        // Only with a request, since formats and SRS texts are read from it. The file name is
        // cleared afterwards, and the next layer added proposes one again.
        if (g->request) LoadServerIntoDialog(dialog, g);
        SetDialogText(dialog, kFile, "");
      }
      break;
    case kTree:
      if (selChange) {
        const int at = GetListSelIndex(Ctl(dialog, kTree));
        if (at >= 0 && at < static_cast<int>(g->treeLayers.size())) {
          // Marks the styles as those of a layer not yet added, so that picking one does not alter
          // the selected chosen layer.
          g->treeActive = true;
          FillStyleCombo(dialog, g, g->treeLayers[static_cast<std::size_t>(at)], "");
        }
      } else if (event->a == kFwNotifyDoubleClick) {
        AddTreeLayer(dialog, g);
      }
      break;
    case kAdd: AddTreeLayer(dialog, g); break;
    case kRemove: RemoveChosen(dialog, g); break;
    case kUp: MoveChosen(dialog, g, true); break;
    case kDown: MoveChosen(dialog, g, false); break;
    case kChosen:
      if (selChange) ChosenSelected(dialog, g);
      break;
    case kStyles:
      // While treeActive is set the choice is only read later, by AddTreeLayer; otherwise it goes
      // to the request at once.
      if (selChange && !g->treeActive && g->request) {
        const int at = GetListSelIndex(Ctl(dialog, kChosen));
        if (at >= 0) Call<CvWmsSetLayerStyleFn>(g->calls->WMS_Request_SetLayerStyle)(g->request, at, SelectedStyle(dialog, g).c_str());
      }
      break;
    case kFormats:
      if (selChange && g->request) {
        const int at = GetListSelIndex(Ctl(dialog, kFormats));
        const std::string f = ListText(dialog, kFormats, at);
        Call<CvWmsSetTextFn>(g->calls->WMS_Request_SetText)(g->request, CV_WMS_REQUEST_FORMAT, f.c_str());
      }
      break;
    case kSrs:
      if (selChange) ApplySelectedSrs(dialog, g);
      break;
    case kShowNames: {
      // The SRS text is remembered as such, not as the row shows it, so the same system stays
      // selected when the rows change between texts and names.
      const std::string current = SelectedSrs(dialog, g);
      g->state->showNames = IsCtlChecked(Ctl(dialog, kShowNames)) != 0;
      FillSrsCombo(dialog, g, current);
      break;
    }
    case kColour: ChooseBackground(dialog, g); break;
    case kTransparent:
      if (g->request) Call<CvWmsSetNumberFn>(g->calls->WMS_Request_SetTransparent)(g->request, IsCtlChecked(Ctl(dialog, kTransparent)) ? 1u : 0u);
      break;
    case kServerInfo: {
      const int at = GetListSelIndex(Ctl(dialog, kServers));
      if (at >= 0 && at < static_cast<int>(g->servers.size())) ShowWmsServerInfo(g->servers[static_cast<std::size_t>(at)].c_str());
      break;
    }
    case kServerList: {
      if (g->state->settingsMode) {
        const int count = Call<CvWmsCountFn>(g->calls->WMS_ServerList_Count)(g->client);
        for (int i = 0; i < count; ++i) {
          char address[1024] = "", name[128] = "";
          Call<CvWmsItemTextFn>(g->calls->WMS_ServerList_Text)(g->client, i, 1, address, sizeof address);
          // The library's list is searched for the table's server by address, ignoring case; the
          // first match is edited and ends the search. If the address is not listed, the button
          // does nothing.
          if (strcasecmp(address, g->state->serverAddress.c_str()) != 0) continue;
          Call<CvWmsItemTextFn>(g->calls->WMS_ServerList_Text)(g->client, i, 0, name, sizeof name);
          WmsServerDialogRecord r;
          r.name = name;
          r.address = address;
          r.mode = 1;
          r.entry = i;
          // The entry's present numbers are loaded before the properties dialog runs, and the
          // whole record is written back only if that dialog is accepted.
          Call<CvWmsServerListNumbersFn>(g->calls->WMS_ServerList_Numbers)(g->client, i, r.numbers);
          if (RunWmsServerProperties(&r)) {
            Call<CvWmsServerListSetFn>(g->calls->WMS_ServerList_Set)(g->client, i, r.name.c_str(), nullptr, r.numbers);
            Call<CvWmsCountFn>(g->calls->WMS_ServerList_Save)(g->client);
          }
          break;
        }
        break;
      }
      // The list dialog works on a copy, so the state's address changes only after OK.
      // FillServerCombo must follow that change, as it selects the row by the state's address, and
      // the new request is then made for that row.
      std::string address = g->state->serverAddress;
      const int ok = RunWmsServerList(&address);
      if (ok) g->state->serverAddress = address;
      FillServerCombo(dialog, g);
      if (ok) {
        NewRequestForServer(dialog, g);
        if (g->request) LoadServerIntoDialog(dialog, g);
        SetDialogText(dialog, kFile, "");
      }
      break;
    }
    default:
      break;
  }
  RefreshButtons(dialog, g);
  return 0;
}

}  // namespace

int RunWmsTableDialog(WmsTableDialogState *state) {
  Dialog g;
  g.state = state;
  // Cleared before anything can fail, so a missing library or client, or a dialog closed without
  // OK, yields 0. Other fields, such as showNames and the clause, may have changed even then; the
  // caller has to go by the result.
  state->result = 0;
  g.calls = GetWmsCalls();
  g.client = g.calls ? GetWmsClientPosting() : nullptr;
  if (!g.client) return 0;
  // The dialog uses g through its window data, so g must outlive the window; the request is
  // released only after the dialog has ended, whichever way it was closed.
  RunDialog(kDialogKindModal, kTemplate, kDialogStyle, Proc, &g);
  ReleaseRequest(&g);
  return state->result;
}

}  // namespace cv
